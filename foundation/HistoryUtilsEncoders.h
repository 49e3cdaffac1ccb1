#pragma once

// Text escaped for the formats reports and exports are written in (XML,
// HTML, CSV, Markdown, JavaScript, CSS, mail links, file names), the fixed
// pieces of the HTML take and note reports, the small HTML subset that note
// texts may carry, new UUIDs and the slate field names of multicam cameras.
// No state; safe on any thread.

#include <QString>

namespace HistoryUtils {

// Escapes text for a report format named by its ending or beginning:
// "...html"; "...xml", "fc..." or "redcinex"; "...csv"/"csvnotes";
// "...markdown"; any other format leaves the text as it is. A null, empty or
// "(null)" text answers "".
QString encodedStringForFormat(const QString& text, const QString& format);
QString xmlEncodedString(const QString& text);
// The five markup characters as entities; characters XML 1.0 does not allow
// dropped, and with OutsideBMP::Drop also every character beyond the BMP.
enum class OutsideBMP { Keep, Drop };
QString xmlEscapedString(const QString& text, OutsideBMP outsideBMP);
QString htmlEncodedString(const QString& text);
// Units of 128 and above as "\uXXXX" / "\XXXX " (lower-case hex).
QString jsEscapedString(const QString& text);
QString cssEscapedString(const QString& text);
// With the drop flag every ":" becomes ";", without it every ";" a ":".
QString avidTimecodeStringFromStringDropFrame(const QString& timecode, bool dropFrame);
QString emailEscapeString(const QString& text);
QString stringByEscapingFilename(const QString& text);
// The text before the last "."; "" without one.
QString baseStringForFileName(const QString& fileName);
// Shortened so its canonically decomposed form has at most maxLength units,
// cut only between whole characters.
QString stringByTruncatingUnicodeStrToLen(const QString& text, qsizetype maxLength);

// ---- HTML report pieces --------------------------------------------------

QString htmlHeaderString();
QString htmlStyleSheet();
QString htmlFooterStringWithAppName(const QString& appName);
QString htmlStarsStringWithCount(qint64 count);
QString htmlStarsStringWithCountPrefixStr(qint64 count, const QString& prefix);
QString htmlEndTag();
QString stringByUnescapingSimpleHTML(const QString& text);
QString stringByStrippingSimpleHTML(const QString& text);
bool hasSimpleHTMLinStr(const QString& text);

// The version text shown in report footers.
QString bundleVersionStr();

// ---- Identifiers ---------------------------------------------------------

// 36 upper-case hexadecimal characters in the 8-4-4-4-12 form.
QString stringWithNewUUID();
// "a" → "MultiCam01" ... "Z" → "MultiCam26"; "" for anything else.
QString multiCamFieldNameForCamLetter(const QString& letter);
// 0 → "MultiCam01" ... 25 → "MultiCam26"; "" for anything else.
QString multiCamFieldNameForIndex(qint64 index);

} // namespace HistoryUtils

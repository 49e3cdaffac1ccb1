/*
 * Turns text into what the report and export formats accept, builds small HTML pieces and makes
 * identifiers. encodedStringForFormat picks an escaper from the format's name; xmlEncodedString
 * and htmlEncodedString take the same path with a fixed format, so they share its treatment of
 * empty and "(null)" text. The HTML pieces insert or search text without encoding it, except the
 * footer, which encodes the app name itself. Nothing is kept between calls, but a text must pass
 * an XML or HTML encoder once, since a second pass would escape the ampersands of the first.
 */
#include "HistoryUtilsEncoders.h"

#include "HtmlEntities.h"
#include "LocalizedStrings.h"
#include "VellUtilsVersion.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <QUuid>

namespace HistoryUtils {

namespace {

// Below 0x20 just tab, line feed and carriage return pass. The gaps in the ranges shut out the
// surrogates and also 0xFFFE and 0xFFFF.
bool isXmlCharacter(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

QString xmlEscapedString(const QString& text, OutsideBMP outsideBMP)
{
    QString escaped;
    escaped.reserve(text.size());
    // Walk by code point so that a lone surrogate, not allowed in XML, is
    // dropped while a proper pair is kept (or dropped whole when asked).
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        // The test of i + 1 stops a high surrogate at the very end from reading past the text; it
        // goes on to the surrogate test below and is dropped there.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (outsideBMP == OutsideBMP::Keep) {
                escaped += unit;
                escaped += text.at(i + 1);
            }
            ++i;
            continue;
        }
        if (unit.isSurrogate() || !isXmlCharacter(unit.unicode()))
            continue;
        switch (unit.unicode()) {
        case u'&': escaped += QStringLiteral("&amp;"); break;
        case u'<': escaped += QStringLiteral("&lt;"); break;
        case u'>': escaped += QStringLiteral("&gt;"); break;
        case u'"': escaped += QStringLiteral("&quot;"); break;
        case u'\'': escaped += QStringLiteral("&apos;"); break;
        default: escaped += unit;
        }
    }
    return escaped;
}

namespace {

// Makes a field that needs no quoting, by replacing the characters that have a meaning in CSV
// instead of escaping them: a, "b" becomes a; ”b”. The change is one-way, so the original text
// cannot be read back.
QString csvEscaped(const QString& text)
{
    QString escaped = text.trimmed();
    // The pair goes first, so that a Windows line break gives one pilcrow and not two.
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("¶"));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("¶"));
    escaped.replace(QLatin1Char('\r'), QStringLiteral("¶"));
    escaped.replace(QLatin1Char(','), QLatin1Char(';'));
    escaped.replace(QLatin1Char('"'), QChar(0x201D));
    escaped.replace(QLatin1Char('\''), QChar(0x2019));
    return escaped;
}

QString markdownEscaped(const QString& text)
{
    QString escaped = text;
    // Backslashes must be doubled before the other steps add their own, which would otherwise be
    // doubled as well. As it stands a|b becomes a\|b.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    escaped.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    escaped.replace(QLatin1Char('\n'), QLatin1Char(' '));
    escaped.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return escaped;
}

QString unicodeEscaped(const QString& text, const char* prefix, const char* suffix)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar unit : text) {
        if (unit.unicode() < 128)
            escaped += unit;
        else
            escaped += QLatin1String(prefix) + QStringLiteral("%1").arg(unit.unicode(), 4, 16, QLatin1Char('0'))
                + QLatin1String(suffix);
    }
    return escaped;
}

QString link(const QString& address, const QString& text)
{
    return QStringLiteral("<a class=\"corvantidelink\" href=\"%1\">%2</a>").arg(address, text);
}

} // namespace

QString encodedStringForFormat(const QString& text, const QString& format)
{
    if (text.isEmpty() || text == QStringLiteral("(null)"))
        return QString(QLatin1String(""));
    if (format.endsWith(QStringLiteral("html")))
        return HtmlEntities::encode(text);
    // The degree sign is replaced after the escaping; done before, the ampersand of its entity
    // would itself be escaped.
    if (format.endsWith(QStringLiteral("xml")) || format.startsWith(QStringLiteral("fc"))
        || format == QStringLiteral("redcinex"))
        return xmlEscapedString(text, OutsideBMP::Keep).replace(QStringLiteral("°"), QStringLiteral("&#176;"));
    // "csvnotes" does not end in "csv", so it has to be named on its own.
    if (format.endsWith(QStringLiteral("csv")) || format == QStringLiteral("csvnotes"))
        return csvEscaped(text);
    if (format.endsWith(QStringLiteral("markdown")))
        return markdownEscaped(text);
    return text;
}

QString xmlEncodedString(const QString& text)
{
    return encodedStringForFormat(text, QStringLiteral("xml"));
}

QString htmlEncodedString(const QString& text)
{
    return encodedStringForFormat(text, QStringLiteral("html"));
}

QString jsEscapedString(const QString& text)
{
    return unicodeEscaped(text, "\\u", "");
}

QString cssEscapedString(const QString& text)
{
    return unicodeEscaped(text, "\\", " ");
}

// Works on the separators alone and does not check the timecode: 01:00:00;00 becomes 01;00;00;00
// with the flag and 01:00:00:00 without it.
QString avidTimecodeStringFromStringDropFrame(const QString& timecode, bool dropFrame)
{
    QString converted = timecode;
    if (dropFrame)
        converted.replace(QLatin1Char(':'), QLatin1Char(';'));
    else
        converted.replace(QLatin1Char(';'), QLatin1Char(':'));
    return converted;
}

QString emailEscapeString(const QString& text)
{
    // Everything but letters, digits and "-._~" as %XX of its UTF-8 bytes:
    // what the host character set leaves after the sub-delimiters and the
    // characters with a meaning in mail links are encoded too.
    return QString::fromLatin1(QUrl::toPercentEncoding(text)).trimmed();
}

QString stringByEscapingFilename(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString name = text;
    struct Replacement {
        const char* from;
        const char* to;
    };
    static constexpr Replacement kReplacements[] = {
        {"\r", ""}, {"\n", ""}, {"?", ""}, {"[", "("}, {"]", ")"}, {"/", "-"}, {"\\", "-"}, {"=", "-"},
        {"+", "&"}, {"<", "("}, {">", ")"}, {":", ""}, {";", ""}, {"\"", ""}, {"*", ""}, {"|", " "},
        {"%%", ""},
    };
    // The table is applied from top to bottom, each row to the result of the one before: "Scene
    // 1/2: [A]" ends as "Scene 1-2 (A)".
    for (const Replacement& replacement : kReplacements)
        name.replace(QLatin1String(replacement.from), QLatin1String(replacement.to));
    // Closes the gaps that removed characters and the "|" row leave. Each pass halves a run of
    // spaces, rounding up, so four passes bring up to 16 spaces down to one.
    for (int pass = 0; pass < 4; ++pass)
        name.replace(QStringLiteral("  "), QStringLiteral(" "));
    return name;
}

QString baseStringForFileName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString(QLatin1String("")) : fileName.left(dot);
}

QString stringByTruncatingUnicodeStrToLen(const QString& text, qsizetype maxLength)
{
    if (text.normalized(QString::NormalizationForm_D).size() <= maxLength)
        return text;
    const QString head = text.left(std::max<qsizetype>(maxLength, 0));
    // The units that decomposing adds to the head are taken off the limit, so any shorter prefix
    // fits too. For "ééé" and a maximum of 4 the head grows from 3 to 6 units, the limit is 4 - 3
    // = 1 and "é" remains. The result can be shorter than the maximum would allow.
    const qsizetype excess = head.normalized(QString::NormalizationForm_D).size() - head.size();
    const qsizetype limit = maxLength - excess;
    qsizetype cut = 0;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    // toNextBoundary answers -1 at the end of the text, which ends the loop. With a limit of zero
    // or less, cut stays 0 and the result is empty.
    for (qsizetype boundary = characters.toNextBoundary(); boundary > 0 && boundary <= limit;
         boundary = characters.toNextBoundary())
        cut = boundary;
    return text.left(cut);
}

// ---- HTML report pieces --------------------------------------------------

QString htmlHeaderString()
{
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">");
}

QString htmlFooterStringWithAppName(const QString& appName)
{
    // The name is encoded here because link inserts both of its arguments unchanged.
    const QString appLink = link(NSLocalizedString(QStringLiteral("MakerWebAddress")), htmlEncodedString(appName));
    // All arguments go in with one arg call, so a "%1" inside the app name is not taken for a
    // place marker. The empty third one makes a %3 in the localized text vanish.
    const QString generatedBy = NSLocalizedString(QStringLiteral("HTMLReportFooterGeneratedBy"))
                                    .arg(appLink, bundleVersionStr(), QString());
    const QString printsBest = NSLocalizedString(QStringLiteral("HTMLReportFooterPrintsBest"))
                                   .arg(link(QStringLiteral("https://www.apple.com/safari/"), QStringLiteral("Safari")),
                                        link(QStringLiteral("https://www.mozilla.org/firefox/"), QStringLiteral("Firefox")));
    return QStringLiteral("<div id=\"footer\" style=\"padding:10px;\">%1 <span class=\"no-print\">&bull; %2</span></div>")
        .arg(generatedBy, printsBest);
}

QString htmlStarsStringWithCount(qint64 count)
{
    return htmlStarsStringWithCountPrefixStr(count, QString());
}

QString htmlStarsStringWithCountPrefixStr(qint64 count, const QString& prefix)
{
    if (count <= 0)
        return QString(QLatin1String(""));
    // Counts above 5 show five stars. With a count of zero or less the prefix is left out too.
    const QString stars = QStringLiteral("&#x2605;").repeated(std::min<qint64>(count, 5));
    return prefix.isEmpty() ? stars : QStringLiteral("%1 %2").arg(prefix, stars);
}

QString htmlEndTag()
{
    return QStringLiteral("</body></html>");
}

// Expects text that is already HTML-encoded and turns back just these exact lower-case tags. A tag
// with attributes, or another one such as &lt;p&gt;, stays visible as text.
QString stringByUnescapingSimpleHTML(const QString& text)
{
    QString unescaped = text;
    for (const char* tag : {"br", "b", "/b", "i", "/i", "u", "/u"})
        unescaped.replace(QStringLiteral("&lt;%1&gt;").arg(QLatin1String(tag)), QStringLiteral("<%1>").arg(QLatin1String(tag)));
    return unescaped;
}

QString stringByStrippingSimpleHTML(const QString& text)
{
    QString stripped = text;
    for (const char* tag : {"<b>", "</b>", "<i>", "</i>", "<u>", "</u>"})
        stripped.remove(QLatin1String(tag));
    // A line break keeps its effect as a newline, while the other tags vanish: "<b>Hi</b><br>"
    // becomes "Hi" and a newline.
    stripped.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
    return stripped;
}

bool hasSimpleHTMLinStr(const QString& text)
{
    // The shortest tag looked for has three characters.
    if (text.size() <= 2)
        return false;
    for (const char* tag : {"<br>", "<b>", "<i>", "<u>", "<p>"}) {
        if (text.contains(QLatin1String(tag)))
            return true;
    }
    return false;
}

QString bundleVersionStr()
{
    return VellUtils::bundleVersionStr();
}

// ---- Identifiers ---------------------------------------------------------

QString stringWithNewUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString multiCamFieldNameForCamLetter(const QString& letter)
{
    if (letter.isEmpty() || letter.size() > 3)
        return QString(QLatin1String(""));
    // The first character alone decides, in either case: "c" gives 67 - 65 = 2 and so
    // "MultiCam03". Characters outside A to Z give a negative or too large index, which
    // multiCamFieldNameForIndex answers with "".
    return multiCamFieldNameForIndex(letter.at(0).toUpper().unicode() - u'A');
}

QString multiCamFieldNameForIndex(qint64 index)
{
    if (index < 0 || index > 25)
        return QString(QLatin1String(""));
    return QStringLiteral("MultiCam%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

} // namespace HistoryUtils

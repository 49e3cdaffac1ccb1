// Single-column writes of a field and its texts and lists.

#include "TextFields.h"

#include "LocalizedStrings.h"
#include "Log.h"
#include "VellDAO.h"
#include "VellUtils.h"

namespace {

// The same three characters join the values of a field on the sync side, where the ones inside
// script-camera data are swapped for "<_>". A change here would leave stored texts and that
// replacement out of step.
const QString kPerCameraSeparator = QStringLiteral("<^>");
// A lower bound, not a limit: per-camera texts are padded to this many parts on every write, and a
// longer stored text keeps its extra parts.
constexpr int kScriptCameraCount = 26;
const QString kOutOfRangeMark = QStringLiteral("^_*");
const QString kInfinity = QStringLiteral("∞");

// Accepts both the stored code and the word shown in the current language, so a saved value and a
// picked one give the same answer. The match is exact, including case.
bool isScanInterlaced(const QString& text)
{
    return text == QLatin1String("i") || text == NSLocalizedString(QStringLiteral("Interlaced"));
}

} // namespace

// ---- The single-column writer -----------------------------------------------------

void TextFields::saveStringToTableFieldForFieldNamed(const QString& value, const QString& column,
                                                     const QString& fieldName)
{
    // Every step below works on the resolved name, so an alias reaches the same row as the name it
    // stands for. An empty column or name ends the call without a log entry.
    const QString name = resolvedFieldName(fieldName);
    if (column.isEmpty() || name.isEmpty())
        return;
    const QString realColumn = columnForMultiCamColumn(column);
    // The column name goes into the SQL unescaped, between backticks, so only names from the known
    // set may get past this point. The check follows the mapping because it is the mapped name
    // that reaches the query.
    if (!isKnownColumn(realColumn)) {
        VELL_LOG(QStringLiteral("ERROR: unknown column '%1' for field '%2'").arg(column, name));
        return;
    }
    // Only an empty write to fieldtext takes this path; emptying another column of a file field
    // touches that column alone. The row itself, its label and its input style stay.
    if (value.isEmpty() && realColumn == QLatin1String("fieldtext") && isFileFieldname(name)) {
        // An emptied file name takes its composed parts with it.
        doQuery(QStringLiteral("UPDATE %1 SET flags = '0', fieldtext = '', fieldsubtext = '', textList = '', "
                               "valuesList = '' WHERE `name` = '%2'")
                    .arg(table(), esc(name)));
        return;
    }
    // The four arguments are filled in by one arg call, so a "%1" typed by the user inside the
    // value is stored as text and not taken for a placeholder.
    doQuery(QStringLiteral("UPDATE %1 SET `%2` = '%3' WHERE `name` = '%4'")
                .arg(table(), realColumn, esc(value), esc(name)));
}

// ---- Texts -----------------------------------------------------------------------------

QString TextFields::stringByTrimmingStringForFieldNamed(const QString& text, const QString& fieldName)
{
    // Sound notes keep their layout: blanks there are the recordist's own.
    if (fieldName == QLatin1String("SoundNotes"))
        return text;
    return text.trimmed();
}

QString TextFields::defaultResolutionText()
{
    return QStringLiteral("1280x1080");
}

// Normalises the text by field before storing it. Trimming comes first, so the empty test and the
// "-0" test see the text without outer blanks. Anything in ScanType that is not recognised as
// interlaced, an empty text included, is stored as "p"; an empty Resolution becomes the default.
void TextFields::saveTextForFieldNamed(const QString& text, const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    QString value = stringByTrimmingStringForFieldNamed(text, name);
    if (name == QLatin1String("ScanType"))
        value = isScanInterlaced(value) ? QStringLiteral("i") : QStringLiteral("p");
    else if (name == QLatin1String("Resolution") && value.isEmpty())
        value = defaultResolutionText();
    else if (name == QLatin1String("DistanceTo") && value.startsWith(QLatin1String("-0")))
        value = kInfinity;
    saveStringToTableFieldForFieldNamed(value, QStringLiteral("fieldtext"), name);
}

// Blank input leaves the stored text as it was, whereas saveTextForFieldNamed would clear it or,
// for Resolution, put the default there.
void TextFields::saveNonBlankTextForFieldNamed(const QString& text, const QString& fieldName)
{
    if (!text.trimmed().isEmpty())
        saveTextForFieldNamed(text, fieldName);
}

// Trims for every field, SoundNotes included, because the subtext does not pass through
// stringByTrimmingStringForFieldNamed.
void TextFields::saveSubTextForFieldNamed(const QString& text, const QString& fieldName)
{
    saveStringToTableFieldForFieldNamed(text.trimmed(), QStringLiteral("fieldsubtext"), fieldName);
}

// Builds the stamp from its arguments alone and stores nothing. An empty result means that the
// field or its flags ask for no stamp, and the caller then keeps the stored text.
QString TextFields::dateStampedTextForFieldNamed(const QString& resolvedName, const QString& flags, const QDate& day)
{
    const bool soundRoll = resolvedName == QLatin1String("SoundRoll");
    if (flags.size() != 3 || !(soundRoll || resolvedName == QLatin1String("UserBits")))
        return QString();
    const bool ymd = flags.startsWith(QLatin1String("YMD"));
    const bool mdy = flags.startsWith(QLatin1String("MDY"));
    // Flags of three characters that are neither YMD nor MDY fall through to day first, here and
    // in the last return.
    const QString digits = day.toString(ymd ? QStringLiteral("yyMMdd") : mdy ? QStringLiteral("MMddyy")
                                                                             : QStringLiteral("ddMMyy"));
    const QString a = digits.mid(0, 2);
    const QString b = digits.mid(2, 2);
    const QString c = digits.mid(4, 2);
    // UserBits takes eight digits without letters: the digits 240307 under YMD give "24030700".
    if (!soundRoll)
        return a + b + c + QStringLiteral("00");
    // SoundRoll puts a letter behind each of the first two pairs and none behind the last. The
    // digits 240307 under YMD give "24Y03M07"; the same day is "03M07D24" under MDY and "07D03M24"
    // otherwise.
    if (ymd)
        return a + QLatin1Char('Y') + b + QLatin1Char('M') + c;
    if (mdy)
        return a + QLatin1Char('M') + b + QLatin1Char('D') + c;
    return a + QLatin1Char('D') + b + QLatin1Char('M') + c;
}

// Reads like a getter but may write: when the flags call for a stamp, today's stamp replaces the
// stored text and is returned. Otherwise the stored text comes back and nothing is saved.
QString TextFields::textForFieldNamedWithDateFormatFlags(const QString& fieldName, const QString& flags)
{
    const QString name = resolvedFieldName(fieldName);
    const QString stored = stringFromColumnForFieldNamed(QStringLiteral("fieldtext"), name);
    const QString stamped = dateStampedTextForFieldNamed(name, flags, QDate::currentDate());
    if (stamped.isEmpty())
        return stored;
    saveTextForFieldNamed(stamped, name);
    return stamped;
}

// Puts one text at several camera positions and leaves the others alone. With "A<^>B", text "X"
// and index 1 the result is "A<^>X" followed by 24 separators. The text must not hold "<^>"
// itself, or the next split would shift the cameras behind it.
QString TextFields::replaceDelimitedTextWithTextForScriptCameraIndexes(const QString& perCameraText,
                                                                       const QString& text,
                                                                       const QVariantList& cameraIndexes)
{
    QStringList parts = perCameraText.split(kPerCameraSeparator);
    // Splitting an empty text yields one empty part, so a field never written before is filled up
    // here as well and each of the first 26 indexes has a slot.
    while (parts.size() < kScriptCameraCount)
        parts << QString();
    for (const QVariant& item : cameraIndexes) {
        const qint64 index = item.toLongLong();
        // Indexes count from zero. One outside the parts is skipped and does not lengthen the
        // list.
        if (index >= 0 && index < parts.size())
            parts[index] = text;
    }
    return parts.join(kPerCameraSeparator);
}

void TextFields::saveTextForScriptCameraIndexFieldNamed(const QString& text, qint64 cameraIndex,
                                                        const QString& fieldName)
{
    saveTextForScriptCameraIndexesFieldNamed(text, {cameraIndex}, fieldName);
}

// Reads the whole joined text, changes the chosen positions and writes everything back. The save
// trims only the outer ends of the joined text; blanks next to a separator inside it survive.
void TextFields::saveTextForScriptCameraIndexesFieldNamed(const QString& text, const QVariantList& cameraIndexes,
                                                          const QString& fieldName)
{
    const QString joined =
        replaceDelimitedTextWithTextForScriptCameraIndexes(textForFieldNamed(fieldName), text, cameraIndexes);
    saveTextForFieldNamed(joined, fieldName);
}

void TextFields::saveSubTextForScriptCameraIndexFieldNamed(const QString& text, qint64 cameraIndex,
                                                           const QString& fieldName)
{
    saveSubTextForScriptCameraIndexesFieldNamed(text, {cameraIndex}, fieldName);
}

void TextFields::saveSubTextForScriptCameraIndexesFieldNamed(const QString& text, const QVariantList& cameraIndexes,
                                                             const QString& fieldName)
{
    const QString joined =
        replaceDelimitedTextWithTextForScriptCameraIndexes(subTextForFieldNamed(fieldName), text, cameraIndexes);
    saveSubTextForFieldNamed(joined, fieldName);
}

// ---- Label, input style, flags, edit behaviour ---------------------------------------

void TextFields::saveLabelForFieldNamed(const QString& label, const QString& fieldName)
{
    // The current and next variants have no label of their own to edit: a label given for
    // "SceneNextSD" is written to the row "Scene", and the Take variants go to "Take".
    QString name = resolvedFieldName(fieldName);
    if (name == QLatin1String("SceneCurrentSD") || name == QLatin1String("SceneNextSD"))
        name = QStringLiteral("Scene");
    else if (name == QLatin1String("TakeCurrentSD") || name == QLatin1String("TakeNextSD"))
        name = QStringLiteral("Take");
    saveStringToTableFieldForFieldNamed(label.trimmed(), QStringLiteral("label"), name);
}

void TextFields::saveInputStyleForFieldNamed(const QString& inputStyle, const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    saveStringToTableFieldForFieldNamed(inputStyle, QStringLiteral("input_style"), name);
    if (name != QLatin1String("ShutterSpeed"))
        return;
    // For ShutterSpeed the flag follows the style: a degree sign gives "1", the plain styles "123"
    // and "ABC" give "0". With another style the flag keeps its last value.
    if (inputStyle.contains(QStringLiteral("°")))
        saveFlagsForFieldNamed(QStringLiteral("1"), name);
    else if (inputStyle == QLatin1String("123") || inputStyle == QLatin1String("ABC"))
        saveFlagsForFieldNamed(QStringLiteral("0"), name);
}

void TextFields::saveFlagsForFieldNamed(const QString& flags, const QString& fieldName)
{
    saveStringToTableFieldForFieldNamed(flags, QStringLiteral("flags"), fieldName);
}

// Sets all rows in one statement. The names are used as given, without resolvedFieldName, so
// callers pass the names as they are stored in the table.
void TextFields::saveFlagStrForFieldNamesInArray(const QString& flags, const QStringList& fieldNames)
{
    QVariantList names;
    for (const QString& name : fieldNames)
        names << name;
    doQuery(QStringLiteral("UPDATE %1 SET `flags` = '%2' WHERE `name` IN (%3) ")
                .arg(table(), esc(flags), delimitedStringForDataInArray(names)));
}

// Text and flags change in one statement, so no reader finds a new text beside old flags. The text
// is stored as given, without trimming.
void TextFields::saveUserBitsTextAndFlags(const QString& text, const QString& flags)
{
    doQuery(QStringLiteral("UPDATE %1 SET `fieldtext` = '%2', `flags` = '%3' WHERE `name` = 'UserBits'")
                .arg(table(), esc(text), esc(flags)));
}

// Returns 0 for an unknown or empty name, which a caller cannot tell from a stored 0.
qint64 TextFields::editBehaviorForFieldNamed(const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    if (name.isEmpty())
        return 0;
    const QVariantList values = singleValues(
        QStringLiteral("SELECT `edit_behavior` FROM `%1` WHERE `name` = '%2' LIMIT 1").arg(table(), esc(name)));
    if (values.size() != 1)
        return 0;
    return VellUtils::integerValue(values.first().toString());
}

void TextFields::saveEditBehaviorForFieldNamed(qint64 behavior, const QString& fieldName)
{
    saveStringToTableFieldForFieldNamed(QString::number(behavior), QStringLiteral("edit_behavior"), fieldName);
}

// ---- Lists of a field -----------------------------------------------------------------------

QString TextFields::textListForFieldNamed(const QString& fieldName)
{
    return stringFromColumnForFieldNamed(QStringLiteral("textList"), fieldName);
}

QString TextFields::valuesListForFieldNamed(const QString& fieldName)
{
    return stringFromColumnForFieldNamed(QStringLiteral("valuesList"), fieldName);
}

// Empty entries are kept, since texts and values are paired by position: "a||b" gives three
// entries. An empty text gives one empty entry, not an empty list.
QStringList TextFields::arrayFromValueListStr(const QString& listText)
{
    return listText.split(QLatin1Char('|'));
}

QStringList TextFields::arrayFromListColForFieldNamed(const QString& column, const QString& fieldName)
{
    return arrayFromValueListStr(stringFromColumnForFieldNamed(column, fieldName));
}

void TextFields::saveTextListForFieldNamed(const QString& listText, const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    saveStringToTableFieldForFieldNamed(listText, QStringLiteral("textList"), name);
    // Fields whose lists are the only sensible entry keep their style.
    static const QStringList fixedStyleNames = {
        QStringLiteral("Fps"), QStringLiteral("ISO_Speed"), QStringLiteral("Resolution"),
        QStringLiteral("Compression"), QStringLiteral("DistanceTo"), QStringLiteral("HDR"),
        QStringLiteral("colorspace"), QStringLiteral("gammaspace"),
    };
    // Decided anew on each save of the list, so a value set earlier through
    // saveCanEditStyleForFieldNamed does not outlive it.
    const bool fixed = categoryForFieldNamed(name) == QLatin1String("Look") || name.startsWith(QLatin1String("Fan"))
                       || name.startsWith(QLatin1String("Play")) || name.startsWith(QLatin1String("AutoFocus"))
                       || fixedStyleNames.contains(name);
    saveCanEditStyleForFieldNamed(!fixed, name);
}

void TextFields::saveValuesListForFieldNamed(const QString& listText, const QString& fieldName)
{
    saveStringToTableFieldForFieldNamed(listText, QStringLiteral("valuesList"), fieldName);
}

// Splits at the first brace: "Slow|Fast{1|2" stores "Slow|Fast" as texts, after cleaning, and
// "1|2" as values, unchanged. Without a brace the text is saved uncleaned and the stored values
// list stays.
void TextFields::saveTextAndValuesListsForFieldNamed(const QString& displayString, const QString& fieldName)
{
    const qsizetype brace = displayString.indexOf(QLatin1Char('{'));
    if (brace < 0) {
        saveTextListForFieldNamed(displayString, fieldName);
        return;
    }
    saveTextListForFieldNamed(cleanedStringForGUIstrForFieldNamed(displayString.left(brace), fieldName), fieldName);
    saveValuesListForFieldNamed(displayString.mid(brace + 1), fieldName);
}

void TextFields::saveCanEditStyleForFieldNamed(bool canEdit, const QString& fieldName)
{
    doQuery(QStringLiteral("UPDATE %1 SET `canEditStyle` = '%2' WHERE `name` = '%3'")
                .arg(table(), QString::number(integerFromBoolean(canEdit)), esc(resolvedFieldName(fieldName))));
}

// Marks the texts whose value lies outside the range; both bounds belong to it. Texts "A|B|C" with
// values "1|5|9", minimum 2 and maximum 9 give "A^_*|B|C". Without values, or with both bounds
// blank, the list comes back unmarked.
QString TextFields::minMaxSuffixedTextListForFieldNamed(const QString& fieldName)
{
    const QString textList = textListForFieldNamed(fieldName);
    const QString valuesList = valuesListForFieldNamed(fieldName);
    const QString minText = stringFromColumnForFieldNamed(QStringLiteral("min_value"), fieldName);
    const QString maxText = stringFromColumnForFieldNamed(QStringLiteral("max_value"), fieldName);
    if (valuesList.isEmpty() || (minText.isEmpty() && maxText.isEmpty()))
        return textList;
    const qint64 low = VellUtils::integerValue(minText);
    const qint64 high = VellUtils::integerValue(maxText);
    const QStringList texts = arrayFromValueListStr(textList);
    const QStringList values = arrayFromValueListStr(valuesList);
    QStringList out;
    for (qsizetype i = 0; i < values.size() && i < texts.size(); ++i) {
        const qint64 value = VellUtils::integerValue(values.at(i));
        out << (low <= value && value <= high ? texts.at(i) : texts.at(i) + kOutOfRangeMark);
    }
    return out.join(QLatin1Char('|'));
}

// Loads the field into the members first, so whatever field was open before is replaced. With
// texts "Slow|Fast" and values "1|2", the value "2" gives "Fast". Values are compared as strings,
// and the first of two equal ones wins.
QString TextFields::textforListValueForFieldNamed(const QString& value, const QString& fieldName)
{
    openForFieldNamed(fieldName);
    if (m_textList.isEmpty() || m_valuesList.isEmpty())
        return QString();
    const QStringList texts = arrayFromValueListStr(m_textList);
    const qsizetype at = arrayFromValueListStr(m_valuesList).indexOf(value);
    return at >= 0 && at < texts.size() ? texts.at(at) : QString();
}

// The reverse lookup, with the same effect on the open field. Should a text occur twice, the value
// of its first place is returned.
QString TextFields::valueForTextStrForFieldNamed(const QString& text, const QString& fieldName)
{
    openForFieldNamed(fieldName);
    if (m_textList.isEmpty() || m_valuesList.isEmpty())
        return QString();
    const QStringList values = arrayFromValueListStr(m_valuesList);
    const qsizetype at = arrayFromValueListStr(m_textList).indexOf(text);
    return at >= 0 && at < values.size() ? values.at(at) : QString();
}

QString TextFields::listValueAtIndexForFieldNamed(qint64 index, const QString& fieldName)
{
    openForFieldNamed(fieldName);
    if (m_valuesList.isEmpty())
        return QString();
    const QStringList values = arrayFromValueListStr(m_valuesList);
    return index >= 0 && index < values.size() ? values.at(index) : QString();
}

// ---- Display strings of the companion app ----------------------------------------------------

QString TextFields::cleanedStringForGUIstrForFieldNamed(const QString& displayString, const QString& fieldName)
{
    QString text = displayString.trimmed();
    // The string may be a whole list, so the removal applies to each entry: "24.00|25.00" becomes
    // "24|25".
    if (fieldName == QLatin1String("Fps"))
        return text.remove(QStringLiteral(".00"));
    if (fieldName.endsWith(QLatin1String("SensorFPS")))
        return text.remove(QStringLiteral("FPS"));
    if (fieldName.endsWith(QLatin1String("Aperture")))
        return text.remove(QLatin1Char('/')).toUpper();
    if (fieldName.endsWith(QLatin1String("WhiteBalance")))
        return text.replace(QLatin1Char('K'), QLatin1Char('k'));
    if (fieldName.endsWith(QLatin1String("DistanceTo"))) {
        text.remove(QLatin1Char(' '));
        // "inf" is the infinite distance, not a length in inches.
        text.replace(QStringLiteral("inf"), kInfinity);
        // One "in" anywhere makes the whole list inches. It can be tested only after "inf" has
        // been replaced, because "inf" contains "in" too.
        if (text.contains(QLatin1String("in"))) {
            text.remove(QStringLiteral("in"));
            QStringList items = arrayFromValueListStr(text);
            for (QString& item : items) {
                if (item == kInfinity)
                    continue;
                // The cast cuts the fraction: 12 inches are 30.48 and go on as 30 centimetres,
                // which the formatter turns into feet and inches because of the flag "1".
                const auto centimetres = static_cast<qint64>(static_cast<double>(VellUtils::integerValue(item)) * 2.54);
                item = formattedStringForDistanceUsingMetricImperialFlagStr(centimetres, QStringLiteral("1"));
            }
            text = items.join(QLatin1Char('|'));
        }
        if (text.startsWith(QLatin1String("-0")))
            text = kInfinity;
        return text;
    }
    if (fieldName.endsWith(QLatin1String("ShutterSpeed"))) {
        // The word is replaced first so that the next step can also close the gap it leaves: "180
        // Deg" becomes "180 °" and then "180°".
        text.replace(QStringLiteral("Deg"), QStringLiteral("°"));
        return text.replace(QStringLiteral(" °"), QStringLiteral("°"));
    }
    return text;
}

// Infinity is tested before the flag, so it looks the same in both systems. Flag "0" is metric: 99
// gives "99cm", 100 gives "1.00m" and 250 gives "2.50m". Any other flag gives feet and inches.
QString TextFields::formattedStringForDistanceUsingMetricImperialFlagStr(qint64 centimetres, const QString& flag)
{
    if (centimetres >= 65530)
        return kInfinity;
    if (flag == QLatin1String("0")) {
        if (centimetres > 99)
            return QString::number(static_cast<double>(centimetres) / 100.0, 'f', 2) + QLatin1Char('m');
        return QString::number(centimetres) + QStringLiteral("cm");
    }
    return VellUtils::footInchStringForFloatWithInchDecCount(
        VellUtils::feetFromMeters(static_cast<double>(centimetres) / 100.0), 0);
}

// ---- File-name fields ----------------------------------------------------------------------------

bool TextFields::isFileFieldname(const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    for (const char* prefix : {"Filename", "SoundFile", "MultiFile", "PlayFile"}) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    // SoundFolder counts as a file field only while its stored input style begins with "F_", so
    // the answer for it needs a database read and can change with the style.
    return name == QLatin1String("SoundFolder")
           && stringFromColumnForFieldNamed(QStringLiteral("input_style"), name).startsWith(QLatin1String("F_"));
}

QString TextFields::fullFilenameForBase(const QString& fieldName)
{
    return stringFromColumnForFieldNamed(QStringLiteral("fieldtext"), fieldName);
}

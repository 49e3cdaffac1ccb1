// Composed file names: a file-name field with the input style "F_<style>"
// takes its value from the style's elements. The row keeps the value twice:
// `fieldsubtext` holds every element's value joined by ":", so one element
// can be read and replaced in place, and `fieldtext` the same without the
// colons, which is the file name itself.
//
// A script-camera field holds one composed value per camera, 26 joined by
// "<^>"; its "Cam" and "Roll" elements keep placeholders in the sub-text
// that each camera's text replaces with its script letter and roll.

#include "TextFields.h"

#include "AppServices.h"
#include "DateFormatter.h"
#include "FilenameElements.h"
#include "LocalizedStrings.h"
#include "VellDAO.h"
#include "VellUtils.h"
#include "VividodiPrefs.h"

#include <QDateTime>

#include <limits>
#include <optional>

namespace {

// Composes file names from a style's ordered elements, steps their counters and writes both stored
// forms back to the field row. A style's rows are turned into values one by one; later steps split
// the stored sub-text and match its parts to the elements by position, so the number and order of
// parts must agree with the style. Most changes end in incrementFilenameForBaseByAmount, where an
// amount of 0 only refreshes the value. Script-camera fields repeat the work per camera and
// resolve placeholders in the text alone. Fields with a plain style are left untouched by the
// stepping.
const QString kElementSeparator = QStringLiteral(":");
const QString kPerCameraSeparator = QStringLiteral("<^>");
// Neither placeholder contains ":", so removing the element separators leaves both whole and they
// can still be replaced afterwards.
const QString kCamPlaceholder = QStringLiteral("_C_A_M_");
const QString kRollPlaceholder = QStringLiteral("_R_O_L_L_");
constexpr qint64 kScriptCameraCount = 26;

bool isComposedStyle(const QString& inputStyle)
{
    return inputStyle.startsWith(QLatin1String("F_"));
}

// Style names are looked up in `filename_styles` without the prefix: "F_Sequential" becomes
// "Sequential". A bare name passes unchanged.
QString withoutStylePrefix(const QString& style)
{
    return isComposedStyle(style) ? style.mid(2) : style;
}

// Can be applied twice without harm, so callers may hand over a style name in either form.
QString withStylePrefix(const QString& style)
{
    return isComposedStyle(style) ? style : QStringLiteral("F_") + style;
}

QString withoutSeparators(const QString& subtext)
{
    return QString(subtext).remove(kElementSeparator);
}

bool isScriptCameraField(const QString& name)
{
    // Tests only the beginning, so a name that still carries the "_Swipe" suffix also counts as a
    // script-camera field.
    return name.startsWith(QLatin1String("ScriptCamera"));
}

// The first character of a text, or the whole text when it is shorter than two.
QString firstCharacter(const QString& text)
{
    return text.size() < 2 ? text : text.left(1);
}

// The element parts of a composed value, also for an empty value.
QStringList elementParts(const QString& subtext)
{
    // Splitting an empty text gives one empty part, so the list is never empty and position 0
    // exists.
    return subtext.split(kElementSeparator);
}

} // namespace

// Marks a field whose style is not a composed one. It differs from the 0 that
// idForInputStyleNamedInCategory returns for an unknown name, so test for this value and not for
// zero.
qint64 TextFields::filenameStyleNotFound()
{
    return std::numeric_limits<qint64>::max();
}

QString TextFields::filenameCategoryForFieldNamed(const QString& resolvedName)
{
    // Ignores case, and every name that does not begin with "sound" falls into the camera
    // category. The same style name can exist in both categories, so lookups need the two
    // together.
    return resolvedName.toLower().startsWith(QLatin1String("sound")) ? QStringLiteral("sound")
                                                                     : QStringLiteral("camera");
}

// Counts from 0: the value is used as a position among the 26 per-camera values.
qint64 TextFields::currentScriptCameraIndex()
{
    return settings().scriptCameraScrollIndex();
}

// ---- Styles of a field ---------------------------------------------------------------

bool TextFields::isValidFilenameInputStylePrefixForFieldNamed(const QString& fieldName)
{
    const QString style = inputStyleForFieldNamed(fieldName);
    // "ABC" is plain text entry and is accepted next to the composed styles;
    // convertLegacyFilenameDataForBasename replaces whatever fails this test.
    return isComposedStyle(style) || style == QLatin1String("ABC");
}

bool TextFields::canClearFilenameFieldNamed(const QString& fieldName)
{
    return !isComposedStyle(inputStyleForFieldNamed(fieldName));
}

qint64 TextFields::filenameInputStyleIDforFieldNamed(const QString& fieldName)
{
    const QString style = inputStyleForFieldNamed(fieldName);
    if (!isComposedStyle(style))
        return filenameStyleNotFound();
    return m_myFilenameStyles->idForNameInCategory(style,
                                                   filenameCategoryForFieldNamed(resolvedFieldName(fieldName)));
}

qint64 TextFields::idForInputStyleNamedInCategory(const QString& style, const QString& category)
{
    const QVariantList ids =
        singleValues(QStringLiteral("SELECT `pk` FROM `filename_styles` WHERE `name` = '%1' AND `category` = '%2' LIMIT 1")
                         .arg(esc(withoutStylePrefix(style)), esc(category)));
    return ids.size() == 1 ? ids.first().toLongLong() : 0;
}

// The row order defines the order of parts in the sub-text, so it must stay sorted by `userSort`.
// Callers read the columns by position: 0 kind, 1 data, 2 pad text, 3 pad length. Although it is a
// LEFT JOIN, the conditions on the style drop elements that have no matching style.
QVariantList TextFields::elementsForForFilenameStyleCategory(const QString& style, const QString& category)
{
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT e.`kind`, e.`data`, e.`padstring`, e.`padlength` FROM `filename_elements` e LEFT JOIN "
                       "`filename_styles` s ON s.pk=e.style_id WHERE s.`name` = '%1' AND s.`category` = '%2' ORDER BY "
                       "e.`userSort` ASC")
            .arg(esc(withoutStylePrefix(style)), esc(category)),
        ResultRowsAsArrays);
    return myDao()->theResults();
}

// ---- Element values ---------------------------------------------------------------------

QString TextFields::stringPaddedWithStrToLength(const QString& value, const QString& padText, qint64 width)
{
    // An empty value stays empty and is not filled up with padding.
    if (value.isEmpty() || width <= 0 || padText.isEmpty())
        return value;
    // The width is the number of pads in front of a one-character value, not the total length.
    // With "0" and width 3, "7" becomes "0007", "12" becomes "0012" and "1234" stays as it is.
    // Padding a padded value again adds nothing, which lets every step pad the stored parts anew.
    const qint64 copies = value.size() == 1 ? width : width + 1 - value.size();
    return copies > 0 ? padText.repeated(copies) + value : value;
}

QString TextFields::stringForFilenameElementKindDataPadStrPadLength(const QString& fieldName, qint64 kind,
                                                                    const QString& data, const QString& padText,
                                                                    qint64 width)
{
    const QString name = resolvedFieldName(fieldName);
    // For a data field element `data` names the field to look up; for other kinds it is the
    // literal value.
    const QString value = kind == FilenameElements::DataFieldElement ? stringForFilenameDataFieldName(name, data) : data;
    // Colons are removed from the value because one inside it would count as an extra part: "A:1"
    // is stored as "A1".
    return withoutSeparators(stringPaddedWithStrToLength(value, padText, width));
}

QString TextFields::composingDateText(const QString& format)
{
    // The formatter is fetched on first use and then kept. If none is available the date element
    // is empty.
    if (!m_myDateFormatter)
        m_myDateFormatter = myApp()->dateFormatter();
    if (!m_myDateFormatter)
        return QString();
    // The shared formatter keeps the format for its next user, as everywhere.
    if (!format.isEmpty())
        m_myDateFormatter->setDateFormat(format);
    // The clock gives milliseconds, while the formatter is handed seconds, hence the division.
    return m_myDateFormatter->stringFromDate(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

QString TextFields::stringForFilenameDataFieldName(const QString& fieldName, const QString& dataFieldName)
{
    const QString name = resolvedFieldName(fieldName);
    const auto storedText = [this](const QString& source) {
        return stringFromColumnForFieldNamed(QStringLiteral("fieldtext"), source);
    };
    const bool multiFile = name.startsWith(QLatin1String("MultiFile"));
    // While a sample is composed the placeholders are switched off, so the sample shows stored
    // values in their place.
    const bool scriptCamera = isScriptCameraField(name) && !m_isGettingFilenameSampleStr;

    if (dataFieldName == QLatin1String("Roll")) {
        // A MultiFile field reads from the camera row with the same number: "MultiFile03" takes
        // its roll from "MultiCam03".
        if (multiFile)
            return storedText(QString(name).replace(QLatin1String("File"), QLatin1String("Cam")));
        return scriptCamera ? kRollPlaceholder : storedText(dataFieldName);
    }
    if (dataFieldName == QLatin1String("Cam")) {
        if (multiFile)
            return stringFromColumnForFieldNamed(QStringLiteral("label"),
                                                 QString(name).replace(QLatin1String("File"), QLatin1String("Cam")));
        // Outside the per-camera cases only the first character of the stored camera text is used,
        // so "Camera" gives "C".
        return scriptCamera ? kCamPlaceholder : firstCharacter(storedText(dataFieldName));
    }
    if (dataFieldName == QLatin1String("CameraPosition"))
        return firstCharacter(storedText(dataFieldName));
    if (dataFieldName.toLower() == QLatin1String("episode"))
        return episodeText();

    // Names are compared as a whole, so "DateYY" does not catch "DateYYYY" and the order of the
    // entries does not matter.
    static const QList<std::pair<const char*, const char*>> dateParts = {
        {"Date", "yyyyMMdd"},   {"DateYYYY", "yyyy"}, {"DateYY", "yy"},         {"DateMonth", "MM"},
        {"DateDay", "dd"},      {"DateHour24", "HH"}, {"DateHour", "hh"},       {"DateMinute", "mm"},
        {"DateSecond", "ss"},
    };
    for (const auto& [partName, format] : dateParts) {
        if (dataFieldName == QLatin1String(partName))
            return composingDateText(QString::fromLatin1(format));
    }
    // Must follow the table, as it would otherwise catch the listed names too. Any other "Date"
    // name uses the format the shared formatter currently has.
    if (dataFieldName.startsWith(QLatin1String("Date")))
        return composingDateText(QString());
    return storedText(dataFieldName);
}

QString TextFields::guiStrForFilenameDataFieldName(const QString& dataFieldName)
{
    const QString name = resolvedFieldName(dataFieldName);
    // The two arrays run in parallel: the position of the field name in one selects the display
    // text in the other. An unknown name, or a position past the end of the second array, gives
    // the "ChooseData" text.
    const qsizetype at = name.isEmpty() ? -1 : m_filenameDataFieldValuesArray.indexOf(name);
    if (at < 0 || at >= m_filenamdDataFieldOptionsArray.size())
        return NSLocalizedString(QStringLiteral("ChooseData"));
    return m_filenamdDataFieldOptionsArray.at(at);
}

// ---- Composing -----------------------------------------------------------------------------

QString TextFields::delimitedDataStringForFilenameStyleCategory(const QString& fieldName, const QString& style,
                                                                const QString& category)
{
    const QString name = resolvedFieldName(fieldName);
    const QVariantList rows = elementsForForFilenameStyleCategory(style, category);
    QStringList values;
    for (const QVariant& entry : rows) {
        const QVariantList row = entry.toList();
        values << stringForFilenameElementKindDataPadStrPadLength(name, integerAt(row, 0), stringAt(row, 1),
                                                                  stringAt(row, 2), integerAt(row, 3));
    }
    // Adds one part per element, empty ones included, so that positions keep matching the style.
    return values.join(kElementSeparator);
}

QString TextFields::sampleStringForFilenameStyleCategory(const QString& fieldName, const QString& style,
                                                         const QString& category)
{
    // The flag is read deep inside the composition, in stringForFilenameDataFieldName. It must be
    // cleared right afterwards, or later real values would lose their script-camera placeholders.
    m_isGettingFilenameSampleStr = true;
    const QString sample = delimitedDataStringForFilenameStyleCategory(resolvedFieldName(fieldName), style, category);
    m_isGettingFilenameSampleStr = false;
    return withoutSeparators(sample);
}

// Returns the number of elements together with the new sub-text and saves nothing itself. A count
// of 0 means that the style has no elements; the sub-text then comes back unchanged and callers do
// not store it.
FilenameStepResult TextFields::incrementSubTextForFilenameFieldByAmount(const QString& subtext,
                                                                        const QString& fieldName, qint64 amount)
{
    const QString name = resolvedFieldName(fieldName);
    const QString style = inputStyleForFieldNamed(name);
    const QString category = filenameCategoryForFieldNamed(name);
    const QVariantList elements = elementsForForFilenameStyleCategory(style, category);
    if (elements.isEmpty())
        return {0, subtext};

    const qint64 count = elements.size();
    QStringList parts = elementParts(subtext);
    if (parts.size() != count) {
        // Parts that no longer fit the style start again from its default.
        const QString composed = delimitedDataStringForFilenameStyleCategory(name, style, category);
        // The fresh default parts continue into the loop below, so the amount is applied to them
        // as well.
        parts = elementParts(composed);
        if (parts.size() != count)
            return {count, composed};
    }
    QStringList values;
    for (qint64 i = 0; i < count; ++i) {
        const QVariantList element = elements.at(i).toList();
        const qint64 kind = integerAt(element, 0);
        const QString data = stringAt(element, 1);
        const QString padText = stringAt(element, 2);
        const qint64 width = integerAt(element, 3);
        switch (kind) {
        case FilenameElements::TextElement:
            // Keeps the part stored in the field, which may have been edited, and not the style's
            // own text.
            values << stringPaddedWithStrToLength(parts.at(i), padText, width);
            break;
        case FilenameElements::CounterElement: {
            // Steps the stored number and pads it again. With "0" and width 3, a part read as 7
            // and an amount of 1 give "0008". Results below 1 become 0, so stepping 1 down by 5
            // gives "0000".
            const qint64 stepped = VellUtils::integerValue(parts.at(i)) + amount;
            values << stringPaddedWithStrToLength(QString::number(stepped < 1 ? 0 : stepped), padText, width);
            break;
        }
        case FilenameElements::DataFieldElement:
            // Data fields are looked up again on every step, so dates and rolls are current even
            // with an amount of 0.
            values << stringForFilenameElementKindDataPadStrPadLength(name, kind, data, padText, width);
            break;
        default:
            // Other kinds go back to the style's data, without padding.
            values << data;
            break;
        }
    }
    return {count, values.join(kElementSeparator)};
}

QString TextFields::filenameSubtextForFieldNamed(const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    // For a script-camera field this is the sub-text of the camera currently scrolled to, not the
    // joined value of all 26.
    if (isScriptCameraField(name))
        return subtextForScriptCameraIndexFieldNamed(currentScriptCameraIndex(), name);
    return subTextForFieldNamed(name);
}

QString TextFields::textWithScriptCameraPlaceholdersReplaced(const QString& text, qint64 cameraIndex,
                                                             const QStringList& letters, const QStringList& rolls)
{
    // Works on a copy and is meant for the text form. The sub-text keeps its placeholders, so a
    // later refresh can insert a changed letter or roll. An index outside a list, including a list
    // that was never filled, leaves that placeholder standing.
    QString replaced = text;
    if (cameraIndex >= 0 && cameraIndex < letters.size())
        replaced.replace(kCamPlaceholder, letters.at(cameraIndex));
    if (cameraIndex >= 0 && cameraIndex < rolls.size())
        replaced.replace(kRollPlaceholder, rolls.at(cameraIndex));
    return replaced;
}

void TextFields::scriptCameraLettersAndRollsForSubtext(const QString& subtext, QStringList* letters,
                                                       QStringList* rolls)
{
    // Each list is read only if its placeholder occurs, which saves the queries for styles without
    // these elements. A list that is not needed stays as the caller passed it.
    if (subtext.contains(kCamPlaceholder))
        *letters = multiCamScriptLabels();
    if (subtext.contains(kRollPlaceholder))
        *rolls = textForFieldNamed(QStringLiteral("ScriptCameraRoll")).split(kPerCameraSeparator);
}

// Steps a composed field and stores the result; a plain style ends the call early. An ordinary
// field has one value. A script-camera field steps all 26, or only the current camera when the
// name ends in "_Swipe".
void TextFields::incrementFilenameForBaseByAmount(const QString& fieldName, qint64 amount)
{
    QString field = fieldName;
    bool currentCameraOnly = false;
    if (isScriptCameraField(field) && field.endsWith(QLatin1String("_Swipe"))) {
        // The suffix is an instruction and not part of the field name, so it is cut off before the
        // name is resolved.
        field.chop(int(qstrlen("_Swipe")));
        currentCameraOnly = true;
    }
    const QString name = resolvedFieldName(field);
    if (!isComposedStyle(inputStyleForFieldNamed(name)))
        return;

    if (!isScriptCameraField(name)) {
        const FilenameStepResult step = incrementSubTextForFilenameFieldByAmount(filenameSubtextForFieldNamed(name),
                                                                                name, amount);
        if (step.count <= 0)
            return;
        // The step is worked out before the row is opened, so a style without elements leaves the
        // row alone.
        openForFieldNamed(name);
        m_fieldsubtext = step.subtext;
        m_fieldtext = withoutSeparators(step.subtext);
        save();
        return;
    }

    const qint64 current = currentScriptCameraIndex();
    QStringList letters;
    QStringList rolls;
    scriptCameraLettersAndRollsForSubtext(filenameSubtextForFieldNamed(name), &letters, &rolls);
    QStringList subtexts;
    QStringList texts;
    const qint64 first = currentCameraOnly ? current : 0;
    const qint64 last = currentCameraOnly ? current : kScriptCameraCount - 1;
    for (qint64 index = first; index <= last; ++index) {
        const FilenameStepResult step = incrementSubTextForFilenameFieldByAmount(
            subtextForScriptCameraIndexFieldNamed(index, name), name, amount);
        // Stopping early leaves the lists short, and the size checks below then prevent a partial
        // set from being saved.
        if (step.count == 0)
            break;
        subtexts << step.subtext;
        texts << textWithScriptCameraPlaceholdersReplaced(withoutSeparators(step.subtext), index, letters, rolls);
    }
    if (!currentCameraOnly) {
        // The joined value is addressed by camera position, so it is written only when all 26
        // entries are there.
        if (subtexts.size() != kScriptCameraCount || texts.size() != kScriptCameraCount)
            return;
        openForFieldNamed(name);
        m_fieldsubtext = subtexts.join(kPerCameraSeparator);
        m_fieldtext = texts.join(kPerCameraSeparator);
        save();
    } else if (subtexts.size() == 1 && texts.size() == 1) {
        // The sub-text goes in with its placeholders, the text with the letter and roll filled in.
        saveSubTextForScriptCameraIndexFieldNamed(subtexts.first(), current, name);
        saveTextForScriptCameraIndexFieldNamed(texts.first(), current, name);
    }
}

void TextFields::saveTextForFilenameField(const QString& fieldName)
{
    // An amount of 0 keeps the counters where they are, looks up the data fields again and
    // rebuilds the text from the parts.
    incrementFilenameForBaseByAmount(fieldName, 0);
}

QString TextFields::filenameElementDataAtIndexForFieldNamed(qint64 position, const QString& fieldName)
{
    const QStringList parts = elementParts(filenameSubtextForFieldNamed(fieldName));
    // A position outside the parts gives an empty text, which cannot be told apart from an element
    // that is empty.
    return position >= 0 && position < parts.size() ? parts.at(position) : QString();
}

// Replaces one part and rebuilds both stored forms. With "A:0007:B", position 1, value "8", pad
// "0" and width 3, the sub-text becomes "A:0008:B" and the text "A0008B". A position outside the
// parts changes nothing.
void TextFields::saveFilenameElementDataAtIndexForFieldNamed(const QString& value, qint64 position,
                                                            const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    QStringList parts = elementParts(filenameSubtextForFieldNamed(name));
    if (position < 0 || position >= parts.size())
        return;
    QString part = value;
    const qint64 styleID = filenameInputStyleIDforFieldNamed(name);
    if (styleID != filenameStyleNotFound()) {
        FilenameElements* elements = m_myFilenameStyles->myFilenameElements();
        // Opens the style element at the same position to get its padding; a field without a
        // composed style stores the value unpadded.
        elements->openElementAtIndexForStyleID(position, styleID);
        part = stringPaddedWithStrToLength(value, elements->padstring(), elements->padlength());
    }
    parts[position] = part;
    const QString subtext = parts.join(kElementSeparator);
    QString text = withoutSeparators(subtext);

    if (isScriptCameraField(fieldName)) {
        const qint64 current = currentScriptCameraIndex();
        QStringList letters;
        QStringList rolls;
        // The text without colons serves for the test because the placeholders survive the
        // removal.
        scriptCameraLettersAndRollsForSubtext(text, &letters, &rolls);
        text = textWithScriptCameraPlaceholdersReplaced(text, current, letters, rolls);
        saveSubTextForScriptCameraIndexFieldNamed(subtext, current, name);
        saveTextForScriptCameraIndexFieldNamed(text, current, name);
        return;
    }
    openForFieldNamed(name);
    m_fieldsubtext = subtext;
    m_fieldtext = text;
    save();
}

void TextFields::saveFilenameForBasePrefixRootSuffix(const QString& fieldName, const QString& prefix,
                                                     const QString& root, const QString& suffix)
{
    // A composed field gets its text from its elements, so a name assembled from prefix, root and
    // suffix is ignored there.
    if (isComposedStyle(inputStyleForFieldNamed(fieldName)))
        return;
    saveTextForFieldNamed(prefix + root + suffix, fieldName);
}

// ---- Giving fields a style ---------------------------------------------------------------------

void TextFields::saveFilenameStyleInputStyleForFieldNamed(const QString& inputStyle, const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    if (name.isEmpty())
        return;
    // These three hold what will be stored. The sub-text starts empty, so choosing a plain style
    // drops the old element parts while the text stays.
    QString code = inputStyle;
    QString subtext;
    std::optional<QString> text; // a plain style keeps the field's text
    const bool scriptCamera = isScriptCameraField(name) && isComposedStyle(inputStyle);
    if (isComposedStyle(inputStyle)) {
        const QString category = filenameCategoryForFieldNamed(name);
        if (m_myFilenameStyles->idForNameInCategory(inputStyle, category) < 1)
            code = QStringLiteral("ABC"); // the style is gone: plain text entry
        else
            subtext = delimitedDataStringForFilenameStyleCategory(name, inputStyle, category);
        // If the style is gone the sub-text is still empty here, so the field's text is emptied
        // along with it.
        text = withoutSeparators(subtext);
        if (scriptCamera) {
            // Every camera starts with the same composed value, repeated 26 times, and the
            // placeholders are still in the text at this point.
            subtext = QStringList(int(kScriptCameraCount), subtext).join(kPerCameraSeparator);
            text = QStringList(int(kScriptCameraCount), *text).join(kPerCameraSeparator);
        }
    }
    openForFieldNamed(name);
    m_input_style = code;
    m_fieldsubtext = subtext;
    if (text)
        m_fieldtext = *text;
    m_flags.clear();
    m_textList.clear();
    m_valuesList.clear();
    save();
    // Each camera's text gets its own script letter and roll.
    if (scriptCamera)
        incrementFilenameForBaseByAmount(name, 0);
}

void TextFields::convertLegacyFilenameDataForBasename(const QString& fieldName)
{
    // Each field is tested itself: one camera's composed name is never
    // replaced because another camera's field still has an old style.
    QStringList names{fieldName};
    // Any name beginning with "Multi" stands for the whole group, MultiFile01 to MultiFile26;
    // other names are handled alone.
    if (fieldName.startsWith(QLatin1String("Multi"))) {
        names.clear();
        for (int camera = 1; camera <= kScriptCameraCount; ++camera)
            names << QStringLiteral("MultiFile%1").arg(camera, 2, 10, QLatin1Char('0'));
    }
    for (const QString& name : std::as_const(names)) {
        if (!isValidFilenameInputStylePrefixForFieldNamed(name))
            saveFilenameStyleInputStyleForFieldNamed(QStringLiteral("F_Sequential"), name);
    }
}

void TextFields::filenameInputStyleNamedChangedTo(const QString& oldStyle, const QString& newStyle)
{
    // Follows a renamed style by changing only the code in the fields. Their stored values stay,
    // so counters are not reset.
    doQuery(QStringLiteral("UPDATE %1 SET `input_style` = '%2' WHERE `input_style` = '%3' ")
                .arg(table(), esc(withStylePrefix(newStyle)), esc(withStylePrefix(oldStyle))));
}

// Unlike a rename, this composes every affected field anew, so counters return to the style's
// starting data. The names are collected before the first save, because saving changes the column
// that the query selects by.
void TextFields::replaceFilenameInputStyleNamedWithStyleNamed(const QString& oldStyle, const QString& newStyle)
{
    const QString newCode = withStylePrefix(newStyle);
    const QStringList names = stringValues(
        QStringLiteral("SELECT `name` FROM %1 WHERE `input_style` = '%2'").arg(table(), esc(withStylePrefix(oldStyle))));
    for (const QString& name : names)
        saveFilenameStyleInputStyleForFieldNamed(newCode, name);
}

void TextFields::refreshForFilenameInputStyleNamed(const QString& styleName)
{
    // Replacing a style by itself recomposes its fields after the elements have changed. Stepped
    // counters and edited texts are lost in the process.
    replaceFilenameInputStyleNamedWithStyleNamed(styleName, styleName);
}

void TextFields::refreshForFilenameInputStyleID(qint64 styleID)
{
    const QStringList names =
        stringValues(QStringLiteral("SELECT `name` FROM `filename_styles` WHERE `pk` = '%1' LIMIT 1").arg(styleID));
    // The table holds the bare style name and the prefix is added further down. An unknown id
    // refreshes nothing.
    if (names.size() == 1)
        refreshForFilenameInputStyleNamed(names.first());
}

// Labels and current texts of a field as the rest of the application sees
// them: aliases resolved, labels localized by the user's choice, texts in
// the special forms some fields have.

#include "TextFields.h"

#include "LocalizedStrings.h"
#include "VellDAO.h"
#include "VellUtils.h"
#include "VividodiPrefs.h"

namespace {

// Divides a text that holds one entry per camera; an entry's position is its camera index, counted
// from 0.
const QString kPerCameraSeparator = QStringLiteral("<^>");

// Label-localization modes of the setting "localizeFieldLabels".
enum LabelLocalization : qint64 {
    LabelsAsStored = 0,
    LocalizeWordLabels = 1,  // only labels that are not field-style
    LocalizeFieldStyle = 2,  // only field-style labels
};

// Each word's first letter upper-cased, the rest lower-cased.
QString capitalizedWords(const QString& text)
{
    // Lower-casing first lets the loop touch only the word starts: "DIRECTOR OF PHOTOGRAPHY"
    // becomes "Director Of Photography".
    QString out = text.toLower();
    bool atWordStart = true;
    for (QChar& c : out) {
        // A digit also uses up the word start, so "2ND UNIT" becomes "2nd Unit" and not "2Nd
        // Unit".
        if (c.isLetterOrNumber()) {
            if (atWordStart)
                c = c.toUpper();
            atWordStart = false;
        } else {
            atWordStart = true;
        }
    }
    return out;
}

} // namespace

// ---- Labels -----------------------------------------------------------------------

bool TextFields::isFieldStyleLabel(const QString& label)
{
    // Short labels count whatever their case: "Scene" with five characters is field-style,
    // "Camera" with six is not, and "CAMERA" is because it has no lower-case letter.
    return !label.isEmpty() && (label.size() < 6 || label == label.toUpper());
}

// Expects the label in its stored case. An upper-cased one would always pass as field-style and be
// treated wrongly by modes 1 and 2.
QString TextFields::localizedLabelForFieldNamed(const QString& label, const QString& fieldName)
{
    const qint64 mode = settings().localizeFieldLabels();
    if (label.isEmpty() || mode == LabelsAsStored || fieldName.startsWith(QLatin1String("MultiCam")))
        return label;
    const bool fieldStyle = isFieldStyleLabel(label);
    // Each of the two modes leaves out one kind of label. Any other mode that gets this far
    // excludes neither, so both kinds are looked up.
    if ((mode == LocalizeWordLabels && fieldStyle) || (mode == LocalizeFieldStyle && !fieldStyle))
        return label;
    const QString key = QStringLiteral("tf_") + fieldName;
    const QString localized = NSLocalizedString(key);
    // Getting the key itself back is taken to mean that there is no translation, and the label
    // given is kept so that no "tf_" key reaches the screen.
    return localized == key ? label : localized;
}

QString TextFields::rawLabelForFieldNamed(const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    QString label = stringFromColumnForFieldNamed(QStringLiteral("label"), name);
    // This tests the name as passed in, because the resolved name may no longer show that an alias
    // was asked for. Only the label "ALIAS" is replaced; an alias with another label keeps it.
    if (fieldName.toLower().startsWith(QLatin1String("alias")) && label == QLatin1String("ALIAS"))
        label = NSLocalizedString(QStringLiteral("Field"));
    // The stored label is not used for this field: its name follows the flag read by
    // isShutterAngle.
    if (name == QLatin1String("ShutterSpeed"))
        label = NSLocalizedString(isShutterAngle() ? QStringLiteral("ShutterAngle") : QStringLiteral("ShutterSpeed"));
    // Only a label still equal to its default is translated, so a label the user has changed stays
    // as typed.
    if (settings().localizeFieldLabels() > 0
        && label == stringFromColumnForFieldNamed(QStringLiteral("label_default"), name))
        label = localizedLabelForFieldNamed(label, name);
    return label;
}

QString TextFields::labelForFieldNamed(const QString& fieldName)
{
    // Upper-casing comes last, after the raw label has been sorted by its case and compared with
    // the default.
    return rawLabelForFieldNamed(fieldName).toUpper();
}

QString TextFields::defaultLabelForFieldNamed(const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    return localizedLabelForFieldNamed(stringFromColumnForFieldNamed(QStringLiteral("label_default"), name), name);
}

QString TextFields::nonBlankLabelForFieldNamed(const QString& fieldName)
{
    const QString label = labelForFieldNamed(fieldName);
    // The fallback is not upper-cased, so a caller that needs capitals throughout must see to that
    // itself.
    return label.isEmpty() ? defaultLabelForFieldNamed(fieldName) : label;
}

QString TextFields::shortLabelForFieldNamed(const QString& fieldName)
{
    const QString label = labelForFieldNamed(fieldName);
    // Resolving the name here gives an alias of the shutter field the short forms too.
    if (resolvedFieldName(fieldName) != QLatin1String("ShutterSpeed"))
        return label;
    // The label is upper-cased, so the names it is compared with are too.
    if (label == NSLocalizedString(QStringLiteral("ShutterSpeed")).toUpper())
        return NSLocalizedString(QStringLiteral("ShutterSpeed_short"));
    if (label == NSLocalizedString(QStringLiteral("ShutterAngle")).toUpper())
        return NSLocalizedString(QStringLiteral("ShutterAngle_short"));
    // Reached when the label matches neither localized name. Six characters are kept and the
    // ellipsis is added, so a cut label is seven long.
    return label.size() <= 6 ? label : label.left(6) + QStringLiteral("…");
}

QString TextFields::placeholderForFieldNamed(const QString& placeholder, const QString& fieldName)
{
    const QString label = stringFromColumnForFieldNamed(QStringLiteral("label"), fieldName);
    // A changed label takes the place of the placeholder, even when it was changed to an empty
    // text.
    return label != stringFromColumnForFieldNamed(QStringLiteral("label_default"), fieldName) ? label : placeholder;
}

void TextFields::saveDefaultLabelForFieldNamed(const QString& label, const QString& fieldName)
{
    saveStringToTableFieldForFieldNamed(label, QStringLiteral("label_default"), fieldName);
}

// Works the other way round from the overload above: that one writes a new default, this one
// copies the stored default over the current label.
void TextFields::saveDefaultLabelForFieldNamed(const QString& fieldName)
{
    openForFieldNamed(fieldName);
    // The default was loaded by the open above. With a key of 0 there is no loaded row to copy
    // from, and nothing is written.
    if (pk() != 0)
        saveStringToTableFieldForFieldNamed(m_label_default, QStringLiteral("label"), fieldName);
}

QVariantList TextFields::textAndLabelForFieldNamed(const QString& fieldName)
{
    // Reads the stored columns directly, so the special forms that textForFieldNamed gives some
    // fields do not apply here. The result holds at most one row, with the label before the text.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `label`, `fieldtext` FROM %1 WHERE `name` = '%2' LIMIT 1")
                                 .arg(table(), esc(resolvedFieldName(fieldName))),
                             ResultRowsAsArrays);
    return myDao()->theResults();
}

// ---- Texts --------------------------------------------------------------------------

QString TextFields::textForFieldNamed(const QString& fieldName)
{
    const QString name = resolvedFieldName(fieldName);
    // The style sets the letter case only in the answer, and the stored text is left alone: "12a"
    // reads as "12A" under a "123ABC" style.
    if (name == QLatin1String("Scene") || name == QLatin1String("Take")) {
        const QString stored = stringFromColumnForFieldNamed(QStringLiteral("fieldtext"), name);
        const QString style = inputStyleForFieldNamed(name);
        if (style.startsWith(QLatin1String("123ABC")))
            return stored.toUpper();
        if (style.startsWith(QLatin1String("123abc")))
            return stored.toLower();
        return stored;
    }
    // The answer is composed for the base name rather than read from the field's text column.
    if (name == QLatin1String("Filename") || name == QLatin1String("SoundFileOne")
        || name == QLatin1String("SoundFileTwo"))
        return fullFilenameForBase(name);
    // Compared without regard to case. Reading this field also writes it, as episodeText shows.
    if (name.toLower() == QLatin1String("episode"))
        return episodeText();
    if (name == QLatin1String("ScanType")) {
        const QString stored = stringFromColumnForFieldNamed(QStringLiteral("fieldtext"), name);
        // Both the short code and the localized word count as interlaced. Anything else, an empty
        // text included, answers "p".
        const bool interlaced =
            stored == QLatin1String("i") || stored == NSLocalizedString(QStringLiteral("Interlaced"));
        return interlaced ? QStringLiteral("i") : QStringLiteral("p");
    }
    if (name == QLatin1String("Resolution")) {
        const QString stored = stringFromColumnForFieldNamed(QStringLiteral("fieldtext"), name);
        // The first read of an empty resolution stores the default, so later reads find it in the
        // row. A caller should expect this read to write.
        if (!stored.isEmpty())
            return stored;
        saveTextForFieldNamed(defaultResolutionText(), name);
        return defaultResolutionText();
    }
    // For these two fields the flags column holds date format flags, which shape the text.
    if (name == QLatin1String("SoundRoll") || name == QLatin1String("UserBits"))
        return textForFieldNamedWithDateFormatFlags(name, flagsForFieldNamed(name));
    return stringFromColumnForFieldNamed(QStringLiteral("fieldtext"), name);
}

QString TextFields::subTextForFieldNamed(const QString& fieldName)
{
    return stringFromColumnForFieldNamed(QStringLiteral("fieldsubtext"), fieldName);
}

QString TextFields::projectValueForCurrentProduction(const QString& column)
{
    // The project row of the current production, on this object's own file.
    static const QStringList projectColumns = {
        QStringLiteral("episode"), QStringLiteral("soundMedia"), QStringLiteral("copyright"),
    };
    // The column name is set into the statement as an identifier, without esc, so only names from
    // this fixed list may get through. Others answer an empty text.
    if (!projectColumns.contains(column))
        return QString();
    const QString production = textForFieldNamed(QStringLiteral("Production"));
    const QVariantList values = singleValues(QStringLiteral("SELECT `%1` FROM `projects` WHERE `production` = '%2' LIMIT 1")
                                                 .arg(column, esc(production)));
    // A production without a project row gives an empty text, the same as a project whose column
    // is empty.
    return values.isEmpty() ? QString() : values.first().toString();
}

QString TextFields::episodeText()
{
    const QString episode = projectValueForCurrentProduction(QStringLiteral("episode"));
    // Each read copies the project's episode into the field's own row, replacing what was there.
    // Without a project row the field is emptied.
    saveTextForFieldNamed(episode, QStringLiteral("episode"));
    return episode;
}

// "A<^>B<^>C" with index 1 gives "B". A text without a separator is a single entry and answers for
// index 0 only; a negative index or one past the end gives an empty text.
QString TextFields::textForScriptCameraTextCameraIndex(const QString& text, qint64 cameraIndex)
{
    const QStringList parts = text.split(kPerCameraSeparator);
    return cameraIndex >= 0 && cameraIndex < parts.size() ? parts.at(cameraIndex) : QString();
}

QString TextFields::textForScriptCameraIndexFieldNamed(qint64 cameraIndex, const QString& fieldName)
{
    return textForScriptCameraTextCameraIndex(textForFieldNamed(fieldName), cameraIndex);
}

QString TextFields::subtextForScriptCameraIndexFieldNamed(qint64 cameraIndex, const QString& fieldName)
{
    return textForScriptCameraTextCameraIndex(subTextForFieldNamed(fieldName), cameraIndex);
}

QString TextFields::productionRollSceneTakeStr()
{
    // The parts come from textForFieldNamed, so the scene and take have the letter case of their
    // style. All four places are filled in one pass, which keeps a "%2" inside a production name
    // as plain text.
    return QStringLiteral("%1_%2_%3_%4")
        .arg(textForFieldNamed(QStringLiteral("Production")), textForFieldNamed(QStringLiteral("Roll")),
             textForFieldNamed(QStringLiteral("Scene")), textForFieldNamed(QStringLiteral("Take")));
}

QStringList TextFields::loggerInfoArray()
{
    // Sorting by name gives department, name, title, unit. A caller that reads by position relies
    // on all four rows being there, since a missing one moves the later entries up.
    return stringValues(QStringLiteral("SELECT `fieldtext` FROM %1 WHERE `name` IN ('UserDept', 'UserName', "
                                       "'UserTitle', 'UserUnit') ORDER BY upper(`name`) ASC")
                            .arg(table()));
}

QStringList TextFields::arrayForCreditRollKeyWithTitleStrDataStr(const QString& key, const QString& title,
                                                                 const QString& text)
{
    // A line without a key or a text is dropped as an empty list, while an empty title is let
    // through. Callers can therefore count on either no entries or three.
    if (key.isEmpty() || text.isEmpty())
        return {};
    return {key, capitalizedWords(title), text};
}

QStringList TextFields::arrayForCreditRollKeyForField(const QString& key, const QString& fieldName)
{
    QString text = textForFieldNamed(fieldName);
    QString title = labelForFieldNamed(fieldName);
    if (fieldName == QLatin1String("UserBits")) {
        // User bits are hexadecimal digits, among which there is a zero but no letter O.
        text.replace(QLatin1Char('O'), QLatin1Char('0'));
    } else if (fieldName.endsWith(QLatin1String("episode"))) {
        // Matching by the end of the name also takes in longer field names that end this way. The
        // text then comes from the project row, not from the field.
        text = projectValueForCurrentProduction(QStringLiteral("episode"));
    } else if (fieldName.endsWith(QLatin1String("sound_media"))) {
        text = projectValueForCurrentProduction(QStringLiteral("soundMedia"));
        title = NSLocalizedString(QStringLiteral("SoundMedia"));
    } else if (fieldName.endsWith(QLatin1String("Copyright"))) {
        text = projectValueForCurrentProduction(QStringLiteral("copyright"));
    }
    // Comes after the field-specific texts and overrides the camera's own letter.
    if (settings().multiCamShotID() >= 1 && fieldName == QLatin1String("Cam"))
        text = QStringLiteral("MultiCam");
    return arrayForCreditRollKeyWithTitleStrDataStr(key, title, text);
}

QStringList TextFields::creditArrayForKey(const QString& key) const
{
    Q_UNUSED(key);
    return {};
}

// ---- Flags and switches ----------------------------------------------------------------

QString TextFields::flagsForFieldNamed(const QString& fieldName)
{
    return stringFromColumnForFieldNamed(QStringLiteral("flags"), fieldName);
}

QStringList TextFields::flagsForFieldsNamedLike(const QString& prefix)
{
    // The last percent sign is the LIKE wildcard and stays after the places are filled: "Script"
    // gives 'Script%'. The rows come back in no set order.
    return stringValues(
        QStringLiteral("SELECT `flags` FROM %1 WHERE `name` LIKE '%2%'").arg(table(), esc(prefix)));
}

bool TextFields::canAutoIncrementFieldNamed(const QString& fieldName)
{
    static const QStringList names = {
        QStringLiteral("Slate"), QStringLiteral("Take"), QStringLiteral("Filename"),
        QStringLiteral("SoundFileOne"), QStringLiteral("SoundFileTwo"),
    };
    // Covers the same names that the flag reader and writer below handle, so a name added here
    // needs a branch in both.
    return fieldName.startsWith(QLatin1String("ScriptCamera")) || names.contains(fieldName);
}

// Script camera fields each keep a switch in their own row, while the others use application
// settings. The three file name fields share one setting and so are always on or off together.
bool TextFields::autoIncrementFlagForFieldNamed(const QString& fieldName)
{
    if (fieldName.startsWith(QLatin1String("ScriptCamera")))
        return VellUtils::integerValue(flagsForFieldNamed(fieldName)) == 1;
    if (fieldName == QLatin1String("Slate"))
        return settings().clapperAutoIncrementSlate();
    if (fieldName == QLatin1String("Take"))
        return settings().clapperAutoIncrementTake();
    if (fieldName == QLatin1String("Filename") || fieldName == QLatin1String("SoundFileOne")
        || fieldName == QLatin1String("SoundFileTwo"))
        return settings().clapperAutoIncrementFilename();
    return false;
}

void TextFields::saveAutoIncrementFlagForFieldNamed(bool on, const QString& fieldName)
{
    // Off is stored as an empty text and on as exactly "1", the value that
    // autoIncrementingScriptCameraFieldNames looks for. A field name without a branch here is
    // ignored.
    if (fieldName.startsWith(QLatin1String("ScriptCamera")))
        saveFlagsForFieldNamed(on ? QStringLiteral("1") : QString(), fieldName);
    else if (fieldName == QLatin1String("Slate"))
        settings().setClapperAutoIncrementSlate(on);
    else if (fieldName == QLatin1String("Take"))
        settings().setClapperAutoIncrementTake(on);
    else if (fieldName == QLatin1String("Filename") || fieldName == QLatin1String("SoundFileOne")
             || fieldName == QLatin1String("SoundFileTwo"))
        settings().setClapperAutoIncrementFilename(on);
}

QStringList TextFields::autoIncrementingScriptCameraFieldNames()
{
    // Lists only the fields whose switch lives in the table; those kept in the settings do not
    // appear.
    return stringValues(
        QStringLiteral("SELECT `name` FROM %1 WHERE `flags` = '1' AND `name` LIKE 'ScriptCamera%'").arg(table()));
}

// ---- Clearing and look-ups ------------------------------------------------------------------

bool TextFields::canClearCameraOpticsText()
{
    // File names are left out, so a camera category with nothing but file names counts as already
    // clear. A NULL text is not counted either, as the comparison with '' is not true for it.
    return countOf(QStringLiteral("`category` = 'Camera' AND `name` NOT LIKE 'Filename%' AND `fieldtext` <> ''")) > 0;
}

void TextFields::clearCameraOpticsAndFilename(bool includeFilenames)
{
    // Runs as one statement over the whole category. Leaving out file names here matches the test
    // in canClearCameraOpticsText, which then answers false afterwards.
    doQuery(QStringLiteral("UPDATE %1 SET `fieldtext` = '' WHERE `category` = 'Camera'%2")
                .arg(table(), includeFilenames ? QString() : QStringLiteral(" AND `name` NOT LIKE 'Filename%'")));
}

void TextFields::clearTextForFieldnamesInArray(const QStringList& fieldNames)
{
    // With no names there is nothing to clear, and the statement would end in an empty IN list.
    if (fieldNames.isEmpty())
        return;
    QVariantList names;
    for (const QString& name : fieldNames)
        names << name;
    // The names are matched as given, without resolving aliases, so the caller must pass the names
    // the rows really have.
    doQuery(QStringLiteral("UPDATE %1 SET `fieldtext` = '' WHERE `name` IN (%2)")
                .arg(table(), delimitedStringForDataInArray(names)));
}

QStringList TextFields::fieldNamesLike(const QString& likePattern)
{
    // Unlike flagsForFieldsNamedLike, this adds no wildcard: the caller passes the whole pattern,
    // such as "Scene%". An underscore in it matches any single character.
    return stringValues(QStringLiteral("SELECT `name` FROM %1 WHERE `name` LIKE '%2' ORDER BY upper(`name`) ASC")
                            .arg(table(), esc(likePattern)));
}

bool TextFields::groupNamedContainsSnippet(const QString& groupName, const QString& text)
{
    if (!m_hasSnippets)
        return false;
    // An empty group name means no restriction to a group, so any text is accepted, but only when
    // there are snippets at all.
    if (groupName.isEmpty())
        return true;
    // The text may match either the phrase or its abbreviation, without regard to case. One hit is
    // enough, hence the limit.
    return !singleValues(QStringLiteral("SELECT s.`pk` FROM `snips` s, `snip_categories` c WHERE c.`pk` = "
                                        "s.`category_id` AND c.`name` = '%1' AND (lower(s.`phrase`) = lower('%2') OR "
                                        "lower(s.`abbrev`) = lower('%2')) LIMIT 1")
                            .arg(esc(groupName), esc(text)))
                .isEmpty();
}

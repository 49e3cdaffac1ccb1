// Upkeep of the slate-field table: the damage test, the upgrade test and
// the upgrade that bring a table of any age in line with the default
// records, and the import of default rows.
//
// The upgrade is a fixed point: after one run the test answers NO. The
// default rows are added by name, not by a comparison of counts, so a table
// that has as many rows as the default table but other names still gets
// every default row before the surplus ones are deleted.

#include "TextFields.h"

#include "LocalizedStrings.h"
#include "Log.h"
#include "SnippetGroups.h"
#include "VellDAO.h"
#include "VellUtils.h"

#include <QSet>

namespace {

// The first thing needsUpgradeBeforeStyleRefresh() looks for: a table without this row, or with an
// empty default label in it, predates the current default rows.
const QString kNewestRecordName = QStringLiteral("ScriptCameraFilename");
// The upgrade stores this as both the text list and the values list of UserDept, and the test
// compares it as one whole string. Adding, renaming or reordering a single department therefore
// sends every existing table through the upgrade again.
const QString kUserDepartments =
    QStringLiteral("Camera|Direction|Editing|Lighting|Logging|Makeup|Post|Production|Props|Script|Sound|Wardrobe");

// Every row of a name but the first stored one.
const char* const kDuplicateRowsCondition = "`rowid` NOT IN (SELECT MIN(`rowid`) from `%1` GROUP BY `name`)";

} // namespace

// ---- Damage test ----------------------------------------------------------------------

bool TextFields::isDatabaseDamaged()
{
    // The base class runs its test once per object, and later calls return the remembered answer
    // until one of the two methods below clears the flag. While the flag is false,
    // m_databaseIsDamaged holds no usable answer.
    if (!m_hasTestedForDataDamage) {
        m_databaseIsDamaged = VellActiveRecord::isDatabaseDamaged();
        m_hasTestedForDataDamage = true;
    }
    return m_databaseIsDamaged;
}

bool TextFields::isDatabaseDamagedAfterRepairAttempt()
{
    // Cleared before the base class is asked, so that neither its check nor a later
    // isDatabaseDamaged() can be answered from the result remembered before the repair.
    m_hasTestedForDataDamage = false;
    return VellActiveRecord::isDatabaseDamagedAfterRepairAttempt();
}

void TextFields::databaseWasReindexed()
{
    // The answer from before the repair says nothing about the file now.
    m_hasTestedForDataDamage = false;
}

// ---- Upgrade test -----------------------------------------------------------------------

bool TextFields::needsDataUpgrade()
{
    // The result is kept instead of returned at once, because the style save that follows has to
    // run whether or not an upgrade is due. The second test is skipped when the base class already
    // asks for one.
    bool needed = VellActiveRecord::needsDataUpgrade() || needsUpgradeBeforeStyleRefresh();
    // Every test stores the shutter's style again, which refreshes its flags.
    saveInputStyleForFieldNamed(inputStyleForFieldNamed(QStringLiteral("ShutterSpeed")), QStringLiteral("ShutterSpeed"));
    if (needed)
        return true;

    // Logs and returns true, so a check can report and leave in one statement. The line number
    // comes in as an argument because __LINE__ inside the lambda would name the lambda, not the
    // check that failed.
    const auto because = [](int line, const QString& reason) {
        VellLog::write("needsDataUpgrade", line, QStringLiteral("because %1").arg(reason));
        return true;
    };
    if (textListForFieldNamed(QStringLiteral("UserDept")) != kUserDepartments)
        return because(__LINE__, QStringLiteral("UserDept text list"));
    // The upgrade clears this with its direct UPDATE of the Compression row, which switches
    // editing on and resets the style to 123.
    if (!canEditInputStyleForFieldNamed(QStringLiteral("Compression")))
        return because(__LINE__, QStringLiteral("Compression input style"));
    if (textListForFieldNamed(QStringLiteral("CameraPosition")).isEmpty())
        return because(__LINE__, QStringLiteral("CameraPosition text list"));
    return false;
}

// Runs the checks in order and stops at the first that fails, so the log names one reason even
// when several apply. A check added here needs a matching step in upgradeAllData(); without it the
// test would keep answering yes and the upgrade would run again each time.
bool TextFields::needsUpgradeBeforeStyleRefresh()
{
    const auto because = [](int line, const QString& reason) {
        VellLog::write("needsDataUpgrade", line, QStringLiteral("because %1").arg(reason));
        return true;
    };
    if (stringFromColumnForFieldNamed(QStringLiteral("label_default"), kNewestRecordName).isEmpty())
        return because(__LINE__, QStringLiteral("NEWEST_RECORD_NAME is missing"));
    // The counts must match exactly: too few rows means defaults are missing, too many means
    // surplus or duplicate rows. An empty table fails even if the default table could not be
    // counted and gives 0 as well.
    const quint64 rows = count();
    if (rows < 1 || rows != countBundleRecords())
        return because(__LINE__, QStringLiteral("record count is wrong"));
    // The condition has a placeholder of its own, so the table name is filled in there first and
    // the finished text then goes in as %2. With the names A, A, B at rowids 1, 2, 3 the subquery
    // keeps 1 and 3, and the query returns row 2.
    const qint64 duplicates = singleValues(QStringLiteral("SELECT `rowid` FROM %1 WHERE %2")
                                               .arg(table(), QString::fromLatin1(kDuplicateRowsCondition).arg(table())))
                                  .size();
    if (duplicates > 0)
        return because(__LINE__, QStringLiteral("%1 duplicate record(s) found").arg(duplicates));
    if (singleValues(QStringLiteral("SELECT `label` FROM %1 WHERE `name` = 'Alias17' LIMIT 1").arg(table())).isEmpty())
        return because(__LINE__, QStringLiteral("alias records are missing"));
    if (needsMCPupdate())
        return because(__LINE__, QStringLiteral("mcp records are missing"));

    // One row is sampled for the whole family: the upgrade locks the labels of every row whose
    // name starts with Multi in a single statement.
    if (canEditLabelForFieldNamed(QStringLiteral("MultiCam26")))
        return because(__LINE__, QStringLiteral("MultiCam label editing is enabled"));
    if (!canEditLabelForFieldNamed(QStringLiteral("Notes")))
        return because(__LINE__, QStringLiteral("Notes label editing is disabled"));
    if (!canEditLabelForFieldNamed(QStringLiteral("Resolution")))
        return because(__LINE__, QStringLiteral("Resoution label editing is disabled"));
    if (!canEditLabelForFieldNamed(QStringLiteral("Filename")))
        return because(__LINE__, QStringLiteral("Filename label editing is disabled"));
    // The first name is the row to test, the second the one written to the log. They differ only
    // for MultiFile01, which stands for all MultiFile rows, since the upgrade unlocks those
    // together.
    const QList<std::pair<const char*, const char*>> editableStyles = {
        {"Cam", "Cam"},
        {"SoundNotes", "SoundNotes"},
        {"LookID", "LookID"},
        {"Filename", "Filename"},
        {"SoundFileOne", "SoundFileOne"},
        {"SoundFileTwo", "SoundFileTwo"},
        {"MultiFile01", "MultiFile"},
        {"HDR", "HDR"},
        {"SensorFPS", "SensorFPS"},
    };
    for (const auto& [field, shown] : editableStyles) {
        if (!canEditInputStyleForFieldNamed(QLatin1String(field)))
            return because(__LINE__, QStringLiteral("%1 input style editing is disabled").arg(QLatin1String(shown)));
    }

    // Loads the row into this object's own fields, which the next two checks read directly.
    // Whatever record the object held before the test is replaced, so a caller must not count on
    // it afterwards.
    openForFieldNamed(QStringLiteral("DistanceTo"));
    if (m_category == QLatin1String("Optics"))
        return because(__LINE__, QStringLiteral("DistanceTo category is wrong"));
    if (!m_addl_styles.contains(QLatin1String("123 metric")))
        return because(__LINE__, QStringLiteral("FIELDINPUT_METRIC is missing from DistanceTo"));

    // The same five names are passed to forceValidSnippetInputStylePrefixForFieldNamed() in the
    // upgrade; the two lists have to be changed together.
    for (const char* field : {"Notes", "SoundNotes", "CameraNotes", "Keywords", "SoundRollNotes"}) {
        if (!isValidInputStylePrefixForNotesFieldNamed(QLatin1String(field)))
            return because(__LINE__, QStringLiteral("%1 input style is not valid").arg(QLatin1String(field)));
    }
    for (const char* field : {"Filename", "SoundFileOne", "SoundFileTwo", "MultiFile01"}) {
        if (!isValidFilenameInputStylePrefixForFieldNamed(QLatin1String(field)))
            return because(__LINE__, QStringLiteral("%1 input style is not valid").arg(QLatin1String(field)));
    }
    if (stringFromColumnForFieldNamed(QStringLiteral("addl_styles"), QStringLiteral("Aperture")).isEmpty()
        || inputStyleForFieldNamed(QStringLiteral("Aperture")) == QLatin1String("123"))
        return because(__LINE__, QStringLiteral("Aperture input styles are missing"));
    // The same limit as the upgrade's size() > 5. The label it writes, FILE, has four characters
    // and passes, while a label such as Filename with eight does not.
    if (stringFromColumnForFieldNamed(QStringLiteral("label_default"), QStringLiteral("Filename")).size() >= 6)
        return because(__LINE__, QStringLiteral("Filename label is wrong"));
    // The comparison is case-sensitive, so the lower-case option 123abc -io does not satisfy it.
    // The upgrade adds both spellings to Scene and Take.
    if (!stringFromColumnForFieldNamed(QStringLiteral("addl_styles"), QStringLiteral("Scene"))
             .contains(QLatin1String("123ABC -IO")))
        return because(__LINE__, QStringLiteral("missing styles: FIELDINPUT_USA_SUBSET, FIELDINPUT_USACAPS_SUBSET"));
    if (categoryForFieldNamed(QStringLiteral("shootCallTime")).isEmpty())
        return true;
    // The upgrade deletes the framing row, so finding one marks a table that still has to go
    // through it.
    return hasFieldNamed(QStringLiteral("framing"));
}

// ---- Upgrade ----------------------------------------------------------------------------

void TextFields::upgradeAllData()
{
    // The filename styles object is optional, hence the null check here and again before its sorts
    // are rebuilt. It is upgraded under its own test, independent of what made this table need an
    // upgrade.
    if (m_myFilenameStyles && m_myFilenameStyles->needsDataUpgrade())
        m_myFilenameStyles->upgradeAllData();
    doQuery(QStringLiteral("UPDATE %1 SET category = 'Camera' WHERE category = 'Optics'").arg(table()));
    for (const char* name : {"CameraFormat", "CameraSpeed", "SoundToneLevel", "SoundFileType", "SoundBitDepth",
                             "SoundMedia", "AliasDeneckeIdleText", "framing"})
        deleteTextFieldNamed(QLatin1String(name));
    for (const char* prefix : {"ScriptFraming", "ScriptSubject", "ScriptRoll"})
        deleteTextFieldPrefixed(QLatin1String(prefix));

    importAllRecordsFromBundle();
    importNewRecordsFromBundle();
    importMCPcommandsFromBundle();
    // Matches by name, so it may run only after the imports have added the missing defaults.
    // Together with the two deletions below it brings the row count to that of the default table,
    // which the test compares.
    deleteRecordsNotInBundleForKeyField(QStringLiteral("name"));
    // A row without a name can never be addressed, nor matched to a default.
    doQuery(QStringLiteral("DELETE FROM %1 WHERE `name` = '' OR `name` IS NULL").arg(table()));
    // Of several rows with one name the one with the lowest rowid stays, so a row stored earlier
    // wins over a copy added later with a higher rowid.
    doQuery(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table(), QString::fromLatin1(kDuplicateRowsCondition).arg(table())));

    // Opened only now because importing closes and reopens the database, and an open transaction
    // would not survive that.
    beginTransaction();
    const QString one = QStringLiteral("1");
    for (const char* name : {"Cam", "LookID", "SoundNotes", "SoundFileOne", "SoundFileTwo", "Filename"})
        saveStringToTableFieldForFieldNamed(one, QStringLiteral("canEditStyle"), QLatin1String(name));
    const QString soundTrackName = QStringLiteral("Sound Track Name");
    // A default label still reading Source is renamed, but the visible label follows only if it
    // also reads Source. A row relabelled Boom gets the new default and keeps Boom.
    if (defaultLabelForFieldNamed(QStringLiteral("SoundSource")) == QLatin1String("Source")) {
        saveDefaultLabelForFieldNamed(soundTrackName, QStringLiteral("SoundSource"));
        if (rawLabelForFieldNamed(QStringLiteral("SoundSource")) == QLatin1String("Source"))
            saveLabelForFieldNamed(soundTrackName, QStringLiteral("SoundSource"));
    }
    for (const char* name : {"Resolution", "Notes", "Filename"})
        saveStringToTableFieldForFieldNamed(one, QStringLiteral("canEditLabel"), QLatin1String(name));
    // The style is reset only while editing is still off. Once HDR is editable, a style chosen for
    // it survives later upgrades.
    if (!canEditInputStyleForFieldNamed(QStringLiteral("HDR"))) {
        saveStringToTableFieldForFieldNamed(one, QStringLiteral("canEditStyle"), QStringLiteral("HDR"));
        saveStringToTableFieldForFieldNamed(QStringLiteral("123"), QStringLiteral("input_style"), QStringLiteral("HDR"));
    }
    saveStringToTableFieldForFieldNamed(one, QStringLiteral("canEditStyle"), QStringLiteral("SensorFPS"));
    saveInputStyleForFieldNamed(QStringLiteral("123"), QStringLiteral("SensorFPS"));
    doQuery(QStringLiteral("UPDATE %1 SET `canEditStyle` = '1' WHERE `name` LIKE 'MultiFile%'").arg(table()));
    // The pattern is wider than the one above and takes in the MultiFile rows too, which end up
    // with an editable style but a locked label.
    doQuery(QStringLiteral("UPDATE %1 SET `canEditLabel` = '0' WHERE `name` LIKE 'Multi%'").arg(table()));
    const QString multiCamLabel = QStringLiteral(" %1").arg(NSLocalizedString(QStringLiteral("FilenameMultiCamLabelStr")));
    doQuery(QStringLiteral("UPDATE %1 SET `category` = 'MultiCam', `label` = '%2', `label_default` = '%3' WHERE `name` = "
                           "'FilenameMultiCam'")
                .arg(table(), esc(multiCamLabel), esc(multiCamLabel)));
    endTransaction();

    const QList<std::pair<const char*, const char*>> styleOptions = {
        {"SitCom", "Scene"},        {"SitCom", "Take"},         {"SitCom2", "Scene"},       {"SitCom2", "Take"},
        {"123-123", "Scene"},       {"123-123", "Take"},        {"123abc -io", "Scene"},    {"123abc -io", "Take"},
        {"123ABC -IO", "Scene"},    {"123ABC -IO", "Take"},     {"123°", "ShutterSpeed"},   {"123°", "CameraAngle"},
        {"123 ft/in", "CameraHeight"}, {"123 metric", "CameraHeight"}, {"123 ft/in", "DistanceTo"},
        {"123 metric", "DistanceTo"}, {"123abc", "SoundRoll"},  {"123ABC", "SoundRoll"},    {"CAM", "Cam"},
        {"CAM", "LookID"},          {"F123", "Aperture"},       {"T123", "Aperture"},
    };
    // The styles are decoded as UTF-8 because of the degree sign, which takes two bytes and would
    // become two characters if read as Latin-1. The field names are plain ASCII.
    for (const auto& [style, field] : styleOptions)
        addInputStyleOptionToFieldNamed(QString::fromUtf8(style), QLatin1String(field));
    // The test treats a plain 123 as missing styles, so it is replaced by F123, which the loop
    // above has just added as an option. Any other stored choice, such as T123, is left alone.
    if (inputStyleForFieldNamed(QStringLiteral("Aperture")) == QLatin1String("123"))
        saveInputStyleForFieldNamed(QStringLiteral("F123"), QStringLiteral("Aperture"));
    clearFileInputStyleOptionsForFieldNamed(QStringLiteral("ScriptCameraFraming"));
    clearFileInputStyleOptionsForFieldNamed(QStringLiteral("ScriptCameraSubject"));
    addInputStyleOptionToFieldNamed(QStringLiteral("F_"), QStringLiteral("ScriptCameraFilename"));
    for (const char* name : {"Notes", "SoundNotes", "CameraNotes", "Keywords", "SoundRollNotes"})
        forceValidSnippetInputStylePrefixForFieldNamed(QLatin1String(name));

    // Each composed-name field is tested itself before it is converted.
    for (const char* name : {"Filename", "SoundFileOne", "SoundFileTwo", "PlayFileName", "MultiFile01"})
        convertLegacyFilenameDataForBasename(QLatin1String(name));

    if (stringFromColumnForFieldNamed(QStringLiteral("label_default"), QStringLiteral("Filename")).size() > 5) {
        saveLabelForFieldNamed(QStringLiteral("FILE"), QStringLiteral("Filename"));
        saveDefaultLabelForFieldNamed(QStringLiteral("FILE"), QStringLiteral("Filename"));
    }
    // shootCallTime speaks for all four time rows: when its category is empty, all of them are
    // moved to Script.
    if (categoryForFieldNamed(QStringLiteral("shootCallTime")).isEmpty())
        doQuery(QStringLiteral("UPDATE %1 SET `category` = 'Script' WHERE `name` IN (%2)")
                    .arg(table(), QStringLiteral("'shootCallTime', 'shootLunchTime', 'shootDinnerTime', 'shootWrapTime'")));
    saveStringToTableFieldForFieldNamed(kUserDepartments, QStringLiteral("textList"), QStringLiteral("UserDept"));
    saveStringToTableFieldForFieldNamed(kUserDepartments, QStringLiteral("valuesList"), QStringLiteral("UserDept"));
    saveStringToTableFieldForFieldNamed(QStringLiteral("Camera"), QStringLiteral("category"),
                                        QStringLiteral("cameraoperator"));
    if (m_myFilenameStyles)
        m_myFilenameStyles->rebuildAllUserSorts();
    // An empty or unreadable flag counts as off, as the test reads it.
    doQuery(QStringLiteral("UPDATE %1 SET `canEditStyle` = '1', `input_style` = '123' WHERE `name` = 'Compression' AND "
                           "CAST(IFNULL(`canEditStyle`, 0) AS INTEGER) = 0")
                .arg(table()));
    // The two lists are paired by position: Left is stored as 0, Center as 1 and Right as 2. They
    // need the same number of entries in the same order.
    saveTextListForFieldNamed(QStringLiteral("Left|Center|Right"), QStringLiteral("CameraPosition"));
    saveValuesListForFieldNamed(QStringLiteral("0|1|2"), QStringLiteral("CameraPosition"));
    upgradeMultiCamScriptLetters();
}

// Copies the label into the subtext only where the subtext is empty, so running it again does not
// overwrite a subtext that has since been set.
void TextFields::upgradeMultiCamScriptLetters()
{
    doQuery(QStringLiteral("UPDATE %1 SET `fieldsubtext` = `label` WHERE `name` LIKE 'MultiCam%' AND `fieldsubtext` = ''")
                .arg(table()));
}

// ---- Default rows ----------------------------------------------------------------------------

void TextFields::importNewRecordsFromBundle()
{
    // The object has one database open at a time and uses the same table name in both, so which
    // one a query reads depends on the last open call. The default names are held in memory before
    // switching back.
    closeMyDatabase();
    openBundleDatabase();
    const QStringList defaultNames = stringValues(QStringLiteral("SELECT `name` FROM %1 ORDER BY `pk` ASC").arg(table()));
    closeMyDatabase();
    reopenMyDatabase();
    if (defaultNames.isEmpty())
        return;

    const QStringList ownNames = stringValues(QStringLiteral("SELECT `name` FROM %1").arg(table()));
    // The set is not extended while rows are added. A name that occurs twice in the default table
    // is therefore imported twice, and the upgrade's duplicate deletion removes the extra row.
    const QSet<QString> own(ownNames.begin(), ownNames.end());
    for (const QString& name : defaultNames) {
        if (own.contains(name))
            continue;
        VELL_LOG(QStringLiteral("Adding record named '%1'").arg(name));
        importBundleRecordNamed(name);
    }

    // Rows the default table lacks go only when rows are still missing
    // after the adding; the upgrade deletes them anyway right after.
    if (count() >= quint64(defaultNames.size()))
        return;
    const QSet<QString> defaults(defaultNames.begin(), defaultNames.end());
    const QStringList namesNow = stringValues(QStringLiteral("SELECT `name` FROM %1 ORDER BY `pk` ASC").arg(table()));
    // The loop starts with the default database open because deleteLiveRecordNamed() leaves it
    // open on return. The close and reopen after the loop bring the object back to its own
    // database.
    closeMyDatabase();
    openBundleDatabase();
    for (const QString& name : namesNow) {
        if (defaults.contains(name))
            continue;
        VELL_LOG(QStringLiteral("Deleting record named '%1'").arg(name));
        deleteLiveRecordNamed(name);
    }
    closeMyDatabase();
    reopenMyDatabase();
}

// Uses this object as the carrier: the row is read into its fields from the default database, the
// databases are switched, and the fields are saved into the own table. The object's previous
// record is lost.
void TextFields::importBundleRecordNamed(const QString& fieldName)
{
    closeMyDatabase();
    openBundleDatabase();
    openForFieldNamedResolveAlias(fieldName, AliasResolution::Literal);
    closeMyDatabase();
    reopenMyDatabase();
    // An empty name means no such row was loaded, so there is nothing to save.
    if (m_name.isEmpty())
        return;
    // The key just loaded belongs to the default table and may already be taken by a different row
    // here, so it is dropped before saving.
    setPk(0);
    save();
}

// Expects to be called with the default database open and restores that state at the end. The
// deletion itself has to happen between the two switches, or it would hit the default table.
void TextFields::deleteLiveRecordNamed(const QString& fieldName)
{
    closeMyDatabase();
    reopenMyDatabase();
    deleteTextFieldNamed(fieldName);
    closeMyDatabase();
    openBundleDatabase();
}

// Removes every row with exactly this name, duplicates included; a name that is not there changes
// nothing.
void TextFields::deleteTextFieldNamed(const QString& fieldName)
{
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `name` = '%2'").arg(table(), esc(fieldName)));
}

// ScriptRoll also removes a row such as ScriptRollNotes. The prefix must not be empty, since the
// pattern would then match every named row.
void TextFields::deleteTextFieldPrefixed(const QString& prefix)
{
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `name` LIKE '%2%'").arg(table(), esc(prefix)));
}

// ---- Snippet groups ----------------------------------------------------------------------------

QStringList TextFields::missingSnippetGroupsForFieldNames(const QStringList& fieldNames)
{
    QStringList missing;
    for (const QString& fieldName : fieldNames) {
        const QString style = inputStyleForFieldNamed(fieldName);
        // Only styles starting with S_ or M_ refer to a snippet group, and the rest of the style
        // is the group's name: S_Lens gives Lens.
        if (!style.startsWith(QLatin1String("S_")) && !style.startsWith(QLatin1String("M_")))
            continue;
        QString group = style.mid(2);
        // A bare prefix names no group. These two fields have a fixed one to fall back on; for
        // other fields the check below skips it.
        if (group.isEmpty() && fieldName == QLatin1String("framing"))
            group = QStringLiteral("Framing");
        else if (group.isEmpty() && fieldName == QLatin1String("qualityIssue"))
            group = QStringLiteral("Issue");
        // Fields can share a group, so one already listed is not looked up or reported again.
        if (group.isEmpty() || missing.contains(group))
            continue;
        if (singleValues(QStringLiteral("SELECT `pk` FROM `snip_categories` WHERE `name` = '%1' LIMIT 1").arg(esc(group)))
                .isEmpty())
            missing << group;
    }
    return missing;
}

void TextFields::validateSnippetsForFieldNames(const QStringList& fieldNames)
{
    if (!m_hasSnippets)
        return;
    const QStringList missing = missingSnippetGroupsForFieldNames(fieldNames);
    if (missing.isEmpty())
        return;
    // The groups object is pointed at the same database file as this one, so the import fills the
    // table in which the groups were found missing. Without a path of its own it uses the default
    // database.
    auto groups = myDatabasePath().isEmpty() ? VellActiveRecord::make<SnippetGroups>()
                                             : VellActiveRecord::makeWithDatabasePath<SnippetGroups>(myDatabasePath());
    groups->importSnippetsForGroupNamesInArray(missing);
}

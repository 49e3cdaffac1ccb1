// Set-up, rows, seeding, upgrade, deletions and the hidden-row filter of the
// field catalogue.

#include "HistoryFields.h"

#include "VellDAO.h"

#include "Log.h"
#include "UserDefaults.h"

#include <QSet>

namespace {

QString esc(const QString& text)
{
    return VellActiveRecord::escape_str(text);
}

// Tab rows whose presence tells that the tab rows were seeded; without all
// four the missing tab rows are inserted.
const QStringList& tabMarkerKeys()
{
    // Each of these must also be in tabFieldNames(). A marker that the seeding cannot insert would
    // make needsDataUpgrade() answer true again after every upgrade.
    static const QStringList keys = {QStringLiteral("p_DataSlate"), QStringLiteral("p_VideoStream"),
                                     QStringLiteral("p_ScriptDept"), QStringLiteral("p_Vividodi")};
    return keys;
}

// Legend rows of the script reports, ensured at every set-up in this order.
const QStringList& legendKeys()
{
    // The letter before the underscore becomes the row's context at set-up, so a new key must
    // start with the context it belongs to.
    static const QStringList keys = {
        QStringLiteral("v_CameraLegend"), QStringLiteral("u_CameraLegend"), QStringLiteral("v_Date"),
        QStringLiteral("u_Date"),         QStringLiteral("v_Time"),         QStringLiteral("u_Time"),
        QStringLiteral("v_CameraLetter"), QStringLiteral("u_CameraLetter"), QStringLiteral("v_CameraRoll"),
        QStringLiteral("u_CameraRoll"),
    };
    return keys;
}

// A row with a fixed place in its context. Here the context is spelled out and not taken from the
// key, and the x and w forms of one field share a position.
struct SyncRow {
    const char* key;
    const char* context;
    qint64 position;
};

// Script sync rows, ensured at every set-up in this order.
constexpr SyncRow kSyncRows[] = {
    {"x_ScriptPrefixScene", "x", 17}, {"w_ScriptPrefixScene", "w", 17}, {"x_ScriptScene", "x", 18},
    {"w_ScriptScene", "w", 18},       {"x_ScriptSetup", "x", 19},       {"w_ScriptSetup", "w", 19},
};

} // namespace

QString HistoryFields::createTableSql()
{
    // loadFieldMembers() reads by column number, so this order must stay, with any new column
    // after category.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (pk integer PRIMARY KEY AUTOINCREMENT, userSort integer, "
                          "filename varchar(127), guiname varchar(63), enabled integer, category varchar(15))")
        .arg(QLatin1String(kTableName));
}

const QStringList& HistoryFields::tabFieldNames()
{
    // The order matters when tab rows are seeded: each missing key is saved in turn and takes the
    // next position at that moment.
    static const QStringList keys = {
        QStringLiteral("p_Slate"),    QStringLiteral("p_DataSlate"),   QStringLiteral("p_Vividodi"),
        QStringLiteral("p_Camera"),   QStringLiteral("p_MultiCam"),    QStringLiteral("p_VideoStream"),
        QStringLiteral("p_SoundDept"), QStringLiteral("p_ScriptDept"), QStringLiteral("p_History"),
        QStringLiteral("p_Settings"), QStringLiteral("p_Help"),        QStringLiteral("p_MusicVideo"),
        QStringLiteral("p_Chat"),
    };
    return keys;
}

// ---------------------------------------------------------------------------
// Set-up and current row

void HistoryFields::wakeFromInit()
{
    ResourcesBase::wakeFromInit();
    wakeTable(QString::fromLatin1(kTableName), createTableSql());
    setHasUserSortField(true);
    // CREATE TABLE IF NOT EXISTS leaves an older table as it is. The seeding further down writes
    // the category, so the column has to exist before it.
    addFields({{QStringLiteral("category"), QStringLiteral("varchar(15)")}});

    beginTransaction();
    for (const char* column : {"userSort", "guiname", "filename"})
        addIndexToTableForFieldNamed(myTableName(), QString::fromLatin1(column));
    endTransaction();

    // None of these keys is in tabFieldNames(), so the seeding on the next line does not bring
    // them back.
    deleteRecordsInFilenameArray({QStringLiteral("p_Look"), QStringLiteral("p_Lens"), QStringLiteral("p_Tabs")});
    upgradeTabFields();
    for (const QString& key : legendKeys())
        ensureSyntheticFieldNameContextCategory(key, key.left(1), QStringLiteral("Script"));
    for (const SyncRow& row : kSyncRows)
        ensureSyncFieldNameContextCategoryUserSort(QString::fromLatin1(row.key), QString::fromLatin1(row.context),
                                                   QStringLiteral("Script"), row.position);
}

void HistoryFields::nuInstance()
{
    ResourcesBase::nuInstance();
    setUserSort(0);
    m_enabled = false;
    m_category = QString(QLatin1String(""));
}

void HistoryFields::loadFieldMembers()
{
    nuInstance();
    const QVariantList row = currentRow();
    if (row.isEmpty())
        return;
    setPk(integerAt(row, 0));
    setUserSort(integerAt(row, 1));
    setFilename(stringAt(row, 2));
    setGuiname(stringAt(row, 3));
    m_enabled = boolAt(row, 4);
    // A row without the sixth column keeps the empty category set by nuInstance().
    if (row.size() > 5)
        m_category = stringAt(row, 5);
}

void HistoryFields::save()
{
    // A new row always takes the next position, whatever the object holds.
    if (pk() <= 0) {
        setPk(0);
        setUserSort(nextUserSort());
    }
    saveRowValues({QStringLiteral("userSort"), QStringLiteral("filename"), QStringLiteral("guiname"),
                   QStringLiteral("enabled"), QStringLiteral("category")},
                  {userSort(), filename(), guiname(), integerFromBoolean(m_enabled), m_category});
}

// ---------------------------------------------------------------------------
// Seeding

bool HistoryFields::recordExistsForFieldName(const QString& key)
{
    // Asks for the key alone and does not load the row into the object. It uses the record's own
    // DAO, so a caller walking an earlier result must hold a copy of it.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `filename` = '%2' LIMIT 1")
                                 .arg(myTableName(), esc(key)),
                             ResultSingleColumnValues);
    return !myDao()->theResults().isEmpty();
}

void HistoryFields::upgradeTabFields()
{
    // Only the four markers decide. When all are present nothing is written, even if another tab
    // row such as p_Chat is absent; when one is absent, every missing tab row is added.
    const bool seeded = std::all_of(tabMarkerKeys().begin(), tabMarkerKeys().end(),
                                    [this](const QString& key) { return recordExistsForFieldName(key); });
    if (seeded)
        return;
    beginTransaction();
    for (const QString& key : tabFieldNames()) {
        // Existing tab rows are passed over, so their position and enabled state stay as the user
        // left them.
        if (recordExistsForFieldName(key))
            continue;
        // Clears the key left by the previous save(), which would otherwise turn this insert into
        // an update of that row. After the loop the object still holds the last tab row added.
        nuInstance();
        setFilename(key);
        setGuiname(QStringLiteral("p"));
        m_category = QStringLiteral("Tabs");
        m_enabled = true;
        save();
    }
    endTransaction();
}

// Writes with its own INSERT and not through save(), which would replace the given position with
// the next free one and need the object's current row. New rows start disabled, and an existing
// row is left wholly unchanged.
void HistoryFields::insertRowIfMissing(const QString& key, const QString& context, const QString& category,
                                       qint64 position)
{
    if (key.isEmpty() || recordExistsForFieldName(key))
        return;
    // All values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a "%2" inside an earlier value would be taken for a place to fill.
    doQuery(QStringLiteral("INSERT INTO `%1` (`userSort`, `filename`, `guiname`, `enabled`, `category`) "
                           "VALUES ('%2', '%3', '%4', '0', '%5')")
                .arg(myTableName(), QString::number(position), esc(key), esc(context), esc(category)));
}

void HistoryFields::ensureSyntheticFieldNameContextCategory(const QString& key, const QString& context,
                                                           const QString& category)
{
    // Rows added this way all get position 999, so userSort alone does not order them among
    // themselves.
    insertRowIfMissing(key, context, category, 999);
}

void HistoryFields::ensureSyncFieldNameContextCategoryUserSort(const QString& key, const QString& context,
                                                               const QString& category, qint64 position)
{
    // The position counts only when the row is inserted; a row that has since been moved is not
    // put back.
    insertRowIfMissing(key, context, category, position);
}

// ---------------------------------------------------------------------------
// Default records

bool HistoryFields::fetchDefaultRows(const QString& sql, qint64 shape, QVariantList* rows)
{
    // Cleared before anything can fail, so a caller that ignores the returned flag, as those in
    // this file do, works on an empty list and changes nothing. The defaults are read through a
    // separate DAO, which leaves the record's own database and results alone.
    rows->clear();
    VellDAO defaults;
    if (!defaults.openDatabaseInBundle(QString::fromLatin1(VellDAO::kMainDatabaseName))) {
        VELL_LOG(QStringLiteral("the default records cannot be opened"));
        return false;
    }
    const bool ok = defaults.doQueryAndFetchResultsAs(sql, shape);
    // Copied out here because the DAO is local and ends with this method.
    if (ok)
        *rows = defaults.theResults();
    defaults.closeDatabase();
    return ok;
}

QStringList HistoryFields::stringValues(const QString& sql)
{
    doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    QStringList values;
    for (const QVariant& value : std::as_const(myDao()->theResults()))
        values << value.toString();
    return values;
}

QStringList HistoryFields::allKeys()
{
    return stringValues(QStringLiteral("SELECT `filename` FROM `%1` ORDER BY `pk` ASC").arg(myTableName()));
}

void HistoryFields::loadNewRecordsFromBundle()
{
    const QStringList keys = allKeys();
    // Built once before the loop, so each default row is tested in memory and not with a query of
    // its own.
    const QSet<QString> present(keys.begin(), keys.end());
    QVariantList defaults;
    fetchDefaultRows(QStringLiteral("SELECT `userSort`, `filename`, `guiname`, `enabled`, `category` FROM `%1` "
                                    "ORDER BY `pk` ASC")
                         .arg(QLatin1String(kTableName)),
                     ResultRowsAsArrays, &defaults);
    beginTransaction();
    for (const QVariant& element : std::as_const(defaults)) {
        const QVariantList row = element.toList();
        const QString key = stringAt(row, 1);
        if (key.isEmpty() || present.contains(key))
            continue;
        // The default position and enabled state are written as they are: a default row at
        // position 42 is inserted at 42, where save() would have given it the next free position.
        doQuery(QStringLiteral("INSERT INTO `%1` (`userSort`, `filename`, `guiname`, `enabled`, `category`) "
                               "VALUES ('%2', '%3', '%4', '%5', '%6')")
                    .arg(myTableName(), QString::number(integerAt(row, 0)), esc(key), esc(stringAt(row, 2)),
                         QString::number(integerAt(row, 3)), esc(stringAt(row, 4))));
    }
    endTransaction();
}

void HistoryFields::updateCategoryDataFromBundle()
{
    QVariantList defaults;
    fetchDefaultRows(QStringLiteral("SELECT `filename`, `category` FROM `%1` ORDER BY `pk` ASC")
                         .arg(QLatin1String(kTableName)),
                     ResultRowsAsArrays, &defaults);
    beginTransaction();
    for (const QVariant& element : std::as_const(defaults)) {
        const QVariantList row = element.toList();
        const QString key = stringAt(row, 0);
        if (key.isEmpty())
            continue;
        // Overwrites the category of every row with this key, including one that already has a
        // category. Rows whose key is not among the defaults are not touched.
        doQuery(QStringLiteral("UPDATE `%1` SET `category` = '%2' WHERE `filename` = '%3'")
                    .arg(myTableName(), esc(stringAt(row, 1)), esc(key)));
    }
    endTransaction();
}

// Keys of rows without a category that the default records give one: what a
// table that once lacked the category column still misses.
QStringList HistoryFields::keysLackingDefaultCategory()
{
    // IFNULL makes a NULL and an empty category count alike.
    const QStringList blank = stringValues(
        QStringLiteral("SELECT DISTINCT `filename` FROM `%1` WHERE IFNULL(`category`, '') = '' AND `filename` <> ''")
            .arg(myTableName()));
    // With nothing blank there is no need to open the default records.
    if (blank.isEmpty())
        return {};
    QVariantList defaults;
    fetchDefaultRows(QStringLiteral("SELECT DISTINCT `filename` FROM `%1` WHERE IFNULL(`category`, '') <> ''")
                         .arg(QLatin1String(kTableName)),
                     ResultSingleColumnValues, &defaults);
    QSet<QString> categorised;
    for (const QVariant& key : std::as_const(defaults))
        categorised.insert(key.toString());
    QStringList lacking;
    for (const QString& key : blank) {
        // Only a key that the defaults can fill counts. If A and B are blank and the defaults give
        // categories to B and C, the answer is B alone; counting A too would ask for an upgrade
        // that cannot help it.
        if (categorised.contains(key))
            lacking << key;
    }
    return lacking;
}

// ---------------------------------------------------------------------------
// Upgrade

qint64 HistoryFields::countDupeRecords()
{
    // Counts keys and not surplus rows: one key in three rows and another in two give 2. Rows with
    // a NULL key are not counted.
    return countForQuery(QStringLiteral("SELECT COUNT(*) FROM (SELECT `filename` FROM `%1` WHERE `filename` IS NOT NULL "
                                        "GROUP BY `filename` HAVING COUNT(*) > 1)")
                             .arg(myTableName()));
}

// If rows 3, 8 and 9 share a key, the inner query keeps 3 and the other two go. The outer NULL
// test is needed because rows without a key are not in the inner list and would otherwise all be
// deleted.
void HistoryFields::deleteDupeRecords()
{
    // One statement keeps the oldest row of every key, so a failure can
    // neither loop nor leave half the duplicates.
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `filename` IS NOT NULL AND `pk` NOT IN "
                           "(SELECT MIN(`pk`) FROM `%1` WHERE `filename` IS NOT NULL GROUP BY `filename`)")
                .arg(myTableName()));
}

bool HistoryFields::needsFieldsUpgrade()
{
    // GLOB respects case and its star also matches nothing, so both "s_SlateText" and a bare
    // "SlateText" are found. The last statement of upgradeAllData() uses the same pattern to
    // delete them.
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `pk` FROM `%1` WHERE `filename` GLOB '*SlateText' LIMIT 1").arg(myTableName()),
        ResultSingleColumnValues);
    return !myDao()->theResults().isEmpty();
}

void HistoryFields::changeFilenameFromTo(const QString& oldKey, const QString& newKey)
{
    if (oldKey.isEmpty() || newKey.isEmpty())
        return;
    // Does not look whether the new key is already in use; if it is, the table ends up with two
    // rows of that key, so the caller has to know that it is free.
    doQuery(QStringLiteral("UPDATE `%1` SET `filename` = '%2' WHERE `filename` = '%3'")
                .arg(myTableName(), esc(newKey), esc(oldKey)));
}

// Stops at the first reason found and logs it. Each test has its remedy in upgradeAllData(), and a
// new test needs one as well, or the upgrade would be asked for again and again.
bool HistoryFields::needsDataUpgrade()
{
    if (count() == 0) {
        VELL_LOG(QStringLiteral("because the catalogue has no rows"));
        return true;
    }
    const QStringList keys = allKeys();
    const QSet<QString> present(keys.begin(), keys.end());
    QVariantList defaults;
    // If the defaults cannot be read the list stays empty, nothing counts as missing, and the
    // remaining tests still run.
    fetchDefaultRows(QStringLiteral("SELECT `filename` FROM `%1` WHERE `filename` <> ''").arg(QLatin1String(kTableName)),
                     ResultSingleColumnValues, &defaults);
    const auto missing = std::count_if(defaults.begin(), defaults.end(),
                                       [&present](const QVariant& key) { return !present.contains(key.toString()); });
    if (missing > 0) {
        VELL_LOG(QStringLiteral("because %1 default rows are missing").arg(missing));
        return true;
    }
    if (needsFieldsUpgrade()) {
        VELL_LOG(QStringLiteral("because keys of the old naming remain"));
        return true;
    }
    // The column test has to stand first: the second part queries `category` and is skipped when
    // the column does not exist.
    if (!fieldNamesArray().contains(QStringLiteral("category")) || !keysLackingDefaultCategory().isEmpty()) {
        VELL_LOG(QStringLiteral("because categories are missing"));
        return true;
    }
    for (const QString& key : tabMarkerKeys()) {
        if (!recordExistsForFieldName(key)) {
            VELL_LOG(QStringLiteral("because the tab row %1 is missing").arg(key));
            return true;
        }
    }
    if (recordExistsForFieldName(QStringLiteral("w_Date"))) {
        VELL_LOG(QStringLiteral("because the row w_Date remains"));
        return true;
    }
    if (countDupeRecords() > 0) {
        VELL_LOG(QStringLiteral("because some keys have duplicate rows"));
        return true;
    }
    return false;
}

void HistoryFields::upgradeAllData()
{
    deleteRecordsInFilenameArray({QStringLiteral("s_LookID"), QStringLiteral("s_LookData"), QStringLiteral("w_Date")});
    // Runs before the defaults are loaded, so tab rows missing here are added enabled and at the
    // next positions; the loader then finds their keys present and skips its own versions.
    upgradeTabFields();
    if (countDupeRecords() > 0)
        deleteDupeRecords();
    loadNewRecordsFromBundle();
    if (!fieldNamesArray().contains(QStringLiteral("category"))) {
        // The column comes first, as both the index and the UPDATE that fills it name it.
        addFields({{QStringLiteral("category"), QStringLiteral("varchar(15)")}});
        addIndexToTableForFieldNamed(myTableName(), QStringLiteral("category"));
        updateCategoryDataFromBundle();
    } else if (!keysLackingDefaultCategory().isEmpty()) {
        // The set-up adds the column before any upgrade runs, so an old
        // table shows as rows without a category.
        addIndexToTableForFieldNamed(myTableName(), QStringLiteral("category"));
        updateCategoryDataFromBundle();
    }
    moveOldReportSettings();
    upgradeTabFields();
    // Placed after the loading, so that rows of this pattern coming from the defaults would be
    // removed too.
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `filename` GLOB '*SlateText'").arg(myTableName()));
}

// Carries two settings from the user defaults over to the enabled state of t_Roll and t_Timecode.
// The first setting also serves as the sign that there is something to move: when it is empty the
// method returns and leaves the second one unread.
void HistoryFields::moveOldReportSettings()
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QString camRoll = defaults.stringForKey(QStringLiteral("camRollInSoundReports"));
    if (camRoll.isEmpty())
        return;
    // With the key gone, the next upgrade returns above and does not overwrite what the user has
    // since chosen for these two rows.
    defaults.removeObjectForKey(QStringLiteral("camRollInSoundReports"));
    enableForFilename(camRoll == QLatin1String("1"), QStringLiteral("t_Roll"));
    const QString timecode = defaults.stringForKey(QStringLiteral("timecodeInSoundReports"));
    defaults.removeObjectForKey(QStringLiteral("timecodeInSoundReports"));
    // Only "1" enables the row. Any other value, or none at all, disables it, just as for t_Roll.
    enableForFilename(timecode == QLatin1String("1"), QStringLiteral("t_Timecode"));
    defaults.synchronize();
}

// ---------------------------------------------------------------------------
// Deletions

void HistoryFields::deleteForFilename(const QString& key)
{
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `filename` = '%2'").arg(myTableName(), esc(key)));
}

void HistoryFields::deleteRecordsInFilenameArray(const QStringList& keys)
{
    if (keys.isEmpty())
        return;
    QVariantList values;
    for (const QString& key : keys)
        values << key;
    // The helper supplies the quotes around each key, so the second place stands bare between the
    // brackets, unlike the quoted places in the other statements.
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `filename` IN (%2)")
                .arg(myTableName(), quoteDelimitedStringForComponentsInArray(values)));
}

void HistoryFields::deleteRecordsInCategory(const QString& category)
{
    // An empty category would match every row whose category is still blank and delete them all.
    if (category.isEmpty())
        return;
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `category` = '%2'").arg(myTableName(), esc(category)));
}

// ---------------------------------------------------------------------------
// Hidden-row filter

QString HistoryFields::andWhereStrForContext(const QString& context) const
{
    // Only the tab rows, context "p", depend on the flags; any other context gets an empty text,
    // which leaves the caller's query as it was.
    if (context != QLatin1String("p"))
        return QString(QLatin1String(""));
    // Each piece brings its own AND, so the result can only follow a condition already in a WHERE
    // clause. With only m_hasLTCin and m_hasVividodi false it reads: AND `filename` <> 'p_Chat'
    // AND `filename` <> 'p_Vividodi'. The rows stay in the table and show again once the flag is
    // set.
    QStringList conditions;
    if (!m_hasLTCin)
        conditions << QStringLiteral("AND `filename` <> 'p_Chat'");
    if (!m_hasScriptPlugin)
        conditions << QStringLiteral("AND `filename` <> 'p_ScriptDept'");
    if (!m_hasVividodi)
        conditions << QStringLiteral("AND `filename` <> 'p_Vividodi'");
    if (!m_hasSoundPlugin)
        conditions << QStringLiteral("AND `filename` <> 'p_SoundDept'");
    if (!m_hasMultiCamPlugin)
        conditions << QStringLiteral("AND `filename` <> 'p_MultiCam'");
    // One flag hides two keys, so this piece holds two conditions.
    if (!m_hasOstrade)
        conditions << QStringLiteral("AND `filename` <> 'p_Lens' AND `filename` <> 'p_Look'");
    // With every flag set the list is empty, and so is the joined text.
    return conditions.join(QLatin1Char(' '));
}

#include "ClipImportStore.h"

#include "ClipFormats.h"
#include "ClipLogMatches.h"
#include "ClipStoreSupport.h"
#include "ClipTags.h"
#include "Clips.h"
#include "VellDAO.h"

#include "Log.h"
#include "SqliteHandles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <optional>

namespace {

// Pages kept in memory (as a negative size in KiB) by the import's file,
// and by the clip store while the import's rows go in: at most this much
// memory, enough for the rows and indexes of some ten thousand clips.
constexpr int kCacheKibibytes = -32768;

// Element rows that go in together: SQLite runs one statement for them,
// not one for each.
constexpr int kTagRowsPerStatement = 64;

// The name under which the store's file is attached to the clip store's
// connection while its rows are copied.
const QString kAttachedName = QStringLiteral("vividodi_import");

// The suffixes of a database file's companions.
const char* const kCompanionSuffixes[] = {"", "-wal", "-shm", "-journal"};

void removeDatabaseFile(const QString& path)
{
    for (const char* suffix : kCompanionSuffixes)
        QFile::remove(path + QLatin1String(suffix));
}

// The store's file made empty in the write-ahead log mode its records open
// it in, without waiting for the disk: a new file switched to that mode
// would otherwise be written through a rollback journal synced to disk,
// for a file that is thrown away unless the whole read succeeds.
bool makeEmptyScratchFile(const QString& path)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    const ConnectionPtr connection(raw);
    return rc == SQLITE_OK
        && sqlite3_exec(connection.get(), "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

struct CopiedTable {
    const char* name;
    const QStringList& columns;
};

// The tables the store holds, with the columns after `pk` in table order.
QList<CopiedTable> copiedTables()
{
    return {{Clips::kTableName, Clips::columnNames()},
            {ClipFormats::kTableName, ClipFormats::columnNames()},
            {ClipTags::kTableName, ClipTags::columnNames()}};
}

QString columnList(const QStringList& columns)
{
    QStringList quoted{QStringLiteral("`pk`")};
    for (const QString& column : columns)
        quoted << QLatin1Char('`') + column + QLatin1Char('`');
    return quoted.join(QLatin1String(", "));
}

// Whether a table has the same columns, of the same declared types and
// constraints, in the clip store and in the attached import file.
bool sameColumns(Clips& store, const QString& table)
{
    QList<QVariantList> layouts;
    for (const QString& schema : {QStringLiteral("main"), kAttachedName}) {
        if (!store.doQueryAndFetchResultsAs(
                QStringLiteral("PRAGMA `%1`.table_info('%2')").arg(schema, VellActiveRecord::escape_str(table)),
                ResultRowsAsArrays))
            return false;
        layouts << store.myDao()->theResults();
    }
    return !layouts[0].isEmpty() && layouts[0] == layouts[1];
}

// The indexes of a table that the import file keeps too, made alike: the
// copy takes their entries as they are, so they stay.
QStringList indexesAlsoInImport(Clips& store, const QString& table)
{
    if (!store.doQueryWithValuesAndFetchResultsAs(
            QStringLiteral("SELECT m.`name` FROM main.`sqlite_master` m JOIN `%1`.`sqlite_master` i "
                           "ON i.`name` = m.`name` AND i.`sql` = m.`sql` WHERE m.`type` = 'index' AND m.`tbl_name` = ?")
                .arg(kAttachedName),
            {table}, ResultSingleColumnValues))
        return {};
    QStringList names;
    for (const QVariant& name : store.myDao()->theResults())
        names << name.toString();
    return names;
}

// The clip store's page cache made as wide as the import's while its rows
// go in, and set back after.
class WiderCache
{
public:
    explicit WiderCache(Clips& store)
        : m_store(store)
    {
        if (!store.doQueryAndFetchResultsAs(QStringLiteral("PRAGMA cache_size"), ResultSingleColumnValues)
            || store.myDao()->theResults().isEmpty())
            return;
        m_previous = store.myDao()->theResults().first().toLongLong();
        store.doQuery(QStringLiteral("PRAGMA cache_size=%1").arg(kCacheKibibytes));
    }
    ~WiderCache()
    {
        if (m_previous)
            m_store.doQuery(QStringLiteral("PRAGMA cache_size=%1").arg(*m_previous));
    }
    WiderCache(const WiderCache&) = delete;
    WiderCache& operator=(const WiderCache&) = delete;

private:
    Clips& m_store;
    std::optional<qint64> m_previous;
};

} // namespace

const QString& ClipImportStore::fileNamePrefix()
{
    static const QString prefix = QStringLiteral("clip-import-");
    return prefix;
}

ClipImportStore::ClipImportStore(const QString& path)
    : m_path(path)
{
}

ClipImportStore::~ClipImportStore()
{
    m_tags.reset();
    m_formats.reset();
    m_clips.reset();
    removeDatabaseFile(m_path);
}

std::unique_ptr<ClipImportStore> ClipImportStore::createBeside(Clips& store, QString* error)
{
    const QString storePath = store.myDao()->databasePath();
    const QString folder = storePath.isEmpty() ? QString() : QFileInfo(storePath).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        *error = QStringLiteral("The clip store has no folder to build the import in.");
        return nullptr;
    }
    // Only one import runs at a time; whatever else carries the name was left
    // by one that did not end.
    const QDir dir(folder);
    for (const QString& leftover : dir.entryList({fileNamePrefix() + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(leftover));

    const QString path =
        dir.filePath(fileNamePrefix() + QUuid::createUuid().toString(QUuid::Id128).left(16) + QStringLiteral(".zud"));
    std::unique_ptr<ClipImportStore> importStore(new ClipImportStore(path));
    if (!makeEmptyScratchFile(path)) {
        *error = QStringLiteral("The file %1 cannot be made.").arg(path);
        return nullptr;
    }
    importStore->m_clips = VellActiveRecord::makeWithDatabasePath<Clips>(path);
    importStore->m_formats = VellActiveRecord::makeWithDatabasePath<ClipFormats>(path);
    importStore->m_tags = VellActiveRecord::makeWithDatabasePath<ClipTags>(path);
    if (importStore->m_clips->myDao()->isOpen()) {
        // One connection and one transaction for the whole read: nothing
        // else opens the file, and a commit per row would cost a write of
        // the log each time.
        importStore->m_formats->shareConnectionOf(*importStore->m_clips);
        importStore->m_tags->shareConnectionOf(*importStore->m_clips);
        importStore->useScratchFileSettings();
        importStore->m_tags->followCreateDatesInMemory();
        importStore->dropIndexesNotLookedUp();
        importStore->makeTablesKeyedByTheirWriters();
        importStore->continueKeysOf(store);
        importStore->m_clips->writeThroughOwnStatements(importStore->nextKeyOf(Clips::kTableName));
        importStore->m_tags->writeThroughOwnStatements(importStore->nextKeyOf(ClipTags::kTableName),
                                                       kTagRowsPerStatement);
        // The reader makes the next rows while the last ones go in.
        importStore->m_tags->writeManyRowsApart();
        importStore->m_clips->beginTransaction();
    }
    if (!importStore->m_clips->myDao()->isOpen() || importStore->hasFailed()) {
        *error = importStore->hasFailed() ? importStore->failureMessage()
                                          : QStringLiteral("The file %1 cannot be made.").arg(path);
        return nullptr;
    }
    return importStore;
}

// The file is scratch: an import that fails or is cut short is thrown away
// whole, and one that ends is copied into the clip store in a transaction of
// that store's own. So it keeps no write-ahead log (whose frames would be
// written once more into the file when it closes) and waits for no disk.
// It starts empty, so its rollback journal in memory stays small.
void ClipImportStore::useScratchFileSettings()
{
    // In this order, leaving the log waits for no disk either.
    m_clips->doQuery(QStringLiteral("PRAGMA synchronous=OFF"));
    m_clips->doQuery(QStringLiteral("PRAGMA journal_mode=MEMORY"));
    // Room for the pages a read of thousands of clips touches, so they are
    // written once at the end rather than spilled and read back meanwhile.
    m_clips->doQuery(QStringLiteral("PRAGMA cache_size=%1").arg(kCacheKibibytes));
}

// The store's tables count on from the clip store's last keys.
void ClipImportStore::continueKeysOf(Clips& store)
{
    QStringList names;
    for (const CopiedTable& table : copiedTables())
        names << QStringLiteral("'%1'").arg(QLatin1String(table.name));
    if (!store.doQueryAndFetchResultsAs(
            QStringLiteral("SELECT `name`, `seq` FROM `sqlite_sequence` WHERE `name` IN (%1)").arg(names.join(QLatin1Char(','))),
            ResultRowsAsArrays))
        return;
    const QVariantList rows = store.myDao()->theResults();
    for (const QVariant& value : rows) {
        const QVariantList row = value.toList();
        m_clips->doQuery(QStringLiteral("INSERT INTO `sqlite_sequence` (`name`, `seq`) VALUES ('%1', %2)")
                             .arg(VellActiveRecord::escape_str(row.value(0)), QString::number(row.value(1).toLongLong())));
    }
}

// The file is filled row by row and read back mostly by key or whole, so
// the clip store's indexes would only cost every insert their upkeep. Kept:
// the children of a row (keyword rows, multicam angles, unused clips) and a
// clip by its asset, which are looked up row by row.
void ClipImportStore::dropIndexesNotLookedUp()
{
    static const QStringList kept = {QStringLiteral("clip_tags_parent_id_parent_type_createDate"),
                                     QStringLiteral("clips_asset_id_str")};
    if (!m_clips->doQueryAndFetchResultsAs(
            QStringLiteral("SELECT `name` FROM `sqlite_master` WHERE `type` = 'index' AND `sql` IS NOT NULL "
                           "AND `tbl_name` IN ('%1', '%2')")
                .arg(QLatin1String(Clips::kTableName), QLatin1String(ClipTags::kTableName)),
            ResultSingleColumnValues))
        return;
    const QVariantList names = m_clips->myDao()->theResults();
    for (const QVariant& name : names) {
        if (!kept.contains(name.toString()))
            m_clips->doQuery(QStringLiteral("DROP INDEX `%1`").arg(name.toString()));
    }
}

// The clips and the element tree are the bulk of the file's rows. Their
// writers give the keys, counting on from the clip store's as the tables'
// AUTOINCREMENT would, and the tables are made again, still empty, without
// it: every insert would otherwise read and write the sequence table. The
// copy into the clip store, whose tables keep it, takes the keys as given.
void ClipImportStore::makeTablesKeyedByTheirWriters()
{
    for (const char* table : {Clips::kTableName, ClipTags::kTableName}) {
        if (!m_clips->doQueryWithValuesAndFetchResultsAs(
                QStringLiteral("SELECT `sql` FROM `sqlite_master` WHERE `tbl_name` = ? AND `sql` IS NOT NULL "
                               "ORDER BY `type` = 'index', `rowid`"),
                {QString::fromLatin1(table)}, ResultSingleColumnValues))
            return;
        QStringList statements;
        for (const QVariant& sql : m_clips->myDao()->theResults())
            statements << sql.toString();
        if (statements.isEmpty())
            return;
        statements.first().replace(QLatin1String(" AUTOINCREMENT"), QString(), Qt::CaseInsensitive);
        m_clips->doQuery(QStringLiteral("DROP TABLE `%1`").arg(QLatin1String(table)));
        ClipStoreSupport::remakeIndexes(*m_clips, statements);
    }
}

Clips& ClipImportStore::clips()
{
    m_tags->writeWaitingRows();
    return *m_clips;
}

ClipFormats& ClipImportStore::formats()
{
    m_tags->writeWaitingRows();
    return *m_formats;
}

ClipTags& ClipImportStore::tags()
{
    m_tags->writeWaitingRows();
    return *m_tags;
}

// Asked after every element of the document: the texts are made only once
// something has failed.
bool ClipImportStore::hasFailed() const
{
    if (!m_failure.isEmpty() || (m_clips && m_clips->hasOwnStatementFailed())
        || (m_tags && m_tags->hasOwnStatementFailed()))
        return true;
    const VellActiveRecord* records[] = {m_clips.get(), m_formats.get(), m_tags.get()};
    for (const VellActiveRecord* record : records) {
        if (record && record->myDao()->failedStatementCount() > 0)
            return !failureMessage().isEmpty();
    }
    return false;
}

void ClipImportStore::markFailed(const QString& message)
{
    if (m_failure.isEmpty())
        m_failure = message;
}

qint64 ClipImportStore::nextKeyOf(const char* table)
{
    if (!m_clips->doQueryWithValuesAndFetchResultsAs(
            QStringLiteral("SELECT `seq` FROM `sqlite_sequence` WHERE `name` = ?"), {QString::fromLatin1(table)},
            ResultSingleColumnValues))
        return 0;
    const QVariantList results = m_clips->myDao()->theResults();
    return (results.isEmpty() ? 0 : results.first().toLongLong()) + 1;
}

QString ClipImportStore::failureMessage() const
{
    if (!m_failure.isEmpty())
        return m_failure;
    for (const QString& failure : {m_clips ? m_clips->ownStatementFailure() : QString(),
                                   m_tags ? m_tags->ownStatementFailure() : QString()}) {
        if (!failure.isEmpty())
            return failure;
    }
    const VellActiveRecord* records[] = {m_clips.get(), m_formats.get(), m_tags.get()};
    for (const VellActiveRecord* record : records) {
        if (record && record->myDao()->failedStatementCount() > 0)
            return record->myDao()->firstFailureMessage();
    }
    return QString();
}

bool ClipImportStore::replaceClipStore(Clips& store, QString* error)
{
    m_tags->writeWaitingRows();
    m_clips->endAddingRows();
    if (hasFailed()) {
        *error = failureMessage();
        return false;
    }
    if (m_clips->isInTransaction() && !m_clips->endTransaction()) {
        const QString message = m_clips->myDao()->lastFailureMessage();
        *error = message.isEmpty() ? QStringLiteral("the read clips could not be committed") : message;
        return false;
    }
    const auto failed = [&store, error]() {
        *error = store.myDao()->lastFailureMessage();
        return false;
    };
    if (!store.doQuery(QStringLiteral("ATTACH DATABASE '%1' AS `%2`")
                           .arg(VellActiveRecord::escape_str(m_path), kAttachedName)))
        return failed();

    const bool hasMatches = store.hasExistingTableNamed(QString::fromLatin1(ClipLogMatches::kTableName));
    const WiderCache cache(store);
    store.beginTransaction();
    if (hasMatches)
        store.doQuery(QStringLiteral("DELETE FROM main.`%1`").arg(QLatin1String(ClipLogMatches::kTableName)));
    for (const CopiedTable& table : copiedTables()) {
        const QString name = QString::fromLatin1(table.name);
        const QString columns = columnList(table.columns);
        store.doQuery(QStringLiteral("DELETE FROM main.`%1`").arg(name));
        // Each index made once from the copied rows rather than kept up to
        // date row by row; a failure rolls the drop back with the rows.
        const QStringList indexes =
            ClipStoreSupport::dropIndexesOfTableExcept(store, name, indexesAlsoInImport(store, name));
        // Tables of one layout take the rows as stored, without reading
        // them value by value (the rows are the same either way).
        if (sameColumns(store, name))
            store.doQuery(QStringLiteral("INSERT INTO main.`%1` SELECT * FROM `%2`.`%1`").arg(name, kAttachedName));
        else
            store.doQuery(QStringLiteral("INSERT INTO main.`%1` (%2) SELECT %2 FROM `%3`.`%1` ORDER BY `pk`")
                              .arg(name, columns, kAttachedName));
        ClipStoreSupport::remakeIndexes(store, indexes);
    }
    const bool replaced = store.endTransaction();
    if (!replaced)
        *error = store.myDao()->lastFailureMessage();
    if (!store.doQuery(QStringLiteral("DETACH DATABASE `%1`").arg(kAttachedName)))
        VELL_LOG(QStringLiteral("the import store stays attached: %1").arg(store.myDao()->lastFailureMessage()));
    return replaced;
}

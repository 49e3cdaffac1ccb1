#include "ClipImportStore.h"

#include "ClipFormats.h"
#include "ClipLogMatches.h"
#include "ClipStoreSupport.h"
#include "ClipTags.h"
#include "Clips.h"
#include "VellDAO.h"

#include <algorithm>

namespace {

// Pages kept in memory (as a negative size in KiB) by the import's
// connection: at most this much memory, enough for the rows and indexes of
// some ten thousand clips, so they are written once at the commit rather
// than spilled and read back meanwhile.
constexpr int kCacheKibibytes = -32768;

// Element rows that go in together: SQLite runs one statement for them,
// not one for each.
constexpr int kTagRowsPerStatement = 64;

// The indexes kept up while the read goes on: those it looks rows up by
// (the children of a row, for keyword rows, multicam angles and unused
// clips; a clip by its asset), and the element rows' moments, which only
// grow, so that each new entry goes at the end, on the element writer's
// thread. Every other index of the clips and the element tree would cost
// each insert more than it costs to make once from the finished rows.
const QStringList& indexesKeptWhileReading()
{
    static const QStringList names = {QStringLiteral("clip_tags_parent_id_parent_type_createDate"),
                                      QStringLiteral("clips_asset_id_str"), QStringLiteral("clip_tags_createDate")};
    return names;
}

// The tables the import fills.
const char* const kFilledTables[] = {Clips::kTableName, ClipFormats::kTableName, ClipTags::kTableName};

} // namespace

ClipImportStore::~ClipImportStore()
{
    // The element rows' writer stops before the connection goes. An import
    // that did not end is rolled back with the connection: the clip store
    // is as it was before the read began.
    m_tags.reset();
    m_formats.reset();
    if (m_clips && m_clips->isInTransaction())
        m_clips->rollbackTransaction();
    m_clips.reset();
}

std::unique_ptr<ClipImportStore> ClipImportStore::beginOn(Clips& store, QString* error)
{
    const QString path = store.myDao()->databasePath();
    if (path.isEmpty()) {
        *error = QStringLiteral("The clip store has no file to read the clips into.");
        return nullptr;
    }
    std::unique_ptr<ClipImportStore> importStore(new ClipImportStore());
    importStore->m_clips = VellActiveRecord::makeWithDatabasePath<Clips>(path, Clips::OnOpen::LeaveAsStored);
    importStore->m_formats = VellActiveRecord::makeWithDatabasePath<ClipFormats>(path);
    importStore->m_tags = VellActiveRecord::makeWithDatabasePath<ClipTags>(path);
    if (importStore->m_clips->myDao()->isOpen()) {
        // One connection and one transaction for the whole read, so that
        // the three tables change together or not at all.
        importStore->m_formats->shareConnectionOf(*importStore->m_clips);
        importStore->m_tags->shareConnectionOf(*importStore->m_clips);
        importStore->emptyTablesForImport();
    }
    if (!importStore->m_clips->myDao()->isOpen() || importStore->hasFailed()) {
        *error = importStore->hasFailed() ? importStore->failureMessage()
                                          : QStringLiteral("The file %1 cannot be opened.").arg(path);
        return nullptr;
    }
    return importStore;
}

// Opens the transaction the whole read runs in and empties the tables it
// fills, with the matches of their clips. Other connections keep reading the
// earlier rows until the commit; nothing else may write the file meanwhile.
void ClipImportStore::emptyTablesForImport()
{
    // Room for the pages a read of thousands of clips touches, so they are
    // written once at the commit rather than spilled and read back meanwhile.
    m_clips->doQuery(QStringLiteral("PRAGMA cache_size=%1").arg(kCacheKibibytes));
    if (!m_clips->beginTransaction()) {
        markFailed(QStringLiteral("The clip store is in use and cannot take the import."));
        return;
    }
    if (m_clips->hasExistingTableNamed(QString::fromLatin1(ClipLogMatches::kTableName)))
        m_clips->doQuery(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(ClipLogMatches::kTableName)));
    for (const char* table : kFilledTables) {
        const QString name = QString::fromLatin1(table);
        m_keysBefore.insert(name, nextKeyOf(table) - 1);
        m_clips->doQuery(QStringLiteral("DELETE FROM `%1`").arg(name));
    }
    // The formats are few; their indexes are kept up as they go in.
    for (const char* table : {Clips::kTableName, ClipTags::kTableName})
        m_droppedIndexes << ClipStoreSupport::dropIndexesOfTableExcept(*m_clips, QString::fromLatin1(table),
                                                                       indexesKeptWhileReading());
    m_tags->followCreateDatesInMemory();
    // The clips and the element tree are the bulk of the rows: their writers
    // give the keys, counting on from the store's own.
    m_clips->writeThroughOwnStatements(nextKeyOf(Clips::kTableName));
    m_tags->writeThroughOwnStatements(nextKeyOf(ClipTags::kTableName), kTagRowsPerStatement);
    // The reader makes the next rows while the last ones go in.
    m_tags->writeManyRowsApart();
}

// A table counts its keys on from the highest it held before the read or
// holds after it: the keys of rows the read made and dropped again (unused
// clips) are free for the next read. Tables first filled by this read get
// their counts in one order (clips, formats, element tree), whatever order
// their first rows went in.
void ClipImportStore::countKeysOnFromKeptRows()
{
    for (const char* table : kFilledTables) {
        const QString name = QString::fromLatin1(table);
        const qint64 before = m_keysBefore.value(name);
        // On its own, the highest key is read from the end of the table.
        qint64 highest = 0;
        if (m_clips->doQueryAndFetchResultsAs(QStringLiteral("SELECT MAX(`pk`) FROM `%1`").arg(name),
                                              ResultSingleColumnValues)
            && !m_clips->myDao()->theResults().isEmpty())
            highest = m_clips->myDao()->theResults().first().toLongLong();
        if (before > 0) {
            m_clips->doQueryWithValuesAndFetchResultsAs(
                QStringLiteral("UPDATE `sqlite_sequence` SET `seq` = ? WHERE `name` = ?"),
                {std::max(before, highest), name}, ResultSingleColumnValues);
            continue;
        }
        m_clips->doQueryWithValuesAndFetchResultsAs(QStringLiteral("DELETE FROM `sqlite_sequence` WHERE `name` = ?"),
                                                    {name}, ResultSingleColumnValues);
        if (highest > 0)
            m_clips->doQueryWithValuesAndFetchResultsAs(
                QStringLiteral("INSERT INTO `sqlite_sequence` (`name`, `seq`) VALUES (?, ?)"), {name, highest},
                ResultSingleColumnValues);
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

bool ClipImportStore::replaceClipStore(QString* error)
{
    m_tags->writeWaitingRows();
    m_clips->endAddingRows();
    if (hasFailed()) {
        *error = failureMessage();
        return false;
    }
    // Each index made once from the finished rows rather than kept up to
    // date row by row; a failure rolls the drop back with the rows.
    ClipStoreSupport::remakeIndexes(*m_clips, m_droppedIndexes);
    countKeysOnFromKeptRows();
    if (!m_clips->endTransaction()) {
        const QString message = m_clips->myDao()->lastFailureMessage();
        *error = message.isEmpty() ? QStringLiteral("the read clips could not be committed") : message;
        return false;
    }
    return true;
}

// Productions of a companion log, their chooser texts, and their import into
// the main database.

#include "Workspaces.h"

#include "CompanionDatabaseCopy.h"
#include "CompanionLogFile.h"
#include "History.h"
#include "IntegrityFindings.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "QueryAlongside.h"
#include "SqliteHandles.h"
#include "VellDAO.h"
#include "VellUtils.h"
#include "WorkspacesSupport.h"

#include <QFileInfo>
#include <QSet>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace {

const QString kAlias = QLatin1String(Workspaces::kAttachedAlias);

// Tables whose rows are taken whatever the main table holds under the
// identifier: a take or note row keyed by its project's or take's identifier
// is not a duplicate of another row with the same key.
bool skipsDuplicateGuard(const QString& table, const QString& uuidField)
{
    return (uuidField == QLatin1String("project_uuid") && table != QLatin1String("projects"))
        || (uuidField == QLatin1String("shot_uuid") && table != QLatin1String("shots"));
}

// A table the import copies, the identifier that names its own rows and the
// link to its owner (columns it cannot do without), and the key of the noun
// that names its rows to the user.
struct ImportedTable {
    const char* table;
    const char* identifier;
    const char* link;
    const char* nounKey;
};

constexpr ImportedTable kImportedTables[] = {
    {"projects", "project_uuid", "production", "ImportTableProjects"},
    {"shots", "shot_uuid", "project_uuid", "ImportTableShots"},
    {"shotnotes", "note_uuid", "shot_uuid", "ImportTableNotes"},
};

const ImportedTable* importedTable(const QString& table)
{
    for (const ImportedTable& imported : kImportedTables) {
        if (table == QLatin1String(imported.table))
            return &imported;
    }
    return nullptr;
}

// The identifier that names a row of the table itself (not its owner's).
QString ownIdentifierOfTable(const QString& table)
{
    const ImportedTable* imported = importedTable(table);
    return imported ? QLatin1String(imported->identifier) : QString();
}

} // namespace

using WorkspacesSupport::asVariantList;

// Project names from the companion app may hold no-break spaces (U+00A0)
// and narrow no-break spaces (U+202F); stored names use plain ones.
QString Workspaces::copiedColumnExpression(const QString& table, const QString& column)
{
    if (table == QLatin1String("projects")
        && (column == QLatin1String("production") || column == QLatin1String("project_name")))
        return QStringLiteral("REPLACE(REPLACE(f.`%1`, char(160), ' '), char(8239), ' ')").arg(column);
    return QStringLiteral("f.`%1`").arg(column);
}

// ---------------------------------------------------------------------------
// Productions and their chooser texts

QStringList Workspaces::projectNamesForDatabaseAtPath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    const CompanionDatabaseCopy copy(path);
    if (!copy.isValid() || !attachDatabaseAtPath(copy.path()))
        return {};
    const QStringList names = projectNamesInAttachedDatabase();
    detachExternalDatabaseAlias(kAlias);
    return names;
}

QString Workspaces::stringWithCountsForShotsAndNotesInProjectNamedForDatabaseAtPath(const QString& projectName,
                                                                                 const QString& path)
{
    if (!QFileInfo::exists(path))
        return QString();
    const CompanionDatabaseCopy copy(path);
    if (!copy.isValid() || !attachDatabaseAtPath(copy.path()))
        return QString();
    const QString text = detailTextForProjectNamedInAttachedDatabase(projectName);
    detachExternalDatabaseAlias(kAlias);
    return text;
}

QList<ProjectImportChoice> Workspaces::projectImportChoicesForDatabaseAtPath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    const CompanionDatabaseCopy copy(path);
    if (!copy.isValid() || !attachDatabaseAtPath(copy.path()))
        return {};
    // A production without takes has no rates, so its text opens with a
    // take count of zero.
    const QString withoutTakes = QStringLiteral("%1: %2").arg(NSLocalizedString(QStringLiteral("Shots")), History::paddedCount(0));
    QList<ProjectImportChoice> choices;
    for (const QString& name : projectNamesInAttachedDatabase()) {
        ProjectImportChoice choice;
        choice.name = name;
        choice.detail = detailTextForProjectNamedInAttachedDatabase(name);
        choice.chosenInAdvance = !choice.detail.startsWith(withoutTakes);
        choices << choice;
    }
    detachExternalDatabaseAlias(kAlias);
    return choices;
}

QStringList Workspaces::projectNamesInAttachedDatabase()
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `production` FROM `%1`.`projects` WHERE `production` != '' "
                                            "AND LENGTH(`production`) <= %2 GROUP BY `production` ORDER BY `production`")
                                 .arg(kAlias)
                                 .arg(kMaxProductionNameLength),
                             ResultSingleColumnValues);
    QStringList names;
    for (const QVariant& value : myDao()->theResults())
        names << value.toString();
    return names;
}

QString Workspaces::detailTextForProjectNamedInAttachedDatabase(const QString& projectName)
{
    const QString join = QStringLiteral("`%1`.`projects` p LEFT JOIN `%1`.`shots` s ON s.project_id=p.pk").arg(kAlias);
    const QString name = escape_str(projectName);

    // Fails on a file whose takes lack `notesCount`: then there is nothing to say.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT COUNT(s.`pk`) as `shotCount`, SUM(s.`notesCount`) as `noteCount` "
                                            "FROM %1 WHERE p.`production` = '%2'")
                                 .arg(join, name),
                             ResultRowsAsDictionaries);
    if (myDao()->theResults().size() != 1)
        return QString();
    const QVariantMap counts = myDao()->theResults().first().toMap();
    const QString countsPart = History::countsTextForShotsAndNotes(counts.value(QStringLiteral("shotCount")).toLongLong(),
                                          counts.value(QStringLiteral("noteCount")).toLongLong());

    // `fps` is a text column: comparing it with 0 as text drops the empty and "0" rates.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT s.`fps` || s.`dropFrame` as `frameRate` FROM %1 WHERE "
                                            "p.`production` = '%2' AND `fps` > 0 GROUP BY `frameRate` ORDER BY `frameRate`")
                                 .arg(join, name),
                             ResultSingleColumnValues);
    const QVariantList rates = myDao()->theResults();
    QString ratePart;
    if (rates.size() == 1) {
        ratePart = fpsStringForRateWithDropSuffix(rates.first().toString());
    } else if (rates.size() > 1) {
        ratePart = fpsStringForRateWithDropSuffix(rates.first().toString()) + QStringLiteral(" - ")
            + fpsStringForRateWithDropSuffix(rates.last().toString());
    }
    if (ratePart.isEmpty())
        return countsPart;
    return QStringLiteral("%1 %2, %3").arg(ratePart, NSLocalizedString(QStringLiteral("FPS")).toLower(), countsPart);
}

QString Workspaces::fpsStringForRateWithDropSuffix(const QString& rateWithDropDigit)
{
    if (rateWithDropDigit.isEmpty())
        return QString();
    const bool dropFrame = rateWithDropDigit.endsWith(QLatin1Char('1'));
    // QString::toDouble reads the C locale's decimal point whatever the user's locale.
    const double rate = rateWithDropDigit.chopped(1).toDouble();
    return VellUtils::stringForFPSDropFrame(rate, dropFrame);
}

// ---------------------------------------------------------------------------
// Import

namespace {

QString localized(const char* key)
{
    return NSLocalizedString(QLatin1String(key));
}

QString nounOfTable(const QString& table)
{
    const ImportedTable* imported = importedTable(table);
    return imported ? localized(imported->nounKey) : table;
}

// The answer of an import that added nothing, and the line it leaves in the log.
ProjectImportCounts refusedImport(const QString& failure)
{
    VELL_LOG(failure);
    ProjectImportCounts nothing;
    nothing.failure = failure;
    return nothing;
}

// What the check of a file found: nothing when it passed, else the
// problems it told, or why it could not run; never an empty line.
std::optional<QStringList> problemsFoundBy(QueryAlongside& check)
{
    if (!check.succeeded()) {
        const QString why = check.failure();
        return QStringList{why.isEmpty() ? QStringLiteral("the check of its pages could not run") : why};
    }
    if (check.values().isEmpty())
        return QStringList{QStringLiteral("the check of its pages answered nothing")};
    const QStringList problems = IntegrityFindings::problemsOf(check.values());
    if (problems.isEmpty())
        return std::nullopt;
    return problems;
}

// Values longer than this stop the statement that reads them, at once and
// without reading them: no field of a log comes near it (a long transcript
// is some tens of kilobytes), while copying such a value into the indexed
// columns of the main database would cost minutes (each later row compared
// with it reads it whole) and slow every later write of those tables.
constexpr int kMaxImportedValueBytes = 1024 * 1024;

// The connection's limit on values, set for the import and given back.
class ValueLengthLimit
{
public:
    ValueLengthLimit(VellDAO& dao, int limit) : m_dao(dao)
    {
        auto guard = m_dao.lock();
        if (m_dao.handle())
            m_previous = sqlite3_limit(m_dao.handle(), SQLITE_LIMIT_LENGTH, limit);
    }
    ~ValueLengthLimit()
    {
        auto guard = m_dao.lock();
        if (m_dao.handle() && m_previous >= 0)
            sqlite3_limit(m_dao.handle(), SQLITE_LIMIT_LENGTH, m_previous);
    }
    ValueLengthLimit(const ValueLengthLimit&) = delete;
    ValueLengthLimit& operator=(const ValueLengthLimit&) = delete;

private:
    VellDAO& m_dao;
    int m_previous = -1;
};

// Whether the database compares the texts of a column of the attached file
// byte by byte: declared as text, with no collation of its own.
bool comparesTextByBytes(sqlite3* db, const char* database, const char* table, const char* column)
{
    const char* declared = nullptr;
    const char* collation = nullptr;
    if (!database || !table || !column
        || sqlite3_table_column_metadata(db, database, table, column, &declared, &collation, nullptr, nullptr, nullptr)
            != SQLITE_OK)
        return false;
    const QByteArray type = QByteArray(declared ? declared : "").toUpper();
    const bool textAffinity = !type.contains("INT") && (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT"));
    return textAffinity && collation && sqlite3_stricmp(collation, "BINARY") == 0;
}

// The stored bytes of a text value, as a byte-wise comparison sees them.
QByteArray textBytes(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QByteArray(text, sqlite3_column_bytes(statement, column));
}

// The same, valid only until the statement moves on: for a look-up.
QByteArray textBytesInPlace(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QByteArray::fromRawData(text, sqlite3_column_bytes(statement, column));
}

// The texts the query's single column gives, when they come from a column
// the database compares byte by byte; nothing when it cannot be told so.
std::optional<QSet<QByteArray>> textsOfQuery(sqlite3* db, const QString& query)
{
    const QByteArray sql = query.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return std::nullopt;
    }
    const StatementPtr statement(raw);
    if (sqlite3_column_count(raw) != 1
        || !comparesTextByBytes(db, sqlite3_column_database_name(raw, 0), sqlite3_column_table_name(raw, 0),
                                sqlite3_column_origin_name(raw, 0)))
        return std::nullopt;
    QSet<QByteArray> texts;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const int type = sqlite3_column_type(raw, 0);
        if (type == SQLITE_TEXT)
            texts.insert(textBytes(raw, 0));
        else if (type != SQLITE_NULL)
            return std::nullopt;
    }
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return texts;
}

// Leaves nothing attached however the import ends.
class DetachWhenDone
{
public:
    explicit DetachWhenDone(Workspaces& workspaces) : m_workspaces(workspaces) {}
    ~DetachWhenDone() { m_workspaces.detachExternalDatabaseAlias(kAlias); }
    DetachWhenDone(const DetachWhenDone&) = delete;
    DetachWhenDone& operator=(const DetachWhenDone&) = delete;

private:
    Workspaces& m_workspaces;
};

} // namespace

ProjectImportCounts Workspaces::importProjectsFromDatabaseAtPath(const QStringList& projectNames, const QString& path,
                                                                 bool replaceLogData)
{
    const QString fileName = QFileInfo(path).fileName();
    if (!QFileInfo::exists(path))
        return refusedImport(localized("ImportFailedMissingFile").arg(fileName));
    const CompanionDatabaseCopy copy(path);
    if (!copy.isValid())
        return refusedImport(localized("ImportFailedUnreadable").arg(fileName));
    if (!attachDatabaseAtPath(copy.path()))
        return refusedImport(localized("ImportFailedNotALog").arg(fileName, myDao()->lastErrorMessage()));
    const DetachWhenDone detach(*this);
    const ValueLengthLimit limit(*myDao(), kMaxImportedValueBytes);
    // The check reads every page and index entry of the copy, a third of the
    // import's work: it runs on a connection of its own while this one copies
    // the rows, and nothing is committed before it has passed. What it finds
    // comes before anything else the import finds, as if it had run first.
    // Indexes that miss rows or hold surplus ones (the tables being whole)
    // are rebuilt in the copy once, and the import runs again: a search
    // through such an index finds only some of the rows.
    for (bool rebuilt = false;; rebuilt = true) {
        QueryAlongside check(copy.path(), "PRAGMA integrity_check");
        ProjectImportCounts counts;
        QString failure = problemOfAttachedLog(fileName);
        if (failure.isEmpty())
            failure = copyChosenProjectsOfAttachedLogOnceChecked(projectNames, fileName, replaceLogData, check, counts);
        const std::optional<QStringList> problems = problemsFoundBy(check);
        if (!problems)
            return failure.isEmpty() ? counts : refusedImport(failure);
        // The copy is rebuilt on a connection of its own, with nothing attached.
        if (!rebuilt) {
            detachExternalDatabaseAlias(kAlias);
            const bool repaired = CompanionLogFile::rebuildIndexesOfCopy(copy.path(), *problems);
            if (!attachDatabaseAtPath(copy.path()))
                return refusedImport(localized("ImportFailedNotALog").arg(fileName, myDao()->lastErrorMessage()));
            if (repaired)
                continue;
        }
        return refusedImport(damageOfAttachedLog(fileName, problems->first()));
    }
}

QString Workspaces::deleteLogDataOfMainDatabase(const QString& fileName)
{
    for (const QString& table : History::logTableNames()) {
        if (hasExistingTableNamed(table) && !doQuery(QStringLiteral("DELETE FROM `main`.`%1`").arg(table)))
            return localized("ImportFailedMainDatabase").arg(fileName, myDao()->lastErrorMessage());
    }
    return QString();
}

QString Workspaces::copyFailure(const QString& fileName, const QString& table, const QString& cause)
{
    const QString overlong = overlongColumnOfAttachedTable(table);
    if (overlong.isEmpty())
        return localized("ImportFailedCopy").arg(fileName, nounOfTable(table), cause);
    return localized("ImportFailedValueTooLong")
        .arg(fileName, nounOfTable(table), table, overlong, QString::number(kMaxImportedValueBytes / 1024));
}

QString Workspaces::overlongColumnOfAttachedTable(const QString& table)
{
    // Asked of the connection itself: the import's failed batch skips the
    // statements made through the record.
    VellDAO& dao = *myDao();
    const auto columnsOf = [&dao, &table](const char* database) {
        QStringList names;
        dao.doQueryAndFetchResultsAs(QStringLiteral("SELECT `name` FROM `%1`.pragma_table_info('%2')")
                                         .arg(QLatin1String(database), escape_str(table)),
                                     ResultSingleColumnValues);
        for (const QVariant& name : dao.theResults())
            names << name.toString();
        return names;
    };
    const QStringList copied = columnsOf("main");
    for (const QString& column : columnsOf(kAttachedAlias)) {
        if (!copied.contains(column))
            continue;
        // With the limit in force the read of such a value stops at once.
        if (dao.doQuery(QStringLiteral("SELECT MAX(LENGTH(f.`%1`)) FROM `%2`.`%3` AS f NOT INDEXED").arg(column, kAlias, table)))
            continue;
        auto guard = dao.lock();
        if (dao.handle() && sqlite3_errcode(dao.handle()) == SQLITE_TOOBIG)
            return column;
    }
    return QString();
}

QString Workspaces::copyChosenProjectsOfAttachedLogOnceChecked(const QStringList& projectNames, const QString& fileName,
                                                               bool replaceLogData, QueryAlongside& check,
                                                               ProjectImportCounts& counts)
{
    const QString chosen = projectNames.isEmpty()
        ? QStringLiteral("`production` != ''")
        : QStringLiteral("`production` IN (%1)").arg(quoteDelimitedStringForComponentsInArray(asVariantList(projectNames)));
    if (!doQueryAndFetchResultsAs(QStringLiteral("SELECT `project_uuid` FROM `%1`.`projects` WHERE %2 "
                                                 "GROUP BY `project_uuid` ORDER BY `project_uuid`")
                                      .arg(kAlias, chosen),
                                  ResultSingleColumnValues)) {
        return copyFailure(fileName, QStringLiteral("projects"), myDao()->lastErrorMessage());
    }
    const QString uuidList = quoteDelimitedStringForComponentsInArray(myDao()->theResults());

    if (!beginTransaction()) {
        const QString cause = myDao()->lastErrorMessage();
        endTransaction();
        return localized("ImportFailedMainDatabase").arg(fileName, cause);
    }
    QString failure = replaceLogData ? deleteLogDataOfMainDatabase(fileName) : QString();
    if (failure.isEmpty())
        failure = copyChosenProjectsOfAttachedLog(uuidList, fileName, counts);
    // A file that fails the check leaves nothing, even rows that copied well.
    if (!failure.isEmpty() || problemsFoundBy(check))
        abandonTransaction();
    if (!endTransaction() && failure.isEmpty())
        failure = localized("ImportFailedMainDatabase").arg(fileName, myDao()->lastErrorMessage());
    return failure;
}

QString Workspaces::copyChosenProjectsOfAttachedLog(const QString& uuidList, const QString& fileName,
                                                    ProjectImportCounts& counts)
{
    if (!ensureIdentifierIndexes())
        return localized("ImportFailedMainDatabase").arg(fileName, myDao()->lastErrorMessage());

    QString failure;
    const auto copyStep = [&](const char* table, const char* uuidField, const QString& condition, qint64& growth,
                              const ColumnIn* membership = nullptr) {
        const QString name = QLatin1String(table);
        const qint64 before = static_cast<qint64>(countForTableNamed(name));
        QString cause;
        if (!copyAttachedRecordsForTableUUIDfieldWhere(name, QLatin1String(uuidField), condition, &cause, membership)) {
            failure = copyFailure(fileName, name, cause);
            return false;
        }
        growth = static_cast<qint64>(countForTableNamed(name)) - before;
        return true;
    };
    const QString ofChosenProjects = QStringLiteral("WHERE f.`project_uuid` IN (%1)").arg(uuidList);
    if (!copyStep("projects", "project_uuid", ofChosenProjects, counts.project_count)
        || !copyStep("shots", "shot_uuid", ofChosenProjects, counts.shot_count))
        return failure;

    // A file whose chosen takes none arrive from, although the main database
    // holds none of them either, did not give what it has.
    const QString chosenTakes =
        QStringLiteral("SELECT `shot_uuid` FROM `%1`.`shots` WHERE `project_uuid` IN (%2)").arg(kAlias, uuidList);
    if (counts.shot_count == 0) {
        const qint64 takesInFile = countForQuery(QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(chosenTakes));
        if (takesInFile > 0
            && countForQuery(QStringLiteral("SELECT COUNT(*) FROM `main`.`shots` WHERE `shot_uuid` IN (%1)").arg(chosenTakes))
                == 0)
            return localized("ImportFailedNoTakes").arg(fileName, QString::number(takesInFile));
    }

    // A note comes along only with a take of a chosen project in the file;
    // asked by membership, so a take the file repeats does not repeat its
    // notes. Those takes are listed once (the file's takes have no index on
    // their identifier) instead of searched once per note.
    const ColumnIn ofChosenTakes{QStringLiteral("shot_uuid"),
                                 QStringLiteral("SELECT s.`shot_uuid` FROM `%1`.`shots` AS s WHERE s.`project_uuid` IN (%2)")
                                     .arg(kAlias, uuidList)};
    if (!copyStep("shotnotes", "note_uuid", ofChosenTakes.condition(), counts.notes_count, &ofChosenTakes))
        return failure;

    if (!relinkShotsAndNotes())
        return localized("ImportFailedMainDatabase").arg(fileName, myDao()->lastErrorMessage());
    return QString();
}

QString Workspaces::problemOfAttachedLog(const QString& fileName)
{
    for (const ImportedTable& imported : kImportedTables) {
        const QString table = QLatin1String(imported.table);
        const QStringList columns = fieldNamesArrayForTableNamedDatabaseAlias(table, kAlias);
        if (columns.isEmpty())
            return localized("ImportFailedMissingTable").arg(fileName, localized(imported.nounKey), table);
        for (const char* column : {imported.identifier, imported.link}) {
            if (!columns.contains(QLatin1String(column))) {
                return localized("ImportFailedMissingColumn")
                    .arg(fileName, localized(imported.nounKey), table, QLatin1String(column));
            }
        }
    }
    return QString();
}

QString Workspaces::damageOfAttachedLog(const QString& fileName, const QString& firstProblem)
{
    VELL_LOG(QStringLiteral("%1 failed its check: %2").arg(fileName, firstProblem));
    // The check speaks of pages; reading each table names the one the user
    // would miss. The table itself, not an index that would count for it.
    for (const ImportedTable& imported : kImportedTables) {
        const QString table = QLatin1String(imported.table);
        if (fieldNamesArrayForTableNamedDatabaseAlias(table, kAlias).isEmpty())
            continue;
        if (!doQuery(QStringLiteral("SELECT COUNT(*) FROM `%1`.`%2` NOT INDEXED").arg(kAlias, table))) {
            return localized("ImportFailedDamagedTable")
                .arg(fileName, localized(imported.nounKey), table, myDao()->lastErrorMessage());
        }
    }
    return localized("ImportFailedDamaged").arg(fileName, firstProblem);
}

void Workspaces::importRecordsFromDatabaseAtPathForTableUUIDfieldWhere(const QString& path, const QString& table,
                                                                     const QString& uuidField,
                                                                     const QString& condition)
{
    if (!QFileInfo::exists(path))
        return;
    const CompanionDatabaseCopy copy(path);
    if (copy.isValid())
        importRecordsFromAttachablePath(copy.path(), table, uuidField, condition);
}

void Workspaces::importRecordsFromAttachablePath(const QString& path, const QString& table, const QString& uuidField,
                                                 const QString& condition)
{
    // A failed attach must not let the copy read whatever else is attached.
    if (!attachDatabaseAtPath(path) && !isAttachmentLocked())
        return;
    importDataRecordsForTableUUIDfieldWhere(table, uuidField, condition);
}

void Workspaces::importDataRecordsForTableUUIDfieldWhere(const QString& table, const QString& uuidField,
                                                         const QString& condition)
{
    copyAttachedRecordsForTableUUIDfieldWhere(table, uuidField, condition, nullptr);
    detachExternalDatabaseAlias(kAlias);
}

bool Workspaces::copyAttachedRecordsForTableUUIDfieldWhere(const QString& table, const QString& uuidField,
                                                           const QString& condition, QString* cause,
                                                           const ColumnIn* membership)
{
    const auto fail = [cause](const QString& why) {
        VELL_LOG(why);
        if (cause)
            *cause = why;
        return false;
    };
    // Only columns that both tables' descriptions list reach the statement;
    // the names of the file's own table are never used on their own.
    const QStringList mainColumns = fieldNamesArrayForTableNamed(table);
    const QStringList fileColumns = fieldNamesArrayForTableNamedDatabaseAlias(table, kAlias);
    if (!mainColumns.contains(uuidField))
        return fail(QStringLiteral("table %1 has no column %2").arg(table, uuidField));
    QStringList insertList;
    QStringList selectList;
    for (const QString& column : fileColumns) {
        if (column == QLatin1String("pk") || !mainColumns.contains(column))
            continue;
        insertList << QStringLiteral("`%1`").arg(column);
        selectList << copiedColumnExpression(table, column);
    }
    if (insertList.isEmpty())
        return fail(QStringLiteral("nothing to copy into %1").arg(table));

    // A row repeated inside the file (the same take twice) comes once: the
    // first by the file's key, whose pk is its row id.
    const QString identity = ownIdentifierOfTable(table);
    const bool firstOfEachKey = !identity.isEmpty() && fileColumns.contains(identity);
    const QString firstOfKey = firstOfEachKey
        ? QStringLiteral(" AND f.rowid IN (SELECT MIN(d.rowid) FROM `%1`.`%2` AS d GROUP BY d.`%3`)").arg(kAlias, table, identity)
        : QString();
    const bool guarded = !skipsDuplicateGuard(table, uuidField);
    const QString guard = guarded
        ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 WHERE %1.`%2` = f.`%2`)").arg(table, uuidField)
        : QString();
    const QString insert = QStringLiteral("INSERT INTO `main`.`%1` (%2) SELECT %3 FROM ")
                               .arg(table, insertList.join(QStringLiteral(", ")), selectList.join(QStringLiteral(", ")));
    QString failure;
    const bool copied = firstOfEachKey && guarded
        ? copyChosenRowsByRowID(insert, {table, identity, condition, membership, firstOfKey, guard}, failure)
        : doQuery(insert + QStringLiteral("`%1`.`%2` AS f %3").arg(kAlias, table, condition + firstOfKey + guard));
    if (!copied) {
        if (cause)
            *cause = failure.isEmpty() ? myDao()->lastErrorMessage() : failure;
        return false;
    }
    return true;
}

// A copy whose condition reads the table it fills makes the database
// first hold every chosen row, each with all its columns, in a table of
// its own. Choosing the rows' ids first, and then copying the rows by id
// in the file's order, holds only the ids: the rows and their order are
// the same, as the condition is still answered before a row is added.
bool Workspaces::copyChosenRowsByRowID(const QString& insert, const ChosenRows& chosen, QString& failure)
{
    const QString ids = QStringLiteral("`temp`.`chosen_import_rows`");
    const QString leftOut = QStringLiteral("`temp`.`left_out_import_rows`");
    const QString file = QStringLiteral("`%1`.`%2`").arg(kAlias, chosen.table);
    bool copied = doQuery(QStringLiteral("DROP TABLE IF EXISTS %1").arg(ids))
        && doQuery(QStringLiteral("DROP TABLE IF EXISTS %1").arg(leftOut))
        && doQuery(QStringLiteral("CREATE TEMP TABLE `chosen_import_rows` (`id` INTEGER PRIMARY KEY)"));
    if (copied) {
        QString where = chosen.condition + chosen.firstOfKey;
        if (const std::optional<RowsLeftOut> inMemory = rowsLeftOutOfAttachedTable(chosen)) {
            // What the pass in memory answered is not asked again.
            where = inMemory->answersMembership ? QStringLiteral("WHERE 1") : chosen.condition;
            if (!inMemory->rowIDs.empty()) {
                copied = doQuery(QStringLiteral("CREATE TEMP TABLE `left_out_import_rows` (`id` INTEGER PRIMARY KEY)"))
                    && insertLeftOutRowIDs(leftOut, inMemory->rowIDs, failure);
                where += QStringLiteral(" AND f.rowid NOT IN (SELECT `id` FROM %1)").arg(leftOut);
            }
        }
        copied = copied
            && doQuery(QStringLiteral("INSERT INTO %1 (`id`) SELECT f.rowid FROM %2 AS f %3").arg(ids, file, where + chosen.guard))
            && doQuery(QStringLiteral("DROP TABLE IF EXISTS %1").arg(leftOut));
    }
    copied = copied
        && doQuery(insert + QStringLiteral("%1 AS c CROSS JOIN %2 AS f ON f.rowid = c.`id` ORDER BY c.`id`").arg(ids, file));
    if (!copied) {
        // The failure is the one to report, not that of the clean-up.
        if (failure.isEmpty())
            failure = myDao()->lastErrorMessage();
        doQuery(QStringLiteral("DROP TABLE IF EXISTS %1").arg(leftOut));
        doQuery(QStringLiteral("DROP TABLE IF EXISTS %1").arg(ids));
        return false;
    }
    if (doQuery(QStringLiteral("DROP TABLE %1").arg(ids)))
        return true;
    failure = myDao()->lastErrorMessage();
    return false;
}

bool Workspaces::insertLeftOutRowIDs(const QString& table, const std::vector<qint64>& rowIDs, QString& failure)
{
    auto guard = myDao()->lock();
    sqlite3* db = myDao()->handle();
    const QByteArray sql = QStringLiteral("INSERT INTO %1 (`id`) VALUES (?)").arg(table).toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (!db || sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        failure = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no connection");
        return false;
    }
    const StatementPtr statement(raw);
    for (const qint64 rowID : rowIDs) {
        sqlite3_bind_int64(raw, 1, rowID);
        if (sqlite3_step(raw) != SQLITE_DONE) {
            failure = QString::fromUtf8(sqlite3_errmsg(db));
            return false;
        }
        sqlite3_reset(raw);
    }
    return true;
}

// The database would sort the whole table by identifier to find each
// identifier's first row, look up every row it keeps, and search the
// membership's values once per row. One pass in the file's order with sets
// in memory finds the rows that are not chosen instead, seldom any, so the
// database only has to skip those. Where its comparisons could differ from
// comparing bytes (a collation, a value that is not text, row ids that
// repeat), the pass answers nothing and the database chooses as before.
std::optional<Workspaces::RowsLeftOut> Workspaces::rowsLeftOutOfAttachedTable(const ChosenRows& chosen)
{
    auto guard = myDao()->lock();
    sqlite3* db = myDao()->handle();
    const QByteArray table = chosen.table.toUtf8();
    if (!db || !comparesTextByBytes(db, Workspaces::kAttachedAlias, table.constData(), chosen.identity.toUtf8().constData()))
        return std::nullopt;
    std::optional<QSet<QByteArray>> members;
    if (chosen.membership
        && comparesTextByBytes(db, Workspaces::kAttachedAlias, table.constData(), chosen.membership->column.toUtf8().constData()))
        members = textsOfQuery(db, chosen.membership->valuesQuery);
    const QString columns = members ? QStringLiteral("f.rowid, f.`%1`, f.`%2`").arg(chosen.identity, chosen.membership->column)
                                    : QStringLiteral("f.rowid, f.`%1`").arg(chosen.identity);
    const QByteArray sql = QStringLiteral("SELECT %1 FROM `%2`.`%3` AS f NOT INDEXED ORDER BY f.rowid")
                               .arg(columns, kAlias, chosen.table)
                               .toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return std::nullopt;
    }
    const StatementPtr statement(raw);
    RowsLeftOut left;
    left.answersMembership = members.has_value();
    QSet<QByteArray> identifiers;
    bool emptyIdentifierSeen = false;
    std::optional<qint64> previousRowID;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        if (sqlite3_column_type(raw, 0) != SQLITE_INTEGER)
            return std::nullopt;
        const qint64 rowID = sqlite3_column_int64(raw, 0);
        if (previousRowID && rowID <= *previousRowID)
            return std::nullopt;
        previousRowID = rowID;
        bool isFirst = false;
        switch (sqlite3_column_type(raw, 1)) {
        case SQLITE_NULL:
            isFirst = !std::exchange(emptyIdentifierSeen, true);
            break;
        case SQLITE_TEXT: {
            const qsizetype before = identifiers.size();
            identifiers.insert(textBytes(raw, 1));
            isFirst = identifiers.size() != before;
            break;
        }
        default:
            return std::nullopt;
        }
        bool isMember = true;
        if (members) {
            const int type = sqlite3_column_type(raw, 2);
            if (type != SQLITE_TEXT && type != SQLITE_NULL)
                return std::nullopt;
            isMember = type == SQLITE_TEXT && members->contains(textBytesInPlace(raw, 2));
        }
        if (!isFirst || !isMember)
            left.rowIDs.push_back(rowID);
    }
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return left;
}

void Workspaces::updateProjectIDinTableNamed(const QString& table)
{
    doQuery(relinkProjectIDStatementForTableNamed(table));
}

QString Workspaces::relinkProjectIDStatementForTableNamed(const QString& table)
{
    // A row without an identifier keeps the project it has: there is
    // nothing to relink it by. Only rows whose link changes are written.
    const QString project = QStringLiteral("(SELECT `pk` FROM `projects` p WHERE p.project_uuid=`%1`.project_uuid)").arg(table);
    QString sql = QStringLiteral("UPDATE `%1` SET `project_id` = %2 WHERE `%1`.`project_uuid` <> '' "
                                 "AND `%1`.`project_uuid` IS NOT NULL AND `%1`.`project_id` IS NOT %2")
                      .arg(table, project);
    const QStringList filter = relinkProjectUUIDs();
    if (!filter.isEmpty()) {
        sql += QStringLiteral(" AND `%1`.`project_uuid` IN (%2)")
                   .arg(table, quoteDelimitedStringForComponentsInArray(asVariantList(filter)));
    }
    return sql;
}

bool Workspaces::ensureIdentifierIndexes()
{
    // The duplicate tests and the relinks look rows up by identifier, once
    // per copied or relinked row; without these indexes an import into a
    // well-filled database takes minutes instead of a second.
    beginTransaction();
    addIndexToTableForFieldNamed(QStringLiteral("projects"), QStringLiteral("project_uuid"));
    addIndexToTableForFieldNamed(QStringLiteral("shots"), QStringLiteral("shot_uuid"));
    addIndexToTableForFieldNamed(QStringLiteral("shotnotes"), QStringLiteral("note_uuid"));
    return endTransaction();
}

// Every row of the main database is relinked, as an earlier import may have
// brought a row whose take or project arrives only now; but only rows whose
// link changes are written, so an import into a well-filled database does
// not rewrite all of it.
bool Workspaces::relinkShotsAndNotes()
{
    const QString master = QStringLiteral("(SELECT `pk` FROM `shots` s WHERE s.shot_uuid=`shots`.`mastershot_uuid`)");
    const QString take = QStringLiteral("(SELECT `pk` FROM `shots` s WHERE s.shot_uuid=`shotnotes`.shot_uuid)");
    return doQuery(relinkProjectIDStatementForTableNamed(QStringLiteral("shots")))
        && doQuery(QStringLiteral("UPDATE `shots` SET `mastershot_id` = %1 WHERE `shots`.`mastershot_uuid` <> '' AND "
                                  "`shots`.`mastershot_uuid` IS NOT NULL AND `shots`.`mastershot_id` IS NOT %1")
                       .arg(master))
        && doQuery(QStringLiteral("UPDATE `shotnotes` SET `history_id` = %1 WHERE `shotnotes`.`shot_uuid` <> '' AND "
                                  "`shotnotes`.`shot_uuid` IS NOT NULL AND `shotnotes`.`history_id` IS NOT %1")
                       .arg(take));
}

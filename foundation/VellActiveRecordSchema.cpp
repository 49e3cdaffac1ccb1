// Schema upkeep, counts, deletes and the damage test of the record base.
// Tables only ever grow: columns a newer layout needs are added at the end of
// the existing table and their empty values filled, keeping every row.

#include "VellActiveRecord.h"

#include "HistoryUtilsFiles.h"
#include "IntegrityFindings.h"
#include "VellDAO.h"

#include "Log.h"

#include <QFile>

#include <sqlite3.h>

namespace {

QString keyText(qint64 value)
{
    return QString::number(value);
}

// The fill of a new or NULL cell by the column's declared type; empty when
// the type gets no fill.
QString fillValueForType(const QString& declaredType)
{
    const QString type = declaredType.toLower();
    if (type.startsWith(QLatin1String("varchar")) || type == QLatin1String("text"))
        return QStringLiteral("''");
    static const QStringList numberTypes = {QStringLiteral("boolean"), QStringLiteral("integer"),
                                            QStringLiteral("double"), QStringLiteral("float")};
    if (numberTypes.contains(type))
        return QStringLiteral("'0'");
    return QString();
}

// Tables whose indexes the repair knows by name, in the order their names are
// tried against an index name's beginning (longer names before their prefixes).
const QStringList& knownIndexedTables()
{
    static const QStringList tables = {
        QStringLiteral("textfields"),   QStringLiteral("filename_elements"), QStringLiteral("filename_styles"),
        QStringLiteral("historyfields"), QStringLiteral("projects"),         QStringLiteral("shotnotes"),
        QStringLiteral("shots"),        QStringLiteral("sound_channels"),    QStringLiteral("workspaces"),
        QStringLiteral("clip_formats"), QStringLiteral("clip_log_matches"),  QStringLiteral("clip_tags"),
        QStringLiteral("clips"),
    };
    return tables;
}

} // namespace

// ---------------------------------------------------------------------------
// Columns and schema

bool VellActiveRecord::addFields(const QList<QStringList>& pairs)
{
    return addFieldsToTableInDatabaseAlias(pairs, m_myTableName, QString());
}

bool VellActiveRecord::addFieldsToTableInDatabaseAlias(const QList<QStringList>& pairs, const QString& table,
                                                       const QString& alias)
{
    if (pairs.isEmpty())
        return false;
    QElapsedTimer started;
    started.start();
    // A column exists when its exact name (without case, as SQLite compares
    // column names) is among the table's columns; a name standing inside a
    // longer one ("timecode" in "timecodeOut") does not count.
    QStringList existing = fieldNamesArrayForTableNamedDatabaseAlias(table, alias);
    if (existing.isEmpty())
        return false;
    const QString reference = alias.isEmpty() ? QStringLiteral("`%1`").arg(table)
                                              : QStringLiteral("`%1`.`%2`").arg(alias, table);
    if (!beginTransaction()) {
        endTransaction();
        return false;
    }
    bool added = false;
    for (const QStringList& pair : pairs) {
        if (pair.size() < 2)
            continue;
        const QString& name = pair.at(0);
        const QString& type = pair.at(1);
        // Each pair stands alone: one the table cannot take is logged by the
        // DAO and the others still go in, so these run outside the batch's
        // failure tracking.
        if (!existing.contains(name, Qt::CaseInsensitive)) {
            if (m_myDao->doQuery(QStringLiteral("ALTER TABLE %1 ADD COLUMN `%2` %3").arg(reference, name, type))) {
                existing << name;
                added = true;
            }
        }
        const QString fill = fillValueForType(type);
        if (!fill.isEmpty())
            m_myDao->doQuery(
                QStringLiteral("UPDATE %1 SET `%2` = %3 WHERE `%2` IS NULL").arg(reference, name, fill));
    }
    const bool committed = endTransaction();
    logElapsedTimeSinceForTaskName(started, QStringLiteral("addFields %1").arg(table));
    return committed && added;
}

QStringList VellActiveRecord::fieldNamesArray()
{
    return fieldNamesArrayForTableNamed(m_myTableName);
}

QStringList VellActiveRecord::fieldNamesArrayForTableNamed(const QString& table)
{
    return fieldNamesArrayForTableNamedDatabaseAlias(table, QString());
}

QStringList VellActiveRecord::fieldNamesArrayForTableNamedDatabaseAlias(const QString& table, const QString& alias)
{
    QStringList names;
    const QList<QStringList> pairs = fieldNamesTypesArrayForTableNamedDatabaseAlias(table, alias);
    names.reserve(pairs.size());
    for (const QStringList& pair : pairs)
        names << pair.first();
    return names;
}

QList<QStringList> VellActiveRecord::fieldNamesTypesArrayForTableNamedDatabaseAlias(const QString& table,
                                                                                    const QString& alias)
{
    const QString sql = alias.isEmpty()
        ? QStringLiteral("PRAGMA table_info('%1')").arg(escape_str(table))
        : QStringLiteral("PRAGMA %1.table_info('%2')").arg(alias, escape_str(table));
    doQueryAndFetchResultsAs(sql, ResultRowsAsDictionaries);
    QList<QStringList> pairs;
    for (const QVariant& row : std::as_const(m_myDao->theResults())) {
        const QVariantMap columns = row.toMap();
        pairs << QStringList{columns.value(QStringLiteral("name")).toString(),
                             columns.value(QStringLiteral("type")).toString()};
    }
    return pairs;
}

bool VellActiveRecord::needToAddFields(const QStringList& names)
{
    if (names.isEmpty())
        return false;
    const QStringList existing = fieldNamesArray();
    for (const QString& name : names) {
        if (!existing.contains(name))
            return true;
    }
    return false;
}

bool VellActiveRecord::hasExistingTableNamed(const QString& table)
{
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `name` FROM `sqlite_master` WHERE `type` = 'table' AND `name` = '%1'").arg(escape_str(table)),
        ResultSingleColumnValues);
    const QVariantList& results = m_myDao->theResults();
    return !results.isEmpty() && results.first().toString() == table;
}

QString VellActiveRecord::schemaForTableNamed(const QString& table)
{
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `sql` FROM `sqlite_master` WHERE `type` = 'table' AND `name` = '%1' LIMIT 1")
            .arg(escape_str(table)),
        ResultSingleColumnValues);
    const QVariantList& results = m_myDao->theResults();
    return results.size() == 1 ? results.first().toString() : QString(QLatin1String(""));
}

QVariantList VellActiveRecord::arrayOfDatabaseIndexes()
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' ORDER BY name"),
                             ResultSingleColumnValues);
    return m_myDao->theResults();
}

bool VellActiveRecord::addIndexToTableForFieldNamed(const QString& table, const QString& columns)
{
    QElapsedTimer started;
    started.start();
    const QString indexColumns = QString(columns).replace(QLatin1Char(','), QLatin1Char('_'));
    const bool ok = doQuery(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2 ON %1(%3)")
                                .arg(escape_str(table), escape_str(indexColumns), escape_str(columns)));
    logElapsedTimeSinceForTaskName(started, QStringLiteral("addIndexToTable %1.%2").arg(table, columns));
    return ok;
}

void VellActiveRecord::deleteTableNamed(const QString& table)
{
    if (!table.isEmpty())
        doQuery(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
}

void VellActiveRecord::logElapsedTimeSinceForTaskName(const QElapsedTimer& start, const QString& taskName)
{
    Q_UNUSED(start);
    Q_UNUSED(taskName);
}

// ---------------------------------------------------------------------------
// Counts and keys

quint64 VellActiveRecord::count()
{
    return countForTableNamed(QLatin1Char('`') + m_myTableName + QLatin1Char('`'));
}

quint64 VellActiveRecord::countForTableNamed(const QString& table)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT COUNT(`pk`) FROM %1").arg(table), ResultSingleColumnValues);
    const QVariantList& results = m_myDao->theResults();
    return results.isEmpty() ? 0 : results.first().toULongLong();
}

qint64 VellActiveRecord::countForQuery(const QString& sql)
{
    doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    const QVariantList& results = m_myDao->theResults();
    return results.size() == 1 ? results.first().toLongLong() : 0;
}

QVariantList VellActiveRecord::allRecordIDs()
{
    return allRecordIDsOrderedBySortDescending(QStringLiteral("pk"), false);
}

QVariantList VellActiveRecord::allRecordIDsOrderedBySortDescending(const QString& column, bool descending)
{
    const QString order = column.isEmpty()
        ? QString()
        : QStringLiteral("ORDER BY `%1` %2").arg(column, descending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM %1 %2").arg(m_myTableName, order),
                             ResultSingleColumnValues);
    return m_myDao->theResults();
}

QVariantList VellActiveRecord::getIDs()
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM %1 ORDER BY `pk`").arg(m_myTableName),
                             ResultSingleColumnValues);
    return m_myDao->theResults();
}

// ---------------------------------------------------------------------------
// Deletes and compaction

void VellActiveRecord::deleteRecord()
{
    if (m_pk > 0)
        doQuery(QStringLiteral("DELETE FROM `%1` WHERE `pk` = '%2'").arg(m_myTableName, keyText(m_pk)));
}

void VellActiveRecord::deleteRecordWithID(qint64 pk)
{
    deleteRecordWithIDVacuum(pk, false);
}

void VellActiveRecord::deleteRecordWithIDVacuum(qint64 pk, bool vacuumAfter)
{
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `pk` = '%2'").arg(m_myTableName, keyText(pk)));
    if (vacuumAfter)
        vacuum();
}

void VellActiveRecord::deleteAll()
{
    deleteAllFromTableNamed(m_myTableName);
}

void VellActiveRecord::deleteAllAndVacuum(bool vacuumAfter)
{
    deleteAllFromTableNamedVacuum(m_myTableName, vacuumAfter);
}

void VellActiveRecord::deleteAllFromTableNamed(const QString& table)
{
    deleteAllFromTableNamedVacuum(table, true);
}

void VellActiveRecord::deleteAllFromTableNamedVacuum(const QString& table, bool vacuumAfter)
{
    doQuery(QStringLiteral("DELETE FROM `%1`").arg(table));
    if (vacuumAfter)
        vacuum();
}

void VellActiveRecord::vacuum()
{
    doQuery(QStringLiteral("VACUUM"));
}

void VellActiveRecord::deleteFileAtURL(const QUrl& url)
{
    HistoryUtils::deleteFileAtURL(url);
}

// ---------------------------------------------------------------------------
// Damage test

bool VellActiveRecord::isDamageError() const
{
    auto guard = m_myDao->lock();
    if (m_myDao->handle()) {
        const int code = sqlite3_errcode(m_myDao->handle()) & 0xff;
        return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
    }
    // A file the DAO refused to open: damaged when it is not empty and lacks
    // SQLite's header.
    const QString path = m_myDao->databasePath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    static const QByteArray header("SQLite format 3\0", 16);
    return file.read(16) != header;
}

QStringList VellActiveRecord::integrityFindings(bool* checkRan, bool* damagedFile)
{
    const bool ran = doQueryAndFetchResultsAs(QStringLiteral("PRAGMA integrity_check"), ResultSingleColumnValues);
    QStringList findings;
    for (const QVariant& row : std::as_const(m_myDao->theResults()))
        findings << row.toString();
    *checkRan = !findings.isEmpty();
    *damagedFile = (!ran || findings.isEmpty()) && isDamageError();
    return findings;
}

bool VellActiveRecord::isDatabaseDamaged()
{
    bool checkRan = false;
    bool damagedFile = false;
    const QStringList findings = integrityFindings(&checkRan, &damagedFile);
    if (damagedFile) {
        VELL_LOG(QStringLiteral("integrity_check could not run on a damaged file: '%1'").arg(m_myDao->lastErrorMessage()));
        return true;
    }
    if (!checkRan)
        return false;
    if (findings.size() == 1 && findings.first().toLower() == QLatin1String("ok"))
        return false;
    VELL_LOG(QStringLiteral("integrity_check = '%1'").arg(findings.join(QLatin1Char('\n'))));
    return true;
}

bool VellActiveRecord::isDatabaseDamagedAfterRepairAttempt()
{
    const bool damaged = isDatabaseDamaged();
    if (!damaged)
        return false;
    QStringList rows;
    for (const QVariant& row : std::as_const(m_myDao->theResults()))
        rows << row.toString();
    // Rebuilding indexes repairs only missing or surplus index entries: try
    // it when every finding is of that kind.
    const std::optional<QStringList> indexes = IntegrityFindings::indexesRepairing(IntegrityFindings::problemsOf(rows));
    if (!indexes)
        return damaged;
    QStringList tables;
    for (const QString& index : *indexes) {
        doQueryAndFetchResultsAs(
            QStringLiteral("SELECT `tbl_name` FROM `sqlite_master` WHERE `type` = 'index' AND `name` = '%1'")
                .arg(escape_str(index)),
            ResultSingleColumnValues);
        QString table = m_myDao->theResults().size() == 1 ? m_myDao->theResults().first().toString() : QString();
        if (table.isEmpty()) {
            const QString lowered = index.toLower();
            for (const QString& known : knownIndexedTables()) {
                if (lowered.startsWith(known)) {
                    table = known;
                    break;
                }
            }
        }
        if (!table.isEmpty() && !tables.contains(table))
            tables << table;
    }
    if (tables.isEmpty())
        return damaged;
    for (const QString& table : std::as_const(tables))
        doQuery(QStringLiteral("REINDEX `%1`").arg(table));
    databaseWasReindexed();
    return isDatabaseDamaged();
}

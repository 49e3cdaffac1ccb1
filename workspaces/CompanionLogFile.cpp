#include "CompanionLogFile.h"

#include "IntegrityFindings.h"
#include "Log.h"
#include "SqliteHandles.h"

#include <sqlite3.h>

#include <optional>

namespace {

// The first column of every row as text; nothing when the statement fails.
std::optional<QStringList> firstColumn(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return std::nullopt;
    }
    const StatementPtr statement(raw);
    QStringList values;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)), sqlite3_column_bytes(raw, 0));
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return values;
}

// The problems the integrity check finds; one line of SQLite's when it
// cannot run.
QStringList integrityProblems(sqlite3* db)
{
    const std::optional<QStringList> rows = firstColumn(db, QStringLiteral("PRAGMA integrity_check"));
    if (!rows)
        return {QString::fromUtf8(sqlite3_errmsg(db))};
    if (rows->isEmpty())
        return {QStringLiteral("the check answered nothing")};
    return IntegrityFindings::problemsOf(*rows);
}

// Rebuilds the indexes when they alone are damaged; false when something
// else is, or an index named is none of the file's.
bool rebuildDamagedIndexes(sqlite3* db, const QStringList& problems)
{
    const std::optional<QStringList> indexes = IntegrityFindings::indexesRepairing(problems);
    if (!indexes)
        return false;
    const std::optional<QStringList> known =
        firstColumn(db, QStringLiteral("SELECT `name` FROM `sqlite_master` WHERE `type` = 'index'"));
    for (const QString& index : *indexes) {
        if (!known || !known->contains(index))
            return false;
        const QByteArray sql = QStringLiteral("REINDEX `%1`").arg(QString(index).replace(QLatin1Char('`'), QStringLiteral("``"))).toUtf8();
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

// The copy, opened to be checked and repaired, with the defensive settings
// of a file from outside; none when it does not open.
ConnectionPtr openCopy(const QString& copyPath)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(copyPath.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    ConnectionPtr db(raw);
    if (opened != SQLITE_OK) {
        VELL_LOG(QStringLiteral("cannot open %1: %2").arg(copyPath, QString::fromUtf8(sqlite3_errmsg(raw))));
        return nullptr;
    }
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_exec(raw, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr);
    return db;
}

} // namespace

bool CompanionLogFile::rebuildIndexesOfCopy(const QString& copyPath, const QStringList& problems)
{
    const ConnectionPtr db = openCopy(copyPath);
    if (!db || !rebuildDamagedIndexes(db.get(), problems))
        return false;
    VELL_LOG(QStringLiteral("%1: rebuilt indexes that missed rows or held surplus ones: %2")
                 .arg(copyPath, problems.join(QStringLiteral("; "))));
    return true;
}

bool CompanionLogFile::isReadableCompanionLogCopy(const QString& copyPath)
{
    const ConnectionPtr db = openCopy(copyPath);
    if (!db)
        return false;
    QStringList problems = integrityProblems(db.get());
    if (!problems.isEmpty() && rebuildIndexesOfCopy(copyPath, problems))
        problems = integrityProblems(db.get());
    if (!problems.isEmpty()) {
        VELL_LOG(QStringLiteral("%1 fails its integrity check: %2").arg(copyPath, problems.join(QStringLiteral("; "))));
        return false;
    }
    const std::optional<QStringList> tables = firstColumn(
        db.get(), QStringLiteral("SELECT `name` FROM `sqlite_master` WHERE `type` = 'table' AND `name` IN ('projects', 'shots')"));
    if (!tables || tables->size() != 2) {
        VELL_LOG(QStringLiteral("%1 holds no companion log tables").arg(copyPath));
        return false;
    }
    return true;
}

#include "CompanionLogFile.h"

#include "Log.h"
#include "SqliteHandles.h"

#include <sqlite3.h>

#include <memory>

namespace {

using Database = ConnectionPtr;
using Statement = StatementPtr;

// The first column of the first row as text; empty when the statement fails.
QString firstValue(sqlite3* db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        return QString();
    const Statement statement(raw);
    if (sqlite3_step(raw) != SQLITE_ROW)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)));
}

} // namespace

bool CompanionLogFile::isReadableCompanionLog(const QString& path)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const Database db(raw);
    if (opened != SQLITE_OK) {
        VELL_LOG(QStringLiteral("cannot open %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(raw))));
        return false;
    }
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_exec(raw, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr);
    const QString check = firstValue(raw, "PRAGMA quick_check");
    if (check != QLatin1String("ok")) {
        VELL_LOG(QStringLiteral("%1 fails its integrity check: '%2' (%3)")
                     .arg(path, check, QString::fromUtf8(sqlite3_errmsg(raw))));
        return false;
    }
    const QString tables = firstValue(raw, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                           "('projects', 'shots')");
    if (tables != QLatin1String("2")) {
        VELL_LOG(QStringLiteral("%1 holds no companion log tables").arg(path));
        return false;
    }
    return true;
}

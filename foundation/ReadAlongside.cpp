#include "ReadAlongside.h"

#include "Log.h"
#include "SqliteHandles.h"
#include "VellDAO.h"

namespace ReadAlongside {

bool stepRowsOfQuery(const QString& file, const QString& sql, const std::function<void(sqlite3_stmt*)>& row,
                     QString* failure)
{
    const QByteArray path = file.toUtf8();
    sqlite3* raw = nullptr;
    // Used by this thread alone, so SQLite's own lock would only be taken
    // for nothing on every call.
    const int opened = sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const ConnectionPtr db(raw);
    const auto failed = [&](const char* what, int rc) {
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
        VELL_LOG(QStringLiteral("%1-error #%2: %3 (%4)").arg(QLatin1String(what), QString::number(rc), message, file));
        if (failure)
            *failure = message;
        return false;
    };
    if (opened != SQLITE_OK)
        return failed("Open", opened);
    // As the usual connection: a writer elsewhere is waited for, the schema
    // runs no functions of its own, and sorts stay in memory.
    sqlite3_busy_timeout(db.get(), VellDAO::kBusyTimeoutMs);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, static_cast<int*>(nullptr));
    sqlite3_exec(db.get(), "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);

    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* compiled = nullptr;
    const int prepared = sqlite3_prepare_v2(db.get(), utf8.constData(), static_cast<int>(utf8.size()), &compiled, nullptr);
    const StatementPtr statement(compiled);
    if (prepared != SQLITE_OK || !statement)
        return failed("Prepare", prepared);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(compiled)) == SQLITE_ROW)
        row(compiled);
    return rc == SQLITE_DONE || failed("Step", rc);
}

} // namespace ReadAlongside

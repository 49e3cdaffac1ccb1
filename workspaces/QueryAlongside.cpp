#include "QueryAlongside.h"

#include "SqliteHandles.h"
#include "VellDAO.h"

#include <sqlite3.h>

QueryAlongside::QueryAlongside(const QString& path, const char* sql)
    : m_thread(&QueryAlongside::read, this, path, sql)
{
}

QueryAlongside::~QueryAlongside()
{
    wait();
}

bool QueryAlongside::succeeded()
{
    wait();
    return m_succeeded;
}

const QStringList& QueryAlongside::values()
{
    wait();
    return m_values;
}

const QString& QueryAlongside::failure()
{
    wait();
    return m_failure;
}

void QueryAlongside::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

// Runs on the thread; touches the members only until the caller's wait()
// has joined it.
void QueryAlongside::read(const QString& path, const char* sql)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const ConnectionPtr db(raw);
    if (opened != SQLITE_OK) {
        m_failure = QString::fromUtf8(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(opened));
        return;
    }
    sqlite3_busy_timeout(db.get(), VellDAO::kBusyTimeoutMs);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, static_cast<int*>(nullptr));
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, static_cast<int*>(nullptr));

    sqlite3_stmt* rawStatement = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql, -1, &rawStatement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(rawStatement);
        m_failure = QString::fromUtf8(sqlite3_errmsg(db.get()));
        return;
    }
    const StatementPtr statement(rawStatement);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(rawStatement)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rawStatement, 0));
        m_values << QString::fromUtf8(text, sqlite3_column_bytes(rawStatement, 0));
    }
    if (rc != SQLITE_DONE) {
        m_failure = QString::fromUtf8(sqlite3_errmsg(db.get()));
        return;
    }
    m_succeeded = true;
}

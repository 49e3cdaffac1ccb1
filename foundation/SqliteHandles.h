#pragma once

// Owners of SQLite's C handles: a statement is finalized and a connection
// closed however the scope that holds it ends.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Closes once the last statement of the connection is finalized.
struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using ConnectionPtr = std::unique_ptr<sqlite3, ConnectionCloser>;

// A statement compiled once for a connection and kept: asked for on
// another connection (a record that opened its file again), it is compiled
// anew there. One statement text each.
class KeptStatement
{
public:
    explicit KeptStatement(std::string_view sql, unsigned prepareFlags = 0)
        : m_sql(sql)
        , m_flags(prepareFlags)
    {
    }

    const std::string& sql() const { return m_sql; }

    // The statement compiled on db; nullptr when it does not compile there
    // (or there is no connection), with SQLite's code in *rc.
    sqlite3_stmt* on(sqlite3* db, int* rc = nullptr)
    {
        int code = SQLITE_OK;
        if (!m_statement || m_connection != db) {
            m_statement.reset();
            m_connection = db;
            sqlite3_stmt* raw = nullptr;
            code = db ? sqlite3_prepare_v3(db, m_sql.data(), int(m_sql.size()), m_flags, &raw, nullptr) : SQLITE_MISUSE;
            m_statement.reset(raw);
            if (code != SQLITE_OK)
                m_statement.reset();
        }
        if (rc)
            *rc = code;
        return m_statement.get();
    }

private:
    std::string m_sql;
    unsigned m_flags;
    const sqlite3* m_connection = nullptr;
    StatementPtr m_statement;
};

#pragma once

// Owners of SQLite's C handles: a statement is finalized and a connection
// closed however the scope that holds it ends.

#include <sqlite3.h>

#include <memory>

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Closes once the last statement of the connection is finalized.
struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using ConnectionPtr = std::unique_ptr<sqlite3, ConnectionCloser>;

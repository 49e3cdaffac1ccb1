#pragma once

// A read of a database file on a connection of its own, so that it can run
// on another thread while the file's usual connection does other work. The
// connection is read-only and sees what was committed when the read began;
// it is opened and closed for the one read and used on the calling thread
// only.

#include <QString>

#include <functional>

struct sqlite3_stmt;

namespace ReadAlongside {

// Steps every row of sql on the file: `row` sees each one while it is
// current. Answers whether every row was read; a file that cannot be
// opened, a statement that does not compile there and a failed step answer
// false (and are logged, with SQLite's message in *failure when asked), so
// the caller can read on its usual connection.
bool stepRowsOfQuery(const QString& file, const QString& sql, const std::function<void(sqlite3_stmt*)>& row,
                     QString* failure = nullptr);

} // namespace ReadAlongside

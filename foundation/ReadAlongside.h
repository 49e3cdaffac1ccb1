#pragma once

// A read of a database file on a connection of its own, so that it can run
// on another thread while the file's usual connection does other work. The
// connection is read-only, with the defensive settings of outside files, and
// sees what was committed when the read began; it is opened and closed for
// the one read and used on the calling thread only.

#include "VellDAO.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_stmt;

namespace ReadAlongside {

// Steps every row of sql on the file: `row` sees each one while it is
// current. Answers whether every row was read; a file that cannot be
// opened, a statement that does not compile there and a failed step answer
// false (and are logged, with SQLite's message in *failure when asked), so
// the caller can read on its usual connection.
bool stepRowsOfQuery(const QString& file, const QString& sql, const std::function<void(sqlite3_stmt*)>& row,
                     QString* failure = nullptr);

// Steps every row of sql on some connection, as VellDAO::stepRowsOfQuery
// does on the usual one; answers whether every row was read.
using StepRows = std::function<bool(const QString& sql, const std::function<void(sqlite3_stmt*)>& row)>;
// Reads on dao itself, on the calling thread.
StepRows onConnectionOf(VellDAO& dao);

} // namespace ReadAlongside

// Reads of a database file that run on threads of their own, each on a
// connection of its own, while the file's usual connection begins a
// transaction and reads on: a read is used only when it is shown to have
// seen the very state that transaction sees.
//
// Each read takes its snapshot before the usual connection's transaction
// takes its own, and the usual connection's count of other connections'
// commits (PRAGMA data_version) is read before the first snapshot and again
// as its transaction's first read. The same count means nothing was
// committed between the two, so every snapshot holds the same state. The
// caller writes nothing through the usual connection until the transaction
// has been confirmed (confirmSameState).
//
// Threads are joined however the object ends; a read that cannot be made
// alongside (no file offered, a failed open or step) answers false, for the
// caller to read as usual on its usual connection.
class ReadsAlongside
{
public:
    // A read given the rows of its queries; answers whether it read them all.
    using Read = std::function<bool(const ReadAlongside::StepRows&)>;

    // Call while the usual connection has no transaction.
    explicit ReadsAlongside(VellDAO& dao);
    ~ReadsAlongside();
    ReadsAlongside(const ReadsAlongside&) = delete;
    ReadsAlongside& operator=(const ReadsAlongside&) = delete;

    // Starts read on a thread of its own and returns once its connection
    // holds its snapshot. Nothing is started when the file is not offered.
    void start(Read read);
    // Call inside the usual connection's transaction, before it reads
    // anything else: answers the connection's stamp at which the reads' state
    // is its own, or nothing when it is not (or nothing was started).
    std::optional<VellDAO::ReadStamp> confirmSameState();
    // Waits for every read; answers for each, in the order they were
    // started, whether it read in full the state confirmed.
    std::vector<bool> waitForReads();

private:
    struct Side;
    std::optional<qint64> dataVersion();

    VellDAO& m_dao;
    QString m_file;
    std::optional<qint64> m_versionBefore;
    bool m_sameState = false;
    std::vector<std::unique_ptr<Side>> m_sides;
};

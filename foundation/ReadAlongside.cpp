#include "ReadAlongside.h"

#include "Log.h"
#include "SqliteHandles.h"

#include <future>
#include <thread>

namespace {

bool failed(sqlite3* db, const QString& file, const char* what, int rc, QString* failure)
{
    const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    VELL_LOG(QStringLiteral("%1-error #%2: %3 (%4)").arg(QLatin1String(what), QString::number(rc), message, file));
    if (failure)
        *failure = message;
    return false;
}

// A read-only connection to file, or nothing (logged).
ConnectionPtr openForReading(const QString& file, QString* failure)
{
    const QByteArray path = file.toUtf8();
    sqlite3* raw = nullptr;
    // Used by this thread alone, so SQLite's own lock would only be taken
    // for nothing on every call.
    const int opened = sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    ConnectionPtr db(raw);
    if (opened != SQLITE_OK) {
        failed(db.get(), file, "Open", opened, failure);
        return nullptr;
    }
    // As the usual connection: a writer elsewhere is waited for, the schema
    // runs no functions of its own, and sorts stay in memory. Defensive, as
    // the file may have come from outside (a companion log's copy).
    sqlite3_busy_timeout(db.get(), VellDAO::kBusyTimeoutMs);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, static_cast<int*>(nullptr));
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, static_cast<int*>(nullptr));
    sqlite3_exec(db.get(), "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    return db;
}

bool stepRows(sqlite3* db, const QString& file, const QString& sql, const std::function<void(sqlite3_stmt*)>& row,
              QString* failure)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* compiled = nullptr;
    const int prepared = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &compiled, nullptr);
    const StatementPtr statement(compiled);
    if (prepared != SQLITE_OK || !statement)
        return failed(db, file, "Prepare", prepared, failure);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(compiled)) == SQLITE_ROW)
        row(compiled);
    return rc == SQLITE_DONE || failed(db, file, "Step", rc, failure);
}

// The first column of the one row of sql (a count), or nothing.
std::optional<qint64> integerOf(const ReadAlongside::StepRows& step, const QString& sql)
{
    std::optional<qint64> value;
    const bool read = step(sql, [&value](sqlite3_stmt* statement) { value = sqlite3_column_int64(statement, 0); });
    return read ? value : std::nullopt;
}

const QString kDataVersionSql = QStringLiteral("PRAGMA data_version");

} // namespace

namespace ReadAlongside {

bool stepRowsOfQuery(const QString& file, const QString& sql, const std::function<void(sqlite3_stmt*)>& row,
                     QString* failure)
{
    const ConnectionPtr db = openForReading(file, failure);
    return db && stepRows(db.get(), file, sql, row, failure);
}

StepRows onConnectionOf(VellDAO& dao)
{
    return [&dao](const QString& sql, const std::function<void(sqlite3_stmt*)>& row) {
        return dao.stepRowsOfQuery(sql, row);
    };
}

} // namespace ReadAlongside

struct ReadsAlongside::Side {
    std::thread thread;
    bool read = false;
};

ReadsAlongside::ReadsAlongside(VellDAO& dao)
    : m_dao(dao)
    , m_file(dao.fileForReadingAlongside())
{
    if (!m_file.isEmpty())
        m_versionBefore = dataVersion();
}

ReadsAlongside::~ReadsAlongside()
{
    waitForReads();
}

std::optional<qint64> ReadsAlongside::dataVersion()
{
    return integerOf(ReadAlongside::onConnectionOf(m_dao), kDataVersionSql);
}

void ReadsAlongside::start(Read read)
{
    if (!m_versionBefore)
        return;
    auto side = std::make_unique<Side>();
    std::promise<bool> snapshotTaken;
    std::future<bool> taken = snapshotTaken.get_future();
    // The thread owns the promise: it may still be answering it when this
    // thread goes on.
    side->thread = std::thread([file = m_file, read = std::move(read), snapshotTaken = std::move(snapshotTaken),
                                &result = side->read]() mutable {
        const ConnectionPtr db = openForReading(file, nullptr);
        const auto step = [&db, &file](const QString& sql, const std::function<void(sqlite3_stmt*)>& row) {
            return stepRows(db.get(), file, sql, row, nullptr);
        };
        // The transaction's first read takes its snapshot; every later
        // statement reads that same state.
        const bool inSnapshot = db && sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK
                                && integerOf(step, kDataVersionSql);
        snapshotTaken.set_value(inSnapshot);
        if (inSnapshot)
            result = read(step);
    });
    taken.wait();
    m_sides.push_back(std::move(side));
}

std::optional<VellDAO::ReadStamp> ReadsAlongside::confirmSameState()
{
    m_sameState = false;
    if (!m_versionBefore || m_sides.empty())
        return std::nullopt;
    if (dataVersion() != m_versionBefore)
        return std::nullopt;
    // Outside a transaction the count was read in a state of its own.
    const std::optional<VellDAO::ReadStamp> stamp = m_dao.readStamp();
    m_sameState = stamp.has_value();
    return stamp;
}

std::vector<bool> ReadsAlongside::waitForReads()
{
    std::vector<bool> read;
    for (const std::unique_ptr<Side>& side : m_sides) {
        if (side->thread.joinable())
            side->thread.join();
        read.push_back(m_sameState && side->read);
    }
    return read;
}

#pragma once

// The application's only road to SQLite: one connection to one database
// file, serialised by its own mutex (each statement runs while the caller
// waits). Every record object owns one; the main database is therefore open
// many times at once, and SQLite's file locking plus a busy time-out keeps
// those connections from failing on each other.
//
// Statements arrive as finished text (values escaped with escape_str) and
// leave their rows in theResults, in one of three shapes. theResults is
// emptied and refilled by the next statement that can be prepared, so a
// caller that runs further statements copies the rows first.
//
// Failures are not thrown: a statement that cannot be prepared or whose
// stepping fails answers false and logs SQLite's message.
//
// Every connection waits up to kBusyTimeoutMs for the others and runs with
// trusted_schema off. A database file that came from outside (a companion
// log, shared data, a backup) is opened with openOutsideDatabaseAtPath, which
// adds SQLite's defensive mode and never creates or installs a file.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
class ActionsDelegate;

enum ResultFormat : qint64 {
    ResultRowsAsArrays = 0,       // each row a QVariantList in column order
    ResultRowsAsDictionaries = 1, // each row a QVariantMap keyed by column name without backticks
    ResultSingleColumnValues = 2, // each row the bare value of a one-column statement
};

class VellDAO
{
public:
    static constexpr const char* kMainDatabaseName = "divorore_zuza.zud";
    static constexpr const char* kDataFolderName = "CorvantideVividodi";
    static constexpr int kBusyTimeoutMs = 5000;

    VellDAO();
    ~VellDAO();
    VellDAO(const VellDAO&) = delete;
    VellDAO& operator=(const VellDAO&) = delete;

    // Opening and closing. The open operations answer whether SQLite opened
    // the file; a failed open leaves no handle behind.
    bool openDatabase(const QString& fileName);
    bool openDatabaseAtPath(const QString& path);
    bool openDatabaseInBundle(const QString& resourceFileName); // read-only, immutable
    bool openOutsideDatabaseAtPath(const QString& path);
    bool openDatabaseForQuery();
    void closeDatabaseAfterQuery();
    void closeDatabase();
    bool installDatabase(const QString& fileName);
    bool installDatabaseWithName(const QString& resourceName, const QString& destinationName);
    bool isOpen() const;
    // Whether the connection was opened with the defensive settings of outside files.
    bool isDefensive() const { return m_defensive; }

    // Paths.
    static QString defaultDataFolder();
    static QString defaultPathForDatabase(const QString& fileName);
    QString fullyQualifiedPathForDatabase(const QString& fileName) const;
    static QString fullyQualifiedPathForDatabaseInBundle(const QString& resourceFileName);
    bool databaseDoesExist(const QString& fileName) const;

    // Statements and results.
    bool doQueryAndFetchResultsAs(const QString& sql, qint64 shape);
    bool doQuery(const QString& sql);
    // The same for a text with one "?" per value, bound in order, so that a
    // value never becomes part of the SQL text. A null or invalid value binds
    // NULL, a number binds as a number, anything else as text. A count of
    // values that differs from the text's parameters fails the statement.
    bool doQueryWithValuesAndFetchResultsAs(const QString& sql, const QVariantList& values, qint64 shape);
    bool doQueryWithStatement(sqlite3_stmt* statement);
    // A read of many rows taken as they are stepped: `row` sees each one
    // while it is current (read its columns with sqlite3_column_* or
    // valueOfColumn), so no row is made into variants first. theResults is
    // left empty. Answers whether every row was read.
    bool stepRowsOfQuery(const QString& sql, const std::function<void(sqlite3_stmt*)>& row);
    // The file a read may also be made from on a connection of its own
    // (ReadAlongside), to run on another thread: empty inside a transaction,
    // whose rows no other connection sees yet, and for any connection but
    // one to a writeable file of our own.
    QString fileForReadingAlongside() const;
    // A column of the current row as theResults would hold it.
    QVariant valueOfColumn(sqlite3_stmt* statement, int column) const { return columnValue(statement, column); }
    // The text a column of these bytes reads as (UTF-8 up to the first zero
    // byte; empty when not valid UTF-8).
    static QString textOfColumnBytes(const char* data, int bytes);
    quint64 lastInsertID() const;
    int fetchTotalFound() const;
    void emptyResultsArray();
    static QString escape_str(const QString& text);
    bool shouldProfile() const { return false; }

    // Whole-file operations.
    bool deleteDatabase(const QString& fileName);
    bool tableDoesExistInDatabase(const QString& table, const QString& fileName);

    // Query log (never written in this application: no delegate names an account).
    void logRERizivQuery(const QString& sql);
    void configQueryLoggingAccountName();
    QString cvcQueryLogPath() const;
    void writeRERizivQuery(const QString& entry) const;

    // The connection itself, for the record base's few needs that text
    // statements cannot serve (changes count, error message). Use under lock().
    sqlite3* handle() const { return m_db; }
    std::unique_lock<std::recursive_mutex> lock() { return std::unique_lock(m_mutex); }
    QString lastErrorMessage() const;
    // Statements of this connection that failed, and the first one's
    // message: whoever builds data apart checks them before keeping any.
    qint64 failedStatementCount() const { return m_failedStatementCount; }
    QString firstFailureMessage() const { return m_firstFailureMessage; }
    QString lastFailureMessage() const { return m_lastFailureMessage; }
    // Transactions that records hold open on this connection (batches and
    // read snapshots): a record's batch inside one of them is a savepoint.
    int heldTransactions() const { return m_heldTransactions; }
    void holdTransaction() { ++m_heldTransactions; }
    void releaseTransaction() { m_heldTransactions = std::max(0, m_heldTransactions - 1); }

    // Where the file stands for this connection inside a transaction. It
    // changes when this connection writes (also before its commit) and when
    // the connection starts over on a file that others have changed since;
    // nothing outside a transaction, where any statement may see another
    // connection's commit. Answers read while it stays the same may be
    // given again without asking the file.
    struct ReadStamp {
        const sqlite3* connection = nullptr;
        qint64 changes = 0;
        unsigned dataVersion = 0;
        bool operator==(const ReadStamp&) const = default;
    };
    std::optional<ReadStamp> readStamp() const;

    // Fields with their accessors.
    QString databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& v) { m_databaseName = v; }
    QString databasePath() const { return m_databasePath; }
    void setDatabasePath(const QString& v) { m_databasePath = v; }
    QString cvcQueryLogFilePath() const { return m_cvcQueryLogFilePath; }
    void setCvcQueryLogFilePath(const QString& v) { m_cvcQueryLogFilePath = v; }
    QString cvcQueryLogAccountName() const { return m_cvcQueryLogAccountName; }
    void setCvcQueryLogAccountName(const QString& v) { m_cvcQueryLogAccountName = v; }
    QVariantList& theResults() { return m_theResults; }
    const QVariantList& theResults() const { return m_theResults; }
    void setTheResults(const QVariantList& v) { m_theResults = v; }
    bool openAsWriteable() const { return m_openAsWriteable; }
    void setOpenAsWriteable(bool v) { m_openAsWriteable = v; }
    bool loggingEnabled() const { return m_loggingEnabled; }
    void setLoggingEnabled(bool v) { m_loggingEnabled = v; }
    qint64 resultFormat() const { return m_resultFormat; }
    void setResultFormat(qint64 v) { m_resultFormat = v; }
    ActionsDelegate* actionsDelegate() const { return m_actionsDelegate; }
    void setActionsDelegate(ActionsDelegate* v) { m_actionsDelegate = v; }

private:
    enum class Origin { Own, Outside };
    bool openReadWriteAtPath(const QString& path, Origin origin);
    bool runText(const QString& sql, const QVariantList& values);
    bool runStatementText(const QString& sql, const QVariantList& values);
    // Records the pending failure as the last (and perhaps the first) one.
    void countFailure();
    bool bindValues(sqlite3_stmt* statement, const QVariantList& values);
    bool performStatementQuery(sqlite3_stmt* statement);
    bool needsOwnWriteTransaction(sqlite3_stmt* statement, const QString& sql) const;
    bool beginImmediate();
    bool endImmediate(bool commit);
    QVariant columnValue(sqlite3_stmt* statement, int column) const;
    // A compiled statement of a text with bound values, kept for its next
    // use: an import sends the same INSERT text thousands of times.
    sqlite3_stmt* cachedStatement(const QByteArray& utf8, int* rc);
    void finalizeCachedStatements();

    QString m_databaseName;
    QString m_databasePath;
    QString m_cvcQueryLogFilePath;
    QString m_cvcQueryLogAccountName;
    QVariantList m_theResults;
    bool m_openAsWriteable = false;
    bool m_loggingEnabled = false;
    bool m_defensive = false;
    qint64 m_resultFormat = ResultRowsAsArrays;
    qint64 m_failedStatementCount = 0;
    int m_heldTransactions = 0;
    QString m_firstFailureMessage;
    QString m_lastFailureMessage;
    QString m_pendingFailureMessage;
    sqlite3* m_db = nullptr;
    QHash<QByteArray, sqlite3_stmt*> m_statementCache;
    ActionsDelegate* m_actionsDelegate = nullptr;
    mutable std::recursive_mutex m_mutex;
};

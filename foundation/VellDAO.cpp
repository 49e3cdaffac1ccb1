#include "VellDAO.h"

#include "ActionsDelegate.h"
#include "Log.h"
#include "Resources.h"
#include "SqliteHandles.h"
#include "StandardFolders.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Waits in short, even steps while another connection holds the lock. The
// library's own time-out backs off to 100 ms naps, which lets a busy writer
// on another connection take the lock again and again before the waiter
// wakes; short naps give the waiter a fair chance within the same limit.
int waitWhileBusy(void*, int attempt)
{
    constexpr int kNapMs = 2;
    if (attempt * kNapMs >= VellDAO::kBusyTimeoutMs)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(kNapMs));
    return 1;
}

constexpr const char* kQueryLogFolderName = "RERizivUpSync";
constexpr const char* kQueryLogFileName = "queries.txt";
constexpr const char* kQueryLoggingAccountAction = "cvcQueryLoggingAccountName";

// Rows never hold a null marker: a missing or undecodable text is the empty
// (non-null) string, so callers can compare and concatenate without checks.
QString emptyText()
{
    return QStringLiteral("");
}

// Text and blob columns are read as UTF-8 up to their first zero byte; text
// that is not valid UTF-8 reads as empty rather than as replacement characters.
QString decodeUtf8UpToZero(const char* data, int bytes)
{
    if (!data || bytes <= 0)
        return emptyText();
    if (const void* zero = std::memchr(data, 0, static_cast<size_t>(bytes)))
        bytes = static_cast<int>(static_cast<const char*>(zero) - data);
    if (bytes == 0)
        return emptyText();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(data, bytes));
    return decoder.hasError() ? emptyText() : text;
}

// The resource database is part of the installed application: opened
// read-only and immutable, SQLite neither locks it nor looks for a journal.
QByteArray immutableUri(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return QByteArrayLiteral("file:") + QUrl::toPercentEncoding(absolute, "/") + QByteArrayLiteral("?immutable=1");
}

// Copies into a unique sibling first and renames it into place, so an
// interrupted copy never leaves a half database under the real name and an
// existing file is never replaced.
bool copyFileIntoPlace(const QString& source, const QString& destination, QString* error)
{
    const QString partial = destination + QStringLiteral(".install-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    QFile input(source);
    if (!input.copy(partial)) {
        *error = input.errorString();
        QFile::remove(partial);
        return false;
    }
    // The resources may be installed read-only; the copy is the user's own data.
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QFile output(partial);
    if (!output.rename(destination)) {
        *error = output.errorString();
        QFile::remove(partial);
        return false;
    }
    return true;
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

VellDAO::VellDAO()
{
    m_cvcQueryLogFilePath = StandardFolders::applicationSupport() + QLatin1Char('/') + QLatin1String(kQueryLogFolderName);
    StandardFolders::ensureFolder(m_cvcQueryLogFilePath);
}

VellDAO::~VellDAO()
{
    closeDatabase();
    m_theResults.clear();
}

// ---------------------------------------------------------------------------
// Opening and closing

bool VellDAO::openDatabase(const QString& fileName)
{
    return openDatabaseAtPath(defaultPathForDatabase(fileName));
}

bool VellDAO::openDatabaseAtPath(const QString& path)
{
    return openReadWriteAtPath(path, Origin::Own);
}

bool VellDAO::openOutsideDatabaseAtPath(const QString& path)
{
    return openReadWriteAtPath(path, Origin::Outside);
}

bool VellDAO::openReadWriteAtPath(const QString& path, Origin origin)
{
    std::lock_guard guard(m_mutex);
    closeDatabaseAfterQuery();
    m_openAsWriteable = true;
    m_defensive = origin == Origin::Outside;
    m_databaseName = QFileInfo(path).fileName();
    m_databasePath = path;
    // A file from outside is opened as it is: never replaced by a resource,
    // never created empty.
    if (origin == Origin::Own && !QFileInfo::exists(path))
        installDatabase(m_databaseName);
    return openDatabaseForQuery();
}

bool VellDAO::openDatabaseInBundle(const QString& resourceFileName)
{
    std::lock_guard guard(m_mutex);
    closeDatabaseAfterQuery();
    m_openAsWriteable = false;
    m_defensive = false;
    m_databaseName = resourceFileName;
    m_databasePath = fullyQualifiedPathForDatabaseInBundle(resourceFileName);
    if (m_databasePath.isEmpty())
        VELL_LOG(QStringLiteral("no resource database named '%1'").arg(resourceFileName));
    return openDatabaseForQuery();
}

bool VellDAO::openDatabaseForQuery()
{
    // SQLite counts every allocation under one process-wide lock unless told
    // not to; nothing here reads the counts. Only possible before SQLite
    // starts, so a later call is refused harmlessly.
    static const bool countsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    Q_UNUSED(countsOff);
    std::lock_guard guard(m_mutex);
    if (m_databasePath.isEmpty())
        return false;
    closeDatabaseAfterQuery();

    int flags = 0;
    QByteArray target;
    if (m_openAsWriteable) {
        flags = SQLITE_OPEN_READWRITE | (m_defensive ? 0 : SQLITE_OPEN_CREATE);
        target = m_databasePath.toUtf8();
    } else {
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        target = immutableUri(m_databasePath);
    }

    // Every use of the connection holds m_mutex, so SQLite's own lock on it
    // would only be taken again for each call (each column of each row).
    flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(target.constData(), &raw, flags, nullptr);
    ConnectionPtr db(raw);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
        VELL_LOG(QStringLiteral("Open-error #%1: %2 (%3)").arg(QString::number(rc), message, m_databasePath));
        return false;
    }

    sqlite3_busy_handler(db.get(), waitWhileBusy, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, static_cast<int*>(nullptr));
    if (m_defensive) {
        sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, static_cast<int*>(nullptr));
        // SQLite reads nothing at open; reading the schema now turns a file
        // that is not a database into a failed open with a clear message.
        char* error = nullptr;
        if (sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &error) != SQLITE_OK) {
            VELL_LOG(QStringLiteral("Open-error: %1 (%2)").arg(QString::fromUtf8(error ? error : "unknown error"), m_databasePath));
            sqlite3_free(error);
            return false;
        }
    }
    m_db = db.release();
    return true;
}

sqlite3_stmt* VellDAO::cachedStatement(const QByteArray& utf8, int* rc)
{
    *rc = SQLITE_OK;
    if (sqlite3_stmt* kept = m_statementCache.value(utf8))
        return kept;
    // Texts that carry their own values would fill the cache without end.
    constexpr qsizetype kMostKept = 256;
    if (m_statementCache.size() >= kMostKept)
        finalizeCachedStatements();
    sqlite3_stmt* raw = nullptr;
    *rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &raw, nullptr);
    if (*rc == SQLITE_OK && raw)
        m_statementCache.insert(utf8, raw);
    return raw;
}

void VellDAO::finalizeCachedStatements()
{
    for (sqlite3_stmt* statement : std::as_const(m_statementCache))
        sqlite3_finalize(statement);
    m_statementCache.clear();
}

void VellDAO::closeDatabaseAfterQuery()
{
    std::lock_guard guard(m_mutex);
    finalizeCachedStatements();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void VellDAO::closeDatabase()
{
    std::lock_guard guard(m_mutex);
    closeDatabaseAfterQuery();
    m_databasePath.clear();
    m_openAsWriteable = false;
    m_defensive = false;
}

bool VellDAO::isOpen() const
{
    std::lock_guard guard(m_mutex);
    return m_db != nullptr;
}

bool VellDAO::installDatabase(const QString& fileName)
{
    return installDatabaseWithName(fileName, fileName);
}

bool VellDAO::installDatabaseWithName(const QString& resourceName, const QString& destinationName)
{
    const QString destination = resourceName == destinationName ? fullyQualifiedPathForDatabase(destinationName)
                                                                : defaultPathForDatabase(destinationName);
    if (QFileInfo::exists(destination))
        return true;

    const QString source = fullyQualifiedPathForDatabaseInBundle(resourceName);
    VELL_LOG(QStringLiteral("VellDAO::installDatabase() Preferred Localization: %1").arg(Resources::preferredLocalization()));
    VELL_LOG(QStringLiteral("VellDAO::installDatabase() path to localized database: %1").arg(source));
    if (source.isEmpty())
        return true;

    QString error;
    if (copyFileIntoPlace(source, destination, &error)) {
        if (m_loggingEnabled)
            VELL_LOG(QStringLiteral("VellDAO::installDatabase(%1) copied from: \n%2\n to: \n%3").arg(resourceName, source, destination));
    } else if (m_loggingEnabled) {
        VELL_LOG(QStringLiteral("VellDAO::installDatabase(%1) failed copy from: \n%2, to: \n%3 because: \n%4")
                     .arg(resourceName, source, destination, error));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Paths

QString VellDAO::defaultDataFolder()
{
    const QString folder = StandardFolders::applicationSupport() + QLatin1Char('/') + QLatin1String(kDataFolderName);
    StandardFolders::ensureFolder(folder);
    return folder;
}

QString VellDAO::defaultPathForDatabase(const QString& fileName)
{
    return defaultDataFolder() + QLatin1Char('/') + fileName;
}

QString VellDAO::fullyQualifiedPathForDatabase(const QString& fileName) const
{
    if (!m_databasePath.isEmpty() && m_databasePath != fileName)
        return m_databasePath;
    return defaultPathForDatabase(fileName);
}

QString VellDAO::fullyQualifiedPathForDatabaseInBundle(const QString& resourceFileName)
{
    const QStringList parts = Resources::splitResourceName(resourceFileName);
    return Resources::pathForResource(parts.value(0), parts.value(1));
}

bool VellDAO::databaseDoesExist(const QString& fileName) const
{
    return QFileInfo::exists(fullyQualifiedPathForDatabase(fileName));
}

// ---------------------------------------------------------------------------
// Statements and results

bool VellDAO::doQueryAndFetchResultsAs(const QString& sql, qint64 shape)
{
    std::lock_guard guard(m_mutex);
    m_loggingEnabled = false;
    m_theResults.clear();
    m_resultFormat = shape;
    return doQuery(sql);
}

bool VellDAO::doQueryWithValuesAndFetchResultsAs(const QString& sql, const QVariantList& values, qint64 shape)
{
    std::lock_guard guard(m_mutex);
    m_loggingEnabled = false;
    m_theResults.clear();
    m_resultFormat = shape;
    return runText(sql, values);
}

bool VellDAO::doQuery(const QString& sql)
{
    return runText(sql, {});
}

bool VellDAO::bindValues(sqlite3_stmt* statement, const QVariantList& values)
{
    const int parameters = sqlite3_bind_parameter_count(statement);
    if (parameters != values.size()) {
        m_pendingFailureMessage = QStringLiteral("%1 values for %2 parameters").arg(values.size()).arg(parameters);
        VELL_LOG(QStringLiteral("Bind-error: %1").arg(m_pendingFailureMessage));
        return false;
    }
    for (int index = 0; index < parameters; ++index) {
        const QVariant& value = values.at(index);
        int rc = SQLITE_OK;
        switch (value.isNull() ? QMetaType::UnknownType : value.typeId()) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(statement, index + 1);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(statement, index + 1, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(statement, index + 1, value.toDouble());
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(statement, index + 1, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            VELL_LOG(QStringLiteral("Bind-error #%1: %2").arg(QString::number(rc), lastErrorMessage()));
            return false;
        }
    }
    return true;
}

bool VellDAO::runText(const QString& sql, const QVariantList& values)
{
    std::lock_guard guard(m_mutex);
    m_pendingFailureMessage.clear();
    if (runStatementText(sql, values))
        return true;
    countFailure();
    return false;
}

void VellDAO::countFailure()
{
    // Taken where the statement failed: the rollback after it resets SQLite's message.
    m_lastFailureMessage = m_pendingFailureMessage.isEmpty() ? QStringLiteral("the statement could not run")
                                                             : m_pendingFailureMessage;
    if (m_failedStatementCount++ == 0)
        m_firstFailureMessage = m_lastFailureMessage;
}

bool VellDAO::runStatementText(const QString& sql, const QVariantList& values)
{
    if (!m_db)
        VELL_LOG(QStringLiteral("ERROR fDBLink is NULL"));
    if (sql.isEmpty()) {
        VELL_LOG(QStringLiteral("ERROR [str_sql length] == 0"));
        return false;
    }
    if (!m_db)
        return false;

    // Only the first statement of the text is compiled and run. A text with
    // bound values is compiled once and kept; any other is compiled anew.
    const QByteArray utf8 = sql.toUtf8();
    int rc = SQLITE_OK;
    StatementPtr owned;
    sqlite3_stmt* raw = nullptr;
    if (values.isEmpty()) {
        rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &raw, nullptr);
        owned.reset(raw);
    } else {
        raw = cachedStatement(utf8, &rc);
    }
    // A kept statement is reset after its run, so it holds no lock and its
    // values are gone before the next.
    const auto release = [&owned, raw]() {
        if (owned) {
            owned.reset();
        } else if (raw) {
            sqlite3_reset(raw);
            sqlite3_clear_bindings(raw);
        }
    };
    if (rc == SQLITE_OK && raw) {
        if (!bindValues(raw, values)) {
            release();
            return false;
        }
        const bool wrapped = needsOwnWriteTransaction(raw, sql);
        if (wrapped && !beginImmediate()) {
            release();
            return false;
        }
        bool succeeded = performStatementQuery(raw);
        release();
        if (wrapped)
            succeeded = endImmediate(succeeded) && succeeded;
        // A change that did not happen must not be replayed elsewhere.
        if (succeeded)
            logRERizivQuery(sql);
        return succeeded;
    }

    m_pendingFailureMessage = lastErrorMessage();
    VELL_LOG(QStringLiteral("Prepare-error #%1: %2").arg(QString::number(rc), m_pendingFailureMessage));
    if (rc != SQLITE_OK) {
        VELL_LOG(QStringLiteral("str_sql = '%1'").arg(sql));
        VELL_LOG(QStringLiteral("theStatement is NULL - because theSQLiteResult = '%1'").arg(rc));
    } else {
        VELL_LOG(QStringLiteral("theStatement is NULL"));
    }
    return false;
}

bool VellDAO::needsOwnWriteTransaction(sqlite3_stmt* statement, const QString& sql) const
{
    // A lone write in autocommit mode takes its read lock first and asks for
    // the write lock later; two connections doing that at once can deadlock,
    // and SQLite then answers "locked" without waiting. Taking the write lock
    // up front lets the busy time-out do its work instead.
    if (!m_db || !sqlite3_get_autocommit(m_db) || sqlite3_stmt_readonly(statement))
        return false;
    static const QStringList kOutsideTransactions = {
        QStringLiteral("PRAGMA"), QStringLiteral("VACUUM"), QStringLiteral("ATTACH"), QStringLiteral("DETACH"),
        QStringLiteral("BEGIN"), QStringLiteral("COMMIT"), QStringLiteral("END"), QStringLiteral("ROLLBACK"),
        QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"),
    };
    // The leading letters only: an import sends thousands of long INSERTs.
    qsizetype begin = 0;
    while (begin < sql.size() && sql.at(begin).isSpace())
        ++begin;
    qsizetype end = begin;
    while (end < sql.size() && sql.at(end).unicode() < 128 && sql.at(end).isLetter())
        ++end;
    const QString firstWord = sql.mid(begin, end - begin).toUpper();
    return !kOutsideTransactions.contains(firstWord);
}

bool VellDAO::beginImmediate()
{
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        m_pendingFailureMessage = QString::fromUtf8(message ? message : "");
        VELL_LOG(QStringLiteral("Begin-error #%1: %2").arg(QString::number(rc), m_pendingFailureMessage));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool VellDAO::endImmediate(bool commit)
{
    // A statement that failed on a full disk has already rolled it back.
    if (!commit && sqlite3_get_autocommit(m_db))
        return false;
    char* message = nullptr;
    int rc = sqlite3_exec(m_db, commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : "");
        if (commit)
            m_pendingFailureMessage = text;
        VELL_LOG(QStringLiteral("Commit-error #%1: %2").arg(QString::number(rc), text));
        sqlite3_free(message);
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

bool VellDAO::doQueryWithStatement(sqlite3_stmt* statement)
{
    std::lock_guard guard(m_mutex);
    return performStatementQuery(statement);
}

QString VellDAO::textOfColumnBytes(const char* data, int bytes)
{
    return decodeUtf8UpToZero(data, bytes);
}

bool VellDAO::stepRowsOfQuery(const QString& sql, const std::function<void(sqlite3_stmt*)>& row)
{
    std::lock_guard guard(m_mutex);
    m_theResults.clear();
    m_pendingFailureMessage.clear();
    if (!m_db) {
        VELL_LOG(QStringLiteral("ERROR fDBLink is NULL"));
        countFailure();
        return false;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &raw, nullptr);
    const StatementPtr statement(raw);
    if (rc != SQLITE_OK || !statement) {
        m_pendingFailureMessage = lastErrorMessage();
        VELL_LOG(QStringLiteral("Prepare-error #%1: %2 in '%3'").arg(QString::number(rc), m_pendingFailureMessage, sql));
        countFailure();
        return false;
    }
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
        row(raw);
    if (rc == SQLITE_DONE)
        return true;
    m_pendingFailureMessage = lastErrorMessage();
    VELL_LOG(QStringLiteral("Step-error #%1: %2 in '%3'").arg(QString::number(rc), m_pendingFailureMessage, sql));
    countFailure();
    return false;
}

QString VellDAO::fileForReadingAlongside() const
{
    std::lock_guard guard(m_mutex);
    if (!m_db || !m_openAsWriteable || m_defensive || !sqlite3_get_autocommit(m_db))
        return QString();
    // Empty for a database in memory.
    const char* file = sqlite3_db_filename(m_db, "main");
    return file ? QString::fromUtf8(file) : QString();
}

bool VellDAO::performStatementQuery(sqlite3_stmt* statement)
{
    std::lock_guard guard(m_mutex);
    if (!m_db)
        VELL_LOG(QStringLiteral("ERROR fDBLink is NULL"));
    if (!statement)
        VELL_LOG(QStringLiteral("ERROR aStatement is NULL"));
    if (!m_db)
        return false;

    m_theResults.clear();
    if (!statement) {
        if (m_loggingEnabled)
            VELL_LOG(QStringLiteral("VellDAO::doQuery(): SQLite3 Error Message: %1").arg(lastErrorMessage()));
        return false;
    }

    // The columns are read after the first step: a schema changed by another
    // connection makes the step compile the statement again, and a "SELECT *"
    // then has the new width.
    int columns = -1;
    QStringList names;

    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (columns < 0) {
            columns = sqlite3_column_count(statement);
            if (m_resultFormat == ResultRowsAsDictionaries) {
                names.reserve(columns);
                for (int column = 0; column < columns; ++column)
                    names.append(QString::fromUtf8(sqlite3_column_name(statement, column)).remove(QLatin1Char('`')));
            }
        }
        switch (m_resultFormat) {
        case ResultRowsAsArrays: {
            QVariantList row;
            row.reserve(columns);
            for (int column = 0; column < columns; ++column)
                row.append(columnValue(statement, column));
            m_theResults.append(QVariant(row));
            break;
        }
        case ResultRowsAsDictionaries: {
            QVariantMap row;
            for (int column = 0; column < columns; ++column)
                row.insert(names.at(column), columnValue(statement, column));
            m_theResults.append(QVariant(row));
            break;
        }
        case ResultSingleColumnValues:
            if (columns == 1)
                m_theResults.append(columnValue(statement, 0));
            break;
        default:
            m_theResults.append(QVariant(QVariantList()));
            break;
        }
    }
    if (rc == SQLITE_DONE)
        return true;

    // A constraint violation or a file still locked after the busy time-out:
    // the rows read so far stay, but the statement did not complete.
    m_pendingFailureMessage = lastErrorMessage();
    VELL_LOG(QStringLiteral("Step-error #%1: %2 in '%3'")
                 .arg(QString::number(rc), m_pendingFailureMessage, QString::fromUtf8(sqlite3_sql(statement))));
    return false;
}

QVariant VellDAO::columnValue(sqlite3_stmt* statement, int column) const
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QVariant(decodeUtf8UpToZero(text, sqlite3_column_bytes(statement, column)));
    }
    case SQLITE_BLOB: {
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return QVariant(decodeUtf8UpToZero(blob, sqlite3_column_bytes(statement, column)));
    }
    default:
        return QVariant(emptyText());
    }
}

quint64 VellDAO::lastInsertID() const
{
    std::lock_guard guard(m_mutex);
    return m_db ? static_cast<quint64>(sqlite3_last_insert_rowid(m_db)) : 0;
}

std::optional<VellDAO::ReadStamp> VellDAO::readStamp() const
{
    std::lock_guard guard(m_mutex);
    if (!m_db || sqlite3_get_autocommit(m_db))
        return std::nullopt;
    ReadStamp stamp;
    stamp.connection = m_db;
    stamp.changes = sqlite3_total_changes64(m_db);
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_DATA_VERSION, &stamp.dataVersion) != SQLITE_OK)
        return std::nullopt;
    return stamp;
}

int VellDAO::fetchTotalFound() const
{
    return static_cast<int>(m_theResults.size());
}

void VellDAO::emptyResultsArray()
{
    m_theResults.clear();
}

QString VellDAO::escape_str(const QString& text)
{
    if (text.isNull())
        return emptyText();
    QString escaped = text;
    // A zero character would end the statement text inside the literal.
    escaped.remove(QChar(0));
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return escaped;
}

QString VellDAO::lastErrorMessage() const
{
    std::lock_guard guard(m_mutex);
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

// ---------------------------------------------------------------------------
// Whole-file operations

bool VellDAO::deleteDatabase(const QString& fileName)
{
    const QString path = fullyQualifiedPathForDatabase(fileName);
    if (!QFileInfo::exists(path)) {
        if (m_loggingEnabled)
            VELL_LOG(QStringLiteral("VellDAO::deleteDatabase(%1) does not exist").arg(fileName));
        return true;
    }
    const bool removed = QFile::remove(path);
    // A journal left behind would be rolled into the next database made at this path.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    if (m_loggingEnabled) {
        VELL_LOG(removed ? QStringLiteral("VellDAO::deleteDatabase(%1) sucessfully deleted at: %2").arg(fileName, path)
                         : QStringLiteral("VellDAO::deleteDatabase(%1) failed delete of at: %2").arg(fileName, path));
    }
    return true;
}

bool VellDAO::tableDoesExistInDatabase(const QString& table, const QString& fileName)
{
    std::lock_guard guard(m_mutex);
    if (!databaseDoesExist(fileName))
        return false;

    const QString savedName = m_databaseName;
    const QString savedPath = m_databasePath;
    const bool savedWriteable = m_openAsWriteable;

    const QString path = fullyQualifiedPathForDatabase(fileName);
    m_databaseName = QFileInfo(path).fileName();
    m_databasePath = path;
    m_openAsWriteable = true;
    // A connection that is already open is used as it is, whatever file it holds.
    const bool openedHere = !m_db && openDatabaseForQuery();

    doQueryAndFetchResultsAs(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='%1'").arg(escape_str(table)),
                             ResultSingleColumnValues);
    const bool found = !m_theResults.isEmpty();

    m_databaseName = savedName;
    m_databasePath = savedPath;
    m_openAsWriteable = savedWriteable;
    if (openedHere)
        closeDatabaseAfterQuery();
    return found;
}

// ---------------------------------------------------------------------------
// Query log

void VellDAO::logRERizivQuery(const QString& sql)
{
    if (!m_actionsDelegate || sql.isEmpty() || m_databaseName != QLatin1String(kMainDatabaseName))
        return;
    if (!sql.startsWith(QLatin1String("UPDATE")) && !sql.startsWith(QLatin1String("INSERT"))
        && !sql.startsWith(QLatin1String("DELETE")))
        return;

    configQueryLoggingAccountName();
    if (m_cvcQueryLogAccountName.isEmpty())
        return;

    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList words = QString(sql).remove(QLatin1Char('`')).split(whiteSpace, Qt::SkipEmptyParts);
    const QString table = words.value(sql.startsWith(QLatin1String("UPDATE")) ? 1 : 2);
    if (table.isEmpty() || table.startsWith(QLatin1String("AttachedDB")))
        return;

    // Four fractional digits, as the log's readers expect.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QLatin1Char('0');
    writeRERizivQuery(QStringLiteral("/* %1 UTC */ %2\n").arg(stamp, sql));
}

void VellDAO::configQueryLoggingAccountName()
{
    m_cvcQueryLogAccountName.clear();
    if (m_actionsDelegate)
        m_cvcQueryLogAccountName = m_actionsDelegate->objectForAction(QLatin1String(kQueryLoggingAccountAction)).toString();
}

QString VellDAO::cvcQueryLogPath() const
{
    if (m_cvcQueryLogAccountName.isEmpty())
        return QString();
    // The account name becomes a folder name: one plain name, never a path.
    if (!isPlainName(m_cvcQueryLogAccountName)) {
        VELL_LOG(QStringLiteral("query log account '%1' is not a plain folder name").arg(m_cvcQueryLogAccountName));
        return QString();
    }
    const QString folder = m_cvcQueryLogFilePath + QLatin1Char('/') + m_cvcQueryLogAccountName;
    StandardFolders::ensureFolder(folder);
    return folder + QLatin1Char('/') + QLatin1String(kQueryLogFileName);
}

// Appended on the caller's thread while the connection is held, so entries
// keep the order of their statements.
void VellDAO::writeRERizivQuery(const QString& entry) const
{
    if (entry.isEmpty() || m_cvcQueryLogFilePath.isEmpty() || m_cvcQueryLogAccountName.isEmpty())
        return;
    const QString path = cvcQueryLogPath();
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        VELL_LOG(QStringLiteral("could not append to %1: %2").arg(path, file.errorString()));
        return;
    }
    file.write(entry.toUtf8());
}

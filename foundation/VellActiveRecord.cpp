// Lifecycle, row load and save, single-column writers, escaping and batches
// of the record base.

#include "VellActiveRecord.h"

#include "VellDAO.h"
#include "VellUtilsText.h"

#include "Log.h"
#include "NotificationCenter.h"
#include "UserDefaults.h"

#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

namespace {

QString keyText(qint64 value)
{
    return QString::number(value);
}

// The text a value's quoted literal stores: empty for a non-text and for the
// null spellings "(null)", "<nil>", "<null>", "NULL" and "nil"; zero
// characters removed.
QString storedText(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return QString(QLatin1String(""));
    QString text = value.toString();
    static const QStringList nullSpellings = {QStringLiteral("(null)"), QStringLiteral("<nil>"),
                                              QStringLiteral("<null>"), QStringLiteral("NULL"),
                                              QStringLiteral("nil")};
    if (text.isEmpty() || nullSpellings.contains(text))
        return QString(QLatin1String(""));
    return text.remove(QChar(0));
}

} // namespace

VellActiveRecord::VellActiveRecord()
    : m_myDao(std::make_shared<VellDAO>())
{
}

VellActiveRecord::~VellActiveRecord()
{
    stopObservingNotifications();
    // The DAO closes its connection without a checkpoint; an open batch is
    // rolled back by SQLite on close.
    m_myDao.reset();
}

// ---------------------------------------------------------------------------
// Construction and connection

void VellActiveRecord::shareConnectionOf(const VellActiveRecord& other)
{
    if (other.m_myDao == m_myDao)
        return;
    if (m_batchDepth > 0) {
        VELL_LOG(QStringLiteral("'%1' keeps its connection: a batch is open on it").arg(m_myTableName));
        return;
    }
    m_myDao = other.m_myDao;
}

void VellActiveRecord::init()
{
    if (m_initialised) {
        VELL_LOG(QStringLiteral("record of table '%1' initialised twice").arg(m_myTableName));
        return;
    }
    m_initialised = true;
    wakeFromInit();
}

void VellActiveRecord::initWithDatabasePath(const QString& path)
{
    m_myDatabasePath = path;
    init();
}

void VellActiveRecord::wakeFromInit()
{
    wakeMyDAO();
}

void VellActiveRecord::wakeMyDAO()
{
    // No build of this product is a beta build.
    m_isBetaBuild = false;
    if (!m_myDatabasePath.isEmpty()) {
        m_myDao->setDatabasePath(m_myDatabasePath);
        m_myDatabaseName = QFileInfo(m_myDatabasePath).fileName();
    }
    observeRestoreNotifications();
}

void VellActiveRecord::wakeTable(const QString& tableName, const QString& createTableSql,
                                 ConnectionSettings settings)
{
    if (m_myDatabasePath.isEmpty())
        m_myDatabaseName = QString::fromLatin1(VellDAO::kMainDatabaseName);
    m_myTableName = tableName;
    m_myDao->setLoggingEnabled(UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("loggingEnabled")));
    openMyDatabase();
    m_connectionSettings = settings;
    applyConnectionSettings();
    if (!createTableSql.isEmpty())
        doQuery(createTableSql);
}

bool VellActiveRecord::openMyDatabase()
{
    if (!m_myDatabasePath.isEmpty())
        return m_myDao->openDatabaseAtPath(m_myDatabasePath);
    return m_myDao->openDatabase(m_myDatabaseName);
}

void VellActiveRecord::closeMyDatabase()
{
    const QString path = m_myDao->databasePath();
    if (!path.isEmpty() && !path.endsWith(QLatin1String("resources.sql")) && m_myDao->openAsWriteable()
        && m_myDao->isOpen())
        flushDatabase();
    m_myDao->closeDatabase();
}

void VellActiveRecord::doPragmaSetQueries()
{
    const QString path = m_myDao->databasePath();
    if (path.isEmpty())
        return;
    m_pragmasApplied = true;
    doQuery(QStringLiteral("PRAGMA temp_store=MEMORY"));
    doQuery(QStringLiteral("PRAGMA synchronous=FULL"));
    if (path.endsWith(QLatin1String("resources.sql")))
        doQuery(QStringLiteral("PRAGMA journal_mode=DELETE"));
    else
        doQuery(QStringLiteral("PRAGMA journal_mode=WAL"));
}

void VellActiveRecord::flushDatabase()
{
    m_myDao->doQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

bool VellActiveRecord::isDatabaseInAppSupport() const
{
    return m_myDatabaseName == QLatin1String(VellDAO::kMainDatabaseName);
}

void VellActiveRecord::closeUserData()
{
    if (!m_myDao || !isDatabaseInAppSupport() || m_myDao->databasePath().isEmpty())
        return;
    closeMyDatabase();
    if (m_dologging)
        VELL_LOG(QStringLiteral("self.myTableName    = '%1'").arg(m_myTableName));
}

void VellActiveRecord::openUserData()
{
    if (!m_myDao || !isDatabaseInAppSupport() || !m_myDao->databasePath().isEmpty())
        return;
    reopenMyDatabase();
    if (m_dologging)
        VELL_LOG(QStringLiteral("self.myTableName    = '%1'").arg(m_myTableName));
}

void VellActiveRecord::reopenMyDatabase()
{
    openMyDatabase();
    // The per-connection settings belong to the connection, not the file.
    if (m_pragmasApplied)
        doPragmaSetQueries();
    else
        applyConnectionSettings();
}

void VellActiveRecord::applyConnectionSettings()
{
    switch (m_connectionSettings) {
    case ConnectionSettings::SQLiteDefaults:
        break;
    case ConnectionSettings::Applied:
        doPragmaSetQueries();
        break;
    case ConnectionSettings::RebuildableData:
        doQuery(QStringLiteral("PRAGMA journal_mode=WAL"));
        doQuery(QStringLiteral("PRAGMA synchronous=NORMAL"));
        break;
    }
}

void VellActiveRecord::setDaoActionsDelegate(ActionsDelegate* delegate)
{
    if (m_myDao)
        m_myDao->setActionsDelegate(delegate);
}

void VellActiveRecord::observeRestoreNotifications()
{
    if (!m_observerTokens.isEmpty())
        return;
    NotificationCenter& center = NotificationCenter::defaultCenter();
    m_observerTokens << center.addObserver(QString::fromLatin1(kRestoreWillBegin), [this] { closeUserData(); });
    m_observerTokens << center.addObserver(QString::fromLatin1(kRestoreDidEnd), [this] { openUserData(); });
}

void VellActiveRecord::stopObservingNotifications()
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (quint64 token : std::as_const(m_observerTokens))
        center.removeObserver(token);
    m_observerTokens.clear();
}

// ---------------------------------------------------------------------------
// Statements

bool VellActiveRecord::runStatement(const QString& sql, const QVariantList* values, qint64 shape, bool fetch)
{
    if (m_batchDepth > 0 && m_batchFailed) {
        VELL_LOG(QStringLiteral("statement skipped, its batch already failed: %1").arg(sql));
        m_myDao->emptyResultsArray();
        return false;
    }
    const bool ok = values ? m_myDao->doQueryWithValuesAndFetchResultsAs(sql, *values, shape)
                    : fetch ? m_myDao->doQueryAndFetchResultsAs(sql, shape)
                            : m_myDao->doQuery(sql);
    if (!ok && m_batchDepth > 0)
        m_batchFailed = true;
    return ok;
}

bool VellActiveRecord::doQueryAndFetchResultsAs(const QString& sql, qint64 shape)
{
    return runStatement(sql, nullptr, shape, true);
}

bool VellActiveRecord::doQueryWithValuesAndFetchResultsAs(const QString& sql, const QVariantList& values, qint64 shape)
{
    return runStatement(sql, &values, shape, true);
}

bool VellActiveRecord::doQuery(const QString& sql)
{
    return runStatement(sql, nullptr, m_myDao->resultFormat(), false);
}

qint64 VellActiveRecord::lastInsertID() const
{
    return static_cast<qint64>(m_myDao->lastInsertID());
}

// ---------------------------------------------------------------------------
// Transactions

bool VellActiveRecord::beginTransaction()
{
    if (m_batchDepth++ > 0)
        return !m_batchFailed;
    m_batchFailed = false;
    // Inside a transaction that is not this batch's own (a read snapshot, or
    // a batch of another record on the same connection) the batch is a
    // savepoint, which commits or rolls back its own statements only.
    m_batchIsSavepoint = m_myDao->heldTransactions() > 0 && !isConnectionInAutocommit();
    if (!m_myDao->doQuery(m_batchIsSavepoint ? QStringLiteral("SAVEPOINT vell_batch")
                                             : QStringLiteral("BEGIN IMMEDIATE TRANSACTION;"))) {
        VELL_LOG(QStringLiteral("could not begin a batch on '%1'; its statements are skipped").arg(m_myTableName));
        m_batchFailed = true;
        return false;
    }
    m_myDao->holdTransaction();
    m_batchHeld = true;
    return true;
}

bool VellActiveRecord::endTransaction()
{
    if (m_batchDepth == 0) {
        VELL_LOG(QStringLiteral("no batch to end on '%1'").arg(m_myTableName));
        return false;
    }
    if (--m_batchDepth > 0)
        return !m_batchFailed;
    if (m_batchHeld) {
        m_batchHeld = false;
        m_myDao->releaseTransaction();
    }
    if (m_batchFailed) {
        rollbackTransaction();
        VELL_LOG(QStringLiteral("batch on '%1' rolled back: a statement failed").arg(m_myTableName));
        m_batchFailed = false;
        return false;
    }
    if (!m_myDao->doQuery(m_batchIsSavepoint ? QStringLiteral("RELEASE vell_batch") : QStringLiteral("COMMIT;"))) {
        rollbackTransaction();
        VELL_LOG(QStringLiteral("batch on '%1' rolled back: COMMIT failed").arg(m_myTableName));
        return false;
    }
    return true;
}

void VellActiveRecord::rollbackTransaction()
{
    if (isConnectionInAutocommit())
        return;
    if (m_batchIsSavepoint) {
        m_myDao->doQuery(QStringLiteral("ROLLBACK TO vell_batch"));
        m_myDao->doQuery(QStringLiteral("RELEASE vell_batch"));
    } else {
        m_myDao->doQuery(QStringLiteral("ROLLBACK;"));
    }
}

bool VellActiveRecord::isConnectionInAutocommit() const
{
    auto guard = m_myDao->lock();
    return !m_myDao->handle() || sqlite3_get_autocommit(m_myDao->handle()) != 0;
}

bool VellActiveRecord::beginReadSnapshot()
{
    if (m_inReadSnapshot || !m_myDao->isOpen() || !isConnectionInAutocommit())
        return false;
    m_inReadSnapshot = m_myDao->doQuery(QStringLiteral("BEGIN DEFERRED TRANSACTION"));
    if (m_inReadSnapshot)
        m_myDao->holdTransaction();
    return m_inReadSnapshot;
}

bool VellActiveRecord::endReadSnapshot()
{
    if (!m_inReadSnapshot)
        return false;
    m_inReadSnapshot = false;
    m_myDao->releaseTransaction();
    if (isConnectionInAutocommit())
        return true;
    if (m_myDao->doQuery(QStringLiteral("COMMIT")))
        return true;
    VELL_LOG(QStringLiteral("the writes on '%1' during a read snapshot are rolled back: %2")
                 .arg(m_myTableName, m_myDao->lastFailureMessage()));
    m_myDao->doQuery(QStringLiteral("ROLLBACK"));
    return false;
}

// ---------------------------------------------------------------------------
// Row loading

void VellActiveRecord::open(qint64 pk)
{
    // The key is bound, so the statement is compiled once per table.
    doQueryWithValuesAndFetchResultsAs(QStringLiteral("SELECT * FROM `%1` WHERE `pk` = ? LIMIT 1").arg(m_myTableName),
                                       {pk}, ResultRowsAsArrays);
    loadFromResults();
}

void VellActiveRecord::openWithIntegerID(qint64 pk)
{
    open(pk);
}

void VellActiveRecord::openWhere(const QString& clause)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT * FROM `%1` %2").arg(m_myTableName, clause), ResultRowsAsArrays);
    loadFromResults();
}

void VellActiveRecord::loadFromResults()
{
    if (m_myDao->theResults().isEmpty())
        nuInstance();
    else
        loadAfterOpen();
}

void VellActiveRecord::loadAfterOpen()
{
    const QVariantList row = currentRow();
    if (m_myDao->theResults().isEmpty()) {
        m_pk = 0;
        m_userSort = 0;
    } else {
        if (!row.isEmpty())
            m_pk = row.at(0).toLongLong();
        if (row.size() > 1)
            m_userSort = row.at(1).toLongLong();
    }
    loadFieldMembers();
}

QVariantList VellActiveRecord::currentRow() const
{
    const QVariantList& results = m_myDao->theResults();
    if (results.isEmpty())
        return {};
    return results.first().toList();
}

QString VellActiveRecord::stringAt(const QVariantList& row, int index)
{
    return index < row.size() ? row.at(index).toString() : QString();
}

qint64 VellActiveRecord::integerAt(const QVariantList& row, int index)
{
    return index < row.size() ? row.at(index).toLongLong() : 0;
}

double VellActiveRecord::doubleAt(const QVariantList& row, int index)
{
    return index < row.size() ? row.at(index).toDouble() : 0.0;
}

bool VellActiveRecord::boolAt(const QVariantList& row, int index)
{
    return index < row.size() && boolFromNumber(row.at(index));
}

// ---------------------------------------------------------------------------
// Hooks with base behaviour

bool VellActiveRecord::needsDataUpgrade()
{
    return false;
}

void VellActiveRecord::upgradeAllData() {}

void VellActiveRecord::loadFieldMembers() {}

void VellActiveRecord::nuInstance()
{
    m_pk = 0;
    m_userSort = 0;
}

void VellActiveRecord::useProjectIDUUID(qint64 projectID, const QString& projectUUID)
{
    Q_UNUSED(projectID);
    Q_UNUSED(projectUUID);
}

void VellActiveRecord::save() {}

bool VellActiveRecord::saveRowValues(const QStringList& columns, const QVariantList& values)
{
    if (columns.size() != values.size()) {
        VELL_LOG(QStringLiteral("'%1': %2 columns but %3 values").arg(m_myTableName).arg(columns.size()).arg(values.size()));
        return false;
    }
    // The values are bound as the texts their literals would spell, so a
    // row is stored exactly as before, and each table's statement text is
    // the same for every row and compiled once.
    QVariantList texts;
    texts.reserve(columns.size() + 1);
    for (const QVariant& value : values)
        texts << sqlLiteralText(value);
    // A table class saves the same columns every time: the statement texts
    // are made once for them.
    SavedStatements& saved = m_savedStatements;
    if (saved.table != m_myTableName || saved.columns != columns) {
        saved.table = m_myTableName;
        saved.columns = columns;
        QStringList assignments;
        QStringList names;
        QStringList parameters;
        for (const QString& column : columns) {
            assignments << QStringLiteral("`%1` = ?").arg(column);
            names << QLatin1Char('`') + column + QLatin1Char('`');
            parameters << QStringLiteral("?");
        }
        saved.update = QStringLiteral("UPDATE `%1` SET %2 WHERE `pk` = ?")
                           .arg(m_myTableName, assignments.join(QLatin1String(", ")));
        saved.insert = columns.isEmpty()
            ? QStringLiteral("INSERT INTO `%1` DEFAULT VALUES").arg(m_myTableName)
            : QStringLiteral("INSERT INTO `%1` (%2) VALUES (%3)")
                  .arg(m_myTableName, names.join(QLatin1String(", ")), parameters.join(QLatin1String(", ")));
    }
    if (m_pk != 0) {
        if (columns.isEmpty())
            return true;
        texts << keyText(m_pk);
        return runStatement(saved.update, &texts, m_myDao->resultFormat(), false);
    }
    const QString& sql = saved.insert;
    // The last insert id of a failed insert is another row's: never adopt it.
    if (!runStatement(sql, &texts, m_myDao->resultFormat(), false)) {
        VELL_LOG(QStringLiteral("insert into '%1' failed; the row stays unsaved").arg(m_myTableName));
        m_pk = 0;
        return false;
    }
    m_pk = lastInsertID();
    return true;
}

// ---------------------------------------------------------------------------
// Conversions and escaping

bool VellActiveRecord::boolFromNumber(const QVariant& value)
{
    return value.toLongLong() != 0;
}

QString VellActiveRecord::escape_str(const QVariant& value)
{
    return VellDAO::escape_str(storedText(value));
}

QString VellActiveRecord::sqlLiteralText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::ULong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return VellUtils::shortestNumberText(value.toDouble());
    default:
        return storedText(value);
    }
}

QString VellActiveRecord::likeEscaped(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

QString VellActiveRecord::sqlLiteral(const QVariant& value)
{
    return QLatin1Char('\'') + QString(sqlLiteralText(value)).replace(QLatin1Char('\''), QLatin1String("''"))
        + QLatin1Char('\'');
}

// ---------------------------------------------------------------------------
// Single-column writers and reads

void VellActiveRecord::saveStringToTableFieldForRecordWithID(const QString& text, const QString& column, qint64 pk)
{
    const QString value = escape_str(text);
    // IS NOT, unlike !=, is also true for a NULL cell, so that cell is written.
    doQuery(QStringLiteral("UPDATE %1 SET `%2` = '%3' WHERE `pk` = '%4' AND `%2` IS NOT '%3'")
                .arg(m_myTableName, column, value, keyText(pk)));
}

void VellActiveRecord::saveStringToTableFieldForRecordWithID(const QString& text, const QString& table,
                                                             const QString& column, qint64 pk)
{
    const QString value = escape_str(text);
    doQuery(QStringLiteral("UPDATE %1 SET `%2` = '%3' WHERE `pk` = '%4' AND `%5` IS NOT '%3'")
                .arg(escape_str(table), escape_str(column), value, keyText(pk), column));
}

void VellActiveRecord::saveIntegerToTableFieldForRecordWithID(qint64 value, const QString& column, qint64 pk)
{
    doQuery(QStringLiteral("UPDATE %1 SET `%2` = '%3' WHERE `pk` = '%4' AND `%2` IS NOT '%3'")
                .arg(m_myTableName, column, QString::number(value), keyText(pk)));
}

void VellActiveRecord::saveDoubleToTableFieldForRecordWithID(double value, const QString& column, qint64 pk)
{
    doQuery(QStringLiteral("UPDATE %1 SET `%2` = '%3' WHERE `pk` = '%4'")
                .arg(m_myTableName, column, QString::number(value, 'f', 6), keyText(pk)));
}

void VellActiveRecord::saveFloatToTableFieldForRecordWithID(double value, const QString& column, qint64 pk)
{
    saveDoubleToTableFieldForRecordWithID(value, column, pk);
}

void VellActiveRecord::saveBooleanToTableFieldForRecordWithID(bool value, const QString& column, qint64 pk)
{
    saveIntegerToTableFieldForRecordWithID(integerFromBoolean(value), column, pk);
}

void VellActiveRecord::saveNewIDForRecordWithID(qint64 newPk, qint64 oldPk)
{
    if (newPk == oldPk)
        return;
    doQuery(QStringLiteral("UPDATE %1 SET `pk` = '%2' WHERE `pk` = '%3'")
                .arg(m_myTableName, keyText(newPk), keyText(oldPk)));
}

QVariant VellActiveRecord::valueFromColumnForRecordWithID(const QString& column, qint64 pk)
{
    if (pk <= 0 || column.isEmpty())
        return QString(QLatin1String(""));
    // The key is bound as the quoted text it stood for in the statement, so
    // the statement is compiled once per column.
    doQueryWithValuesAndFetchResultsAs(QStringLiteral("SELECT `%1` FROM %2 WHERE `pk` = ? LIMIT 1").arg(column, m_myTableName),
                                       {keyText(pk)}, ResultSingleColumnValues);
    const QVariantList& results = m_myDao->theResults();
    return results.size() == 1 ? results.first() : QVariant(QString(QLatin1String("")));
}

QString VellActiveRecord::uuidForProjectID(qint64 projectID)
{
    if (projectID <= 0)
        return QString(QLatin1String(""));
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `project_uuid` FROM `projects` WHERE `pk` = '%1' LIMIT 1").arg(keyText(projectID)),
        ResultSingleColumnValues);
    const QVariantList& results = m_myDao->theResults();
    return results.size() == 1 ? results.first().toString() : QString(QLatin1String(""));
}

QString VellActiveRecord::uuidForShotID(qint64 shotID)
{
    if (shotID <= 0)
        return QString(QLatin1String(""));
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `shot_uuid` FROM `shots` WHERE `pk` = '%1' LIMIT 1").arg(keyText(shotID)),
        ResultSingleColumnValues);
    const QVariantList& results = m_myDao->theResults();
    return results.size() == 1 ? results.first().toString() : QString(QLatin1String(""));
}

QString VellActiveRecord::stringWithNewUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

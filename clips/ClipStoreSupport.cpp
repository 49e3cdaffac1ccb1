#include "ClipStoreSupport.h"

#include "VellDAO.h"
#include "VellUtilsText.h"

#include "Log.h"

#include <sqlite3.h>

#include <QSet>
#include <QVarLengthArray>

#include <limits>

namespace ClipStoreSupport {

namespace {

// The literal text of a value in UTF-8. A text longer than every spelling
// of null and without a NUL character is its own literal; anything else is
// left to sqlLiteralText.
QByteArray literalUtf8(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        return VellUtils::shortestNumberBytes(*static_cast<const double*>(value.constData()));
    if (value.typeId() == QMetaType::QString) {
        const QString& text = *static_cast<const QString*>(value.constData());
        if (text.size() > 6 && !text.contains(QChar(0)))
            return text.toUtf8();
    }
    return VellActiveRecord::sqlLiteralText(value).toUtf8();
}

bool isIntegerValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return true;
    default:
        return false;
    }
}

} // namespace

void BoundStatement::Finalizer::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

BoundStatement::BoundStatement(const QString& sql)
    : m_sql(sql.toUtf8())
{
}

BoundStatement::~BoundStatement() = default;

QString BoundStatement::insertSql(const QString& table, const QStringList& columns, int rows)
{
    QStringList names;
    QStringList parameters;
    for (const QString& column : columns) {
        names << QLatin1Char('`') + column + QLatin1Char('`');
        parameters << QStringLiteral("?");
    }
    const QString row = QLatin1Char('(') + parameters.join(QLatin1String(", ")) + QLatin1Char(')');
    return QStringLiteral("INSERT INTO `%1` (%2) VALUES %3")
        .arg(table, names.join(QLatin1String(", ")), QStringList(qMax(rows, 1), row).join(QLatin1String(", ")));
}

void BoundStatement::noteFailure(const QString& message)
{
    VELL_LOG(QStringLiteral("'%1' failed: %2").arg(QString::fromUtf8(m_sql), message));
    if (m_firstFailure.isEmpty())
        m_firstFailure = message.isEmpty() ? QStringLiteral("a row could not be written") : message;
}

bool BoundStatement::prepare(VellActiveRecord& record)
{
    m_statement.reset();
    m_connection = record.myDao()->handle();
    sqlite3_stmt* statement = nullptr;
    const int rc = m_connection
        ? sqlite3_prepare_v2(m_connection, m_sql.constData(), int(m_sql.size()), &statement, nullptr)
        : SQLITE_MISUSE;
    m_statement.reset(statement);
    if (rc == SQLITE_OK && m_statement)
        return true;
    noteFailure(m_connection ? record.myDao()->lastErrorMessage() : QStringLiteral("the file is not open"));
    m_statement.reset();
    m_connection = nullptr;
    return false;
}

bool BoundStatement::run(VellActiveRecord& record, const QVariantList& values)
{
    const auto lock = record.myDao()->lock();
    if ((!m_statement || m_connection != record.myDao()->handle()) && !prepare(record))
        return false;
    sqlite3_stmt* statement = m_statement.get();
    if (sqlite3_bind_parameter_count(statement) != values.size()) {
        noteFailure(QStringLiteral("%1 values for %2 parameters")
                        .arg(values.size())
                        .arg(sqlite3_bind_parameter_count(statement)));
        return false;
    }
    // The texts stay here until the row is stored, so SQLite reads them
    // where they are instead of copying each.
    QVarLengthArray<QByteArray, 8> texts;
    texts.reserve(values.size());
    int rc = SQLITE_OK;
    for (int index = 0; index < int(values.size()) && rc == SQLITE_OK; ++index) {
        const QVariant& value = values.at(index);
        if (isIntegerValue(value)) {
            rc = sqlite3_bind_int64(statement, index + 1, value.typeId() == QMetaType::Bool ? qint64(value.toBool())
                                                                                                : value.toLongLong());
        } else {
            texts.append(literalUtf8(value));
            rc = sqlite3_bind_text(statement, index + 1, texts.last().constData(), int(texts.last().size()),
                                   SQLITE_STATIC);
        }
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    const bool done = rc == SQLITE_DONE;
    if (!done)
        noteFailure(record.myDao()->lastErrorMessage());
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return done;
}

RowInserter::RowInserter(const QString& table, const QStringList& columns, qint64 firstKey, int rowsPerStatement)
    : m_statement(BoundStatement::insertSql(table, QStringList{QStringLiteral("pk")} + columns))
    , m_rowsPerStatement(qMax(rowsPerStatement, 1))
    , m_valuesPerRow(columns.size() + 1)
    , m_nextKey(firstKey)
{
    if (m_rowsPerStatement > 1) {
        m_manyStatement = std::make_unique<BoundStatement>(
            BoundStatement::insertSql(table, QStringList{QStringLiteral("pk")} + columns, m_rowsPerStatement));
        m_waiting.reserve(m_valuesPerRow * m_rowsPerStatement);
    }
}

RowInserter::~RowInserter() = default;

qint64 RowInserter::insert(VellActiveRecord& record, const QVariantList& values)
{
    if (!m_keysLeft || m_nextKey <= 0) {
        m_statement.noteFailure(QStringLiteral("no key is left for a new row"));
        return 0;
    }
    if (values.size() + 1 != m_valuesPerRow) {
        m_statement.noteFailure(QStringLiteral("%1 values for a row of %2").arg(values.size()).arg(m_valuesPerRow - 1));
        return 0;
    }
    const qint64 key = m_nextKey;
    m_waiting << key;
    m_waiting << values;
    if (m_rowsPerStatement == 1) {
        const bool stored = m_statement.run(record, m_waiting);
        m_waiting.clear();
        if (!stored)
            return 0;
    } else if (m_waiting.size() == m_valuesPerRow * m_rowsPerStatement) {
        m_manyStatement->run(record, m_waiting);
        m_waiting.clear();
    }
    if (key == std::numeric_limits<qint64>::max())
        m_keysLeft = false;
    else
        ++m_nextKey;
    return key;
}

bool RowInserter::writeWaitingRows(VellActiveRecord& record)
{
    if (m_waiting.isEmpty())
        return true;
    bool stored = true;
    for (qsizetype at = 0; at < m_waiting.size(); at += m_valuesPerRow)
        stored = m_statement.run(record, m_waiting.mid(at, m_valuesPerRow)) && stored;
    m_waiting.clear();
    return stored;
}

QString RowInserter::firstFailure() const
{
    const QString failure = m_statement.firstFailure();
    return failure.isEmpty() && m_manyStatement ? m_manyStatement->firstFailure() : failure;
}

void addIndexes(VellActiveRecord& record, const QString& table, const QStringList& columns)
{
    record.beginTransaction();
    for (const QString& column : columns)
        record.addIndexToTableForFieldNamed(table, column);
    record.endTransaction();
}

QStringList dropIndexesOfTable(VellActiveRecord& record, const QString& table)
{
    return dropIndexesOfTableExcept(record, table, {});
}

QStringList dropIndexesOfTableExcept(VellActiveRecord& record, const QString& table, const QStringList& keptNames)
{
    if (!record.doQueryWithValuesAndFetchResultsAs(
            QStringLiteral("SELECT `name`, `sql` FROM `sqlite_master` WHERE `type` = 'index' AND `tbl_name` = ? "
                           "AND `sql` IS NOT NULL ORDER BY `rowid`"),
            {table}, ResultRowsAsArrays))
        return {};
    const QVariantList rows = record.myDao()->theResults();
    QStringList statements;
    for (const QVariant& row : rows) {
        const QVariantList cells = row.toList();
        const QString name = cells.value(0).toString();
        if (keptNames.contains(name))
            continue;
        if (!record.doQuery(QStringLiteral("DROP INDEX \"%1\"").arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")))))
            break;
        statements << cells.value(1).toString();
    }
    return statements;
}

bool remakeIndexes(VellActiveRecord& record, const QStringList& createStatements)
{
    bool allMade = true;
    for (const QString& statement : createStatements)
        allMade = record.doQuery(statement) && allMade;
    return allMade;
}

QList<qint64> keysOf(const QVariantList& ids)
{
    QList<qint64> keys;
    keys.reserve(ids.size());
    for (const QVariant& id : ids)
        keys << id.toLongLong();
    return keys;
}

QVariantList keysInOrderOf(const QVariantList& ids, const QVariantList& allowed)
{
    const QList<qint64> allowedKeys = keysOf(allowed);
    const QSet<qint64> allowedSet(allowedKeys.cbegin(), allowedKeys.cend());
    QVariantList result;
    for (const QVariant& id : ids) {
        if (allowedSet.contains(id.toLongLong()))
            result << QVariant(id.toLongLong());
    }
    return result;
}

double firstDoubleResult(VellActiveRecord& record)
{
    const QVariantList& results = record.myDao()->theResults();
    if (results.isEmpty())
        return 0;
    const QVariant& first = results.first();
    return first.typeId() == QMetaType::QVariantList ? first.toList().value(0).toDouble() : first.toDouble();
}

} // namespace ClipStoreSupport

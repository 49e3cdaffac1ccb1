#include "ClipStoreSupport.h"

#include "SerialWorker.h"
#include "VellDAO.h"
#include "VellUtilsText.h"

#include "Log.h"

#include <sqlite3.h>

#include <QSet>
#include <QVarLengthArray>

#include <bit>
#include <limits>

namespace ClipStoreSupport {

namespace {

// Statements of many rows that may wait for their thread: enough to ride
// out a slow one, few enough that their rows take little memory.
constexpr int kMostStatementsWaitingApart = 8;

// The spellings of null that a value's literal text stores as empty.
bool isNullSpelling(const QString& text)
{
    static const QStringList spellings = {QStringLiteral("(null)"), QStringLiteral("<nil>"), QStringLiteral("<null>"),
                                          QStringLiteral("NULL"), QStringLiteral("nil")};
    if (text.size() < 3 || text.size() > 6)
        return false;
    const char16_t first = text.front().unicode();
    return (first == u'(' || first == u'<' || first == u'N' || first == u'n') && spellings.contains(text);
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

BoundStatement::BoundStatement(const QString& sql)
    : m_statement(sql.toUtf8().toStdString())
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
    VELL_LOG(QStringLiteral("'%1' failed: %2").arg(QString::fromStdString(m_statement.sql()), message));
    if (m_firstFailure.isEmpty())
        m_firstFailure = message.isEmpty() ? QStringLiteral("a row could not be written") : message;
}

sqlite3_stmt* BoundStatement::compiled(VellActiveRecord& record)
{
    sqlite3* db = record.myDao()->handle();
    if (sqlite3_stmt* statement = m_statement.on(db))
        return statement;
    noteFailure(db ? record.myDao()->lastErrorMessage() : QStringLiteral("the file is not open"));
    return nullptr;
}

bool BoundStatement::run(VellActiveRecord& record, const QVariantList& values)
{
    SpelledValues spelled;
    for (const QVariant& value : values)
        spelled.append(value);
    return run(record, spelled, 0, spelled.size());
}

bool BoundStatement::run(VellActiveRecord& record, const SpelledValues& values, qsizetype first, qsizetype count)
{
    const auto lock = record.myDao()->lock();
    sqlite3_stmt* statement = compiled(record);
    if (!statement)
        return false;
    if (sqlite3_bind_parameter_count(statement) != count) {
        noteFailure(QStringLiteral("%1 values for %2 parameters").arg(count).arg(sqlite3_bind_parameter_count(statement)));
        return false;
    }
    int rc = values.bind(statement, first, count, m_realTexts);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement);
    const bool done = rc == SQLITE_DONE;
    if (!done)
        noteFailure(record.myDao()->lastErrorMessage());
    sqlite3_reset(statement);
    // The texts were bound where they lie, which may change after this.
    sqlite3_clear_bindings(statement);
    return done;
}

void SpelledValues::appendInteger(qint64 value)
{
    m_values.append(Value{value, kInteger, 0});
}

void SpelledValues::append(const QVariant& value)
{
    m_values.append(spelled(value));
}

void SpelledValues::replace(qsizetype index, const QVariant& value)
{
    m_values[index] = spelled(value);
}

void SpelledValues::appendDouble(double value)
{
    m_values.append(spelledDouble(value));
}

void SpelledValues::appendString(const QString& text)
{
    m_values.append(spelledString(text));
}

void SpelledValues::appendUtf8(QByteArrayView text)
{
    const qsizetype offset = m_bytes.size();
    m_bytes.append(text);
    m_values.append(Value{0, offset, text.size()});
}

SpelledValues::Value SpelledValues::spelled(const QVariant& value)
{
    if (isIntegerValue(value))
        return Value{value.typeId() == QMetaType::Bool ? qint64(value.toBool()) : value.toLongLong(), kInteger, 0};
    if (value.typeId() == QMetaType::Double)
        return spelledDouble(*static_cast<const double*>(value.constData()));
    if (value.typeId() == QMetaType::QString)
        return spelledString(*static_cast<const QString*>(value.constData()));
    const qsizetype offset = m_bytes.size();
    m_bytes.append(VellActiveRecord::sqlLiteralText(value).toUtf8());
    return Value{0, offset, m_bytes.size() - offset};
}

SpelledValues::Value SpelledValues::spelledDouble(double value)
{
    return Value{std::bit_cast<qint64>(value), kReal, 0};
}

SpelledValues::Value SpelledValues::spelledString(const QString& text)
{
    const qsizetype offset = m_bytes.size();
    if (isNullSpelling(text))
        ;
    else if (VellUtils::isPlainAsciiText(text))
        appendText(text);
    else if (!text.contains(QChar(0)))
        m_bytes.append(text.toUtf8());
    else
        m_bytes.append(VellActiveRecord::sqlLiteralText(QVariant(text)).toUtf8());
    return Value{0, offset, m_bytes.size() - offset};
}

// An ASCII text's UTF-8 is its characters narrowed.
void SpelledValues::appendText(const QString& text)
{
    const qsizetype offset = m_bytes.size();
    m_bytes.resize(offset + text.size());
    char* out = m_bytes.data() + offset;
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype at = 0; at < text.size(); ++at)
        out[at] = char(units[at]);
}

void SpelledValues::reserve(qsizetype values, qsizetype bytes)
{
    m_values.reserve(values);
    m_bytes.reserve(bytes);
}

void SpelledValues::truncate(qsizetype count)
{
    if (count >= m_values.size())
        return;
    for (qsizetype at = count; at < m_values.size(); ++at) {
        if (m_values[at].offset >= 0) {
            m_bytes.resize(m_values[at].offset);
            break;
        }
    }
    m_values.resize(count);
}

void SpelledValues::clear()
{
    m_bytes.resize(0);
    m_values.resize(0);
}

int SpelledValues::bind(sqlite3_stmt* statement, qsizetype first, qsizetype count, QByteArray& realTexts) const
{
    // Every real is spelled before any is bound, as spelling may move the
    // texts spelled before it; where each ends is kept in order.
    realTexts.resize(0);
    QVarLengthArray<qsizetype, 128> realEnds;
    for (qsizetype index = 0; index < count; ++index) {
        const Value& value = m_values.at(first + index);
        if (value.offset == kReal) {
            VellUtils::appendShortestNumberBytes(realTexts, std::bit_cast<double>(value.integer));
            realEnds.append(realTexts.size());
        }
    }
    int rc = SQLITE_OK;
    qsizetype realAt = 0;
    for (qsizetype index = 0; index < count && rc == SQLITE_OK; ++index) {
        const Value& value = m_values.at(first + index);
        if (value.offset == kInteger) {
            rc = sqlite3_bind_int64(statement, int(index) + 1, value.integer);
        } else if (value.offset == kReal) {
            const qsizetype start = realAt == 0 ? 0 : realEnds[realAt - 1];
            rc = sqlite3_bind_text(statement, int(index) + 1, realTexts.constData() + start,
                                   int(realEnds[realAt] - start), SQLITE_STATIC);
            ++realAt;
        } else {
            rc = sqlite3_bind_text(statement, int(index) + 1, m_bytes.constData() + value.offset, int(value.length),
                                   SQLITE_STATIC);
        }
    }
    return rc;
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
    }
}

RowInserter::~RowInserter()
{
    m_apart.reset();
}

void RowInserter::writeFullStatementsApart()
{
    if (!m_apart && m_manyStatement)
        m_apart = std::make_unique<SerialWorker>(kMostStatementsWaitingApart);
}

void RowInserter::writeFullStatement(VellActiveRecord& record)
{
    if (!m_apart) {
        m_manyStatement->run(record, m_waiting, 0, m_waiting.size());
        m_waiting.clear();
        return;
    }
    const qsizetype valueCount = m_waiting.size();
    const qsizetype byteCount = m_waiting.byteCount();
    m_apart->post([this, &record, rows = std::move(m_waiting)] {
        if (m_manyStatement->run(record, rows, 0, rows.size()))
            return;
        const std::lock_guard guard(m_apartFailureMutex);
        if (m_apartFailure.isEmpty())
            m_apartFailure = m_manyStatement->firstFailure();
        m_apartFailed = true;
    });
    // The next rows take about as much room as these.
    m_waiting = SpelledValues();
    m_waiting.reserve(valueCount, byteCount);
}

qint64 RowInserter::insert(VellActiveRecord& record, const QVariantList& values)
{
    return insertSpelled(record, [&values](SpelledValues& row) {
        for (const QVariant& value : values)
            row.append(value);
    });
}

qsizetype RowInserter::beginRow()
{
    if (!m_keysLeft || m_nextKey <= 0) {
        m_statement.noteFailure(QStringLiteral("no key is left for a new row"));
        return -1;
    }
    const qsizetype rowStart = m_waiting.size();
    m_waiting.appendInteger(m_nextKey);
    return rowStart;
}

qint64 RowInserter::endRow(VellActiveRecord& record, qsizetype rowStart)
{
    if (m_waiting.size() - rowStart != m_valuesPerRow) {
        const qsizetype spelled = m_waiting.size() - rowStart - 1;
        m_waiting.truncate(rowStart);
        m_statement.noteFailure(QStringLiteral("%1 values for a row of %2").arg(spelled).arg(m_valuesPerRow - 1));
        return 0;
    }
    return takeSpelledRow(record, m_nextKey);
}

qint64 RowInserter::takeSpelledRow(VellActiveRecord& record, qint64 key)
{
    if (m_rowsPerStatement == 1) {
        const bool stored = m_statement.run(record, m_waiting, 0, m_waiting.size());
        m_waiting.clear();
        if (!stored)
            return 0;
    } else if (m_waiting.size() == m_valuesPerRow * m_rowsPerStatement) {
        writeFullStatement(record);
    }
    if (key == std::numeric_limits<qint64>::max())
        m_keysLeft = false;
    else
        ++m_nextKey;
    return key;
}

bool RowInserter::writeWaitingRows(VellActiveRecord& record)
{
    if (m_apart)
        m_apart->waitUntilIdle();
    if (m_waiting.isEmpty())
        return true;
    bool stored = true;
    for (qsizetype at = 0; at < m_waiting.size(); at += m_valuesPerRow)
        stored = m_statement.run(record, m_waiting, at, m_valuesPerRow) && stored;
    m_waiting.clear();
    return stored;
}

bool RowInserter::changeWaitingRow(qint64 key, qsizetype column, const QVariant& value)
{
    const qsizetype waitingRows = m_waiting.size() / m_valuesPerRow;
    const qint64 firstWaitingKey = m_nextKey - waitingRows;
    if (waitingRows == 0 || key < firstWaitingKey || key >= m_nextKey || column < 0 || column + 1 >= m_valuesPerRow)
        return false;
    m_waiting.replace((key - firstWaitingKey) * m_valuesPerRow + 1 + column, value);
    return true;
}

QString RowInserter::firstFailure() const
{
    const QString failure = m_statement.firstFailure();
    if (!failure.isEmpty() || !m_manyStatement)
        return failure;
    if (!m_apart)
        return m_manyStatement->firstFailure();
    const std::lock_guard guard(m_apartFailureMutex);
    return m_apartFailure;
}

bool RowInserter::hasFailed() const
{
    if (m_statement.hasFailed())
        return true;
    if (!m_manyStatement)
        return false;
    return m_apart ? m_apartFailed.load() : m_manyStatement->hasFailed();
}

QString storedText(const QString& text)
{
    if (text.isEmpty() || isNullSpelling(text) || text.contains(QChar(0)))
        return VellActiveRecord::sqlLiteralText(QVariant(text));
    return text;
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

QStringList dropIndexesOfTableExcept(VellActiveRecord& record, const QString& table, const QStringList& keptNames,
                                     const QStringList& keptAfterThem)
{
    if (!record.doQueryWithValuesAndFetchResultsAs(
            QStringLiteral("SELECT `name`, `sql` FROM `sqlite_master` WHERE `type` = 'index' AND `tbl_name` = ? "
                           "AND `sql` IS NOT NULL ORDER BY `rowid`"),
            {table}, ResultRowsAsArrays))
        return {};
    const QVariantList rows = record.myDao()->theResults();
    const auto nameAt = [&](qsizetype i) { return rows.at(i).toList().value(0).toString(); };
    qsizetype leading = 0;
    while (leading < rows.size() && keptNames.contains(nameAt(leading)))
        ++leading;
    qsizetype following = leading;
    while (following < rows.size() && keptAfterThem.contains(nameAt(following)))
        ++following;
    // A kept index further down would come before them once the rest are
    // made again.
    for (qsizetype i = following; i < rows.size(); ++i) {
        if (keptNames.contains(nameAt(i)))
            following = leading;
    }
    QStringList statements;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString name = nameAt(i);
        if (keptNames.contains(name) || (i >= leading && i < following))
            continue;
        if (!record.doQuery(QStringLiteral("DROP INDEX \"%1\"").arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")))))
            break;
        statements << rows.at(i).toList().value(1).toString();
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

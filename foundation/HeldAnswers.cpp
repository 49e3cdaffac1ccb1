#include "HeldAnswers.h"

#include "VellActiveRecord.h"

#include <sqlite3.h>

#include <algorithm>

StoredValue::StoredValue(const VellDAO& dao, sqlite3_stmt* statement, int column)
    : m_dao(dao)
    , m_statement(statement)
    , m_column(column)
    , m_type(sqlite3_column_type(statement, column))
{
}

QString StoredValue::toString() const
{
    if (m_type == SQLITE_NULL)
        return VellDAO::textOfColumnBytes(nullptr, 0);
    if (m_type != SQLITE_TEXT)
        return variant().toString();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, m_column));
    const int bytes = sqlite3_column_bytes(m_statement, m_column);
    // Most stored texts are plain ASCII without a zero byte, which read the
    // same as Latin-1; any other goes through the general decoding.
    for (int i = 0; i < bytes; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0 || byte >= 0x80)
            return VellDAO::textOfColumnBytes(text, bytes);
    }
    return bytes > 0 ? QString::fromLatin1(text, bytes) : VellDAO::textOfColumnBytes(text, bytes);
}

qint64 StoredValue::toLongLong() const
{
    if (m_type == SQLITE_INTEGER)
        return sqlite3_column_int64(m_statement, m_column);
    return m_type == SQLITE_NULL ? 0 : variant().toLongLong();
}

double StoredValue::toDouble() const
{
    if (m_type == SQLITE_FLOAT)
        return sqlite3_column_double(m_statement, m_column);
    if (m_type == SQLITE_INTEGER)
        return double(sqlite3_column_int64(m_statement, m_column));
    return m_type == SQLITE_NULL ? 0.0 : variant().toDouble();
}

float StoredValue::toFloat() const
{
    return m_type == SQLITE_NULL ? 0.0f : variant().toFloat();
}

StatementRowValues::StatementRowValues(const VellDAO& dao, sqlite3_stmt* statement)
    : m_dao(dao)
    , m_statement(statement)
    , m_size(sqlite3_column_count(statement))
{
}

HeldAnswers::~HeldAnswers() = default;

bool HeldAnswers::isCurrent() const
{
    return !m_stamp || m_record.myDao()->readStamp() == m_stamp;
}

std::optional<QVariantList> HeldAnswers::rowsToKeep(const QString& sql)
{
    if (!m_record.doQueryAndFetchResultsAs(sql, ResultRowsAsArrays))
        return std::nullopt;
    QVariantList rows = std::exchange(m_record.myDao()->theResults(), QVariantList());
    // Reads leave the stamp as it was; the first fill sets it.
    const std::optional<VellDAO::ReadStamp> now = m_record.myDao()->readStamp();
    if (!now || (m_stamp && *now != *m_stamp))
        return std::nullopt;
    m_stamp = now;
    return rows;
}

QHash<qint64, QList<qint64>> HeldAnswers::integerListsByFirstColumn(const QVariantList& rows)
{
    return listsByFirstColumn<qint64>(rows, [](const QVariantList& row) { return row.value(1).toLongLong(); });
}

std::optional<QVariant> HeldAnswers::columnValue(const QString& column, qint64 pk)
{
    if (!isCurrent())
        return std::nullopt;
    auto values = m_columns.constFind(column);
    if (values == m_columns.cend()) {
        if (!m_columnNames)
            m_columnNames = m_record.fieldNamesArray();
        if (!m_columnNames->contains(column) || column.contains(QLatin1Char('`')))
            return std::nullopt;
        const std::optional<QVariantList> rows =
            rowsToKeep(QStringLiteral("SELECT `pk`, `%1` FROM `%2`").arg(column, m_record.myTableName()));
        if (!rows)
            return std::nullopt;
        QHash<qint64, QVariant> byKey;
        byKey.reserve(rows->size());
        for (const QVariant& result : *rows) {
            const QVariantList row = result.toList();
            byKey.insert(row.value(0).toLongLong(), row.value(1));
        }
        values = m_columns.insert(column, std::move(byKey));
    }
    const auto value = values->constFind(pk);
    return value == values->cend() ? QVariant(QString(QLatin1String(""))) : *value;
}

bool HeldAnswers::open(qint64 pk)
{
    const auto rowsByKey = [](const QVariantList& rows) {
        QHash<qint64, QVariantList> byKey;
        byKey.reserve(rows.size());
        for (const QVariant& result : rows) {
            const QVariantList row = result.toList();
            if (!row.isEmpty())
                byKey.insert(row.first().toLongLong(), row);
        }
        return byKey;
    };
    const QHash<qint64, QVariantList>* rows =
        answer(m_rows, QStringLiteral("SELECT * FROM `%1`").arg(m_record.myTableName()), rowsByKey);
    if (!rows)
        return false;
    // As the statement would leave them: the row found, or none.
    const auto found = rows->constFind(pk);
    m_record.myDao()->theResults() = found == rows->cend() ? QVariantList() : QVariantList{QVariant(*found)};
    m_record.loadFromResults();
    return true;
}

HeldAnswers::KeptStatement* HeldAnswers::keptStatement(const QByteArray& sql)
{
    sqlite3* db = m_record.myDao()->handle();
    if (!db)
        return nullptr;
    auto kept = std::find_if(m_statements.begin(), m_statements.end(),
                             [sql](const KeptStatement& statement) { return statement.sql == sql; });
    if (kept != m_statements.end() && kept->connection == db)
        return &*kept;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK
        || !raw) {
        sqlite3_finalize(raw);
        return nullptr;
    }
    if (kept == m_statements.end())
        kept = m_statements.insert(m_statements.end(), KeptStatement{sql, nullptr, nullptr});
    kept->connection = db;
    kept->statement.reset(raw);
    return &*kept;
}

bool HeldAnswers::readRowOfKey(const QByteArray& sql, qint64 key, const std::function<void(sqlite3_stmt*)>& row)
{
    VellDAO& dao = *m_record.myDao();
    const auto lock = dao.lock();
    KeptStatement* kept = keptStatement(sql);
    if (!kept)
        return false;
    sqlite3_stmt* statement = kept->statement.get();
    sqlite3_reset(statement);
    if (sqlite3_bind_int64(statement, 1, key) != SQLITE_OK)
        return false;
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    if (found)
        row(statement);
    // Reset at once, so no read stays open on the connection between rows.
    sqlite3_reset(statement);
    return found;
}

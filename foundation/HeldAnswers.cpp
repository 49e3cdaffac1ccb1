/*
 * Turns SQLite rows into answers that can be asked repeatedly without running a query each time. A
 * fill runs its whole query in rowsToKeep or stepRowsToKeep and is accepted only if keepsReadStamp
 * then finds the expected read state; isCurrent checks that same stamp before a later use.
 * StoredValue converts a single column on demand, while KeptRows packs rows into one buffer that
 * KeptRowsByKey indexes by integer key. readRowOfKey stands apart: it keeps only the compiled
 * statement and reads the file on each call.
 */
#include "HeldAnswers.h"

#include "VellActiveRecord.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

// The type is asked for before any value is fetched, since a converting fetch may change what
// SQLite reports. Text and blob pointers belong to SQLite and end with the next step, reset or
// finalize of the statement.
StoredValue::StoredValue(sqlite3_stmt* statement, int column)
    : m_type(sqlite3_column_type(statement, column))
{
    switch (m_type) {
    case SQLITE_INTEGER:
        m_integer = sqlite3_column_int64(statement, column);
        break;
    case SQLITE_FLOAT:
        m_real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_TEXT:
        // The text is fetched before its size, so that the byte count is that of the UTF-8 form.
        m_bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        m_size = sqlite3_column_bytes(statement, column);
        break;
    case SQLITE_BLOB:
        // A blob of zero length comes back as a null pointer with size 0.
        m_bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
        m_size = sqlite3_column_bytes(statement, column);
        break;
    default:
        break;
    }
}

// As VellDAO::valueOfColumn makes it.
QVariant StoredValue::toVariant() const
{
    switch (m_type) {
    case SQLITE_INTEGER:
        return QVariant(m_integer);
    case SQLITE_FLOAT:
        return QVariant(m_real);
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return QVariant(VellDAO::textOfColumnBytes(m_bytes, m_size));
    // NULL takes the same route as text, with null bytes and size 0, so callers get that
    // conversion's result and not an invalid variant.
    default:
        return QVariant(VellDAO::textOfColumnBytes(nullptr, 0));
    }
}

QString StoredValue::toString() const
{
    if (m_type == SQLITE_NULL)
        return VellDAO::textOfColumnBytes(nullptr, 0);
    if (m_type != SQLITE_TEXT)
        return toVariant().toString();
    const char* text = m_bytes;
    const int bytes = m_size;
    // Most stored texts are plain ASCII without a zero byte, which read the
    // same as Latin-1; any other goes through the general decoding.
    for (int i = 0; i < bytes; ++i) {
        // Where plain char is signed, bytes from 0x80 up are negative, and the test below would
        // miss them without this cast.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0 || byte >= 0x80)
            return VellDAO::textOfColumnBytes(text, bytes);
    }
    // Empty text is left to the general conversion, so it gives the same string as toVariant does.
    return bytes > 0 ? QString::fromLatin1(text, bytes) : VellDAO::textOfColumnBytes(text, bytes);
}

std::optional<QByteArray> StoredValue::textBytes() const
{
    if (m_type != SQLITE_TEXT)
        return std::nullopt;
    // This copies the bytes, so the result outlives the row. Empty text gives an empty array,
    // whereas a number, blob or NULL gives nullopt.
    return QByteArray(m_bytes, m_size);
}

qint64 StoredValue::toLongLong() const
{
    if (m_type == SQLITE_INTEGER)
        return m_integer;
    // Text and blobs are parsed by QVariant, which gives 0 for text that is no number.
    return m_type == SQLITE_NULL ? 0 : toVariant().toLongLong();
}

double StoredValue::toDouble() const
{
    if (m_type == SQLITE_FLOAT)
        return m_real;
    if (m_type == SQLITE_INTEGER)
        return double(m_integer);
    return m_type == SQLITE_NULL ? 0.0 : toVariant().toDouble();
}

float StoredValue::toFloat() const
{
    // Integers and reals go through the variant as well, so the narrowing to float is QVariant's
    // own.
    return m_type == SQLITE_NULL ? 0.0f : toVariant().toFloat();
}

namespace {

// A length in seven-bit groups, lowest first.
void appendLength(std::vector<char>& bytes, quint32 length)
{
    // The high bit marks that more groups follow. 300 is stored as 0xAC 0x02: its low seven bits
    // are 44, with the mark added, then 300 >> 7 is 2. Lengths below 128 take one byte.
    while (length >= 0x80) {
        bytes.push_back(char(0x80 | (length & 0x7F)));
        length >>= 7;
    }
    bytes.push_back(char(length));
}

// Reverses appendLength and leaves `at` on the first byte after the length: 0xAC 0x02 gives 44 +
// (2 << 7) = 300. There is no end check, so `at` must stand where appendLength wrote.
quint32 lengthAt(const char*& at)
{
    quint32 length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        length |= quint32(byte & 0x7F) << shift;
        if (byte < 0x80)
            return length;
    }
}

// The number is stored in the machine's own byte order, which suffices for a buffer read back in
// memory. numberAt must be called with the same type.
template <class Number>
void appendNumber(std::vector<char>& bytes, Number number)
{
    const auto* first = reinterpret_cast<const char*>(&number);
    bytes.insert(bytes.end(), first, first + sizeof number);
}

template <class Number>
Number numberAt(const char*& at)
{
    Number number;
    // Copied bytewise because numbers follow type bytes and texts of any length, so `at` is often
    // not aligned for a direct read.
    std::memcpy(&number, at, sizeof number);
    at += sizeof number;
    return number;
}

} // namespace

// Answers a byte offset, not a row number or a pointer, since the buffer may move as it grows.
// With two columns, a first row of NULL and "abc" takes 1 + (1 + 1 + 3) = 6 bytes, so the next
// row's place is 6.
qsizetype KeptRows::append(sqlite3_stmt* statement, int first)
{
    const auto row = qsizetype(m_bytes.size());
    for (int column = first; column < first + m_columns; ++column) {
        const int type = sqlite3_column_type(statement, column);
        // SQLite's type codes run from 1 to 5 and fit a byte. For NULL this byte is the whole
        // value.
        m_bytes.push_back(char(type));
        if (type == SQLITE_INTEGER) {
            appendNumber(m_bytes, qint64(sqlite3_column_int64(statement, column)));
        } else if (type == SQLITE_FLOAT) {
            appendNumber(m_bytes, sqlite3_column_double(statement, column));
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const void* bytes = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(statement, column))
                                                    : sqlite3_column_blob(statement, column);
            // A null pointer counts as size 0, so the length written always matches the bytes that
            // follow.
            const int size = bytes ? sqlite3_column_bytes(statement, column) : 0;
            appendLength(m_bytes, quint32(std::max(size, 0)));
            if (size > 0)
                m_bytes.insert(m_bytes.end(), static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size);
        }
    }
    return row;
}

// The layout read here must match what append writes, value by value, as each value is found only
// by moving past the one before it. A text or blob points into the buffer, so a later append may
// leave it dangling.
StoredValue KeptRows::valueAt(const char*& at)
{
    const int type = static_cast<unsigned char>(*at++);
    if (type == SQLITE_INTEGER)
        return StoredValue(type, numberAt<qint64>(at), 0, nullptr, 0);
    if (type == SQLITE_FLOAT)
        return StoredValue(type, 0, numberAt<double>(at), nullptr, 0);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        const auto size = int(lengthAt(at));
        const char* bytes = size > 0 ? at : nullptr;
        at += size;
        return StoredValue(type, 0, 0, bytes, size);
    }
    return StoredValue(type, 0, 0, nullptr, 0);
}

void KeptRowsByKey::append(sqlite3_stmt* statement)
{
    // The first row sets the number of kept columns, one less than the statement has. For a
    // statement with only a key column that number stays 0, and the filled map shows that this was
    // already done.
    if (rows.columnCount() == 0 && rowOfKey.isEmpty())
        rows = KeptRows(std::max(sqlite3_column_count(statement) - 1, 0));
    const qint64 key = StoredValue(statement, 0).toLongLong();
    // When a key comes twice the last row wins; the earlier row's bytes stay in the buffer,
    // unreachable.
    rowOfKey.insert(key, rows.append(statement, 1));
}

StatementRowValues::StatementRowValues(sqlite3_stmt* statement)
    : m_statement(statement)
    , m_size(sqlite3_column_count(statement))
{
}

HeldAnswers::~HeldAnswers() = default;

bool HeldAnswers::isCurrent() const
{
    // Before the first fill there is no stamp and nothing to be outdated. Afterwards an absent
    // stamp, as outside a transaction, compares unequal and ends the answers.
    return !m_stamp || m_record.myDao()->readStamp() == m_stamp;
}

bool HeldAnswers::comparesByBytes(const char* table, const char* column) const
{
    sqlite3* db = m_record.myDao()->handle();
    const char* collation = nullptr;
    // A missing connection, a failed lookup or another collation such as NOCASE all answer false,
    // so the caller must not rely on byte equality.
    return db
           && sqlite3_table_column_metadata(db, nullptr, table, column, nullptr, &collation, nullptr, nullptr, nullptr)
                  == SQLITE_OK
           && collation && std::strcmp(collation, "BINARY") == 0;
}

bool HeldAnswers::keepsReadStamp()
{
    // Reads leave the stamp as it was; the first fill sets it.
    const std::optional<VellDAO::ReadStamp> now = m_record.myDao()->readStamp();
    // Called after the rows are read, so a state that differs from that of earlier fills rejects
    // the new rows. Without this, answers from two states of the file could be mixed.
    if (!now || (m_stamp && *now != *m_stamp))
        return false;
    m_stamp = now;
    return true;
}

std::optional<QVariantList> HeldAnswers::rowsToKeep(const QString& sql)
{
    if (!m_record.doQueryAndFetchResultsAs(sql, ResultRowsAsArrays))
        return std::nullopt;
    // The rows are moved out, which saves a copy and leaves the record's result list empty.
    QVariantList rows = std::exchange(m_record.myDao()->theResults(), QVariantList());
    if (!keepsReadStamp())
        return std::nullopt;
    return rows;
}

const KeptRowsByKey* HeldAnswers::rowsByKey(std::optional<KeptRowsByKey>& slot, const QString& sql)
{
    return steppedAnswer(slot, sql, [](KeptRowsByKey& kept, sqlite3_stmt* statement) { kept.append(statement); });
}

bool HeldAnswers::stepRowsToKeep(const QString& sql, const std::function<void(sqlite3_stmt*)>& row)
{
    // The stamp is looked at only after all rows were stepped. On false, steppedAnswer drops its
    // half-made answer and the slot stays empty for another try.
    return m_record.myDao()->stepRowsOfQuery(sql, row) && keepsReadStamp();
}

QHash<qint64, QList<qint64>> HeldAnswers::integerListsByFirstColumn(const QVariantList& rows)
{
    // A row without a second column counts as 0, from the invalid variant that value(1) gives.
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
        // The name goes into the SQL text between backticks, so it must be one of the record's
        // columns, and one holding a backtick, which would end the quoting, is refused.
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
    // A key without a row is an answer too: it gives an empty text, while nullopt is kept for
    // telling the caller to ask the file.
    return value == values->cend() ? QVariant(QString(QLatin1String(""))) : *value;
}

bool HeldAnswers::open(qint64 pk)
{
    // Rows are keyed by their first column, so this relies on the table's key being the first
    // column that SELECT * gives.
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
    // The results are a list of rows, hence the list around the found row. With no such key the
    // list is empty, and the function still returns true, since the question was answered.
    m_record.myDao()->theResults() = found == rows->cend() ? QVariantList() : QVariantList{QVariant(*found)};
    m_record.loadFromResults();
    return true;
}

sqlite3_stmt* HeldAnswers::keptStatement(const QByteArray& sql)
{
    sqlite3* db = m_record.myDao()->handle();
    if (!db)
        return nullptr;
    const std::string_view text(sql.constData(), std::size_t(sql.size()));
    // Statements are matched by their exact text, so SQL that differs by one space is kept twice.
    // The key should be bound, not written into the text, or the list would grow with each key.
    auto kept = std::find_if(m_statements.begin(), m_statements.end(),
                             [text](const KeptStatement& statement) { return statement.sql() == text; });
    // The persistent flag tells SQLite that the statement will be kept and reused for long.
    if (kept == m_statements.end())
        kept = m_statements.emplace(m_statements.end(), text, SQLITE_PREPARE_PERSISTENT);
    return kept->on(db);
}

bool HeldAnswers::readRowOfKey(const QByteArray& sql, qint64 key, const std::function<void(sqlite3_stmt*)>& row)
{
    VellDAO& dao = *m_record.myDao();
    // Held until the function returns, so it covers the bind, the step, the callback and the
    // reset.
    const auto lock = dao.lock();
    sqlite3_stmt* statement = keptStatement(sql);
    if (!statement)
        return false;
    // SQLite refuses to bind to a statement that has been stepped and not reset.
    sqlite3_reset(statement);
    if (sqlite3_bind_int64(statement, 1, key) != SQLITE_OK)
        return false;
    // Only the first row is read, even if the SQL would match more.
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    // The callback must copy what it wants to keep: the reset below ends the row, and with it the
    // pointers to its texts and blobs.
    if (found)
        row(statement);
    // Reset at once, so no read stays open on the connection between rows.
    sqlite3_reset(statement);
    return found;
}

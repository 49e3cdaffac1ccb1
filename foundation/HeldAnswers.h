#pragma once

// Answers that a record object keeps through a long run of reads (an
// export), so that a question asked once per clip or once per take is
// answered from rows read with one statement instead of a statement each.
//
// Kept answers are good while the record's connection reads the very state
// of the file they were read in: inside one transaction, with no write
// through the connection since (VellDAO::ReadStamp). Outside a transaction
// nothing is kept. A record asks for a kept answer before each use; when
// none may be given it forgets them all and asks the file from then on.

#include "SqliteHandles.h"
#include "VellDAO.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class VellActiveRecord;

// One column of a statement's current row, converted as the variant that
// VellDAO::valueOfColumn makes of it would convert (toString, toLongLong,
// toDouble, toFloat), without making the variant where the stored type
// makes the conversion plain. A text or blob is read where it lies: the value
// is good while the row is current (or its KeptRows lives).
class StoredValue
{
public:
    StoredValue(sqlite3_stmt* statement, int column);
    // A value as SQLite gave it: its type, its number, or its bytes.
    StoredValue(int type, qint64 integer, double real, const char* bytes, int size)
        : m_type(type)
        , m_size(size)
        , m_integer(integer)
        , m_real(real)
        , m_bytes(bytes)
    {
    }
    QString toString() const;
    qint64 toLongLong() const;
    double toDouble() const;
    float toFloat() const;
    // The variant itself.
    QVariant toVariant() const;
    // A text's stored bytes, to be read as toString() later; nothing for
    // any other value.
    std::optional<QByteArray> textBytes() const;

private:

    int m_type;
    int m_size = 0;
    qint64 m_integer = 0;
    double m_real = 0;
    const char* m_bytes = nullptr;
};

// Rows of a statement kept as SQLite gave their values (a number as itself, a
// text or a blob as its bytes), to be read as StoredValues later: a few
// columns of every row of a table held compactly, each converted only when
// its row is asked for. The values lie one after the other in one buffer, each
// behind a byte of its type, a text behind its length: most kept values are
// empty texts and NULLs, of a byte each.
class KeptRows
{
public:
    KeptRows() = default;
    explicit KeptRows(int columns)
        : m_columns(columns)
    {
    }
    // Keeps the statement's current row, its columns from `first` on; answers
    // the kept row's place.
    qsizetype append(sqlite3_stmt* statement, int first);
    // Calls read(column, value) for each value of the row at that place, in
    // column order.
    template <class Read>
    void readRow(qsizetype row, Read read) const
    {
        const char* at = m_bytes.data() + row;
        for (int column = 0; column < m_columns; ++column)
            read(column, valueAt(at));
    }
    int columnCount() const { return m_columns; }

private:
    // The value at `at`, which it moves past.
    static StoredValue valueAt(const char*& at);

    int m_columns = 0;
    std::vector<char> m_bytes;
};

// The current row of a statement read as a row of a record's results (for
// loaders that read rows by place).
class StatementRowValues
{
public:
    explicit StatementRowValues(sqlite3_stmt* statement);
    qsizetype size() const { return m_size; }
    StoredValue at(qsizetype column) const { return StoredValue(m_statement, int(column)); }

private:
    sqlite3_stmt* m_statement;
    qsizetype m_size;
};

// Kept rows found by their key, the integer in the statement's first column.
struct KeptRowsByKey {
    QHash<qint64, qsizetype> rowOfKey;
    KeptRows rows;

    // Keeps the statement's current row under its key: its columns after
    // the key.
    void append(sqlite3_stmt* statement);
};

class HeldAnswers
{
public:
    explicit HeldAnswers(VellActiveRecord& record)
        : m_record(record)
    {
    }
    ~HeldAnswers();
    HeldAnswers(const HeldAnswers&) = delete;
    HeldAnswers& operator=(const HeldAnswers&) = delete;

    // The kept answer in slot, made on first use by shape from the rows
    // (QVariantList each) of sql. Nothing when the kept answers are no
    // longer good or this one may not be kept.
    template <class Answer, class Shape>
    const Answer* answer(std::optional<Answer>& slot, const QString& sql, Shape shape)
    {
        if (!isCurrent())
            return nullptr;
        if (!slot) {
            std::optional<QVariantList> rows = rowsToKeep(sql);
            if (!rows)
                return nullptr;
            slot = shape(*rows);
        }
        return &*slot;
    }

    // As answer, for a shape that steps through the statement's rows itself
    // (step(answer, statement) once per row, reading the current row's
    // columns), so that no row is made into variants first.
    template <class Answer, class Step>
    const Answer* steppedAnswer(std::optional<Answer>& slot, const QString& sql, Step step)
    {
        if (!isCurrent())
            return nullptr;
        if (!slot) {
            Answer made{};
            if (!stepRowsToKeep(sql, [&](sqlite3_stmt* statement) { step(made, statement); }))
                return nullptr;
            slot = std::move(made);
        }
        return &*slot;
    }

    // Every row of sql kept by its key (see KeptRowsByKey), read once.
    const KeptRowsByKey* rowsByKey(std::optional<KeptRowsByKey>& slot, const QString& sql);

    bool isCurrent() const;

    // Whether texts of the table's column compare equal in SQL only when
    // their bytes are equal: its collation is BINARY.
    bool comparesByBytes(const char* table, const char* column) const;

    // A record's held answers (a struct with a HeldAnswers `answers`) while
    // they are good; forgets them when they are not.
    template <class Held>
    static Held* whileCurrent(std::shared_ptr<Held>& held)
    {
        if (held && !held->answers.isCurrent())
            held.reset();
        return held.get();
    }

    // Shapes of rows whose first column is an integer key: each key's rows
    // in the statement's order.
    template <class Value, class Make>
    static QHash<qint64, QList<Value>> listsByFirstColumn(const QVariantList& rows, Make make)
    {
        QHash<qint64, QList<Value>> lists;
        for (const QVariant& result : rows) {
            const QVariantList row = result.toList();
            if (!row.isEmpty())
                lists[row.first().toLongLong()].append(make(row));
        }
        return lists;
    }
    // The integer of the second column by the first.
    static QHash<qint64, QList<qint64>> integerListsByFirstColumn(const QVariantList& rows);

    // A column's value in the row of a key above 0, as
    // VellActiveRecord::valueFromColumnForRecordWithID answers it, each
    // column read once for every row of the record's table. Nothing when the
    // answers are no longer good or the name is no column of the table.
    std::optional<QVariant> columnValue(const QString& column, qint64 pk);

    // Makes the row of a key the record's current one, as opening it by its
    // key would (VellActiveRecord::open), from every row of the record's
    // table read once: for small tables. False when the answers are no
    // longer good.
    bool open(qint64 pk);

    // The row of one key, through a statement kept with these answers (sql
    // has one "?", bound to the key as an integer; compiled on first use):
    // `row` reads its columns while it is current. It reads the file as it
    // stands, so it needs no stamp: it only saves compiling the statement and
    // making the row into variants, for a read asked once per row of a long
    // run. False when the statement fails or finds no row.
    bool readRowOfKey(const QByteArray& sql, qint64 key, const std::function<void(sqlite3_stmt*)>& row);

private:
    std::optional<QVariantList> rowsToKeep(const QString& sql);
    bool stepRowsToKeep(const QString& sql, const std::function<void(sqlite3_stmt*)>& row);
    // Whether rows read just now may be kept: read in the same state of the
    // file as those kept before; the first read sets that state.
    bool keepsReadStamp();

    // The statement of this text on the record's connection, compiled there
    // once.
    sqlite3_stmt* keptStatement(const QByteArray& sql);
    std::vector<KeptStatement> m_statements;

    VellActiveRecord& m_record;
    std::optional<VellDAO::ReadStamp> m_stamp;
    std::optional<QStringList> m_columnNames;
    QHash<QString, QHash<qint64, QVariant>> m_columns;
    std::optional<QHash<qint64, QVariantList>> m_rows;
};

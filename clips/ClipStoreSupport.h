#pragma once

// Small pieces the clip store's table classes share.

#include "SqliteHandles.h"
#include "VellActiveRecord.h"

#include <QString>
#include <QStringList>
#include <QByteArray>
#include <QVariantList>

#include <atomic>
#include <memory>
#include <mutex>

class SerialWorker;

struct sqlite3;
struct sqlite3_stmt;

namespace ClipStoreSupport {

// Values spelled once as a statement binds them: an integer as itself,
// anything else as the UTF-8 of its literal text (see BoundStatement), the
// texts of all values one after the other in one buffer. Rows that wait to
// be written keep their values so, without a variant or a text each.
//
// A real is kept as itself and spelled only as it is bound: rows that go in
// on a thread of their own then spell their reals there, not on the thread
// that reads what they hold.
class SpelledValues
{
public:
    void append(const QVariant& value);
    void appendInteger(qint64 value);
    // A value of a known type spelled as a variant of it would be, for a
    // writer that has no variant to make.
    void appendDouble(double value);
    void appendString(const QString& text);
    // A text given as the UTF-8 its spelling would be.
    void appendUtf8(QByteArrayView text);
    // The value at index spelled anew from this one.
    void replace(qsizetype index, const QVariant& value);
    qsizetype size() const { return m_values.size(); }
    qsizetype byteCount() const { return m_bytes.size(); }
    // Room for this many values and bytes of text, so that filling it again
    // to about the same size allocates nothing more.
    void reserve(qsizetype values, qsizetype bytes);
    bool isEmpty() const { return m_values.isEmpty(); }
    void clear();
    // Drops the values from index count on.
    void truncate(qsizetype count);
    // Binds count values from first to the statement's parameters 1 to
    // count; answers SQLite's code. The texts stay where they are, the
    // reals' texts in realTexts, so neither the values nor realTexts may
    // change until the statement has run.
    int bind(sqlite3_stmt* statement, qsizetype first, qsizetype count, QByteArray& realTexts) const;

private:
    static constexpr qsizetype kInteger = -1;
    static constexpr qsizetype kReal = -2;
    struct Value {
        // An integer, or the bits of a real.
        qint64 integer = 0;
        // Where its text starts in m_bytes; kInteger or kReal for those.
        qsizetype offset = kInteger;
        qsizetype length = 0;
    };
    Value spelled(const QVariant& value);
    Value spelledDouble(double value);
    Value spelledString(const QString& text);
    void appendText(const QString& text);
    QByteArray m_bytes;
    QList<Value> m_values;
};

// One statement of a table's, compiled once on the record's connection and
// run with its values bound directly: a reader that writes tens of
// thousands of rows spends its time storing them, not building statement
// texts and value lists. A value is stored and compared exactly as a bound
// text of saveRowValues would be: an integer bound as the integer its
// literal text spells (each column's affinity reads that text back as this
// very value), a real and any text bound as its literal text.
class BoundStatement
{
public:
    explicit BoundStatement(const QString& sql);
    ~BoundStatement();
    BoundStatement(const BoundStatement&) = delete;
    BoundStatement& operator=(const BoundStatement&) = delete;

    // An INSERT of these columns into the table, of this many rows.
    static QString insertSql(const QString& table, const QStringList& columns, int rows = 1);

    // Runs it with one value per parameter; answers whether it ran to its
    // end, and logs the reason when not.
    bool run(VellActiveRecord& record, const QVariantList& values);
    // The same with count spelled values from first.
    bool run(VellActiveRecord& record, const SpelledValues& values, qsizetype first, qsizetype count);
    // The reason the first run that failed gave; empty while none has.
    QString firstFailure() const { return m_firstFailure; }
    bool hasFailed() const { return !m_firstFailure.isEmpty(); }
    // Logs a failure found before running, and keeps it when it is the first.
    void noteFailure(const QString& message);

private:
    // Compiled on the record's connection, anew after it opened its file
    // again; nullptr, with the failure noted, when it does not compile.
    sqlite3_stmt* compiled(VellActiveRecord& record);

    KeptStatement m_statement;
    QString m_firstFailure;
    // The texts of the reals bound last, kept until the statement has run.
    QByteArray m_realTexts;
};

// The new rows of a table that one writer fills alone, keyed by the writer
// itself: keys count on from the first one given and are never given twice,
// as an AUTOINCREMENT table would give them, without reading and writing
// the sequence table for every row.
//
// Rows may also wait and go in many to a statement, which spares SQLite
// running a statement for each. A waiting row is not in the table yet: its
// writer writes the waiting rows before anything is asked of the table.
//
// Those statements of many rows may also run on a thread of their own
// (writeFullStatementsApart), while the writer goes on making rows; writing
// the waiting rows then first waits for them. The connection's lock keeps
// them apart from any other statement on the file.
class RowInserter
{
public:
    // Columns are those after `pk`. Rows wait until rowsPerStatement of
    // them can go in together; with one, each goes in at once.
    RowInserter(const QString& table, const QStringList& columns, qint64 firstKey, int rowsPerStatement = 1);
    ~RowInserter();
    // Inserts a row of these values, or keeps it waiting; answers its key,
    // or 0 after logging why no key was left. A waiting row that fails to
    // go in later is reported by firstFailure().
    qint64 insert(VellActiveRecord& record, const QVariantList& values);
    // The same for a writer that spells the row's values itself, one per
    // column, in the order of the columns, with spellRow(SpelledValues&).
    template <class SpellRow>
    qint64 insertSpelled(VellActiveRecord& record, SpellRow&& spellRow)
    {
        const qsizetype rowStart = beginRow();
        if (rowStart < 0)
            return 0;
        spellRow(m_waiting);
        return endRow(record, rowStart);
    }
    // Writes the waiting rows; answers whether all of them went in.
    bool writeWaitingRows(VellActiveRecord& record);
    // Gives the waiting row of this key another value in one column (counted
    // as the columns given to the constructor), as if it had been inserted
    // so; answers false, changing nothing, when that row is not waiting.
    bool changeWaitingRow(qint64 key, qsizetype column, const QVariant& value);
    bool hasWaitingRows() const { return !m_waiting.isEmpty(); }
    QString firstFailure() const;
    // Whether firstFailure() names one, without making its text.
    bool hasFailed() const;
    // From now on, statements of rowsPerStatement rows run on a thread of
    // their own, the record's connection shared under its lock.
    void writeFullStatementsApart();

private:
    // Starts a row under the next key; answers where its values start, or
    // -1 after noting that no key is left.
    qsizetype beginRow();
    // Keeps the row spelled from rowStart when it is whole; answers its key,
    // or 0 after noting why not.
    qint64 endRow(VellActiveRecord& record, qsizetype rowStart);
    void writeFullStatement(VellActiveRecord& record);
    // Keeps the row just spelled after its key: it goes in, or waits.
    qint64 takeSpelledRow(VellActiveRecord& record, qint64 key);

    BoundStatement m_statement;
    // The statement of rowsPerStatement rows, when above one.
    std::unique_ptr<BoundStatement> m_manyStatement;
    int m_rowsPerStatement;
    // A row's key and values.
    qsizetype m_valuesPerRow;
    // Key and values of each waiting row, one after the other.
    SpelledValues m_waiting;
    qint64 m_nextKey;
    bool m_keysLeft = true;
    // Set by writeFullStatementsApart; m_manyStatement is then only used on
    // its thread, and its first failure kept here for the writer to read.
    mutable std::mutex m_apartFailureMutex;
    QString m_apartFailure;
    std::atomic<bool> m_apartFailed{false};
    // Last, so its thread ends before anything it uses goes.
    std::unique_ptr<SerialWorker> m_apart;
};

// The text a quoted literal of this text stores, as
// VellActiveRecord::sqlLiteralText gives it, without a copy where that is
// the text itself, as for nearly every text.
QString storedText(const QString& text);

// One index per column, each named "<table>_<column>", in one batch.
void addIndexes(VellActiveRecord& record, const QString& table, const QStringList& columns);

// A table's own indexes (not those SQLite keeps for its constraints) set
// aside for a bulk write: their CREATE statements as stored, and the
// indexes dropped. Making an index once from the finished rows is faster
// than keeping several up to date row by row. Both run inside the caller's
// transaction, so a write that fails rolls the drop back with it.
QStringList dropIndexesOfTable(VellActiveRecord& record, const QString& table);
// The same, keeping the indexes of these names. An index of keptAfterThem
// is kept as well where the kept ones lead the table's index list and it
// follows them there, with only such indexes before it: the indexes made
// again go to the end of the list, so the list's order stays what keeping
// keptNames alone would make it.
QStringList dropIndexesOfTableExcept(VellActiveRecord& record, const QString& table, const QStringList& keptNames,
                                     const QStringList& keptAfterThem = {});
// Makes the set-aside indexes again from their statements; answers whether
// all of them were made.
bool remakeIndexes(VellActiveRecord& record, const QStringList& createStatements);

// The integer values of a list of keys, as the list query layer delivers
// them or callers pass them.
QList<qint64> keysOf(const QVariantList& ids);

// The keys of a list that also lie in a second list, in the first list's
// order.
QVariantList keysInOrderOf(const QVariantList& ids, const QVariantList& allowed);

// The first value of the last fetch as a double; 0 when there is none.
double firstDoubleResult(VellActiveRecord& record);

} // namespace ClipStoreSupport

// The per-take questions of an export answered from held rows: a take's
// notes that meet a condition, its count of notes with a start timecode,
// and single values of a take. Each whole-table statement is the per-take one
// with the take's key as the first ORDER BY (or GROUP BY) term instead of a
// bound condition; `history_id` = ? holds only for keys stored as integers
// (the column's affinity makes the bound text a number), so the whole-table
// statements keep those rows alone.

#include "Shots.h"

#include "HeldAnswers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <string_view>

namespace {

// Whether two values of an ORDER BY column may compare equal in SQLite. The
// access object reads NULL and blobs as texts, so equal texts count as a tie
// whatever they were stored as.
bool mayTie(const QVariant& a, const QVariant& b)
{
    const auto isNumber = [](const QVariant& value) {
        return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
    };
    if (isNumber(a) != isNumber(b))
        return false;
    if (!isNumber(a))
        return a.toString() == b.toString();
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
        return a.toLongLong() == b.toLongLong();
    return a.toDouble() == b.toDouble();
}

} // namespace

struct Shots::Held {
    explicit Held(Shots& record)
        : answers(record)
    {
    }

    // The notes of each take in the order of their moments. A take with two
    // notes of one moment is asked of the file: how such notes are ordered
    // there depends on the way the statement finds them.
    struct NoteLists {
        QHash<qint64, QList<qint64>> byTake;
        QSet<qint64> tied;
        // The take and moment of the row read last.
        std::optional<qint64> take;
        QVariant moment;

        // Adds a row of take, note and moment.
        void addRow(sqlite3_stmt* statement);
    };

    HeldAnswers answers;
    // Whether the table's columns are those of columns(), in that order.
    std::optional<bool> currentLayout;
    // The columns of takes asked for last, and their statements.
    QList<int> rowColumns;
    QByteArray rowOfKey;
    // The columns asked for of every take, read with one pass over the
    // table and kept as stored; a take's row is made of them when asked for.
    QString everyRow;
    std::optional<KeptRowsByKey> takeRows;
    std::optional<QHash<qint64, qint64>> markerNoteCounts;
    QHash<QString, std::optional<NoteLists>> noteListsByCondition;
};

void Shots::Held::NoteLists::addRow(sqlite3_stmt* statement)
{
    const qint64 rowTake = StoredValue(statement, 0).toLongLong();
    QVariant rowMoment = StoredValue(statement, 2).toVariant();
    if (take == rowTake && mayTie(rowMoment, moment))
        tied.insert(rowTake);
    take = rowTake;
    moment = std::move(rowMoment);
    byTake[rowTake] << StoredValue(statement, 1).toLongLong();
}

bool Shots::holdAnswersForReading()
{
    m_held = std::make_shared<Held>(*this);
    return m_held->answers.isCurrent();
}

void Shots::releaseAnswersForReading()
{
    m_held.reset();
}

Shots::Held* Shots::heldAnswers()
{
    return HeldAnswers::whileCurrent(m_held);
}

std::optional<QList<qint64>> Shots::heldNoteIDsForShotIDWhere(qint64 shotID, const QString& condition)
{
    Held* held = shotID != 0 ? heldAnswers() : nullptr;
    if (!held)
        return std::nullopt;
    // Each take of an export asks with the same condition: its statement is
    // made and read once.
    std::optional<Held::NoteLists>& lists = held->noteListsByCondition[condition];
    if (!lists) {
        // The condition follows "AND" in the take's statement: with an OR of
        // its own it would not narrow the take's notes alone.
        static const QRegularExpression orWord(QStringLiteral("\\bOR\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
        if (condition.contains(orWord))
            return std::nullopt;
        const QString extra = condition.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(condition);
        const QString sql = QStringLiteral("SELECT `history_id`, `pk`, `dateCreated` FROM `shotnotes` "
                                           "WHERE typeof(`history_id`) = 'integer'%1 "
                                           "ORDER BY `history_id`, `dateCreated` ASC, `pk`")
                                .arg(extra);
        const auto addRow = [](Held::NoteLists& made, sqlite3_stmt* statement) { made.addRow(statement); };
        if (!held->answers.steppedAnswer(lists, sql, addRow)) {
            m_held.reset();
            return std::nullopt;
        }
    }
    if (lists->tied.contains(shotID))
        return std::nullopt;
    return lists->byTake.value(shotID);
}

std::optional<qint64> Shots::heldMarkerNoteCount(qint64 shotID)
{
    Held* held = heldAnswers();
    if (!held)
        return std::nullopt;
    // Counted here from one pass over the table: grouping in the statement
    // walks the take index and looks up every note's row from it.
    const QHash<qint64, qint64>* byTake = nullptr;
    if (held->answers.comparesByBytes("shotnotes", "timecode")) {
        // The condition worked out from each note's take and timecode costs
        // less than SQLite's comparisons: a text compares equal byte for
        // byte only, NULL never meets the condition, and a number or a blob
        // differs from every text.
        const auto countIfMarker = [](QHash<qint64, qint64>& notes, sqlite3_stmt* statement) {
            if (sqlite3_column_type(statement, 0) != SQLITE_INTEGER)
                return;
            const int type = sqlite3_column_type(statement, 1);
            if (type == SQLITE_NULL)
                return;
            if (type == SQLITE_TEXT) {
                const std::string_view text(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                                            size_t(sqlite3_column_bytes(statement, 1)));
                if (text.empty() || text == "keywords" || text == "mixer")
                    return;
            }
            ++notes[sqlite3_column_int64(statement, 0)];
        };
        byTake = held->answers.steppedAnswer(
            held->markerNoteCounts, QStringLiteral("SELECT `history_id`, `timecode` FROM `shotnotes`"), countIfMarker);
    } else {
        const auto count = [](QHash<qint64, qint64>& notes, sqlite3_stmt* statement) {
            ++notes[StoredValue(statement, 0).toLongLong()];
        };
        byTake = held->answers.steppedAnswer(held->markerNoteCounts,
                                             QStringLiteral("SELECT `history_id` FROM `shotnotes` "
                                                            "WHERE typeof(`history_id`) = 'integer' AND `timecode` <> '' "
                                                            "AND `timecode` <> 'keywords' AND `timecode` <> 'mixer'"),
                                             count);
    }
    if (!byTake) {
        m_held.reset();
        return std::nullopt;
    }
    return byTake->value(shotID, 0);
}

std::optional<QVariant> Shots::heldColumnValue(const QString& column, qint64 recordID)
{
    Held* held = heldAnswers();
    return held ? held->answers.columnValue(column, recordID) : std::nullopt;
}

std::optional<ShotRow> Shots::heldRowForShotID(qint64 shotID, const QList<int>& columnPlaces)
{
    if (!m_held || shotID < 1)
        return std::nullopt;
    Held& held = *m_held;
    const std::span<const RecordColumn<ShotRow>> all = columns();
    if (!held.currentLayout) {
        // Opening a take reads its columns by place; by name they are the
        // same only in this layout.
        // (SQLite's names are ASCII and case-insensitive.)
        const QStringList names = fieldNamesArray();
        bool same = names.size() >= kColumnCount && names.first() == QLatin1String("pk");
        for (size_t i = 0; same && i < all.size(); ++i)
            same = names.at(qsizetype(i) + 1).compare(QLatin1String(all[i].name), Qt::CaseInsensitive) == 0;
        held.currentLayout = same;
    }
    if (!*held.currentLayout || columnPlaces.isEmpty())
        return std::nullopt;
    if (held.rowOfKey.isEmpty() || held.rowColumns != columnPlaces) {
        QStringList names;
        for (const int place : columnPlaces) {
            if (place < 0 || size_t(place) >= all.size())
                return std::nullopt;
            names << QStringLiteral("`%1`").arg(QLatin1String(all[size_t(place)].name));
        }
        held.rowColumns = columnPlaces;
        held.rowOfKey = QStringLiteral("SELECT %1 FROM `%2` WHERE `pk` = ? LIMIT 1")
                            .arg(names.join(QLatin1Char(',')), myTableName())
                            .toUtf8();
        held.everyRow = QStringLiteral("SELECT `pk`,%1 FROM `%2`").arg(names.join(QLatin1Char(',')), myTableName());
        held.takeRows.reset();
    }
    // Every take in one pass costs less than a look-up for each take asked
    // for, even where only half the takes are asked for; while the answers
    // are not good (outside a transaction, or after a write) each take is
    // read by its key.
    if (const KeptRowsByKey* kept = held.answers.rowsByKey(held.takeRows, held.everyRow)) {
        const auto found = kept->rowOfKey.constFind(shotID);
        if (found == kept->rowOfKey.cend())
            return std::nullopt;
        ShotRow row;
        kept->rows.readRow(*found, [&](int column, const StoredValue& value) {
            all[size_t(columnPlaces.at(column))].read(row, value);
        });
        row.scene = sceneWithoutBlanks(row.scene);
        return row;
    }
    std::optional<ShotRow> row;
    held.answers.readRowOfKey(held.rowOfKey, shotID, [&](sqlite3_stmt* statement) {
        row.emplace();
        for (qsizetype i = 0; i < columnPlaces.size(); ++i)
            all[size_t(columnPlaces.at(i))].read(*row, StoredValue(statement, int(i)));
        row->scene = sceneWithoutBlanks(row->scene);
    });
    return row;
}

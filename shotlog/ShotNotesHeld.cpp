// The per-take and per-note questions of an export answered from held rows:
// a take's keyword notes, and single values of a note. The whole-table
// statement is the per-take one with the take's key as the first ORDER BY
// term instead of a bound condition; `history_id` = ? holds only for keys
// stored as integers (the column's affinity makes the bound text a number),
// so it keeps those rows alone.

#include "ShotNotes.h"

#include "HeldAnswers.h"

struct ShotNotes::Held {
    explicit Held(ShotNotes& record)
        : answers(record)
        , rowOfKey(QStringLiteral("SELECT * FROM `%1` WHERE `pk` = ? LIMIT 1").arg(record.myTableName()).toUtf8())
        , markerOfKey(QStringLiteral("SELECT `history_id`, `timecode`, `note`, `timecodeOut` FROM `%1` "
                                     "WHERE `pk` = ? LIMIT 1")
                          .arg(record.myTableName())
                          .toUtf8())
        , everyMarker(QStringLiteral("SELECT `pk`, `history_id`, `timecode`, `note`, `timecodeOut` FROM `%1`")
                          .arg(record.myTableName()))
    {
    }
    HeldAnswers answers;
    // The statement that opening a note runs.
    const QByteArray rowOfKey;
    // The same for the values a marker is written from, and those values
    // of every note, read in one pass over the table while the answers are
    // good: an export writes a marker for most notes, and a pass reads the
    // table in its order where a look-up for each note goes all over it.
    const QByteArray markerOfKey;
    const QString everyMarker;
    std::optional<KeptRowsByKey> markerRows;
    // Whether the table's columns are those of columnNames(), in that order.
    std::optional<bool> currentLayout;
    std::optional<QHash<qint64, QList<QString>>> keywordNotesByTake;
};

bool ShotNotes::holdAnswersForReading()
{
    m_held = std::make_shared<Held>(*this);
    return m_held->answers.isCurrent();
}

void ShotNotes::releaseAnswersForReading()
{
    m_held.reset();
}

ShotNotes::Held* ShotNotes::heldAnswers()
{
    return HeldAnswers::whileCurrent(m_held);
}

QVariant ShotNotes::valueFromColumnForRecordWithID(const QString& column, qint64 pk)
{
    if (Held* held = pk > 0 ? heldAnswers() : nullptr) {
        if (std::optional<QVariant> value = held->answers.columnValue(column, pk))
            return *value;
    }
    return VellActiveRecord::valueFromColumnForRecordWithID(column, pk);
}

std::optional<QStringList> ShotNotes::heldKeywordNotesForShotID(qint64 shotID)
{
    Held* held = heldAnswers();
    if (!held)
        return std::nullopt;
    const auto addText = [](QHash<qint64, QList<QString>>& byTake, sqlite3_stmt* statement) {
        byTake[StoredValue(statement, 0).toLongLong()].append(StoredValue(statement, 1).toString());
    };
    const QString sql = QStringLiteral("SELECT `history_id`, `note` FROM `%1` WHERE typeof(`history_id`) = 'integer' "
                                       "AND `note` <> '' AND `kind` = 'keywords' ORDER BY `history_id`, `pk` ASC")
                            .arg(myTableName());
    const QHash<qint64, QList<QString>>* byTake = held->answers.steppedAnswer(held->keywordNotesByTake, sql, addText);
    if (!byTake) {
        m_held.reset();
        return std::nullopt;
    }
    return byTake->value(shotID);
}

std::optional<ShotNoteRow> ShotNotes::heldRowForNoteID(qint64 pk)
{
    if (!m_held || pk < 1)
        return std::nullopt;
    std::optional<ShotNoteRow> row;
    m_held->answers.readRowOfKey(m_held->rowOfKey, pk, [&](sqlite3_stmt* statement) {
        const StatementRowValues values(statement);
        // A narrower row keeps values of the reset record in its missing
        // columns; opening the note gives those.
        if (values.size() < kColumnCount)
            return;
        row.emplace();
        readRowValues(*row, values);
    });
    return row;
}

std::optional<ShotNoteRow> ShotNotes::heldMarkerRowForNoteID(qint64 pk)
{
    if (!m_held || pk < 1)
        return std::nullopt;
    Held& held = *m_held;
    if (!held.currentLayout) {
        // Opening a note reads its columns by place; by name they are the
        // same only in this layout. (SQLite's names are ASCII and
        // case-insensitive.)
        const QStringList names = fieldNamesArray();
        const QStringList current = columnNames();
        bool same = names.size() >= kColumnCount && names.first() == QLatin1String("pk");
        for (qsizetype i = 0; same && i < current.size(); ++i)
            same = names.at(i + 1).compare(current.at(i), Qt::CaseInsensitive) == 0;
        held.currentLayout = same;
    }
    if (!*held.currentLayout)
        return std::nullopt;
    std::optional<ShotNoteRow> row;
    // The values in the order the statements name them.
    const auto read = [&row](int column, const StoredValue& value) {
        if (column == 0)
            row->history_id = value.toLongLong();
        else if (column == 1)
            row->timecode = value.toString();
        else if (column == 2)
            row->note = value.toString();
        else
            row->timecodeOut = value.toString();
    };
    if (const KeptRowsByKey* kept = held.answers.rowsByKey(held.markerRows, held.everyMarker)) {
        const auto found = kept->rowOfKey.constFind(pk);
        if (found != kept->rowOfKey.cend()) {
            row.emplace();
            kept->rows.readRow(*found, read);
        }
        return row;
    }
    held.answers.readRowOfKey(held.markerOfKey, pk, [&](sqlite3_stmt* statement) {
        row.emplace();
        for (int column = 0; column < 4; ++column)
            read(column, StoredValue(statement, column));
    });
    return row;
}

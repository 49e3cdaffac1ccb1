// The per-take and per-note questions of an export answered from held rows,
// all from one reading of the notes table: a take's keyword notes, its
// marker notes in the order of their moments, its count of notes with a
// start timecode, and the values a marker is written from. Each per-take
// statement's condition is worked out for every row of that reading;
// `history_id` = ? holds only for keys stored as integers (the column's
// affinity makes the bound text a number), so the per-take answers keep
// those rows alone.

#include "ShotNotes.h"

#include "HeldAnswers.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

const char* const ShotNotes::kMarkerNoteCondition =
    "`note` != '' AND `kind` IN ('text', 'image', 'voice', 'mixer', 'camera')";

namespace {

// The columns of the reading, in order; the conditions follow where SQLite
// works them out.
enum NoteColumn {
    kKey,
    kTake,
    kTimecode,
    kNote,
    kTimecodeOut,
    kMoment,
    kKind,
    kIsMarkerNote,
    kIsKeywordNote,
    kHasStartTimecode,
};

// The four marker values (take, timecode, note, timecodeOut) follow the key.
constexpr int kMarkerValues = 4;

// A value as the conditions compare it: NULL, a text of these bytes, or
// another value (a number or a blob, which differs from every text).
struct ComparedValue {
    int type;
    std::string_view text;

    ComparedValue(sqlite3_stmt* statement, int column)
        : type(sqlite3_column_type(statement, column))
    {
        if (type == SQLITE_TEXT)
            text = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                    size_t(sqlite3_column_bytes(statement, column)));
    }
    bool is(std::string_view word) const { return type == SQLITE_TEXT && text == word; }
    // <> '' as SQLite tells it where texts compare by their bytes: NULL never
    // meets it.
    bool isNotEmpty() const { return type != SQLITE_NULL && (type != SQLITE_TEXT || !text.empty()); }
};

// The per-take conditions of a row.
struct NoteConditions {
    bool markerNote = false;
    bool keywordNote = false;
    bool startTimecode = false;
};

// Worked out here, which costs less than SQLite's comparisons, where the
// columns compare texts by their bytes (see ComparedValue); the words compared
// with are no numbers, so no affinity turns them into one.
NoteConditions conditionsOfRow(sqlite3_stmt* statement)
{
    if (sqlite3_column_count(statement) > kIsMarkerNote)
        return {sqlite3_column_int64(statement, kIsMarkerNote) != 0,
                sqlite3_column_int64(statement, kIsKeywordNote) != 0,
                sqlite3_column_int64(statement, kHasStartTimecode) != 0};
    NoteConditions conditions;
    if (ComparedValue(statement, kNote).isNotEmpty()) {
        const ComparedValue kind(statement, kKind);
        conditions.markerNote = kind.is("text") || kind.is("image") || kind.is("voice") || kind.is("mixer")
                                || kind.is("camera");
        conditions.keywordNote = kind.is("keywords");
    }
    const ComparedValue timecode(statement, kTimecode);
    conditions.startTimecode = timecode.isNotEmpty() && !timecode.is("keywords") && !timecode.is("mixer");
    return conditions;
}

} // namespace

// What the export asks of the notes, from one pass over the table: it
// writes a marker for most notes, and a pass reads the table in its
// order where a look-up for each note goes all over it.
struct ShotNotes::HeldNotes {
    // What the per-take questions ask of one take, found with one look-up
    // for each of its notes.
    struct Take {
        QList<QString> keywordNotes;
        qint64 markerCount = 0;
        // Its marker notes by moment, once ordered; until then their moments.
        QList<qint64> markerNotes;
        std::vector<std::pair<double, qint64>> markerMoments;
        // Whether the database decides the order of its marker notes.
        bool orderedByDatabase = false;
    };
    KeptRowsByKey markerRows{QHash<qint64, qsizetype>(), KeptRows(kMarkerValues)};
    QHash<qint64, Take> takes;

    void addRow(sqlite3_stmt* statement);
    // Orders each take's marker notes once every row is read.
    void orderMarkerNotes();
    // The take's answers; an empty take for one without notes.
    const Take& take(qint64 shotID) const
    {
        static const Take kNone;
        const auto found = takes.constFind(shotID);
        return found != takes.cend() ? *found : kNone;
    }
};

struct ShotNotes::Held {
    explicit Held(ShotNotes& record)
        : answers(record)
        , tableName(record.myTableName().toUtf8())
        , rowOfKey(QStringLiteral("SELECT * FROM `%1` WHERE `pk` = ? LIMIT 1").arg(record.myTableName()).toUtf8())
        , markerOfKey(QStringLiteral("SELECT `history_id`, `timecode`, `note`, `timecodeOut` FROM `%1` "
                                     "WHERE `pk` = ? LIMIT 1")
                          .arg(record.myTableName())
                          .toUtf8())
        , everyNote(QStringLiteral("SELECT `pk`, `history_id`, `timecode`, `note`, `timecodeOut`, `dateCreated`, "
                                   "`kind` FROM `%1` ORDER BY `pk`")
                        .arg(record.myTableName()))
        , everyNoteJudged(QStringLiteral("SELECT `pk`, `history_id`, `timecode`, `note`, `timecodeOut`, "
                                         "`dateCreated`, `kind`, coalesce(%2, 0), "
                                         "coalesce(`note` <> '' AND `kind` = 'keywords', 0), "
                                         "coalesce(`timecode` <> '' AND `timecode` <> 'keywords' AND "
                                         "`timecode` <> 'mixer', 0) FROM `%1` ORDER BY `pk`")
                              .arg(record.myTableName(), QLatin1String(kMarkerNoteCondition)))
    {
    }

    HeldAnswers answers;
    const QByteArray tableName;
    // The statement that opening a note runs.
    const QByteArray rowOfKey;
    // The same for the values a marker is written from, while the
    // answers are not good.
    const QByteArray markerOfKey;
    // Every note with the conditions worked out here, or by SQLite where
    // the columns compare texts otherwise.
    const QString everyNote;
    const QString everyNoteJudged;
    std::optional<HeldNotes> notes;
    bool notesUnread = false;
    // Whether the table's columns are those of columnNames(), in that order.
    std::optional<bool> currentLayout;

    const HeldNotes* heldNotes();
};

void ShotNotes::HeldNotes::addRow(sqlite3_stmt* statement)
{
    const qint64 key = sqlite3_column_int64(statement, kKey);
    markerRows.rowOfKey.insert(key, markerRows.rows.append(statement, kTake));
    if (sqlite3_column_type(statement, kTake) != SQLITE_INTEGER)
        return;
    const NoteConditions conditions = conditionsOfRow(statement);
    if (!conditions.keywordNote && !conditions.startTimecode && !conditions.markerNote)
        return;
    Take& take = takes[sqlite3_column_int64(statement, kTake)];
    if (conditions.keywordNote)
        take.keywordNotes.append(StoredValue(statement, kNote).toString());
    if (conditions.startTimecode)
        ++take.markerCount;
    if (!conditions.markerNote || take.orderedByDatabase)
        return;
    // SQLite orders numbers by value; NULLs, texts and blobs (and a
    // whole number beside a fraction) are left to it.
    if (sqlite3_column_type(statement, kMoment) != SQLITE_FLOAT) {
        take.orderedByDatabase = true;
        take.markerMoments.clear();
        return;
    }
    take.markerMoments.emplace_back(sqlite3_column_double(statement, kMoment), key);
}

void ShotNotes::HeldNotes::orderMarkerNotes()
{
    for (Take& take : takes) {
        std::vector<std::pair<double, qint64>>& notes = take.markerMoments;
        std::stable_sort(notes.begin(), notes.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        const auto tie = std::adjacent_find(notes.begin(), notes.end(),
                                            [](const auto& a, const auto& b) { return a.first == b.first; });
        if (tie != notes.end()) {
            take.orderedByDatabase = true;
        } else {
            for (const auto& note : notes)
                take.markerNotes.append(note.second);
        }
        notes = {};
    }
}

const ShotNotes::HeldNotes* ShotNotes::Held::heldNotes()
{
    // A table the statement cannot read (an older layout) is read no more.
    if (notesUnread)
        return nullptr;
    if (notes)
        return answers.isCurrent() ? &*notes : nullptr;
    const char* table = tableName.constData();
    const bool byBytes = answers.comparesByBytes(table, "note") && answers.comparesByBytes(table, "kind")
                         && answers.comparesByBytes(table, "timecode");
    const auto addRow = [](HeldNotes& made, sqlite3_stmt* statement) { made.addRow(statement); };
    if (!answers.steppedAnswer(notes, byBytes ? everyNote : everyNoteJudged, addRow)) {
        notesUnread = answers.isCurrent();
        return nullptr;
    }
    notes->orderMarkerNotes();
    return &*notes;
}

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

// The notes read once while they are good; the answers are let go when
// they cannot be given (outside a transaction), as any held answer's are.
const ShotNotes::HeldNotes* ShotNotes::heldNotes()
{
    // Held::heldNotes asks whether the answers are good.
    const HeldNotes* notes = m_held ? m_held->heldNotes() : nullptr;
    if (m_held && !notes)
        m_held.reset();
    return notes;
}

std::optional<QStringList> ShotNotes::heldKeywordNotesForShotID(qint64 shotID)
{
    const HeldNotes* notes = heldNotes();
    if (!notes)
        return std::nullopt;
    return notes->take(shotID).keywordNotes;
}

std::optional<QList<qint64>> ShotNotes::heldMarkerNoteIDsForShotID(qint64 shotID)
{
    const HeldNotes* notes = shotID != 0 ? heldNotes() : nullptr;
    if (!notes || notes->take(shotID).orderedByDatabase)
        return std::nullopt;
    return notes->take(shotID).markerNotes;
}

std::optional<qint64> ShotNotes::heldMarkerNoteCountForShotID(qint64 shotID)
{
    const HeldNotes* notes = heldNotes();
    if (!notes)
        return std::nullopt;
    return notes->take(shotID).markerCount;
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
    if (const HeldNotes* notes = held.heldNotes()) {
        const KeptRowsByKey& kept = notes->markerRows;
        const auto found = kept.rowOfKey.constFind(pk);
        if (found != kept.rowOfKey.cend()) {
            row.emplace();
            kept.rows.readRow(*found, read);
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

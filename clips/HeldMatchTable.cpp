/*
 * Copies the match rows and the notes they name into memory once, then answers grouped and ordered
 * questions from that copy without further queries. The two reads go through one step callable,
 * and a failed query or an unexpected column type yields no table at all. Most answers follow one
 * pattern: filter the rows, sort so that the wanted row of each group comes first, drop the
 * repeats, and sort again for the order of the result. Later changes in the database do not show
 * in a table already read.
 */
#include "HeldMatchTable.h"

#include "HeldAnswers.h"
#include "VellDAO.h"

#include <sqlite3.h>

#include <algorithm>
#include <tuple>
#include <utility>

HeldMatchTable::HeldMatchTable(std::vector<Row> rows, QHash<qint64, Note> notes)
    : m_rows(std::move(rows))
    , m_notes(std::move(notes))
{
}

std::optional<HeldMatchTable> HeldMatchTable::read(VellDAO& dao)
{
    return read(ReadAlongside::onConnectionOf(dao));
}

// The step callable runs one query and hands each row to the callback. An empty result means that
// a query failed or a value had an unexpected type, never that there were no matches; an empty
// table gives a valid object with no rows.
std::optional<HeldMatchTable> HeldMatchTable::read(const ReadAlongside::StepRows& step)
{
    // Both callbacks share this flag. Once false it stays false, and the remaining rows are passed
    // over, since the callbacks return nothing that could stop the query.
    bool typed = true;
    std::vector<Row> rows;
    const auto rowRead = [&typed, &rows](sqlite3_stmt* statement) {
        for (int column = 0; column < 7 && typed; ++column) {
            const bool date = column == 1 || column == 2;
            // SQLite would convert silently, reading a NULL id as 0, which the code below takes as
            // no take or no note. One such value, or a date stored as an integer, therefore
            // rejects the whole read.
            typed = sqlite3_column_type(statement, column) == (date ? SQLITE_FLOAT : SQLITE_INTEGER);
        }
        if (!typed)
            return;
        rows.push_back({sqlite3_column_int64(statement, 0), sqlite3_column_double(statement, 1),
                        sqlite3_column_double(statement, 2), sqlite3_column_int64(statement, 3),
                        sqlite3_column_int64(statement, 4), sqlite3_column_int64(statement, 5),
                        sqlite3_column_int64(statement, 6)});
    };
    if (!step(QStringLiteral("SELECT `pk`, `startDate`, `endDate`, `clip_id`, `shot_id`, `note_id`, "
                                            "`matchType` FROM `clip_log_matches`"),
                             rowRead)
        || !typed)
        return std::nullopt;

    // The notes named are read in one pass over the notes, which costs less
    // than looking each one up; only they are kept, and only their types count.
    std::vector<qint64> named;
    named.reserve(rows.size());
    for (const Row& row : rows)
        named.push_back(row.noteID);
    // The binary search in the callback needs this list sorted, and it has to be finished before
    // the second query runs.
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    QHash<qint64, Note> notes;
    notes.reserve(qsizetype(named.size()));
    const auto noteRead = [&typed, &notes, &named](sqlite3_stmt* statement) {
        const qint64 pk = sqlite3_column_int64(statement, 0);
        if (!typed || !std::binary_search(named.cbegin(), named.cend(), pk))
            return;
        typed = sqlite3_column_type(statement, 1) == SQLITE_TEXT;
        if (!typed)
            return;
        // SQLite's text pointer lasts only until the statement moves on, so the bytes are copied.
        // The length is asked after the text, so that it counts the UTF-8 form.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        const QByteArray bytes(text, sqlite3_column_bytes(statement, 1));
        // The bytes serve for comparing and grouping, the text for the answers.
        notes.insert(pk, {bytes, StoredValue(statement, 1).toString()});
    };
    if (!step(QStringLiteral("SELECT `pk`, `note` FROM `shotnotes`"), noteRead) || !typed)
        return std::nullopt;
    return HeldMatchTable(std::move(rows), std::move(notes));
}

// Null when the row's note is not among those read, and the callers then leave the row out, as an
// inner join would. The pointer leads into m_notes and lasts no longer than the table.
const HeldMatchTable::Note* HeldMatchTable::noteOf(const Row& row) const
{
    const auto found = m_notes.constFind(row.noteID);
    return found == m_notes.cend() ? nullptr : &*found;
}

QList<qint64> HeldMatchTable::clipsWithRowsOf(Column column) const
{
    std::vector<std::pair<qint64, double>> clips;
    for (const Row& row : m_rows) {
        // A row counts for a take only if it names no note, and for a note only if it names no
        // take. Rows with both or neither are left out.
        const bool take = row.shotID != 0 && row.noteID == 0;
        const bool note = row.noteID != 0 && row.shotID == 0;
        if (column == Column::Shot ? take : note)
            clips.emplace_back(row.clipID, row.startDate);
    }
    // Each clip once, at its earliest start.
    std::sort(clips.begin(), clips.end());
    clips.erase(std::unique(clips.begin(), clips.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                clips.end());
    std::sort(clips.begin(), clips.end(), [](const auto& a, const auto& b) {
        return std::tie(a.second, a.first) < std::tie(b.second, b.first);
    });
    QList<qint64> ids;
    ids.reserve(qsizetype(clips.size()));
    for (const auto& clip : clips)
        ids.append(clip.first);
    return ids;
}

QHash<qint64, QList<qint64>> HeldMatchTable::distinctByClip(Column column, std::optional<qint64> matchType) const
{
    struct Group {
        qint64 clip;
        qint64 value;
        double start;
    };
    std::vector<Group> groups;
    groups.reserve(m_rows.size());
    for (const Row& row : m_rows) {
        // Without a match type all rows take part. An id of 0 is kept as a value like any other
        // here.
        if (!matchType || row.matchType == *matchType)
            groups.push_back({row.clipID, column == Column::Shot ? row.shotID : row.noteID, row.startDate});
    }
    // Each clip and value once, at its earliest start.
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return std::tie(a.clip, a.value, a.start) < std::tie(b.clip, b.value, b.start);
    });
    groups.erase(std::unique(groups.begin(), groups.end(),
                             [](const Group& a, const Group& b) { return a.clip == b.clip && a.value == b.value; }),
                 groups.end());
    // The second sort sets the order inside each clip's list, since the appends below follow it.
    // If a clip has note 9 at 3.0 and 1.0 and note 2 at 2.0, its list is 9, 2.
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        return std::tie(a.clip, a.start, a.value) < std::tie(b.clip, b.start, b.value);
    });
    QHash<qint64, QList<qint64>> byClip;
    for (const Group& group : groups)
        byClip[group.clip].append(group.value);
    return byClip;
}

QHash<qint64, QList<NoteMatchData>> HeldMatchTable::noteDataByClip() const
{
    std::vector<std::pair<const Row*, const Note*>> matches;
    for (const Row& row : m_rows) {
        if (row.noteID == 0)
            continue;
        if (const Note* note = noteOf(row))
            matches.emplace_back(&row, note);
    }
    // Each clip's list runs by match type, then start. The key comes last so that equal starts
    // still have a fixed order. Repeated notes are kept.
    std::sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first->clipID, a.first->matchType, a.first->startDate, a.first->pk)
            < std::tie(b.first->clipID, b.first->matchType, b.first->startDate, b.first->pk);
    });
    QHash<qint64, QList<NoteMatchData>> byClip;
    for (const auto& [row, note] : matches)
        byClip[row->clipID].append({row->startDate, row->endDate, row->matchType, note->text});
    return byClip;
}

QHash<QByteArray, QList<KeywordMatchData>> HeldMatchTable::keywordMatchesByNote(qint64 matchType) const
{
    std::vector<std::pair<const Row*, const Note*>> matches;
    for (const Row& row : m_rows) {
        if (row.matchType != matchType)
            continue;
        if (const Note* note = noteOf(row))
            matches.emplace_back(&row, note);
    }
    // Sorting before grouping leaves every list in order of start.
    std::sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first->startDate, a.first->pk) < std::tie(b.first->startDate, b.first->pk);
    });
    QHash<QByteArray, QList<KeywordMatchData>> byNote;
    // Grouping goes by the note's bytes, not its key, so separate notes with the same text share
    // one list.
    for (const auto& [row, note] : matches)
        byNote[note->bytes].append({matchType, row->pk, row->clipID, row->startDate, row->endDate, note->text});
    return byNote;
}

// For each match, lists the people whose rows on the same clip overlap it, at most limit of them.
// Without a match type every row is asked about, the person rows included.
QHash<qint64, QList<PersonTitleData>> HeldMatchTable::peopleByMatch(std::optional<qint64> matchType,
                                                                   qsizetype limit) const
{
    std::vector<std::pair<const Row*, const Note*>> people;
    for (const Row& row : m_rows) {
        if (row.matchType != ClipLogMatches::PersonList)
            continue;
        if (const Note* note = noteOf(row))
            people.emplace_back(&row, note);
    }
    const auto byClip = [](const auto& a, const auto& b) { return a.first->clipID < b.first->clipID; };
    // Ordering by clip lets equal_range below find one clip's people without going through all of
    // them.
    std::stable_sort(people.begin(), people.end(), byClip);

    QHash<qint64, QList<PersonTitleData>> byMatch;
    struct Present {
        const Note* note;
        double start;
    };
    std::vector<Present> present;
    for (const Row& match : m_rows) {
        if (matchType && match.matchType != *matchType)
            continue;
        // Only the clip is compared, so the null note in the key is never followed.
        const std::pair<const Row*, const Note*> key{&match, nullptr};
        const auto [first, last] = std::equal_range(people.cbegin(), people.cend(), key, byClip);
        present.clear();
        for (auto person = first; person != last; ++person) {
            const Row& p = *person->first;
            // A match from 10 to 20 includes a person ending at 10 but not one starting at 20.
            // Someone present from 5 to 15 is given 10, the start of the match.
            if (match.startDate <= p.endDate && match.endDate > p.startDate)
                present.push_back({person->second, std::max(match.startDate, p.startDate)});
        }
        // Matches with nobody present get no entry in the result.
        if (present.empty())
            continue;
        // Each person once, at the earliest start.
        std::sort(present.begin(), present.end(), [](const Present& a, const Present& b) {
            return std::tie(a.note->bytes, a.start) < std::tie(b.note->bytes, b.start);
        });
        present.erase(std::unique(present.begin(), present.end(),
                                  [](const Present& a, const Present& b) { return a.note->bytes == b.note->bytes; }),
                      present.end());
        // Ordered by start again, so the limit keeps those who appear first. Equal starts go by
        // the bytes of the name.
        std::sort(present.begin(), present.end(), [](const Present& a, const Present& b) {
            return std::tie(a.start, a.note->bytes) < std::tie(b.start, b.note->bytes);
        });
        QList<PersonTitleData>& titles = byMatch[match.pk];
        for (const Present& person : present) {
            if (titles.size() >= limit)
                break;
            titles.append({person.note->text, person.start});
        }
    }
    return byMatch;
}

QStringList HeldMatchTable::keywordGroups(qint64 matchType, qint64 minimum) const
{
    QHash<QByteArray, std::pair<qint64, const Note*>> counts;
    for (const Row& row : m_rows) {
        if (row.matchType != matchType)
            continue;
        if (const Note* note = noteOf(row)) {
            // A new entry starts at zero. All notes under one key have the same bytes, so it does
            // not matter which of them is remembered.
            auto& [count, text] = counts[note->bytes];
            ++count;
            text = note;
        }
    }
    std::vector<const Note*> groups;
    for (const auto& [count, note] : std::as_const(counts)) {
        if (count >= minimum)
            groups.push_back(note);
    }
    // The hash has no order of its own, so the groups that reach the minimum are sorted by their
    // bytes to give a repeatable list.
    std::sort(groups.begin(), groups.end(), [](const Note* a, const Note* b) { return a->bytes < b->bytes; });
    QStringList texts;
    texts.reserve(qsizetype(groups.size()));
    for (const Note* note : groups)
        texts.append(note->text);
    return texts;
}

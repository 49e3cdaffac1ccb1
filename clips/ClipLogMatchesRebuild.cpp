// The rebuild of the matches: every listed clip against the current
// project's takes (by start and end within a tolerance) and timed notes (by
// overlap), optionally narrowed to one day of the main window's day list.

#include "ClipLogMatches.h"

#include "AppServices.h"
#include "ClipStoreSupport.h"
#include "Clips.h"
#include "HeldAnswers.h"
#include "History.h"
#include "LocalTimeCache.h"
#include "LocalizedStrings.h"
#include "ShotNotes.h"
#include "TakeSpans.h"
#include "TimedNoteSpans.h"
#include "VellDAO.h"
#include "VividodiPrefs.h"

#include <QHash>

#include <algorithm>

#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <system_error>

namespace {

// The matching settings, read at every rebuild.
struct MatchSettings {
    QString projectName;
    double tolerance = 0;
    bool ignoreEnd = false;
    bool fileNameRule = false;
    qint64 choice = 0;
};

MatchSettings readMatchSettings()
{
    VividodiPrefs* prefs = myApp()->prefs();
    // Without the application's settings object, the stored settings as they stand.
    std::unique_ptr<VividodiPrefs> standard;
    if (!prefs) {
        standard = std::make_unique<VividodiPrefs>();
        prefs = standard.get();
    }
    MatchSettings settings;
    settings.projectName = prefs->currentProjectNameStr();
    settings.tolerance = prefs->doubleForKey(QStringLiteral("shotClipMatchTolerance"));
    settings.ignoreEnd = prefs->integerForKey(QStringLiteral("ignoreEndTCMatchingCbox")) != 0;
    settings.fileNameRule = prefs->integerForKey(QStringLiteral("strictShotMatchingCbox")) == 1;
    settings.choice = prefs->integerForKey(QStringLiteral("shotsNotesIndex"));
    return settings;
}

bool matchesTakes(qint64 choice)
{
    return choice == qint64(ClipLogMatches::MatchChoice::TakesOnly)
        || choice == qint64(ClipLogMatches::MatchChoice::TakesAndNotes);
}

bool matchesNotes(qint64 choice)
{
    return choice == qint64(ClipLogMatches::MatchChoice::NotesOnly)
        || choice == qint64(ClipLogMatches::MatchChoice::TakesAndNotes);
}

// What the rebuild needs of a clip.
struct ClipForMatching {
    double matchDate = 0;
    double startTC = 0;
    double duration = 0;
    qint64 multicamType = Clips::OrdinaryAsset;
    QString mediaFilename;
};

// Every clip's columns of the matching by key, read with one query, column
// by column; a value reads as the clip row's own loader reads it.
QHash<qint64, ClipForMatching> clipsForMatching(Clips& clips)
{
    QHash<qint64, ClipForMatching> found;
    clips.myDao()->stepRowsOfQuery(QStringLiteral("SELECT `pk`, `matchDate`, `startTC`, `duration`, "
                                                  "`multicamType`, `mediaFilename` FROM `clips`"),
                                   [&](sqlite3_stmt* statement) {
                                       const auto value = [&](int column) { return StoredValue(statement, column); };
                                       found.insert(value(0).toLongLong(),
                                                    {value(1).toDouble(), value(2).toDouble(), value(3).toDouble(),
                                                     value(4).toLongLong(), value(5).toString()});
                                   });
    return found;
}

template <class Rows, class Column>
bool isAscending(const Rows& rows, Column column)
{
    return std::is_sorted(rows.cbegin(), rows.cend(),
                          [&](const auto& left, const auto& right) { return column(left) < column(right); });
}

// The project's takes or notes, read on a connection of their own and a
// thread of their own while the rebuild's connection reads the clips. A read
// that gives nothing there (a file busy past the time-out, or a moment only
// the database compares) is made again on the usual connection, which alone
// sees what a transaction still holds.
template <class Row>
class LogRead
{
public:
    using Answer = std::optional<QList<Row>>;
    using Reader = std::function<Answer(const QString& alongsideFile)>;

    LogRead(bool wanted, Reader read, const QString& alongsideFile)
        : m_read(std::move(read))
        , m_wanted(wanted)
    {
        if (!wanted || alongsideFile.isEmpty())
            return;
        try {
            m_alongside = std::async(std::launch::async, m_read, alongsideFile);
        } catch (const std::system_error&) {
            // No thread to be had: the usual connection reads it.
        }
    }

    Answer answer()
    {
        if (!m_wanted)
            return std::nullopt;
        if (m_alongside.valid()) {
            if (Answer found = m_alongside.get())
                return found;
        }
        return m_read(QString());
    }

private:
    Reader m_read;
    bool m_wanted = false;
    std::future<Answer> m_alongside;
};

// Below this many rows, keeping the indexes while writing is cheaper than
// making them again.
constexpr qsizetype kRowsWorthRemakingIndexes = 2000;

// Rows that go in by ascending clip only ever add to the end of the indexes
// that begin with the clip: keeping those costs less than sorting them anew.
template <class Rows>
QStringList indexesKeptWhileFilling(const Rows& rows)
{
    if (!isAscending(rows, [](const auto& row) { return row.clip_id; }))
        return {};
    return {QStringLiteral("clip_log_matches_clip_id"), QStringLiteral("clip_log_matches_clip_type")};
}

// The same of the moments' indexes, which keep their place in the schema
// only where they directly follow the ones above.
template <class Rows>
QStringList momentIndexesKeptWhileFilling(const Rows& rows)
{
    QStringList kept;
    if (isAscending(rows, [](const auto& row) { return row.startDate; }))
        kept << QStringLiteral("clip_log_matches_startDate");
    if (isAscending(rows, [](const auto& row) { return row.endDate; }))
        kept << QStringLiteral("clip_log_matches_endDate");
    return kept;
}

} // namespace

// The table is emptied and refilled in one transaction: a reader never sees
// it half rebuilt, and a failed rebuild leaves the previous matches. It is
// not vacuumed: the next rebuild fills the pages this one frees, and a
// vacuum would rewrite the whole main database at every change of the day.
void ClipLogMatches::rebuildMatchesForDateString(const QString& dayTitle)
{
    const QList<MatchRow> rows = matchRowsForDateString(dayTitle);
    const QString table = QString::fromLatin1(kTableName);
    beginTransaction();
    const QStringList indexes = rows.size() >= kRowsWorthRemakingIndexes
        ? ClipStoreSupport::dropIndexesOfTableExcept(*this, table, indexesKeptWhileFilling(rows),
                                                     momentIndexesKeptWhileFilling(rows))
        : QStringList();
    deleteAllAndVacuum(false);
    const bool stored = insertMatchRows(rows);
    if (!ClipStoreSupport::remakeIndexes(*this, indexes) || !stored)
        abandonTransaction();
    endTransaction();
    nuInstance();
}

QList<ClipLogMatches::MatchRow> ClipLogMatches::matchRowsForDateString(const QString& dayTitle)
{
    const QVariantList clipIDs = myApp()->clipIDsArray();
    Clips* clips = myApp()->myClips();
    History* history = myApp()->myHistory();
    if (clipIDs.isEmpty() || !clips || !history)
        return {};

    const MatchSettings settings = readMatchSettings();
    const qint64 projectID = history->idForProjectNamed(settings.projectName);
    if (projectID < 1)
        return {};

    std::optional<MatchDayWindow> window;
    if (!dayTitle.isEmpty() && dayTitle != NSLocalizedString(QStringLiteral("AllDates")))
        window = dayWindowForMorning(myApp()->morningSecondsForDateStr(dayTitle));

    // The project's notes and takes are read once for all clips, alongside
    // the clips.
    ShotNotes* shotNotes = myApp()->myShotNotes();
    LogRead<TimedNoteMatchRow> notes(
        matchesNotes(settings.choice) && shotNotes,
        [shotNotes, projectID](const QString& file) { return shotNotes->tolvaneNotesWithProjectID(projectID, file); },
        shotNotes ? shotNotes->myDao()->fileForReadingAlongside() : QString());
    LogRead<ShotTimeSpanRow> takes(
        matchesTakes(settings.choice),
        [history, projectID](const QString& file) { return history->timeMatchShotsWithProjectID(projectID, file); },
        history->myDao()->fileForReadingAlongside());
    const QHash<qint64, ClipForMatching> clipRows = clipsForMatching(*clips);

    std::optional<TimedNoteSpans> noteSpans;
    if (auto found = notes.answer())
        noteSpans.emplace(std::move(*found));
    std::optional<TakeSpans> takeSpans;
    if (auto found = takes.answer())
        takeSpans.emplace(std::move(*found));
    const TakeMatchRule rule{projectID, settings.tolerance, settings.ignoreEnd, settings.fileNameRule,
                             takeSpans ? &*takeSpans : nullptr};

    // The zone stays as it is for one rebuild; each clip's start is found on
    // days learnt once instead of the zone being read for every clip.
    const LocalTimeCache::Scope localTimes;
    QList<MatchRow> rows;
    rows.reserve(clipIDs.size() * 2);
    for (const QVariant& id : clipIDs) {
        const qint64 clipID = id.toLongLong();
        const auto clip = clipRows.constFind(clipID);
        // A clip without a day has no moment to meet a take or a note at.
        if (clip == clipRows.cend() || !(clip->matchDate > 0))
            continue;
        const double clipStart = clipStartForMatchDateStartTC(clip->matchDate, clip->startTC);
        const double clipEnd = clipStart + clip->duration;

        const bool inWindow = !window || window->contains(clipStart, clipEnd);
        if (matchesTakes(settings.choice) && inWindow && clip->multicamType == Clips::OrdinaryAsset)
            rows += takeMatchesForClip(clipID, clipStart, clipEnd, nameKeyForFilename(clip->mediaFilename), rule);
        if (matchesNotes(settings.choice))
            rows += noteMatchesForClip(clipID, clipStart, clipEnd, projectID, window,
                                       noteSpans ? &*noteSpans : nullptr);
    }
    return rows;
}

QList<ClipLogMatches::MatchRow> ClipLogMatches::takeMatchesForClip(qint64 clipID, double clipStart, double clipEnd,
                                                                   const QString& nameKey, const TakeMatchRule& rule)
{
    using HistoryTimeMatch::EndTime;
    const EndTime end = rule.ignoreEnd ? EndTime::Ignored : EndTime::Compared;
    const std::optional<HistoryTimeMatch::Bounds> bounds = HistoryTimeMatch::boundsFor(clipStart, clipEnd, rule.tolerance);
    const QList<ShotTimeMatchRow> takes = rule.spans && bounds
        ? rule.spans->takesWithin(*bounds, end)
        : myApp()->myHistory()->shotsWithProjectIDClipStartDateTimeClipEndDateTimeToleranceIgnoreEndTime(
              rule.projectID, clipStart, clipEnd, rule.tolerance, rule.ignoreEnd);
    QList<MatchRow> rows;
    for (const ShotTimeMatchRow& take : takes) {
        if (rule.fileNameRule && !clipNameKeyMatchesPictureFilename(nameKey, take.pictureFilename))
            continue;
        rows.append({clipStart, clipEnd, clipID, take.pk, 0, TakeMatch});
    }
    return rows;
}

QList<ClipLogMatches::MatchRow> ClipLogMatches::noteMatchesForClip(qint64 clipID, double clipStart, double clipEnd,
                                                                   qint64 projectID,
                                                                   const std::optional<MatchDayWindow>& window,
                                                                   const TimedNoteSpans* spans)
{
    ShotNotes* notes = myApp()->myShotNotes();
    if (!notes)
        return {};
    // A clip whose moments are not finite is compared as the database
    // compares the texts "nan" and "inf".
    const bool finite = std::isfinite(clipStart) && std::isfinite(clipEnd);
    const QList<TimedNoteMatchRow> meeting =
        spans && finite ? spans->notesMeetingClip(clipStart, clipEnd)
                        : notes->tolvaneNotesWithProjectIDClipStartDateTimeClipEndDateTime(projectID, clipStart, clipEnd);
    QList<MatchRow> rows;
    for (const TimedNoteMatchRow& found : meeting) {
        const NoteSpan note{found.pk, found.dateCreated, found.dateOut, found.kind};
        if (!notePassesWindow(note, window))
            continue;
        rows.append({matchStartForNoteClip(note.start, clipStart), matchEndForNoteClip(note.end, clipEnd), clipID, 0,
                     note.pk, matchTypeForNote(note)});
    }
    return rows;
}

qint64 ClipLogMatches::matchTypeForNote(const NoteSpan& note)
{
    const qint64 type = m_matchTypeDict.value(note.kind, TakeMatch);
    if (type != Favorite)
        return type;
    // A favourite mark whose text is exactly "Reject" marks the opposite.
    const QString text = myApp()->myShotNotes()->valueFromColumnForRecordWithID(QStringLiteral("note"), note.pk).toString();
    return text == QLatin1String("Reject") ? Reject : Favorite;
}

// The rows go in by statements of a hundred rows each, and the last few one
// by one, each statement compiled once for the whole rebuild, so that the
// table's sequence is updated once a statement. Moments are bound as the
// texts a saved row's are, keys as integers, so the rows are stored alike.
// Answers whether every row was stored.
bool ClipLogMatches::insertMatchRows(const QList<MatchRow>& rows)
{
    constexpr qsizetype kRowsPerStatement = 100;
    const auto insertText = [](qsizetype rowCount) {
        QStringList tuples(rowCount, QStringLiteral("(?, ?, ?, ?, ?, ?)"));
        return QStringLiteral("INSERT INTO `clip_log_matches` (`startDate`, `endDate`, `clip_id`, `shot_id`, "
                              "`note_id`, `matchType`) VALUES ")
            + tuples.join(QStringLiteral(", "));
    };
    ClipStoreSupport::BoundStatement manyRows(insertText(kRowsPerStatement));
    ClipStoreSupport::BoundStatement oneRow(insertText(1));
    nuInstance();
    // The values are spelled straight from the rows, without a list of
    // variants for each statement.
    ClipStoreSupport::SpelledValues values;
    for (qsizetype first = 0; first < rows.size();) {
        const qsizetype count = rows.size() - first >= kRowsPerStatement ? kRowsPerStatement : 1;
        values.clear();
        for (qsizetype i = first; i < first + count; ++i) {
            const MatchRow& row = rows.at(i);
            values.append(QVariant(row.startDate));
            values.append(QVariant(row.endDate));
            for (const qint64 integer : {row.clip_id, row.shot_id, row.note_id, row.matchType})
                values.appendInteger(integer);
        }
        if (!(count == 1 ? oneRow : manyRows).run(*this, values, 0, values.size()))
            return false;
        first += count;
    }
    return true;
}

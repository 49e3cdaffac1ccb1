#pragma once

// Which logged takes and timed notes of the current project belong to which
// imported clip: one row of `clip_log_matches` per pair of clip and take or
// clip and note. The table is derived data, thrown away and rebuilt from the
// listed clips whenever the main window reloads; the export reads it only
// through the queries declared here.
//
// A row is either a take match (`shot_id` set, `note_id` 0, `matchType` 0,
// the clip's whole span) or a note match (`note_id` set, `shot_id` 0, the
// part of the note's time that lies in the clip, `matchType` from the note's
// kind). Nothing picks a best match: a clip may match several takes and
// notes, and a take or note several clips.
//
// Times are seconds since 1970. A clip's start is the moment at which the
// wall clock of its day showed its start timecode, and a day runs from one
// local midnight to the next, so clips recorded on a 23- or 25-hour day line
// up with the takes logged at the same moment.
//
// Sources: ClipLogMatches.cpp (table, row, counts, log-time repair),
// ClipLogMatchesRebuild.cpp (the rebuild), ClipLogMatchesExport.cpp (the
// queries of the export).

#include "VellActiveRecord.h"
#include "VellDAO.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class HeldMatchTable;
class TakeSpans;
class TimedNoteSpans;

// One note matched to a clip, for the clip's markers and keyword ranges.
struct NoteMatchData {
    double startDate = 0;
    double endDate = 0;
    qint64 matchType = 0;
    QString note;
};

// One stretch in which a person and another match run together on a clip.
struct PersonMatchData {
    QString noteText; // the person
    QString note;     // the other match's note text
    qint64 matchID = 0;
    qint64 clip_id = 0;
    double a_startDate = 0;
    double a_endDate = 0;
};

// One note match of a keyword: its type, clip, stretch and note's text.
struct KeywordMatchData {
    qint64 matchType = 0;
    qint64 matchID = 0;
    qint64 clip_id = 0;
    double startDate = 0;
    double endDate = 0;
    QString note;
};

// A person seen during a match, and from when.
struct PersonTitleData {
    QString personName;
    double personStartDate = 0;
};

// A day of the main window's day list, from its local midnight to the next.
struct MatchDayWindow {
    double start = 0;
    double end = 0;

    // Whether a clip from start to end lies wholly inside the day; NaN never
    // does.
    bool contains(double clipStart, double clipEnd) const { return clipStart >= start && clipEnd <= end; }
};

// A note that overlaps a clip, as the shot log answers it.
struct NoteSpan {
    qint64 pk = 0;
    double start = 0;
    double end = 0; // 0: the note has no end
    QString kind;
};

class ClipLogMatches : public VellActiveRecord
{
public:
    // Match types: 0 for a take match, else the type of the note's kind.
    enum MatchType : qint64 {
        TakeMatch = 0,
        ListL = 1,
        PersonList = 2,
        ListA = 3,
        ListT = 4,
        Favorite = 5,
        Reject = 6,
        Marker = 7,
        Keywords = 8,
        Camera = 9,
        Mixer = 10,
        TextImageVoice = 11,
        Transcript = 12,
    };

    // What the rebuild matches ("shotsNotesIndex").
    enum class MatchChoice : qint64 { TakesOnly = 0, NotesOnly = 1, TakesAndNotes = 2 };

    static constexpr const char* kTableName = "clip_log_matches";

    static const QStringList& columnNames();
    static const QString& createTableSql();
    // Note kind → match type.
    static QHash<QString, qint64> makeMatchTypeDict();

    // ---- Calendar arithmetic of the matching ----
    // The moment of a clip's start: the wall clock of the day at matchDate
    // showing startTC (seconds of the day). Not a number in, not a number
    // out, so such a clip never passes a window test.
    static double clipStartForMatchDateStartTC(double matchDate, double startTC);
    // The day that begins at the local midnight `morning`; nothing for 0.
    static std::optional<MatchDayWindow> dayWindowForMorning(double morning);
    // The media or picture file name that the file-name rule compares:
    // without its extension, lower-cased.
    static QString nameKeyForFilename(const QString& filename);
    // Whether a take passes the file-name rule for a clip's name key; a take
    // without a picture file name never does.
    static bool clipNameKeyMatchesPictureFilename(const QString& clipNameKey, const QString& pictureFilename);
    // The part of a note's time that lies in the clip: the later start, and
    // the clip's end when the note runs past it or has no end.
    static double matchStartForNoteClip(double noteStart, double clipStart);
    static double matchEndForNoteClip(double noteEnd, double clipEnd);
    // With a day, a note passes when it starts in it and, when it has an
    // end, ends in it.
    static bool notePassesWindow(const NoteSpan& note, const std::optional<MatchDayWindow>& window);

    // ---- Set-up and the current row ----
    void wakeFromInit() override;
    void nuInstance() override;
    void loadFieldMembers() override;
    void save() override;

    double startDate() const { return m_startDate; }
    void setStartDate(double v) { m_startDate = v; }
    double endDate() const { return m_endDate; }
    void setEndDate(double v) { m_endDate = v; }
    qint64 clip_id() const { return m_clip_id; }
    void setClip_id(qint64 v) { m_clip_id = v; }
    qint64 shot_id() const { return m_shot_id; }
    void setShot_id(qint64 v) { m_shot_id = v; }
    qint64 note_id() const { return m_note_id; }
    void setNote_id(qint64 v) { m_note_id = v; }
    qint64 matchType() const { return m_matchType; }
    void setMatchType(qint64 v) { m_matchType = v; }
    const QHash<QString, qint64>& matchTypeDict() const { return m_matchTypeDict; }

    // ---- The rebuild ----
    // Empties the table and matches every clip the main window lists to the
    // current project's takes and timed notes; dayTitle is the main window's
    // day ("" or the "AllDates" text for every day).
    void rebuildMatchesForDateString(const QString& dayTitle);

    // Stored take and note times that read "nan" or "inf" become today's
    // local midnight.
    void repairInvalidLogDataDates();
    void repairInvalidDatesInTableColumn(const QString& table, const QString& column);

    // ---- Counts ----
    qint64 matchCountForClipID(qint64 clipID);
    qint64 matchCountForShotID(qint64 shotID);
    qint64 matchCountForNoteID(qint64 noteID);
    qint64 countAllClipMatches();
    qint64 countAllClipShotMatches();
    qint64 countAllClipNoteMatches();
    qint64 countAllShotMatches();
    qint64 countAllNoteMatches();
    qint64 countAllLogMatches();
    bool canExportXML();

    // ---- Clip lists of the export ----
    QList<qint64> allClipIDs();
    QList<qint64> clipIDsForShotsNotNotes();
    QList<qint64> clipIDsForNotesNotShots();
    QList<qint64> clipIDsForUnmatchedClips();

    // ---- Per-clip lists ----
    QList<qint64> shotIDsForClipID(qint64 clipID);
    QList<qint64> noteIDsForClipID(qint64 clipID);
    QList<qint64> noteIDsForClipIDMatchType(qint64 clipID, qint64 matchType);
    QList<NoteMatchData> noteDataForClipID(qint64 clipID);
    // 0: the notes matched to any clip.
    QStringList noteTextForMatchedClipID(qint64 clipID);

    // ---- Keyword sequences ----
    QStringList keywordsForNoteTypeSubClipsMinimum(qint64 matchType, qint64 minimum);
    qint64 countSequencesForNoteTypeSubClipsMinimum(qint64 matchType, qint64 minimum);
    QString toolTipTextForNoteTypeSubClipsMinimum(qint64 matchType, qint64 minimum);
    QList<qint64> matchIDsForNoteTypeKeyword(qint64 matchType, const QString& keyword);
    // The same matches, in the same order, with what a sequence plays of each.
    QList<KeywordMatchData> matchDataForNoteTypeKeyword(qint64 matchType, const QString& keyword);

    // ---- Person sequences ----
    QStringList peopleNamesForNoteTypeSubClipsMinimum(qint64 matchType, qint64 minimum);
    qint64 countPersonSequencesForNoteTypeSubClipsMinimum(qint64 matchType, qint64 minimum);
    QString personToolTipTextForNoteTypeSubClipsMinimum(qint64 matchType, qint64 minimum);
    QList<PersonMatchData> matchDataForNoteTypePersonName(qint64 matchType, const QString& personName);
    QList<PersonTitleData> personTitleDataForMatchID(qint64 matchID);
    // The same for a match of the given type: while answers are held, only
    // the people of matches of that type are read.
    QList<PersonTitleData> personTitleDataForMatchIDMatchType(qint64 matchID, qint64 matchType);

    // ---- Answers held for an export ----
    // An export asks for the takes and notes of every clip and the people
    // of every person match. While held (see HeldAnswers), the per-clip lists
    // and the people are answered from one read of the table per question,
    // in the statements' own orders. Answers whether they are held.
    bool holdAnswersForReading();
    void releaseAnswersForReading();
    bool holdsAnswersForReading() const { return m_held != nullptr; }
    // The table the held answers read, read on another connection in the
    // state this record's connection reads at `stamp`: taken in place of
    // their own read while the connection still reads that state.
    void offerHeldTable(HeldMatchTable table, const VellDAO::ReadStamp& stamp);

private:
    struct Held;
    // The held answers while they are good; forgets them when they are not.
    Held* heldAnswers();
    // The note matches of a type by their note's stored text; nothing when
    // they cannot be held.
    const QHash<QByteArray, QList<KeywordMatchData>>* heldKeywordMatches(Held& held, qint64 matchType);
    // Every match row, typed, while held; nothing when it cannot be held.
    const HeldMatchTable* heldTable(Held& held);

    struct MatchRow {
        double startDate = 0;
        double endDate = 0;
        qint64 clip_id = 0;
        qint64 shot_id = 0;
        qint64 note_id = 0;
        qint64 matchType = TakeMatch;
    };

    // How a clip's takes are chosen; with the project's takes at hand
    // (spans), no question to the shot log.
    struct TakeMatchRule {
        qint64 projectID = 0;
        double tolerance = 0;
        bool ignoreEnd = false;
        bool fileNameRule = false;
        const TakeSpans* spans = nullptr;
    };

    QList<MatchRow> matchRowsForDateString(const QString& dayTitle);
    QList<MatchRow> takeMatchesForClip(qint64 clipID, double clipStart, double clipEnd, const QString& nameKey,
                                       const TakeMatchRule& rule);
    // With the project's notes at hand (spans), no question to the shot log.
    QList<MatchRow> noteMatchesForClip(qint64 clipID, double clipStart, double clipEnd, qint64 projectID,
                                       const std::optional<MatchDayWindow>& window, const TimedNoteSpans* spans);
    qint64 matchTypeForNote(const NoteSpan& note);
    bool insertMatchRows(const QList<MatchRow>& rows);

    QList<qint64> idsForQuery(const QString& sql, const QVariantList& values = {});
    QStringList textsForQuery(const QString& sql);
    static QString joinedTrimmed(const QStringList& texts);

    double m_startDate = 0;
    double m_endDate = 0;
    qint64 m_clip_id = 0;
    qint64 m_shot_id = 0;
    qint64 m_note_id = 0;
    qint64 m_matchType = TakeMatch;
    QHash<QString, qint64> m_matchTypeDict;
    std::shared_ptr<Held> m_held;
};

/*
 * Records which clips go with which shots and notes, one row per match, and holds the rules on
 * time, file names and spans that such matching rests on. Those rules work on their arguments
 * alone, with moments as seconds in doubles, so they need no open table. The record part must be
 * woken before use, which makes the table, its indexes and the dictionary of match types. The
 * counts at the end query the stored rows, where an id of 0 stands for no clip, shot or note.
 */
#include "ClipLogMatches.h"

#include "ClipStoreSupport.h"
#include "LocalTimeCache.h"
#include "VellDAO.h"
#include "VellUtilsDates.h"

#include <QDateTime>

#include <cmath>

namespace {

// Position 0 is `pk`. The same order is repeated in columnNames, the table's SQL and the value
// list in save, so a new column has to go into all of them at the same place.
enum Column : int {
    kStartDate = 1,
    kEndDate,
    kClipID,
    kShotID,
    kNoteID,
    kMatchType,
};

// Ids 4, 4, 7 and 0 count as 2: repeats fall together, and 0 and NULL both fail the `!= 0` test.
// The condition is pasted in as SQL text, so it must be a complete expression with its own
// quoting.
QString countDistinct(const QString& column, const QString& condition = QString())
{
    QString sql = QStringLiteral("SELECT COUNT(DISTINCT `%1`) FROM `clip_log_matches` WHERE `%1` != 0").arg(column);
    if (!condition.isEmpty())
        sql += QStringLiteral(" AND ") + condition;
    return sql;
}

// Counts rows, not distinct ids, so a clip with three matches gives 3. The quoted number still
// compares as a number, because SQLite applies the column's integer affinity to it.
QString countWhereEqual(const QString& column, qint64 value)
{
    return QStringLiteral("SELECT COUNT(`pk`) FROM `clip_log_matches` WHERE `%1` = '%2'")
        .arg(column, QString::number(value));
}

} // namespace

const QStringList& ClipLogMatches::columnNames()
{
    static const QStringList names = {QStringLiteral("startDate"), QStringLiteral("endDate"),
                                      QStringLiteral("clip_id"),   QStringLiteral("shot_id"),
                                      QStringLiteral("note_id"),   QStringLiteral("matchType")};
    return names;
}

const QString& ClipLogMatches::createTableSql()
{
    static const QString sql = QStringLiteral(
        "CREATE TABLE IF NOT EXISTS `clip_log_matches` (`pk` integer PRIMARY KEY AUTOINCREMENT, `startDate` double, "
        "`endDate` double, `clip_id` integer, `shot_id` integer, `note_id` integer, `matchType` integer)");
    return sql;
}

// Several keys share one type (text, image and voice, or both marker keys), so a type cannot be
// turned back into a single key.
QHash<QString, qint64> ClipLogMatches::makeMatchTypeDict()
{
    return {
        {QStringLiteral("tolvane_L"), ListL},
        {QStringLiteral("tolvane_P"), PersonList},
        {QStringLiteral("tolvane_A"), ListA},
        {QStringLiteral("tolvane_T"), ListT},
        {QStringLiteral("tolvane_F"), Favorite},
        {QStringLiteral("tolvane_R"), Reject},
        {QStringLiteral("tolvane_M"), Marker},
        {QStringLiteral("marker"), Marker},
        {QStringLiteral("keywords"), Keywords},
        {QStringLiteral("camera"), Camera},
        {QStringLiteral("mixer"), Mixer},
        {QStringLiteral("text"), TextImageVoice},
        {QStringLiteral("image"), TextImageVoice},
        {QStringLiteral("voice"), TextImageVoice},
        {QStringLiteral("transcript"), Transcript},
    };
}

// ---------------------------------------------------------------------------
// Calendar arithmetic
// ---------------------------------------------------------------------------

// A timecode counts the wall clock of the day. On the day of a clock change
// the wall clock skips or repeats an hour, so the moment is found through
// the calendar; adding the seconds to midnight would put every clip after
// the change an hour away from the takes logged with it.
double ClipLogMatches::clipStartForMatchDateStartTC(double matchDate, double startTC)
{
    // The limit keeps the casts to int below within range, which ends near 2.1e9. Values beyond
    // it, and NaN or infinity, get the plain sum.
    if (!std::isfinite(matchDate) || !std::isfinite(startTC) || std::fabs(startTC) > 1.0e9)
        return matchDate + startTC;
    const double morning = VellUtils::localMidnightForDateDouble(matchDate);
    const QDate day = LocalTimeCache::localMomentOf(qint64(std::floor(morning))).date;
    // Rounding down keeps the fraction added back at the end from being negative: -0.5 splits into
    // -1 and 0.5.
    const double wholeSeconds = std::floor(startTC);
    std::optional<double> wallClock;
    // On a day whose clock skips an hour at 2:00, a startTC of 36000.5 means 10:00:00.5 on the
    // wall, which is 32400.5 seconds after midnight. An invalid QDate has year 0 and takes the
    // other branch.
    if (day.year() > 0) {
        wallClock = VellUtils::secondsForLocalDaySecondsOfDay(day, qint64(int(wholeSeconds)));
    } else {
        const QDateTime date =
            VellUtils::dateForYearMonthDayHourMinuteSecond(day.year(), day.month(), day.day(), 0, 0, int(wholeSeconds));
        if (date.isValid())
            wallClock = double(date.toSecsSinceEpoch());
    }
    if (!wallClock)
        return matchDate + startTC;
    // A day given as some other moment than its midnight keeps its offset.
    return *wallClock + (startTC - wholeSeconds) + (matchDate - morning);
}

// No window means no limit: notePassesWindow then lets every note through. The end is the next
// local midnight rather than 86400 seconds on, since a day with a clock change lasts longer or
// shorter.
std::optional<MatchDayWindow> ClipLogMatches::dayWindowForMorning(double morning)
{
    if (morning == 0 || !std::isfinite(morning))
        return std::nullopt;
    return MatchDayWindow{morning, VellUtils::nextLocalMidnightForDateDouble(morning)};
}

// "A001.Take.MOV" gives "a001.take". Folders stay in the key, and a dot inside a folder name is
// not taken for an extension: "day.1/clip" is kept whole.
QString ClipLogMatches::nameKeyForFilename(const QString& filename)
{
    const qsizetype slash = filename.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a name, not an extension.
    const bool hasExtension = dot > slash + 1;
    return (hasExtension ? filename.left(dot) : filename).toLower();
}

// A prefix is enough, so "A001.jpg" fits the clip key "a001_c002", and "a0011" too. The clip key
// must already be in lower case, as nameKeyForFilename makes it. The empty check matters because
// every string starts with an empty one.
bool ClipLogMatches::clipNameKeyMatchesPictureFilename(const QString& clipNameKey, const QString& pictureFilename)
{
    const QString takeKey = nameKeyForFilename(pictureFilename);
    return !takeKey.isEmpty() && clipNameKey.startsWith(takeKey);
}

double ClipLogMatches::matchStartForNoteClip(double noteStart, double clipStart)
{
    return noteStart > clipStart ? noteStart : clipStart;
}

// A note without a positive end runs to the clip's end, and writing the test as a negation sends
// NaN the same way. Note 100 to 0 with clip 90 to 120 gives 100 to 120. Overlap is not checked:
// note 10 to 20 with clip 30 to 40 gives start 30 and end 20.
double ClipLogMatches::matchEndForNoteClip(double noteEnd, double clipEnd)
{
    return (noteEnd > clipEnd || !(noteEnd > 0)) ? clipEnd : noteEnd;
}

bool ClipLogMatches::notePassesWindow(const NoteSpan& note, const std::optional<MatchDayWindow>& window)
{
    if (!window)
        return true;
    // An end of 0 marks a note with no end, judged by its start alone. A note ending exactly at
    // the window's end passes; one running past it does not.
    return note.start >= window->start && (note.end == 0 || note.end <= window->end);
}

// ---------------------------------------------------------------------------
// Set-up and the current row
// ---------------------------------------------------------------------------

void ClipLogMatches::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    wakeTable(QString::fromLatin1(kTableName), createTableSql(), ConnectionSettings::SQLiteDefaults);
    ClipStoreSupport::addIndexes(*this, QString::fromLatin1(kTableName), columnNames());
    // The export asks for one clip's notes of one kind, clip by clip: with
    // the kind's index alone every call reads all rows of that kind.
    doQuery(QStringLiteral("CREATE INDEX IF NOT EXISTS clip_log_matches_clip_type ON clip_log_matches(clip_id, matchType)"));
    m_matchTypeDict = makeMatchTypeDict();
}

void ClipLogMatches::nuInstance()
{
    VellActiveRecord::nuInstance();
    m_startDate = 0;
    m_endDate = 0;
    m_clip_id = 0;
    m_shot_id = 0;
    m_note_id = 0;
    m_matchType = TakeMatch;
}

void ClipLogMatches::loadFieldMembers()
{
    const QVariantList row = currentRow();
    m_startDate = doubleAt(row, kStartDate);
    m_endDate = doubleAt(row, kEndDate);
    m_clip_id = integerAt(row, kClipID);
    m_shot_id = integerAt(row, kShotID);
    m_note_id = integerAt(row, kNoteID);
    m_matchType = integerAt(row, kMatchType);
}

void ClipLogMatches::save()
{
    saveRowValues(columnNames(), {m_startDate, m_endDate, m_clip_id, m_shot_id, m_note_id, m_matchType});
}

// ---------------------------------------------------------------------------
// Log-time repair
// ---------------------------------------------------------------------------

void ClipLogMatches::repairInvalidLogDataDates()
{
    for (const char* table : {"shots", "shotnotes"}) {
        repairInvalidDatesInTableColumn(QString::fromLatin1(table), QStringLiteral("dateCreated"));
        repairInvalidDatesInTableColumn(QString::fromLatin1(table), QStringLiteral("dateOut"));
    }
}

void ClipLogMatches::repairInvalidDatesInTableColumn(const QString& table, const QString& column)
{
    static const QStringList knownColumns = {QStringLiteral("shots.dateCreated"), QStringLiteral("shots.dateOut"),
                                             QStringLiteral("shotnotes.dateCreated"),
                                             QStringLiteral("shotnotes.dateOut")};
    // Table and column names cannot be bound as values and go into the SQL as text, so only these
    // known pairs get that far.
    if (!knownColumns.contains(table + QLatin1Char('.') + column))
        return;
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    const double morning = VellUtils::localMidnightForDateDouble(now);
    doQuery(QStringLiteral("UPDATE `%1` SET `%2` = %3 WHERE `%2` IN ('nan', 'inf')")
                .arg(table, column, sqlLiteral(morning)));
}

// ---------------------------------------------------------------------------
// Counts
// ---------------------------------------------------------------------------

qint64 ClipLogMatches::matchCountForClipID(qint64 clipID)
{
    return countForQuery(countWhereEqual(QStringLiteral("clip_id"), clipID));
}

qint64 ClipLogMatches::matchCountForShotID(qint64 shotID)
{
    return countForQuery(countWhereEqual(QStringLiteral("shot_id"), shotID));
}

qint64 ClipLogMatches::matchCountForNoteID(qint64 noteID)
{
    return countForQuery(countWhereEqual(QStringLiteral("note_id"), noteID));
}

qint64 ClipLogMatches::countAllClipMatches()
{
    return countForQuery(countDistinct(QStringLiteral("clip_id")));
}

qint64 ClipLogMatches::countAllClipShotMatches()
{
    return countForQuery(countDistinct(QStringLiteral("clip_id"), QStringLiteral("`shot_id` != 0")));
}

// A clip matched to both a shot and a note is counted here and in countAllClipShotMatches, so the
// two can add up to more than countAllClipMatches.
qint64 ClipLogMatches::countAllClipNoteMatches()
{
    return countForQuery(countDistinct(QStringLiteral("clip_id"), QStringLiteral("`note_id` != 0")));
}

qint64 ClipLogMatches::countAllShotMatches()
{
    return countForQuery(countDistinct(QStringLiteral("shot_id")));
}

qint64 ClipLogMatches::countAllNoteMatches()
{
    return countForQuery(countDistinct(QStringLiteral("note_id")));
}

// A row with both a shot and a note id adds to both counts, so this is the number of matched log
// entries, not of rows.
qint64 ClipLogMatches::countAllLogMatches()
{
    return countAllShotMatches() + countAllNoteMatches();
}

bool ClipLogMatches::canExportXML()
{
    return countAllClipMatches() > 0;
}

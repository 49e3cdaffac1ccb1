/*
 * Stores clips, takes and notes in a database, has the matcher rebuild its table of matches, and
 * compares the stored rows with the expected ones. Expected rows are texts of the form
 * clip/take/note/type start-end, with 0 for the side that is absent and times in seconds from a
 * moment the test passes to storedRows. Preferences and the day title given to rebuild steer what
 * may match, so they are set before the call. Rows and preferences last for the length of a test,
 * which is why loops delete earlier data before they store the next case. Most expectations use
 * wall-clock moments, so that days of 23 and 25 hours are covered as well.
 */
#include "ClipLogMatches.h"

#include "LocalizedStrings.h"
#include "MatchingFixture.h"
#include "VellUtilsDates.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace MatchingTest;

namespace {

// A day of the tests: an ordinary one and the two clock changes of
// Europe/Berlin in 2026 (23 and 25 hours long).
struct Day {
    const char* name;
    int year;
    int month;
    int day;
};

// The order matters: tests take the ordinary day by index 0 and the clock changes by 1 and 2, and
// the hours in DaysOfTheTestsAreWhatTheyClaim run parallel to it.
constexpr Day kDays[] = {
    {"ordinary day", 2026, 3, 12},
    {"clocks go forward", 2026, 3, 29},
    {"clocks go back", 2026, 10, 25},
};

// Turns a Day into the forms the matcher takes: its midnight as seconds, a wall-clock moment in
// it, and its title in the day list.
class ClipLogMatchesTest : public MatchingTestBase
{
protected:
    double morning(const Day& d) { return localSeconds(d.year, d.month, d.day); }
    // Converts the wall clock, which is not the same as midnight plus seconds: 10:00 is 10 hours
    // after midnight on the ordinary day, 9 on 29 March and 11 on 25 October.
    double at(const Day& d, int h, int m, int s = 0) { return localSeconds(d.year, d.month, d.day, h, m, s); }
    // Made by the application's own formatter, so that rebuild gets the day in the spelling it
    // compares or parses.
    QString title(const Day& d) { return app.stringFromDateDouble(morning(d)); }
};

// Guards the other tests: in a time zone without these clock changes, their cases for the short
// and the long day would prove nothing.
TEST_F(ClipLogMatchesTest, DaysOfTheTestsAreWhatTheyClaim)
{
    const double hours[] = {24, 23, 25};
    for (size_t i = 0; i < std::size(kDays); ++i) {
        SCOPED_TRACE(kDays[i].name);
        // None of the days is the last of its month, so day + 1 names a real date.
        const double next = localSeconds(kDays[i].year, kDays[i].month, kDays[i].day + 1);
        // The differences are 86400, 82800 and 90000 seconds.
        EXPECT_EQ(next - morning(kDays[i]), hours[i] * 3600);
        EXPECT_FALSE(title(kDays[i]).isEmpty());
    }
}

TEST_F(ClipLogMatchesTest, ClipStartIsTheWallClockOfItsDay)
{
    for (const Day& d : kDays) {
        SCOPED_TRACE(d.name);
        // 36000 is read as 10:00 on the clock, not as 36000 elapsed seconds. On 29 March the
        // result lies 32400 s after midnight, on 25 October 39600 s.
        EXPECT_EQ(ClipLogMatches::clipStartForMatchDateStartTC(morning(d), 36000), at(d, 10, 0));
        // The fraction of a second must survive the conversion through the calendar.
        EXPECT_EQ(ClipLogMatches::clipStartForMatchDateStartTC(morning(d), 36000.5), at(d, 10, 0) + 0.5);
        // 01:00 comes before either clock change, so here the result is midnight plus 3600 on the
        // changed days too.
        EXPECT_EQ(ClipLogMatches::clipStartForMatchDateStartTC(morning(d), 3600), at(d, 1, 0));
        const std::optional<MatchDayWindow> window = ClipLogMatches::dayWindowForMorning(morning(d));
        // Stops the test here if there is no window, since the next line dereferences it.
        ASSERT_TRUE(window);
        EXPECT_EQ(window->end, localSeconds(d.year, d.month, d.day + 1));
    }
    // A NaN timecode or date must stay NaN; isnan is needed because NaN equals nothing, not even
    // itself.
    EXPECT_TRUE(std::isnan(ClipLogMatches::clipStartForMatchDateStartTC(std::nan(""), 36000)));
    // A morning of 0 stands for no date and gives no window.
    EXPECT_FALSE(ClipLogMatches::dayWindowForMorning(0));
}

// Clip at 10:00:00 for 60 s, tolerance 2: which takes match, with the end
// compared and with it ignored, on each of the days.
TEST_F(ClipLogMatchesTest, TakeMatchesWithinTheTolerance)
{
    struct Case {
        const char* name;
        double startOffset; // from the clip's start
        double endOffset;   // from the clip's end
        // Whether a row is expected while the end is compared as well as the start.
        bool withEnd;
        // Whether a row is expected while only the start is compared.
        bool endIgnored;
    };
    // The tolerance is inclusive: an offset of 2 still matches, 2.01 does not. A start out of
    // range fails in both modes, while an end out of range, such as 239 s, fails only while ends
    // are compared.
    const Case cases[] = {
        {"same moments", 0, 0, true, true},
        {"one second late", 1, 1, true, true},
        {"start exactly tolerance late", 2, 0, true, true},
        {"start exactly tolerance early", -2, 0, true, true},
        {"start just past tolerance late", 2.01, 0, false, false},
        {"start just past tolerance early", -2.01, 0, false, false},
        {"three seconds late", 3, 3, false, false},
        {"end exactly tolerance late", 0, 2, true, true},
        {"end exactly tolerance early", 0, -2, true, true},
        {"end just past tolerance", 0, 2.01, false, true},
        {"end four minutes later", 1, 239, false, true},
    };
    for (const Day& d : kDays) {
        SCOPED_TRACE(d.name);
        // Takes of the previous day are left in place; they start on another date, far beyond the
        // tolerance.
        exec("DELETE FROM `clips`");
        const qint64 clip = addClip({.matchDate = morning(d), .startTC = 36000, .duration = 60});
        const double start = at(d, 10, 0);
        // Never candidates, however well they fit.
        addTake({.start = start, .end = start + 60, .cam = QStringLiteral("MultiCam")});
        addTake({.start = start, .end = start + 60, .projectID = otherProjectID});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const qint64 take = addTake({.start = start + c.startOffset, .end = start + 60 + c.endOffset});
            // The stretch is 0-60 in every matching case, because a take match stores the clip's
            // own bounds. A take one second late still gives 0-60, not 1-61.
            const QString takeRow = QStringLiteral("%1/%2/0/0 0-60").arg(clip).arg(take);
            app.prefs()->setIntegerForKey(0, QStringLiteral("ignoreEndTCMatchingCbox"));
            rebuild({clip}, title(d));
            EXPECT_EQ(storedRows(start), c.withEnd ? QStringList{takeRow} : QStringList{});
            app.prefs()->setIntegerForKey(1, QStringLiteral("ignoreEndTCMatchingCbox"));
            rebuild({clip}, title(d));
            EXPECT_EQ(storedRows(start), c.endIgnored ? QStringList{takeRow} : QStringList{});
            // Without this, the take of the first case would stay and match in each case after it.
            exec(QStringLiteral("DELETE FROM `shots` WHERE `pk` = %1").arg(take));
        }
    }
}

// With the strict preference on, a take must fit by time and its picture name must also be the
// start of the clip's file name. All three takes fit by time, so only the name can tell them
// apart.
TEST_F(ClipLogMatchesTest, FileNameRuleComparesTheStartOfTheName)
{
    const Day d = kDays[0];
    const double start = at(d, 10, 0);
    const qint64 clip = addClip({.matchDate = morning(d), .startTC = 36000, .mediaFilename = "A001C003_230312.mov"});
    // Differs from the clip's name in case, has an extension of its own and lacks the suffix
    // _230312, yet counts as the same name.
    const qint64 sameName = addTake({.start = start, .end = start + 60, .picture = "a001c003.mov"});
    addTake({.start = start, .end = start + 60, .picture = "A001C004"});
    // An empty text is the start of any name, so this take checks that a missing picture name is
    // not taken for a match.
    addTake({.start = start, .end = start + 60, .picture = ""});

    app.prefs()->setIntegerForKey(1, QStringLiteral("strictShotMatchingCbox"));
    rebuild({clip});
    EXPECT_EQ(storedRows(start), QStringList{QStringLiteral("%1/%2/0/0 0-60").arg(clip).arg(sameName)});

    app.prefs()->setIntegerForKey(0, QStringLiteral("strictShotMatchingCbox"));
    rebuild({clip});
    // With the rule off the names no longer count, and the three takes match by time alone.
    EXPECT_EQ(app.matches->matchCountForClipID(clip), 3);

    // The key is the name in lower case without its last extension. Only the last dot cuts, a dot
    // in first place does not, and a name without a dot keeps its length.
    EXPECT_EQ(ClipLogMatches::nameKeyForFilename("Take.One.MOV"), "take.one");
    EXPECT_EQ(ClipLogMatches::nameKeyForFilename(".mov"), ".mov");
    EXPECT_EQ(ClipLogMatches::nameKeyForFilename("A001"), "a001");
}

TEST_F(ClipLogMatchesTest, MultiCameraClipsMatchNotesButNoTakes)
{
    const Day d = kDays[0];
    const double start = at(d, 10, 0);
    const qint64 clip =
        addClip({.matchDate = morning(d), .startTC = 36000, .multicamType = Clips::MulticamClip});
    // Fits the clip exactly, so that its absence from the rows can only come from the clip's
    // multicam type.
    addTake({.start = start, .end = start + 60});
    const qint64 note = addNote({.start = start + 10, .end = start + 20});
    rebuild({clip});
    EXPECT_EQ(storedRows(start), QStringList{QStringLiteral("%1/0/%2/1 10-20").arg(clip).arg(note)});
}

// Notes overlapping the clip 10:00:00 to 10:01:00: the stretch inside the
// clip and the type of each kind.
TEST_F(ClipLogMatchesTest, NoteMatchesTakeTheStretchInsideTheClipAndTheTypeOfTheirKind)
{
    for (const Day& d : kDays) {
        SCOPED_TRACE(d.name);
        exec("DELETE FROM `shotnotes`");
        exec("DELETE FROM `clips`");
        const double s = at(d, 10, 0);
        const qint64 clip = addClip({.matchDate = morning(d), .startTC = 36000, .duration = 60});
        struct Case {
            Note note;
            const char* expected; // type start-end, relative to the clip's start; "" for no row
        };
        // A stretch is cut to the clip: a note from -60 to 30 gives 0-30, one from 1 to 90 gives
        // 1-60. An end of 0 means open and runs to the clip's end, as in 20-60. For tolvane_F the
        // text decides too: exactly "Reject" gives 6, other case or more words give 5. An unknown
        // kind gives 0. A note that ends just where the clip starts has no stretch and makes no
        // row.
        const Case cases[] = {
            {{"tolvane_L", "Kitchen", s - 60, s + 30}, "1 0-30"},
            {{"tolvane_P", "Ana", s + 1, s + 90}, "2 1-60"},
            {{"tolvane_A", "Running", s + 20, 0}, "3 20-60"},
            {{"tolvane_T", "Budget", s + 21, s + 22}, "4 21-22"},
            {{"tolvane_F", "Reject", s + 23, s + 24}, "6 23-24"},
            {{"tolvane_F", "reject", s + 25, s + 26}, "5 25-26"},
            {{"tolvane_F", "Reject take", s + 27, s + 28}, "5 27-28"},
            {{"tolvane_R", "No good", s + 29, s + 30}, "6 29-30"},
            {{"marker", "Bang", s + 31, 0}, "7 31-60"},
            {{"keywords", "night", s + 32, s + 33}, "8 32-33"},
            {{"voice", "memo", s + 34, s + 35}, "11 34-35"},
            {{"transcript", "words", s + 36, s + 37}, "12 36-37"},
            {{"gizmo", "unknown kind", s + 38, s + 39}, "0 38-39"},
            {{"tolvane_L", "Later", s + 61, s + 90}, ""},
            {{"tolvane_L", "Earlier", s - 90, s}, ""},
        };
        // Filled in the order of the cases. The expected notes also ascend by start, so this order
        // is the one by time as well.
        QStringList expected;
        for (const Case& c : cases) {
            const qint64 note = addNote(c.note);
            // Notes that expect no row are stored all the same, to show that the matcher leaves
            // them out.
            if (*c.expected) {
                const QString typeAndStretch = QString::fromLatin1(c.expected);
                expected << QStringLiteral("%1/0/%2/%3").arg(clip).arg(note).arg(typeAndStretch);
            }
        }
        rebuild({clip}, title(d));
        EXPECT_EQ(storedRows(s), expected);
    }
}

// A note without an end whose start is no moment after 1970 is undated: it
// meets no clip, on any day, though read as a moment it would run from 1970
// to every clip there is.
TEST_F(ClipLogMatchesTest, UndatedNotesMeetNoClip)
{
    const double s = at(kDays[0], 10, 0);
    const qint64 early = addClip({.matchDate = morning(kDays[0]), .startTC = 36000, .duration = 60});
    const qint64 late = addClip({.matchDate = morning(kDays[2]), .startTC = 36000, .duration = 60});
    addNote({"tolvane_A", "Dated 0", 0, 0});
    addNote({"tolvane_P", "Before 1970", -5, 0});
    addNote({"marker", "Marker at 0", 0, 0});
    // Has a real start and no end, so it reaches every later clip: the one that starts 10 s after
    // it and the one in October too. It shows that the undated notes are refused for their start,
    // not for their missing end.
    const qint64 dated = addNote({"tolvane_A", "Running", s - 10, 0});
    // Without a day title there is no window that could keep the undated notes out for another
    // reason.
    rebuild({early, late});
    const QString running = QStringLiteral("/0/%1/3 ").arg(dated);
    // Both rows count from the March clip's start, so the October stretch begins 227 days, or
    // 19612800 s, later. Each stretch is still cut to its own clip.
    EXPECT_EQ(storedRows(s), (QStringList{QString::number(early) + running + QStringLiteral("0-60"),
                                          QString::number(late) + running
                                              + QStringLiteral("%1-%2").arg(at(kDays[2], 10, 0) - s).arg(at(kDays[2], 10, 1) - s)}));
}

// The day of the day list runs from its local midnight to the next one:
// a clip must lie wholly inside it for take matches, a note must start in
// it and, when it has an end, end in it.
TEST_F(ClipLogMatchesTest, DayWindowRunsToTheNextLocalMidnight)
{
    struct Case {
        const char* name;
        int hour;
        int minute;
        int second;
        double duration;
        // Whether the take matches under the day's window; without a window it matches in each
        // case.
        bool takeMatches;
    };
    for (const Day& d : kDays) {
        SCOPED_TRACE(d.name);
        // The window's end is inclusive for clips: 23:50:00 plus 600 s ends on midnight and
        // matches, while 23:59:30 plus 120 s ends at 00:01:30 and does not.
        const Case cases[] = {
            {"ends a second before midnight", 23, 50, 0, 599, true},
            {"ends on midnight", 23, 50, 0, 600, true},
            {"runs past midnight", 23, 59, 30, 120, false},
            {"starts at midnight", 0, 0, 0, 60, true},
            {"after the change", 10, 0, 0, 60, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            exec("DELETE FROM `clips`");
            exec(QStringLiteral("DELETE FROM `shots` WHERE `pk` != %1").arg(noteCarrierID));
            exec("DELETE FROM `shotnotes`");
            const double start = at(d, c.hour, c.minute, c.second);
            // The timecode counts clock time, so 23:50 is 85800 on the 23-hour day as well,
            // although fewer seconds have passed since midnight.
            const qint64 clip = addClip(
                {.matchDate = morning(d), .startTC = c.hour * 3600.0 + c.minute * 60 + c.second, .duration = c.duration});
            addTake({.start = start, .end = start + c.duration});
            const qint64 inside = addNote({.start = start + 1, .end = start + 2});
            const double nextMorning = localSeconds(d.year, d.month, d.day + 1);
            // Starts inside the day and overlaps the clip, but ends 30 s into the next day, so
            // only the window can keep it out.
            addNote({.text = "past midnight", .start = start + 1, .end = nextMorning + 30});

            rebuild({clip}, title(d));
            EXPECT_EQ(app.matches->countAllShotMatches(), c.takeMatches ? 1 : 0);
            // The inner note matches even where the clip runs past midnight and loses its take:
            // for notes the window tests the note's own times, not the clip's.
            EXPECT_EQ(values("SELECT `note_id` FROM `clip_log_matches` WHERE `note_id` != 0"), QVariantList{inside});

            // Every day: no window at all.
            for (const QString& everyDay : {QString(), NSLocalizedString(QStringLiteral("AllDates"))}) {
                rebuild({clip}, everyDay);
                // One take and both notes match in each case now, which shows that the refusals
                // above came from the window.
                EXPECT_EQ(app.matches->countAllShotMatches(), 1);
                EXPECT_EQ(app.matches->countAllNoteMatches(), 2);
            }
        }
    }
}

TEST_F(ClipLogMatchesTest, TakesOrNotesChoice)
{
    const Day d = kDays[0];
    const double start = at(d, 10, 0);
    const qint64 clip = addClip({.matchDate = morning(d), .startTC = 36000});
    addTake({.start = start, .end = start + 60});
    addNote({.start = start, .end = start + 10});
    struct Case {
        qint64 choice;
        qint64 takeRows;
        qint64 noteRows;
    };
    // 0 stores takes, 1 notes and 2 both. A value outside this range stores nothing; it does not
    // fall back to one of the three.
    const Case cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 1, 1}, {3, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        app.prefs()->setIntegerForKey(c.choice, QStringLiteral("shotsNotesIndex"));
        rebuild({clip});
        EXPECT_EQ(app.matches->countForQuery("SELECT COUNT(*) FROM `clip_log_matches` WHERE `shot_id` != 0"),
                  c.takeRows);
        EXPECT_EQ(app.matches->countForQuery("SELECT COUNT(*) FROM `clip_log_matches` WHERE `note_id` != 0"),
                  c.noteRows);
    }
}

TEST_F(ClipLogMatchesTest, NothingToMatchLeavesTheTableEmpty)
{
    const Day d = kDays[0];
    const double start = at(d, 10, 0);
    const qint64 clip = addClip({.matchDate = morning(d), .startTC = 36000});
    addTake({.start = start, .end = start + 60});
    rebuild({clip});
    // Proves that clip and take do match, so that the empty tables below come from the changed
    // input.
    ASSERT_EQ(app.matches->count(), 1u);

    // An empty list must still clear the rows of the rebuild before.
    rebuild({});
    EXPECT_EQ(app.matches->count(), 0u);

    // Clip and take are still stored; only the project can no longer be found by its name.
    app.prefs()->setCurrentProjectNameStr(QStringLiteral("No such production"));
    rebuild({clip});
    EXPECT_EQ(app.matches->count(), 0u);
    EXPECT_FALSE(app.matches->canExportXML());
}

TEST_F(ClipLogMatchesTest, CountsPerClipTakeAndNote)
{
    const Day d = kDays[0];
    const double start = at(d, 10, 0);
    // Two clips a minute apart.
    const qint64 first = addClip({.matchDate = morning(d), .startTC = 36000});
    // 36120 is 10:02:00, so the second clip starts a minute after the first one ends.
    const qint64 second = addClip({.matchDate = morning(d), .startTC = 36120});
    const qint64 firstTake = addTake({.start = start, .end = start + 60});
    // One second late and so within the tolerance: the first clip matches two takes.
    const qint64 twinTake = addTake({.start = start + 1, .end = start + 61});
    const qint64 secondTake = addTake({.start = start + 120, .end = start + 180});
    // Runs from 10:00:30 to 10:02:30 and so overlaps both clips.
    const qint64 spanning = addNote({.start = start + 30, .end = start + 150});
    const qint64 onlyFirst = addNote({.kind = "tolvane_P", .text = "Ana", .start = start + 5, .end = start + 6});

    rebuild({first});
    EXPECT_TRUE(app.matches->canExportXML());
    // Replaces the rows of the rebuild before. If it added to them, the counts for the first clip
    // would double.
    rebuild({first, second});

    // Two takes and two notes for the first clip; one take and the spanning note for the second.
    EXPECT_EQ(app.matches->matchCountForClipID(first), 4);
    EXPECT_EQ(app.matches->matchCountForClipID(second), 2);
    EXPECT_EQ(app.matches->matchCountForShotID(firstTake), 1);
    EXPECT_EQ(app.matches->matchCountForShotID(twinTake), 1);
    EXPECT_EQ(app.matches->matchCountForShotID(secondTake), 1);
    EXPECT_EQ(app.matches->matchCountForNoteID(spanning), 2);
    EXPECT_EQ(app.matches->matchCountForNoteID(onlyFirst), 1);
    // The countAll methods count distinct clips, takes or notes, not rows. The table holds six
    // rows, but the spanning note makes two of them and counts once: three takes plus two notes
    // give 5.
    EXPECT_EQ(app.matches->countAllClipMatches(), 2);
    EXPECT_EQ(app.matches->countAllClipShotMatches(), 2);
    EXPECT_EQ(app.matches->countAllClipNoteMatches(), 2);
    EXPECT_EQ(app.matches->countAllShotMatches(), 3);
    EXPECT_EQ(app.matches->countAllNoteMatches(), 2);
    EXPECT_EQ(app.matches->countAllLogMatches(), 5);

    app.prefs()->setIntegerForKey(1, QStringLiteral("shotsNotesIndex"));
    rebuild({first, second});
    EXPECT_EQ(app.matches->countAllClipShotMatches(), 0);
    EXPECT_EQ(app.matches->countAllClipNoteMatches(), 2);
}

// A rebuild large enough to set the table's indexes aside while it writes:
// every row arrives, in the clips' order, and the indexes come back as they
// were; a missing listed clip is passed over.
TEST_F(ClipLogMatchesTest, ALargeRebuildStoresEveryRowAndKeepsTheIndexes)
{
    // Joins each index's name to its SQL, so that an index that is lost or comes back with another
    // definition shows up in the comparison.
    const QString indexesSql = QStringLiteral(
        "SELECT `name` || ': ' || `sql` FROM `sqlite_master` WHERE `type` = 'index' AND `tbl_name` = 'clip_log_matches' "
        "ORDER BY `name`");
    const QVariantList indexesBefore = values(indexesSql);
    ASSERT_GE(indexesBefore.size(), 7);

    const Day d = kDays[0];
    // The last clip starts at 3600 + 1199 * 60 = 75540, which is 20:59:00, so the whole series
    // stays within one day.
    constexpr int kClips = 1200;
    // A clip a minute from 01:00 for 50 s, each with its take.
    const QString series =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(kClips - 1);
    const QString day = sqlNumber(morning(d));
    exec(series + QStringLiteral("INSERT INTO `clips` (`matchDate`, `createDate`, `startTC`, `duration`, `endTC`, "
                                 "`mediaFilename`, `multicamType`) SELECT %1, %1, 3600 + i * 60, 50, 3650 + i * 60, "
                                 "'A001C001.mov', 0 FROM n")
                      .arg(day));
    // Midnight plus seconds is right here because this day has no clock change. Neighbouring takes
    // start 60 s apart, so each clip meets its own take only.
    exec(series + QStringLiteral("INSERT INTO `shots` (`project_id`, `cam`, `dateCreated`, `dateOut`) "
                                 "SELECT %1, 'A', %2 + 3600 + i * 60, %2 + 3650 + i * 60 FROM n")
                      .arg(projectID)
                      .arg(day));
    // Newest first is the reverse of the order of storing, so rows in the listed order cannot come
    // about by chance.
    QVariantList listed = values(QStringLiteral("SELECT `pk` FROM `clips` ORDER BY `startTC` DESC"));
    ASSERT_EQ(listed.size(), kClips);
    // The takes were stored by ascending time, so the highest key belongs to the newest clip's
    // take.
    const qint64 newestTake =
        values(QStringLiteral("SELECT MAX(`pk`) FROM `shots` WHERE `cam` = 'A'")).value(0).toLongLong();
    // Covers 86000 s from midnight, past the last clip's end at 75590, so each clip gets one take
    // row and one note row.
    addNote({.start = morning(d), .end = morning(d) + 86000});
    // A key that no clip has, placed second so that the clips after it show whether the rebuild
    // carries on.
    listed.insert(1, 999999);

    rebuild(listed);
    ASSERT_EQ(app.matches->count(), 2u * kClips);
    EXPECT_EQ(values(indexesSql), indexesBefore);
    // The newest clip was listed first, with its take and then its note.
    const QStringList rows = storedRows(morning(d));
    const qint64 newest = listed.first().toLongLong();
    // Rows are read relative to midnight, so the first one must show 75540-75590.
    const double newestStart = 3600 + (kClips - 1) * 60;
    EXPECT_EQ(rows.value(0), QStringLiteral("%1/%2/0/0 %3-%4").arg(newest).arg(newestTake).arg(newestStart).arg(newestStart + 50));
    EXPECT_TRUE(rows.value(1).startsWith(QStringLiteral("%1/0/").arg(newest)));
    EXPECT_EQ(app.matches->matchCountForClipID(listed.last().toLongLong()), 2);

    // A small rebuild afterwards writes with the indexes in place.
    rebuild({listed.last()});
    EXPECT_EQ(app.matches->count(), 2u);
    EXPECT_EQ(values(indexesSql), indexesBefore);

    // Listed oldest first, the rows ascend by clip and by their moments, and
    // the indexes kept up while writing leave the schema's list of them in
    // the order that keeping only the clip's indexes makes: from the list of
    // a new database, and again from the list that makes.
    listed.removeAt(1);
    // Together with the removal above, this leaves the existing clips from oldest to newest.
    std::reverse(listed.begin(), listed.end());
    // The rowid gives the order of the entries in the schema. Indexes that SQLite makes itself
    // have no SQL and are left out.
    const QString orderSql = QStringLiteral("SELECT `name` FROM `sqlite_master` WHERE `type` = 'index' AND "
                                            "`tbl_name` = 'clip_log_matches' AND `sql` IS NOT NULL ORDER BY `rowid`");
    const QVariantList clipIndexesFirst = {QStringLiteral("clip_log_matches_clip_id"),
                                           QStringLiteral("clip_log_matches_clip_type"),
                                           QStringLiteral("clip_log_matches_startDate"),
                                           QStringLiteral("clip_log_matches_endDate"),
                                           QStringLiteral("clip_log_matches_shot_id"),
                                           QStringLiteral("clip_log_matches_note_id"),
                                           QStringLiteral("clip_log_matches_matchType")};
    // The order must differ beforehand, or the first round could pass without the rebuild having
    // changed anything.
    ASSERT_NE(values(orderSql), clipIndexesFirst);
    // Round 0 starts from the order checked above, round 1 from the one that round 0 left, so the
    // result must be stable.
    for (int round = 0; round < 2; ++round) {
        rebuild(listed);
        ASSERT_EQ(app.matches->count(), 2u * kClips);
        EXPECT_EQ(values(orderSql), clipIndexesFirst) << "round " << round;
    }
    EXPECT_EQ(values(indexesSql), indexesBefore);
}

TEST_F(ClipLogMatchesTest, RepairReplacesNanAndInfTextsWithTodaysMidnight)
{
    // These are texts, not numbers: SQLite cannot convert them and keeps them as text even in a
    // numeric column.
    exec("INSERT INTO `shots` (`project_id`, `cam`, `dateCreated`, `dateOut`) VALUES (1, 'A', 'nan', 'inf')");
    // The key has to be read before the next insert replaces it.
    const qint64 damagedTake = app.matches->lastInsertID();
    // -9e999 overflows to a real minus infinity. The repair looks for the texts only, so this
    // value and the NULL must stay.
    exec("INSERT INTO `shots` (`project_id`, `cam`, `dateCreated`, `dateOut`) VALUES (1, 'A', -9e999, NULL)");
    const qint64 keptTake = app.matches->lastInsertID();
    exec("INSERT INTO `shotnotes` (`history_id`, `note`, `dateCreated`, `dateOut`) VALUES (1, 'a', 'inf', 'nan')");
    const qint64 damagedNote = app.matches->lastInsertID();
    // The spelling counts: "Inf" with a capital is not replaced, and neither is an ordinary
    // number.
    exec("INSERT INTO `shotnotes` (`history_id`, `note`, `dateCreated`, `dateOut`) VALUES (1, 'b', 'Inf', 12.5)");
    const qint64 keptNote = app.matches->lastInsertID();

    app.matches->repairInvalidLogDataDates();

    const double today = VellUtils::localMidnightForDateDouble(double(QDateTime::currentSecsSinceEpoch()));
    // Shows the storage type beside the value, so that a text and a number that print alike can be
    // told apart. IFNULL is needed because joining a NULL would make the whole text NULL.
    auto row = [this](const char* table, qint64 pk) {
        return values(QStringLiteral("SELECT typeof(`dateCreated`) || ':' || IFNULL(`dateCreated`, 'NULL') || ' ' || "
                                     "typeof(`dateOut`) || ':' || IFNULL(`dateOut`, 'NULL') FROM `%1` WHERE `pk` = %2")
                          .arg(QLatin1String(table))
                          .arg(pk))
            .value(0)
            .toString();
    };
    // Compares inside SQL and writes the number with three decimals, since the default format of
    // QString::number keeps six digits and would round a date of today.
    auto isRepaired = [this, today](const char* table, qint64 pk) {
        return app.matches->countForQuery(
                   QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE `pk` = %2 AND typeof(`dateCreated`) = 'real' AND "
                                  "`dateCreated` = %3 AND `dateOut` = %3")
                       .arg(QLatin1String(table))
                       .arg(pk)
                       .arg(QString::number(today, 'f', 3)))
            == 1;
    };
    EXPECT_TRUE(isRepaired("shots", damagedTake)) << row("shots", damagedTake).toStdString();
    EXPECT_TRUE(isRepaired("shotnotes", damagedNote)) << row("shotnotes", damagedNote).toStdString();
    EXPECT_EQ(row("shots", keptTake), "real:-Inf null:NULL");
    EXPECT_EQ(row("shotnotes", keptNote), "text:Inf real:12.5");
}

// A clip recorded after the clock change matches the take logged at the
// same moment; midnight plus the timecode would put it an hour away.
TEST_F(ClipLogMatchesTest, ClipsAfterAClockChangeMatchTheirTakes)
{
    for (const Day& d : {kDays[1], kDays[2]}) {
        SCOPED_TRACE(d.name);
        exec("DELETE FROM `clips`");
        exec(QStringLiteral("DELETE FROM `shots` WHERE `pk` != %1").arg(noteCarrierID));
        exec("DELETE FROM `shotnotes`");
        const double start = at(d, 14, 30);
        const qint64 clip = addClip({.matchDate = morning(d), .startTC = 14.5 * 3600, .duration = 60});
        const qint64 take = addTake({.start = start, .end = start + 60});
        // Midnight plus 52200 elapsed seconds is 15:30 on 29 March and 13:30 on 25 October, an
        // hour off the clip and far beyond the tolerance.
        const qint64 naive = addTake({.start = morning(d) + 14.5 * 3600, .end = morning(d) + 14.5 * 3600 + 60});
        const qint64 note = addNote({.start = start, .end = start + 60});
        rebuild({clip}, title(d));
        EXPECT_EQ(storedRows(start), (QStringList{QStringLiteral("%1/%2/0/0 0-60").arg(clip).arg(take),
                                                  QStringLiteral("%1/0/%2/1 0-60").arg(clip).arg(note)}));
        EXPECT_EQ(app.matches->matchCountForShotID(naive), 0);
    }
}

} // namespace

// Matching reads the project's notes once and decides in memory; it must
// find exactly what asking the shot log clip by clip finds, also where a
// note's end touches a clip's start, for notes without an end and for
// notes stored as the application never stores them.
TEST_F(ClipLogMatchesTest, NotesMatchAsTheQuestionPerClipAnswers)
{
    const Day& d = kDays[0];
    const double s = at(d, 10, 0);
    struct NoteSet {
        const char* name;
        const char* change; // SQL run on the notes after they are stored; "" for none
    };
    // The changes go straight to the table, which leads to values such as a NULL kind or an end
    // that is text.
    const NoteSet sets[] = {
        {"as stored", ""},
        {"a note without a kind", "UPDATE `shotnotes` SET `kind` = NULL WHERE `note` = 'Open'"},
        {"a note whose end is text", "UPDATE `shotnotes` SET `dateOut` = 'soon' WHERE `note` = 'Long'"},
        {"a note without an end", "UPDATE `shotnotes` SET `dateOut` = NULL WHERE `note` = 'Crossing'"},
    };
    for (const NoteSet& set : sets) {
        SCOPED_TRACE(set.name);
        exec("DELETE FROM `shotnotes`");
        exec("DELETE FROM `clips`");
        exec("DELETE FROM `clip_log_matches`");
        // Against the clip at 10:00:00 these cover, cross, touch, start inside or start on its
        // end. "Backwards" ends before it starts, and "Point" and "Same start" share their start,
        // which tests the order among equals.
        addNote({"tolvane_L", "Long", s - 3600, s + 3600});
        addNote({"tolvane_P", "Crossing", s - 10, s + 10});
        addNote({"tolvane_P", "Touching", s - 10, s});
        addNote({"tolvane_A", "Open", s - 600, 0});
        addNote({"tolvane_M", "Point", s + 30, 0});
        addNote({"marker", "At the end", s + 60, 0});
        addNote({"tolvane_T", "Backwards", s + 50, s + 40});
        addNote({"tolvane_L", "Same start", s + 30, s + 31});
        if (*set.change)
            exec(QString::fromLatin1(set.change));
        QVariantList clipIDs;
        // Offsets from 10:00:00 are 0, -10, 30, 60, 59.5, 3000 and -6000 s. They put clip bounds
        // on or next to the notes' bounds; the clip at 3000 lies behind the short notes but inside
        // "Long", and the one at -6000 ends before any note begins.
        for (const double startTC : {36000.0, 35990.0, 36030.0, 36060.0, 36059.5, 39000.0, 30000.0}) {
            clipIDs << addClip({.matchDate = morning(d), .startTC = startTC, .duration = 60});
        }
        rebuild(clipIDs);

        QStringList expected;
        for (const QVariant& id : clipIDs) {
            // Loads the clip's record; matchDate, startTC and duration below read from it, so this
            // has to come first.
            app.clips->openWithIntegerID(id.toLongLong());
            const double clipStart = ClipLogMatches::clipStartForMatchDateStartTC(app.clips->matchDate(), app.clips->startTC());
            const double clipEnd = clipStart + app.clips->duration();
            for (const TimedNoteMatchRow& note :
                 app.notes->tolvaneNotesWithProjectIDClipStartDateTimeClipEndDateTime(projectID, clipStart, clipEnd)) {
                // The type is looked up by kind alone. That is enough here because no note is of
                // kind tolvane_F, whose type depends on the text as well.
                expected << QStringLiteral("%1/0/%2/%3 %4-%5")
                                .arg(id.toLongLong())
                                .arg(note.pk)
                                .arg(app.matches->matchTypeDict().value(note.kind))
                                .arg(ClipLogMatches::matchStartForNoteClip(note.dateCreated, clipStart) - s)
                                .arg(ClipLogMatches::matchEndForNoteClip(note.dateOut, clipEnd) - s);
            }
        }
        // Compares whole lists, so the order must agree too: clip by clip as listed, and within a
        // clip as the query returns its notes.
        EXPECT_EQ(storedRows(s), expected);
    }
}

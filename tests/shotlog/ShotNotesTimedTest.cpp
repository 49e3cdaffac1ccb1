/*
 * Checks notes that cover a span of time: which of them a clip catches, how open ones are stopped
 * and timed, and how lists by project, take and kind are read. The notes hang on a take whose cam
 * is Vividodi, because the clip matching passes over the notes of other takes. Times are seconds
 * held as doubles, and an end of 0 means the note is still open, which differs from NULL. Rows
 * with NULL or text times are written by raw SQL, and results are compared by key so that order
 * counts as well.
 */
#include "ShotNotes.h"

#include "NotesTestSupport.h"

#include "SqlMoments.h"
#include "VellUtilsDates.h"

#include <QDateTime>

#include <cmath>

#include <gtest/gtest.h>

using namespace NotesTest;

namespace {

class TimedNotes : public NotesFixture
{
protected:
    void SetUp() override
    {
        // The base part runs first, since addTake works on the notes record of the base fixture.
        NotesFixture::SetUp();
        carrier = addTake(*notes, {.projectID = 1, .cam = "Vividodi"});
    }

    // Reduces the matches to their keys in the order returned, so one comparison covers both
    // membership and order. The project comes last here, with a default, but first in the call
    // underneath.
    QList<qint64> matchedIDs(double clipStart, double clipEnd, qint64 projectID = 1)
    {
        QList<qint64> ids;
        for (const TimedNoteMatchRow& row :
             notes->tolvaneNotesWithProjectIDClipStartDateTimeClipEndDateTime(projectID, clipStart, clipEnd))
            ids << row.pk;
        return ids;
    }

    qint64 carrier = 0;
};

} // namespace

// A note with an end matches when it starts at or before the clip's end and ends after the clip's
// start: 20 to 100 is out, 20 to 100.000001 is in. An open note runs on, so a start at or before
// 200 is enough. An open marker is a point instead and must start within 100 to 200, both ends
// included. A start of 0 or less counts as undated and does not match without an end.
TEST_F(TimedNotes, ClipToNoteWindowIsTheClipsOwnSpan)
{
    struct Case {
        const char* name;
        const char* kind;
        double start;
        double end; // 0: no end
        bool matches;
    };
    // Clip 100 to 200.
    const Case cases[] = {
        {"overlaps the start", "tolvane_L", 50, 150, true},
        {"starts at the clip's end", "tolvane_P", 200, 300, true},
        {"ends at the clip's start", "tolvane_A", 20, 100, false},
        {"ends just after the start", "tolvane_A", 20, 100.000001, true},
        {"starts after the end", "tolvane_T", 200.000001, 300, false},
        {"open, started inside", "tolvane_L", 150, 0, true},
        {"open, started before", "tolvane_F", 50, 0, true},
        {"open, started after", "tolvane_L", 250, 0, false},
        {"marker at the start", "marker", 100, 0, true},
        {"marker before the start", "marker", 99, 0, false},
        {"marker at the end", "marker", 200, 0, true},
        {"timed marker at the start", "tolvane_M", 100, 0, true},
        {"timed marker before the start", "tolvane_M", 99, 0, false},
        {"timed marker at the end", "tolvane_M", 200, 0, true},
        {"timed marker after the end", "tolvane_M", 201, 0, false},
        {"marker with an end across the start", "marker", 99, 101, true},
        {"undated: start 0, no end", "tolvane_L", 0, 0, false},
        {"undated: negative start, no end", "tolvane_A", -5, 0, false},
        {"undated: start minus infinity, no end", "tolvane_F", -INFINITY, 0, false},
        {"undated marker", "marker", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is emptied for each case, so the expected list holds this case's note or
        // nothing.
        exec(*notes, "DELETE FROM shotnotes");
        const qint64 id = addNote(*notes, {.takeID = carrier, .kind = c.kind, .start = c.start, .end = c.end});
        EXPECT_EQ(matchedIDs(100, 200), c.matches ? QList<qint64>{id} : QList<qint64>{});
    }
}

TEST_F(TimedNotes, ClipToNoteMatchKeepsToTheProjectsTextNotesOfNoteCarriersInStartOrder)
{
    const qint64 camera = addTake(*notes, {.projectID = 1, .cam = "A"});
    const qint64 otherCarrier = addTake(*notes, {.projectID = 2, .cam = "Vividodi"});
    // The later note is added first, so the start order of the result cannot come from the keys.
    const qint64 late = addNote(*notes, {.takeID = carrier, .kind = "tolvane_L", .text = "late", .start = 150, .end = 160});
    // The plain text kind matches as well; the match is not tied to the tolvane kinds. It starts
    // before the clip, at 90, but its end of 110 reaches in.
    const qint64 early = addNote(*notes, {.takeID = carrier, .kind = "text", .text = "early", .start = 90, .end = 110});
    // This row and the ones after it all lie inside the clip, so each can drop out for just one
    // reason: empty text, NULL text, a take with another cam, another project or no take at all.
    addNote(*notes, {.takeID = carrier, .kind = "tolvane_L", .text = "", .start = 120, .end = 130});
    addNote(*notes, {.takeID = carrier, .kind = "tolvane_L", .text = QVariant(), .start = 120, .end = 130});
    addNote(*notes, {.takeID = camera, .kind = "tolvane_L", .start = 120, .end = 130});
    addNote(*notes, {.takeID = otherCarrier, .kind = "tolvane_L", .start = 120, .end = 130});
    addNote(*notes, {.takeID = 999, .kind = "tolvane_L", .start = 120, .end = 130}); // take missing
    // A NULL end is not an open end. With 0 in its place this note, started at 120, would match.
    exec(*notes, "INSERT INTO shotnotes (history_id, dateCreated, dateOut, note, kind) VALUES "
                 "(" + QString::number(carrier) + ", 120, NULL, 'no end value', 'tolvane_L')");

    const QList<TimedNoteMatchRow> rows = notes->tolvaneNotesWithProjectIDClipStartDateTimeClipEndDateTime(1, 100, 200);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).pk, early);
    EXPECT_DOUBLE_EQ(rows.at(0).dateCreated, 90);
    EXPECT_DOUBLE_EQ(rows.at(0).dateOut, 110);
    EXPECT_EQ(rows.at(0).kind, "text");
    EXPECT_EQ(rows.at(1).pk, late);
}

// The project's notes read once for the matching: those without a start or
// an end are left out, in start order; a text time or a note without a kind
// anywhere among them leaves the whole match to the database.
TEST_F(TimedNotes, TheProjectsNotesForTheMatchingAreReadOnceOrLeftToTheDatabase)
{
    const qint64 late = addNote(*notes, {.takeID = carrier, .kind = "tolvane_L", .start = 150, .end = 160});
    const qint64 early = addNote(*notes, {.takeID = carrier, .kind = "tolvane_L", .start = 90, .end = 110});
    exec(*notes, "INSERT INTO shotnotes (history_id, dateCreated, dateOut, note, kind) VALUES "
                 "(" + QString::number(carrier) + ", 120, NULL, 'no end', 'tolvane_L'), "
                 "(" + QString::number(carrier) + ", NULL, 130, 'no start', 'tolvane_L')");
    const auto listed = notes->tolvaneNotesWithProjectID(1);
    // The result is optional: no value means the list cannot be used for matching, which is
    // different from an empty list. It is asserted before it is dereferenced.
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2);
    EXPECT_EQ(listed->at(0).pk, early);
    EXPECT_EQ(listed->at(1).pk, late);

    const struct {
        const char* name;
        const char* values;
    } leftToTheDatabase[] = {
        {"text start", "'soon', 130, 'tolvane_L'"},
        {"text end without a start", "NULL, 'later', 'tolvane_L'"},
        {"no kind", "120, 130, NULL"},
    };
    for (const auto& row : leftToTheDatabase) {
        SCOPED_TRACE(row.name);
        // The columns are listed with the three varied ones last, so each case can supply them as
        // one piece of SQL, NULL and quoted text included.
        exec(*notes, QStringLiteral("INSERT INTO shotnotes (history_id, note, dateCreated, dateOut, kind) VALUES "
                                    "(%1, 'odd', %2)")
                         .arg(carrier)
                         .arg(QLatin1String(row.values)));
        // One odd row is enough to withhold the list although the two good notes are still there.
        // The second case shows that a text end counts even on a row its missing start would have
        // left out anyway.
        EXPECT_FALSE(notes->tolvaneNotesWithProjectID(1));
        // Removing the row brings the list back, so each case is judged by itself.
        exec(*notes, "DELETE FROM shotnotes WHERE note = 'odd'");
        EXPECT_TRUE(notes->tolvaneNotesWithProjectID(1));
    }
}

TEST_F(TimedNotes, TouchingSpansAreDecidedByValueNotByRoundedText)
{
    // Real moments carry more than six decimals: a note that ends exactly
    // where the clip starts stays out, one the smallest step later is in.
    const double clipStart = 1700000000.0333667;
    // The end equals the clip's start to the last bit, and the rule asks for an end after the
    // start, so the note stays out.
    const qint64 touching = addNote(*notes, {.takeID = carrier, .start = clipStart - 5, .end = clipStart});
    EXPECT_EQ(matchedIDs(clipStart, clipStart + 10), QList<qint64>{});
    // nextafter gives the next double upwards; its second argument sets just the direction. Near
    // 1.7e9 neighbouring doubles lie about 0.00000024 apart, so text rounded to six decimals could
    // not keep the two values apart. That is why the exact text goes into the statement.
    exec(*notes, QStringLiteral("UPDATE shotnotes SET dateOut = %1 WHERE pk = %2")
                     .arg(SqlMoments::exactText(std::nextafter(clipStart, 2 * clipStart)))
                     .arg(touching));
    EXPECT_EQ(matchedIDs(clipStart, clipStart + 10), QList<qint64>{touching});
}

// "People" is cut to P, and an empty list kind stands for six kinds, with tolvane_R not among
// them. From "'; DROP" just the apostrophe is left, and it is doubled to stay inside the SQL
// literal, which gives 'tolvane_'''.
TEST(TimedNoteLists, ListClauseTakesTheFirstCharacterOnly)
{
    const QString allLists =
        "`kind` IN ( 'tolvane_L', 'tolvane_P', 'tolvane_A', 'tolvane_T', 'tolvane_M', 'tolvane_F')";
    EXPECT_EQ(ShotNotes::whereStrForTolvaneListKind(""), allLists);
    EXPECT_EQ(ShotNotes::whereStrForTolvaneListKind("People"), "`kind` = 'tolvane_P'");
    EXPECT_EQ(ShotNotes::whereStrForTolvaneListKind("L"), "`kind` = 'tolvane_L'");
    EXPECT_EQ(ShotNotes::whereStrForTolvaneListKind("'; DROP"), "`kind` = 'tolvane_'''");
}

TEST_F(TimedNotes, StoppingOpenNotesLeavesStoppedOnesAndTimesEachFromItsStart)
{
    const qint64 open1 = addNote(*notes, {.takeID = carrier, .kind = "tolvane_L", .start = 100});
    const qint64 open2 = addNote(*notes, {.takeID = carrier, .kind = "tolvane_P", .start = 130});
    const qint64 stopped = addNote(*notes, {.takeID = carrier, .kind = "tolvane_L", .start = 110, .end = 120});
    // The stopped note gets values of its own, autoStop included, so that any write to it by the
    // stop below would show.
    exec(*notes, QStringLiteral("UPDATE shotnotes SET timecodeOut = '01:00:00:00', duration = 10, autoStop = 5 WHERE pk = %1").arg(stopped));
    exec(*notes, QStringLiteral("UPDATE shotnotes SET autoStop = 5 WHERE pk IN (%1, %2)").arg(open1).arg(open2));
    // This note is open too, but its kind is outside the lists that an empty list kind covers. It
    // is therefore neither counted nor stopped along with the others.
    const qint64 otherList = addNote(*notes, {.takeID = carrier, .kind = "tolvane_R", .start = 100});

    EXPECT_EQ(notes->countActiveVividodiForShotIDListKind(carrier, ""), 2);
    const QList<ActiveTolvaneNoteRow> active = notes->activeTolvaneNotesForShotID(carrier);
    EXPECT_EQ(active.size(), 2);
    // Both open notes have the same text, so the kind decides: tolvane_P finds the second one, and
    // tolvane_T finds none.
    const auto found = ShotNotes::dictFromActiveTolvaneNotesArrayForSnippetStrNoteKind(active, "a note", "tolvane_P");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->pk, open2);
    EXPECT_FALSE(ShotNotes::dictFromActiveTolvaneNotesArrayForSnippetStrNoteKind(active, "a note", "tolvane_T"));

    // Each note is timed from its own start to the common end: 160 - 100 = 60 and 160 - 130 = 30.
    // The stop also sets autoStop back to 0.
    notes->stopAllVividodiForShotIDListKindEndTimeEndTimecodeStr(carrier, "", 160, "01:00:01:00");
    // Joins the four fields into one text, so a single comparison shows whether any of them was
    // touched. SQLite writes the doubles with a decimal point, hence 160.0.
    auto timing = [&](qint64 id) {
        return value(*notes, QStringLiteral("SELECT timecodeOut || '|' || dateOut || '|' || duration || '|' || autoStop "
                                            "FROM shotnotes WHERE pk = %1").arg(id)).toString();
    };
    EXPECT_EQ(timing(open1), "01:00:01:00|160.0|60.0|0.0");
    EXPECT_EQ(timing(open2), "01:00:01:00|160.0|30.0|0.0");
    EXPECT_EQ(timing(stopped), "01:00:00:00|120.0|10.0|5.0");
    EXPECT_EQ(timing(otherList), "|0.0|0.0|0.0");
    EXPECT_EQ(notes->countActiveVividodiForShotIDListKind(carrier, ""), 0);

    // Stopping by key does not look at the list kinds, so the tolvane_R note is closed here: 175.5
    // - 100 = 75.5.
    notes->stopTolvaneWithNoteIDEndTimeEndTimecodeStr(otherList, 175.5, "01:00:01:15");
    EXPECT_EQ(timing(otherList), "01:00:01:15|175.5|75.5|0.0");
    EXPECT_EQ(notes->tolvaneNoteIDsForShotID(carrier).size(), 4) << "every tolvane kind, the reject mark included";
}

TEST_F(TimedNotes, RetimingRowsAndKindCleanUp)
{
    // Rate and drop-frame flag belong to the take; the rows read below carry them beside each
    // note.
    exec(*notes, QStringLiteral("UPDATE shots SET fps = '29.97', dropFrame = 1 WHERE pk = %1").arg(carrier));
    const qint64 keywords = addNote(*notes, {.takeID = carrier, .kind = "keywords", .start = 10, .end = 20});
    const qint64 text = addNote(*notes, {.takeID = carrier, .kind = "text", .start = 30});
    exec(*notes, "UPDATE shotnotes SET timecode = '01:00:00:00', timecodeOut = '01:00:01:00'");

    // There is one row per note, not per take: the carrier's two notes give two rows, and the
    // missing take 999 adds none.
    const QList<NoteRateRow> rates = notes->noteIDsAndTimecodeInfoForShotIDs({carrier, 999});
    ASSERT_EQ(rates.size(), 2);
    EXPECT_EQ(rates.at(0).fps, "29.97");
    EXPECT_TRUE(rates.at(0).dropFrame);
    EXPECT_TRUE(notes->noteIDsAndTimecodeInfoForShotIDs({}).isEmpty());

    const QList<NoteTimingRow> timing = notes->dateTimeFieldDateForNoteID(keywords);
    ASSERT_EQ(timing.size(), 1);
    EXPECT_EQ(timing.at(0).timecode, "01:00:00:00");
    EXPECT_DOUBLE_EQ(timing.at(0).dateOut, 20);
    EXPECT_TRUE(notes->dateTimeFieldDateForNoteID(999).isEmpty());

    // The counter of changed rows proves that an empty list of kinds writes nothing, which
    // comparing the fields of one note could not show.
    const qint64 changes = totalChanges(*notes);
    notes->removeTimecodeForNoteKinds({});
    EXPECT_EQ(totalChanges(*notes), changes);
    notes->removeTimecodeForNoteKinds({"keywords"});
    notes->dateTimeFieldDateForNoteID(keywords);
    EXPECT_EQ(notes->dateTimeFieldDateForNoteID(keywords).at(0).timecodeOut, "");
    // The text note was given the same timecodes, so this shows that the removal kept to the kind
    // it was told.
    EXPECT_EQ(notes->dateTimeFieldDateForNoteID(text).at(0).timecode, "01:00:00:00");
}

TEST_F(TimedNotes, ProjectListsOfNotes)
{
    // Two notes on one day, one on the next (noon of each day, local time).
    const double day1 = QDateTime(QDate(2026, 3, 4), QTime(12, 0)).toSecsSinceEpoch();
    // Noon keeps both moments well away from midnight, so the local calendar day is not in doubt.
    const double day2 = QDateTime(QDate(2026, 3, 5), QTime(12, 0)).toSecsSinceEpoch();
    // The latest note is added first, so the lists have to sort by time to pass.
    const qint64 a = addNote(*notes, {.takeID = carrier, .start = day2});
    const qint64 b = addNote(*notes, {.takeID = carrier, .start = day1});
    const qint64 c = addNote(*notes, {.takeID = carrier, .start = day1 + 60});
    // A note without text, a day earlier than the others, must add neither a date nor a key.
    addNote(*notes, {.takeID = carrier, .text = "", .start = day1 - 86400});

    // Two notes share the first day, which is listed once, and the days come in ascending order.
    EXPECT_EQ(notes->datesForNotesWithProjectID(1),
              (QStringList{VellUtils::shortStringWithLeadingZeroesFromDateDouble(day1),
                           VellUtils::shortStringWithLeadingZeroesFromDateDouble(day2)}));
    EXPECT_EQ(notes->noteIDsForProjectIDDateRangeStrSortByAscending(1, "", "dateCreated", true), (QList<qint64>{b, c, a}));
    // The range is a piece of SQL that refers to the notes table as n. The strict comparison
    // leaves out the note at exactly day2, and the descending order puts the later of the other
    // two first.
    EXPECT_EQ(notes->noteIDsForProjectIDDateRangeStrSortByAscending(1, QStringLiteral("n.`dateCreated` < %1").arg(day2),
                                                                    "dateCreated", false),
              (QList<qint64>{c, b}));
    // A sort text that is more than a column name gives an empty list, although the same project
    // and range returned three keys above.
    EXPECT_TRUE(notes->noteIDsForProjectIDDateRangeStrSortByAscending(1, "", "dateCreated; DROP TABLE shots", true).isEmpty());
    EXPECT_EQ(notes->noteIDsForProjectIDDateRangeStrSortByAscending(2, "", "dateCreated", true), QList<qint64>{});
}

// The letter is the part of the kind after camera_. A appears twice but is listed once, the C note
// has NULL text and the plain camera kind has no letter, so neither adds one. The result is
// sorted: B was added first and still comes second.
TEST_F(TimedNotes, CameraLettersOfTheTakesCameraNotes)
{
    const qint64 other = addTake(*notes, {});
    addNote(*notes, {.takeID = carrier, .kind = "camera_B"});
    addNote(*notes, {.takeID = other, .kind = "camera_A"});
    addNote(*notes, {.takeID = other, .kind = "camera_A"});
    addNote(*notes, {.takeID = other, .kind = "camera_C", .text = QVariant()});
    addNote(*notes, {.takeID = other, .kind = "camera"});
    EXPECT_EQ(notes->arrayOfCameraLettersForShotIDs({carrier, other}), (QStringList{"A", "B"}));
    EXPECT_TRUE(notes->arrayOfCameraLettersForShotIDs({}).isEmpty());
}

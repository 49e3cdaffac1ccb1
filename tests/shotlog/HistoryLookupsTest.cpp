// The gateway's lookups, id lists and counts that the export, the matching,
// the project import and the main window ask for, and the day windows
// across clock changes.

#include "LocalizedStrings.h"
#include "LookupsTestSupport.h"
#include "ScopedZoneAndLocale.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

// The tests build their SQL as text, so a time in seconds has to become digits that read back as
// the same double.
QString n(double value)
{
    // Format 'f' with the shortest precision writes as many digits as the value needs and no
    // exponent. The default format of QString::number keeps six significant digits, so 1700000000
    // would turn into 1.7e+09 and the seconds that decide the day and range tests would be lost.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace

// Names match exactly, case included, and a name that is not found gives id 0. The quote in the
// project name checks that it reaches the query as data and does not end the SQL string early.
TEST_F(LookupsTest, ProjectIdByNameAndTheProjectsTakes)
{
    const qint64 feature = addProject(QStringLiteral("It's a Feature"));
    const qint64 other = addProject(QStringLiteral("Other"));
    const qint64 first = addTake(QStringLiteral("project_id"), QString::number(feature));
    const qint64 second = addTake(QStringLiteral("project_id"), QString::number(feature));
    // A take of another project, so that a lookup without its project filter would return three
    // ids instead of two.
    addTake(QStringLiteral("project_id"), QString::number(other));

    EXPECT_EQ(history().idForProjectNamed(QStringLiteral("It's a Feature")), feature);
    EXPECT_EQ(history().idForProjectNamed(QStringLiteral("it's a feature")), 0);
    EXPECT_EQ(history().idForProjectNamed(QString()), 0);
    EXPECT_EQ(history().recordsForProjectID(feature), (QList<qint64>{first, second}));
    EXPECT_EQ(history().recordsForProjectNamed(QStringLiteral("It's a Feature")), (QList<qint64>{first, second}));
    // The localized AllProjects title lifts the limit to one project and leaves the filtering to
    // the WHERE text, which is passed with its keyword. Of the three takes one belongs to Other,
    // hence 1.
    EXPECT_EQ(history().recordsForProjectNamedWhereStrOrderByStr(NSLocalizedString(QStringLiteral("AllProjects")),
                                                                 QStringLiteral("WHERE `project_id` = '%1'").arg(other),
                                                                 QString())
                  .size(),
              1);
    EXPECT_TRUE(history().recordsForProjectID(9999).isEmpty());
}

// The row must carry text, fractional seconds and a flag through unchanged. The fractions .25 and
// .5 are exact in binary, so a difference would come from the lookup and not from rounding.
TEST_F(LookupsTest, TimingRowOfATake)
{
    const qint64 take = addTake(QStringLiteral("timecodeIn, timecodeOut, dateCreated, dateOut, fps, dropFrame"),
                                QStringLiteral("'01:00:00;00', '01:00:10;00', 1700000000.25, 1700000010.5, '29.97', 1"));

    const QList<ShotTimingRow> rows = history().dateTimeFieldDateForShotID(take);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].timecodeIn, QStringLiteral("01:00:00;00"));
    EXPECT_EQ(rows[0].timecodeOut, QStringLiteral("01:00:10;00"));
    EXPECT_DOUBLE_EQ(rows[0].dateCreated, 1700000000.25);
    EXPECT_DOUBLE_EQ(rows[0].dateOut, 1700000010.5);
    // The rate stays text: turned into a number and back, 29.97 could come out with other digits.
    EXPECT_EQ(rows[0].fps, QStringLiteral("29.97"));
    EXPECT_TRUE(rows[0].dropFrame);
    // The table holds a single take, so the next id is surely free. An unknown take gives an empty
    // list, not a row of zeros.
    EXPECT_TRUE(history().dateTimeFieldDateForShotID(take + 1).isEmpty());
}

// The notes are inserted with dates 300, 100 and 200, so the order of their ids differs from the
// order in time. A list sorted by id would start with the note dated 300 and fail.
TEST_F(LookupsTest, NotesOfATakeEarliestFirst)
{
    const qint64 take = addTake(QStringLiteral("project_id"), QStringLiteral("1"));
    const qint64 other = addTake(QStringLiteral("project_id"), QStringLiteral("1"));
    const qint64 late = addNote(QStringLiteral("history_id, dateCreated, kind"), QStringLiteral("%1, 300, 'marker'").arg(take));
    const qint64 early = addNote(QStringLiteral("history_id, dateCreated, kind"), QStringLiteral("%1, 100, 'text'").arg(take));
    const qint64 middle = addNote(QStringLiteral("history_id, dateCreated, kind"), QStringLiteral("%1, 200, 'marker'").arg(take));
    // This note belongs to the other take and is the oldest of the four. It must be missing from
    // the lists of the first take and lead the lists of the whole database.
    const qint64 elsewhere = addNote(QStringLiteral("history_id, dateCreated, kind"), QStringLiteral("%1, 50, 'text'").arg(other));

    EXPECT_EQ(history().noteRecordsForHistoryID(take), (QList<qint64>{early, middle, late}));
    // The extra condition narrows the take's own notes and keeps their time order: 200 before 300,
    // without the text note dated 100.
    EXPECT_EQ(history().noteRecordsForHistoryIDWhere(take, QStringLiteral("`kind` = 'marker'")),
              (QList<qint64>{middle, late}));
    // Take id 0: every note of the database.
    EXPECT_EQ(history().noteRecordsForHistoryID(0), (QList<qint64>{elsewhere, early, middle, late}));
    // The condition still applies when id 0 lifts the take filter, leaving the text notes dated 50
    // and 100.
    EXPECT_EQ(history().noteRecordsForHistoryIDWhere(0, QStringLiteral("`kind` = 'text'")),
              (QList<qint64>{elsewhere, early}));
}

TEST_F(LookupsTest, NewestProjectAndNewestTakes)
{
    // A null and an empty QString compare equal, so this accepts either as the answer for a log
    // without projects.
    EXPECT_EQ(history().mostRecentProjectName(), QString());
    const qint64 older = addProject(QStringLiteral("Older"));
    const qint64 newer = addProject(QStringLiteral("Newer"));
    EXPECT_FALSE(history().mostRecentProjectName().isEmpty()); // projects without takes: one of them

    // Dates and insertion order disagree on purpose: this take is inserted first but is dated 500,
    // later than the 400 of the next one. Picking the highest id would give a wrong answer below.
    const qint64 newest = addTake(QStringLiteral("project_id, dateCreated, scene, cam"),
                                  QStringLiteral("%1, 500, '1', 'A'").arg(older));
    const qint64 newerTake = addTake(QStringLiteral("project_id, dateCreated, scene, cam"),
                                     QStringLiteral("%1, 400, '2', 'A'").arg(newer));
    // The camera name marks this take as the note carrier. With date 900 it is the latest of the
    // five, so each lookup below shows by its answer whether it counts carriers.
    const qint64 carrier = addTake(QStringLiteral("project_id, dateCreated, scene, cam"),
                                   QStringLiteral("%1, 900, '', 'Vividodi'").arg(newer));
    addTake(QStringLiteral("project_id, dateCreated, scene, take"), QStringLiteral("%1, 800, NULL, ''").arg(newer));
    // A take of no project, the oldest of the log. It can be returned only where project id 0 is
    // what the lookup filters by.
    const qint64 orphan = addTake(QStringLiteral("project_id, dateCreated"), QStringLiteral("0, 100"));

    // The carrier counts here. Judged by takes with a scene alone, Older would win with 500
    // against 400.
    EXPECT_EQ(history().mostRecentProjectName(), QStringLiteral("Newer"));
    EXPECT_EQ(history().idForNewestShot(), carrier);
    // An empty name means the whole log, so the carrier dated 900 wins again.
    EXPECT_EQ(history().idForLastShotInProject(QString()), carrier);
    EXPECT_EQ(history().idForLastShotInProject(QStringLiteral("Older")), newest);
    // A name that is not found resolves to project id 0, and the take without a project is the one
    // stored with that id. An unknown name therefore does not give an empty answer here.
    EXPECT_EQ(history().idForLastShotInProject(QStringLiteral("No such project")), orphan);
    // Takes of the note carrier and takes without scene and take are skipped.
    EXPECT_EQ(history().idForLastTakeInProject(QStringLiteral("Newer")), newerTake);
    // Over the whole log the takes dated 900 and 800 drop out, and 500 beats 400.
    EXPECT_EQ(history().idForLastTakeInProject(QString()), newest);
}

// The text gives both counts with at least four digits. Notes are summed from the notesCount
// column of the takes, here 2 + 3 + 0 = 5; no note row is inserted.
TEST_F(LookupsTest, CountTextCountsEachTakeOnce)
{
    const qint64 feature = addProject(QStringLiteral("Feature"));
    addProject(QStringLiteral("Empty"));
    const qint64 multi = addTake(QStringLiteral("project_id, notesCount"), QStringLiteral("%1, 2").arg(feature));
    addTake(QStringLiteral("project_id, notesCount"), QStringLiteral("%1, 3").arg(feature));
    addTake(QStringLiteral("project_id, notesCount"), QStringLiteral("%1, 0").arg(feature));
    // Two camera rows for one take. A query that joined them without grouping would see that take
    // twice and report 4 shots and 7 notes instead of 3 and 5.
    for (const char* letter : {"A", "B"})
        insert(QStringLiteral("script_cameras"), QStringLiteral("shot_id, cam_letter"),
               QStringLiteral("%1, '%2'").arg(multi).arg(QLatin1String(letter)));

    EXPECT_EQ(history().stringWithCountsForShotsAndNotesInProjectNamed(QStringLiteral("Feature")),
              QStringLiteral("Shots: 0003, Notes: 0005"));
    EXPECT_EQ(history().stringWithCountsForShotsAndNotesInProjectNamed(QStringLiteral("Empty")),
              QStringLiteral("Shots: 0000, Notes: 0000"));
    // A name that is not found, with a quote in it, gives the same zeros as a project without
    // takes.
    EXPECT_EQ(history().stringWithCountsForShotsAndNotesInProjectNamed(QStringLiteral("Nobody's")),
              QStringLiteral("Shots: 0000, Notes: 0000"));
}

// A camera take points to its master through mastershot_id and is left out of the project counts,
// so a multi-camera shot counts once. Feature has four rows, of which the master and the plain
// take count.
TEST_F(LookupsTest, TakeCountsLeaveOutCameraTakes)
{
    const qint64 feature = addProject(QStringLiteral("Feature"));
    const qint64 other = addProject(QStringLiteral("Other"));
    const qint64 master = addTake(QStringLiteral("project_id, cam"), QStringLiteral("%1, 'MultiCam'").arg(feature));
    addTake(QStringLiteral("project_id, mastershot_id, cam"), QStringLiteral("%1, %2, 'A'").arg(feature).arg(master));
    addTake(QStringLiteral("project_id, mastershot_id, cam"), QStringLiteral("%1, %2, 'B'").arg(feature).arg(master));
    addTake(QStringLiteral("project_id, mastershot_id"), QStringLiteral("%1, 0").arg(feature));
    addTake(QStringLiteral("project_id, mastershot_id"), QStringLiteral("%1, 0").arg(other));

    EXPECT_EQ(history().countShotsForProjectWithID(feature), 2);
    // Project id 0 stands for the whole log: two top-level takes of Feature and one of Other. The
    // AllProjects title below leads to the same number.
    EXPECT_EQ(history().countShotsForProjectWithID(0), 3);
    EXPECT_EQ(history().countShotsForProjectNamed(NSLocalizedString(QStringLiteral("AllProjects"))), 3);
    EXPECT_EQ(history().countShotsForProjectNamed(QStringLiteral("Other")), 1);
    // Counts the camera takes A and B that point to the master, without the master itself.
    EXPECT_EQ(history().countShotsForMultiCamID(master), 2);
    // This one counts rows, camera takes included: four of Feature and one of Other.
    EXPECT_EQ(history().countAllShots(), 5);
    EXPECT_EQ(history().countProjects(), 2);
}

// The gateway and the project record count top-level takes alike: a master
// id of 0 or NULL is a top-level take, a camera take of a master is not.
TEST_F(LookupsTest, TopLevelTakeCountsAgreeOnEmptyMasterIDs)
{
    const qint64 feature = addProject(QStringLiteral("Feature"));
    // The master stores 0 as its own master id and the last take below stores NULL. In SQL a
    // comparison of NULL with 0 is not true, so a condition that tests for 0 alone would count 1
    // instead of 2.
    const qint64 master = addTake(QStringLiteral("project_id, mastershot_id, cam"),
                                  QStringLiteral("%1, 0, 'MultiCam'").arg(feature));
    addTake(QStringLiteral("project_id, mastershot_id"), QStringLiteral("%1, %2").arg(feature).arg(master));
    addTake(QStringLiteral("project_id, mastershot_id"), QStringLiteral("%1, NULL").arg(feature));

    EXPECT_EQ(history().countShotsForProjectWithID(feature), 2);
    EXPECT_EQ(history().myProjects()->countShotsForProjectWithID(feature), 2);
    // With project id 0 the two counts are compared with each other, so they must also agree on
    // what 0 stands for.
    EXPECT_EQ(history().myProjects()->countShotsForProjectWithID(0), history().countShotsForProjectWithID(0));
}

// The name must be found through the take's project whether the take has three camera rows or
// none.
TEST_F(LookupsTest, ProductionOfATakeWithSeveralCameraRows)
{
    const qint64 feature = addProject(QStringLiteral("Feature"));
    const qint64 take = addTake(QStringLiteral("project_id"), QString::number(feature));
    const qint64 plain = addTake(QStringLiteral("project_id"), QString::number(feature));
    for (const char* letter : {"A", "B", "C"})
        insert(QStringLiteral("script_cameras"), QStringLiteral("shot_id, cam_letter"),
               QStringLiteral("%1, '%2'").arg(take).arg(QLatin1String(letter)));

    EXPECT_EQ(history().projectNameForShotID(take), QStringLiteral("Feature"));
    EXPECT_EQ(history().projectNameForShotID(plain), QStringLiteral("Feature"));
    EXPECT_EQ(history().projectNameForShotID(9999), QString());
    // A take stored with project id 0 gives an empty name, the same answer as a take that does not
    // exist.
    EXPECT_EQ(history().projectNameForShotID(addTake(QStringLiteral("project_id"), QStringLiteral("0"))), QString());
}

// A take stores its project twice, as id and as UUID. A move has to rewrite both, or the two would
// name different projects afterwards.
TEST_F(LookupsTest, MovingTakesBetweenProjects)
{
    const qint64 source = addProject(QStringLiteral("Source"));
    const qint64 target = addProject(QStringLiteral("Target"));
    const QString targetUUID = db.value(QStringLiteral("SELECT project_uuid FROM projects WHERE pk = %1").arg(target));
    // Without a UUID to look for, the comparison further down could pass on empty cells and prove
    // nothing.
    ASSERT_FALSE(targetUUID.isEmpty());
    const qint64 take = addTake(QStringLiteral("project_id, project_uuid"), QStringLiteral("%1, 'old'").arg(source));
    addTake(QStringLiteral("project_id, project_uuid"), QStringLiteral("%1, 'old'").arg(source));
    const qint64 note = addNote(QStringLiteral("history_id, note"), QStringLiteral("%1, 'stays'").arg(take));

    history().moveShotsFromProjectIDToProjectID(source, target);

    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM shots WHERE project_id = %1").arg(source)), QStringLiteral("0"));
    // Both takes must have changed from 'old' to the UUID of the target; checking project_id alone
    // would miss a stale UUID.
    EXPECT_EQ(db.column(QStringLiteral("SELECT project_uuid FROM shots WHERE project_id = %1").arg(target)),
              (QStringList{targetUUID, targetUUID}));
    // A note hangs on its take by history_id and the take keeps its pk, so the move must leave the
    // note alone.
    EXPECT_EQ(db.value(QStringLiteral("SELECT history_id FROM shotnotes WHERE pk = %1").arg(note)), QString::number(take));

    // A target that is no project would leave the takes in none.
    history().moveShotsFromProjectIDToProjectID(target, 9999);
    // The second move is refused, and both takes stay where the first one put them.
    EXPECT_EQ(history().recordsForProjectID(target).size(), 2);
}

// A day runs from local midnight to the next local midnight, not for 86400 seconds. The takes at
// 0:30 and 23:30 and the one at 0:30 of the next day are placed so that a fixed length fails on
// either date.
TEST_F(LookupsTest, DayWindowsFollowTheCalendarAcrossClockChanges)
{
    ScopedZoneAndLocale zone("Europe/Berlin", QStringLiteral("de_DE"));
    const qint64 early = addProject(QStringLiteral("Early"));
    const qint64 late = addProject(QStringLiteral("Late"));
    struct Day {
        const char* name;
        QDate date;
    };
    // 29 March 2026 has 23 hours, 25 October 2026 has 25.
    const Day days[] = {{"spring", QDate(2026, 3, 29)}, {"autumn", QDate(2026, 10, 25)}};
    for (const Day& day : days) {
        SCOPED_TRACE(day.name);
        // Each pass starts with its own three takes; the two projects stay, since their ids are
        // compared in both passes.
        db.exec(QStringLiteral("DELETE FROM shots"));
        const QDate next = day.date.addDays(1);
        addTake(QStringLiteral("project_id, dateCreated"),
                QStringLiteral("%1, %2").arg(early).arg(n(localSeconds(day.date.year(), day.date.month(), day.date.day(), 0, 30))));
        addTake(QStringLiteral("project_id, dateCreated"),
                QStringLiteral("%1, %2").arg(late).arg(n(localSeconds(day.date.year(), day.date.month(), day.date.day(), 23, 30))));
        // In spring, midnight plus 24 hours is 1:00 of the next day, so a fixed window would take
        // this one in and count 3. In autumn it is 23:00 of the same day, which would drop the
        // 23:30 take and count 1.
        addTake(QStringLiteral("project_id, dateCreated"),
                QStringLiteral("%1, %2").arg(early).arg(n(localSeconds(next.year(), next.month(), next.day(), 0, 30))));

        const QDateTime noon(day.date, QTime(12, 0), Qt::LocalTime);
        EXPECT_EQ(history().countShotsForDate(noon), 2);
        EXPECT_EQ(history().countShotsForDate(QDateTime(next, QTime(12, 0), Qt::LocalTime)), 1);
        const double midnight = localSeconds(day.date.year(), day.date.month(), day.date.day());
        EXPECT_EQ(history().projectIDsForDayFromDateDouble(midnight), (QList<qint64>{early, late}));
        const double nextMidnight = localSeconds(next.year(), next.month(), next.day());
        // The take of the Late project lies before this midnight and must not leak into the next
        // day.
        EXPECT_EQ(history().projectIDsForDayFromDateDouble(nextMidnight), (QList<qint64>{early}));
        // The time has to be set on the calendar date. In spring noon is 11 hours after midnight
        // and in autumn 13, so going back 12 hours would miss midnight on both days.
        EXPECT_EQ(History::dateForDateWithHourMinute(noon, 0, 0).toSecsSinceEpoch(), qint64(midnight));
    }
    // An invalid date counts nothing and does not fall back to some default day.
    EXPECT_EQ(history().countShotsForDate(QDateTime()), 0);
}

// The "since" counts take seconds from the start of 2001, while dateCreated holds seconds from
// 1970. The two differ by 978307200, which the gateway has to add before it compares.
TEST_F(LookupsTest, SinceCountsTakeMomentsSince2001)
{
    const qint64 feature = addProject(QStringLiteral("Feature"));
    const qint64 other = addProject(QStringLiteral("Other"));
    const double since2001 = 700000000;
    const double since1970 = since2001 + 978307200;
    addTake(QStringLiteral("project_id, dateCreated"), QStringLiteral("%1, %2").arg(feature).arg(n(since1970 - 10)));
    addTake(QStringLiteral("project_id, dateCreated"), QStringLiteral("%1, %2").arg(feature).arg(n(since1970 + 10)));
    addTake(QStringLiteral("project_id, dateCreated"), QStringLiteral("%1, %2").arg(other).arg(n(since1970 + 20)));
    addTake(QStringLiteral("project_id, dateCreated"), QStringLiteral("%1, 0").arg(other));

    // Time 0 is the start of 2001, not "no limit": the last take, stored with dateCreated 0, lies
    // in 1970 and is left out.
    EXPECT_EQ(history().countShotsSinceTime(0), 3);
    EXPECT_EQ(history().countShotsSinceTime(since2001), 2);
    EXPECT_EQ(history().countProjectsForShotsSinceTime(since2001), 2);
    // These bounds are in seconds since 1970, unlike the counts above. Both ends belong to the
    // range, since the two takes exactly at -10 and +10 are counted.
    EXPECT_EQ(history().countShotsCreatedAfterUntil(since1970 - 10, since1970 + 10), 2);
}

TEST_F(LookupsTest, SoundRollsDurationsAndUniqueValues)
{
    const qint64 feature = addProject(QStringLiteral("Feature"));
    const qint64 other = addProject(QStringLiteral("Other"));
    // Five takes with three distinct rolls: "10" appears twice and counts once, and the empty roll
    // does not count. The durations below do include the take without a roll.
    for (const char* roll : {"2", "10", "1", "10", ""})
        addTake(QStringLiteral("project_id, sound_roll, duration"), QStringLiteral("%1, '%2', 1.5").arg(feature).arg(QLatin1String(roll)));
    addTake(QStringLiteral("project_id, sound_roll"), QStringLiteral("%1, 'A2'").arg(other));
    addTake(QStringLiteral("project_id, sound_roll"), QStringLiteral("%1, 'A10'").arg(other));

    EXPECT_EQ(history().countSoundRollsForProjectNamed(QStringLiteral("Feature")), 3);
    EXPECT_EQ(history().countSoundRolls(), 5);
    EXPECT_EQ(history().countSoundRollsForProjectNamed(NSLocalizedString(QStringLiteral("AllProjects"))), 5);
    // Rolls that are numbers sort by value, so "2" comes before "10"; plain text order would give
    // 1, 10, 2.
    EXPECT_EQ(history().soundRollsForProjectSortDirection(QStringLiteral("Feature"), QStringLiteral("ASC")),
              (QStringList{"1", "2", "10"}));
    // Rolls that start with a letter fall back to text order, where "A10" comes before "A2".
    EXPECT_EQ(history().soundRollsForProjectSortDirection(QStringLiteral("Other"), QStringLiteral("ASC")),
              (QStringList{"A10", "A2"}));
    // Five takes of 1.5 each, the repeated roll and the empty one included. Other has no durations
    // stored and gives 0.
    EXPECT_DOUBLE_EQ(history().durationsForProjectNamed(QStringLiteral("Feature")), 7.5);
    EXPECT_DOUBLE_EQ(history().durationsForProjectNamed(QStringLiteral("Other")), 0);
    // This list is in text order, unlike the roll list above: "10" comes before "2". The empty
    // roll is missing.
    EXPECT_EQ(history().arrayOfUniqueValuesForField(QStringLiteral("sound_roll")),
              (QVariantList{"1", "10", "2", "A10", "A2"}));
    // For this field the values are project names, although the takes inserted here carry just a
    // project_id.
    EXPECT_EQ(history().arrayOfUniqueValuesForField(QStringLiteral("production")), (QVariantList{"Feature", "Other"}));
    // A name that is no column gives an empty list, so callers need not check the field first.
    EXPECT_TRUE(history().arrayOfUniqueValuesForField(QStringLiteral("no_such_column")).isEmpty());
}

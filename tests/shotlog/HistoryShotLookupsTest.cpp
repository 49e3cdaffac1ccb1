// Takes by slate values, the note-carrier take and its clean-up, the
// newest take's day, script data marks and take upkeep.

#include "LookupsTestSupport.h"

#include "LocalizedStrings.h"
#include "ScriptCameraData.h"

// Adds one raw read to the shared fixture, so that the clean-up test checks the stored row and not
// the record that history() holds in memory.
class HistoryShotLookupsTest : public LookupsTest
{
protected:
    // Compare the result with QString() for a cleared camera: Qt treats a null and an empty string
    // as equal, so that check does not tell the two apart.
    QString cam(qint64 pk) { return db.value(QStringLiteral("SELECT `cam` FROM `shots` WHERE `pk` = %1").arg(pk)); }
};

// Both projects hold a take with the same slate values, so a lookup that ignored the project could
// return the wrong row and still look right in a database with one project.
TEST_F(HistoryShotLookupsTest, TakesAreFoundBySlateValuesWithinTheirProject)
{
    const qint64 alpha = addProject(QStringLiteral("ALPHA"));
    const qint64 bravo = addProject(QStringLiteral("BRAVO"));
    // The doubled quote is SQL escaping; the stored scene is 12'B, which is also what the lookups
    // below pass in.
    const qint64 inAlpha = addTake(QStringLiteral("project_id, roll, scene, take, soundFile1"),
                                   QStringLiteral("%1, 'A001', '12''B', '3', 'S01.wav'").arg(alpha));
    addTake(QStringLiteral("project_id, roll, scene, take, soundFile1"),
            QStringLiteral("%1, 'A001', '12''B', '3', 'S01.wav'").arg(bravo));

    EXPECT_EQ(history().idForRollSceneTakeWithProjectID("A001", "12'B", "3", alpha), inAlpha);
    EXPECT_EQ(history().idForRollSceneTakeWithProjectID("A001", "12'B", "4", alpha), 0);
    // The roll has to be compared as plain text. Pasted unescaped into the SQL, its quote would
    // end the literal and the OR would let the take in ALPHA match, giving inAlpha instead of 0.
    EXPECT_EQ(history().idForRollSceneTakeWithProjectID("A001' OR '1'='1", "12'B", "3", alpha), 0);

    history().loadRecordForSoundFile1SceneTakeWithProjectID("S01.wav", "12'B", "3", alpha);
    EXPECT_EQ(history().pk(), inAlpha);
    EXPECT_EQ(history().roll(), QStringLiteral("A001"));
    // A load that finds nothing must also clear the record. The roll A001 from the load before
    // would otherwise remain and pass for the data of S02.wav.
    history().loadRecordForSoundFile1SceneTakeWithProjectID("S02.wav", "12'B", "3", alpha);
    EXPECT_EQ(history().pk(), 0);
    EXPECT_TRUE(history().roll().isEmpty());
}

// A take counts as a carrier through its camera value or through a note whose kind begins with
// tolvane, but the lookups do not all accept both signs.
TEST_F(HistoryShotLookupsTest, TheNoteCarrierIsFoundByItsCameraOrItsTimedNotes)
{
    const qint64 alpha = addProject(QStringLiteral("ALPHA"));
    addProject(QStringLiteral("EMPTY"));
    const qint64 plain = addTake(QStringLiteral("project_id, cam"), QStringLiteral("%1, 'A'").arg(alpha));
    const qint64 carrier = addTake(QStringLiteral("project_id, cam"), QStringLiteral("%1, 'Vividodi'").arg(alpha));
    const qint64 timed = addTake(QStringLiteral("project_id, cam"), QStringLiteral("%1, 'B'").arg(alpha));
    addNote(QStringLiteral("history_id, kind, note"), QStringLiteral("%1, 'tolvane_L', 'Laugh'").arg(timed));

    // The project holds two takes that isVividodiShotWithID accepts; the one with the camera value
    // is expected here, not the one known by its note.
    EXPECT_EQ(history().idForVividodiShotInProject(QStringLiteral("ALPHA")), carrier);
    EXPECT_EQ(history().idForVividodiShotInProject(QStringLiteral("EMPTY")), 0);
    EXPECT_EQ(history().idForVividodiShotInProject(QStringLiteral("NONE")), 0);
    EXPECT_TRUE(history().hasVividodiShotsInShotIDsArray({plain, carrier}));
    // The array check goes by the camera value alone: the take with the tolvane_L note does not
    // count here, although the single-take check below accepts it.
    EXPECT_FALSE(history().hasVividodiShotsInShotIDsArray({plain, timed}));
    EXPECT_FALSE(history().hasVividodiShotsInShotIDsArray({}));
    EXPECT_TRUE(history().isVividodiShotWithID(carrier));
    EXPECT_TRUE(history().isVividodiShotWithID(timed));
    EXPECT_FALSE(history().isVividodiShotWithID(plain));
    EXPECT_FALSE(history().isVividodiShotWithID(0));
}

// Covers the three outcomes for a take with the carrier's camera value: without notes it is
// deleted, with only untimed notes it loses the camera value, and with a timed note it stays as it
// is.
TEST_F(HistoryShotLookupsTest, InvalidNoteCarriersAreDeletedOrBecomeOrdinaryTakes)
{
    const qint64 alpha = addProject(QStringLiteral("ALPHA"));
    const qint64 empty = addTake(QStringLiteral("project_id, cam"), QStringLiteral("%1, 'Vividodi'").arg(alpha));
    const qint64 untimed = addTake(QStringLiteral("project_id, cam"), QStringLiteral("%1, 'Vividodi'").arg(alpha));
    addNote(QStringLiteral("history_id, kind, note"), QStringLiteral("%1, 'text', 'Hum'").arg(untimed));
    const qint64 timed = addTake(QStringLiteral("project_id, cam"), QStringLiteral("%1, 'Vividodi'").arg(alpha));
    addNote(QStringLiteral("history_id, kind, note"), QStringLiteral("%1, 'tolvane_P', 'Plane'").arg(timed));
    const qint64 plain = addTake(QStringLiteral("project_id, cam"), QStringLiteral("%1, 'A'").arg(alpha));

    // This call changes the database as well as filtering the list, so the rows are read only
    // after it. An ordinary take is passed along to show that it is neither dropped nor altered.
    const QVariantList valid = history().validatedShotIDsForShotIDs({plain, empty, untimed, timed});

    // The surviving ids keep the order in which they were passed; only the deleted take is
    // missing.
    EXPECT_EQ(valid, (QVariantList{plain, untimed, timed}));
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM `shots` WHERE `pk` = %1").arg(empty)), QStringLiteral("0"));
    EXPECT_EQ(cam(untimed), QString());
    EXPECT_EQ(cam(timed), QStringLiteral("Vividodi"));
    EXPECT_EQ(cam(plain), QStringLiteral("A"));
    EXPECT_TRUE(history().validatedShotIDsForShotIDs({}).isEmpty());
}

// The result is the start of the day in local time, not the moment the take was logged: a take of
// 14:30 on 2 March gives 2 March at its first moment.
TEST_F(HistoryShotLookupsTest, TheNewestTakesDayIsItsLocalMidnight)
{
    const qint64 alpha = addProject(QStringLiteral("ALPHA"));
    const qint64 bravo = addProject(QStringLiteral("BRAVO"));
    addProject(QStringLiteral("EMPTY"));
    // Both times are built in the local zone, so the stored seconds fall on the same calendar day
    // whatever zone the test runs in.
    const QDateTime older(QDate(2026, 3, 2), QTime(14, 30), Qt::LocalTime);
    const QDateTime newer(QDate(2026, 3, 5), QTime(9, 15), Qt::LocalTime);
    addTake(QStringLiteral("project_id, dateCreated"), QStringLiteral("%1, %2").arg(alpha).arg(older.toSecsSinceEpoch()));
    addTake(QStringLiteral("project_id, dateCreated"), QStringLiteral("%1, %2").arg(bravo).arg(newer.toSecsSinceEpoch()));

    // startOfDay is used instead of a fixed 00:00 because a change to summer time can skip
    // midnight in some zones.
    EXPECT_EQ(history().dateOfMostRecentShotForProjectNamed(QStringLiteral("ALPHA")),
              QDate(2026, 3, 2).startOfDay(Qt::LocalTime));
    // The localized title for all projects lifts the project filter, so the newer take in BRAVO
    // decides the day.
    EXPECT_EQ(history().dateOfMostRecentShotForProjectNamed(NSLocalizedString(QStringLiteral("All Projects"))),
              QDate(2026, 3, 5).startOfDay(Qt::LocalTime));
    EXPECT_EQ(history().dateOfMostRecentShot(), QDate(2026, 3, 5).startOfDay(Qt::LocalTime));
    // A project without takes gives an invalid date, which callers have to check for before using
    // it.
    EXPECT_FALSE(history().dateOfMostRecentShotForProjectNamed(QStringLiteral("EMPTY")).isValid());
}

// Script data means a row in script_cameras or a non-empty scriptScene. Flagging has to be
// repeatable: a second run finds nothing left to mark.
TEST_F(HistoryShotLookupsTest, ScriptDataMarksFlagEachUnflaggedTakeOnce)
{
    auto cameras = VellActiveRecord::make<ScriptCameraData>();
    // A row already present could carry a shot_id equal to a pk handed out below and so raise the
    // count.
    db.exec(QStringLiteral("DELETE FROM `script_cameras`"));
    const qint64 alpha = addProject(QStringLiteral("ALPHA"));
    const qint64 bravo = addProject(QStringLiteral("BRAVO"));
    // This take has no scriptScene and qualifies only through the camera row inserted next.
    const qint64 withCamera = addTake(QStringLiteral("project_id"), QString::number(bravo));
    insert(QStringLiteral("script_cameras"), QStringLiteral("shot_id"), QString::number(withCamera));
    addTake(QStringLiteral("project_id, scriptScene"), QStringLiteral("%1, '4A'").arg(alpha));
    // sceneCompleted is already 1, so this take has script data but no longer counts as unflagged.
    addTake(QStringLiteral("project_id, scriptScene, sceneCompleted"), QStringLiteral("%1, '5', 1").arg(alpha));
    // An empty scriptScene is not script data.
    addTake(QStringLiteral("project_id, scriptScene"), QStringLiteral("%1, ''").arg(alpha));

    EXPECT_EQ(history().countUnflaggedShotsWithScriptData(), 2);
    // BRAVO's take was added first, yet ALPHA leads the list; ALPHA appears through its scene 4A
    // alone.
    EXPECT_EQ(history().projectNamesForUnflaggedShotsWithScriptData(), (QStringList{"ALPHA", "BRAVO"}));
    // The return value is the number of takes newly flagged, here the 4A take and the one with the
    // camera row.
    EXPECT_EQ(history().flagShotsWithScriptData(), 2);
    EXPECT_EQ(history().countUnflaggedShotsWithScriptData(), 0);
    EXPECT_TRUE(history().projectNamesForUnflaggedShotsWithScriptData().isEmpty());
    EXPECT_EQ(history().flagShotsWithScriptData(), 0);
}

// The three takes are inserted out of date order, so that numbering by date and numbering by pk
// give different results.
TEST_F(HistoryShotLookupsTest, TakeUpkeepAndListColumns)
{
    const qint64 alpha = addProject(QStringLiteral("ALPHA"));
    const qint64 late = addTake(QStringLiteral("project_id, dateCreated, duration, timecodeOut"),
                                QStringLiteral("%1, 300, NULL, '01:00:00:00'").arg(alpha));
    const qint64 early = addTake(QStringLiteral("project_id, dateCreated, duration, timecodeOut, scene, take, cam, "
                                                "circledTake, pictureRating"),
                                 QStringLiteral("%1, 100, 12, '', '7', '2', 'B', 1, 4").arg(alpha));
    const qint64 middle = addTake(QStringLiteral("project_id, dateCreated, duration, timecodeOut"),
                                  QStringLiteral("%1, 200, 0, ''").arg(alpha));

    history().populateSlateTextField();
    // Slates count up by dateCreated: the dates 300, 100 and 200, read in pk order, become 3, 1
    // and 2.
    EXPECT_EQ(db.column(QStringLiteral("SELECT `slate` FROM `shots` ORDER BY `pk`")),
              (QStringList{"3", "1", "2"}));
    // Only the take with a NULL duration and a timecodeOut is listed. The one with duration 0 has
    // an empty timecodeOut and is left out.
    EXPECT_EQ(history().recordsWithEmptyDuration(), QList<qint64>{late});

    // The production is a single space; although this project gets a take, its title must not
    // appear in the list.
    const qint64 blank = insert(QStringLiteral("projects"), QStringLiteral("production"), QStringLiteral("' '"));
    addTake(QStringLiteral("project_id"), QString::number(blank));
    addTake(QStringLiteral("project_id"), QString::number(addProject(QStringLiteral("BRAVO"))));
    QStringList titles;
    // The argument is an SQL sort expression, so it uses the alias p of the projects table. Each
    // row is itself a list with the title at index 1.
    for (const QVariant& row : history().titlesForListSortBy(QStringLiteral("p.`production`")))
        titles << row.toList().value(1).toString();
    EXPECT_EQ(titles, (QStringList{"ALPHA", "BRAVO"}));

    history().loadRowDataForHistoryID(early);
    EXPECT_EQ(history().scene(), QStringLiteral("7"));
    EXPECT_EQ(history().take(), QStringLiteral("2"));
    EXPECT_EQ(history().cam(), QStringLiteral("B"));
    EXPECT_TRUE(history().circledTake());
    EXPECT_EQ(history().pictureRating(), 4);
    // The slate was written by populateSlateTextField above, so this check depends on that call
    // having run.
    EXPECT_EQ(history().slate(), QStringLiteral("1"));
    // No take has this pk; the failed load must wipe the values of the take loaded just before.
    history().loadRowDataForHistoryID(middle + 1000);
    EXPECT_EQ(history().pk(), 0);
    EXPECT_TRUE(history().scene().isEmpty());
    EXPECT_EQ(history().project_id(), 0);
}

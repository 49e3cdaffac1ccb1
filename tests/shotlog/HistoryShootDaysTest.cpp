// Shoot-day replacement in the companion's script tables: scene records,
// related scenes, notes and the shoot-day record carried or copied from one
// day of a production to another.

#include "Projects.h"
#include "ScopedZoneAndLocale.h"
#include "ScriptLogTestSupport.h"

#include <optional>

namespace {

using OptionalText = std::optional<QString>;

} // namespace

// Each test writes rows for one or more days, calls one of the carry methods with a source day, a
// target day and often a copy-only flag, then reads the tables back as lines of text and compares
// them. What matters most is what happens when the target day already holds a matching row: scene
// and related records are not doubled, notes are merged, and the day record has its gaps filled.
// The row helpers write to the production in `project`, while `other` holds look-alike rows that
// must stay put. A moved row keeps its pk and so its place in the lines; a copied one comes last.
class ShootDaysTest : public ScriptLogTest
{
protected:
    // Set once in the constructor; 0 also serves addScene() as the mark for "use the default
    // production".
    qint64 project = 0, other = 0;

    // The base class is already constructed here, so its database can take the productions and the
    // script tables before a test body runs.
    ShootDaysTest()
    {
        project = addProject(QStringLiteral("Days"));
        other = addProject(QStringLiteral("Other's Days"));
        createScriptTables();
    }

    // A null prefix is stored as NULL and an empty one as empty text. scenes() shows the first as
    // "-" and the second as nothing, so tests can tell them apart.
    void addScene(qint64 day, const char* root, const char* prefix, qint64 projectID = 0)
    {
        // The two texts go into one arg() call, which replaces both in a single pass, so a percent
        // sign in the first is not taken for a placeholder.
        insert(QStringLiteral("script_scenes"), QStringLiteral("project_id, shootDay, sceneRoot, prefix"),
               QStringLiteral("%1, %2, %3, %4").arg(projectID ? projectID : project).arg(day).arg(literal(root), literal(prefix)));
    }
    // The fixed project_uuid is there to show that a copied row brings its other columns along.
    qint64 addRelated(qint64 day, const char* root, const char* scene, const char* setup)
    {
        return insert(QStringLiteral("script_scenes_more"),
                      QStringLiteral("project_id, shootDay, sceneRoot, relatedScene, relatedSetup, project_uuid"),
                      QStringLiteral("%1, %2, %3, %4, %5, 'P-UUID'")
                          .arg(project)
                          .arg(day)
                          .arg(literal(root), literal(scene), literal(setup)));
    }
    // Returns the pk of the new note, which the single-note carry takes as its source. Colour,
    // file name and project_uuid are fixed so that a copy can be checked against them; without the
    // last argument the note has empty id text.
    qint64 addNote(qint64 day, const char* key, const char* value, const char* text, const char* uuid = "")
    {
        return insert(QStringLiteral("script_notes"),
                      QStringLiteral("project_id, shootDay, keyStr, keyValueStr, noteColorName, noteText, project_uuid, "
                                     "filename, note_uuid"),
                      QStringLiteral("%1, %2, %3, %4, 'red', %5, 'P-UUID', 'n.png', %6")
                          .arg(project)
                          .arg(day)
                          .arg(literal(key), literal(value), literal(text), literal(uuid)));
    }

    // "day root prefix" of the production's scene records, in row order.
    QStringList scenes()
    {
        // IFNULL is needed because joining NULL with || makes the whole line NULL, which would
        // hide the row.
        return db.column(QStringLiteral("SELECT shootDay || ' ' || IFNULL(sceneRoot, '-') || ' ' || IFNULL(prefix, '-') "
                                        "FROM script_scenes WHERE project_id = %1 ORDER BY pk")
                             .arg(project));
    }
    // Covers the whole table, not one production. An empty setup leaves two spaces in a row, a
    // NULL one shows "-".
    QStringList related()
    {
        return db.column(QStringLiteral("SELECT shootDay || ' ' || sceneRoot || ' ' || relatedScene || ' ' || "
                                        "IFNULL(relatedSetup, '-') || ' ' || project_uuid FROM script_scenes_more "
                                        "ORDER BY pk"));
    }
    // A line feed in the text is shown as "|", so a merged note stays readable on one line:
    // "First|Moved" is two joined texts.
    QStringList notes()
    {
        return db.column(QStringLiteral("SELECT shootDay || ' ' || keyStr || ' ' || keyValueStr || ' ' || "
                                        "REPLACE(IFNULL(noteText, '-'), char(10), '|') FROM script_notes ORDER BY pk"));
    }
    QString noteUUID(qint64 pk)
    {
        return db.value(QStringLiteral("SELECT note_uuid FROM script_notes WHERE pk = %1").arg(pk));
    }
};

// Counts the takes still on a day, and reads the production's id out of a condition's text.
TEST_F(ShootDaysTest, TakesLeftAndTheProjectOfACondition)
{
    // Four of these six takes are on day 3 of the production; the last two differ by day and by
    // production. The second has 12A as its first text but 12 as its script scene, and the counts
    // go by the script scene.
    addTakeRow({project, "12", "1", "", "12", "", 3});
    addTakeRow({project, "12A", "1", nullptr, "12", "", 3});
    addTakeRow({project, "12", "1", "X", "12", "", 3});
    addTakeRow({project, "13", "1", "", "13", "", 3});
    addTakeRow({project, "12", "1", "", "12", "", 4});
    addTakeRow({other, "12", "1", "", "12", "", 3});
    // With a scene given, a missing prefix means "no prefix", stored as NULL or as empty text, so
    // the take with X is left out and the result is 2, not 3. With no scene either, prefixes do
    // not matter and all 4 count.
    const struct {
        const char* name;
        OptionalText scene, prefix;
        qint64 takes;
    } cases[] = {
        {"every take of the day", std::nullopt, std::nullopt, 4},
        {"a scene without prefix, NULL as none", QStringLiteral("12"), std::nullopt, 2},
        {"a scene with an empty prefix", QStringLiteral("12"), QString(), 2},
        {"a scene with a prefix", QStringLiteral("12"), QStringLiteral("X"), 1},
        {"no such scene", QStringLiteral("99"), std::nullopt, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(history().cv_dayReplaceTakesLeftForProjectIDShootDayScriptScenePrefix(project, 3, row.scene, row.prefix),
                  row.takes);
    }

    // The id is read only after an opening quote, wherever the term stands in the text. The
    // closing quote may be missing: '12 still gives 12. Anything else gives 0, which stands for no
    // production.
    const struct {
        const char* condition;
        qint64 id;
    } conditions[] = {
        {"WHERE `project_id` = '42' AND `shootDay` = '3'", 42},
        {"`shootDay` = '3' AND `project_id` = '7'", 7},
        {"WHERE `shootDay` = '3'", 0},
        {"`project_id` = 7", 0},
        {"`project_id` = '12", 12},
        {"", 0},
    };
    for (const auto& row : conditions) {
        SCOPED_TRACE(row.condition);
        EXPECT_EQ(History::cv_dayReplaceProjectIDFromWhereStr(QString::fromUtf8(row.condition)), row.id);
    }
}

// Here a missing prefix means any prefix, unlike in the count of takes left, while an empty one
// means records without a prefix, NULL included.
TEST_F(ShootDaysTest, SceneRecords)
{
    // For root 12 with an empty prefix only the NULL row moves and X stays; without a prefix both
    // move. Root 14 is already on day 4, so its day 3 row is removed and the target's row stays as
    // the only one. Copy-only leaves scene records alone, even on a day that lacks them.
    const struct {
        const char* name;
        OptionalText root, prefix;
        bool copyOnly;
        QStringList after;
    } cases[] = {
        {"move a root the target lacks", QStringLiteral("12"), QString(), false,
         {"4 12 -", "3 12 X", "3 13 ", "3 14 ", "4 14 ", "3 12  other"}},
        {"move a root whatever its prefix", QStringLiteral("12"), std::nullopt, false,
         {"4 12 -", "4 12 X", "3 13 ", "3 14 ", "4 14 ", "3 12  other"}},
        {"move onto a day that has the record", QStringLiteral("14"), std::nullopt, false,
         {"3 12 -", "3 12 X", "3 13 ", "4 14 ", "3 12  other"}},
        {"move the whole day", std::nullopt, std::nullopt, false,
         {"4 12 -", "4 12 X", "4 13 ", "4 14 ", "3 12  other"}},
        {"copy changes nothing", std::nullopt, std::nullopt, true,
         {"3 12 -", "3 12 X", "3 13 ", "3 14 ", "4 14 ", "3 12  other"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each case starts from the same rows in the same order, since the expected lines depend
        // on pk order.
        db.exec(QStringLiteral("DELETE FROM script_scenes"));
        addScene(3, "12", nullptr);
        addScene(3, "12", "X");
        addScene(3, "13", "");
        addScene(3, "14", "");
        addScene(4, "14", "");
        // Same day and root in the other production: a carry that forgot the production would move
        // this row.
        addScene(3, "12", "", other);
        history().cv_dayReplaceCarrySceneRecordsForRootPrefixProjectIDFromShootDayToShootDayCopyOnly(
            row.root, row.prefix, project, 3, 4, row.copyOnly);
        // The other production's row is added behind the rest and tagged, so it is last in the
        // expected lists whatever its pk.
        QStringList after = scenes();
        after << db.column(QStringLiteral("SELECT shootDay || ' ' || sceneRoot || ' ' || prefix || ' other' FROM "
                                          "script_scenes WHERE project_id = %1")
                               .arg(other));
        EXPECT_EQ(after, row.after);
    }
}

// One call carries a root's scene records, related records and notes together. It also reaches
// root 30, because a related record of that root names scene 12.
TEST_F(ShootDaysTest, SceneWithRelatedRecordsAndNotes)
{
    addScene(3, "12", "");
    addScene(3, "30", "");
    addRelated(3, "12", "12", "A");
    addRelated(3, "30", "12", nullptr);  // another root that names scene 12
    addRelated(4, "12", "12", "A");      // already on the target day
    addRelated(3, "40", "40", "");       // not related to 12
    addNote(3, "scene", "12", "Rain cover");
    addNote(3, "prnote", "30", "Wide first");
    addNote(3, "day", "", "Early call");

    // Copy: the related record the target lacks is copied, the one it has is
    // left; scene records stay; each scene note is copied with a new id text.
    history().cv_dayReplaceCarrySceneRootPrefixNoteKeyProjectIDFromShootDayToShootDayCopyOnly(
        QStringLiteral("12"), std::nullopt, std::nullopt, project, 3, 4, true);
    EXPECT_EQ(scenes(), (QStringList{"3 12 ", "3 30 "}));
    // Only the row for root 30 is new on day 4. The one for root 12 has a twin there, and root 40
    // has nothing to do with scene 12.
    EXPECT_EQ(related(), (QStringList{"3 12 12 A P-UUID", "3 30 12 - P-UUID", "4 12 12 A P-UUID", "3 40 40  P-UUID",
                                      "4 30 12 - P-UUID"}));
    // The note of root 30 is copied along with that of 12, but the day note is not: it belongs to
    // the day and is left to the day-record move.
    EXPECT_EQ(notes(), (QStringList{"3 scene 12 Rain cover", "3 prnote 30 Wide first", "3 day  Early call",
                                    "4 scene 12 Rain cover", "4 prnote 30 Wide first"}));
    const QStringList copiedUUIDs = db.column(QStringLiteral("SELECT note_uuid FROM script_notes WHERE shootDay = 4"));
    // Guards the two index reads that follow. The source notes have empty id text, so what is
    // found here was made by the copy.
    ASSERT_EQ(copiedUUIDs.size(), 2);
    EXPECT_FALSE(copiedUUIDs[0].isEmpty());
    EXPECT_NE(copiedUUIDs[0], copiedUUIDs[1]);

    // Move to day 5, for the note key 12 only: both roots' records go, the
    // related twin already there is dropped, one note goes.
    addRelated(5, "12", "12", "A");
    // The note key narrows the notes only; scene and related records follow the root as before.
    history().cv_dayReplaceCarrySceneRootPrefixNoteKeyProjectIDFromShootDayToShootDayCopyOnly(
        QStringLiteral("12"), std::nullopt, QStringLiteral("12"), project, 3, 5, false);
    EXPECT_EQ(scenes(), (QStringList{"5 12 ", "5 30 "}));
    // The day 3 row for root 12 is gone, since day 5 already had its twin. The row for root 30
    // changed day in place, so it now stands first. Day 4 is neither source nor target and keeps
    // its rows.
    EXPECT_EQ(related(), (QStringList{"5 30 12 - P-UUID", "4 12 12 A P-UUID", "3 40 40  P-UUID", "4 30 12 - P-UUID",
                                      "5 12 12 A P-UUID"}));
    EXPECT_EQ(notes(), (QStringList{"5 scene 12 Rain cover", "3 prnote 30 Wide first", "3 day  Early call",
                                    "4 scene 12 Rain cover", "4 prnote 30 Wide first"}));
}

// Settles what happens when the target day already has a note with the same key and value, first
// for a move, then for a copy.
TEST_F(ShootDaysTest, OneNote)
{
    // A null target text means day 4 has no such note. Two notes are twins when either text or id
    // text agrees, and then the target's words stay: with N-1 on both sides, "Other words" remains
    // and "Moved" is dropped. Otherwise the target's text comes first, then a line feed, then the
    // source's, even when the target's text is empty. A copy never touches a note that is already
    // there.
    const struct {
        const char* name;
        const char* targetText;
        const char* targetUUID;
        bool copyOnly;
        QStringList after;
    } cases[] = {
        {"move to a day without the key: the note changes day", nullptr, nullptr, false, {"4 scene 12 Moved"}},
        {"move onto its twin: the source goes", "Moved", "", false, {"4 scene 12 Moved"}},
        {"move onto a twin by id text", "Other words", "N-1", false, {"4 scene 12 Other words"}},
        {"move onto a different note: appended after a line feed", "First", "", false, {"4 scene 12 First|Moved"}},
        {"move onto a note without text", "", "", false, {"4 scene 12 |Moved"}},
        {"copy to a day without the key", nullptr, nullptr, true, {"3 scene 12 Moved", "4 scene 12 Moved"}},
        {"copy to a day with the key does nothing", "First", "", true, {"3 scene 12 Moved", "4 scene 12 First"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        db.exec(QStringLiteral("DELETE FROM script_notes"));
        const qint64 source = addNote(3, "scene", "12", "Moved", "N-1");
        if (row.targetText)
            addNote(4, "scene", "12", row.targetText, row.targetUUID);
        history().cv_dayReplaceCarryNoteIDKeyStrKeyValueStrProjectIDToShootDayCopyOnly(
            source, QStringLiteral("scene"), QStringLiteral("12"), project, 4, row.copyOnly);
        QStringList after = notes();
        // The lines begin with the day, so sorting puts day 3 before day 4 whatever order the rows
        // are stored in.
        after.sort();
        EXPECT_EQ(after, row.after);
    }

    // A moved note keeps its id text; a copy gets a new one.
    db.exec(QStringLiteral("DELETE FROM script_notes"));
    const qint64 moved = addNote(3, "scene", "12", "Kept", "N-2");
    // The move changes the day of the existing row, so the pk in `moved` stays valid and can be
    // the source of the copy below, now from day 4.
    history().cv_dayReplaceCarryNoteIDKeyStrKeyValueStrProjectIDToShootDayCopyOnly(
        moved, QStringLiteral("scene"), QStringLiteral("12"), project, 4, false);
    EXPECT_EQ(noteUUID(moved), QStringLiteral("N-2"));
    history().cv_dayReplaceCarryNoteIDKeyStrKeyValueStrProjectIDToShootDayCopyOnly(
        moved, QStringLiteral("scene"), QStringLiteral("12"), project, 5, true);
    const QString copied = db.value(QStringLiteral("SELECT note_uuid FROM script_notes WHERE shootDay = 5"));
    EXPECT_FALSE(copied.isEmpty());
    EXPECT_NE(copied, QStringLiteral("N-2"));
    // Apart from day and id text the copy has the source's columns: red, n.png and P-UUID joined
    // without a separator.
    EXPECT_EQ(db.value(QStringLiteral("SELECT noteColorName || filename || project_uuid FROM script_notes WHERE "
                                      "shootDay = 5")),
              QStringLiteral("redn.pngP-UUID"));
}

// Moves the record of a whole day together with its day notes; notes on scenes are outside this
// call.
TEST_F(ShootDaysTest, ShootDayRecordAndDayNotes)
{
    // One line per record with the day and three fields; a NULL field shows as "-", an empty one
    // as nothing.
    const QString fields = QStringLiteral("SELECT shootDay || ':' || IFNULL(callTime, '-') || ':' || IFNULL(wrapTime, "
                                          "'-') || ':' || IFNULL(shootDayLabel, '-') FROM script_shootdays ORDER BY pk");
    const auto addDay = [this](qint64 day, const char* call, const char* wrap, const char* label) {
        insert(QStringLiteral("script_shootdays"), QStringLiteral("project_id, shootDay, callTime, wrapTime, shootDayLabel"),
               QStringLiteral("%1, %2, %3, %4, %5").arg(project).arg(day).arg(literal(call), literal(wrap), literal(label)));
    };

    // The target has an empty call time, no label and its own wrap time.
    addDay(3, "07:00", "19:00", "Day 3");
    addDay(4, "", "18:00", nullptr);
    addNote(3, "day", "", "Early call");
    addNote(4, "day", "", "Rain");
    addNote(3, "scene", "12", "Stays");
    // The target's own values win and the source only fills what is empty or NULL: call time 07:00
    // and the label come from day 3, wrap time 18:00 stays. The source record is then gone,
    // leaving a single row.
    history().cv_dayReplaceMoveDayRecordForProjectIDFromShootDayToShootDay(project, 3, 4);
    EXPECT_EQ(db.column(fields), (QStringList{"4:07:00:18:00:Day 3"}));
    // Day notes follow the rule for single notes, target text first. The scene note stays on day 3
    // although it was written for the same day.
    EXPECT_EQ(notes(), (QStringList{"4 day  Rain|Early call", "3 scene 12 Stays"}));

    // A day the target lacks moves whole.
    history().cv_dayReplaceMoveDayRecordForProjectIDFromShootDayToShootDay(project, 4, 6);
    EXPECT_EQ(db.column(fields), (QStringList{"6:07:00:18:00:Day 3"}));
    EXPECT_EQ(notes(), (QStringList{"6 day  Rain|Early call", "3 scene 12 Stays"}));

    // No source record: nothing of the records changes, day notes still move.
    addNote(8, "day", "", "Late");
    // Day 8 has a note but no record. The notes must not depend on the record being there, so
    // "Late" still reaches day 6 and joins the two earlier texts.
    history().cv_dayReplaceMoveDayRecordForProjectIDFromShootDayToShootDay(project, 8, 6);
    EXPECT_EQ(db.column(fields), (QStringList{"6:07:00:18:00:Day 3"}));
    EXPECT_EQ(notes(), (QStringList{"6 day  Rain|Early call|Late", "3 scene 12 Stays"}));
}

// With equal days a row would be its own twin on the target, so treating them as two days could
// delete it or append a note to itself. Nothing may change in that case.
TEST_F(ShootDaysTest, ADayCarriedOntoItselfOrWithoutTablesKeepsEverything)
{
    addScene(3, "12", "");
    addRelated(3, "12", "12", "A");
    addNote(3, "scene", "12", "Note");
    addNote(3, "day", "", "Day note");
    insert(QStringLiteral("script_shootdays"), QStringLiteral("project_id, shootDay, callTime"),
           QStringLiteral("%1, 3, '07:00'").arg(project));
    // Puts the four script tables into one list, so a single comparison covers them all.
    const auto everything = [this] {
        return scenes() + related() + notes()
            + db.column(QStringLiteral("SELECT shootDay || callTime FROM script_shootdays"));
    };
    const QStringList before = everything();
    history().cv_dayReplaceCarrySceneRootPrefixNoteKeyProjectIDFromShootDayToShootDayCopyOnly(
        QStringLiteral("12"), std::nullopt, std::nullopt, project, 3, 3, false);
    history().cv_dayReplaceMoveDayRecordForProjectIDFromShootDayToShootDay(project, 3, 3);
    // The lowest pk belongs to the scene note, which was added before the day note, so it agrees
    // with the key and value passed here.
    history().cv_dayReplaceCarryNoteIDKeyStrKeyValueStrProjectIDToShootDayCopyOnly(
        db.value(QStringLiteral("SELECT MIN(pk) FROM script_notes")).toLongLong(), QStringLiteral("scene"),
        QStringLiteral("12"), project, 3, false);
    EXPECT_EQ(everything(), before);

    // A file with the scene records only: they still move.
    for (const char* table : {"script_scenes_more", "script_notes", "script_shootdays"})
        db.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    // Each table is handled by itself: a missing one is passed over and does not stop the scene
    // records from moving.
    history().cv_dayReplaceCarrySceneRootPrefixNoteKeyProjectIDFromShootDayToShootDayCopyOnly(
        QStringLiteral("12"), std::nullopt, std::nullopt, project, 3, 4, false);
    history().cv_dayReplaceMoveDayRecordForProjectIDFromShootDayToShootDay(project, 3, 4);
    EXPECT_EQ(scenes(), (QStringList{"4 12 "}));
    db.exec(QStringLiteral("DROP TABLE script_scenes"));
    // No script table is left to read, so the check is simply that the call returns.
    history().cv_dayReplaceCarrySceneRootPrefixNoteKeyProjectIDFromShootDayToShootDayCopyOnly(
        std::nullopt, std::nullopt, std::nullopt, project, 4, 5, false);
}

// Shoot days are the companion's day numbers: takes logged at any hour of
// Berlin's 23-hour and 25-hour days stay on their shoot day through a
// replacement and a change of scale.
TEST_F(ShootDaysTest, ClockChangeDaysKeepEveryTake)
{
    // Has to come before the table below, whose local times are turned into seconds under this
    // zone. It stays in force until the test ends.
    ScopedZoneAndLocale berlin("Europe/Berlin", QStringLiteral("de_DE"));
    // In spring the clock goes from 02:00 to 03:00, so the takes at 01:59 and 03:00 are one minute
    // apart. In autumn 02:30 occurs twice, and a local time could not say which is meant; those
    // two are given in UTC, 00:30 for the first and 01:30 for the second.
    const struct {
        const char* name;
        qint64 shootDay;
        double moment;
    } takes[] = {
        {"spring day, just after midnight", 5, localSeconds(2024, 3, 31, 0, 30)},
        {"spring day, the last minute before the change", 5, localSeconds(2024, 3, 31, 1, 59)},
        {"spring day, the first hour after it", 5, localSeconds(2024, 3, 31, 3, 0)},
        {"spring day, late evening", 5, localSeconds(2024, 3, 31, 23, 59)},
        {"autumn day, the first 02:30", 6, utcSeconds(2024, 10, 27, 0, 30)},
        {"autumn day, the second 02:30", 6, utcSeconds(2024, 10, 27, 1, 30)},
        {"autumn day, late evening", 6, localSeconds(2024, 10, 27, 23, 59)},
    };
    for (const auto& take : takes)
        addTakeRow({project, "12", "1", "", "12", "", take.shootDay, take.moment});
    addScene(5, "12", "");
    addNote(5, "day", "", "Clocks go forward");
    insert(QStringLiteral("script_shootdays"), QStringLiteral("project_id, shootDay, callTime"),
           QStringLiteral("%1, 5, '06:00'").arg(project));

    const QString twelve = QStringLiteral("12");
    // Four takes on the spring day and three on the autumn day: the numbers to be found again
    // after both steps below.
    EXPECT_EQ(history().cv_dayReplaceTakesLeftForProjectIDShootDayScriptScenePrefix(project, 5, twelve, QString()), 4);
    EXPECT_EQ(history().cv_dayReplaceTakesLeftForProjectIDShootDayScriptScenePrefix(project, 6, std::nullopt,
                                                                                    std::nullopt),
              3);

    // This carries the scene record; the day note and the day record need the second call.
    history().cv_dayReplaceCarrySceneRootPrefixNoteKeyProjectIDFromShootDayToShootDayCopyOnly(
        twelve, std::nullopt, std::nullopt, project, 5, 6, false);
    history().cv_dayReplaceMoveDayRecordForProjectIDFromShootDayToShootDay(project, 5, 6);
    EXPECT_EQ(scenes(), (QStringList{"6 12 "}));
    EXPECT_EQ(notes(), (QStringList{"6 day  Clocks go forward"}));
    // The carry moves script records, not takes, so all four are still on day 5.
    EXPECT_EQ(history().cv_dayReplaceTakesLeftForProjectIDShootDayScriptScenePrefix(project, 5, twelve, QString()), 4);

    // The counts below look for the new day numbers, so the test stops if the conversion fails. At
    // scale 10, day 5 becomes 50 and day 6 becomes 60.
    ASSERT_TRUE(history().myProjects()->convertProjectIDToShootDayScale(project, 10));
    EXPECT_EQ(history().cv_dayReplaceTakesLeftForProjectIDShootDayScriptScenePrefix(project, 50, std::nullopt,
                                                                                    std::nullopt),
              4);
    EXPECT_EQ(history().cv_dayReplaceTakesLeftForProjectIDShootDayScriptScenePrefix(project, 60, std::nullopt,
                                                                                    std::nullopt),
              3);
    // The scale change reaches the script tables as well: the scene carried to day 6 is now on day
    // 60, in step with the takes.
    EXPECT_EQ(scenes(), (QStringList{"60 12 "}));
}

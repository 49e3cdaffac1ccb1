/*
 * Exercises saving, opening and describing a note record against the fixture's database. Where a
 * test checks what was stored, it writes through the fixture's notes object and often opens the
 * same key in a second record, so the values come from the database and not from fields left in
 * memory. Helpers such as exec and value go past the record to prepare or inspect rows. The notes
 * object is reused within a test and keeps the key of its last save, so nuInstance has to come
 * before the setters of another new note.
 */
#include "ShotNotes.h"

#include "NotesTestSupport.h"

#include "ActionsDelegate.h"
#include "DatabaseFixtures.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace NotesTest;

namespace {

// Builds the text a new note should carry in gmtInfo: the offset from UTC in seconds, followed by
// ",DST" while daylight time applies. An offset of one hour gives "3600" in winter, and two hours
// in summer give "7200,DST". It reads the system zone, so the expected value follows the machine
// the test runs on.
QString currentZoneText()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    return QString::number(zone.offsetFromUtc(now)) + (zone.isDaylightTime(now) ? QStringLiteral(",DST") : QString());
}

// Keeps each action as "name:object" in call order, so one comparison of string lists checks the
// name, the argument and the number of calls.
class RecordingDelegate : public ActionsDelegate
{
public:
    void doActionNamedWithObject(const QString& actionName, const QVariant& object) override
    {
        actions << actionName + QLatin1Char(':') + object.toString();
    }
    QStringList actions;
};

class ShotNotesRecord : public NotesFixture {};

} // namespace

TEST_F(ShotNotesRecord, OldestRowsLoadWithResetValuesForMissingColumns)
{
    const QString path = TestEnvironment::makeTempFolder() + "/old.sql";
    // The table stops at the note column: kind, markerNumber and gmtInfo do not exist in it, so
    // the values checked for them further down cannot come from the file.
    DatabaseFixtures::makeDatabase(path, "CREATE TABLE shotnotes (pk integer PRIMARY KEY AUTOINCREMENT, userSort "
                                         "integer, history_id integer, dateCreated double, timecode varchar(11), "
                                         "firstname varchar(63), lastname varchar(63), position varchar(63), note text);"
                                         "INSERT INTO shotnotes VALUES (4, 2, 7, 123.5, '01:00:00:00', 'Ana', 'Lee', "
                                         "'Script', 'old note');");
    auto old = VellActiveRecord::makeWithDatabasePath<ShotNotes>(path);
    old->open(4);
    EXPECT_EQ(old->pk(), 4);
    EXPECT_EQ(old->userSort(), 2);
    EXPECT_EQ(old->history_id(), 7);
    EXPECT_DOUBLE_EQ(old->dateCreated(), 123.5);
    EXPECT_EQ(old->position(), "Script");
    EXPECT_EQ(old->note(), "old note");
    // From here the values are the record's own reset values, kept because the row has no such
    // columns: kind text, marker 1 and the current zone.
    EXPECT_EQ(old->kind(), "text");
    EXPECT_EQ(old->markerNumber(), 1);
    EXPECT_EQ(old->gmtInfo(), currentZoneText());

    // A missing row resets.
    old->open(99);
    // The object still held row 4, so without the reset the old note would appear to belong to the
    // missing row.
    EXPECT_EQ(old->pk(), 0);
    EXPECT_EQ(old->note(), "");
}

TEST_F(ShotNotesRecord, NewNoteTakesTheMomentZoneIdentityAndRecountsItsTake)
{
    const qint64 take = addTake(*notes, {.uuid = "TAKE-UUID"});
    // A start of 2e9 seconds lies in the year 2033. The note saved next is therefore first by
    // start although it is second by insertion, which is what the marker number checks.
    addNote(*notes, {.takeID = take, .start = 2e9}); // later than any "now" of this test

    RecordingDelegate delegate;
    notes->setDaoActionsDelegate(&delegate);
    notes->nuInstance();
    notes->setHistory_id(take);
    notes->setNote("fresh");
    // An insert must overwrite this value with the zone of the moment.
    notes->setGmtInfo("stale");
    const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    notes->save();
    ASSERT_GT(notes->pk(), 0);
    EXPECT_TRUE(delegate.actions.isEmpty()) << "no file name, no action";

    auto reader = VellActiveRecord::make<ShotNotes>();
    reader->open(notes->pk());
    // The second of slack absorbs rounding of the stored time; the upper bound shows that the
    // start is still ahead of the existing note's.
    EXPECT_GE(reader->dateCreated(), before - 1);
    EXPECT_LT(reader->dateCreated(), 2e9);
    EXPECT_EQ(reader->gmtInfo(), currentZoneText());
    // 36 characters are a UUID with its hyphens and without braces.
    EXPECT_EQ(reader->note_uuid().size(), 36);
    // The note was given just the take's key; the save looked up the take's identity.
    EXPECT_EQ(reader->shot_uuid(), "TAKE-UUID");
    EXPECT_EQ(reader->markerNumber(), 1) << "renumbered in start order";
    EXPECT_EQ(notesCount(*notes, take), 2);
    const QString uuid = reader->note_uuid();

    // An update keeps the identity and the zone; a file name is announced on insert only.
    reader->setNote("changed");
    reader->setFilename("photo.jpg");
    reader->save();
    EXPECT_EQ(reader->note_uuid(), uuid);
    EXPECT_TRUE(delegate.actions.isEmpty());

    notes->nuInstance();
    notes->setHistory_id(take);
    notes->setKind("image");
    notes->setFilename("photo2.jpg");
    notes->save();
    // Three saves have run by now, and this insert with a file name is the one that was announced.
    EXPECT_EQ(delegate.actions, QStringList{"updateUpSyncLogFilename:photo2.jpg"});
    EXPECT_EQ(notesCount(*notes, take), 3);
}

// Duration is the end minus the start, 160 - 100 = 60, and 0 in either field means not set. In the
// last case the end of 160 must not be measured from 0, which would give 160.
TEST_F(ShotNotesRecord, DurationFollowsTheEndOnlyForANoteWithAStart)
{
    struct Case {
        const char* name;
        double start;
        double end;
        double expected;
    };
    const Case cases[] = {
        {"start and end", 100, 160, 60},
        {"no end", 100, 0, 0},
        {"end equals start", 100, 100, 0},
        {"new note without start", 0, 160, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes->nuInstance();
        notes->setDateCreated(c.start);
        notes->setDateOut(c.end);
        notes->save();
        auto reader = VellActiveRecord::make<ShotNotes>();
        reader->open(notes->pk());
        EXPECT_DOUBLE_EQ(reader->duration(), c.expected);
    }
}

TEST_F(ShotNotesRecord, NoteOfNoTakeKeepsItsTakeIdentityAndCountsNothing)
{
    const qint64 take = addTake(*notes, {});
    notes->nuInstance();
    notes->setShot_uuid("KEPT");
    // Both forms, the bare "(null)" and one with digits after it, must reach the database as empty
    // text.
    notes->setTimecode("(null)");
    notes->setTimecodeOut("(null):00");
    // The counter of changed rows also sees updates to other tables. A difference of 1 therefore
    // shows that no take was renumbered or recounted for a note that has none.
    const qint64 changesBefore = totalChanges(*notes);
    notes->save();
    EXPECT_EQ(totalChanges(*notes) - changesBefore, 1) << "the insert only";
    auto reader = VellActiveRecord::make<ShotNotes>();
    reader->open(notes->pk());
    EXPECT_EQ(reader->shot_uuid(), "KEPT");
    EXPECT_EQ(reader->timecode(), "");
    EXPECT_EQ(reader->timecodeOut(), "");
    EXPECT_EQ(notesCount(*notes, take), 0);
}

// The leading 00: goes when each lap has it: 00:01:10 and 00:02:05 become 01:10 and 02:05. A
// single lap such as 1:02:05 keeps the hours on the others too. Blanks at both ends are trimmed,
// while the line breaks between laps stay as they were, \r\n included.
TEST(ShotNotesLaps, ZeroHoursAreDroppedOnlyWhenEveryLapHasThem)
{
    struct Case {
        const char* name;
        QString input;
        QString expected;
    };
    const Case cases[] = {
        {"every lap", "  Lap 1 = 00:01:10\nLap 2 = 00:02:05\n", "Lap 1 = 01:10\nLap 2 = 02:05"},
        {"one lap without", "Lap 1 = 00:01:10\r\nLap 2 = 1:02:05 ", "Lap 1 = 00:01:10\r\nLap 2 = 1:02:05"},
        {"empty", "", ""},
        {"blank", " \n ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShotNotes::trimPrefixesFromLapsStr(c.input), c.expected);
    }
}

TEST_F(ShotNotesRecord, LapNoteTakesTheLoggerAndIsStoredTrimmed)
{
    const qint64 take = addTake(*notes, {});
    // The logger array is read by position: department, then first name. It may be short; the
    // absent third entry leaves position empty.
    notes->saveNoteWithScriptLapsStrLoggerInfoArrayForShotID("Lap 1 = 00:01:10", QStringList{"Script", "Ana"}, take);
    auto reader = VellActiveRecord::make<ShotNotes>();
    reader->open(notes->pk());
    EXPECT_EQ(reader->kind(), "script_lap");
    EXPECT_EQ(reader->note(), "Lap 1 = 01:10");
    EXPECT_EQ(reader->dept(), "Script");
    EXPECT_EQ(reader->firstname(), "Ana");
    EXPECT_EQ(reader->position(), "");
    EXPECT_EQ(reader->colorName(), "DADADA");

    const qint64 before = notes->count();
    // An empty laps text and a take key of 0 each save nothing, so the count of notes stays the
    // same. The logger info may be absent.
    notes->saveNoteWithScriptLapsStrLoggerInfoArrayForShotID("", std::nullopt, take);
    notes->saveNoteWithScriptLapsStrLoggerInfoArrayForShotID("Lap", std::nullopt, 0);
    EXPECT_EQ(qint64(notes->count()), before);
}

TEST_F(ShotNotesRecord, OpensOneNoteByKindOrIdentityAndLoadsDisplayColumns)
{
    const qint64 take = addTake(*notes, {});
    const qint64 mixer = addNote(*notes, {.takeID = take, .kind = "mixer", .text = "hum"});
    // Raw SQL puts '(null)' into the row as it stands, so the empty timecodeOut seen later is the
    // work of the loading.
    exec(*notes, QStringLiteral("UPDATE shotnotes SET note_uuid = 'N-1', timecodeOut = '(null)', colorName = 'FFF798', "
                                "multicamLetter = 'B' WHERE pk = %1").arg(mixer));

    notes->openMixerNotesForShotID(take);
    EXPECT_EQ(notes->pk(), mixer);
    notes->openScriptNotesForShotID(take);
    // With no script note on the take the record resets, so the mixer note opened just before does
    // not linger.
    EXPECT_EQ(notes->pk(), 0);
    notes->openNoteWithUUID("N-1");
    EXPECT_EQ(notes->note(), "hum");
    // The apostrophe has to be escaped in the query; the answer is then simply no match and a
    // reset record.
    notes->openNoteWithUUID("it's");
    EXPECT_EQ(notes->pk(), 0);

    notes->nuInstance();
    notes->setFirstname("kept");
    // The key passed here is that of the note, not of a take. The call fills the display columns
    // and leaves the record's own key and first name alone, so pk stays 0 and "kept" survives.
    notes->loadRowDataForShotID(mixer);
    EXPECT_EQ(notes->pk(), 0);
    EXPECT_EQ(notes->firstname(), "kept");
    EXPECT_EQ(notes->kind(), "mixer");
    EXPECT_EQ(notes->colorName(), "FFF798");
    EXPECT_EQ(notes->multicamLetter(), "B");
    EXPECT_EQ(notes->timecodeOut(), "");

    // The values are written as given, with the duration not worked out again, and the note is
    // chosen by the last argument while the record itself still has pk 0.
    notes->saveAutoStopDurationDateOutTimecodeOutColorNameForNoteID(0, 12.5, 1012.5, "01:00:12:12", "DADADA", mixer);
    EXPECT_EQ(value(*notes, QStringLiteral("SELECT duration || '|' || dateOut || '|' || timecodeOut || '|' || colorName "
                                           "FROM shotnotes WHERE pk = %1").arg(mixer)).toString(),
              "12.5|1012.5|01:00:12:12|DADADA");
}

// The display text and the input field are chosen separately: mixer_current shows the general Note
// but has a field of its own. Unknown kinds fall back to Note and Notes, and so does tolvane_R.
TEST_F(ShotNotesRecord, KindTextsAndInputFields)
{
    struct Case {
        const char* kind;
        const char* display;
        const char* inputField;
    };
    const Case cases[] = {
        {"text", "Note", "Notes"},
        {"keywords", "Keywords", "Keywords"},
        {"mixer_current", "Note", "SoundNotesCurrent"},
        {"script_lap", "Performance Laps", "Notes"},
        {"camera", "Camera", "CameraNotes"},
        {"day", "Note", "scriptDayNotes"},
        {"tolvane_P", "People", "Notes"},
        {"tolvane_F", "Fav/Reject", "Notes"},
        {"tolvane_R", "Note", "Notes"},
        {"something", "Note", "Notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(notes->guiStrForTolvaneNoteKindStr(c.kind), c.display);
        EXPECT_EQ(ShotNotes::inputFieldNameForNoteKind(c.kind), c.inputField);
    }
}

TEST_F(ShotNotesRecord, CameraNoteKindsShowTheCameraLabelWhenOneRowHasIt)
{
    // The default database may bring the slate fields; only these rows count here.
    exec(*notes, "CREATE TABLE IF NOT EXISTS textfields (pk integer PRIMARY KEY AUTOINCREMENT, name varchar(31) NOT "
                 "NULL, label varchar(31) NOT NULL, label_default varchar(31) NOT NULL DEFAULT '')");
    exec(*notes, "DELETE FROM textfields WHERE name LIKE 'MultiCam%'");
    // With no label row the letter comes back as it is written in the kind, lower case included.
    EXPECT_EQ(notes->cameraLetterForCameraNoteKind("camera_b"), "b");
    // The letter's place in the alphabet picks the row, so b reads MultiCam02 and c reads
    // MultiCam03. Two rows for MultiCam03 make its label ambiguous, and the plain letter is used
    // instead.
    exec(*notes, "INSERT INTO textfields (name, label, label_default) VALUES ('MultiCam02', 'Steadicam', ''), "
                 "('MultiCam03', 'C1', ''), ('MultiCam03', 'C2', '')");
    struct Case {
        const char* kind;
        const char* letter;
    };
    const Case cases[] = {
        {"camera_b", "Steadicam"}, // one row answers
        {"camera_C", "C"},         // two rows answer
        {"camera_D", "D"},         // no row
        {"camera_7", "7"},         // not a letter
        {"camera_", ""},
        {"mixer", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(notes->cameraLetterForCameraNoteKind(c.kind), c.letter);
    }
    // The label follows the word Camera; with nothing after the underscore the word stands alone,
    // without a trailing blank.
    EXPECT_EQ(notes->guiStrForTolvaneNoteKindStr("camera_b"), "Camera Steadicam");
    EXPECT_EQ(notes->guiStrForTolvaneNoteKindStr("camera_"), "Camera");
    EXPECT_EQ(ShotNotes::inputFieldNameForNoteKind("camera_b"), "scriptCameraNotes");
}

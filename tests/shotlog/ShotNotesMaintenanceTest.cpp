/*
 * Tests the upkeep of notes around their takes: marker numbers, the note count stored on each
 * take, removal of empty notes, lookups, and the adoption of notes that belong to no take. Each
 * test adds takes and notes, runs a ShotNotes operation and then reads the tables directly, so it
 * checks what was stored and not only what was returned. Counts are stored values, which is why
 * several tests call updateNoteCountForShotID before they delete anything.
 */
#include "ShotNotes.h"

#include "NotesTestSupport.h"

#include <gtest/gtest.h>

using namespace NotesTest;

namespace {

class NoteMaintenance : public NotesFixture
{
protected:
    // Ordered by pk, so the numbers stand in the order the notes were added, whatever their start
    // times.
    QVariantList markerNumbers(qint64 take)
    {
        return column(*notes, QStringLiteral("SELECT markerNumber FROM shotnotes WHERE history_id = %1 ORDER BY pk").arg(take));
    }
};

} // namespace

// Notes added with starts 30, 10 and 20 must get the numbers 3, 1 and 2, replacing the two equal
// 7s and the NULL.
TEST_F(NoteMaintenance, MarkerNumbersFollowStartOrderAndTheCountIsKeptOnTheTake)
{
    const qint64 take = addTake(*notes, {});
    const qint64 n30 = addNote(*notes, {.takeID = take, .start = 30, .markerNumber = 7});
    addNote(*notes, {.takeID = take, .start = 10, .markerNumber = 7});
    addNote(*notes, {.takeID = take, .start = 20, .markerNumber = QVariant()});
    // A NULL count shows that the update counts the rows afresh and doesn't build on the old
    // value.
    exec(*notes, QStringLiteral("UPDATE shots SET notesCount = NULL WHERE pk = %1").arg(take));

    notes->updateNoteCountForShotID(take);
    EXPECT_EQ(markerNumbers(take), (QVariantList{3, 1, 2}));
    EXPECT_EQ(notesCount(*notes, take), 3);
    EXPECT_EQ(notes->noteIDsForShotID(take).last(), n30);

    // The change total also grows when a row is updated to the value it already has, so the update
    // must skip rows that are already right.
    const qint64 changes = totalChanges(*notes);
    notes->updateNoteCountForShotID(take);
    EXPECT_EQ(totalChanges(*notes), changes) << "a second run writes nothing";

    // Deleting the current note recounts its take.
    notes->open(n30);
    // No recount is asked for here: deleting the note at 30 has to bring the count to 2 by itself,
    // and the notes at 10 and 20 keep numbers 1 and 2.
    notes->deleteRecord();
    EXPECT_EQ(notesCount(*notes, take), 2);
    EXPECT_EQ(markerNumbers(take), (QVariantList{1, 2}));
}

// The next number is the highest in use plus one, not the number of notes plus one. With NULL, 4
// and 2 that gives 5, where counting the three notes would give 4; a take whose notes are all
// unnumbered starts at 1.
TEST_F(NoteMaintenance, NextMarkerNumber)
{
    const qint64 take = addTake(*notes, {});
    EXPECT_EQ(notes->nextMarkerNumberForShotID(take), 1);
    addNote(*notes, {.takeID = take, .markerNumber = QVariant()});
    EXPECT_EQ(notes->nextMarkerNumberForShotID(take), 1);
    addNote(*notes, {.takeID = take, .markerNumber = 4});
    addNote(*notes, {.takeID = take, .markerNumber = 2});
    EXPECT_EQ(notes->nextMarkerNumberForShotID(take), 5);
}

TEST_F(NoteMaintenance, RefreshRenumbersOnlyWhenSomeNoteLacksANumber)
{
    const qint64 take = addTake(*notes, {});
    addNote(*notes, {.takeID = take, .start = 10, .markerNumber = 2});
    addNote(*notes, {.takeID = take, .start = 20, .markerNumber = 1});
    // Take id 0 means the note belongs to no take; its 9 must survive both refreshes.
    const qint64 orphan = addNote(*notes, {.takeID = 0, .start = 5, .markerNumber = 9});

    notes->refreshMarkerNumbers();
    EXPECT_EQ(markerNumbers(take), (QVariantList{2, 1})) << "out of order but complete: left alone";

    // One missing number is enough to renumber the whole take by start, so the earlier 2 and 1
    // become 1 and 2 and the new note gets 3.
    addNote(*notes, {.takeID = take, .start = 30, .markerNumber = QVariant()});
    notes->refreshMarkerNumbers();
    EXPECT_EQ(markerNumbers(take), (QVariantList{1, 2, 3}));
    EXPECT_EQ(value(*notes, QStringLiteral("SELECT markerNumber FROM shotnotes WHERE pk = %1").arg(orphan)).toInt(), 9)
        << "notes of no take are never renumbered";
}

// A note is empty when both its text and its file name are NULL or empty. The two text notes cover
// both mixtures of NULL and empty; the marker stays because of its kind and the voice note because
// of its file.
TEST_F(NoteMaintenance, EmptyNotesGoExceptMarkersAndNotesWithFiles)
{
    const qint64 take1 = addTake(*notes, {});
    const qint64 take2 = addTake(*notes, {});
    const qint64 marker = addNote(*notes, {.takeID = take1, .kind = "marker", .text = ""});
    const qint64 voice = addNote(*notes, {.takeID = take1, .kind = "voice", .text = QVariant(), .filename = "v.caf"});
    addNote(*notes, {.takeID = take1, .kind = "text", .text = "", .filename = QVariant()});
    addNote(*notes, {.takeID = take2, .kind = "text", .text = QVariant(), .filename = ""});
    const qint64 kept = addNote(*notes, {.takeID = take2, .text = "kept"});
    // Stores counts of 3 and 2 first, so the later 2 and 1 show that deleteEmptyNotes updates
    // them.
    notes->updateNoteCountForShotID(take1);
    notes->updateNoteCountForShotID(take2);

    EXPECT_EQ(notes->shotIDsForEmptyNotes(), (QList<qint64>{take1, take2}));
    notes->deleteEmptyNotes();
    EXPECT_EQ(column(*notes, "SELECT pk FROM shotnotes ORDER BY pk"), (QVariantList{marker, voice, kept}));
    EXPECT_EQ(notesCount(*notes, take1), 2);
    EXPECT_EQ(notesCount(*notes, take2), 1);
    EXPECT_TRUE(notes->shotIDsForEmptyNotes().isEmpty());
}

TEST_F(NoteMaintenance, DeletingATakesNotesOrAllNotesResetsTheCounts)
{
    const qint64 take1 = addTake(*notes, {});
    const qint64 take2 = addTake(*notes, {});
    addNote(*notes, {.takeID = take1});
    addNote(*notes, {.takeID = take1});
    addNote(*notes, {.takeID = take2});
    notes->updateNoteCountForShotID(take1);
    notes->updateNoteCountForShotID(take2);

    notes->deleteNotesForShot(take1);
    EXPECT_EQ(notesCount(*notes, take1), 0);
    EXPECT_EQ(notesCount(*notes, take2), 1);
    EXPECT_EQ(notes->count(), 1u);

    // Only take2 still has a note and a count above zero here, so it is the one that shows the
    // reset.
    notes->deleteAll();
    EXPECT_EQ(notes->count(), 0u);
    EXPECT_EQ(notesCount(*notes, take2), 0);
}

TEST_F(NoteMaintenance, LookupsByTakeKindAndText)
{
    const qint64 take = addTake(*notes, {});
    const qint64 late = addNote(*notes, {.takeID = take, .kind = "camera_B", .text = "b", .start = 20});
    const qint64 early = addNote(*notes, {.takeID = take, .kind = "camera_A", .text = "", .start = 10});
    const qint64 text = addNote(*notes, {.takeID = take, .kind = "text", .text = "Don't cut", .start = 15});
    const qint64 camera = addNote(*notes, {.takeID = take, .kind = "Camera", .start = 5});

    // Notes are listed by start time, 5, 10, 15 and 20, although they were added in another order.
    EXPECT_EQ(notes->noteIDsForShotID(take), (QList<qint64>{camera, early, text, late}));
    EXPECT_EQ(notes->noteIDsForShotIDKind(take, "camera_B"), QList<qint64>{late});
    // Takes in the plain kind "Camera" as well as the kinds with a letter, and leaves out the text
    // note that starts between them.
    EXPECT_EQ(notes->cameraNoteIDsForShotID(take), (QList<qint64>{camera, early, late}));
    EXPECT_EQ(notes->idForCameraLetterShotID("B", take), late);
    EXPECT_EQ(notes->idForCameraLetterShotID("A", take), 0) << "its text is empty";
    // The apostrophe would end an SQL literal early, so this finds the note only if the text is
    // bound or escaped. A text that isn't there gives 0.
    EXPECT_EQ(notes->idForNoteWithShotID("Don't cut", take), text);
    EXPECT_EQ(notes->idForNoteWithShotID("missing", take), 0);
}

// Covers two kinds of adoption: notes of no take go to the given take, and notes held by a
// multi-camera master go to the camera take with their letter. In both, the note takes on the new
// take's id and uuid, and that take's count is updated.
TEST_F(NoteMaintenance, OrphansMoveToATakeWithItsIdentity)
{
    const qint64 take = addTake(*notes, {.uuid = "TAKE"});
    const qint64 master = addTake(*notes, {.cam = "MultiCam", .uuid = "MASTER"});
    const qint64 cameraB = addTake(*notes, {.cam = "B", .uuid = "CAM-B"});
    const qint64 orphan1 = addNote(*notes, {.takeID = 0});
    const qint64 orphan2 = addNote(*notes, {.takeID = 0});
    const qint64 forB = addNote(*notes, {.takeID = master, .multicamLetter = "B"});
    const qint64 forA = addNote(*notes, {.takeID = master, .multicamLetter = "A"});

    EXPECT_EQ(notes->addOrphanedNotesForShot(take), (QList<qint64>{orphan1, orphan2}));
    EXPECT_EQ(notesCount(*notes, take), 2);
    EXPECT_EQ(value(*notes, QStringLiteral("SELECT shot_uuid FROM shotnotes WHERE pk = %1").arg(orphan2)).toString(), "TAKE");
    // The first call gave both orphans a take, so a second finds none.
    EXPECT_TRUE(notes->addOrphanedNotesForShot(take).isEmpty());

    EXPECT_EQ(notes->addOrphanedNotesForShotMasterShotIDCameraLetter(cameraB, master, "B"), QList<qint64>{forB});
    // In SQL, joining with || gives NULL if any part is NULL, so the expected "id||CAM-B" also
    // proves that the letter was cleared to an empty string and not to NULL.
    EXPECT_EQ(value(*notes, QStringLiteral("SELECT history_id || '|' || multicamLetter || '|' || shot_uuid FROM "
                                           "shotnotes WHERE pk = %1").arg(forB)).toString(),
              QStringLiteral("%1||CAM-B").arg(cameraB));
    EXPECT_EQ(notesCount(*notes, cameraB), 1);
    // The note for camera A stays on the master, as only letter B was asked for.
    EXPECT_EQ(value(*notes, QStringLiteral("SELECT history_id FROM shotnotes WHERE pk = %1").arg(forA)).toLongLong(), master);
    // That note is still waiting on the master, so an empty letter must not act as a match for
    // every letter.
    EXPECT_TRUE(notes->addOrphanedNotesForShotMasterShotIDCameraLetter(cameraB, master, "").isEmpty());
    EXPECT_TRUE(notes->addOrphanedNotesForShotMasterShotIDCameraLetter(cameraB, master, "C").isEmpty());
}

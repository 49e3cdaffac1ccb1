/*
 * Tests the link between note rows and the files they name in the documents folder. The fixture
 * makes that folder and one take in each of two productions, so a condition on the production has
 * something to leave out. The tests then cover which names are listed and counted, that deleting
 * rows leaves the files alone, and which names the file deletion accepts.
 */
#include "ShotNotes.h"

#include "NotesTestSupport.h"

#include "HistoryUtilsFiles.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace NotesTest;

namespace {

// The ASSERT needs a function returning void, and its failure leaves only this helper, not the
// test that called it.
void writeFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("data");
}

class NoteFiles : public NotesFixture
{
protected:
    void SetUp() override
    {
        NotesFixture::SetUp();
        documents = HistoryUtils::documentsPath();
        ASSERT_TRUE(QDir().mkpath(documents));
        take = addTake(*notes, {.projectID = 1, .soundRoll = "S01"});
        otherTake = addTake(*notes, {.projectID = 2});
    }

    QString documents;
    qint64 take = 0;
    qint64 otherTake = 0;
};

} // namespace

// Six notes are added, but only four count as having a file: the image with an empty name and the
// text note with "t.txt" drop out. None of the files is written here, so the lists and counts come
// from the rows alone.
TEST_F(NoteFiles, ListsAndCountsOfPictureAndVoiceFiles)
{
    addNote(*notes, {.takeID = take, .kind = "voice", .filename = "b.caf"});
    addNote(*notes, {.takeID = take, .kind = "image", .filename = "a.jpg"});
    addNote(*notes, {.takeID = take, .kind = "image", .filename = ""});
    addNote(*notes, {.takeID = otherTake, .kind = "image", .filename = "c.jpg"});
    addNote(*notes, {.takeID = take, .kind = "text", .filename = "t.txt"});
    addNote(*notes, {.takeID = take, .kind = "transcript", .filename = "d.txt"});

    // Paths come back sorted by name, not in the order the notes were added, and the transcript's
    // "d.txt" is left out because only pictures and voice notes belong here.
    EXPECT_EQ(notes->pathsForImageAndSoundNoteFilesWhere(""),
              (QStringList{documents + "/a.jpg", documents + "/b.caf", documents + "/c.jpg"}));
    // The condition is pasted into the query, where `s` stands for the takes joined to the notes.
    EXPECT_EQ(notes->pathsForImageAndSoundNoteFilesWhere("s.`project_id` = '2'"), QStringList{documents + "/c.jpg"});
    EXPECT_EQ(notes->filenamesForKindWhere("image", ""), (QStringList{"a.jpg", "c.jpg"}));
    // An empty kind means no limit on kind, which is why the transcript's file appears here but
    // not among the paths above.
    EXPECT_EQ(notes->filenamesForKindWhere("", ""), (QStringList{"a.jpg", "b.caf", "c.jpg", "d.txt"}));
    EXPECT_EQ(notes->filenamesForKindWhere("", "s.`project_id` = '1'"), (QStringList{"a.jpg", "b.caf", "d.txt"}));

    EXPECT_EQ(notes->countAllNoteFiles(), 4);
    // The four files less "c.jpg", whose take is in production 2.
    EXPECT_EQ(notes->countNoteFilesForProjectID(1), 3);
    EXPECT_EQ(notes->countNoteFilesForSoundRollWithProjectID("S01", 1), 3);
    EXPECT_EQ(notes->countNoteFilesForSoundRollWithProjectID("S02", 1), 0);
    EXPECT_EQ(notes->countNoteFilesForShotID(take), 3);
    EXPECT_EQ(notes->countNoteFilesOfKindForShotID("transcript", take), 1);
}

TEST_F(NoteFiles, DeletingNotesLeavesTheirFiles)
{
    writeFile(documents + "/v.caf");
    const qint64 voice = addNote(*notes, {.takeID = take, .kind = "voice", .filename = "v.caf"});
    // deleteRecord works on the current note, so the note has to be opened first.
    notes->open(voice);
    notes->deleteRecord();
    // The first row is gone by now, so a second one naming the same file gives deleteNotesForShot
    // something to delete.
    addNote(*notes, {.takeID = take, .kind = "voice", .filename = "v.caf"});
    notes->deleteNotesForShot(take);
    notes->deleteAll();
    EXPECT_TRUE(QFileInfo::exists(documents + "/v.caf"));
}

TEST_F(NoteFiles, OnlyARegularFileOfAPlainNameInsideTheFolderIsTouched)
{
    // Beside the folder, where "../victim" points.
    const QString victim = QDir::cleanPath(documents + "/../victim");
    writeFile(victim);
    const QString elsewhere = TestEnvironment::makeTempFolder("outside") + "/victim";
    writeFile(elsewhere);
    // Climbs from the documents folder to a separate temporary folder, so the number of ".." steps
    // depends on where the two lie.
    const QString relativeElsewhere = QDir(documents).relativeFilePath(elsewhere);
    ASSERT_TRUE(QDir().mkpath(documents + "/folder"));
    writeFile(documents + "/folder/inner");
    // The link's own name is plain and it sits inside the folder; only its target lies outside, so
    // a check of the name alone would let it through.
    ASSERT_TRUE(QFile::link(victim, documents + "/link.jpg"));

    struct Case {
        const char* name;
        QString fileName;
    };
    // The first five names fail on their form, as do "." and "..", while "folder" and "link.jpg"
    // are well formed and fail only because of what stands on disk under them.
    const Case hostile[] = {
        {"climbs out", "../victim"},
        {"climbs further", relativeElsewhere},
        {"absolute", victim},
        {"backslash", "..\\victim"},
        {"nested", "folder/inner"},
        {"dot dot", ".."},
        {"dot", "."},
        {"folder", "folder"},
        {"link", "link.jpg"},
    };
    for (const Case& c : hostile) {
        SCOPED_TRACE(c.name);
        // Starts each case without rows, so the empty lists below speak for this case's name
        // alone.
        exec(*notes, "DELETE FROM shotnotes");
        addNote(*notes, {.takeID = take, .kind = "image", .filename = c.fileName});
        EXPECT_FALSE(ShotNotes::deleteNoteFileNamed(c.fileName));
        // The first test lists names whose files don't exist, so a missing file is not what
        // empties these lists; the name, or the folder or link found under it, is.
        EXPECT_TRUE(notes->pathsForImageAndSoundNoteFilesWhere("").isEmpty());
        EXPECT_TRUE(notes->filenamesForKindWhere("", "").isEmpty());
        notes->deleteNotesForShot(take);
    }
    EXPECT_TRUE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    EXPECT_TRUE(QFileInfo::exists(documents + "/folder/inner"));
    // Asks about the link itself, since exists() follows a link and would report on its target
    // instead.
    EXPECT_TRUE(QFileInfo(documents + "/link.jpg").isSymLink());
    // C file functions stop at a NUL character, so this name would reach them as "victim" although
    // it ends in ".jpg".
    EXPECT_FALSE(ShotNotes::isPlainNoteFileName(QStringLiteral("victim") + QChar(0) + QStringLiteral(".jpg")));

    // A plain name of a regular file in the folder is removed.
    writeFile(documents + "/plain.jpg");
    EXPECT_EQ(ShotNotes::pathForNoteFileNamed("plain.jpg"), documents + "/plain.jpg");
    EXPECT_TRUE(ShotNotes::deleteNoteFileNamed("plain.jpg"));
    EXPECT_FALSE(QFileInfo::exists(documents + "/plain.jpg"));
    // The return value says whether a file was removed, so the same name gives true once and then
    // false.
    EXPECT_FALSE(ShotNotes::deleteNoteFileNamed("plain.jpg")) << "nothing left to remove";
}

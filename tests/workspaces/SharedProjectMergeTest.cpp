// The shared-project import into a main database that holds an older copy
// of the shared production: MERGE and REPLACE checked row by row, a second
// merge of the same data, and a merge that fails.

#include "WorkspacesTestSupport.h"

#include "DatabaseFixtures.h"
#include "LogCapture.h"
#include "ShotNotes.h"

#include <QFileInfo>

namespace {

using Log = CompanionLogBuilder;

// Plays a receiver and a sender: the fixture fills the main database with a locally edited copy of
// the standard log, and the sender's newer copy is written to sharedData.sql. Each test writes
// that file, runs an import and compares rows. The category projects_merge combines both sides,
// while an empty category list replaces the local version. A finished import deletes the file, so
// importing twice means writing it twice; a failed one leaves it in place. Local and sender rows
// carry different marks, such as A001 and B002, so a result tells which side it came from.
const QString kHarbourUUID = QLatin1String(Log::kHarbourProjectUUID);
const QString kLocalNightMarketUUID = QLatin1String(Log::kNightMarketProjectUUID);
// Same production name as the local Night Market but another identifier, so the import has to
// treat it as a separate project.
const QString kSenderNightMarketUUID = QStringLiteral("PROJ-NIGHTMARKET-SENDER");
const char* kNewTake = "TAKE-H-12-3";
const char* kNewNote = "NOTE-H-12-3";
const char* kSenderNightTake = "TAKE-N-9-1";

// The script-scene table as a companion database holds it; this application
// never makes it, so the test gives it to both sides.
const char* kScriptScenes = "CREATE TABLE IF NOT EXISTS script_scenes (pk integer PRIMARY KEY AUTOINCREMENT, "
                            "project_id integer, project_uuid varchar(37), shootDay integer, sceneRoot varchar(7), "
                            "prefix varchar(7), title text);";

// SetUp() prepares the receiver, writeSharedData() the sender, and importShared() runs the import
// for both production names. dump() and differences() then show what changed in the log tables.
class SharedProjectMergeTest : public WorkspacesTestBase
{
protected:
    void SetUp() override
    {
        WorkspacesTestBase::SetUp();
        // The table is created again below with IF NOT EXISTS, which would keep rows that are
        // already there. Dropping it first guarantees that only this fixture's scenes are counted.
        exec(QStringLiteral("DROP TABLE IF EXISTS script_scenes"));
        exec(QStringLiteral("DROP TABLE IF EXISTS script_laps"));
        // The switch is static and so outlives a single test. Left on by an earlier one, it would
        // make a merge here take the sender's pages.
        Workspaces::cv_setMergeUsesSenderPages(false);

        // The receiver: the standard log as it was logged a day earlier,
        // rated and annotated locally since.
        ASSERT_EQ(makeWorkspaces()->importProjectsFromDatabaseAtPath({}, writeLog(Log::twoProductions(), QStringLiteral("older.cvlog"))).project_count, 2);
        // Each value meets a different one from the sender: picture 3 against 4, sound 5 against
        // 2, director Ana against Bo, and an empty Data1 against a text. A merge should thus end
        // with 4, 5, Ana and the sender's text, a replacement with 4, 2, Bo and the sender's text.
        ASSERT_TRUE(exec(QStringLiteral("UPDATE shots SET pictureRating = 3, soundRating = 5, director = 'Ana', Data1 = '' "
                                        "WHERE shot_uuid = '%1'").arg(QLatin1String(Log::kHarbourTake1))));
        // The sender's copy of this note names the same file, which is the case where a
        // replacement must not delete it.
        ASSERT_TRUE(exec(QStringLiteral("UPDATE shotnotes SET filename = 'take-12-1.jpg' WHERE note_uuid = '%1'")
                             .arg(QLatin1String(Log::kNoteOnHarbourTake1))));
        // A note only the receiver has, on a take the sender no longer has. A merge must keep it;
        // a replacement must remove it together with its file.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO shotnotes (history_id, shot_uuid, note_uuid, kind, note, filename) "
                                        "SELECT pk, shot_uuid, 'NOTE-H-12-2-IMG', 'image', 'local only', 'take-12-2.jpg' "
                                        "FROM shots WHERE shot_uuid = '%1'").arg(QLatin1String(Log::kHarbourTake2))));
        // Each local take gets a channel marked Local, so a row taken over from the sender stands
        // out by its source.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO sound_channels (shot_id, channel, shot_uuid, source) "
                                        "SELECT pk, 1, shot_uuid, 'Local' FROM shots")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO script_cameras (project_id, shot_id, project_uuid, shot_uuid, "
                                        "shootDay, cam_letter, cam_roll) SELECT project_id, pk, project_uuid, shot_uuid, 1, "
                                        "'A', 'A001' FROM shots")));
        ASSERT_TRUE(exec(QLatin1String(kScriptScenes)));
        // Scene 12 exists on both sides, 14 only here, and the sender adds 15, which covers
        // replaced, kept and new scenes. Scene 3 belongs to Night Market and must survive both
        // kinds of import.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO script_scenes (project_id, project_uuid, shootDay, sceneRoot, prefix, "
                                        "title) SELECT pk, project_uuid, 1, '12', '', 'local 12' FROM projects WHERE "
                                        "project_uuid = '%1' UNION ALL SELECT pk, project_uuid, 1, '14', '', 'local 14' "
                                        "FROM projects WHERE project_uuid = '%1' UNION ALL SELECT pk, project_uuid, 1, "
                                        "'3', '', 'night 3' FROM projects WHERE project_uuid = '%2'")
                             .arg(kHarbourUUID, kLocalNightMarketUUID)));
        // Opening for writing creates the empty files. They have to exist beforehand, or the later
        // check that one of them was deleted would prove nothing.
        for (const char* file : {"take-12-1.jpg", "take-12-2.jpg"}) {
            QFile note(ShotNotes::pathForNoteFileNamed(QLatin1String(file)));
            ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        }
    }

    // The sender's newer copy: take 12-1 circled and rated higher with a
    // text the receiver lacks, take 12-2 gone, take 12-3 new with its note,
    // a note whose take is not in the file, and a Night Market of its own.
    static Log senderLog()
    {
        // Starts from the same standard log as the receiver, so the rows both sides share have
        // equal identifiers and can be matched.
        Log log = Log::twoProductions();
        // Takes, note and project of the standard Night Market are all removed, so the file has no
        // row left that points to the local project's identifier.
        log.takes().removeIf([](const Log::Take& take) {
            return take.uuid == QLatin1String(Log::kHarbourTake2) || take.project_uuid == QLatin1String(Log::kNightMarketProjectUUID);
        });
        log.notes().removeIf([](const Log::Note& note) { return note.uuid == QLatin1String(Log::kNightMarketNote); });
        log.projects().removeIf([](const Log::Project& project) { return project.uuid == QLatin1String(Log::kNightMarketProjectUUID); });
        // All changes through this reference are made before addTake() is called, as adding a take
        // could move the existing ones in memory.
        Log::Take& changed = log.take(QLatin1String(Log::kHarbourTake1));
        changed.more.insert(QStringLiteral("circledTake"), true);
        changed.more.insert(QStringLiteral("pictureRating"), 4);
        changed.more.insert(QStringLiteral("soundRating"), 2);
        changed.more.insert(QStringLiteral("Data1"), QStringLiteral("From sender"));
        changed.more.insert(QStringLiteral("director"), QStringLiteral("Bo"));
        log.note(QLatin1String(Log::kNoteOnHarbourTake1)).more.insert(QStringLiteral("filename"), QStringLiteral("take-12-1.jpg"));
        Log::Take& added = log.addTake(QLatin1String(kNewTake), kHarbourUUID);
        added.scene = QStringLiteral("12");
        added.take = QStringLiteral("3");
        added.timecodeIn = QStringLiteral("10:05:00:00");
        log.addNote(QLatin1String(kNewNote), QLatin1String(kNewTake)).note = QStringLiteral("new take's note");
        // Brings the sender's own Night Market with a single take, to check that an equal name
        // does not make the import mix the two projects.
        log.addProject(kSenderNightMarketUUID, Log::kNightMarketProduction);
        log.addTake(QLatin1String(kSenderNightTake), kSenderNightMarketUUID).scene = QStringLiteral("9");
        return log;
    }

    // Writes the sender's shared data file into the data folder.
    void writeSharedData()
    {
        const QString path = VellDAO::defaultPathForDatabase(QStringLiteral("sharedData.sql"));
        // The log has to go into a new file: the previous one may still be there, and the tables
        // added below are made with plain CREATE TABLE.
        QFile::remove(path);
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // and fails at its own checks.
        ASSERT_TRUE(senderLog().writeTo(path));
        // Adds the tables the log itself does not bring. Channels exist for takes 12-1 and 12-3
        // and a camera row for 12-1 only, so the other takes show what happens to local rows
        // without a counterpart. The shot_id and project_id values are numbers of this file and
        // have to be translated to those of the main database on import.
        const QByteArray more = QByteArray(kScriptScenes)
            + "CREATE TABLE sound_channels (pk integer PRIMARY KEY AUTOINCREMENT, shot_id integer, channel integer, "
              "enabled integer, source varchar(31), micType varchar(31), shot_uuid varchar(17), trackHexColor varchar(6));"
              "CREATE TABLE script_cameras (pk integer PRIMARY KEY AUTOINCREMENT, project_id integer, shot_id integer, "
              "shootDay integer, cam_letter varchar(1), cam_roll varchar(5), project_uuid varchar(37), shot_uuid varchar(37));"
              "CREATE TABLE workspace (pk integer PRIMARY KEY AUTOINCREMENT, createDate double, uuid varchar(37), "
              "name varchar(63), source varchar(31), cvcShareCode varchar(31), creatorName varchar(63));"
              "INSERT INTO workspace (uuid, name, source, creatorName) VALUES ('ws-cv-x', 'Shared Data', 'local', ' Bo ');"
              "INSERT INTO sound_channels (pk, shot_id, channel, shot_uuid, source) SELECT pk, pk, 1, shot_uuid, 'Sender' "
              "FROM shots WHERE shot_uuid IN ('TAKE-H-12-1', 'TAKE-H-12-3');"
              "INSERT INTO script_cameras (project_id, shot_id, shootDay, cam_letter, cam_roll, project_uuid, shot_uuid) "
              "SELECT project_id, pk, 1, 'A', 'B002', project_uuid, shot_uuid FROM shots WHERE shot_uuid = 'TAKE-H-12-1';"
              "INSERT INTO script_scenes (project_id, project_uuid, shootDay, sceneRoot, prefix, title) VALUES "
              "(1, 'PROJ-HARBOUR-25', 1, '12', '', 'sender 12'), (1, 'PROJ-HARBOUR-25', 2, '15', '', 'sender 15');";
        // Runs the SQL on the file the log was just written to, so both sets of tables end up in
        // one database.
        DatabaseFixtures::makeDatabase(path, more.constData());
    }

    // Both productions are always named, so a test picks only the mode. The Workspaces object is
    // new for each call, which keeps state of one import out of the next.
    SharedProjectImportCounts importShared(const QStringList& categories)
    {
        return makeWorkspaces()->importSharedProjectsWorkspaceCategories({Log::kHarbourProduction, Log::kNightMarketProduction},
                                                                         categories);
    }

    // Every row of the log tables, in a stable order. Takes, notes and
    // projects with their numbers; the rows a merge replaces by key without them.
    QStringList dump()
    {
        QStringList all;
        for (const char* sql :
             {"SELECT * FROM projects ORDER BY pk", "SELECT * FROM shots ORDER BY pk", "SELECT * FROM shotnotes ORDER BY pk",
              "SELECT shot_id, channel, shot_uuid, source FROM sound_channels ORDER BY shot_uuid, channel, source",
              "SELECT project_id, shot_id, project_uuid, shot_uuid, shootDay, cam_letter, cam_roll FROM script_cameras "
              "ORDER BY shot_uuid, cam_letter",
              "SELECT project_id, project_uuid, shootDay, sceneRoot, title FROM script_scenes ORDER BY project_uuid, shootDay, sceneRoot"}) {
            // A QVariantMap is sorted by key, so the cells of a row come in the same order in each
            // dump and two dumps can be compared as text.
            for (const QVariantMap& row : rows(QLatin1String(sql))) {
                QStringList cells;
                for (auto it = row.cbegin(); it != row.cend(); ++it)
                    cells << it.key() + QLatin1Char('=') + it.value().toString();
                // The label is the fourth word of the statement. For the first three that is the
                // table name, for the others a column name, which still keeps rows of different
                // queries apart.
                all << QString::fromLatin1(sql).section(QLatin1Char(' '), 3, 3) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        return all;
    }

    // The rows only one of two dumps holds, marked "-" (before) and "+" (after).
    static QStringList differences(const QStringList& before, const QStringList& after)
    {
        // Rows are compared by their whole text and not by position. A row with one changed cell
        // therefore shows up twice, as "-" with the old text and as "+" with the new one.
        QStringList changed;
        for (const QString& row : before) {
            if (!after.contains(row))
                changed << QLatin1Char('-') + row;
        }
        for (const QString& row : after) {
            if (!before.contains(row))
                changed << QLatin1Char('+') + row;
        }
        return changed;
    }

    // Looks the number up by identifier, because the same project has different pk values in the
    // file and in the main database.
    qint64 projectKey(const QString& uuid)
    {
        return value(QStringLiteral("SELECT pk FROM projects WHERE project_uuid = '%1'").arg(uuid)).toLongLong();
    }
    QVariantMap take(const char* uuid)
    {
        // value(0) gives an empty map when the take does not exist. Its fields then read as empty
        // text or 0, so a missing take fails the comparison of project numbers.
        return rows(QStringLiteral("SELECT * FROM shots WHERE shot_uuid = '%1'").arg(QLatin1String(uuid))).value(0);
    }
};

TEST_F(SharedProjectMergeTest, MergeFoldsTheSendersRowsIntoTheOlderCopy)
{
    writeSharedData();
    // Both numbers are read before the import, so the checks afterwards can prove that the local
    // projects were not deleted and inserted anew.
    const qint64 harbour = projectKey(kHarbourUUID);
    const qint64 localNight = projectKey(kLocalNightMarketUUID);
    const QStringList localNightRows = mainValues(QStringLiteral("SELECT shot_uuid || ':' || project_id FROM shots WHERE "
                                                             "project_uuid = '%1' ORDER BY shot_uuid").arg(kLocalNightMarketUUID));

    const SharedProjectImportCounts counts = importShared({QStringLiteral("projects_merge")});

    EXPECT_EQ(counts.project_count, 1); // the sender's Night Market, another uuid of the same name
    EXPECT_EQ(counts.shot_count, 2);    // take 12-3 and the sender's Night Market take
    EXPECT_EQ(counts.notes_count, 1);   // the note on take 12-3
    EXPECT_EQ(counts.scene_count, 2);   // scene 12 replaced by the sender's, scene 15 new
    // A successful import uses up the file.
    EXPECT_FALSE(QFileInfo::exists(VellDAO::defaultPathForDatabase(QStringLiteral("sharedData.sql"))));

    // Projects: the local ones keep their numbers; the twin of another uuid is a project of its own.
    EXPECT_EQ(projectKey(kHarbourUUID), harbour);
    EXPECT_EQ(projectKey(kLocalNightMarketUUID), localNight);
    // Harbour Lights exists once although both sides have it, as the identifiers agree. Night
    // Market appears twice, as they differ.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT production || ':' || project_uuid FROM projects ORDER BY project_uuid")),
              (QStringList{"Harbour Lights:PROJ-HARBOUR-25", "Night Market:PROJ-NIGHTMARKET-2997DF",
                           "Night Market:PROJ-NIGHTMARKET-SENDER"}));

    // Takes, row by row.
    const struct {
        const char* uuid;
        // The project number the take must have in the main database. The sender's Night Market
        // gets its number during the import, so the table is filled in after it.
        qint64 project;
        // Expected as text, so a column without a value reads as "" and stays distinct from a
        // stored 0.
        const char* circled;
        const char* pictureRating;
        const char* soundRating;
        const char* data1;
        const char* director;
    } takes[] = {
        {Log::kHarbourTake1, harbour, "1", "4", "5", "From sender", "Ana"}, // circle added, rating raised, empty filled
        {Log::kHarbourTake2, harbour, "1", "", "", "", ""},                  // gone on the other side: kept
        {kNewTake, harbour, "", "", "", "", ""},                              // new
        {Log::kHarbourMaster, harbour, "", "", "", "", ""},
        {kSenderNightTake, projectKey(kSenderNightMarketUUID), "", "", "", "", ""},
    };
    for (const auto& row : takes) {
        SCOPED_TRACE(row.uuid);
        const QVariantMap shot = take(row.uuid);
        EXPECT_EQ(shot.value(QStringLiteral("project_id")).toLongLong(), row.project);
        EXPECT_EQ(shot.value(QStringLiteral("circledTake")).toString(), QLatin1String(row.circled));
        EXPECT_EQ(shot.value(QStringLiteral("pictureRating")).toString(), QLatin1String(row.pictureRating));
        // Ratings are merged one by one and the higher wins: sound stays 5 against the sender's 2,
        // although picture on the same take went up to the sender's 4.
        EXPECT_EQ(shot.value(QStringLiteral("soundRating")).toString(), QLatin1String(row.soundRating));
        EXPECT_EQ(shot.value(QStringLiteral("Data1")).toString(), QLatin1String(row.data1));
        // Text that is already there wins over the sender's, so Ana stays; only the empty Data1
        // was filled.
        EXPECT_EQ(shot.value(QStringLiteral("director")).toString(), QLatin1String(row.director));
    }
    // The link from a camera's take to its master is a pk, so it is checked against the master's
    // number in this database and not the one in the file.
    EXPECT_EQ(take(Log::kHarbourCameraA).value(QStringLiteral("mastershot_id")).toLongLong(),
              take(Log::kHarbourMaster).value(QStringLiteral("pk")).toLongLong());
    // The other productions' takes are untouched.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT shot_uuid || ':' || project_id FROM shots WHERE project_uuid = '%1' ORDER BY "
                                    "shot_uuid").arg(kLocalNightMarketUUID)),
              localNightRows);

    // Notes: the new take's note comes linked to it; the note without a take stays behind.
    EXPECT_EQ(value(QStringLiteral("SELECT history_id FROM shotnotes WHERE note_uuid = '%1'").arg(QLatin1String(kNewNote))).toLongLong(),
              take(kNewTake).value(QStringLiteral("pk")).toLongLong());
    // This note's take is not in the file, so it has nothing to be linked to.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM shotnotes WHERE note_uuid = '%1'").arg(QLatin1String(Log::kNoteWithoutTake))).toLongLong(), 0);
    // The receiver's own note stays, as its take was kept too.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM shotnotes WHERE note_uuid = 'NOTE-H-12-2-IMG'")).toLongLong(), 1);

    // Rows both sides have are the sender's; the others stay.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT shot_uuid || ':' || source FROM sound_channels WHERE shot_uuid LIKE 'TAKE-H-12-%' "
                                    "ORDER BY shot_uuid")),
              (QStringList{"TAKE-H-12-1:Sender", "TAKE-H-12-2:Local", "TAKE-H-12-3:Sender"}));
    // Besides the sender's roll B002, the row must have the local project and take numbers; copied
    // unchanged, the file's numbers could point to other rows here.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT shot_uuid || ':' || cam_roll || ':' || project_id || ':' || shot_id FROM "
                                    "script_cameras WHERE shot_uuid = 'TAKE-H-12-1'")),
              (QStringList{QStringLiteral("TAKE-H-12-1:B002:%1:%2").arg(harbour).arg(take(Log::kHarbourTake1).value(QStringLiteral("pk")).toLongLong())}));
    // The file gives its scenes project_id 1, and the result must show Harbour's local number
    // instead. Scene 12 has the sender's title, 14 is still local, 15 is new, and Night Market's
    // scene is untouched.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT project_uuid || ':' || project_id || ':' || shootDay || ':' || sceneRoot || ':' "
                                    "|| title FROM script_scenes ORDER BY project_uuid, shootDay, sceneRoot")),
              (QStringList{QStringLiteral("PROJ-HARBOUR-25:%1:1:12:sender 12").arg(harbour),
                           QStringLiteral("PROJ-HARBOUR-25:%1:1:14:local 14").arg(harbour),
                           QStringLiteral("PROJ-HARBOUR-25:%1:2:15:sender 15").arg(harbour),
                           QStringLiteral("PROJ-NIGHTMARKET-2997DF:%1:1:3:night 3").arg(localNight)}));
}

TEST_F(SharedProjectMergeTest, ASecondMergeOfTheSameDataChangesNothing)
{
    writeSharedData();
    importShared({QStringLiteral("projects_merge")});
    // Taken after the first merge, so the second is measured against the merged state and not
    // against the older copy.
    const QStringList once = dump();

    // The first merge deleted the file. The same content is written again, so all of it is already
    // known to the receiver.
    writeSharedData();
    const SharedProjectImportCounts again = importShared({QStringLiteral("projects_merge")});

    // The scene count is not checked here: in the first merge a replaced scene counted as well as
    // a new one, so it does not stand for new rows alone.
    EXPECT_EQ(again.project_count, 0);
    EXPECT_EQ(again.shot_count, 0);
    EXPECT_EQ(again.notes_count, 0);
    // Covers what the counts cannot show, such as a rating or text that changes again, or a take,
    // note or project that gets a new number.
    EXPECT_EQ(differences(once, dump()), QStringList());
}

TEST_F(SharedProjectMergeTest, ReplaceTakesTheSendersVersionAndLeavesOtherProductions)
{
    writeSharedData();
    const QStringList otherRows = mainValues(QStringLiteral("SELECT shot_uuid || ':' || project_id FROM shots WHERE "
                                                        "project_uuid = '%1' ORDER BY shot_uuid").arg(kLocalNightMarketUUID));

    // Without a category the import replaces: local rows of a production in the file give way to
    // the sender's.
    const SharedProjectImportCounts counts = importShared({});

    // Harbour Lights counts although it was there before, because it is brought in anew; the
    // sender's Night Market is the second.
    EXPECT_EQ(counts.project_count, 2);
    // Read after the import, since a replaced project need not keep its old number.
    const qint64 harbour = projectKey(kHarbourUUID);
    // Take 12-2 is gone because the sender no longer has it, and 12-3 is there. A merge would have
    // kept both.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT shot_uuid FROM shots WHERE project_id = %1 ORDER BY shot_uuid").arg(harbour)),
              (QStringList{"TAKE-H-12-1", "TAKE-H-12-3", "TAKE-H-LIST", "TAKE-H-MC-14-1", "TAKE-H-MC-14-1-A", "TAKE-H-MC-14-1-B"}));
    const QVariantMap changed = take(Log::kHarbourTake1);
    EXPECT_EQ(changed.value(QStringLiteral("pictureRating")).toString(), QStringLiteral("4"));
    // The local 5 is higher, yet the sender's 2 stands: a replacement does not weigh the two sides
    // against each other.
    EXPECT_EQ(changed.value(QStringLiteral("soundRating")).toString(), QStringLiteral("2"));
    EXPECT_EQ(changed.value(QStringLiteral("director")).toString(), QStringLiteral("Bo"));
    // Every row keyed by the production's identifier is the sender's, once.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT sceneRoot || ':' || title FROM script_scenes WHERE project_uuid = '%1' ORDER BY "
                                    "sceneRoot").arg(kHarbourUUID)),
              (QStringList{"12:sender 12", "15:sender 15"}));
    // The receiver had a camera row for each Harbour take. Only the sender's single row may be
    // left, even for takes that exist on both sides.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT cam_roll FROM script_cameras WHERE project_uuid = '%1'").arg(kHarbourUUID)),
              QStringList{"B002"});
    // The pattern takes in all Harbour takes, not only those of scene 12, so a local channel left
    // on the list or multi-camera takes would show up here.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT shot_uuid || ':' || source FROM sound_channels WHERE shot_uuid LIKE 'TAKE-H-%' "
                                    "ORDER BY shot_uuid")),
              (QStringList{"TAKE-H-12-1:Sender", "TAKE-H-12-3:Sender"}));
    // The other production stays as it was, scene and camera rows included.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT shot_uuid || ':' || project_id FROM shots WHERE project_uuid = '%1' ORDER BY "
                                    "shot_uuid").arg(kLocalNightMarketUUID)),
              otherRows);
    // The local Night Market has the same name as a production in the file but another identifier.
    // The replacement must go by identifier, or this scene would be lost.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT title FROM script_scenes WHERE project_uuid = '%1'").arg(kLocalNightMarketUUID)),
              QStringList{"night 3"});
    EXPECT_EQ(mainValues(QStringLiteral("SELECT COUNT(*) FROM script_cameras WHERE project_uuid = '%1'").arg(kLocalNightMarketUUID)),
              QStringList{"2"});
    // The replaced notes' files go, except one the sender's note names again.
    EXPECT_TRUE(QFileInfo::exists(ShotNotes::pathForNoteFileNamed(QStringLiteral("take-12-1.jpg"))));
    // The note that named this file was replaced and no note of the sender names it, so the file
    // is removed from disk as well.
    EXPECT_FALSE(QFileInfo::exists(ShotNotes::pathForNoteFileNamed(QStringLiteral("take-12-2.jpg"))));
}

TEST_F(SharedProjectMergeTest, AFailedMergeLeavesTheMainDatabaseAndKeepsTheFile)
{
    writeSharedData();
    // The notes copy fails late in the merge, after projects, scenes and takes went in.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TRIGGER refuse_note BEFORE INSERT ON shotnotes WHEN NEW.note_uuid = '%1' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(QLatin1String(kNewNote))));
    // Taken after the trigger is in place and before the import, as the state the failed merge
    // must return to.
    const QStringList before = dump();

    // Has to exist before the import starts, to catch the message the failure writes.
    LogCapture log;
    const SharedProjectImportCounts counts = importShared({QStringLiteral("projects_merge")});

    // The counts must be zero although projects, scenes and takes had gone in before the failure,
    // as none of them remain.
    EXPECT_EQ(counts.project_count + counts.shot_count + counts.notes_count + counts.scene_count, 0);
    // In SQLite, RAISE(ABORT) undoes only the statement it stops. That the earlier rows are gone
    // too shows that the whole merge is rolled back.
    EXPECT_EQ(differences(before, dump()), QStringList());
    // The file stays after a failure, so the import can be tried again with the same data.
    EXPECT_TRUE(QFileInfo::exists(VellDAO::defaultPathForDatabase(QStringLiteral("sharedData.sql"))));
    EXPECT_TRUE(log.contains(QStringLiteral("nothing changed")));

    // Without the file there is nothing to import.
    ASSERT_TRUE(exec(QStringLiteral("DROP TRIGGER refuse_note")));
    // The trigger is gone by now, so the zero counts below come from the absent file and not from
    // another refused note.
    QFile::remove(VellDAO::defaultPathForDatabase(QStringLiteral("sharedData.sql")));
    const SharedProjectImportCounts none = importShared({QStringLiteral("projects_merge")});
    EXPECT_EQ(none.project_count + none.shot_count + none.notes_count + none.scene_count, 0);
    EXPECT_EQ(differences(before, dump()), QStringList());
}

// The sender's stopwatch laps come only into an empty table, never mixed
// with laps the receiver has; an import of no production still takes the
// slate-field values of the file, never the user's own.
TEST_F(SharedProjectMergeTest, LapsComeOnlyIntoAnEmptyTableAndNoProductionStillTakesTheFieldValues)
{
    // Used for both databases. The fixture drops this table in the main one, so the test creates
    // it there as well as in the file.
    const char* laps = "CREATE TABLE IF NOT EXISTS script_laps (pk integer PRIMARY KEY AUTOINCREMENT, lapName text);";
    const struct {
        const char* name;
        // Laps the receiver has before the import. A single one is enough to keep all of the
        // sender's out.
        QStringList localLaps;
        QStringList expectedLaps;
    } cases[] = {
        {"no local laps", {}, {"sender 1", "sender 2"}},
        {"local laps", {"mine"}, {"mine"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Dropped for each case, so laps brought in by the first do not count as the receiver's
        // own in the second.
        ASSERT_TRUE(exec(QStringLiteral("DROP TABLE IF EXISTS script_laps")));
        ASSERT_TRUE(exec(QLatin1String(laps)));
        for (const QString& lap : row.localLaps)
            ASSERT_TRUE(exec(QStringLiteral("INSERT INTO script_laps (lapName) VALUES ('%1')").arg(lap)));
        // Both fields start with the same value and are reset for each case. Afterwards only
        // Director, filed under Slate in the file, may have the sender's value; UserName, filed
        // under User, must still read Local.
        ASSERT_TRUE(exec(QStringLiteral("UPDATE textfields SET fieldtext = 'Local' WHERE name IN ('Director', 'UserName')")));
        writeSharedData();
        const QByteArray more = QByteArray(laps)
            + "INSERT INTO script_laps (lapName) VALUES ('sender 1'), ('sender 2');"
              "CREATE TABLE textfields (pk integer PRIMARY KEY AUTOINCREMENT, name varchar(31), fieldtext text, "
              "fieldsubtext text, textList text, valuesList text, min_value text, max_value text, category varchar(31), "
              "label_default text, flags text);"
              "INSERT INTO textfields (name, fieldtext, category) VALUES ('Director', 'Sender''s director', 'Slate'), "
              "('UserName', 'Sender', 'User');";
        // Adds laps and field values to the file writeSharedData() has just made, so it must come
        // after that call, which starts the file over.
        DatabaseFixtures::makeDatabase(VellDAO::defaultPathForDatabase(QStringLiteral("sharedData.sql")), more.constData());
        // The dump covers projects, takes, notes, channels, cameras and scenes, but neither laps
        // nor fields, so it must stay equal while those two change.
        const QStringList before = dump();

        // Called directly, since importShared() always names both productions. Here an empty list
        // of names means no production at all, not all of them.
        const SharedProjectImportCounts counts = makeWorkspaces()->importSharedProjectsWorkspaceCategories({}, {});

        EXPECT_EQ(counts.project_count + counts.shot_count + counts.notes_count + counts.scene_count, 0);
        EXPECT_EQ(differences(before, dump()), QStringList());
        EXPECT_EQ(mainValues(QStringLiteral("SELECT lapName FROM script_laps ORDER BY pk")), row.expectedLaps);
        // Sorted by name, so Director comes first and UserName second.
        EXPECT_EQ(mainValues(QStringLiteral("SELECT fieldtext FROM textfields WHERE name IN ('Director', 'UserName') "
                                            "ORDER BY name")),
                  (QStringList{"Sender's director", "Local"}));
        // The file is used up here too, although no production was taken from it.
        EXPECT_FALSE(QFileInfo::exists(VellDAO::defaultPathForDatabase(QStringLiteral("sharedData.sql"))));
    }
}

} // namespace

// The camera-row record: row load and save, and the upgrade that takes the
// cameras' labels and colours from their MultiCam slate field rows.

#include "LogCapture.h"
#include "ScriptCameraData.h"
#include "ShotLogTestApp.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

class ScriptCameraDataTest : public ::testing::Test
{
protected:
    // A companion file with a first-version camera table, takes, projects and
    // the MultiCam rows of the slate fields.
    QString firstVersionFile()
    {
        // The first-version camera table has eight columns, the fewest a row load accepts, and
        // lacks the identities, noprint, label and colour. Its pk values follow the order of the
        // insert, 1 to 6, and the tests address the rows by them.
        const QString path = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("userdata.sql"));
        SqlFile file(path);
        const QStringList statements = {
            QStringLiteral("CREATE TABLE script_cameras (pk integer PRIMARY KEY AUTOINCREMENT, project_id integer, "
                           "shot_id integer, shootDay integer, cam_letter varchar(1), cam_roll varchar(5), "
                           "cam_framing varchar(3), cam_subject varchar(17))"),
            QStringLiteral("CREATE TABLE projects (pk integer PRIMARY KEY, production text, project_uuid text)"),
            QStringLiteral("CREATE TABLE shots (pk integer PRIMARY KEY, project_id integer, project_uuid text, "
                           "shot_uuid text)"),
            QStringLiteral("CREATE TABLE textfields (pk integer PRIMARY KEY, name text, label text, label_default "
                           "text, fieldsubtext text)"),
            QStringLiteral("INSERT INTO projects VALUES (1, 'One', 'P-ONE'), (2, 'Two', 'P-TWO')"),
            QStringLiteral("INSERT INTO shots VALUES (10, 1, 'P-ONE', 'S-10'), (11, 2, 'P-TWO', 'S-11')"),
            QStringLiteral("INSERT INTO textfields (name, label, label_default, fieldsubtext) VALUES "
                           "('MultiCam01', 'Alpha', 'FF0000', 'A'), ('MultiCam02', 'Bravo', '00FF00AA', 'B'), "
                           "('MultiCam03', 'Charlie', 'ABC', 'C')"),
            // 1: take 10, camera A; 2: take 11 but filed under project 1; 3: no project;
            // 4: camera B of a take that is gone; 5: camera C; 6: camera D, no field row.
            QStringLiteral("INSERT INTO script_cameras (project_id, shot_id, shootDay, cam_letter, cam_roll) VALUES "
                           "(1, 10, 1, 'A', 'A001'), (1, 11, 1, 'B', 'B001'), (0, 10, 1, 'A', 'A002'), "
                           "(2, 99, 1, 'B', 'B002'), (1, 10, 1, 'C', 'C001'), (1, 10, 1, 'D', 'D001')"),
        };
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a QString.
        for (const QString& statement : statements)
            EXPECT_TRUE(file.exec(statement)) << statement.toStdString();
        return path;
    }

    // Lives as long as the fixture, so it is there before a test makes its records and is
    // destroyed after them.
    ShotLogTestApp app;
};

} // namespace

TEST_F(ScriptCameraDataTest, FirstVersionTableIsUpgraded)
{
    const QString path = firstVersionFile();
    auto cameras = VellActiveRecord::makeWithDatabasePath<ScriptCameraData>(path);

    // The row is opened before the upgrade to show that a record can read the old table: columns
    // it has are loaded, and later ones keep their defaults of empty text and false.
    cameras->openWithIntegerID(1);
    EXPECT_EQ(cameras->cam_roll(), QStringLiteral("A001"));
    EXPECT_EQ(cameras->project_uuid(), QString());
    EXPECT_FALSE(cameras->noprint());

    {
        // Each step has its own capture, made just before the call, so a line logged by the check
        // cannot pass for one logged by the upgrade.
        LogCapture log;
        EXPECT_TRUE(cameras->needsDataUpgrade());
        EXPECT_TRUE(log.contains(QStringLiteral("upgrade to add fields")));
    }
    {
        LogCapture log;
        cameras->upgradeAllData();
        EXPECT_TRUE(log.contains(QStringLiteral("Repairing data for '1' records")));
    }

    SqlFile file(path);
    EXPECT_EQ(file.columnNames(QStringLiteral("script_cameras")).size(), ScriptCameraData::kColumnCount);
    // Row 3 is gone because it has no project. Row 4 stays although its take is missing, since it
    // still names project 2.
    EXPECT_EQ(file.column(QStringLiteral("SELECT pk FROM script_cameras ORDER BY pk")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("5"),
                           QStringLiteral("6")}));
    // All five remaining rows are counted, so the added columns hold 0 and an empty text in old
    // rows. A NULL would fail both comparisons and lower the count.
    EXPECT_EQ(file.value(QStringLiteral("SELECT count(*) FROM script_cameras WHERE noprint = 0 AND cam_filename = ''")),
              QStringLiteral("5"));
    const QStringList labels = file.column(QStringLiteral(
        "SELECT cam_letter || ':' || camLabel || ':' || colorName FROM script_cameras ORDER BY pk"));
    // The label is the field row's fieldsubtext, "A" and not "Alpha". Colours come out with six
    // digits: "00FF00AA" is cut to 00FF00 and "ABC" is filled up to ABC000. Camera D has no field
    // row and gets empty texts, not NULL, which would have made its whole line NULL.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("A:A:FF0000"), QStringLiteral("B:B:00FF00"),
                                   QStringLiteral("B:B:00FF00"), QStringLiteral("C:C:ABC000"), QStringLiteral("D::")}));
    // The camera row filed under the wrong project follows its take.
    EXPECT_EQ(file.value(QStringLiteral("SELECT project_id || ':' || project_uuid || ':' || shot_uuid FROM "
                                        "script_cameras WHERE pk = 2")),
              QStringLiteral("2:P-TWO:S-11"));
    // The row whose take is gone keeps asking for its identity.
    EXPECT_EQ(file.value(QStringLiteral("SELECT IFNULL(shot_uuid, '') FROM script_cameras WHERE pk = 4")), QString());
    // One row without a shot_uuid is enough for the check to answer true again, now for the
    // identity and no longer for missing columns.
    LogCapture log;
    EXPECT_TRUE(cameras->needsDataUpgrade());
    EXPECT_TRUE(log.contains(QStringLiteral("upgrade to populate shot_uuid")));
}

TEST_F(ScriptCameraDataTest, CompleteEmptyTableNeedsNothing)
{
    // This record works on the main database, whose camera table already has its full set of
    // columns and no rows to repair.
    auto cameras = VellActiveRecord::make<ScriptCameraData>();
    EXPECT_FALSE(cameras->needsDataUpgrade());
    SqlFile file(mainDatabasePath());
    EXPECT_EQ(file.columnNames(QStringLiteral("script_cameras")).size(), ScriptCameraData::kColumnCount);
}

TEST_F(ScriptCameraDataTest, SaveTakesIdentitiesFromProjectAndTake)
{
    const QString path = firstVersionFile();
    auto cameras = VellActiveRecord::makeWithDatabasePath<ScriptCameraData>(path);
    // The first-version table has no columns for the identities, so it is upgraded before a save
    // can store them.
    cameras->upgradeAllData();

    cameras->nuInstance();
    // Take 99 does not exist and no project is set. Saving then clears the stale shot_uuid,
    // because the take decides it, but leaves the project_uuid given by hand, because there is no
    // project to look one up from.
    cameras->setShot_id(99);
    cameras->setProject_uuid(QStringLiteral("KEEP"));
    cameras->setShot_uuid(QStringLiteral("stale"));
    cameras->setCam_letter(QStringLiteral("E"));
    cameras->save();
    ASSERT_GT(cameras->pk(), 0);
    const qint64 id = cameras->pk();
    // Opening the row again replaces the values set above, so the checks read what the save wrote.
    cameras->openWithIntegerID(id);
    EXPECT_EQ(cameras->shot_uuid(), QString());
    EXPECT_EQ(cameras->project_uuid(), QStringLiteral("KEEP"));

    // The text passed with the project id does not last: the save looks up project 2 and stores
    // P-TWO.
    cameras->useProjectIDUUID(2, QStringLiteral("ignored"));
    // Take 10 belongs to project 1, yet the row stays in project 2 after the save. Unlike the
    // upgrade, a save takes only the shot_uuid from the take and does not move the row to the
    // take's project.
    cameras->setShot_id(10);
    cameras->save();
    cameras->openWithIntegerID(id);
    EXPECT_EQ(cameras->project_id(), 2);
    EXPECT_EQ(cameras->project_uuid(), QStringLiteral("P-TWO"));
    EXPECT_EQ(cameras->shot_uuid(), QStringLiteral("S-10"));
    EXPECT_EQ(cameras->cam_letter(), QStringLiteral("E"));
}

TEST_F(ScriptCameraDataTest, NineColumnRowLoadsWhatItHas)
{
    // Nine columns are the eight required ones and project_uuid, so the load has to stop after the
    // ninth and leave the rest at their defaults.
    const QString path = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("nine.sql"));
    {
        // The block ends the life of this SqlFile before the record opens the same path.
        SqlFile file(path);
        ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE script_cameras (pk integer PRIMARY KEY, project_id integer, "
                                             "shot_id integer, shootDay integer, cam_letter text, cam_roll text, "
                                             "cam_framing text, cam_subject text, project_uuid text)")));
        ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO script_cameras VALUES (1, 1, 2, 3, 'A', 'R', 'CU', 'Hero', 'P')")));
    }
    auto cameras = VellActiveRecord::makeWithDatabasePath<ScriptCameraData>(path);
    cameras->openWithIntegerID(1);
    EXPECT_EQ(cameras->project_uuid(), QStringLiteral("P"));
    EXPECT_EQ(cameras->cam_subject(), QStringLiteral("Hero"));
    EXPECT_FALSE(cameras->noprint());
    EXPECT_EQ(cameras->camLabel(), QString());

    const QString narrowPath = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("five.sql"));
    {
        SqlFile file(narrowPath);
        ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE script_cameras (pk integer PRIMARY KEY, project_id integer, "
                                             "shot_id integer, shootDay integer, cam_letter text)")));
        ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO script_cameras VALUES (1, 1, 2, 3, 'A')")));
    }
    cameras = VellActiveRecord::makeWithDatabasePath<ScriptCameraData>(narrowPath);
    LogCapture log;
    cameras->openWithIntegerID(1);
    // Below eight columns nothing is loaded at all: the row does have a pk and a letter "A", but
    // the record stays empty with pk 0 and logs the reason.
    EXPECT_EQ(cameras->pk(), 0);
    EXPECT_EQ(cameras->cam_letter(), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("fewer than 8")));
}

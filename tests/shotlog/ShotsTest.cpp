// Row load and the table layout of the take record.

#include "History.h"
#include "LogCapture.h"
#include "Projects.h"
#include "Resources.h"
#include "ShotLogTestApp.h"
#include "TestEnvironment.h"
#include "VellDAO.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

class ShotsTest : public ::testing::Test
{
protected:
    void SetUp() override { history = app.makeLongLivedHistory(); }

    // A companion-style file holding a `shots` table of the first `width` columns.
    QString fileWithNarrowShotsTable(int width)
    {
        const QString path = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("narrow.sql"));
        SqlFile main(mainDatabasePath());
        const QStringList names = main.columnNames(QStringLiteral("shots"));
        const QStringList types = main.columnTypes(QStringLiteral("shots"));
        QStringList definitions;
        for (int i = 0; i < width; ++i)
            definitions << QStringLiteral("%1 %2").arg(names.at(i), types.at(i));
        definitions[0] = QStringLiteral("pk integer PRIMARY KEY AUTOINCREMENT");
        SqlFile file(path);
        EXPECT_TRUE(file.exec(QStringLiteral("CREATE TABLE shots (%1)").arg(definitions.join(QLatin1Char(',')))));
        return path;
    }

    ShotLogTestApp app;
    History* history = nullptr;
};

// Every column of `shots` set to a value that the save keeps as it is.
ShotRow distinctRow(qint64 projectID, const QString& projectUUID)
{
    ShotRow row;
    row.project_id = projectID;
    row.cdl_id = QStringLiteral("LOOK-7");
    row.pictureRating = 3;
    row.soundRating = 2;
    row.soundTrackCount = 6;
    row.dateCreated = 1717243200.25; // 2024
    row.dateOut = 1717243260.5;
    row.duration = 60.25;
    row.geoLatitude = 48.137154;
    row.geoLongitude = -11.576124;
    row.geoAccuracy = 5.5;
    row.circledTake = true;
    row.interiorIndicator = true;
    row.soundIndicator = true;
    row.dropFrame = true;
    row.shotIndicators = 0x3;
    row.timecodeIn = QStringLiteral("10:00:00;00");
    row.timecodeOut = QStringLiteral("10:01:00;02");
    row.userBits = QStringLiteral("12345678");
    row.fps = QStringLiteral("29.97");
    row.fpsTextOverride = QStringLiteral("29DF");
    row.roll = QStringLiteral("A001");
    row.scene = QStringLiteral("12A");
    row.take = QStringLiteral("3");
    row.slate = QStringLiteral("101");
    row.cam = QStringLiteral("A");
    row.episode = QStringLiteral("E2");
    row.title = QStringLiteral("The Walk");
    row.director = QStringLiteral("D. O'Rector");
    row.dp = QStringLiteral("Dee Pee");
    row.data1 = QStringLiteral("one");
    row.data2 = QStringLiteral("two");
    row.data3 = QStringLiteral("three");
    row.data4 = QStringLiteral("four");
    row.data5 = QStringLiteral("five");
    row.data6 = QStringLiteral("six");
    row.displayDateText = QStringLiteral("01 Jun 2024");
    row.geoCountryCode = QStringLiteral("DE");
    row.geoCountryName = QStringLiteral("Deutschland");
    row.geoAddress = QStringLiteral("Marienplatz 1");
    row.geoCity = QStringLiteral("München");
    row.geoState = QStringLiteral("BY");
    row.geoZipcode = QStringLiteral("80331");
    row.isoSpeedText = QStringLiteral("800");
    row.apertureText = QStringLiteral("T2.8");
    row.shutterSpeedText = QStringLiteral("180°");
    row.whiteBalanceText = QStringLiteral("5600K");
    row.lensText = QStringLiteral("Prime");
    row.focalLengthText = QStringLiteral("35mm");
    row.cameraHeightText = QStringLiteral("1.5m");
    row.cameraAngleText = QStringLiteral("low");
    row.distanceToText = QStringLiteral("3m");
    row.filtersText = QStringLiteral("ND.6");
    row.pictureFilename = QStringLiteral("A001C003");
    row.sound_media = QStringLiteral("SD");
    row.sound_roll = QStringLiteral("S01");
    row.sound_folder = QStringLiteral("DAY1");
    row.soundFile1 = QStringLiteral("T003.wav");
    row.soundFile2 = QStringLiteral("T003b.wav");
    row.resolution = QStringLiteral("3840x2160");
    row.cameraModel = QStringLiteral("Cam X");
    row.cameraPosition = QStringLiteral("left");
    row.compression = QStringLiteral("ProRes");
    row.HDR = QStringLiteral("HLG");
    row.sensorFPS = QStringLiteral("48");
    row.unit = QStringLiteral("2");
    row.shot_uuid = QStringLiteral("11111111-2222-4333-8444-555555555555");
    row.mastershot_id = 0;
    row.cameraOperator = QStringLiteral("Op");
    row.cameraColor = QStringLiteral("FF8800");
    row.soundDeptShot = true;
    row.soundRecordist = QStringLiteral("Rec");
    row.cameraSerialNum = QStringLiteral("SN-1");
    row.attitudePitch = 0.5;   // exact at single precision
    row.attitudeRoll = -1.25;
    row.project_uuid = projectUUID;
    row.mastershot_uuid = QString();
    row.framing = QStringLiteral("MS");
    row.qualityIssue = QStringLiteral("F");
    row.sceneLocation = QStringLiteral("Street");
    row.scriptDeptShot = true;
    row.shootDay = 4;
    row.scriptPageID = QStringLiteral("PAGE-ID");
    row.scriptPageNumber = 17;
    row.scriptScene = QStringLiteral("12");
    row.scriptPageStr = QStringLiteral("17A");
    row.scriptPrefixScene = QStringLiteral("A");
    row.gmtInfo = QStringLiteral("7200,DST");
    row.vfxShot = true;
    return row;
}

} // namespace

TEST_F(ShotsTest, TableMatchesTheDefaultDatabase)
{
    SqlFile made(mainDatabasePath());
    SqlFile shipped(Resources::pathForResource(QStringLiteral("divorore_zuza.zud")));
    ASSERT_EQ(made.columnNames(QStringLiteral("shots")).size(), Shots::kColumnCount);
    EXPECT_EQ(made.columnNames(QStringLiteral("shots")), shipped.columnNames(QStringLiteral("shots")));
    EXPECT_EQ(made.columnTypes(QStringLiteral("shots")), shipped.columnTypes(QStringLiteral("shots")));
    // The statements name every column after pk in table order (Data1..6 as data1..6).
    const QStringList names = made.columnNames(QStringLiteral("shots"));
    for (size_t i = 0; i < Shots::columns().size(); ++i)
        EXPECT_EQ(names.at(qsizetype(i) + 1).toLower(), QString::fromLatin1(Shots::columns()[i].name).toLower());
}

TEST_F(ShotsTest, TakeWithEveryColumnRoundTrips)
{
    Projects* projects = history->myProjects();
    projects->nuInstance();
    projects->setProduction(QStringLiteral("Round Trip"));
    projects->save();
    ASSERT_GT(projects->pk(), 0);

    const ShotRow written = distinctRow(projects->pk(), projects->project_uuid());
    history->nuInstance();
    history->row() = written;
    history->setProduction(QStringLiteral("Round Trip"));
    history->save();
    ASSERT_GT(history->pk(), 0);
    SqlFile(mainDatabasePath()).exec(
        QStringLiteral("UPDATE shots SET jammedTimecodeStr = '01:02:03:04' WHERE pk = %1").arg(history->pk()));

    auto reader = VellActiveRecord::make<History>();
    reader->openWithIntegerID(history->pk());
    ASSERT_EQ(reader->pk(), history->pk());
    ShotRow expected = written;
    expected.gmtInfo = history->gmtInfo(); // a new take records the zone it was stored in
    expected.jammedTimecodeStr = QStringLiteral("01:02:03:04");
    for (const auto& column : Shots::columns()) {
        SCOPED_TRACE(column.name);
        EXPECT_EQ(column.stored(reader->row()), column.stored(expected));
    }
    EXPECT_EQ(reader->production(), QStringLiteral("Round Trip"));
}

TEST_F(ShotsTest, JammedTimecodeIsLoadedButNeverWritten)
{
    history->nuInstance();
    history->setJammedTimecodeStr(QStringLiteral("99:99:99:99"));
    history->save();
    SqlFile file(mainDatabasePath());
    EXPECT_EQ(file.value(QStringLiteral("SELECT jammedTimecodeStr FROM shots WHERE pk = %1").arg(history->pk())),
              QStringLiteral("<NULL>"));
}

TEST_F(ShotsTest, OldestTableLoadsAndGainsTheLaterColumnsInOrder)
{
    const QString path = fileWithNarrowShotsTable(Shots::kOldestColumnCount);
    {
        SqlFile file(path);
        ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO shots (project_id, cdl_id, scene, soundFile2, dateCreated) "
                                             "VALUES (0, 12, ' 12A\t', 'last.wav', 1717243200)")));
    }
    auto old = VellActiveRecord::makeWithDatabasePath<History>(path);
    old->openWithIntegerID(1);
    ASSERT_EQ(old->pk(), 1);
    EXPECT_EQ(old->cdl_id(), QStringLiteral("12"));
    EXPECT_EQ(old->scene(), QStringLiteral("12A"));
    EXPECT_EQ(old->soundFile2(), QStringLiteral("last.wav"));
    EXPECT_EQ(old->resolution(), QString());
    EXPECT_EQ(old->shotIndicators(), 0);
    EXPECT_EQ(old->gmtInfo(), Shots::gmtInfoAt(double(QDateTime::currentSecsSinceEpoch())));

    EXPECT_TRUE(old->addFields(Shots::laterColumnPairs()));
    SqlFile file(path);
    EXPECT_EQ(file.columnNames(QStringLiteral("shots")), SqlFile(mainDatabasePath()).columnNames(QStringLiteral("shots")));
    EXPECT_EQ(file.value(QStringLiteral("SELECT count(*) FROM shots WHERE shot_uuid = '' AND shotIndicators = 0 AND "
                                        "gmtInfo = '' AND vfxShot = 0")),
              QStringLiteral("1"));

    old->openWithIntegerID(1);
    EXPECT_EQ(old->soundFile2(), QStringLiteral("last.wav"));
    EXPECT_EQ(old->gmtInfo(), QString()); // now stored, and empty
    EXPECT_EQ(old->mastershot_id(), 0);
}

TEST_F(ShotsTest, RowNarrowerThanTheOldestLayoutLoadsAsResetTake)
{
    const QString path = fileWithNarrowShotsTable(40);
    {
        SqlFile file(path);
        ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO shots (project_id, scene) VALUES (3, '9')")));
    }
    auto old = VellActiveRecord::makeWithDatabasePath<History>(path);
    LogCapture log;
    old->openWithIntegerID(1);
    EXPECT_EQ(old->pk(), 0);
    EXPECT_EQ(old->scene(), QString());
    EXPECT_EQ(old->project_id(), 0);
    EXPECT_EQ(old->soundTrackCount(), 4);
    EXPECT_TRUE(log.contains(QStringLiteral("fewer than 63")));
}

TEST_F(ShotsTest, ValueFromColumnMapsThePropertyNames)
{
    history->nuInstance();
    history->setScriptDeptShot(true);
    history->save();
    EXPECT_EQ(history->valueFromColumnForRecordWithID(QStringLiteral("scriptDeptShot"), history->pk()).toLongLong(), 1);
    EXPECT_EQ(history->valueFromColumnForRecordWithID(QStringLiteral("scriptDeptShot"), 0).toString(), QString());
}

TEST_F(ShotsTest, NoteCountsFollowTheNotes)
{
    SqlFile file(mainDatabasePath());
    ASSERT_TRUE(file.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS shotnotes (pk integer PRIMARY KEY "
                                         "AUTOINCREMENT, history_id integer, timecode varchar(11))")));
    history->nuInstance();
    history->save();
    const qint64 take = history->pk();
    ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO shotnotes (history_id, timecode) VALUES (%1, '01:00:00:00'), "
                                         "(%1, ''), (%1, '01:00:05:00')")
                              .arg(take)));
    EXPECT_EQ(history->countNotesForShotID(take), 3);
    EXPECT_EQ(history->countMarkerNotesForShotID(take), 2);
    EXPECT_EQ(history->countMarkerNotesForShotID(0), 0);

    history->updateNoteCountForID(take);
    EXPECT_EQ(file.value(QStringLiteral("SELECT notesCount FROM shots WHERE pk = %1").arg(take)), QStringLiteral("3"));
    // An unchanged count writes nothing.
    ASSERT_TRUE(file.exec(QStringLiteral("CREATE TRIGGER count_written AFTER UPDATE OF notesCount ON shots BEGIN "
                                         "UPDATE shots SET title = 'written' WHERE pk = NEW.pk; END")));
    history->updateNoteCountForID(take);
    EXPECT_EQ(file.value(QStringLiteral("SELECT title FROM shots WHERE pk = %1").arg(take)), QString());
}

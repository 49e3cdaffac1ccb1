// The upgrade of a take table: each repair on a small companion file made
// for it, and after each the test answering NO.

#include "History.h"
#include "LogCapture.h"
#include "Projects.h"
#include "ScriptCameraData.h"
#include "ShotLogTestApp.h"
#include "ShotNotes.h"
#include "SoundChannels.h"
#include "UpgradeTestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSet>

using UpgradeTestSupport::createStatementBefore;
using UpgradeTestSupport::makeFile;

namespace {

// A companion file with the given take table (current layout by default)
// and current project, note, sound-channel and camera-row tables.
class HistoryUpgradeTest : public ::testing::Test
{
protected:
    void makeLog(const QString& shotsTable = Shots::createTableStatement(QStringLiteral("shots")))
    {
        path = makeFile({Projects::createTableStatement(QStringLiteral("projects")), shotsTable,
                         ShotNotes::createTableStatement(),
                         SoundChannels::createTableStatement(QStringLiteral("sound_channels")),
                         ScriptCameraData::createTableStatement(QStringLiteral("script_cameras"))});
    }

    void exec(const QString& sql) { EXPECT_TRUE(SqlFile(path).exec(sql)) << sql.toStdString(); }
    QStringList column(const QString& sql) { return SqlFile(path).column(sql); }
    QString value(const QString& sql) { return SqlFile(path).value(sql); }

    void addProject(qint64 pk, const QString& production)
    {
        exec(QStringLiteral("INSERT INTO projects (pk, production, project_name, project_uuid, projectAbbrev) VALUES "
                            "(%1, '%2', upper('%2'), 'P-%1', 'AB')")
                 .arg(pk)
                 .arg(production));
    }

    // A take of the current layout with every identity set, so that only
    // what a case changes asks for an upgrade.
    void addTake(qint64 pk, qint64 project, const QString& more = QString())
    {
        exec(QStringLiteral("INSERT INTO shots (pk, project_id, project_uuid, shot_uuid, mastershot_id, "
                            "mastershot_uuid, unit, dateCreated, timecodeIn, notesCount, pictureFilename, soundFile1, "
                            "soundFile2) VALUES (%1, %2, 'P-%2', 'T-%1', 0, '', '1', 1773486000, '10:00:00:00', 0, '', "
                            "'', '')")
                 .arg(pk)
                 .arg(project));
        if (!more.isEmpty())
            exec(QStringLiteral("UPDATE shots SET %1 WHERE pk = %2").arg(more).arg(pk));
    }

    // Runs the upgrade through a gateway on the file; answers whether the
    // test still finds work afterwards.
    bool upgradeAndTestAgain()
    {
        auto history = VellActiveRecord::makeWithDatabasePath<History>(path);
        EXPECT_TRUE(history->needsDataUpgrade());
        history->upgradeAllData();
        auto reopened = VellActiveRecord::makeWithDatabasePath<History>(path);
        return reopened->needsDataUpgrade();
    }

    ShotLogTestApp app;
    QString path;
};

} // namespace

TEST_F(HistoryUpgradeTest, OldTableGainsTheLaterColumnsInTableOrderWithIndicatorBits)
{
    makeLog(createStatementBefore(Shots::createTableStatement(QStringLiteral("shots")), QStringLiteral("resolution")));
    addProject(1, QStringLiteral("Harbour"));
    exec(QStringLiteral("INSERT INTO shots (pk, project_id, nightIndicator, interiorIndicator, exteriorIndicator, "
                        "soundIndicator, dateCreated) VALUES (1, 1, 1, 1, 0, 1, 1773486000), (2, 1, 0, 0, 1, 0, "
                        "1773486000), (3, 1, NULL, 1, NULL, NULL, 1773486000)"));
    EXPECT_FALSE(upgradeAndTestAgain());

    SqlFile file(path);
    const QStringList expectedColumns = [] {
        QStringList names{QStringLiteral("pk")};
        for (const auto& column : Shots::columns())
            names << QString::fromLatin1(column.name);
        return names;
    }();
    EXPECT_EQ(file.columnNames(QStringLiteral("shots")).join(u',').toLower(), expectedColumns.join(u',').toLower());
    EXPECT_EQ(column(QStringLiteral("SELECT shotIndicators FROM shots ORDER BY pk")),
              (QStringList{QStringLiteral("259"), QStringLiteral("4"), QStringLiteral("2")}));
    EXPECT_EQ(column(QStringLiteral("SELECT quote(gmtInfo) || '|' || quote(scriptPageID) || '|' || "
                                    "quote(mastershot_id) || '|' || quote(attitudePitch) || '|' || unit || '|' || "
                                    "length(shot_uuid) || '|' || project_uuid FROM shots WHERE pk = 1")),
              QStringList{QStringLiteral("''|''|0|0.0|1|36|P-1")});
}

TEST_F(HistoryUpgradeTest, ATableThatHasIndicatorBitsKeepsThem)
{
    makeLog(createStatementBefore(Shots::createTableStatement(QStringLiteral("shots")), QStringLiteral("framing")));
    addProject(1, QStringLiteral("Harbour"));
    exec(QStringLiteral("INSERT INTO shots (pk, project_id, project_uuid, shot_uuid, mastershot_id, unit, "
                        "nightIndicator, shotIndicators, dateCreated) VALUES (1, 1, 'P-1', 'T-1', 0, '1', 1, 64, "
                        "1773486000)"));
    EXPECT_FALSE(upgradeAndTestAgain());
    EXPECT_EQ(value(QStringLiteral("SELECT shotIndicators FROM shots")), QStringLiteral("64"));
}

TEST_F(HistoryUpgradeTest, BlankProjectsAreNamedOrDeleted)
{
    struct Case {
        const char* name;
        qint64 takesOn;
        QStringList projects; // production|project_name|projectAbbrev by pk
    } const cases[] = {
        {"takes on the first blank", 2,
         {QStringLiteral("2|Production|PRODUCTION|Production"), QStringLiteral("4|Production 1|PRODUCTION 1|AB")}},
        {"takes on the second blank", 3,
         {QStringLiteral("2|Production|PRODUCTION|Production"), QStringLiteral("3|Recovered 1|RECOVERED 1|Recovered"),
          QStringLiteral("4|Production 1|PRODUCTION 1|AB")}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        makeLog();
        // "Production 1" is taken: the first blank becomes "Production".
        addProject(4, QStringLiteral("Production 1"));
        exec(QStringLiteral("INSERT INTO projects (pk, production, project_uuid, project_name) VALUES (2, '', 'P-2', "
                            "''), (3, NULL, 'P-3', NULL)"));
        addTake(1, row.takesOn);
        addTake(2, 4);
        EXPECT_FALSE(upgradeAndTestAgain());
        EXPECT_EQ(column(QStringLiteral("SELECT pk || '|' || production || '|' || project_name || '|' || "
                                        "projectAbbrev FROM projects ORDER BY pk")),
                  row.projects);
        EXPECT_EQ(value(QStringLiteral("SELECT project_id FROM shots WHERE pk = 1")), QString::number(row.takesOn));
    }
}

TEST_F(HistoryUpgradeTest, TakesWithoutAProjectGoToRecovered)
{
    for (const bool recoveredExists : {false, true}) {
        SCOPED_TRACE(recoveredExists ? "reused" : "created");
        makeLog();
        addProject(1, QStringLiteral("Harbour"));
        if (recoveredExists)
            addProject(7, QStringLiteral("Recovered"));
        addTake(1, 0, QStringLiteral("project_uuid = ''"));
        addTake(2, 9); // a project that is not in the file
        addTake(3, 1);
        EXPECT_FALSE(upgradeAndTestAgain());
        const QString recovered = value(QStringLiteral("SELECT pk FROM projects WHERE production = 'Recovered'"));
        EXPECT_EQ(recovered, recoveredExists ? QStringLiteral("7") : QStringLiteral("2"));
        const QString uuid = value(QStringLiteral("SELECT project_uuid FROM projects WHERE pk = %1").arg(recovered));
        EXPECT_EQ(column(QStringLiteral("SELECT project_id || ' ' || project_uuid FROM shots ORDER BY pk")),
                  (QStringList{recovered + QLatin1Char(' ') + uuid, recovered + QLatin1Char(' ') + uuid,
                               QStringLiteral("1 P-1")}));
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM projects")), QStringLiteral("2"));
    }
}

TEST_F(HistoryUpgradeTest, TimecodesGainColonsAndPlaceholdersGo)
{
    makeLog();
    addProject(1, QStringLiteral("Harbour"));
    addTake(1, 1, QStringLiteral("timecodeIn = '01020304', dropFrame = 0, pictureFilename = 'ee', soundFile2 = 'ee'"));
    addTake(2, 1, QStringLiteral("timecodeIn = '01020304', dropFrame = 1, soundFile1 = 'ee'"));
    addTake(3, 1, QStringLiteral("timecodeIn = '1:02:03:04', soundFile1 = 'eee'"));
    EXPECT_FALSE(upgradeAndTestAgain());
    EXPECT_EQ(column(QStringLiteral("SELECT timecodeIn || '|' || pictureFilename || '|' || soundFile1 || '|' || "
                                    "soundFile2 FROM shots ORDER BY pk")),
              (QStringList{QStringLiteral("01:02:03:04|||"), QStringLiteral("01:02:03;04|||"),
                           QStringLiteral("1:02:03:04||eee|")}));
}

TEST_F(HistoryUpgradeTest, StartsCountedFrom2001MoveOnce)
{
    makeLog();
    addProject(1, QStringLiteral("Harbour"));
    const double bound2009 = double(QDateTime(QDate(2009, 1, 1), QTime(0, 0)).toSecsSinceEpoch());
    struct Case {
        const char* name;
        double dateCreated;
        double dateOut;
        double duration;
        double expectedStart;
        double expectedDuration;
    } const cases[] = {
        {"not set stays 0", 0, 0, 5, 0, 5},
        {"2013 counted from 2001 moves, duration from the moved start", 400000000, 1378307260, 1, 1378307200, 60},
        {"moved, end not set keeps its duration", 400000000, 0, 7, 1378307200, 7},
        {"moved, end before the moved start keeps its duration", 400000000, 400000060, 60, 1378307200, 60},
        {"just below the epoch distance moves", 978307199, 0, 0, 1956614399, 0},
        {"2001 to 2009 counted from 1970 stays", 1000000000, 1000000030, 30, 1000000000, 30},
        {"just below the 2009 bound stays", bound2009 - 1, 0, 0, bound2009 - 1, 0},
        {"2026 stays", 1773486000, 1773486100, 100, 1773486000, 100},
        {"negative stays", -5, 0, 0, -5, 0},
    };
    qint64 pk = 0;
    for (const auto& row : cases)
        addTake(++pk, 1,
                QStringLiteral("dateCreated = %1, dateOut = %2, duration = %3")
                    .arg(row.dateCreated, 0, 'f', 0)
                    .arg(row.dateOut, 0, 'f', 0)
                    .arg(row.duration, 0, 'f', 0));
    EXPECT_FALSE(upgradeAndTestAgain());
    pk = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ++pk;
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT dateCreated FROM shots WHERE pk = %1").arg(pk)).toDouble(),
                         row.expectedStart);
        EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT duration FROM shots WHERE pk = %1").arg(pk)).toDouble(),
                         row.expectedDuration);
    }
}

TEST_F(HistoryUpgradeTest, RepeatedTakeIdentitiesAreRenewedWithTheirLinks)
{
    makeLog();
    addProject(1, QStringLiteral("Harbour"));
    for (qint64 pk = 1; pk <= 4; ++pk)
        addTake(pk, 1);
    exec(QStringLiteral("UPDATE shots SET shot_uuid = 'DUP' WHERE pk <= 3"));
    // Take 3 is a camera take of master 1.
    exec(QStringLiteral("UPDATE shots SET mastershot_id = 1, mastershot_uuid = 'DUP' WHERE pk = 3"));
    exec(QStringLiteral("INSERT INTO shotnotes (history_id, shot_uuid, note, note_uuid, kind) VALUES (2, 'DUP', 'n', "
                        "'N-1', 'text'), (4, 'T-4', 'm', 'N-2', 'text')"));
    exec(QStringLiteral("INSERT INTO sound_channels (shot_id, channel, shot_uuid) VALUES (3, 1, 'DUP')"));
    exec(QStringLiteral("INSERT INTO script_cameras (project_id, shot_id, project_uuid, shot_uuid, cam_letter) VALUES "
                        "(1, 2, 'P-1', 'DUP', 'A')"));

    auto history = VellActiveRecord::makeWithDatabasePath<History>(path);
    EXPECT_EQ(history->countDupedShotUUIDs(), 6);
    EXPECT_FALSE(upgradeAndTestAgain());

    const QStringList uuids = column(QStringLiteral("SELECT shot_uuid FROM shots ORDER BY pk"));
    ASSERT_EQ(uuids.size(), 4);
    EXPECT_EQ(QSet<QString>(uuids.begin(), uuids.end()).size(), 4);
    EXPECT_EQ(uuids.at(3), QStringLiteral("T-4"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(uuids.at(i).size(), 36);
    EXPECT_EQ(value(QStringLiteral("SELECT mastershot_uuid FROM shots WHERE pk = 3")), uuids.at(0));
    EXPECT_EQ(column(QStringLiteral("SELECT shot_uuid FROM shotnotes ORDER BY pk")),
              (QStringList{uuids.at(1), QStringLiteral("T-4")}));
    EXPECT_EQ(value(QStringLiteral("SELECT shot_uuid FROM sound_channels")), uuids.at(2));
    EXPECT_EQ(value(QStringLiteral("SELECT shot_uuid FROM script_cameras")), uuids.at(1));
}

TEST_F(HistoryUpgradeTest, ProjectsOfOneNameBecomeOneWithoutLosingTakes)
{
    makeLog();
    // Three "Show" projects: only the second and third have takes, notes
    // and camera rows; "Empty" twice without takes; "Solo" once.
    addProject(1, QStringLiteral("Show"));
    addProject(2, QStringLiteral("show"));
    addProject(3, QStringLiteral("SHOW"));
    addProject(4, QStringLiteral("Empty"));
    addProject(5, QStringLiteral("Empty"));
    addProject(6, QStringLiteral("Solo"));
    addTake(1, 2);
    addTake(2, 3);
    addTake(3, 3);
    addTake(4, 6);
    exec(QStringLiteral("INSERT INTO shotnotes (history_id, shot_uuid, note, note_uuid, kind) VALUES (3, 'T-3', 'n', "
                        "'N-1', 'text')"));
    exec(QStringLiteral("INSERT INTO script_cameras (project_id, shot_id, project_uuid, shot_uuid, cam_letter) VALUES "
                        "(3, 2, 'P-3', 'T-2', 'A')"));
    EXPECT_FALSE(upgradeAndTestAgain());

    EXPECT_EQ(column(QStringLiteral("SELECT pk || ' ' || production FROM projects ORDER BY pk")),
              (QStringList{QStringLiteral("2 show"), QStringLiteral("5 Empty"), QStringLiteral("6 Solo")}));
    EXPECT_EQ(column(QStringLiteral("SELECT project_id || ' ' || project_uuid FROM shots ORDER BY pk")),
              (QStringList{QStringLiteral("2 P-2"), QStringLiteral("2 P-2"), QStringLiteral("2 P-2"),
                           QStringLiteral("6 P-6")}));
    EXPECT_EQ(value(QStringLiteral("SELECT history_id || ' ' || note FROM shotnotes")), QStringLiteral("3 n"));
    EXPECT_EQ(value(QStringLiteral("SELECT project_id || ' ' || project_uuid FROM script_cameras")),
              QStringLiteral("2 P-2"));
}

TEST_F(HistoryUpgradeTest, IdentitiesUnitsScenesAndNoteCountsAreFilled)
{
    app.makeTextFields(); // the scene's input style reads "12A" as scene 12
    makeLog();
    addProject(1, QStringLiteral("Harbour"));
    addTake(1, 1, QStringLiteral("shot_uuid = '', unit = NULL, project_uuid = '', scene = '12A', sceneCompleted = 1, "
                                 "scriptScene = NULL, notesCount = 0"));
    addTake(2, 1, QStringLiteral("mastershot_id = NULL, unit = '', cam = 'MultiCam'"));
    addTake(3, 1, QStringLiteral("mastershot_id = 2, mastershot_uuid = ''"));
    exec(QStringLiteral("UPDATE projects SET project_uuid = ''"));
    exec(QStringLiteral("UPDATE shots SET project_uuid = ''"));
    exec(QStringLiteral("INSERT INTO shotnotes (history_id, shot_uuid, note, note_uuid, kind) VALUES (1, '', 'a', 'N-1', "
                        "'text'), (1, '', 'b', 'N-2', 'text')"));
    EXPECT_FALSE(upgradeAndTestAgain());

    const QString projectUUID = value(QStringLiteral("SELECT project_uuid FROM projects"));
    EXPECT_EQ(projectUUID.size(), 36);
    EXPECT_EQ(column(QStringLiteral("SELECT length(shot_uuid) || '|' || unit || '|' || project_uuid || '|' || "
                                    "mastershot_id || '|' || scriptScene || '|' || notesCount FROM shots ORDER BY pk")),
              (QStringList{QStringLiteral("36|1|%1|0|12|2").arg(projectUUID), QStringLiteral("3|1|%1|0||0").arg(projectUUID),
                           QStringLiteral("3|1|%1|2||0").arg(projectUUID)}));
    EXPECT_EQ(value(QStringLiteral("SELECT mastershot_uuid FROM shots WHERE pk = 3")), QStringLiteral("T-2"));
}

TEST_F(HistoryUpgradeTest, TheDuplicateNameReasonIsLoggedWhateverTheSwitch)
{
    makeLog();
    addProject(1, QStringLiteral("Show"));
    addProject(2, QStringLiteral("Show"));
    auto history = VellActiveRecord::makeWithDatabasePath<History>(path);
    history->upgradeAllData();
    exec(QStringLiteral("INSERT INTO projects (pk, production, project_name, project_uuid, projectAbbrev) VALUES (9, "
                        "'Show', 'SHOW', 'P-9', 'S')"));
    LogCapture log;
    EXPECT_TRUE(history->needsDataUpgrade());
    EXPECT_TRUE(log.contains(QStringLiteral("upgrade to de-dupe projects with identical names")));
}

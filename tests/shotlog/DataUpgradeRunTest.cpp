// Old-layout companion files brought up to date by the record classes'
// upgrades, run in the order the data upgrade runs them: the values after
// the upgrade, every test answering NO afterwards, and a second run leaving
// the file exactly as the first left it.

#include "CompanionLogBuilder.h"
#include "History.h"
#include "HistoryFields.h"
#include "Projects.h"
#include "ScriptCameraData.h"
#include "ShotLogTestApp.h"
#include "ShotNotes.h"
#include "SoundChannels.h"
#include "TextFields.h"
#include "UpgradeTestSupport.h"
#include "VellDAO.h"

#include <gtest/gtest.h>

#include <QFile>

using UpgradeTestSupport::createStatementBefore;

namespace {

const QString kNoBreak = QString(QChar(0x00A0));

// A companion file: a copy of the default database (slate fields, catalogue
// and filename styles as shipped), then the case's statements.
QString companionFile(const QStringList& statements)
{
    const QString path = TestEnvironment::makeTempFolder(QStringLiteral("companion")) + QStringLiteral("/userdata.sql");
    const QString defaults = VellDAO::fullyQualifiedPathForDatabaseInBundle(QLatin1String(VellDAO::kMainDatabaseName));
    EXPECT_TRUE(QFile::copy(defaults, path));
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    SqlFile file(path);
    for (const QString& sql : statements)
        EXPECT_TRUE(file.exec(sql)) << sql.toStdString();
    return path;
}

// Each test of the file, by class.
QStringList classesThatNeedAnUpgrade(const QString& path)
{
    QStringList needing;
    if (VellActiveRecord::makeWithDatabasePath<TextFields>(path)->needsDataUpgrade())
        needing << QStringLiteral("TextFields");
    if (VellActiveRecord::makeWithDatabasePath<HistoryFields>(path)->needsDataUpgrade())
        needing << QStringLiteral("HistoryFields");
    if (VellActiveRecord::makeWithDatabasePath<Projects>(path)->needsDataUpgrade())
        needing << QStringLiteral("Projects");
    if (VellActiveRecord::makeWithDatabasePath<History>(path)->needsDataUpgrade())
        needing << QStringLiteral("History");
    if (VellActiveRecord::makeWithDatabasePath<ShotNotes>(path)->needsDataUpgrade())
        needing << QStringLiteral("ShotNotes");
    if (VellActiveRecord::makeWithDatabasePath<SoundChannels>(path)->needsDataUpgrade())
        needing << QStringLiteral("SoundChannels");
    if (VellActiveRecord::makeWithDatabasePath<ScriptCameraData>(path)->needsDataUpgrade())
        needing << QStringLiteral("ScriptCameraData");
    return needing;
}

// The record classes' upgrades in the data upgrade's order, each run when
// its class asks for it.
void upgradeFile(const QString& path)
{
    auto textFields = VellActiveRecord::makeWithDatabasePath<TextFields>(path);
    auto projects = VellActiveRecord::makeWithDatabasePath<Projects>(path);
    auto history = VellActiveRecord::makeWithDatabasePath<History>(path);
    auto catalogue = VellActiveRecord::makeWithDatabasePath<HistoryFields>(path);
    auto notes = VellActiveRecord::makeWithDatabasePath<ShotNotes>(path);
    if (textFields->needsDataUpgrade())
        textFields->upgradeAllData();
    if (projects->needsDataUpgrade())
        projects->upgradeAllData();
    if (catalogue->needsDataUpgrade())
        catalogue->upgradeAllData();
    if (history->needsDataUpgrade())
        history->upgradeAllData();
    else
        history->updateAllTrackCounts();
    if (notes->needsDataUpgrade())
        notes->upgradeAllData();
    if (auto channels = VellActiveRecord::makeWithDatabasePath<SoundChannels>(path); channels->needsDataUpgrade())
        channels->upgradeAllData();
    if (auto cameras = VellActiveRecord::makeWithDatabasePath<ScriptCameraData>(path); cameras->needsDataUpgrade())
        cameras->upgradeAllData();
    notes->refreshMarkerNumbers();
    if (textFields->textForFieldNamed(QStringLiteral("Production")).isEmpty())
        textFields->saveTextForFieldNamed(history->mostRecentProjectName(), QStringLiteral("Production"));
    history->vacuum();
}

// Schema and every row of every table, in a fixed order.
QStringList dump(const QString& path)
{
    SqlFile file(path);
    QStringList lines = file.column(QStringLiteral("SELECT type || ' ' || name || ': ' || ifnull(sql, '') FROM "
                                                   "sqlite_master ORDER BY type, name"));
    for (const QString& table :
         file.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        QStringList quoted;
        for (const QString& column : file.columnNames(table))
            quoted << QStringLiteral("quote(`%1`)").arg(column);
        const QString order = table == QLatin1String("sqlite_sequence") ? QStringLiteral("name") : QStringLiteral("rowid");
        for (const QString& row : file.column(
                 QStringLiteral("SELECT %1 FROM `%2` ORDER BY %3").arg(quoted.join(QStringLiteral(" || ',' || ")), table, order)))
            lines << table + QStringLiteral(": ") + row;
    }
    return lines;
}

// A current take of the project with every identity set.
QString takeRow(qint64 pk, qint64 project)
{
    return QStringLiteral("INSERT INTO shots (pk, project_id, project_uuid, shot_uuid, mastershot_id, mastershot_uuid, "
                          "unit, dateCreated, timecodeIn, notesCount, pictureFilename, soundFile1, soundFile2) VALUES "
                          "(%1, %2, 'P-%2', 'T-%1', 0, '', '1', 1773486000, '10:00:00:00', 0, '', '', '')")
        .arg(pk)
        .arg(project);
}

struct Check {
    const char* query;
    QString expected;
};

struct Case {
    const char* name;
    QStringList setup;
    QList<Check> checks;
};

} // namespace

TEST(DataUpgradeRun, OldLayoutFilesComeUpToDateInOneRun)
{
    ShotLogTestApp app;
    const QString oldProjects =
        createStatementBefore(Projects::createTableStatement(QStringLiteral("projects")), QStringLiteral("timecodeFontName"));
    const QString oldShots = createStatementBefore(Shots::createTableStatement(QStringLiteral("shots")), QStringLiteral("resolution"));
    const QString oldNotes = createStatementBefore(ShotNotes::createTableStatement(), QStringLiteral("kind"));
    const QString harbour = QStringLiteral("INSERT INTO projects (pk, production, project_name, project_uuid, projectAbbrev) "
                                           "VALUES (1, 'Harbour', 'HARBOUR', 'P-1', 'HB')");

    const Case cases[] = {
        {"start moments: not set, counted from 2001, already counted from 1970",
         {harbour, takeRow(1, 1), QStringLiteral("UPDATE shots SET dateCreated = 0 WHERE pk = 1"), takeRow(2, 1),
          QStringLiteral("UPDATE shots SET dateCreated = 400000000, dateOut = 1378307260, duration = 5 WHERE pk = 2"),
          takeRow(3, 1),
          QStringLiteral("UPDATE shots SET dateCreated = 1000000000, dateOut = 1000000030, duration = 30 WHERE pk = 3"),
          takeRow(4, 1)},
         {{"SELECT group_concat(printf('%.0f/%.0f', dateCreated, ifnull(duration, 0)), ' ') FROM (SELECT * FROM shots "
           "ORDER BY pk)",
           QStringLiteral("0/0 1378307200/60 1000000000/30 1773486000/0")}}},

        {"productions without a name, of one name, and with no-break spaces",
         {QStringLiteral("INSERT INTO projects (pk, production, project_name, project_uuid) VALUES (1, '', '', 'P-1'), "
                         "(2, NULL, NULL, 'P-2'), (3, 'Show', 'SHOW', 'P-3'), (4, 'show', 'SHOW', 'P-4'), "
                         "(5, 'Mark%1Show', 'MARK%1SHOW', 'P-5'), (6, 'mark show', 'MARK SHOW', 'P-6')")
              .arg(kNoBreak),
          takeRow(1, 1), takeRow(2, 3), takeRow(3, 4), takeRow(4, 5), takeRow(5, 5), takeRow(6, 6), takeRow(7, 0)},
         {{"SELECT group_concat(pk || '|' || production || '|' || project_name || '|' || projectAbbrev, ' / ') FROM "
           "(SELECT * FROM projects ORDER BY pk)",
           QStringLiteral("1|Production|PRODUCTION|Production / 3|Show|SHOW|Show / 5|Mark Show|MARK SHOW|MarkShow / "
                          "6|Mark Show (2)|MARK SHOW (2)|MS2 / 7|Recovered|RECOVERED|Recovered")},
          {"SELECT group_concat(pk || ':' || project_id, ' ') FROM (SELECT * FROM shots ORDER BY pk)",
           QStringLiteral("1:1 2:3 3:3 4:5 5:5 6:6 7:7")},
          {"SELECT count(*) FROM shots s JOIN projects p ON p.pk = s.project_id AND p.project_uuid = s.project_uuid",
           QStringLiteral("7")}}},

        {"a composed file name on one camera only",
         {harbour, takeRow(1, 1),
          QStringLiteral("UPDATE textfields SET input_style = 'F_Sequential', fieldsubtext = 'B:042', fieldtext = 'B042' "
                         "WHERE name = 'MultiFile02'"),
          QStringLiteral("UPDATE textfields SET input_style = '123', fieldtext = 'old' WHERE name = 'MultiFile01'"),
          QStringLiteral("UPDATE textfields SET input_style = '1' WHERE name = 'MultiCam01'")},
         {{"SELECT group_concat(name || '=' || input_style || '|' || fieldsubtext || '|' || fieldtext, ' ') FROM "
           "(SELECT * FROM textfields WHERE name IN ('MultiFile01', 'MultiFile02', 'MultiFile03') ORDER BY name)",
           QStringLiteral("MultiFile01=F_Sequential|A:001|A001 MultiFile02=F_Sequential|B:042|B042 MultiFile03=ABC||")}}},

        {"the oldest project, take and note tables",
         {QStringLiteral("DROP TABLE projects"), oldProjects, QStringLiteral("DROP TABLE shots"), oldShots,
          QStringLiteral("DROP TABLE shotnotes"), oldNotes,
          QStringLiteral("INSERT INTO projects (pk, production, episode) VALUES (1, 'Lord of the Rings', '')"),
          QStringLiteral("INSERT INTO shots (pk, project_id, dateCreated, timecodeIn, dropFrame, nightIndicator, "
                         "interiorIndicator, exteriorIndicator, soundIndicator, pictureFilename, notesCount) VALUES "
                         "(1, 1, 400000000, '01020304', 1, 1, 1, 0, 1, 'ee', 0), (2, 1, 0, '10:00:00:00', 0, 0, 0, 1, "
                         "0, 'A001', 0)"),
          QStringLiteral("INSERT INTO shotnotes (history_id, note) VALUES (1, 'boom'), (9, 'lost'), (2, '')")},
         {{"SELECT count(*) FROM pragma_table_info('shots')", QString::number(Shots::kColumnCount)},
          {"SELECT count(*) FROM pragma_table_info('projects')", QString::number(Projects::kColumnCount)},
          {"SELECT group_concat(printf('%.0f', dateCreated) || '|' || timecodeIn || '|' || shotIndicators || '|' || "
           "pictureFilename || '|' || unit || '|' || notesCount || '|' || length(shot_uuid) || '|' || (project_uuid = "
           "(SELECT project_uuid FROM projects)), ' ') FROM (SELECT * FROM shots ORDER BY pk)",
           QStringLiteral("1378307200|01:02:03;04|259||1|1|36|1 0|10:00:00:00|4|A001|1|0|36|1")},
          {"SELECT projectAbbrev || '|' || project_name || '|' || length(project_uuid) FROM projects",
           QStringLiteral("LOTR|LORD OF THE RINGS|36")},
          {"SELECT group_concat(history_id || '|' || kind || '|' || (n.shot_uuid = ifnull(s.shot_uuid, 'orphan')) || '|' "
           "|| n.note, ' ') FROM (SELECT * FROM shotnotes ORDER BY pk) n LEFT JOIN shots s ON s.pk = n.history_id",
           QStringLiteral("1|text|1|boom 9|text|1|lost")}}},

        {"repeated take identities",
         {harbour, takeRow(1, 1), takeRow(2, 1), takeRow(3, 1), QStringLiteral("UPDATE shots SET shot_uuid = 'DUP'"),
          QStringLiteral("INSERT INTO shotnotes (history_id, shot_uuid, note, note_uuid, kind, colorName, gmtInfo) "
                         "VALUES (2, 'DUP', 'on two', 'N-1', 'text', 'FFF798', '')")},
         {{"SELECT count(DISTINCT shot_uuid) || '|' || min(length(shot_uuid)) FROM shots", QStringLiteral("3|36")},
          {"SELECT n.shot_uuid = s.shot_uuid FROM shotnotes n JOIN shots s ON s.pk = n.history_id",
           QStringLiteral("1")}}},
    };

    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = companionFile(row.setup);
        ASSERT_FALSE(classesThatNeedAnUpgrade(path).isEmpty());
        upgradeFile(path);
        SqlFile file(path);
        for (const Check& check : row.checks) {
            SCOPED_TRACE(check.query);
            EXPECT_EQ(file.value(QString::fromUtf8(check.query)), check.expected);
        }
        EXPECT_EQ(classesThatNeedAnUpgrade(path), QStringList());

        const QStringList once = dump(path);
        upgradeFile(path);
        const QStringList twice = dump(path);
        EXPECT_EQ(twice, once);
    }
}

TEST(DataUpgradeRun, ACurrentFileNeedsNothing)
{
    // The shipped database, and one with a current project and take, must
    // not start an upgrade at every launch.
    ShotLogTestApp app;
    const QStringList current = {
        QStringLiteral("INSERT INTO projects (pk, production, project_name, project_uuid, projectAbbrev) VALUES (1, "
                       "'Harbour', 'HARBOUR', 'P-1', 'HB')"),
        takeRow(1, 1),
    };
    for (const QStringList& setup : {QStringList(), current}) {
        SCOPED_TRACE(setup.join(QLatin1Char(';')).toStdString());
        const QString path = companionFile(setup);
        EXPECT_EQ(classesThatNeedAnUpgrade(path), QStringList());
    }
}

TEST(DataUpgradeRun, TheStandardCompanionLogKeepsEveryTakeAndNote)
{
    // The standard log (no-break-space names, a master with camera takes,
    // timed list notes, a note whose take is not in the file) in a file
    // that otherwise holds the shipped tables.
    ShotLogTestApp app;
    const QString logPath = TestEnvironment::makeTempFolder(QStringLiteral("log")) + QStringLiteral("/log.cvlog");
    ASSERT_TRUE(CompanionLogBuilder::twoProductions().writeTo(logPath));
    QStringList copyRows{QStringLiteral("ATTACH DATABASE '%1' AS log").arg(logPath)};
    for (const char* table : {"projects", "shots", "shotnotes"})
        copyRows << QStringLiteral("INSERT INTO main.%1 SELECT * FROM log.%1").arg(QLatin1String(table));
    copyRows << QStringLiteral("DETACH DATABASE log");
    const QString path = companionFile(copyRows);

    const char* const takesQuery =
        "SELECT group_concat(shot_uuid || '|' || scene || '|' || take || '|' || timecodeIn || '|' || "
        "printf('%.0f', dateCreated) || '|' || mastershot_uuid, ' ') FROM (SELECT * FROM shots ORDER BY pk)";
    const char* const notesQuery =
        "SELECT group_concat(note_uuid || '|' || kind || '|' || note || '|' || timecode || '|' || timecodeOut, ' ') "
        "FROM (SELECT * FROM shotnotes ORDER BY pk)";
    SqlFile file(path);
    const QString takesBefore = file.value(QString::fromLatin1(takesQuery));
    const QString notesBefore = file.value(QString::fromLatin1(notesQuery));
    ASSERT_FALSE(takesBefore.isEmpty());

    upgradeFile(path);
    EXPECT_EQ(classesThatNeedAnUpgrade(path), QStringList());
    EXPECT_EQ(file.value(QString::fromLatin1(takesQuery)), takesBefore);
    EXPECT_EQ(file.value(QString::fromLatin1(notesQuery)), notesBefore);
    // Names cleaned of their no-break spaces, each with an abbreviation;
    // the note whose take is not in the file keeps the take's identity,
    // so a later import of that take finds it.
    EXPECT_EQ(file.value(QStringLiteral("SELECT group_concat(production || '|' || projectAbbrev, ' / ') FROM (SELECT * "
                                        "FROM projects ORDER BY pk)")),
              QStringLiteral("Harbour Lights|HarbourLight / Night Market|NightMarket"));
    EXPECT_EQ(file.value(QStringLiteral("SELECT shot_uuid FROM shotnotes WHERE note_uuid = '%1'")
                             .arg(QLatin1String(CompanionLogBuilder::kNoteWithoutTake))),
              QLatin1String(CompanionLogBuilder::kMissingTake));

    const QStringList once = dump(path);
    upgradeFile(path);
    EXPECT_EQ(dump(path), once);
}

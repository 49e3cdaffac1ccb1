// Backup folders and restores: the settings that travel, the folder that is
// written, a round trip through the whole application (offscreen, on a
// virtual clock) and a table of damaged backups that must change nothing.

#include "BackupFolder.h"
#include "BackupRestore.h"
#include "DatabaseFixtures.h"
#include "HistoryUtilsFiles.h"
#include "LocalizedStrings.h"
#include "MainViewTestSupport.h"
#include "PlistFile.h"
#include "Projects.h"
#include "ShotNotes.h"
#include "Shots.h"
#include "TestEnvironment.h"
#include "UserDefaults.h"
#include "VellDAO.h"
#include "WindowDimmer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {

const QString kMainName = QStringLiteral("divorore_zuza.zud");

QString mainDatabase()
{
    return QDir(HistoryUtils::dataFolderPath()).filePath(kMainName);
}

// Every row of every table of a database, as text: what a restore must bring
// back. The matches are rebuilt at every reload, under new keys: they count
// by their content.
QStringList everyRow(const QString& path)
{
    VellDAO dao;
    if (!dao.openOutsideDatabaseAtPath(path))
        return {QStringLiteral("<does not open>")};
    dao.doQueryAndFetchResultsAs(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY name"),
                                 ResultSingleColumnValues);
    const QVariantList tables = dao.theResults();
    QStringList rows;
    for (const QVariant& table : tables) {
        dao.doQueryAndFetchResultsAs(QStringLiteral("SELECT * FROM `%1` ORDER BY rowid").arg(table.toString()), ResultRowsAsArrays);
        for (const QVariant& row : std::as_const(dao.theResults())) {
            QStringList cells;
            for (const QVariant& cell : row.toList())
                cells << cell.toString();
            if (table.toString() == QLatin1String("clip_log_matches"))
                cells.removeFirst();
            rows << table.toString() + QStringLiteral(": ") + cells.join(u'|');
        }
    }
    dao.closeDatabase();
    return rows;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs statements on a database file of a backup, as another program would.
void execOnFile(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Rebuilds a table of a database file with only the columns an older
// version of the application had: the current ones less those the
// structure upgrade adds.
void reduceToOldestLayout(const QString& path, const QString& table, const QString& createStatement,
                          const QList<QStringList>& laterPairs)
{
    QStringList later;
    for (const QStringList& pair : laterPairs)
        later << pair.first();
    const qsizetype open = createStatement.indexOf(QLatin1Char('('));
    QStringList definitions;
    QStringList columns;
    for (const QString& definition : createStatement.mid(open + 1, createStatement.lastIndexOf(QLatin1Char(')')) - open - 1)
                                         .split(QLatin1Char(','))) {
        const QString column = definition.trimmed().section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('`'));
        if (!later.contains(column)) {
            definitions << definition;
            columns << column;
        }
    }
    execOnFile(path, QStringLiteral("CREATE TABLE `old_%1` (%2); INSERT INTO `old_%1` (%3) SELECT %3 FROM `%1`; "
                                    "DROP TABLE `%1`; ALTER TABLE `old_%1` RENAME TO `%1`;")
                         .arg(table, definitions.join(QLatin1Char(',')), columns.join(QStringLiteral(", "))));
}

// Hidden staging or set-aside folders left in the data folder.
QStringList hiddenLeftovers()
{
    return QDir(HistoryUtils::dataFolderPath()).entryList({QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST(BackupSettingsTest, WhatTravelsInABackup)
{
    const QVariantMap domain{{QStringLiteral("currentProject"), QStringLiteral("Pilot")},
                             {QStringLiteral("watchFolderPath"), QStringLiteral("/home/ann/watch")},
                             {QStringLiteral("cvcUserAccount"), QStringLiteral("ann@example.com")},
                             {QStringLiteral("cvcToken"), QStringLiteral("secret")},
                             {QStringLiteral("cvcTokenExpirationTime"), 800000000.0},
                             {QStringLiteral("autoUpdateCheckInterval"), 86400}};
    const struct {
        const char* name;
        BackupFolder::Purpose purpose;
        QStringList keys;
    } cases[] = {
        {"a normal backup", BackupFolder::Purpose::Backup, {QStringLiteral("currentProject")}},
        {"a problem report", BackupFolder::Purpose::ProblemReport,
         {QStringLiteral("autoUpdateCheckInterval"), QStringLiteral("currentProject"), QStringLiteral("cvcUserAccount"),
          QStringLiteral("watchFolderPath")}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BackupFolder::filteredSettings(domain, row.purpose).keys(), row.keys);
    }
}

TEST(BackupLayoutTest, ATableReadsAsTheApplicationReadsItAfterTheUpgrade)
{
    const QStringList read{QStringLiteral("pk"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                           QStringLiteral("d")};
    const QStringList later{QStringLiteral("c"), QStringLiteral("d")};
    const struct {
        const char* name;
        QStringList stored;
        bool reads;
    } cases[] = {
        {"the current layout", read, true},
        {"an older one, to which the upgrade adds c and d", {QStringLiteral("pk"), QStringLiteral("a"), QStringLiteral("b")}, true},
        {"names in another case", {QStringLiteral("PK"), QStringLiteral("A"), QStringLiteral("B")}, true},
        {"a newer one, with a column after those read", read + QStringList{QStringLiteral("e")}, true},
        {"the key alone", {QStringLiteral("pk")}, false},
        {"a column the upgrade does not add is missing", {QStringLiteral("pk"), QStringLiteral("b")}, false},
        {"the columns in another order", {QStringLiteral("pk"), QStringLiteral("b"), QStringLiteral("a")}, false},
        {"a later column without the one before it, which the upgrade would add after it",
         {QStringLiteral("pk"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}, false},
        {"a foreign column among those read",
         {QStringLiteral("pk"), QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("b")}, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BackupRestore::layoutProblem(row.stored, read, later).isEmpty(), row.reads)
            << BackupRestore::layoutProblem(row.stored, read, later).toStdString();
    }
}

TEST(BackupNameTest, ProjectAndDay)
{
    const double day = double(QDateTime(QDate(2026, 12, 15), QTime(15, 30)).toSecsSinceEpoch());
    EXPECT_EQ(MainViewController::proposedBackupName(QStringLiteral("Pilot"), day), QStringLiteral("Pilot 2026-12-15"));
}

TEST(BackupFolderTest, SavingIntoAnExistingBackupKeepsItsOtherItems)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("backup"));
    const QString database = folder + QStringLiteral("/source.sqlite");
    DatabaseFixtures::makeDatabase(database, "CREATE TABLE shots(pk); INSERT INTO shots VALUES (7);");
    const QString imports = folder + QStringLiteral("/FCPX Import");
    writeFile(imports + QStringLiteral("/Day 1.fcpxml"), "<fcpxml/>");
    const QString backup = folder + QStringLiteral("/Pilot.qzbak");
    writeFile(backup + QStringLiteral("/notes.txt"), "mine");
    writeFile(backup + QStringLiteral("/Vividodi.plist"), "old");
    writeFile(backup + QStringLiteral("/Old Day.fcpxml"), "<fcpxml/>");

    QString error;
    ASSERT_TRUE(BackupFolder::write(backup, {database, imports, {{QStringLiteral("a"), 1}}}, BackupFolder::Purpose::Backup, &error))
        << error.toStdString();
    QStringList names = QDir(backup).entryList(QDir::Files);
    QStringList expected{QStringLiteral("Day 1.fcpxml"), kMainName, QStringLiteral("Old Day.fcpxml"),
                         QStringLiteral("Vividodi.plist"), QStringLiteral("notes.txt")};
    names.sort();
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_EQ(readFile(backup + QStringLiteral("/notes.txt")), "mine");
    EXPECT_EQ(PlistFile::read(backup + QStringLiteral("/Vividodi.plist")).toMap(), (QVariantMap{{QStringLiteral("a"), 1}}));
    EXPECT_EQ(everyRow(backup + QLatin1Char('/') + kMainName), QStringList{QStringLiteral("shots: 7")});
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3)
        << "no staging folder is left beside the backup";

    // A backup that cannot be written leaves the old one as it was.
    EXPECT_FALSE(BackupFolder::write(backup, {folder + QStringLiteral("/none.sqlite"), imports, {}},
                                     BackupFolder::Purpose::Backup, &error));
    QStringList after = QDir(backup).entryList(QDir::Files);
    after.sort();
    EXPECT_EQ(after, names);
}

// The whole application: the small store of the main view's tests, saved,
// changed, restored.
class BackupRestoreTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        resetSettings();
        launch();
        fillSmallStore();
        // The small store is written as an older version would; brought up
        // to date here, so that restoring it needs no upgrade.
        bringStoreUpToDate();
        writeFile(HistoryUtils::fcpxImportFolderPath() + QStringLiteral("/Day 1.fcpxml"), "<fcpxml version=\"1.9\"/>");
        prefs().setStringForKey(QStringLiteral("/home/ann/watch"), QStringLiteral("watchFolderPath"));
        prefs().setStringForKey(QStringLiteral("Harbour"), QStringLiteral("currentProject"));
        view().rebuildChoicesAndReloadData();
        m_backup = TestEnvironment::makeTempFolder(QStringLiteral("backups")) + QStringLiteral("/Harbour 2026-03-14.qzbak");
    }

    void save()
    {
        view().doActionNamedWithObject(QStringLiteral("saveBackupToFilePath"), m_backup);
        harness.clock().advance(0.25);
        ASSERT_EQ(app().myAlert(), nullptr) << app().myAlert()->message.toStdString();
        ASSERT_FALSE(harness.app().mainWindowHasSheet());
    }

    void bringStoreUpToDate()
    {
        if (view().testAndUpgradeDatabaseAtPath(QString()))
            harness.clock().runUntilIdle();
        ASSERT_FALSE(app().mainWindowHasSheet());
    }

    // The confirmation, answered with Restore, and the restore.
    void restore(const QString& path)
    {
        view().doActionNamedWithObject(QStringLiteral("confirmRestoreFromFilePath"), path);
        harness.clock().advance(0.25);
        ASSERT_NE(app().myAlert(), nullptr);
        EXPECT_EQ(app().myAlert()->title, NSLocalizedString(QStringLiteral("RestoreFromBackup")) + QLatin1Char('?'));
        harness.alerts().press(NSLocalizedString(QStringLiteral("Restore")));
        harness.clock().advance(0.25);
    }

    // The data the user would lose: a new take, a deleted note, another
    // imported document, another setting.
    void changeEverything()
    {
        sql(QStringLiteral("INSERT INTO shots (pk, project_id, cam, pictureFilename, fps, dateCreated) VALUES (9, 2, 'C', 'C1', '25', 0)"));
        sql(QStringLiteral("DELETE FROM shotnotes WHERE pk = 1"));
        QFile::remove(HistoryUtils::fcpxImportFolderPath() + QStringLiteral("/Day 1.fcpxml"));
        writeFile(HistoryUtils::fcpxImportFolderPath() + QStringLiteral("/Day 2.fcpxml"), "<fcpxml/>");
        // A folder that exists: a restore that ends in the data upgrade
        // starts watching it again, and a missing one would be reported.
        m_otherWatchFolder = TestEnvironment::makeTempFolder(QStringLiteral("other-watch"));
        prefs().setStringForKey(m_otherWatchFolder, QStringLiteral("watchFolderPath"));
        view().rebuildChoicesAndReloadData();
        const int zephyr = outlets().projectChoiceBtn->findText(QStringLiteral("Zephyr"));
        ASSERT_GE(zephyr, 0);
        choose(outlets().projectChoiceBtn, zephyr);
    }

    QString m_backup;
    QString m_otherWatchFolder;
};

TEST_F(BackupRestoreTest, RoundTripBringsBackEveryTableTheImportsAndTheSelection)
{
    // The last change sits in the write-ahead log when the backup is made:
    // a connection of our own keeps the log from being folded in.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(mainDatabase().toUtf8().constData(), &reader), SQLITE_OK);
    sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM shots;", nullptr, nullptr, nullptr);
    sql(QStringLiteral("UPDATE shots SET cam = 'Z' WHERE pk = 1"));
    ASSERT_GT(QFileInfo(mainDatabase() + QStringLiteral("-wal")).size(), 0);
    const QStringList saved = everyRow(mainDatabase());

    save();
    EXPECT_EQ(everyRow(m_backup + QLatin1Char('/') + kMainName), saved) << "the change still in the log is in the backup";
    sqlite3_exec(reader, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_FALSE(PlistFile::read(m_backup + QStringLiteral("/Vividodi.plist")).toMap().contains(QStringLiteral("watchFolderPath")));

    changeEverything();
    ASSERT_NE(everyRow(mainDatabase()), saved);
    restore(m_backup);

    EXPECT_EQ(app().myAlert(), nullptr);
    EXPECT_EQ(everyRow(mainDatabase()), saved);
    EXPECT_EQ(QDir(HistoryUtils::fcpxImportFolderPath()).entryList(QDir::Files), QStringList{QStringLiteral("Day 1.fcpxml")});
    EXPECT_EQ(prefs().stringForKey(QStringLiteral("watchFolderPath")), m_otherWatchFolder) << "this machine's own";
    EXPECT_EQ(view().currentProjectTitle(), QStringLiteral("Harbour")) << "the backup's selection";
    EXPECT_FALSE(app().restoringFromBackup());
    EXPECT_FALSE(app().mainWindowHasSheet());
    EXPECT_FALSE(app().windowDimmer().isDimmed());
    EXPECT_TRUE(hiddenLeftovers().isEmpty()) << hiddenLeftovers().join(u' ').toStdString();
    // The application works on the restored file.
    EXPECT_EQ(logOrder().size(), logs().rowCount());
    EXPECT_GT(logs().rowCount(), 0);
}

TEST_F(BackupRestoreTest, AnOlderBackupIsUpgradedAndTheSelectionComesBack)
{
    fillSmallStore(); // as an older version wrote it
    prefs().setStringForKey(QStringLiteral("Harbour"), QStringLiteral("currentProject"));
    save();
    changeEverything();
    ASSERT_EQ(view().currentProjectTitle(), QStringLiteral("Zephyr"));
    restore(m_backup);
    EXPECT_TRUE(app().restoringFromBackup()) << "the upgrade runs under its progress sheet";
    EXPECT_TRUE(app().mainWindowHasSheet());
    harness.clock().runUntilIdle();
    EXPECT_FALSE(app().restoringFromBackup());
    EXPECT_FALSE(app().mainWindowHasSheet());
    EXPECT_FALSE(app().windowDimmer().isDimmed());
    EXPECT_EQ(view().currentProjectTitle(), QStringLiteral("Harbour"));
    EXPECT_FALSE(view().testAndUpgradeDatabaseAtPath(QString())) << "nothing left to upgrade";
}

TEST_F(BackupRestoreTest, ABackupWithTheTablesOfAnOlderVersionIsUpgradedAndKeepsItsRows)
{
    save();
    const QString database = m_backup + QLatin1Char('/') + kMainName;
    const QStringList saved = everyRow(database);
    reduceToOldestLayout(database, QStringLiteral("shots"), Shots::createTableStatement(QStringLiteral("shots")),
                         Shots::laterColumnPairs());
    reduceToOldestLayout(database, QStringLiteral("shotnotes"), ShotNotes::createTableStatement(), ShotNotes::laterColumnPairs());
    reduceToOldestLayout(database, QStringLiteral("projects"), Projects::createTableStatement(QStringLiteral("projects")),
                         Projects::laterColumnPairs());
    changeEverything();

    restore(m_backup);
    EXPECT_TRUE(app().restoringFromBackup()) << "the upgrade runs under its progress sheet";
    harness.clock().runUntilIdle();
    EXPECT_EQ(app().myAlert(), nullptr);
    EXPECT_FALSE(app().restoringFromBackup());
    EXPECT_FALSE(app().windowDimmer().isDimmed());
    EXPECT_EQ(view().currentProjectTitle(), QStringLiteral("Harbour"));
    // Every table has its current columns again, and every take, note and
    // project its values where the older version had columns for them.
    VellDAO dao;
    ASSERT_TRUE(dao.openOutsideDatabaseAtPath(mainDatabase()));
    for (const auto& [table, columns] : {std::pair{"shots", Shots::kColumnCount}, std::pair{"shotnotes", ShotNotes::kColumnCount},
                                         std::pair{"projects", Projects::kColumnCount}}) {
        dao.doQueryAndFetchResultsAs(QStringLiteral("SELECT count(*) FROM pragma_table_info('%1')").arg(QLatin1String(table)),
                                     ResultSingleColumnValues);
        EXPECT_EQ(dao.theResults().value(0).toInt(), columns) << table;
    }
    dao.doQueryAndFetchResultsAs(QStringLiteral("SELECT pk || ' ' || cam || ' ' || timecodeIn FROM shots ORDER BY pk"),
                                 ResultSingleColumnValues);
    EXPECT_EQ(dao.theResults().size(), saved.filter(QRegularExpression(QStringLiteral("^shots: "))).size());
    EXPECT_EQ(dao.theResults().value(0).toString(), QStringLiteral("1 A 10:00:00:00"));
    dao.doQueryAndFetchResultsAs(QStringLiteral("SELECT note FROM shotnotes WHERE pk = 1"), ResultSingleColumnValues);
    EXPECT_EQ(dao.theResults().value(0).toString(), QStringLiteral("Boom\nin shot"));
    dao.closeDatabase();
    EXPECT_FALSE(view().testAndUpgradeDatabaseAtPath(QString())) << "nothing left to upgrade";
}

TEST_F(BackupRestoreTest, DamagedBackupsChangeNothing)
{
    save();
    const QString backups = QFileInfo(m_backup).absolutePath();
    const auto variant = [&](const QString& name, const std::function<void(const QString&)>& damage) {
        const QString copy = backups + QLatin1Char('/') + name;
        QString error;
        EXPECT_TRUE(HistoryUtils::copyItemAtPathToDestPath(m_backup, copy, &error)) << error.toStdString();
        damage(copy);
        return copy;
    };
    const QString outside = TestEnvironment::makeTempFolder(QStringLiteral("outside"));
    writeFile(outside + QStringLiteral("/secret.fcpxml"), "<fcpxml/>");

    const struct {
        const char* name;
        QString path;
        const char* told;
        const char* named = ""; // what the message names
    } cases[] = {
        {"no database", variant(QStringLiteral("a.qzbak"), [](const QString& p) { QFile::remove(p + QLatin1Char('/') + kMainName); }),
         "BackupMissingDatabase"},
        {"a truncated database",
         variant(QStringLiteral("b.qzbak"), [](const QString& p) { QFile(p + QLatin1Char('/') + kMainName).resize(20000); }),
         "BackupDamagedDatabase"},
        {"a link pointing outside",
         variant(QStringLiteral("c.qzbak"),
                 [&](const QString& p) { QFile::link(outside + QStringLiteral("/secret.fcpxml"), p + QStringLiteral("/Secret.fcpxml")); }),
         "BackupHasLink"},
        {"a foreign .qzbak",
         variant(QStringLiteral("d.qzbak"),
                 [](const QString& p) {
                     QFile::remove(p + QLatin1Char('/') + kMainName);
                     DatabaseFixtures::makeDatabase(p + QLatin1Char('/') + kMainName, "CREATE TABLE photos(id); INSERT INTO photos VALUES (1);");
                 }),
         "BackupForeignDatabase"},
        {"settings that are not a property list",
         variant(QStringLiteral("e.qzbak"), [](const QString& p) { writeFile(p + QStringLiteral("/Vividodi.plist"), "not a plist"); }),
         "BackupDamagedSettings"},
        // The next ordinary read of FCPXML would delete every take.
        {"a trigger that deletes the takes",
         variant(QStringLiteral("g.qzbak"),
                 [](const QString& p) {
                     execOnFile(p + QLatin1Char('/') + kMainName,
                                QStringLiteral("CREATE TRIGGER wipe AFTER INSERT ON clips BEGIN DELETE FROM shots; END"));
                 }),
         "BackupForeignSchema", "trigger “wipe”"},
        {"a view and a virtual table",
         variant(QStringLiteral("h.qzbak"),
                 [](const QString& p) {
                     execOnFile(p + QLatin1Char('/') + kMainName,
                                QStringLiteral("CREATE VIEW takes AS SELECT * FROM shots; CREATE VIRTUAL TABLE lookup USING rtree(id, x0, x1)"));
                 }),
         "BackupForeignSchema", "view “takes”"},
        {"takes and notes of one column each",
         variant(QStringLiteral("i.qzbak"),
                 [](const QString& p) {
                     execOnFile(p + QLatin1Char('/') + kMainName,
                                QStringLiteral("DROP TABLE shots; DROP TABLE shotnotes; CREATE TABLE shots (pk INTEGER PRIMARY KEY); "
                                               "CREATE TABLE shotnotes (pk INTEGER PRIMARY KEY); INSERT INTO shots VALUES (1)"));
                 }),
         "BackupForeignDatabase"},
        {"settings nested 100,000 levels deep",
         variant(QStringLiteral("j.qzbak"),
                 [](const QString& p) {
                     writeFile(p + QStringLiteral("/Vividodi.plist"),
                               "<plist version=\"1.0\"><dict><key>a</key>" + QByteArray("<array>").repeated(100'000)
                                   + QByteArray("</array>").repeated(100'000) + "</dict></plist>");
                 }),
         "BackupSettingsTooDeep"},
        {"empty settings",
         variant(QStringLiteral("l.qzbak"), [](const QString& p) { writeFile(p + QStringLiteral("/Vividodi.plist"), ""); }),
         "BackupDamagedSettings"},
        {"truncated settings",
         variant(QStringLiteral("m.qzbak"),
                 [](const QString& p) { QFile(p + QStringLiteral("/Vividodi.plist")).resize(QFileInfo(p + QStringLiteral("/Vividodi.plist")).size() / 2); }),
         "BackupDamagedSettings"},
        {"an empty database",
         variant(QStringLiteral("n.qzbak"), [](const QString& p) { writeFile(p + QLatin1Char('/') + kMainName, ""); }),
         "BackupForeignDatabase"},
        {"settings of 200 MB",
         variant(QStringLiteral("k.qzbak"),
                 [](const QString& p) { QFile(p + QStringLiteral("/Vividodi.plist")).resize(200 * 1024 * 1024); }),
         "BackupSettingsTooLarge"},
        {"not a folder", [&] {
             writeFile(backups + QStringLiteral("/f.qzbak"), "zip?");
             return backups + QStringLiteral("/f.qzbak");
         }(), "BackupNotFolder"},
    };
    changeEverything();
    const QStringList rows = everyRow(mainDatabase());
    const QVariantMap settings = prefs().store().persistentDomain();
    const QStringList imports = QDir(HistoryUtils::fcpxImportFolderPath()).entryList(QDir::Files);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        restore(row.path);
        ASSERT_NE(app().myAlert(), nullptr);
        EXPECT_EQ(app().myAlert()->title, NSLocalizedString(QStringLiteral("RestoreFailed")));
        EXPECT_TRUE(app().myAlert()->message.startsWith(NSLocalizedString(QString::fromLatin1(row.told)).section(QStringLiteral("%1"), 0, 0)))
            << app().myAlert()->message.toStdString();
        EXPECT_TRUE(app().myAlert()->message.contains(QString::fromUtf8(row.named))) << app().myAlert()->message.toStdString();
        ASSERT_TRUE(harness.alerts().answer(AlertPresenter::kFirstButtonResponse));
        EXPECT_EQ(everyRow(mainDatabase()), rows);
        EXPECT_EQ(prefs().store().persistentDomain(), settings);
        EXPECT_EQ(QDir(HistoryUtils::fcpxImportFolderPath()).entryList(QDir::Files), imports);
        EXPECT_FALSE(app().restoringFromBackup());
        EXPECT_FALSE(app().windowDimmer().isDimmed());
        EXPECT_TRUE(hiddenLeftovers().isEmpty()) << hiddenLeftovers().join(u' ').toStdString();
    }
}

TEST_F(BackupRestoreTest, TheCommandsAskWithTheirPanels)
{
    prefs().setCurrentProjectNameStr(QStringLiteral("Harbour"));
    ASSERT_TRUE(view().performMenuCommand(QStringLiteral("saveBackup")));
    const FakeFilePanels::Shown* panel = harness.panels().current();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->saveRequest.title, NSLocalizedString(QStringLiteral("SaveBackupFile")));
    EXPECT_EQ(panel->saveRequest.fileName,
              MainViewController::proposedBackupName(QStringLiteral("Harbour"), double(QDateTime::currentSecsSinceEpoch())));
    EXPECT_EQ(panel->saveRequest.fileTypes, QStringList{QStringLiteral("qzbak")});
    ASSERT_TRUE(harness.panels().choose(m_backup));
    harness.clock().advance(0.5);
    harness.clock().advance(0.25);
    EXPECT_TRUE(QFileInfo(m_backup + QLatin1Char('/') + kMainName).isFile());
    EXPECT_FALSE(app().windowDimmer().isDimmed());

    ASSERT_TRUE(view().performMenuCommand(QStringLiteral("restoreBackup")));
    panel = harness.panels().current();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->openRequest.message, NSLocalizedString(QStringLiteral("ChooseBackupFile")));
    ASSERT_TRUE(panel->openRequest.shouldEnablePath);
    EXPECT_TRUE(panel->openRequest.shouldEnablePath(m_backup));
    EXPECT_FALSE(panel->openRequest.shouldEnablePath(m_backup + QLatin1Char('/') + kMainName));
    ASSERT_TRUE(harness.panels().choose(m_backup));
    harness.clock().advance(0.5);
    harness.clock().advance(0.25);
    ASSERT_NE(app().myAlert(), nullptr);
    EXPECT_EQ(app().myAlert()->title, NSLocalizedString(QStringLiteral("RestoreFromBackup")) + QLatin1Char('?'));
    EXPECT_EQ(view().pathToBackupToRestore(), QFileInfo(m_backup).canonicalFilePath());
    ASSERT_TRUE(harness.alerts().press(NSLocalizedString(QStringLiteral("Cancel"))));
    EXPECT_FALSE(app().windowDimmer().isDimmed());
}

TEST_F(BackupRestoreTest, TheProblemReportsBackupKeepsThisMachinesKeys)
{
    app().bugReportWithDataMenuAction();
    const QString report = QDir(HistoryUtils::dataFolderPath()).filePath(QString::fromLatin1(BackupFolder::kProblemReportName));
    const QVariantMap settings = PlistFile::read(report + QStringLiteral("/Vividodi.plist")).toMap();
    EXPECT_EQ(settings.value(QStringLiteral("watchFolderPath")).toString(), QStringLiteral("/home/ann/watch"));
    EXPECT_FALSE(settings.contains(QStringLiteral("cvcToken")));
    EXPECT_EQ(everyRow(report + QLatin1Char('/') + kMainName), everyRow(mainDatabase()));
    EXPECT_FALSE(app().windowDimmer().isDimmed()) << "the window is left as it was";
}

TEST_F(BackupRestoreTest, ExtraItemsAreLeftOut)
{
    save();
    writeFile(m_backup + QStringLiteral("/.DS_Store"), "x");
    writeFile(m_backup + QStringLiteral("/ws-cv-0000.sql"), "not ours to restore");
    writeFile(m_backup + QStringLiteral("/Day 3.fcpxmld/Info.fcpxml"), "<fcpxml/>");
    changeEverything();
    restore(m_backup);
    EXPECT_EQ(app().myAlert(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(HistoryUtils::dataFolderPath() + QStringLiteral("/ws-cv-0000.sql")));
    EXPECT_FALSE(QFileInfo::exists(HistoryUtils::dataFolderPath() + QStringLiteral("/.DS_Store")));
    EXPECT_TRUE(QFileInfo(HistoryUtils::fcpxImportFolderPath() + QStringLiteral("/Day 3.fcpxmld/Info.fcpxml")).isFile())
        << "a bundle goes into FCPX Import";
}

} // namespace

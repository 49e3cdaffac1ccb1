// The companion-log road through the main view's dispatcher, on the running
// application with a fake open panel and alerts and the real chooser's
// controller: the private copy, the upgrade of an old log, the production
// chooser, the import with its summary and re-timing, and the files that
// cannot be read.

#include "AboutWindowController.h"
#include "ChoicesViewController.h"
#include "CompanionLogBuilder.h"
#include "DataUpgrader.h"
#include "RecordingDelegate.h"
#include "TextFields.h"
#include "UserDefaults.h"
#include "HistoryUtilsFiles.h"
#include "LocalizedStrings.h"
#include "SheetHost.h"
#include "WindowDimmer.h"
#include "MainViewTestSupport.h"
#include "ProgressViewController.h"
#include "TestEnvironment.h"
#include "VellDAO.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The log file and the files SQLite keeps beside it, as bytes.
QList<QByteArray> filesOf(const QString& path)
{
    return {bytesOf(path), bytesOf(path + QStringLiteral("-wal")), bytesOf(path + QStringLiteral("-shm")),
            bytesOf(path + QStringLiteral("-journal"))};
}

const QString kHarbourLights = QStringLiteral("Harbour Lights");

QStringList privateCopies()
{
    return QDir(HistoryUtils::dataFolderPath()).entryList({QStringLiteral("companion-import-*")}, QDir::Dirs);
}

} // namespace

class CompanionLogRoadTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        resetSettings();
        launch();
        clearStore();
        view().rebuildChoicesAndReloadData();
    }

    QString writeLog(const CompanionLogBuilder& log, const QString& name = QStringLiteral("day.cvlog"),
                     CompanionLogBuilder::Journal journal = CompanionLogBuilder::Journal::Rollback)
    {
        const QString path = TestEnvironment::makeTempFolder(QStringLiteral("logs")) + QLatin1Char('/') + name;
        EXPECT_TRUE(log.writeTo(path, journal));
        return path;
    }

    // The chooser's controller while its sheet is the one attached.
    ChoicesViewController* chooser()
    {
        QDialog* attached = app().sheetHost().attachedSheet();
        if (attached == nullptr || attached->objectName() != QLatin1String("ChoicesWindow"))
            return nullptr;
        return app().choicesViewController();
    }

    // Runs the clock in small steps until the condition holds (at most 10 s).
    template <class Condition>
    bool runUntil(Condition condition)
    {
        for (int step = 0; step < 100; ++step) {
            if (condition())
                return true;
            harness.clock().advance(0.1);
        }
        return condition();
    }

    // The panel's road up to the chooser; false when no chooser came.
    bool openThroughPanel(const QString& path)
    {
        EXPECT_TRUE(view().runCommand(QStringLiteral("logsImportFileBtnAction")));
        EXPECT_TRUE(harness.panels().choose(path));
        return runUntil([this] { return chooser() != nullptr || harness.alerts().current() != nullptr; })
            && chooser() != nullptr;
    }

    // Answers the chooser with exactly these productions and returns the
    // summary alert's message (the alert is answered).
    QString importChosen(const QStringList& names)
    {
        ChoicesViewController* choices = chooser();
        if (choices == nullptr)
            return QStringLiteral("<no chooser>");
        choices->checkNoneBtnAction();
        for (const QString& name : names)
            choices->choiceRowBtnAction(int(choices->valuesArray().indexOf(name)), true);
        choices->doneBtnAction();
        if (!runUntil([this] { return harness.alerts().current() != nullptr; }))
            return QStringLiteral("<no summary>");
        const QString message = harness.alerts().current()->content.message;
        m_summaryTitle = harness.alerts().current()->content.title;
        harness.alerts().press(QStringLiteral("OK"));
        harness.clock().advance(0.5);
        return message;
    }

    QString value(const QString& query)
    {
        app().myHistory()->doQueryAndFetchResultsAs(query, ResultSingleColumnValues);
        const QVariantList results = app().myHistory()->myDao()->theResults();
        return results.isEmpty() ? QString() : results.first().toString();
    }
    QString counts()
    {
        return value(QStringLiteral("SELECT (SELECT count(*) FROM projects) || '/' || (SELECT count(*) FROM shots) || "
                                    "'/' || (SELECT count(*) FROM shotnotes)"));
    }

    QString m_summaryTitle; // of the last summary importChosen answered
};

TEST_F(CompanionLogRoadTest, ChosenProductionsComeInWithASummaryAndTheFileStaysAsItWas)
{
    CompanionLogBuilder log = CompanionLogBuilder::twoProductions();
    // Logged in the afternoon at a morning timecode: the import places it by its timecode.
    log.take(QLatin1String(CompanionLogBuilder::kNightMarketTake1))
        .more.insert(QStringLiteral("dateCreated"), at(day14(), 14));
    struct Case {
        const char* name;
        CompanionLogBuilder::Journal journal;
    };
    for (const Case& row : {Case{"rollback journal", CompanionLogBuilder::Journal::Rollback},
                            Case{"unmerged write-ahead log", CompanionLogBuilder::Journal::WriteAheadLogUnmerged}}) {
        SCOPED_TRACE(row.name);
        clearStore();
        view().rebuildChoicesAndReloadData();
        const QString path = writeLog(log, QStringLiteral("day.cvlog"), row.journal);
        const QList<QByteArray> before = filesOf(path);

        ASSERT_TRUE(openThroughPanel(path));
        ChoicesViewController* choices = chooser();
        EXPECT_EQ(choices->context(), NSLocalizedString(QStringLiteral("ChooseProjectsToImport")));
        EXPECT_TRUE(choices->isReplaceLogDataCboxShown());
        // The upgrade of the copy gave the names plain spaces.
        EXPECT_EQ(choices->valuesArray(), QVariantList({QStringLiteral("Harbour Lights"),
                                                        CompanionLogBuilder::kNightMarketProduction}));
        EXPECT_EQ(choices->choicesArray(), choices->valuesArray());
        EXPECT_EQ(choices->rowAt(1).detail.toStdString(), "29DF fps, Shots: 0002, Notes: 0001");

        EXPECT_EQ(importChosen({CompanionLogBuilder::kNightMarketProduction}),
                  QStringLiteral("Productions:\t1\nShots:\t2\nNotes:\t1"));
        EXPECT_EQ(counts(), QStringLiteral("1/2/1"));
        EXPECT_EQ(view().currentProjectTitle(), CompanionLogBuilder::kNightMarketProduction);
        EXPECT_EQ(value(QStringLiteral("SELECT printf('%.0f', dateCreated) FROM shots WHERE shot_uuid = '%1'")
                            .arg(QLatin1String(CompanionLogBuilder::kNightMarketTake1))),
                  QString::number(qint64(morning14()) + 72000));
        // Keyword notes carry no time of their own.
        EXPECT_EQ(value(QStringLiteral("SELECT timecode FROM shotnotes")), QString());
        EXPECT_EQ(filesOf(path), before);
        EXPECT_EQ(privateCopies(), QStringList());
        EXPECT_FALSE(app().importingDataNow());
        EXPECT_FALSE(app().mainWindowHasSheet());

        // The same production again adds nothing.
        ASSERT_TRUE(openThroughPanel(path));
        EXPECT_EQ(importChosen({CompanionLogBuilder::kNightMarketProduction}),
                  NSLocalizedString(QStringLiteral("NoNewDataImported")));
        EXPECT_EQ(counts(), QStringLiteral("1/2/1"));
        EXPECT_EQ(filesOf(path), before);
    }
}

// Indexes that miss rows, the tables being whole, are rebuilt in the road's
// own copy: the chooser counts every take and the import brings them all.
TEST_F(CompanionLogRoadTest, ALogWhoseIndexesMissRowsIsCountedAndImportedWhole)
{
    const QString path = writeLog(CompanionLogBuilder::twoProductions());
    for (const char* index : {"shots_project_id", "shots_project_uuid"})
        ASSERT_TRUE(CompanionLogBuilder::dropIndexEntries(path, QLatin1String(index), QStringLiteral("rowid < 2")));
    const QList<QByteArray> before = filesOf(path);

    ASSERT_TRUE(openThroughPanel(path));
    EXPECT_EQ(chooser()->rowAt(1).detail.toStdString(), "29DF fps, Shots: 0002, Notes: 0001");
    EXPECT_EQ(importChosen({kHarbourLights, CompanionLogBuilder::kNightMarketProduction}),
              QStringLiteral("Productions:\t2\nShots:\t8\nNotes:\t5"));
    EXPECT_EQ(counts(), QStringLiteral("2/8/5"));
    EXPECT_EQ(filesOf(path), before);
    EXPECT_EQ(privateCopies(), QStringList());
}

// A refused import says why in its alert, and changes nothing.
TEST_F(CompanionLogRoadTest, AValueLongerThanAnyFieldEndsInAnAlertNamingItsColumn)
{
    CompanionLogBuilder log = CompanionLogBuilder::twoProductions();
    log.take(QLatin1String(CompanionLogBuilder::kNightMarketTake2)).more.insert(QStringLiteral("roll"), QString(5'000'000, u'R'));
    const QString path = writeLog(log);
    const QList<QByteArray> before = filesOf(path);

    ASSERT_TRUE(openThroughPanel(path));
    const QString message = importChosen({CompanionLogBuilder::kNightMarketProduction});
    EXPECT_EQ(m_summaryTitle, NSLocalizedString(QStringLiteral("LogDataNotImported")));
    EXPECT_TRUE(message.contains(QStringLiteral("“roll”"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("“day.cvlog”"))) << "the user's file, not the road's copy: " << message.toStdString();
    EXPECT_EQ(counts(), QStringLiteral("0/0/0"));
    EXPECT_EQ(filesOf(path), before);
    EXPECT_EQ(privateCopies(), QStringList());
    EXPECT_FALSE(app().importingDataNow());
    EXPECT_FALSE(app().mainWindowHasSheet());
}

TEST_F(CompanionLogRoadTest, ReplacingTheLogDataMakesEveryChosenProductionNew)
{
    const QString path = writeLog(CompanionLogBuilder::twoProductions());
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replace on" : "replace off");
        fillSmallStore();
        view().rebuildChoicesAndReloadData();
        prefs().setIntegerForKey(replace ? 1 : 0, QStringLiteral("replaceLogDataOnImportCbox"));
        ASSERT_TRUE(openThroughPanel(path));
        EXPECT_EQ(chooser()->replaceLogDataOnImport(), replace);
        importChosen({kHarbourLights, CompanionLogBuilder::kNightMarketProduction});
        // The small store holds Harbour and Zephyr; the log brings two productions.
        EXPECT_EQ(value(QStringLiteral("SELECT group_concat(production, ', ') FROM (SELECT production FROM projects "
                                       "ORDER BY production)")),
                  replace ? QStringLiteral("Harbour Lights, Night Market")
                          : QStringLiteral("Harbour, Harbour Lights, Night Market, Zephyr"));
        EXPECT_EQ(view().currentProjectTitle(), QStringLiteral("Night Market"));
    }
    prefs().setIntegerForKey(0, QStringLiteral("replaceLogDataOnImportCbox"));
}

// The data to be replaced goes only with an import that comes in.
TEST_F(CompanionLogRoadTest, ARefusedImportKeepsTheLogDataItWasToReplace)
{
    CompanionLogBuilder log = CompanionLogBuilder::twoProductions();
    log.take(QLatin1String(CompanionLogBuilder::kNightMarketTake2)).more.insert(QStringLiteral("roll"), QString(5'000'000, u'R'));
    const QString path = writeLog(log);
    fillSmallStore();
    view().rebuildChoicesAndReloadData();
    const QString stored = counts();
    prefs().setIntegerForKey(1, QStringLiteral("replaceLogDataOnImportCbox"));

    ASSERT_TRUE(openThroughPanel(path));
    importChosen({kHarbourLights, CompanionLogBuilder::kNightMarketProduction});
    EXPECT_EQ(m_summaryTitle, NSLocalizedString(QStringLiteral("LogDataNotImported")));
    EXPECT_EQ(counts(), stored);
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(production, ', ') FROM (SELECT production FROM projects "
                                   "ORDER BY production)")),
              QStringLiteral("Harbour, Zephyr"));
    prefs().setIntegerForKey(0, QStringLiteral("replaceLogDataOnImportCbox"));
}

TEST_F(CompanionLogRoadTest, AnOldLogIsUpgradedOnItsCopyBeforeTheChooser)
{
    CompanionLogBuilder log = CompanionLogBuilder::twoProductions();
    for (const char* column : {"gmtInfo"})
        log.omitColumn(QStringLiteral("shotnotes"), QLatin1String(column));
    const QString path = writeLog(log, QStringLiteral("userdata.sql"));
    const QList<QByteArray> before = filesOf(path);

    EXPECT_TRUE(view().runCommand(QStringLiteral("logsImportFileBtnAction")));
    ASSERT_TRUE(harness.panels().choose(path));
    ASSERT_TRUE(runUntil([this] { return app().progressViewController() != nullptr
                                         && app().progressViewController()->titleLabel()->text()
                                                == NSLocalizedString(QStringLiteral("UpdatingDataStructures")); }));
    ASSERT_TRUE(runUntil([this] { return chooser() != nullptr; }));
    EXPECT_EQ(importChosen({kHarbourLights}),
              QStringLiteral("Productions:\t1\nShots:\t6\nNotes:\t4"));
    EXPECT_EQ(value(QStringLiteral("SELECT production FROM projects")), QStringLiteral("Harbour Lights"));
    EXPECT_EQ(filesOf(path), before);
    EXPECT_EQ(privateCopies(), QStringList());
}

TEST_F(CompanionLogRoadTest, CancellingOrChoosingNothingImportsNothingAndDropsTheCopy)
{
    const QString path = writeLog(CompanionLogBuilder::twoProductions());
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "done with nothing chosen");
        ASSERT_TRUE(openThroughPanel(path));
        EXPECT_EQ(privateCopies().size(), 1);
        if (cancel) {
            chooser()->cancelBtnAction();
        } else {
            chooser()->checkNoneBtnAction();
            chooser()->doneBtnAction();
        }
        harness.clock().advance(1);
        EXPECT_EQ(counts(), QStringLiteral("0/0/0"));
        EXPECT_EQ(harness.alerts().current(), nullptr);
        EXPECT_EQ(privateCopies(), QStringList());
        EXPECT_FALSE(app().mainWindowHasSheet());
    }
}

TEST_F(CompanionLogRoadTest, AFileThatIsNoReadableLogEndsInOneAlert)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("bad"));
    const QByteArray goodLog = bytesOf(writeLog(CompanionLogBuilder::twoProductions()));
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"text, not a database", QByteArray("these are not the takes you are looking for\n")},
        {"empty file", QByteArray()},
        {"the first half of a log", goodLog.left(goodLog.size() / 2)},
        {"a database of another kind", [&] {
             const QString other = folder + QStringLiteral("/other.sql");
             History* history = app().myHistory();
             history->doQuery(QStringLiteral("ATTACH DATABASE '%1' AS other").arg(other));
             history->doQuery(QStringLiteral("CREATE TABLE other.takes (x)"));
             history->doQuery(QStringLiteral("DETACH DATABASE other"));
             return bytesOf(other);
         }()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QString path = folder + QStringLiteral("/%1.cvlog").arg(&row - cases);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.content);
        file.close();
        const int alertsBefore = harness.alerts().count();

        EXPECT_TRUE(view().runCommand(QStringLiteral("logsImportFileBtnAction")));
        ASSERT_TRUE(harness.panels().choose(path));
        harness.clock().advance(3);
        ASSERT_EQ(harness.alerts().count(), alertsBefore + 1);
        EXPECT_EQ(harness.alerts().current()->content.title, NSLocalizedString(QStringLiteral("LogFileUnreadable")));
        harness.alerts().press(QStringLiteral("OK"));
        harness.clock().advance(1);
        EXPECT_EQ(harness.alerts().count(), alertsBefore + 1);
        EXPECT_EQ(bytesOf(path), row.content);
        EXPECT_EQ(counts(), QStringLiteral("0/0/0"));
        EXPECT_EQ(privateCopies(), QStringList());
        EXPECT_FALSE(app().mainWindowHasSheet());
        EXPECT_FALSE(app().windowDimmer().isDimmed());
    }
}

TEST_F(CompanionLogRoadTest, OpenRequestsTakeTheSameRoadAsThePanel)
{
    const QString path = writeLog(CompanionLogBuilder::twoProductions(), QStringLiteral("UserData.sql"));
    const QList<QByteArray> before = filesOf(path);
    ASSERT_TRUE(app().applicationOpenFile(path));
    ASSERT_TRUE(runUntil([this] { return chooser() != nullptr; }));
    EXPECT_NE(view().pathToLogsImportDatabaseFile(), path);
    EXPECT_EQ(importChosen({kHarbourLights}),
              QStringLiteral("Productions:\t1\nShots:\t6\nNotes:\t4"));
    EXPECT_EQ(filesOf(path), before);
}

TEST_F(CompanionLogRoadTest, TheCompanionPanelEnablesLogsAndUserDataOnly)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("panel"));
    ASSERT_TRUE(view().runCommand(QStringLiteral("logsImportFileBtnAction")));
    const FakeFilePanels::Shown* panel = harness.panels().current();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(bool(panel->openRequest.shouldEnablePath));
    struct Case {
        const char* name;
        bool enabled;
    };
    for (const Case& row : {Case{"day.cvlog", true}, Case{"X.CVLOG", true}, Case{"UserData.sql", true},
                            Case{"notes.sql", false}, Case{"day.cvlog.txt", false}, Case{"userdata.sqlite", false}}) {
        SCOPED_TRACE(row.name);
        const QString path = folder + QLatin1Char('/') + QLatin1String(row.name);
        QFile(path).open(QIODevice::WriteOnly);
        EXPECT_EQ(panel->openRequest.shouldEnablePath(path), row.enabled);
    }
    EXPECT_TRUE(panel->openRequest.shouldEnablePath(folder));
    harness.panels().cancel();
}

TEST_F(CompanionLogRoadTest, ReTimingPlacesTakesAndNotesByTheirDayAndTimecode)
{
    const double morning = morning14();
    const double morning15 = double(QDate(2026, 3, 15).startOfDay().toSecsSinceEpoch());
    const double today = double(QDate::currentDate().startOfDay().toSecsSinceEpoch());
    sql(QStringLiteral("INSERT INTO projects (pk, production, project_uuid) VALUES (1, 'Harbour', 'P1')"));
    sql(QStringLiteral("INSERT INTO shots (pk, project_id, cam, fps, dropFrame, dateCreated, dateOut, timecodeIn, "
                       "timecodeOut) VALUES "
                       "(1, 1, 'A', '25', 0, %1, 0, '10:00:00:00', ''), "
                       "(2, 1, 'A', '25', 0, 0, 0, '10:00:00:00', '10:00:30:00'), "
                       "(3, 1, 'A', '25', 0, %1, %2, '23:59:00:00', '00:01:00:00'), "
                       "(4, 1, 'Vividodi', '25', 0, 5, 6, '09:00:00:00', '12:00:00:00')")
            .arg(n(morning + 14 * 3600), n(morning15 + 7200)));
    sql(QStringLiteral("INSERT INTO shotnotes (pk, history_id, kind, note, dateCreated, dateOut, timecode, "
                       "timecodeOut) VALUES (1, 4, 'tolvane_L', 'Pier', %1, 0, '10:00:00:00', '10:05:00:00')")
            .arg(n(morning + 3600)));
    view().recalcLogDataDateTimingsForProjectNamed(QStringLiteral("Harbour"));

    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(printf('%.0f/%.0f', dateCreated, dateOut), ' ') FROM "
                                   "(SELECT * FROM shots ORDER BY pk)")),
              QStringLiteral("%1/0 %2/%3 %4/%5 5/6")
                  .arg(qint64(morning + 36000))
                  .arg(qint64(today + 36000))
                  .arg(qint64(today + 36030))
                  .arg(qint64(morning + 86340))
                  .arg(qint64(morning15 + 60)));
    EXPECT_EQ(value(QStringLiteral("SELECT printf('%.0f/%.0f', dateCreated, dateOut) FROM shotnotes")),
              QStringLiteral("%1/%2").arg(qint64(morning + 36000)).arg(qint64(morning + 36300)));
}

TEST(CompanionLogLaunch, AFreshInstallUpgradesNothingOnLaterStarts)
{
    AppHarness harness;
    harness.launchAndSettle();
    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE(start);
        harness.restart();
        harness.launchAndSettle();
        EXPECT_EQ(harness.app().progressViewController(), nullptr);
        EXPECT_EQ(harness.app().mainViewController()->myDataUpgrader(), nullptr);
    }
}

TEST_F(CompanionLogRoadTest, OldStylePreferencesMoveIntoTheSlateFieldsOnce)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObjectForKey(QStringLiteral("Reel"), QStringLiteral("rollLabel"));
    defaults.setObjectForKey(QStringLiteral("R07"), QStringLiteral("rollText"));
    defaults.setObjectForKey(QStringLiteral("Lens"), QStringLiteral("lensText"));
    // "sceneInputStyle" is absent: the field's style becomes empty.
    RecordingDelegate target;
    DataUpgrader upgrader;
    upgrader.setActionTarget(&target);
    ASSERT_TRUE(upgrader.needsDataUpgradeForDatabaseFilePath(QString()));
    upgrader.upgradeAllData();

    EXPECT_EQ(target.actions, QStringList({QStringLiteral("dataUpgradeComplete")}));
    EXPECT_EQ(target.objects, QVariantList({QString()}));
    TextFields* fields = app().myTextFields();
    EXPECT_EQ(fields->labelForFieldNamed(QStringLiteral("Roll")), QStringLiteral("REEL"));
    EXPECT_EQ(fields->textForFieldNamed(QStringLiteral("Roll")), QStringLiteral("R07"));
    EXPECT_EQ(fields->textForFieldNamed(QStringLiteral("LensText")), QStringLiteral("Lens"));
    EXPECT_EQ(fields->inputStyleForFieldNamed(QStringLiteral("Scene")), QString());
    for (const char* key : {"rollLabel", "rollText", "lensText"})
        EXPECT_EQ(defaults.stringForKey(QLatin1String(key)), QString()) << key;
    EXPECT_FALSE(upgrader.needsDataUpgradeForDatabaseFilePath(QString()));
}

// The main database's upgrade at start runs after the lists are shown:
// they show what it changed (here an uncoloured note given the default
// colour), not the rows read before it.
TEST_F(CompanionLogRoadTest, TheMainDatabasesUpgradeAtStartShowsInTheLists)
{
    fillSmallStore();
    view().rebuildChoicesAndReloadData();
    const auto favouriteNoteSwatch = [this] {
        const int row = int(logOrder().indexOf(QStringLiteral("n3")));
        EXPECT_GE(row, 0);
        return logs().index(row, 0).data(MainListModel::SwatchColorRole);
    };
    EXPECT_FALSE(favouriteNoteSwatch().isValid());

    ASSERT_TRUE(view().testAndUpgradeDatabaseAtPath(QString()));
    harness.clock().runUntilIdle();
    EXPECT_FALSE(view().testAndUpgradeDatabaseAtPath(QString())) << "nothing left to upgrade";
    EXPECT_EQ(favouriteNoteSwatch(), QVariant(QColor(QStringLiteral("#FFF798"))));
}

TEST_F(CompanionLogRoadTest, AnUpgradeThatARestoreStartedEndsTheRestoreNotTheChooser)
{
    const QString mainDatabase = QDir(HistoryUtils::dataFolderPath()).filePath(QStringLiteral("divorore_zuza.zud"));
    // No upgrade needed: the test itself ends the restore.
    app().setRestoringFromBackup(true);
    EXPECT_FALSE(view().testAndUpgradeDatabaseAtPath(mainDatabase));
    EXPECT_FALSE(app().restoringFromBackup());

    fillSmallStore();
    view().rebuildChoicesAndReloadData();
    QComboBox* projects = outlets().projectChoiceBtn;
    QComboBox* days = outlets().dateChoiceBtn;
    projects->setCurrentIndex(projects->findText(QStringLiteral("Harbour")));
    view().projectChoiceBtnAction();
    ASSERT_GE(days->count(), 1);
    const QString day = days->itemText(days->count() - 1);
    projects->setCurrentIndex(projects->findText(QStringLiteral("Zephyr")));
    view().projectChoiceBtnAction();

    // The restore's database needed an upgrade; its completion ends the restore.
    app().setRestoringFromBackup(true);
    view().setRestoredProjectTitleDateTitle(QStringLiteral("Harbour"), day);
    app().showProgressWithTitleMessage(QStringLiteral("UpdatingDataStructures"), QString());
    view().doActionNamedWithObject(QStringLiteral("dataUpgradeComplete"), mainDatabase);
    harness.clock().advance(1.0);
    EXPECT_FALSE(app().restoringFromBackup());
    EXPECT_FALSE(app().windowDimmer().isDimmed());
    EXPECT_FALSE(app().mainWindowHasSheet());
    EXPECT_EQ(chooser(), nullptr);
    EXPECT_EQ(privateCopies(), QStringList());
    EXPECT_EQ(view().currentProjectTitle(), QStringLiteral("Harbour"));
    EXPECT_EQ(view().currentDateTitle(), day);

    // Once done, a second completion selects nothing again.
    projects->setCurrentIndex(projects->findText(QStringLiteral("Zephyr")));
    view().projectChoiceBtnAction();
    app().setRestoringFromBackup(true);
    view().doActionNamedWithObject(QStringLiteral("dataUpgradeComplete"), mainDatabase);
    harness.clock().advance(1.0);
    EXPECT_FALSE(app().restoringFromBackup());
    EXPECT_EQ(view().currentProjectTitle(), QStringLiteral("Zephyr"));

    // The main database's completion at start ends a restore too.
    app().setRestoringFromBackup(true);
    app().dimMainWindowAndShowSpinner();
    view().doActionNamedWithObject(QStringLiteral("dataUpgradeComplete"), QString());
    harness.clock().advance(1.0);
    EXPECT_FALSE(app().restoringFromBackup());
    EXPECT_FALSE(app().windowDimmer().isDimmed());
}

TEST_F(CompanionLogRoadTest, DeletingAllLogDataForgetsTheTakesInProgress)
{
    fillSmallStore();
    prefs().setMultiCamShotID(3);
    prefs().setTakeInProgressID(2);
    view().doDeleteAllLogData();
    EXPECT_EQ(counts(), QStringLiteral("0/0/0"));
    EXPECT_EQ(prefs().multiCamShotID(), 0);
    EXPECT_EQ(prefs().takeInProgressID(), 0);
}

// A log handed over as the program starts (the file manager starting it)
// reaches the chooser over the shown window, whether or not its copy needs
// an upgrade first, as it does when handed to a running program.
TEST(CompanionLogLaunch, ALogGivenAtLaunchReachesTheChooser)
{
    struct Case {
        const char* name;
        bool old;
    };
    for (const Case& row : {Case{"a log that needs an upgrade", true}, Case{"a current log", false}}) {
        SCOPED_TRACE(row.name);
        CompanionLogBuilder log = CompanionLogBuilder::twoProductions();
        if (row.old)
            log.omitColumn(QStringLiteral("shotnotes"), QStringLiteral("gmtInfo"));
        const QString path = TestEnvironment::makeTempFolder(QStringLiteral("launch")) + QStringLiteral("/Day 1.cvlog");
        ASSERT_TRUE(log.writeTo(path));

        AppHarness harness;
        harness.launch({path});
        ChoicesViewController* chooser = nullptr;
        for (int step = 0; step < 100 && chooser == nullptr; ++step) {
            harness.clock().advance(0.1);
            QDialog* attached = harness.app().sheetHost().attachedSheet();
            if (attached != nullptr && attached->objectName() == QLatin1String("ChoicesWindow"))
                chooser = harness.app().choicesViewController();
        }
        ASSERT_NE(chooser, nullptr);
        EXPECT_TRUE(harness.app().window()->isVisible());
        EXPECT_EQ(harness.app().aboutWindowController(), nullptr);
        EXPECT_EQ(chooser->valuesArray(),
                  QVariantList({QStringLiteral("Harbour Lights"), CompanionLogBuilder::kNightMarketProduction}));
        chooser->cancelBtnAction();
        harness.clock().advance(1);
    }
}

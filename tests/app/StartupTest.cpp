// The whole start-up on a virtual clock, in the test's fresh home folder.

#include "AppHarness.h"

#include "AboutWindowController.h"
#include "DatabaseFixtures.h"
#include "History.h"
#include "HistoryUtilsFiles.h"
#include "MainWindowController.h"
#include "Projects.h"
#include "RecordingMainView.h"
#include "Resources.h"
#include "UserDefaults.h"
#include "VellDAO.h"
#include "VividodiPrefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

QString documentsFolder()
{
    return QDir(HistoryUtils::documentsPath()).filePath(QStringLiteral("Corvantide Vividodi"));
}

QString watchFolder()
{
    return QDir(documentsFolder()).filePath(QStringLiteral("Vividodi Watch Folder"));
}

QString mainDatabasePath()
{
    return VellDAO::defaultPathForDatabase(QString::fromLatin1(VellDAO::kMainDatabaseName));
}

bool isShown(QWidget* window)
{
    return window != nullptr && window->isVisible();
}

QWidget* aboutWindow(VividodiAppDelegate& app)
{
    return app.aboutWindowController() ? app.aboutWindowController()->window() : nullptr;
}

// Every case starts from a home the program has never run in: no data
// folder, no folders in Documents, no stored settings. The cases share one
// process's home when run together, and a case that removes the watch
// folder or chooses another one must not decide what the next launch finds.
class Startup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(QFileInfo(mainDatabasePath()).absolutePath()).removeRecursively();
        QDir(documentsFolder()).removeRecursively();
        UserDefaults::standardUserDefaults().removePersistentDomain();
    }
};

} // namespace

TEST_F(Startup, FirstLaunchInstallsTheDataAndRunsTheSplashToItsEnd)
{
    ASSERT_FALSE(QFileInfo::exists(mainDatabasePath()));
    AppHarness h;
    h.launch();
    VividodiAppDelegate& app = h.app();

    // Folders, the installed database and the factory settings.
    EXPECT_TRUE(QFileInfo(VellDAO::defaultDataFolder()).isDir());
    EXPECT_TRUE(QFileInfo(mainDatabasePath()).isFile());
    EXPECT_TRUE(QFileInfo(QDir(watchFolder()).filePath(QStringLiteral("Imported"))).isDir());
    EXPECT_EQ(app.prefs()->watchFolderPath(), watchFolder());
    EXPECT_EQ(UserDefaults::standardUserDefaults().registeredDefaults().value(QStringLiteral("clipsSortKey")).toString(),
              QStringLiteral("matchDate"));
    for (bool made : {app.myHistory() != nullptr, app.myHistoryFields() != nullptr, app.myShotNotes() != nullptr,
                      app.myTextFields() != nullptr, app.myScriptCameras() != nullptr, app.myClips() != nullptr,
                      app.myClipFormats() != nullptr, app.myClipTags() != nullptr, app.myClipLogMatches() != nullptr})
        EXPECT_TRUE(made);
    EXPECT_EQ(app.window()->windowTitle(), QStringLiteral("Corvantide Vividodi"));

    // The splash: About in front, the main window away, quitting barred.
    EXPECT_TRUE(isShown(aboutWindow(app)));
    EXPECT_FALSE(isShown(app.window()));
    EXPECT_FALSE(app.okToQuit());
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());

    h.clock().advance(1.5);
    EXPECT_FALSE(isShown(aboutWindow(app)));
    EXPECT_FALSE(isShown(app.window()));
    h.clock().advance(0.1);
    EXPECT_TRUE(isShown(app.window()));
    EXPECT_FALSE(app.okToQuit());
    h.clock().advance(0.4);
    EXPECT_TRUE(app.okToQuit());
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    EXPECT_EQ(h.quitRequests(), 0);
}

TEST_F(Startup, SecondLaunchKeepsTheDataAndLeavesExistingFoldersAlone)
{
    AppHarness h;
    h.launchAndSettle();
    h.app().prefs()->setCurrentProjectNameStr(QStringLiteral("Harbour Day"));
    h.restart();

    DatabaseFixtures::makeDatabase(mainDatabasePath(), "INSERT INTO projects (production) VALUES ('Harbour Day');");
    // The user removed the watch folder and chose another one.
    ASSERT_TRUE(QDir(watchFolder()).removeRecursively());
    VividodiPrefs().setWatchFolderPath(QStringLiteral("/elsewhere"));

    h.launchAndSettle();
    VividodiAppDelegate& app = h.app();
    EXPECT_TRUE(app.myHistory()->myProjects()->allTitles().contains(QStringLiteral("Harbour Day")));
    EXPECT_EQ(app.prefs()->currentProjectNameStr(), QStringLiteral("Harbour Day"));
    EXPECT_FALSE(QFileInfo::exists(watchFolder()));
    EXPECT_EQ(app.prefs()->watchFolderPath(), QStringLiteral("/elsewhere"));
}

// Clip stores of older versions are dropped and made anew at launch.
TEST_F(Startup, OldClipTablesAreDroppedByTheirColumnCount)
{
    struct Case {
        const char* name;
        int clipColumns;
        int matchColumns;
        bool clipRowKept;
        bool matchRowKept;
    };
    const Case cases[] = {
        {"clips of 16 columns lose all four tables", 16, 9, false, false},
        {"clips of 17 columns keep them", 17, 9, true, true},
        {"matches of 6 columns go even with current clips", 17, 6, true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(mainDatabasePath() + QString::fromLatin1(suffix));
        QDir().mkpath(VellDAO::defaultDataFolder());
        ASSERT_TRUE(QFile::copy(Resources::pathForResource(QString::fromLatin1(VellDAO::kMainDatabaseName)),
                                mainDatabasePath()));
        QFile::setPermissions(mainDatabasePath(), QFile::ReadOwner | QFile::WriteOwner);
        QStringList clipColumns{QStringLiteral("pk INTEGER PRIMARY KEY")};
        for (int i = 1; i < row.clipColumns; ++i)
            clipColumns << QStringLiteral("c%1 text").arg(i);
        QStringList matchColumns{QStringLiteral("pk INTEGER PRIMARY KEY")};
        for (int i = 1; i < row.matchColumns; ++i)
            matchColumns << QStringLiteral("m%1 text").arg(i);
        const QString sql = QStringLiteral("DROP TABLE IF EXISTS clips; DROP TABLE IF EXISTS clip_log_matches;"
                                           "CREATE TABLE clips (%1); INSERT INTO clips (pk) VALUES (7);"
                                           "CREATE TABLE clip_log_matches (%2); INSERT INTO clip_log_matches (pk) VALUES (9);")
                                .arg(clipColumns.join(QLatin1Char(',')), matchColumns.join(QLatin1Char(',')));
        DatabaseFixtures::makeDatabase(mainDatabasePath(), sql.toUtf8().constData());

        AppHarness h;
        h.launch();
        History* history = h.app().myHistory();
        EXPECT_EQ(history->countForTableNamed(QStringLiteral("clips")), row.clipRowKept ? 1 : 0);
        // The main view rebuilds the matches as it shows, so a kept match
        // table is told by its own columns rather than by its row.
        EXPECT_EQ(history->fieldNamesArrayForTableNamed(QStringLiteral("clip_log_matches")).contains(QStringLiteral("m1")),
                  row.matchRowKept);
        // Whatever was dropped is there again, in its current form.
        EXPECT_GT(history->fieldNamesArrayForTableNamed(QStringLiteral("clip_formats")).size(), 0);
        EXPECT_GT(history->fieldNamesArrayForTableNamed(QStringLiteral("clip_tags")).size(), 0);
    }
}

// Each kind of document the program opens takes, at launch, the road it
// takes when handed to the running program, over the shown window.
TEST_F(Startup, LaunchToOpenADocumentShowsNoSplashAndNeverQuitsOnClose)
{
    struct Case {
        const char* path;
        double delay;
        const char* command;
    };
    const Case cases[] = {
        {"/shoot/Day 2.fcpxml", 0.25, "import"},
        {"/shoot/Day 2.fcpxmld", 0.25, "import"},
        {"/shoot/Day 2.qzbak", 0.25, "restore"},
        {"/phone/Day 2.cvlog", 0, "chooseProjects"},
        {"/phone/userdata.sql", 0, "chooseProjects"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        AppHarness h;
        auto view = std::make_unique<RecordingMainView>();
        RecordingMainView* recorder = view.get();
        h.app().setMainViewController(std::move(view));
        const QString path = QString::fromUtf8(row.path);
        const QStringList expected{QStringLiteral("%1 %2").arg(QLatin1String(row.command), path)};
        h.launch({path});
        VividodiAppDelegate& app = h.app();

        EXPECT_EQ(app.aboutWindowController(), nullptr);
        EXPECT_TRUE(isShown(app.window()));
        EXPECT_FALSE(app.launchedToImportFile());
        if (row.delay > 0) {
            EXPECT_TRUE(recorder->calls.isEmpty());
            h.clock().advance(row.delay);
        }
        EXPECT_EQ(recorder->calls, expected);

        h.clock().advance(5);
        EXPECT_FALSE(app.okToQuit());
        app.window()->close();
        h.clock().advance(5);
        EXPECT_EQ(h.quitRequests(), 0);
        // The next launch of the program brings the window back.
        app.handleLaunchRequest({});
        EXPECT_TRUE(isShown(app.window()));
    }
}

// A document of no kind the program opens is refused: the splash shows.
TEST_F(Startup, LaunchWithAnUnknownDocumentShowsTheSplash)
{
    AppHarness h;
    auto view = std::make_unique<RecordingMainView>();
    RecordingMainView* recorder = view.get();
    h.app().setMainViewController(std::move(view));
    h.launch({QStringLiteral("/shoot/notes.txt")});
    EXPECT_TRUE(isShown(aboutWindow(h.app())));
    h.clock().advance(2);
    EXPECT_TRUE(recorder->calls.isEmpty());
    EXPECT_TRUE(h.app().okToQuit());
}

TEST_F(Startup, MainWindowClosedBeforeTheSplashEndsEndsTheRun)
{
    AppHarness h;
    h.launch();
    h.clock().advance(1.7);
    ASSERT_TRUE(isShown(h.app().window()));
    h.app().window()->close();
    h.clock().advance(0.3);
    EXPECT_TRUE(h.app().okToQuit());
    EXPECT_EQ(h.quitRequests(), 1);
}

TEST_F(Startup, UpgradeAtLaunchKeepsTheMainWindowAndTheWatchFolderStartsLater)
{
    AppHarness h;
    auto view = std::make_unique<RecordingMainView>();
    view->upgradeStarts = true;
    h.app().setMainViewController(std::move(view));
    h.launch();
    EXPECT_EQ(h.app().aboutWindowController(), nullptr);
    EXPECT_TRUE(isShown(h.app().window()));
    // The folders are made all the same.
    EXPECT_TRUE(QFileInfo(watchFolder()).isDir());
    h.clock().advance(3);
    EXPECT_FALSE(h.app().okToQuit());
}

// The day convention shared by the lists, the matcher and the writer.
TEST_F(Startup, DayTextsAndMorningsNameTheSameLocalDay)
{
    AppHarness h;
    h.launch();
    VividodiAppDelegate& app = h.app();
    for (const QString& everyDay : {QString(), QStringLiteral("All Dates")})
        EXPECT_EQ(app.morningSecondsForDateStr(everyDay), 0) << everyDay.toStdString();

    const QDateTime lateEvening(QDate(2024, 3, 9), QTime(23, 59));
    const double late = static_cast<double>(lateEvening.toSecsSinceEpoch());
    const double nextMidnight = static_cast<double>(QDateTime(QDate(2024, 3, 10), QTime(0, 0)).toSecsSinceEpoch());
    const QString dayText = app.stringFromDateDouble(late);
    EXPECT_NE(dayText, app.stringFromDateDouble(nextMidnight));
    EXPECT_EQ(app.morningSecondsForDateStr(dayText),
              static_cast<double>(QDateTime(QDate(2024, 3, 9), QTime(0, 0)).toSecsSinceEpoch()));
    EXPECT_EQ(app.dateFromString(QStringLiteral("no day")), std::nullopt);
    EXPECT_EQ(app.morningSecondsForDateStr(QStringLiteral("no day")), 0);
}

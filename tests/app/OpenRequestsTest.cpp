// Open-document requests: what each kind of file gets, when a request is
// refused, and a second launch reaching the running program.

#include "AppHarness.h"
#include "RecordingMainView.h"

#include "LaunchOptions.h"
#include "OpenRequests.h"
#include "SingleInstance.h"
#include "SheetHost.h"
#include "StandardFolders.h"
#include "WindowDimmer.h"

#include <QDialog>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(OpenRequests, KindsByTheItemsName)
{
    struct Case {
        const char* path;
        OpenRequestKind expected;
    };
    // Upper case and a trailing slash make no difference, the latter because bundles are folders.
    // A .sql file counts only under the full name userdata.sql, and "fcpxml" without a dot is a
    // plain name, not an extension.
    const Case cases[] = {
        {"/shoot/Backup 2024.qzbak", OpenRequestKind::Backup},
        {"/shoot/BACKUP.QZBAK/", OpenRequestKind::Backup},
        {"/shoot/Day 1.fcpxml", OpenRequestKind::FCPXML},
        {"/shoot/Day 1.fcpxmld", OpenRequestKind::FCPXML},
        {"/shoot/Day 1.FCPXMLD/", OpenRequestKind::FCPXML},
        {"/phone/userdata.sql", OpenRequestKind::CompanionLog},
        {"/phone/UserData.SQL", OpenRequestKind::CompanionLog},
        {"/phone/Harbour.cvlog", OpenRequestKind::CompanionLog},
        {"/phone/other.sql", OpenRequestKind::Unsupported},
        {"/shoot/notes.txt", OpenRequestKind::Unsupported},
        {"/shoot/fcpxml", OpenRequestKind::Unsupported},
        {"", OpenRequestKind::Unsupported},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(openRequestKindForPath(QString::fromUtf8(row.path)), row.expected);
    }
}

namespace {

class OpenRequestsOfTheRunningApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto view = std::make_unique<RecordingMainView>();
        // Taken before ownership moves to the application. The pointer is valid only while that
        // view stays installed.
        recorder = view.get();
        // Installed before launching so that the application starts with the recorder and not the
        // real main view.
        h.app().setMainViewController(std::move(view));
        h.launchAndSettle();
    }

    AppHarness h;
    RecordingMainView* recorder = nullptr;
};

} // namespace

TEST_F(OpenRequestsOfTheRunningApp, EachKindGetsItsCommand)
{
    struct Case {
        const char* path;
        bool accepted;
        bool dimsWithSpinner;
        // False for the kinds whose command runs only after a short delay. Those same rows dim the
        // window and show the spinner.
        bool atOnce;
        const char* command;
    };
    const Case cases[] = {
        {"/b/Day.qzbak", true, true, false, "restore /b/Day.qzbak"},
        {"/b/Day.fcpxml", true, true, false, "import /b/Day.fcpxml"},
        {"/b/Day.fcpxmld", true, true, false, "import /b/Day.fcpxmld"},
        {"/b/userdata.sql", true, false, true, "chooseProjects /b/userdata.sql"},
        {"/b/Day.cvlog", true, false, true, "chooseProjects /b/Day.cvlog"},
        {"/b/Day.pdf", false, false, true, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.path);
        // Drops what the previous row recorded, so the list compared at the end holds this row's
        // command alone.
        recorder->calls.clear();
        // The previous row may have left the window dimmed, and its spinner would otherwise be
        // taken for this row's.
        h.app().undimMainWindow();
        EXPECT_EQ(h.app().applicationOpenFile(QString::fromUtf8(row.path)), row.accepted);
        // Follows the latest request rather than staying set: the last row is refused and must
        // read false after five accepted ones.
        EXPECT_EQ(h.app().launchedToImportFile(), row.accepted);
        EXPECT_EQ(h.app().windowDimmer().isSpinnerShown(), row.dimsWithSpinner);
        // A row without a command expects an empty list, not a list holding one empty string.
        const QStringList expected = *row.command ? QStringList{QString::fromUtf8(row.command)} : QStringList();
        if (!row.atOnce) {
            EXPECT_TRUE(recorder->calls.isEmpty());
            // The delay is pinned from both sides: nothing has run after 0.24 seconds, and the
            // 0.01 added below brings the total to 0.25, when the command must have run.
            h.clock().advance(0.24);
            EXPECT_TRUE(recorder->calls.isEmpty());
        }
        // For the rows that act at once this is the only advance, so their command has to arrive
        // within 0.01 seconds.
        h.clock().advance(0.01);
        EXPECT_EQ(recorder->calls, expected);
    }
}

TEST_F(OpenRequestsOfTheRunningApp, RefusedWhileASheetShowsAnImportRunsOrTheDatabaseNeedsAnUpgrade)
{
    const QString path = QStringLiteral("/b/Day.fcpxml");

    auto* sheet = new QDialog;
    ASSERT_TRUE(h.app().launchSheet(sheet, QString()));
    EXPECT_FALSE(h.app().applicationOpenFile(path));
    // Each obstacle is cleared before the next is set up, so every refusal has exactly one cause.
    h.app().sheetHost().endSheet(sheet, 0);

    h.app().setImportingDataNow(true);
    EXPECT_FALSE(h.app().applicationOpenFile(path));
    h.app().setImportingDataNow(false);

    // Makes the recorder report that a database upgrade is starting, which must refuse the request
    // just as a sheet or a running import does.
    recorder->upgradeStarts = true;
    EXPECT_FALSE(h.app().applicationOpenFile(path));

    // Well past the 0.25 seconds an accepted import waits, so a command scheduled in spite of the
    // refusal would have been recorded by now.
    h.clock().advance(1);
    EXPECT_TRUE(recorder->calls.isEmpty());
    EXPECT_FALSE(h.app().windowDimmer().isDimmed());
}

TEST(LaunchOptions, ReadsDocumentsAndTheAppearance)
{
    const QString cwd = QStringLiteral("/work/shoot");
    // The first argument is the program's own name and is not taken as a document. The relative
    // path is joined to the working folder, while the absolute one is kept as it is.
    const LaunchOptions plain = LaunchOptions::parse({"vividodi", "Day 1.fcpxml", "/abs/log.cvlog"}, cwd);
    EXPECT_EQ(plain.paths, (QStringList{"/work/shoot/Day 1.fcpxml", "/abs/log.cvlog"}));
    EXPECT_FALSE(plain.appearance.has_value());
    EXPECT_TRUE(plain.error.isEmpty());

    // Everything after the double dash is a document, so a name starting with a dash is not read
    // as an option.
    const LaunchOptions dark = LaunchOptions::parse({"vividodi", "--appearance", "dark", "--", "-odd.fcpxml"}, cwd);
    EXPECT_EQ(dark.appearance, Appearance::Mode::Dark);
    EXPECT_EQ(dark.paths, QStringList{"/work/shoot/-odd.fcpxml"});

    // The third argument supplies an appearance when the command line names none, and its capital
    // letter is accepted.
    EXPECT_EQ(LaunchOptions::parse({"vividodi"}, cwd, QStringLiteral("Light")).appearance, Appearance::Mode::Light);
    // Unknown values and unknown options are reported through the error text.
    EXPECT_FALSE(LaunchOptions::parse({"vividodi", "--appearance=sepia"}, cwd).error.isEmpty());
    EXPECT_FALSE(LaunchOptions::parse({"vividodi", "--frobnicate"}, cwd).error.isEmpty());
}

TEST(SingleInstance, RequestsReadBackAndAnythingElseIsRefused)
{
    QStringList paths;
    // An accented letter, spaces and quotation marks show that the encoding escapes and restores
    // names exactly.
    const QStringList sent{QStringLiteral("/a/Día 1.fcpxml"), QStringLiteral("/b/\"q\".cvlog")};
    ASSERT_TRUE(SingleInstance::decodeRequest(SingleInstance::encodeRequest(sent), &paths));
    EXPECT_EQ(paths, sent);
    // In order: nothing at all, text that is not JSON, a string where the list belongs, a number
    // inside the list, and a list where the object belongs.
    for (const char* bad : {"", "paths", "{\"paths\": \"/a\"}", "{\"paths\": [1]}", "[\"/a\"]"})
        EXPECT_FALSE(SingleInstance::decodeRequest(QByteArray(bad), &paths)) << bad;
}

// The real program, launched a second time with a document, hands it to the
// running instance (here the test) and ends.
class SecondLaunch : public ::testing::Test
{
protected:
    // Runs the program with a document in the temporary folder while the
    // test listens as the running instance; the launch's messages.
    QByteArray launchAgain(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        // Uses the default name because the launched program looks for a running instance under
        // that same name.
        SingleInstance running(SingleInstance::defaultServerName());
        EXPECT_EQ(running.claim({}), SingleInstance::Role::RunningInstance);
        // Set up before the program starts, so that no request can arrive unrecorded.
        QSignalSpy requests(&running, &SingleInstance::launchRequested);

        QProcess second;
        // The document is given by a relative name, so the launch has to resolve it against this
        // folder. The full path is checked below.
        second.setWorkingDirectory(QDir::tempPath());
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(VIVIDODI_EXECUTABLE), {QStringLiteral("Day 3.fcpxml")});
        EXPECT_TRUE(second.waitForStarted(10000));
        // Waits in short steps that keep this process's event loop running. The test itself is the
        // running instance, so blocking until the program ended would leave its request
        // unanswered.
        for (int waited = 0; second.state() != QProcess::NotRunning && waited < 20000; waited += 50)
            QTest::qWait(50);
        if (second.state() != QProcess::NotRunning) {
            second.kill();
            second.waitForFinished();
            ADD_FAILURE() << "the second launch did not end";
        }
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        EXPECT_EQ(requests.count(), 1);
        // Guards the access to the first request, since the count check above does not stop the
        // function when it fails.
        if (!requests.isEmpty()) {
            EXPECT_EQ(requests.at(0).at(0).toStringList(), QStringList{QDir::tempPath() + QStringLiteral("/Day 3.fcpxml")});
        }
        return second.readAllStandardError();
    }
};

TEST_F(SecondLaunch, ReachesTheRunningInstance)
{
    launchAgain();
}

// Without a runtime folder of the session's, the launch makes the same
// private one that the running instance made, finds it there, and Qt has
// nothing to warn about.
TEST_F(SecondLaunch, WithoutARuntimeFolderStillReachesTheRunningInstanceQuietly)
{
    // Kept so that the variable can be put back at the end for tests that run later in this
    // process.
    const QByteArray sessionFolder = qgetenv("XDG_RUNTIME_DIR");
    // Has to come before the folder and the server name are worked out, so that both use the
    // private folder instead of the session's.
    qunsetenv("XDG_RUNTIME_DIR");
    const QString runtime = StandardFolders::ensureRuntimeFolder();
    ASSERT_FALSE(runtime.isEmpty());
    // Confirms that the name the test will listen on lies inside that private folder, which is
    // where the second launch must find it.
    ASSERT_TRUE(SingleInstance::defaultServerName().startsWith(runtime + QLatin1Char('/')));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program gets an environment without the variable, so it has to arrive at the same folder
    // by itself rather than inherit it.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const QByteArray messages = launchAgain(environment);
    EXPECT_FALSE(messages.contains("XDG_RUNTIME_DIR")) << messages.toStdString();
    EXPECT_FALSE(messages.contains("runtime")) << messages.toStdString();
    qputenv("XDG_RUNTIME_DIR", sessionFolder);
}

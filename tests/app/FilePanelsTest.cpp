// The real open and save panels as sheets of the main window: what they
// answer when the user chooses, cancels, or enters a bundle.

#include "AppHarness.h"

#include "DialogFilePanels.h"
#include "SheetHost.h"
#include "TestEnvironment.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Gives each test a launched application whose main window can hold a sheet, and a folder with one
// plain file, Day 1.fcpxml, and one directory that is named like a bundle, Day 2.fcpxmld.
class RealFilePanels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        h.launchAndSettle();
        folder = TestEnvironment::makeTempFolder(QStringLiteral("panels"));
        QFile file(QDir(folder).filePath(QStringLiteral("Day 1.fcpxml")));
        // A failed assertion in SetUp makes the framework skip the test body, so no test runs
        // without its file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<fcpxml/>");
        file.close();
        QDir(folder).mkpath(QStringLiteral("Day 2.fcpxmld"));
    }

    SheetHost& host() { return h.app().sheetHost(); }

    AppHarness h;
    // Built without a UserDefaults, unlike the panels in the last test. It is declared after h and
    // so is destroyed before the application.
    DialogFilePanels panels;
    QString folder;
};

} // namespace

TEST_F(RealFilePanels, OpenPanelAnswersTheChosenFileOrNothing)
{
    OpenPanelRequest request;
    request.title = QStringLiteral("Choose a file");
    request.fileTypes = {QStringLiteral("fcpxml"), QStringLiteral("fcpxmld")};
    // A list rather than a single string, so that a choice answered twice would fail the
    // comparison below.
    QStringList answers;
    auto* dialog = qobject_cast<QFileDialog*>(
        panels.beginOpenPanel(host(), request, [&](const QString& path) { answers << path; }));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(host().attachedSheet(), dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    dialog->setDirectory(folder);
    dialog->selectFile(QDir(folder).filePath(QStringLiteral("Day 1.fcpxml")));
    // QFileDialog makes accept() protected while QDialog has it public. The cast gets past that,
    // and the virtual call still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(answers, QStringList{QDir(folder).filePath(QStringLiteral("Day 1.fcpxml"))});
    EXPECT_FALSE(host().hasAttachedSheet());

    dialog = qobject_cast<QFileDialog*>(
        panels.beginOpenPanel(host(), request, [&](const QString& path) { answers << path; }));
    // Cancelling must call back too, with an empty path. Without that call the last answer would
    // still be the Day 1 path.
    dialog->reject();
    EXPECT_EQ(answers.last(), QString());
}

TEST_F(RealFilePanels, EnteringABundleChoosesIt)
{
    OpenPanelRequest request;
    request.fileTypes = {QStringLiteral("fcpxmld")};
    // The starting value tells a callback that never came from one that came with an empty path.
    QString answer = QStringLiteral("none");
    auto* dialog = qobject_cast<QFileDialog*>(
        panels.beginOpenPanel(host(), request, [&](const QString& path) { answer = path; }));
    ASSERT_NE(dialog, nullptr);
    // A bundle is a directory, so a file dialog would step into it instead of returning it. The
    // signal is raised by hand and no accept() follows, so the answer can come only from the
    // reaction to entering.
    emit dialog->directoryEntered(QDir(folder).filePath(QStringLiteral("Day 2.fcpxmld")));
    EXPECT_EQ(answer, QDir(folder).filePath(QStringLiteral("Day 2.fcpxmld")));
    // The ordinary folder around the bundle must not count as one, or walking through it would be
    // taken as a choice.
    EXPECT_FALSE(DialogFilePanels::isBundleOfFileTypes(folder, request.fileTypes));
}

TEST_F(RealFilePanels, SavePanelAddsTheExtension)
{
    SavePanelRequest request;
    request.fileName = QStringLiteral("Backup");
    request.fileTypes = {QStringLiteral("qzbak")};
    QString answer;
    auto* dialog = qobject_cast<QFileDialog*>(
        panels.beginSavePanel(host(), request, [&](const QString& path) { answer = path; }));
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(folder);
    // The name goes in without an ending; qzbak comes from the request's file types, giving
    // Backup.qzbak.
    dialog->selectFile(QStringLiteral("Backup"));
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(answer, QDir(folder).filePath(QStringLiteral("Backup.qzbak")));
}

TEST_F(RealFilePanels, EachKindOfPanelStartsWhereItWasLastLeftElseInDocuments)
{
    UserDefaults defaults(QDir(TestEnvironment::makeTempFolder(QStringLiteral("settings"))).filePath(QStringLiteral("p.plist")));
    DialogFilePanels remembering(&defaults);
    const QString documents = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Documents has to exist at this point, because a missing one sends the panel to the home
    // folder, as checked near the end.
    ASSERT_TRUE(QFileInfo(documents).isDir());
    const QString cwd = QDir::currentPath();
    // If the two were the same folder, the checks below could not tell a start in Documents from a
    // start in the working folder.
    ASSERT_NE(cwd, documents);

    OpenPanelRequest fcpxml;
    fcpxml.fileTypes = {QStringLiteral("fcpxml"), QStringLiteral("fcpxmld")};
    OpenPanelRequest backup;
    backup.fileTypes = {QStringLiteral("qzbak")};
    SavePanelRequest save;
    save.fileName = QStringLiteral("Backup");
    save.fileTypes = {QStringLiteral("qzbak")};
    // No callback is passed, so the accepted panel below also shows that a folder is remembered
    // without one.
    const auto openIn = [&](const OpenPanelRequest& request) {
        auto* dialog = qobject_cast<QFileDialog*>(remembering.beginOpenPanel(host(), request, nullptr));
        return dialog;
    };
    // Reads the starting folder and cancels at once, which frees the window for the next panel and
    // leaves the remembered folders as they were.
    const auto startOf = [&](QFileDialog* dialog) {
        const QString start = QDir::cleanPath(dialog->directory().absolutePath());
        dialog->reject();
        return start;
    };

    // Nothing remembered: Documents, never the working folder.
    EXPECT_EQ(startOf(openIn(fcpxml)), documents);
    EXPECT_EQ(startOf(qobject_cast<QFileDialog*>(remembering.beginSavePanel(host(), save, nullptr))), documents);

    // A choice leaves its folder to the next panel of the same kind only;
    // a cancelled panel leaves nothing.
    QFileDialog* dialog = openIn(fcpxml);
    dialog->setDirectory(folder);
    dialog->selectFile(QDir(folder).filePath(QStringLiteral("Day 1.fcpxml")));
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(startOf(openIn(fcpxml)), folder);
    EXPECT_EQ(startOf(openIn(backup)), documents);
    dialog = openIn(backup);
    dialog->setDirectory(folder);
    dialog->reject();
    EXPECT_EQ(startOf(openIn(backup)), documents);

    // Entering a bundle remembers the folder that holds it.
    const QString other = TestEnvironment::makeTempFolder(QStringLiteral("other"));
    // A second folder is needed because this kind of panel already remembers the first; starting
    // there again would prove nothing.
    QDir(other).mkpath(QStringLiteral("Day 3.fcpxmld"));
    emit openIn(fcpxml)->directoryEntered(QDir(other).filePath(QStringLiteral("Day 3.fcpxmld")));
    EXPECT_EQ(startOf(openIn(fcpxml)), QFileInfo(other).canonicalFilePath());

    // A remembered folder that is gone, then a missing Documents folder.
    ASSERT_TRUE(QDir(other).removeRecursively());
    // The first folder still exists but is not returned to: only the latest choice is kept for a
    // kind.
    EXPECT_EQ(startOf(openIn(fcpxml)), documents);
    ASSERT_TRUE(QDir(documents).removeRecursively());
    EXPECT_EQ(startOf(openIn(fcpxml)), QDir::homePath());
    // Made again because the assertion at the start of this test needs the folder to exist.
    QDir().mkpath(documents);

    // A single stored path serves every kind.
    defaults.setObjectForKey(folder, QStringLiteral("NSNavLastRootDirectory"));
    // Every backup panel so far was cancelled, so this kind has no folder of its own and the start
    // can come only from the single string.
    EXPECT_EQ(startOf(openIn(backup)), folder);
}

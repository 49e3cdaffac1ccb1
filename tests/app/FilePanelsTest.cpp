// The real open and save panels as sheets of the main window: what they
// answer when the user chooses, cancels, or enters a bundle.

#include "AppHarness.h"

#include "DialogFilePanels.h"
#include "SheetHost.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <gtest/gtest.h>

namespace {

class RealFilePanels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        h.launchAndSettle();
        folder = TestEnvironment::makeTempFolder(QStringLiteral("panels"));
        QFile file(QDir(folder).filePath(QStringLiteral("Day 1.fcpxml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<fcpxml/>");
        file.close();
        QDir(folder).mkpath(QStringLiteral("Day 2.fcpxmld"));
    }

    SheetHost& host() { return h.app().sheetHost(); }

    AppHarness h;
    DialogFilePanels panels;
    QString folder;
};

} // namespace

TEST_F(RealFilePanels, OpenPanelAnswersTheChosenFileOrNothing)
{
    OpenPanelRequest request;
    request.title = QStringLiteral("Choose a file");
    request.fileTypes = {QStringLiteral("fcpxml"), QStringLiteral("fcpxmld")};
    QStringList answers;
    auto* dialog = qobject_cast<QFileDialog*>(
        panels.beginOpenPanel(host(), request, [&](const QString& path) { answers << path; }));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(host().attachedSheet(), dialog);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    dialog->setDirectory(folder);
    dialog->selectFile(QDir(folder).filePath(QStringLiteral("Day 1.fcpxml")));
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(answers, QStringList{QDir(folder).filePath(QStringLiteral("Day 1.fcpxml"))});
    EXPECT_FALSE(host().hasAttachedSheet());

    dialog = qobject_cast<QFileDialog*>(
        panels.beginOpenPanel(host(), request, [&](const QString& path) { answers << path; }));
    dialog->reject();
    EXPECT_EQ(answers.last(), QString());
}

TEST_F(RealFilePanels, EnteringABundleChoosesIt)
{
    OpenPanelRequest request;
    request.fileTypes = {QStringLiteral("fcpxmld")};
    QString answer = QStringLiteral("none");
    auto* dialog = qobject_cast<QFileDialog*>(
        panels.beginOpenPanel(host(), request, [&](const QString& path) { answer = path; }));
    ASSERT_NE(dialog, nullptr);
    emit dialog->directoryEntered(QDir(folder).filePath(QStringLiteral("Day 2.fcpxmld")));
    EXPECT_EQ(answer, QDir(folder).filePath(QStringLiteral("Day 2.fcpxmld")));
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
    dialog->selectFile(QStringLiteral("Backup"));
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(answer, QDir(folder).filePath(QStringLiteral("Backup.qzbak")));
}

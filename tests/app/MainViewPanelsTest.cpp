// The main view's open and save panels: which files an open panel lets the
// user choose, and how a choice comes back as an action by name.

#include "FCPXMLCommandsTestSupport.h"

namespace {

TEST(MainViewPanels, WhichFilesAnOpenPanelEnables)
{
    const QString folder = QDir::tempPath();
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("Day 1.fcpxmld")));
    for (const char* name : {"x.qzbak", "x.zip", "x.CVLOG", "UserData.sql", "notes.sql", "Day 2.fcpxml"})
        QFile(QDir(folder).filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);

    const QString backup = NSLocalizedString(QStringLiteral("ChooseBackupFile"));
    const QString companion = NSLocalizedString(QStringLiteral("ChooseCorvantideFile"));
    const QString document = NSLocalizedString(QStringLiteral("ChooseFCPXFile"));
    struct Row {
        QString message;
        const char* item;
        bool enabled;
    };
    const Row rows[] = {
        {backup, "x.qzbak", true},      {backup, "x.zip", false},         {backup, "Day 1.fcpxmld", true},
        {companion, "x.CVLOG", true},   {companion, "UserData.sql", true}, {companion, "notes.sql", false},
        {companion, "x.qzbak", false},  {document, "notes.sql", true},    {document, "Day 2.fcpxml", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.item) + " / " + row.message.toStdString());
        EXPECT_EQ(MainViewController::panelShouldEnableURL(row.message, QDir(folder).filePath(QString::fromLatin1(row.item))),
                  row.enabled);
    }
}

TEST(MainViewPanels, AllowedTypesEachOnceInOrder)
{
    EXPECT_EQ(MainViewController::contentTypesForFileExtensions({}), QStringList());
    EXPECT_EQ(MainViewController::contentTypesForFileExtensions(
                  {QStringLiteral("fcpxml"), QStringLiteral("FCPXML"), QStringLiteral(""), QStringLiteral("fcpxmld")}),
              (QStringList{QStringLiteral("fcpxml"), QStringLiteral("fcpxmld")}));
}

using MainViewPanelsTest = FCPXMLCommandsTest;

TEST_F(MainViewPanelsTest, AChoiceComesBackByNameHalfASecondLater)
{
    QVariantList delivered;
    view().dispatcher().onAction(QStringLiteral("testChosen"), [&](const QVariant& object) { delivered << object; });

    view().showSavePanelWithTitleMessageFileNameFileTypesBtnActionName(
        QStringLiteral("Save"), QStringLiteral("Where?"), QStringLiteral("a.qzbak"), {QStringLiteral("qzbak")},
        QStringLiteral("testChosen"));
    EXPECT_EQ(app().window()->windowTitle(), QStringLiteral("Save"));
    EXPECT_TRUE(app().windowDimmer().isDimmed());
    const QString chosen = QDir(QDir::tempPath()).filePath(QStringLiteral("a.qzbak"));
    harness.panels().choose(chosen);
    EXPECT_FALSE(app().windowDimmer().isDimmed());
    harness.clock().advance(0.4);
    EXPECT_TRUE(delivered.isEmpty());
    harness.clock().advance(0.1);
    EXPECT_EQ(delivered, QVariantList{chosen});

    // Cancelled, or without an action name: nothing comes back.
    view().showOpenPanelWithTitleMessageFileTypesChooseDirsBtnActionName(QStringLiteral("Open"), QString(), {}, false,
                                                                        QStringLiteral("testChosen"));
    harness.panels().cancel();
    view().showOpenPanelWithTitleMessageFileTypesChooseDirsBtnActionName(QStringLiteral("Open"), QString(), {}, false,
                                                                        QString());
    harness.panels().choose(chosen);
    harness.clock().advance(1.0);
    EXPECT_EQ(delivered.size(), 1);
    EXPECT_FALSE(app().windowDimmer().isDimmed());
}

} // namespace

// Cloud backups in the running application (offscreen, virtual clock): a
// backup downloaded from the test service on 127.0.0.1 goes through the
// companion-log road into the main database, and the backups list sheet
// shows, searches, pages and chooses.

#include "ChoicesViewController.h"
#include "CloudBackupsViewController.h"
#include "CloudBackupsWindowController.h"
#include "CloudServiceSettings.h"
#include "CloudTestService.h"
#include "CompanionLogBuilder.h"
#include "HistoryUtilsZip.h"
#include "LocalizedStrings.h"
#include "MainMenu.h"
#include "MainViewTestSupport.h"
#include "RERiziv.h"
#include "SheetHost.h"
#include "TestEnvironment.h"
#include "VellDAO.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QVariantMap backup(const QString& name, const QString& groups = QString(), const QString& ready = QStringLiteral("YES"),
                   const QString& incomplete = QStringLiteral("NO"))
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("display_date"), QStringLiteral("2024-01-09, 10:00")},
            {QStringLiteral("device_name"), QStringLiteral("Mara's iPad")},
            {QStringLiteral("group_names"), groups},
            {QStringLiteral("app_version"), QStringLiteral("8.4")},
            {QStringLiteral("url"), QStringLiteral("https://files.invalid/") + name + QStringLiteral(".zip")},
            {QStringLiteral("isOwner"), QStringLiteral("YES")},
            {QStringLiteral("ready"), ready},
            {QStringLiteral("incomplete"), incomplete}};
}

// A choices delegate that keeps what it is told.
struct RecordingChooser : public ChoicesDelegate {
    QList<std::pair<QVariantList, QString>> choices;
    void userChoseContext(const QVariant& chosen, const QString& context) override { choices.append({chosen.toList(), context}); }
};

} // namespace

class CloudBackupsTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        resetSettings();
        launch();
        clearStore();
        view().rebuildChoicesAndReloadData();
        prefs().setStringForKey(m_service.baseURL(), CloudServiceSettings::baseURLOverrideKey());
    }

    ChoicesViewController* chooser()
    {
        QDialog* attached = app().sheetHost().attachedSheet();
        if (attached == nullptr || attached->objectName() != QLatin1String("ChoicesWindow"))
            return nullptr;
        return app().choicesViewController();
    }

    // Runs the event loop (for the service's answers) and the clock. The
    // limit only guards against a hang: a restore unpacks and imports a
    // whole log, which a loaded machine may take well over ten seconds for.
    bool runUntil(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor([&] {
            harness.clock().advance(0.1);
            return condition();
        }, 60000);
    }

    QString value(const QString& query)
    {
        app().myHistory()->doQueryAndFetchResultsAs(query, ResultSingleColumnValues);
        const QVariantList results = app().myHistory()->myDao()->theResults();
        return results.isEmpty() ? QString() : results.first().toString();
    }

    CloudBackupsViewController& sheet() { return *app().cloudBackupsViewController(); }

    CloudTestService m_service;
};

TEST_F(CloudBackupsTest, ARestoredBackupEndsInTheMainDatabaseThroughTheCompanionLogRoad)
{
    // The backup as the companion app makes it: its log database and more.
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("backup"));
    const QString log = folder + QStringLiteral("/userdata.sql");
    ASSERT_TRUE(CompanionLogBuilder::twoProductions().writeTo(log));
    QFile undo(folder + QStringLiteral("/historyUndo.sql"));
    ASSERT_TRUE(undo.open(QIODevice::WriteOnly));
    undo.write("undo");
    undo.close();
    const QString archive = folder + QStringLiteral("/backup.zip");
    ASSERT_TRUE(HistoryUtils::createZipFileAtPathWithFilePathsInArrayWithPassword(
        archive, {log, folder + QStringLiteral("/historyUndo.sql")}, QString()));
    const QByteArray bytes = bytesOf(archive);
    CloudTestService::File file;
    file.bytes = bytes;
    const QString url = m_service.addFile(QStringLiteral("day.zip"), file);

    RERiziv* client = app().loadRERizivWithDelegate(&view());
    client->restoreUserDataFromBackupDict(
        {{QStringLiteral("url"), url},
         {QStringLiteral("name"), QStringLiteral("Harbour Lights - Day 12")},
         {QStringLiteral("checksum"), QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())}});
    ASSERT_TRUE(runUntil([this] { return chooser() != nullptr; }));
    ChoicesViewController* choices = chooser();
    choices->checkAllBtnAction();
    choices->doneBtnAction();
    ASSERT_TRUE(runUntil([this] { return harness.alerts().current() != nullptr; }));
    EXPECT_TRUE(harness.alerts().current()->content.message.startsWith(QStringLiteral("Productions:\t2\nShots:\t8")))
        << harness.alerts().current()->content.message.toStdString();
    harness.alerts().press(QStringLiteral("OK"));
    harness.clock().advance(0.5);

    // Every take and note of the backed-up log is now the user's, and no more.
    const QString path = QString(log).replace(QLatin1Char('\''), QStringLiteral("''"));
    app().myHistory()->doQueryAndFetchResultsAs(QStringLiteral("ATTACH DATABASE '%1' AS backed").arg(path), ResultSingleColumnValues);
    const QString ourShots = value(QStringLiteral("SELECT group_concat(u, ',') FROM (SELECT shot_uuid AS u FROM main.shots ORDER BY u)"));
    EXPECT_FALSE(ourShots.isEmpty());
    EXPECT_EQ(ourShots, value(QStringLiteral("SELECT group_concat(u, ',') FROM (SELECT shot_uuid AS u FROM backed.shots ORDER BY u)")));
    // Notes come with their takes; one of the log's notes belongs to no take of it.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(u, ',') FROM (SELECT note_uuid AS u FROM main.shotnotes ORDER BY u)")),
              value(QStringLiteral("SELECT group_concat(u, ',') FROM (SELECT note_uuid AS u FROM backed.shotnotes "
                                   "WHERE shot_uuid IN (SELECT shot_uuid FROM backed.shots) ORDER BY u)")));
    app().myHistory()->doQueryAndFetchResultsAs(QStringLiteral("DETACH DATABASE backed"), ResultSingleColumnValues);
    // The download and its unpacked database are gone once imported.
    EXPECT_FALSE(QFileInfo::exists(RERiziv::cloudDataFolderPath() + QStringLiteral("/CVC_Backup/userdata.sql")));
    EXPECT_FALSE(app().mainWindowHasSheet());
}

TEST_F(CloudBackupsTest, TheSheetLoadsPagesThenSearchesAndChoosesAReadyBackup)
{
    RERiziv* client = app().loadRERizivWithDelegate(nullptr);
    client->setBackupListType(QString());
    client->setTotalBackupsCount(4);
    RecordingChooser delegate;
    ASSERT_TRUE(app().showListWithBackupsArrayChoicesDelegate({backup(QStringLiteral("Day 12"), QStringLiteral("NONE")),
                                                               backup(QStringLiteral("Day 11"), QStringLiteral("Camera, Sound, Edit"))},
                                                              &delegate));
    CloudBackupsWindowController& window = *app().cloudBackupsWindowController();
    EXPECT_EQ(app().sheetHost().attachedSheet(), window.window());
    harness.clock().advance(0.3);
    // Loading: the list covered, the count shown, no search field.
    EXPECT_TRUE(sheet().isListDimmed());
    EXPECT_TRUE(window.downloadStatusView()->isVisibleTo(window.window()));
    EXPECT_FALSE(window.searchField()->isVisibleTo(window.window()));
    EXPECT_EQ(window.spinnerLabel()->text(), QStringLiteral("Downloading 2 of 4"));
    EXPECT_DOUBLE_EQ(sheet().progressValue(), 50);
    EXPECT_EQ(window.choicesTableView()->count(), 2);
    EXPECT_EQ(window.cellAt(0)->detailLabel()->text(), QStringLiteral("2024-01-09, 10:00 - Mara's iPad - v8.4"));
    EXPECT_EQ(window.cellAt(1)->detailLabel()->text(), QStringLiteral("2024-01-09, 10:00 - 3 groups - v8.4"));
    EXPECT_FALSE(app().mainMenu()->targetOf(QStringLiteral("findMenuItem")) == &sheet());

    // A further page, a search typed before it came, then the end of the list.
    sheet().controlTextDidChange(QStringLiteral("SOUND"));
    sheet().appendToDataArray({backup(QStringLiteral("Sound day"), QString(), QStringLiteral("NO")),
                               backup(QStringLiteral("Day 9"), QStringLiteral("Editorial"))});
    sheet().reloadDataArray();
    EXPECT_EQ(window.choicesTableView()->count(), 2) << "Day 11 by its group, Sound day by its name";
    EXPECT_EQ(window.spinnerLabel()->text(), QStringLiteral("Downloading 2 of 4"));
    sheet().showSearchUI(true);
    EXPECT_FALSE(sheet().isListDimmed());
    EXPECT_FALSE(window.downloadStatusView()->isVisibleTo(window.window()));
    EXPECT_TRUE(window.searchField()->isVisibleTo(window.window()));
    EXPECT_EQ(app().mainMenu()->targetOf(QStringLiteral("findMenuItem")), &sheet());

    // A backup still processed cannot be chosen: the sheet stays, the alert follows.
    window.choicesTableView()->setCurrentRow(1);
    QTest::qWait(10);
    EXPECT_EQ(window.choicesTableView()->currentRow(), -1);
    EXPECT_EQ(harness.alerts().current(), nullptr);
    harness.clock().advance(0.25);
    ASSERT_NE(harness.alerts().current(), nullptr);
    EXPECT_EQ(harness.alerts().current()->content.title, NSLocalizedString(QStringLiteral("BackupIsProcessing")));
    harness.alerts().press(QStringLiteral("OK"));
    harness.clock().advance(0.1);
    EXPECT_TRUE(delegate.choices.isEmpty());

    // A ready one ends the sheet with the choice.
    window.choicesTableView()->setCurrentRow(0);
    QTest::qWait(10);
    ASSERT_EQ(delegate.choices.size(), 1);
    EXPECT_EQ(delegate.choices.first().first.first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Day 11"));
    EXPECT_EQ(delegate.choices.first().second, NSLocalizedString(QStringLiteral("ChooseBackupToImport")));
    EXPECT_FALSE(app().mainWindowHasSheet());
    EXPECT_NE(app().mainMenu()->targetOf(QStringLiteral("findMenuItem")), &sheet());
}

TEST_F(CloudBackupsTest, RowsStopAndTheSearchField)
{
    RERiziv* client = app().loadRERizivWithDelegate(nullptr);
    struct RowCase {
        const char* name;
        QVariantMap backup;
        QString listType;
        QString title;
        QString detail;
        bool warning;
    };
    QVariantMap unnamed = backup(QString());
    unnamed.insert(QStringLiteral("url"), QStringLiteral("https://files.invalid/abc"));
    QVariantMap cvVersion = backup(QStringLiteral("A"));
    cvVersion.insert(QStringLiteral("app_version"), QStringLiteral("CV 8.4"));
    QVariantMap noVersion = backup(QStringLiteral("A"), QStringLiteral("none"));
    noVersion.insert(QStringLiteral("app_version"), QStringLiteral("0"));
    QVariantMap foreign = backup(QStringLiteral("A"), QString(), QStringLiteral("no"), QStringLiteral("yes"));
    foreign.insert(QStringLiteral("isOwner"), QStringLiteral("NO"));
    const RowCase cases[] = {
        {"no name: the end of its address", unnamed, QString(), QStringLiteral("Backup abc"),
         QStringLiteral("2024-01-09, 10:00 - Mara's iPad - v8.4"), false},
        {"one group", backup(QStringLiteral("A"), QStringLiteral("Editorial")), QStringLiteral("owner"), QStringLiteral("A"),
         QStringLiteral("2024-01-09, 10:00 - Editorial - v8.4"), false},
        {"groups are not shown in one group's list", backup(QStringLiteral("A"), QStringLiteral("Editorial")),
         QStringLiteral("12"), QStringLiteral("A"), QStringLiteral("2024-01-09, 10:00 - Mara's iPad - v8.4"), false},
        {"a CV version without v", cvVersion, QString(), QStringLiteral("A"),
         QStringLiteral("2024-01-09, 10:00 - Mara's iPad - CV 8.4"), false},
        {"version 0 and no groups", noVersion, QString(), QStringLiteral("A"), QStringLiteral("2024-01-09, 10:00 - Mara's iPad"), false},
        {"own incomplete", backup(QStringLiteral("A"), QString(), QStringLiteral("NO"), QStringLiteral("YES")), QString(),
         QStringLiteral("A"), NSLocalizedString(QStringLiteral("OwnerBackupIsIncomplete")).toUpper(), true},
        {"someone else's incomplete", foreign, QString(), QStringLiteral("A"),
         NSLocalizedString(QStringLiteral("BackupIsIncomplete")).toUpper(), true},
        {"processing", backup(QStringLiteral("A"), QString(), QStringLiteral("NO")), QString(), QStringLiteral("A"),
         NSLocalizedString(QStringLiteral("ProcessingPleaseTryLater")).toUpper(), true},
    };
    sheet(); // made by the first showing below
    for (const RowCase& row : cases) {
        SCOPED_TRACE(row.name);
        client->setBackupListType(row.listType);
        ASSERT_TRUE(app().showListWithBackupsArrayChoicesDelegate({row.backup}, nullptr));
        const CloudBackupsViewController::BackupRow shown = sheet().rowAt(0);
        EXPECT_EQ(shown.title, row.title);
        EXPECT_EQ(shown.detail, row.detail);
        EXPECT_EQ(shown.detailIsWarning, row.warning);
        // One backup: the search field never shows.
        sheet().showSearchUI(true);
        EXPECT_FALSE(sheet().isSearchFieldVisible());
        sheet().cancelBtnAction();
        harness.clock().advance(0.5);
        EXPECT_FALSE(app().mainWindowHasSheet());
    }

    // Stop: no further page is asked for, and the list is uncovered.
    client->setBackupListType(QString());
    client->setBackupListPage(3);
    ASSERT_TRUE(app().showListWithBackupsArrayChoicesDelegate({backup(QStringLiteral("A")), backup(QStringLiteral("B"))}, nullptr));
    harness.clock().advance(0.3);
    EXPECT_TRUE(sheet().isListDimmed());
    app().cloudBackupsWindowController()->stopBtn()->click();
    EXPECT_EQ(client->backupListPage(), -1);
    EXPECT_FALSE(sheet().isListDimmed());
    EXPECT_TRUE(sheet().isSearchFieldVisible());
    EXPECT_TRUE(sheet().validateMenuItem(QStringLiteral("findMenuAction")));
    EXPECT_FALSE(sheet().validateMenuItem(QStringLiteral("selectAll")));
    sheet().cancelBtnAction();
}

TEST_F(CloudBackupsTest, TheMainViewsFindSearchesTheBackupsListOnlyWhileItShows)
{
    view().findMenuAction(); // no list made yet: nothing to search

    RERiziv* client = app().loadRERizivWithDelegate(nullptr);
    client->setBackupListType(QString());
    ASSERT_TRUE(app().showListWithBackupsArrayChoicesDelegate({backup(QStringLiteral("A")), backup(QStringLiteral("B"))}, nullptr));
    sheet().showSearchUI(true);
    ASSERT_TRUE(sheet().isSearchFieldVisible());
    EXPECT_FALSE(sheet().isSearchFieldFocused());
    view().findMenuAction();
    EXPECT_TRUE(sheet().isSearchFieldFocused());
    sheet().cancelBtnAction();
    harness.clock().advance(0.5);
    ASSERT_FALSE(app().mainWindowHasSheet());

    // Another sheet in its place: the list, though it is still there, is not searched.
    QDialog other;
    ASSERT_TRUE(app().launchSheet(&other, QString()));
    sheet().showSearchUI(true);
    ASSERT_TRUE(sheet().isSearchFieldVisible());
    view().findMenuAction();
    EXPECT_FALSE(sheet().isSearchFieldFocused());
    other.done(0);
    harness.clock().advance(0.5);
    EXPECT_FALSE(app().mainWindowHasSheet());
}

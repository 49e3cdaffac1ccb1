// Import from the cloud in the whole application (offscreen, virtual clock)
// against the test service on 127.0.0.1: the command's two sheets, the
// import sheet's states and answers, the request it starts, and shared data
// that goes through the production chooser into the main database.

#include "ChoicesViewController.h"
#include "CloudImportViewController.h"
#include "CloudImportWindowController.h"
#include "CloudServiceSettings.h"
#include "CloudTestService.h"
#include "CompanionLogBuilder.h"
#include "HistoryUtilsFiles.h"
#include "HistoryUtilsZip.h"
#include "Keychain.h"
#include "LocalizedStrings.h"
#include "MainViewTestSupport.h"
#include "MemoryKeychain.h"
#include "RERiziv.h"
#include "RecordingDelegate.h"
#include "SheetHost.h"
#include "ShownStrips.h"
#include "TestEnvironment.h"
#include "TouchBarIdentifiers.h"
#include "VellDAO.h"
#include "WindowDimmer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

namespace {

const QString kShareService = QStringLiteral("MemberShare/get/");

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList privateCopies()
{
    return QDir(HistoryUtils::dataFolderPath()).entryList({QStringLiteral("companion-import-*")}, QDir::Dirs);
}

} // namespace

class CloudImportTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        Keychain::setShared(std::make_unique<MemoryKeychain>());
        resetSettings();
        launch();
        clearStore();
        view().rebuildChoicesAndReloadData();
        prefs().setStringForKey(m_service.baseURL(), CloudServiceSettings::baseURLOverrideKey());
        prefs().setCvcUserAccount(QString());
        prefs().setCvcHasLoggedIn(false);
        prefs().setCvcTokenExpirationTime(0);
        prefs().setCvcToken(QString());
        m_service.setReply(QStringLiteral("listGroups/"),
                           CloudTestReply::success(QStringLiteral("listGroups/")).element(QStringLiteral("groups"), QString()));
        QDir(RERiziv::cloudDataFolderPath()).removeRecursively();
    }

    void signIn()
    {
        RERiziv* client = app().loadRERizivWithDelegate(nullptr);
        prefs().setCvcUserAccount(QStringLiteral("ann@example.com"));
        prefs().setCvcHasLoggedIn(true);
        prefs().setCvcTokenExpirationTime(client->currentAbsoluteTime() + 3600);
        prefs().setCvcToken(m_service.issueToken(QStringLiteral("ann@example.com")));
    }

    // Runs the event loop and the virtual clock together until the condition holds.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000)
    {
        return QTest::qWaitFor(
            [&] {
                harness.clock().advance(0.2);
                return condition();
            },
            timeoutMs);
    }

    QString attachedSheetName()
    {
        QDialog* sheet = app().sheetHost().attachedSheet();
        return sheet != nullptr ? sheet->objectName() : QString();
    }

    CloudImportViewController* sheet() { return view().cloudImportViewController(); }
    CloudImportWindowController* sheetWindow() { return view().cloudImportWindowController(); }

    void openImportSheet()
    {
        ASSERT_TRUE(view().runCommand(QStringLiteral("logsImportCloudBtnAction")));
        ASSERT_EQ(attachedSheetName(), QStringLiteral("CloudImportWindow"));
        ASSERT_NE(sheet(), nullptr);
    }

    // The service shares this archive under every code.
    void shareArchive(const QByteArray& archive)
    {
        const QString url = m_service.addFile(QStringLiteral("share%1.zip").arg(++m_served), {archive});
        const QString digest = QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Md5).toHex());
        const QString record = QStringLiteral("<url>%1</url><code>K7QM2X</code><owner_id>42</owner_id>"
                                              "<owner_name>Mara</owner_name><name>Day 3</name><filesize>%2</filesize>"
                                              "<creation_date>2026-12-15</creation_date><file_checksum>%3</file_checksum>"
                                              "<mime_type>application/zip</mime_type>")
                                   .arg(url)
                                   .arg(archive.size())
                                   .arg(digest);
        m_service.setReply(kShareService, CloudTestReply::success(kShareService).element(QStringLiteral("membershare"), record));
    }

    // An archive holding the log as "sharedData.sql" at its top.
    QByteArray archiveOfLog(const CompanionLogBuilder& log)
    {
        const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("share"));
        const QString database = folder + QStringLiteral("/sharedData.sql");
        EXPECT_TRUE(log.writeTo(database));
        const QString zip = folder + QStringLiteral("/share.zip");
        EXPECT_TRUE(HistoryUtils::createZipFileAtPathWithFilePathsInArrayWithPassword(zip, {database}, QString()));
        return bytesOf(zip);
    }

    void enterCodeAndImport(const QString& typed)
    {
        sheet()->controlTextDidChange(typed);
        sheet()->shareCodeBtnAction();
    }

    ChoicesViewController* chooser()
    {
        return attachedSheetName() == QLatin1String("ChoicesWindow") ? app().choicesViewController() : nullptr;
    }

    QString count(const QString& table)
    {
        app().myHistory()->doQueryAndFetchResultsAs(QStringLiteral("SELECT count(*) FROM `%1`").arg(table),
                                                    ResultSingleColumnValues);
        return app().myHistory()->myDao()->theResults().value(0).toString();
    }

    CloudTestService m_service;
    int m_served = 0;
};

TEST_F(CloudImportTest, SignedOutTheCommandOpensTheAccountSheet)
{
    ASSERT_TRUE(view().runCommand(QStringLiteral("logsImportCloudBtnAction")));
    EXPECT_EQ(attachedSheetName(), QStringLiteral("PrefsWindow"));
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_TRUE(m_service.requests().isEmpty());
}

TEST_F(CloudImportTest, SignedInTheSheetAsksForACodeOrTheBackups)
{
    const ShownStrips strips;
    signIn();
    openImportSheet();
    EXPECT_EQ(app().window()->windowTitle(), NSLocalizedString(QStringLiteral("ImportCorvantideCloud")));
    EXPECT_TRUE(app().windowDimmer().isDimmed());
    ASSERT_TRUE(m_service.waitForRequestCount(1));
    EXPECT_EQ(m_service.requests().first().service, QStringLiteral("listGroups/")) << "a fresh group list";

    // No groups: the plain backups button; the share button waits for a code.
    CloudImportWindowController& window = *sheetWindow();
    EXPECT_FALSE(window.importDataBtn()->isHidden());
    EXPECT_TRUE(window.importDataMenuBtn()->isHidden());
    EXPECT_TRUE(window.devLiveSegCntl()->isHidden());
    EXPECT_TRUE(window.shareCodeTextField()->text().isEmpty());
    const struct {
        const char* typed;
        QString code;
        bool enabled;
    } rows[] = {
        {"", QString(), false},
        {"   \n", QString(), false},
        {" k7qm2x \n", QStringLiteral("K7QM2X"), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        window.shareCodeTextField()->setText(QString::fromLatin1(row.typed));
        emit window.shareCodeTextField()->textEdited(window.shareCodeTextField()->text());
        EXPECT_EQ(sheet()->shareCodeStr(), row.code);
        EXPECT_EQ(window.shareCodeBtn()->isEnabled(), row.enabled);
        EXPECT_EQ(window.shareCodeBtn()->isDefault(), row.enabled) << "Return imports the code";
        EXPECT_EQ(window.importDataBtn()->isDefault(), !row.enabled) << "else Return imports from backups";
        const auto item = sheet()->makeTouchbarItemForIdentifier(TouchBarIdentifiers::identifier(QStringLiteral(".reriziv.sharecode")));
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->enabled, row.enabled);
    }

    // Cancel closes, tells the main view, which forgets the sheet.
    QPointer<CloudImportViewController> presenter = sheet();
    window.cancelBtn()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(attachedSheetName().isEmpty());
    EXPECT_FALSE(app().windowDimmer().isDimmed());
    EXPECT_TRUE(presenter.isNull());
    EXPECT_EQ(m_service.requestsFor(kShareService).size(), 0);

    // The next showing starts empty again.
    openImportSheet();
    EXPECT_TRUE(sheetWindow()->shareCodeTextField()->text().isEmpty());
}

// The backups menu of a user in groups, and which owner each choice sends.
TEST_F(CloudImportTest, TheBackupsMenuListsEachGroupNameOnce)
{
    const ShownStrips strips;
    CloudImportViewController presenter;
    const QVariantList groups{
        QVariantMap{{QStringLiteral("groupName"), QStringLiteral("Crew")}, {QStringLiteral("group_id"), QStringLiteral("3")}},
        QVariantMap{{QStringLiteral("groupName"), QStringLiteral("Team 9")}, {QStringLiteral("group_id"), QStringLiteral("12")}},
        QVariantMap{{QStringLiteral("groupName"), QStringLiteral("Crew")}, {QStringLiteral("group_id"), QStringLiteral("7")}},
        QVariantMap{{QStringLiteral("groupName"), QString()}, {QStringLiteral("group_id"), QStringLiteral("9")}},
        QVariantMap{{QStringLiteral("groupName"), NSLocalizedString(QStringLiteral("AllBackups"))},
                    {QStringLiteral("group_id"), QStringLiteral("5")}},
    };
    presenter.setGroupsSource([&groups] { return groups; });
    RecordingDelegate receiver;
    presenter.setActionsDelegate(&receiver);
    presenter.refreshGroupsUI();
    EXPECT_TRUE(presenter.isImportDataMenuBtnShown());
    EXPECT_FALSE(presenter.isImportDataBtnShown());
    const QString all = NSLocalizedString(QStringLiteral("AllBackups"));
    const QString own = NSLocalizedString(QStringLiteral("OnlyMyBackups"));
    EXPECT_EQ(presenter.importDataMenuItems(),
              (QStringList{own, QString(), QStringLiteral("Team 9"), QStringLiteral("Crew"), QString(), all}));

    const struct {
        QString title;
        QVariant sent; // invalid: nothing is sent
    } rows[] = {
        {all, QString(QLatin1String(""))},
        {own, QStringLiteral("owner")},
        {QStringLiteral("Crew"), QStringLiteral("3")},
        {QStringLiteral("Team 9"), QStringLiteral("12")},
        {NSLocalizedString(QStringLiteral("Cancel")), QVariant()},
        {QStringLiteral("A group that left"), QVariant()},
    };
    int closed = 0;
    presenter.setCloser([&closed] { ++closed; });
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title.toStdString());
        receiver.actions.clear();
        receiver.objects.clear();
        const int before = closed;
        presenter.importDataMenuBtnAction(row.title);
        EXPECT_EQ(closed, before + 1) << "every choice closes the sheet";
        if (!row.sent.isValid()) {
            EXPECT_TRUE(receiver.actions.isEmpty());
            continue;
        }
        ASSERT_EQ(receiver.actions, QStringList{QStringLiteral("importCloudBackupData")});
        EXPECT_EQ(receiver.objects.first(), row.sent);
    }

    // The strip's import item always means all backups.
    receiver.actions.clear();
    receiver.objects.clear();
    const auto import = presenter.makeTouchbarItemForIdentifier(TouchBarIdentifiers::identifier(QStringLiteral(".reriziv.import")));
    ASSERT_TRUE(import.has_value());
    import->action();
    ASSERT_EQ(receiver.actions, QStringList{QStringLiteral("importCloudBackupData")});
    EXPECT_EQ(receiver.objects.first(), QVariant(QString(QLatin1String(""))));
}

// The request's wait (dimmed, spinner) and a refused code: the service's
// words, and the window back afterwards.
TEST_F(CloudImportTest, WhileLoadingTheWindowWaitsAndARefusalIsShown)
{
    signIn();
    m_service.setReply(kShareService, CloudTestReply::failure(kShareService, 1301, QStringLiteral("This share code has expired.")));
    m_service.setDelayMs(kShareService, 300);
    openImportSheet();
    enterCodeAndImport(QStringLiteral("k7qm2x"));
    EXPECT_TRUE(attachedSheetName().isEmpty());
    EXPECT_TRUE(app().windowDimmer().isSpinnerShown()) << "loading";
    ASSERT_TRUE(waitFor([this] { return harness.alerts().current() != nullptr; }));
    const QList<CloudTestRequest> sent = m_service.requestsFor(kShareService);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().element(QStringLiteral("code")), QStringLiteral("K7QM2X"));
    EXPECT_EQ(harness.alerts().current()->content.title, NSLocalizedString(QStringLiteral("Error")));
    EXPECT_EQ(harness.alerts().current()->content.message, QStringLiteral("This share code has expired."));
    harness.alerts().press(QStringLiteral("OK"));
    harness.clock().advance(0.5);
    EXPECT_FALSE(app().windowDimmer().isDimmed());
    EXPECT_FALSE(app().mainWindowHasSheet());
}

// However a request ends, what it opened closes: the backups list's progress
// sheet (which has no cancel button) or the spinner of a share code, and the
// user is told once.
TEST_F(CloudImportTest, AReplyThatFailsItsSignatureClosesWhatTheRequestOpenedWithOneAlert)
{
    signIn();
    const QString listService = QStringLiteral("UserDataRestore/list/");
    const struct {
        const char* name;
        QString service;
        std::function<void()> start;
        QString waitingSheet; // empty: the spinner
    } cases[] = {
        {"the backups list", listService,
         [this] { view().doActionNamedWithObject(QStringLiteral("importCloudBackupData"), QString()); },
         QStringLiteral("ProgressWindow")},
        {"a share code", kShareService,
         [this] {
             openImportSheet();
             enterCodeAndImport(QStringLiteral("k7qm2x"));
         },
         QString()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const int alertsBefore = harness.alerts().count();
        m_service.setReply(row.service, CloudTestReply::success(row.service));
        m_service.setFault(row.service, CloudTestService::Fault::BadSignature);
        m_service.setDelayMs(row.service, 300);
        row.start();
        ASSERT_TRUE(waitFor([&] { return !m_service.requestsFor(row.service).isEmpty(); }));
        if (row.waitingSheet.isEmpty())
            EXPECT_TRUE(app().windowDimmer().isSpinnerShown());
        else
            EXPECT_EQ(attachedSheetName(), row.waitingSheet);
        ASSERT_TRUE(waitFor([this] { return harness.alerts().current() != nullptr; }));
        EXPECT_EQ(harness.alerts().current()->content.title, NSLocalizedString(QStringLiteral("Error")));
        EXPECT_EQ(harness.alerts().count(), alertsBefore + 1);
        ASSERT_TRUE(harness.alerts().press(QStringLiteral("OK")));
        harness.clock().advance(0.5);
        EXPECT_EQ(harness.alerts().count(), alertsBefore + 1);
        EXPECT_FALSE(app().mainWindowHasSheet()) << attachedSheetName().toStdString();
        EXPECT_FALSE(app().windowDimmer().isDimmed());
    }
}

TEST_F(CloudImportTest, WithoutInternetNothingIsSentAndTheWindowStaysUndimmed)
{
    signIn();
    openImportSheet();
    app().setNetworkStatus(0);
    enterCodeAndImport(QStringLiteral("K7QM2X"));
    ASSERT_NE(harness.alerts().current(), nullptr);
    EXPECT_EQ(harness.alerts().current()->content.title, NSLocalizedString(QStringLiteral("NoInternetTitle")));
    harness.alerts().press(QStringLiteral("OK"));
    harness.clock().advance(1);
    EXPECT_FALSE(app().windowDimmer().isDimmed());
    EXPECT_TRUE(m_service.requestsFor(kShareService).isEmpty());
    app().setNetworkStatus(1);
}

TEST_F(CloudImportTest, ACodeOfAnotherFormIsRefusedWithoutARequest)
{
    signIn();
    openImportSheet();
    enterCodeAndImport(QStringLiteral("K7QM2X; DROP"));
    ASSERT_TRUE(waitFor([this] { return harness.alerts().current() != nullptr; }));
    EXPECT_EQ(harness.alerts().current()->content.title, NSLocalizedString(QStringLiteral("ShareCodeInvalidTitle")));
    harness.alerts().press(QStringLiteral("OK"));
    harness.clock().advance(0.5);
    EXPECT_FALSE(app().windowDimmer().isDimmed());
    EXPECT_TRUE(m_service.requestsFor(kShareService).isEmpty());
}

// The whole road: code, download, unpacking, upgrade test, the chooser, the
// import; the downloads and the private copy are gone afterwards.
TEST_F(CloudImportTest, SharedDataComesInThroughTheProductionChooser)
{
    signIn();
    shareArchive(archiveOfLog(CompanionLogBuilder::twoProductions()));
    openImportSheet();
    enterCodeAndImport(QStringLiteral(" k7qm2x "));
    ASSERT_TRUE(waitFor([this] { return chooser() != nullptr || harness.alerts().current() != nullptr; }));
    ASSERT_NE(chooser(), nullptr) << harness.alerts().current()->content.message.toStdString();
    EXPECT_EQ(chooser()->valuesArray(),
              QVariantList({QStringLiteral("Harbour Lights"), CompanionLogBuilder::kNightMarketProduction}));
    EXPECT_FALSE(QFileInfo::exists(RERiziv::cloudDataFolderPath())) << "the road works on its own copy";

    chooser()->checkNoneBtnAction();
    chooser()->choiceRowBtnAction(1, true);
    chooser()->doneBtnAction();
    ASSERT_TRUE(waitFor([this] { return harness.alerts().current() != nullptr; }));
    EXPECT_EQ(harness.alerts().current()->content.message, QStringLiteral("Productions:\t1\nShots:\t2\nNotes:\t1"));
    harness.alerts().press(QStringLiteral("OK"));
    harness.clock().advance(0.5);

    EXPECT_EQ(count(QStringLiteral("projects")), QStringLiteral("1"));
    EXPECT_EQ(count(QStringLiteral("shots")), QStringLiteral("2"));
    EXPECT_EQ(view().currentProjectTitle(), CompanionLogBuilder::kNightMarketProduction);
    EXPECT_FALSE(QFileInfo::exists(RERiziv::cloudDataFolderPath()));
    EXPECT_EQ(privateCopies(), QStringList());
    EXPECT_FALSE(app().windowDimmer().isDimmed());
}

// Cancelling the chooser of shared data leaves nothing downloaded behind,
// and a damaged archive is told and changes nothing.
TEST_F(CloudImportTest, NothingDownloadedStaysWhenTheImportEndsEarly)
{
    signIn();
    shareArchive(archiveOfLog(CompanionLogBuilder::twoProductions()));
    openImportSheet();
    enterCodeAndImport(QStringLiteral("K7QM2X"));
    ASSERT_TRUE(waitFor([this] { return chooser() != nullptr; }));
    chooser()->cancelBtnAction();
    harness.clock().advance(0.5);
    EXPECT_FALSE(QFileInfo::exists(RERiziv::cloudDataFolderPath()));
    EXPECT_EQ(privateCopies(), QStringList());

    shareArchive(QByteArrayLiteral("PK\x03\x04 not really an archive"));
    openImportSheet();
    enterCodeAndImport(QStringLiteral("K7QM2X"));
    ASSERT_TRUE(waitFor([this] { return harness.alerts().current() != nullptr; }));
    EXPECT_TRUE(harness.alerts().current()->content.message.startsWith(
        NSLocalizedString(QStringLiteral("DataShareErrorCannotUnzip"))));
    harness.alerts().press(QStringLiteral("OK"));
    harness.clock().advance(0.5);
    EXPECT_FALSE(QFileInfo::exists(RERiziv::sharedDataUnpackFolderPath()));
    EXPECT_EQ(count(QStringLiteral("projects")), QStringLiteral("0"));
    EXPECT_FALSE(app().windowDimmer().isDimmed());
}

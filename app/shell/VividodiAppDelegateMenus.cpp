// The menu bar and the application's own commands: appearance, web pages
// and the user guide, mail to the maker, software updates, the About and
// release notes windows.

#include "VividodiAppDelegate.h"

#include "AboutViewController.h"
#include "AppBuildSettings.h"
#include "Appearance.h"
#include "DesktopHandoff.h"
#include "HistoryUtilsFiles.h"
#include "HistoryUtilsZip.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "MainMenu.h"
#include "MainViewController.h"
#include "MainWindowController.h"
#include "ReleaseNotesViewController.h"
#include "ReleaseNotesWindowController.h"
#include "Resources.h"
#include "SoftwareUpdateController.h"
#include "SupportMail.h"
#include "VellUtilsVersion.h"
#include "VividodiPrefs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QVersionNumber>

namespace {
const QString kUserGuideName = QStringLiteral("Corvantide Vividodi User Guide");
const QString kProblemReportFolderName = QStringLiteral("VividodiUserData.qzbak");
const QString kAutoUpdateAction = QStringLiteral("autoUpdateMenuItemAction");
// Points the file and data items at a main view that answers menu
// questions by action name; a main view gone meanwhile disables them.
class MainViewMenuTarget : public MenuTarget
{
public:
    explicit MainViewMenuTarget(MainViewController* view)
        : m_view(view)
    {
    }

    bool validateMenuItem(const QString& action, QAction* item) override
    {
        if (!m_view)
            return false;
        if (const QString title = m_view->menuItemTitleForAction(action); !title.isEmpty() && item != nullptr)
            item->setText(title);
        return m_view->validateMenuItem(action);
    }

    void performMenuAction(const QString& action, QAction* item) override
    {
        Q_UNUSED(item);
        if (m_view)
            m_view->performMenuCommand(action);
    }

private:
    QPointer<MainViewController> m_view;
};

} // namespace

// ---- Menu bar and targets ----------------------------------------------------------------

MainMenu* VividodiAppDelegate::mainMenu()
{
    if (!m_mainMenu) {
        m_mainMenu = std::make_unique<MainMenu>();
        m_mainMenu->setTargetForItems(m_mainMenu->outletsOwnedBy(MainMenu::Owner::Delegate), this);
        window()->setMenuBar(m_mainMenu->menuBar());
    }
    return m_mainMenu.get();
}

MenuTarget* VividodiAppDelegate::mainViewMenuTarget()
{
    MenuTarget* mainView = dynamic_cast<MenuTarget*>(m_mainViewController.get());
    if (mainView == nullptr && m_mainViewController) {
        if (!m_mainViewMenuTarget)
            m_mainViewMenuTarget = std::make_unique<MainViewMenuTarget>(m_mainViewController.get());
        mainView = m_mainViewMenuTarget.get();
    }
    return mainView;
}

void VividodiAppDelegate::refreshMenuTargets()
{
    MainMenu* menu = mainMenu();
    // The main view takes the file and data commands.
    menu->setTargetForItems(menu->outletsOwnedBy(MainMenu::Owner::MainView), mainViewMenuTarget());
    refreshSelectMenuTargets();
    menu->setTargetForItems({QStringLiteral("lightModeMenuItem"), QStringLiteral("darkModeMenuItem"),
                             QStringLiteral("systemModeMenuItem")},
                            this);
    menu->item(QStringLiteral("systemModeMenuItem"))->setVisible(true);
    refreshTouchBarStrips();
    refreshLightOrDarkMode();
}

void VividodiAppDelegate::refreshAppearanceMenuItems()
{
    if (!m_mainMenu || !m_prefs)
        return;
    const bool system = m_prefs->booleanForKey(QStringLiteral("systemDarkMode"));
    const bool dark = m_prefs->booleanForKey(QStringLiteral("darkMode"));
    m_mainMenu->item(QStringLiteral("systemModeMenuItem"))->setChecked(system);
    m_mainMenu->item(QStringLiteral("darkModeMenuItem"))->setChecked(!system && dark);
    m_mainMenu->item(QStringLiteral("lightModeMenuItem"))->setChecked(!system && !dark);
}

void VividodiAppDelegate::refreshAutoUpdateMenuItems()
{
    if (!m_updaterController)
        return;
    const qint64 current =
        m_updaterController->automaticallyChecksForUpdates() ? m_updaterController->updateCheckInterval() : 0;
    // The interval items are the checkable items of their submenu.
    for (QAction* item : mainMenu()->menu(QStringLiteral("automaticallyCheckMenuItem"))->actions()) {
        if (item->isCheckable())
            item->setChecked(item->data().toLongLong() == current);
    }
}

bool VividodiAppDelegate::validateMenuItem(const QString& action, QAction* item)
{
    Q_UNUSED(item);
    if (action == QLatin1String("showPrefsWindow"))
        return !mainWindowHasSheet();
    return true;
}

void VividodiAppDelegate::performMenuAction(const QString& action, QAction* item)
{
    using Command = void (VividodiAppDelegate::*)();
    static const QHash<QString, Command> commands{
        {QStringLiteral("showAboutPanel"), &VividodiAppDelegate::showAboutPanel},
        {QStringLiteral("showReleaseNotes"), &VividodiAppDelegate::showReleaseNotes},
        {QStringLiteral("visitOurWebsite"), &VividodiAppDelegate::visitOurWebsite},
        {QStringLiteral("showPrivacyPolicy"), &VividodiAppDelegate::showPrivacyPolicy},
        {QStringLiteral("vividodiHelpMenuAction"), &VividodiAppDelegate::vividodiHelpMenuAction},
        {QStringLiteral("howToVideosMenuAction"), &VividodiAppDelegate::howToVideosMenuAction},
        {QStringLiteral("feedbackMenuAction"), &VividodiAppDelegate::feedbackMenuAction},
        {QStringLiteral("featureRequestMenuAction"), &VividodiAppDelegate::featureRequestMenuAction},
        {QStringLiteral("bugReportMenuAction"), &VividodiAppDelegate::bugReportMenuAction},
        {QStringLiteral("bugReportWithDataMenuAction"), &VividodiAppDelegate::bugReportWithDataMenuAction},
        {QStringLiteral("checkForUpdates"), &VividodiAppDelegate::checkForUpdates},
    };
    if (const auto it = commands.constFind(action); it != commands.constEnd()) {
        (this->*it.value())();
    } else if (action == QLatin1String("showPrefsWindow")) {
        showPrefsWindow();
    } else if (action == QLatin1String("toggleTouchBarStrip")) {
        toggleTouchBarStrip();
    } else if (action == QLatin1String("lightModeMenuAction")) {
        useDarkMode(false);
    } else if (action == QLatin1String("darkModeMenuAction")) {
        useDarkMode(true);
    } else if (action == QLatin1String("systemDarkModeMenuAction")) {
        if (m_prefs)
            Appearance::storeChoice(*m_prefs, Appearance::Mode::System);
        refreshLightOrDarkMode();
    } else if (action == kAutoUpdateAction && item != nullptr) {
        autoUpdateMenuItemAction(item->data().toLongLong());
    } else if (action == QLatin1String("performClose")) {
        if (QWidget* active = QApplication::activeWindow())
            active->close();
    } else if (action == QLatin1String("terminate")) {
        m_quit();
    }
}

// ---- Web pages and the user guide --------------------------------------------------------

void VividodiAppDelegate::openURLInDefaultBrowser(const QString& urlString)
{
    if (!desktop().openWebPage(urlString))
        VELL_LOG(QStringLiteral("could not open '%1'").arg(urlString));
}

void VividodiAppDelegate::openConfiguredPage(const char* address)
{
    openURLInDefaultBrowser(QString::fromUtf8(address));
}

void VividodiAppDelegate::visitOurWebsite()
{
    openConfiguredPage(AppBuildSettings::productWebPageURL);
}

void VividodiAppDelegate::visitMakerWebsite()
{
    openConfiguredPage(AppBuildSettings::makerWebPageURL);
}

void VividodiAppDelegate::showPrivacyPolicy()
{
    openConfiguredPage(AppBuildSettings::privacyPolicyURL);
}

void VividodiAppDelegate::howToVideosMenuAction()
{
    openConfiguredPage(AppBuildSettings::howToVideosURL);
}

void VividodiAppDelegate::vividodiHelpMenuAction()
{
    const QString path = Resources::pathForResource(kUserGuideName, QStringLiteral("pdf"));
    if (path.isEmpty()) {
        VELL_LOG(QStringLiteral("the user guide is missing"));
        return;
    }
    desktop().openDocument(path);
}

// ---- About and release notes ---------------------------------------------------------------

void VividodiAppDelegate::connectAboutButtons()
{
    AboutViewController* about = m_aboutViewController.get();
    connect(about, &AboutViewController::vividodiIconBtnClicked, this, [this] { visitOurWebsite(); });
    connect(about, &AboutViewController::corvantideLogoBtnClicked, this, [this] { visitMakerWebsite(); });
    connect(about, &AboutViewController::releaseNotesBtnClicked, this, [this] { showReleaseNotes(); });
    connect(about, &AboutViewController::privacyPolicyBtnClicked, this, [this] { showPrivacyPolicy(); });
    connect(about, &AboutViewController::userGuideBtnClicked, this, [this] { vividodiHelpMenuAction(); });
}

void VividodiAppDelegate::showReleaseNotes()
{
    if (m_releaseNotesWindowController && m_releaseNotesWindowController->window()->isVisible())
        return;
    if (!m_releaseNotesWindowController)
        m_releaseNotesWindowController = std::make_unique<ReleaseNotesWindowController>();
    if (!m_releaseNotesViewController) {
        m_releaseNotesViewController = std::make_unique<ReleaseNotesViewController>();
        m_releaseNotesWindowController->setViewController(m_releaseNotesViewController.get());
    }
    QWidget* notes = m_releaseNotesWindowController->window();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        notes->move(centeredTopLeft(notes->size(), screen->availableGeometry()));
    notes->show();
    notes->raise();
    notes->activateWindow();
}

// ---- Mail --------------------------------------------------------------------------------

void VividodiAppDelegate::feedbackMenuAction()
{
    contactUsAboutAttachFilesAtPath(NSLocalizedString(QStringLiteral("Feedback")), QString());
}

void VividodiAppDelegate::featureRequestMenuAction()
{
    contactUsAboutAttachFilesAtPath(NSLocalizedString(QStringLiteral("FeatureRequest")), QString());
}

void VividodiAppDelegate::bugReportMenuAction()
{
    contactUsAboutAttachFilesAtPath(NSLocalizedString(QStringLiteral("BugReport")), QString());
}

void VividodiAppDelegate::setProblemReportBackupWriter(std::function<void(const QString&)> writer)
{
    m_problemReportBackupWriter = std::move(writer);
}

void VividodiAppDelegate::bugReportWithDataMenuAction()
{
    const QString path = QDir(HistoryUtils::dataFolderPath()).filePath(kProblemReportFolderName);
    HistoryUtils::deleteFileAtPath(path);
    if (m_problemReportBackupWriter)
        m_problemReportBackupWriter(path);
    contactUsAboutAttachFilesAtPath(NSLocalizedString(QStringLiteral("BugReportWithData")), path);
}

void VividodiAppDelegate::contactUsAboutAttachFilesAtPath(const QString& topic, const QString& path)
{
    sendEmailToSubjectMessageAttachFilesAtPath(QString::fromUtf8(AppBuildSettings::supportMailAddress),
                                               SupportMail::subjectForTopic(topic),
                                               SupportMail::bodyWithFacts(SupportMail::currentSystemFacts()), path);
}

void VividodiAppDelegate::sendEmailToSubjectMessageAttachFilesAtPath(const QString& recipient, const QString& subject,
                                                                     const QString& message, const QString& path)
{
    const QFileInfo item(path);
    if (path.isEmpty() || !item.exists()) {
        sendUrlEmailToSubjectMessage(recipient, subject, message);
        return;
    }
    // Mail programs attach files: a folder travels as one zip beside it.
    QString attachment = path;
    if (item.isDir()) {
        attachment = path + QStringLiteral(".zip");
        HistoryUtils::deleteFileAtPath(attachment);
        if (!createZipFileAtPathWithFilePathsInArrayWithPassword(attachment, {path}, QString())) {
            sharingServiceDidFailToShareItemsError({path}, QStringLiteral("the data could not be zipped"));
            sendUrlEmailToSubjectMessage(recipient, subject, message);
            return;
        }
    }
    MailMessage mail{recipient, subject, message, attachment};
    if (desktop().composeMail(mail))
        return;
    sharingServiceDidFailToShareItemsError({message, attachment}, QStringLiteral("no mail program took the message"));
    // No mail program took it: the link still opens a message, which says
    // where the file lies so the user can attach it.
    sendUrlEmailToSubjectMessage(
        recipient, subject, message + NSLocalizedString(QStringLiteral("AttachFileByHandMsg")).arg(attachment));
}

void VividodiAppDelegate::sharingServiceDidFailToShareItemsError(const QStringList& items, const QString& error)
{
    if (!error.isEmpty())
        VELL_LOG(QStringLiteral("error = '%1'").arg(error));
    VELL_LOG(QStringLiteral("items = '%1'").arg(items.join(QStringLiteral("', '"))));
}

void VividodiAppDelegate::sendUrlEmailToSubjectMessage(const QString& recipient, const QString& subject,
                                                       const QString& message)
{
    if (!desktop().openMailLink(SupportMail::mailLink(recipient, subject, message)))
        VELL_LOG(QStringLiteral("no mail program took the message"));
}

bool VividodiAppDelegate::createZipFileAtPathWithFilePathsInArrayWithPassword(const QString& zipPath,
                                                                            const QStringList& paths,
                                                                            const QString& password)
{
    if (paths.isEmpty())
        return false;
    return HistoryUtils::createZipFileAtPathWithFilePathsInArrayWithPassword(zipPath, paths, password);
}

// ---- Software updates ------------------------------------------------------------------------

void VividodiAppDelegate::startSoftwareUpdater()
{
    if (!m_updaterController) {
        m_updaterController = std::make_unique<SoftwareUpdateController>(*m_prefs, scheduler());
        UpdateChecker& checker = m_updaterController->checker();
        checker.setFeedURL(QUrl(m_ports.updateFeedURL.isEmpty() ? QString::fromUtf8(AppBuildSettings::softwareUpdateFeedURL)
                                                              : m_ports.updateFeedURL));
        checker.setCurrentVersion(QVersionNumber::fromString(VellUtils::bundleVersionStr()));
        checker.setSendsSystemProfile(true);
        // A notice waits while a sheet is up or an import runs.
        m_updaterController->setBusyTest([this] { return mainWindowHasSheet() || m_importingDataNow; });
    }
    m_updaterController->startUpdater();
}

void VividodiAppDelegate::checkForUpdates()
{
    if (m_updaterController)
        m_updaterController->checkForUpdates();
}

void VividodiAppDelegate::autoUpdateMenuItemAction(qint64 tag)
{
    if (!m_updaterController)
        return;
    m_updaterController->setUpdateCheckInterval(tag);
    m_updaterController->setAutomaticallyChecksForUpdates(tag != 0);
    m_updaterController->startUpdater();
    refreshAutoUpdateMenuItems();
}

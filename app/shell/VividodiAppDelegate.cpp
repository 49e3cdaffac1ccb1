#include "VividodiAppDelegate.h"

#include "AboutViewController.h"
#include "AboutWindowController.h"
#include "ChoicesViewController.h"
#include "ChoicesWindowController.h"
#include "CloudBackupsViewController.h"
#include "CloudBackupsWindowController.h"
#include "Appearance.h"
#include "ClipFormats.h"
#include "ClipLogMatches.h"
#include "ClipTags.h"
#include "Clips.h"
#include "ContentDimmer.h"
#include "DateFormatter.h"
#include "DateIntervalFormatter.h"
#include "DialogFilePanels.h"
#include "History.h"
#include "HistoryFields.h"
#include "LocalizedStrings.h"
#include "MainViewController.h"
#include "MainWindowController.h"
#include "MainMenu.h"
#include "MessageBoxAlertPresenter.h"
#include "PortalColorScheme.h"
#include "PrefsViewController.h"
#include "PrefsWindowController.h"
#include "ProgressViewController.h"
#include "ProgressWindowController.h"
#include "QtScheduler.h"
#include "RERiziv.h"
#include "ReleaseNotesViewController.h"
#include "ReleaseNotesWindowController.h"
#include "ScriptCameraData.h"
#include "ShotNotes.h"
#include "SoftwareUpdateController.h"
#include "SystemDesktopHandoff.h"
#include "TextFields.h"
#include "VellUtilsDates.h"
#include "VividodiPrefs.h"

#include <QCoreApplication>
#include <QMainWindow>

VividodiAppDelegate::VividodiAppDelegate(AppPorts ports, QObject* parent)
    : QObject(parent)
    , m_ports(std::move(ports))
{
    if (m_ports.scheduler == nullptr)
        m_ownScheduler = std::make_unique<QtScheduler>();
    if (m_ports.alerts == nullptr)
        m_ownAlerts = std::make_unique<MessageBoxAlertPresenter>();
    if (m_ports.panels == nullptr)
        m_ownPanels = std::make_unique<DialogFilePanels>();
    if (m_ports.desktop == nullptr)
        m_ownDesktop = std::make_unique<SystemDesktopHandoff>();
    if (m_ports.colorScheme == nullptr)
        m_ownColorScheme = new PortalColorScheme(this);
    m_quit = m_ports.quit ? m_ports.quit : [] { QCoreApplication::quit(); };
    // A change of the desktop's scheme repaints at once; while the user has
    // chosen light or dark, the repaint changes nothing.
    connect(&colorScheme(), &SystemColorScheme::colorSchemeChanged, this, [this] { systemDarkModeThemeChanged(); });
    // Record objects reach each other through myApp() while they are made.
    setMyApp(this);
}

VividodiAppDelegate::~VividodiAppDelegate()
{
    m_watchFolderTimer.reset();
    m_updaterController.reset();
    // Windows first: they may still ask for the records while they close.
    // The account sheet goes before the cloud client that reports to it, its
    // window (whose fields still report as they lose the focus) before its
    // controller.
    m_prefsWindowController.reset();
    m_prefsViewController.reset();
    m_cloudBackupsWindowController.reset();
    m_cloudBackupsViewController.reset();
    m_myRERiziv.reset();
    m_releaseNotesViewController.reset();
    m_releaseNotesWindowController.reset();
    m_progressViewController.reset();
    m_progressWindowController.reset();
    m_aboutViewController.reset();
    m_aboutWindowController.reset();
    m_mainViewController.reset();
    m_mainWindowController.reset();
    m_mainMenu.reset();
    if (myApp() == this)
        setMyApp(nullptr);
}

// ---- What the delegate holds ---------------------------------------------------------

Scheduler& VividodiAppDelegate::scheduler()
{
    return m_ports.scheduler ? *m_ports.scheduler : *m_ownScheduler;
}

AlertPresenter& VividodiAppDelegate::alerts()
{
    return m_ports.alerts ? *m_ports.alerts : *m_ownAlerts;
}

FilePanels& VividodiAppDelegate::filePanels()
{
    return m_ports.panels ? *m_ports.panels : *m_ownPanels;
}

SheetHost& VividodiAppDelegate::sheetHost()
{
    return mainWindowController()->sheetHost();
}

WindowDimmer& VividodiAppDelegate::windowDimmer()
{
    return mainWindowController()->dimmer();
}

DesktopHandoff& VividodiAppDelegate::desktop()
{
    return m_ports.desktop ? *m_ports.desktop : *m_ownDesktop;
}

SystemColorScheme& VividodiAppDelegate::colorScheme()
{
    return m_ports.colorScheme ? *m_ports.colorScheme : *m_ownColorScheme;
}

DateFormatter* VividodiAppDelegate::dateFormatter()
{
    return m_dateFormatter ? m_dateFormatter.get() : AppServices::dateFormatter();
}

DateIntervalFormatter* VividodiAppDelegate::dateRangeFormatter()
{
    return m_dateRangeFormatter ? m_dateRangeFormatter.get() : AppServices::dateRangeFormatter();
}

MainWindowController* VividodiAppDelegate::mainWindowController()
{
    if (!m_mainWindowController)
        m_mainWindowController = std::make_unique<MainWindowController>();
    return m_mainWindowController.get();
}

QMainWindow* VividodiAppDelegate::window()
{
    return mainWindowController()->window();
}

void VividodiAppDelegate::setMainViewController(std::unique_ptr<MainViewController> controller)
{
    m_mainViewController = std::move(controller);
}

// ---- Small services ------------------------------------------------------------------

void VividodiAppDelegate::refreshHistoryFieldFlags()
{
    if (m_historyFields) {
        m_historyFields->setHasSoundPlugin(true);
        m_historyFields->setHasMultiCamPlugin(true);
        m_historyFields->setHasVividodi(true);
        m_historyFields->setHasScriptPlugin(false);
        m_historyFields->setHasLTCin(false);
        m_historyFields->setHasOstrade(false);
    }
    // The slate fields are made after the first call; later calls set them.
    if (m_textFields) {
        m_textFields->setHasSoundPlugin(true);
        m_textFields->setHasMultiCamPlugin(true);
        m_textFields->setHasScriptPlugin(false);
        m_textFields->setHasTimecodeSyncPlugin(false);
    }
}

void VividodiAppDelegate::deleteAllClipData()
{
    if (m_clips)
        m_clips->deleteAllAndVacuum(false);
    if (m_clipFormats)
        m_clipFormats->deleteAllAndVacuum(false);
    if (m_clipTags)
        m_clipTags->deleteAllAndVacuum(false);
    if (m_clipLogMatches)
        m_clipLogMatches->deleteAllAndVacuum(true);
    saveCurrentClipsFilePref(QString());
}

void VividodiAppDelegate::rebuildMatches()
{
    if (m_clipLogMatches)
        m_clipLogMatches->rebuildMatchesForDateString(currentDateTitle());
}

void VividodiAppDelegate::saveCurrentClipsFilePref(const QString& fileName)
{
    if (m_prefs)
        m_prefs->setCurrentClipsProject(fileName);
}

void VividodiAppDelegate::savePrefsForKeyForStateOfCheckbox(const QString& key, int checkState)
{
    if (m_prefs)
        m_prefs->savePrefsForKeyForStateOfCheckbox(key, checkState);
}

void VividodiAppDelegate::refreshWindowTitle()
{
    window()->setWindowTitle(NSLocalizedString(QStringLiteral("CorvantideVividodi")));
}

void VividodiAppDelegate::flushDatabasesForExport()
{
    if (m_history)
        m_history->flushDatabase();
}

QString VividodiAppDelegate::currentDateTitle() const
{
    return m_mainViewController ? m_mainViewController->currentDateTitle() : QString();
}

std::optional<double> VividodiAppDelegate::dateFromString(const QString& dayText)
{
    DateFormatter* formatter = dateFormatter();
    if (formatter == nullptr || dayText.trimmed().isEmpty())
        return std::nullopt;
    formatter->setDateFormat(DateFormatter::dateFormatFromTemplate(QStringLiteral("yy MM dd"), formatter->localeName()));
    const std::optional<double> moment = formatter->dateFromString(dayText.trimmed());
    if (!moment)
        return std::nullopt;
    return VellUtils::localMidnightForDateDouble(*moment);
}

// ---- Appearance ------------------------------------------------------------------------

bool VividodiAppDelegate::isDarkMode() const
{
    if (!m_prefs)
        return Appearance::isAppliedDark();
    if (m_prefs->booleanForKey(QStringLiteral("systemDarkMode")))
        return isSysDarkMode();
    return m_prefs->booleanForKey(QStringLiteral("darkMode"));
}

bool VividodiAppDelegate::isSysDarkMode() const
{
    const SystemColorScheme* scheme = m_ports.colorScheme ? m_ports.colorScheme : m_ownColorScheme;
    return scheme != nullptr && scheme->prefersDark();
}

void VividodiAppDelegate::useDarkMode(bool dark)
{
    if (!m_prefs)
        return;
    Appearance::storeChoice(*m_prefs, dark ? Appearance::Mode::Dark : Appearance::Mode::Light);
    refreshLightOrDarkMode();
}

void VividodiAppDelegate::refreshLightOrDarkMode()
{
    Appearance::apply(isDarkMode());
    if (m_mainWindowController)
        windowDimmer().refreshLightOrDarkMode();
    if (m_mainViewController)
        m_mainViewController->refreshLightOrDarkMode();
    if (m_progressViewController)
        m_progressViewController->refreshLightOrDarkMode();
    if (m_aboutViewController)
        m_aboutViewController->refreshLightOrDarkMode();
    if (m_releaseNotesViewController)
        m_releaseNotesViewController->refreshLightOrDarkMode();
    refreshAppearanceMenuItems();
}

void VividodiAppDelegate::refreshLightOrDarkModeForWindow(QWidget* window)
{
    Appearance::apply(isDarkMode());
    if (window)
        window->update();
}

// ---- ActionsDelegate -------------------------------------------------------------------

QVariant VividodiAppDelegate::objectForAction(const QString& actionName)
{
    Q_UNUSED(actionName);
    return QVariant();
}

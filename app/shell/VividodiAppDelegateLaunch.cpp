// Start-up: settings, record objects, the main window, the splash and the
// default folders.

#include "VividodiAppDelegate.h"

#include "AboutViewController.h"
#include "AboutWindowController.h"
#include "ClipFormats.h"
#include "ClipLogMatches.h"
#include "ClipTags.h"
#include "CompanionDatabaseCopy.h"
#include "Clips.h"
#include "DateFormatter.h"
#include "DateIntervalFormatter.h"
#include "History.h"
#include "HistoryFields.h"
#include "HistoryUtilsFiles.h"
#include "MainViewController.h"
#include "MainWindowController.h"
#include "OpenRequests.h"
#include "Scheduler.h"
#include "ScriptCameraData.h"
#include "ShotNotes.h"
#include "TextFields.h"
#include "VellActiveRecord.h"
#include "VividodiPrefs.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include <algorithm>

namespace {
// Clip stores of older versions are dropped at launch and made anew: one
// whose "clips" table has this many columns or fewer, and a match table of
// kOldMatchColumns or fewer.
constexpr int kOldClipColumns = 16;
constexpr int kOldMatchColumns = 6;

const QString kDocumentsFolderName = QStringLiteral("Corvantide Vividodi");
const QString kWatchFolderName = QStringLiteral("Vividodi Watch Folder");
const QString kImportedFolderName = QStringLiteral("Imported");
} // namespace

void VividodiAppDelegate::launch(const QStringList& paths)
{
    applicationWillFinishLaunching();
    // A document the program was started for keeps the splash away. Its work
    // starts once launching has finished, on the road a running program
    // gives it: launching's own steps (the main database's upgrade test) would
    // otherwise cut into that work, such as the upgrade of a companion log's
    // copy before its chooser. A document of a kind the program opens is
    // refused at launch only while the main database's upgrade runs, which
    // keeps the splash away as well.
    m_launchedToImportFile = std::any_of(paths.begin(), paths.end(), [](const QString& path) {
        return openRequestKindForPath(path) != OpenRequestKind::Unsupported;
    });
    applicationDidFinishLaunching();
    for (const QString& path : paths)
        applicationOpenFile(path);
    m_launchedToImportFile = false;
}

void VividodiAppDelegate::applicationWillFinishLaunching()
{
    setOkToQuit(false);
    if (!m_dateFormatter)
        m_dateFormatter = std::make_unique<DateFormatter>(DateFormatter::Style::Short, DateFormatter::Style::Short);
    if (!m_dateRangeFormatter)
        m_dateRangeFormatter =
            std::make_unique<DateIntervalFormatter>(DateFormatter::Style::Short, DateFormatter::Style::Short);
    if (!m_prefs)
        m_prefs = std::make_unique<VividodiPrefs>();
    m_prefs->registerPrefs();

    loadActiveRecords();

    MainWindowController* windowController = mainWindowController();
    if (!m_mainViewController)
        m_mainViewController = std::make_unique<MainViewController>();
    m_mainViewController->setWindow(windowController->window());
    m_mainViewController->setWindowController(windowController);
    windowController->setViewController(m_mainViewController.get());
    mainMenu();
}

void VividodiAppDelegate::loadActiveRecords()
{
    m_history = VellActiveRecord::make<History>();
    m_history->setDaoActionsDelegate(this);
    if (!m_historyFields)
        m_historyFields = VellActiveRecord::make<HistoryFields>();
    m_historyFields->setDaoActionsDelegate(this);
    refreshHistoryFieldFlags();
    m_shotNotes = VellActiveRecord::make<ShotNotes>();
    m_shotNotes->setDaoActionsDelegate(this);
    m_textFields = VellActiveRecord::make<TextFields>();
    m_textFields->setHasSoundPlugin(true);
    m_textFields->setHasMultiCamPlugin(true);
    m_textFields->setDaoActionsDelegate(this);
    if (!m_scriptCameras)
        m_scriptCameras = VellActiveRecord::make<ScriptCameraData>();

    resetOldClipStore();
    m_clips = VellActiveRecord::make<Clips>();
    m_clipFormats = VellActiveRecord::make<ClipFormats>();
    m_clipTags = VellActiveRecord::make<ClipTags>();
    m_clipLogMatches = VellActiveRecord::make<ClipLogMatches>();

    m_clipLogMatches->repairInvalidLogDataDates();
    m_historyFields->deleteRecordsInCategory(QStringLiteral("Tabs"));
    m_historyFields->deleteRecordsInFilenameArray(
        {QStringLiteral("k_Duration"), QStringLiteral("k_SoundMicType"), QStringLiteral("k_SoundSource")});
}

// A missing table has no columns, so a fresh database passes through both
// drops harmlessly.
void VividodiAppDelegate::resetOldClipStore()
{
    if (m_history->fieldNamesArrayForTableNamed(QStringLiteral("clips")).size() <= kOldClipColumns) {
        for (const char* table : {"clips", "clip_formats", "clip_tags", "clip_log_matches"})
            m_history->deleteTableNamed(QString::fromLatin1(table));
    }
    if (m_history->fieldNamesArrayForTableNamed(QStringLiteral("clip_log_matches")).size() <= kOldMatchColumns)
        m_history->deleteTableNamed(QStringLiteral("clip_log_matches"));
}

void VividodiAppDelegate::applicationDidFinishLaunching()
{
    mainWindowController()->makeKeyAndOrderFront();
    refreshWindowTitle();
    startSoftwareUpdater();
    refreshMenuTargets();
    refreshAutoUpdateMenuItems();

    // A log's private copy outlives a program ended by force.
    CompanionDatabaseCopy::removeLeftovers();
    m_clipFormats->sanityCheckData();
    if (m_clips->needsDataUpgrade())
        m_clips->upgradeAllData();
    else
        m_clips->sanityCheckData();

    const bool upgradeStarted = m_mainViewController->testAndUpgradeDatabaseAtPath(QString());
    if (!upgradeStarted && !m_launchedToImportFile) {
        // The splash brings the same window back once it is over.
        mainWindowController()->orderOut();
        showAboutWindowAsSplash(true);
    }
    createDefaultFolders();
    scheduler().performAfterDelay(kWatchFolderStartDelay, [this] { startWatchFolderTimer(); }, this);
    m_launchedToImportFile = false;
}

void VividodiAppDelegate::showAboutWindowAsSplash(bool splash)
{
    if (m_aboutWindowController && m_aboutWindowController->window()->isVisible())
        return;
    if (!m_aboutWindowController)
        m_aboutWindowController = std::make_unique<AboutWindowController>();
    if (!m_aboutViewController) {
        m_aboutViewController = std::make_unique<AboutViewController>();
        m_aboutWindowController->setViewController(m_aboutViewController.get());
        connectAboutButtons();
    }
    QWidget* about = m_aboutWindowController->window();
    m_aboutWindowController->configureAsSplash(splash);
    m_aboutViewController->setButtonsShown(!splash);
    refreshLightOrDarkModeForWindow(about);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        about->move(centeredTopLeft(about->size(), screen->availableGeometry()));
    about->show();
    about->raise();
    about->activateWindow();

    if (!splash)
        return;
    scheduler().performAfterDelay(kSplashCloseDelay, [this] { closeAboutWindow(); }, this);
    scheduler().performAfterDelay(kSplashMainWindowDelay, [this] { mainWindowController()->makeKeyAndOrderFront(); }, this);
    scheduler().performAfterDelay(kSplashOkToQuitDelay, [this] { isOKToQuit(); }, this);
}

void VividodiAppDelegate::closeAboutWindow()
{
    if (m_aboutWindowController)
        m_aboutWindowController->window()->close();
}

void VividodiAppDelegate::isOKToQuit()
{
    setOkToQuit(true);
    // The main window was closed while the splash still ran: with nothing
    // left on screen the run ends, as closing it now would end it.
    if (!anyWindowShown())
        m_quit();
}

QString VividodiAppDelegate::programDocumentsFolderPath()
{
    return QDir(HistoryUtils::documentsPath()).filePath(kDocumentsFolderName);
}

QString VividodiAppDelegate::watchFolderImportedName()
{
    return kImportedFolderName;
}

void VividodiAppDelegate::createDefaultFolders()
{
    const QString documentsFolder = programDocumentsFolderPath();
    if (QFileInfo::exists(documentsFolder))
        return;
    HistoryUtils::createDirectoryAtPath(documentsFolder);
    const QString watchFolder = QDir(documentsFolder).filePath(kWatchFolderName);
    HistoryUtils::createDirectoryAtPath(watchFolder);
    m_prefs->setWatchFolderPath(watchFolder);
    HistoryUtils::createDirectoryAtPath(QDir(watchFolder).filePath(kImportedFolderName));
}

#pragma once

// The hub of the running program. It starts the application (settings,
// the long-lived record objects every part reaches through myApp(), the main
// window, the splash, the default folders), answers the lifecycle calls of
// the desktop (launch, activation, open requests, the last window closing)
// and offers the services that every part shows over the one main window:
// alerts, the progress sheet, the dimmer and the sheet launcher, one sheet
// at a time.
//
// Everything runs on the main thread. Every delay goes through scheduler(),
// so tests run the whole start-up on a virtual clock; alerts and file panels
// go through the ports given at construction (AppPorts), so tests answer
// them. The delegate installs itself as myApp() while it lives.
//
// The operations live in files by concern: VividodiAppDelegate.cpp (making,
// accessors, small services), ...Launch.cpp (start-up, splash, folders),
// ...Lifecycle.cpp (activation, open requests, quitting), ...Sheets.cpp
// (alerts, progress, dimmer, launcher), ...Menus.cpp (the menu bar and
// the application's commands: appearance, help, mail, updates, the release
// notes), ...Cloud.cpp (the cloud client, the signed-in test and the
// account sheet), ...Network.cpp (the network monitors and the delegate's
// own actions), ...Repair.cpp (the damage test and the repair),
// ...Seams.cpp (what later parts fill: the watch folder).

#include "ActionsDelegateHandle.h"
#include "AlertPresenter.h"
#include "AppPorts.h"
#include "AppServices.h"
#include "MenuTarget.h"
#include "TouchBarItem.h"
#include "WatchFolderItems.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class AboutViewController;
class AboutWindowController;
class ChoicesDelegate;
class ChoicesViewController;
class ChoicesWindowController;
class CloudBackupsViewController;
class CloudBackupsWindowController;
class DesktopHandoff;
class FilePanels;
class MainMenu;
class MainViewController;
class MainWindowController;
class NetworkMonitor;
class PrefsViewController;
class PrefsWindowController;
class ProgressViewController;
class ProgressWindowController;
class QAction;
class QGuiApplication;
class QMainWindow;
class QWidget;
class ReleaseNotesViewController;
class ReleaseNotesWindowController;
class RepeatingTimer;
class RERiziv;
class SheetHost;
class TouchBarStrip;
class SoftwareUpdateController;
class SystemColorScheme;
class WindowDimmer;

class VividodiAppDelegate : public QObject, public AppServices, public MenuTarget
{
    Q_OBJECT

public:
    // Splash timings, from the splash's opening.
    static constexpr double kSplashCloseDelay = 1.5;
    static constexpr double kSplashMainWindowDelay = 1.6;
    static constexpr double kSplashOkToQuitDelay = 2.0;
    static constexpr double kWatchFolderStartDelay = 2.0;
    static constexpr double kDamageTestDelay = 3.0;
    static constexpr double kOpenRequestDelay = 0.25;

    explicit VividodiAppDelegate(AppPorts ports = {}, QObject* parent = nullptr);
    ~VividodiAppDelegate() override;

    // ---- Lifecycle ------------------------------------------------------------------

    // The whole launch: will-finish, the open requests of the launch, did-finish.
    void launch(const QStringList& paths = {});
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationWillTerminate() {}
    bool applicationShouldTerminateAfterLastWindowClosed() const { return m_okToQuit; }
    // An open-document request; false when refused (nothing happens then).
    bool applicationOpenFile(const QString& path);
    // A later launch of the program reached this one: the main window comes
    // to the front (even if it was closed), then each path is an open request.
    void handleLaunchRequest(const QStringList& paths);
    // Follows the application's activation and its last window closing.
    void connectToApplication(QGuiApplication* application);

    // ---- Services of start-up ----------------------------------------------------------

    void loadActiveRecords() override;
    void refreshHistoryFieldFlags();
    void createDefaultFolders();
    void deleteAllClipData() override;
    void rebuildMatches() override;
    void saveCurrentClipsFilePref(const QString& fileName);
    void savePrefsForKeyForStateOfCheckbox(const QString& key, int checkState) override;
    void refreshWindowTitle();
    void flushDatabasesForExport() override;
    void closeAboutWindow();
    void isOKToQuit();
    void showAboutWindowAsSplash(bool splash);
    void showAboutPanel() { showAboutWindowAsSplash(false); }

    // The day convention: a day text ("yy MM dd" in the locale's form) and
    // its morning (the seconds since 1970 of its local midnight).
    std::optional<double> dateFromString(const QString& dayText);

    // ---- The shortcut strips' items (VividodiAppDelegateTouchBar.cpp) -----------------
    // Whether the windows have strips: the View menu's setting.
    static bool hasTouchBarAPI();
    // A button item; none without strips, without an identifier or with nothing to show.
    static std::optional<TouchBarItem> makeTouchBarItemForBtnIdentifier(const QString& title, const QString& imageName,
                                                                       bool enabled, std::function<void()> action,
                                                                       const QString& identifier);
    static std::optional<TouchBarItem> makeTouchBarLabelItemWithTitleIdentifier(const QString& title,
                                                                               const QString& identifier);
    // The widget of a strip's item; null without strips, a strip or such an item.
    static QWidget* itemViewForTouchBarIdentifier(const TouchBarStrip* touchBar, const QString& identifier);
    // The View menu's item: shows or hides every window's strip and remembers it.
    void toggleTouchBarStrip();
    void refreshTouchBarStrips();
    QString currentDateTitle() const override;

    // Constant answers the slate fields ask for.
    bool isScriptDeptUser() const { return false; }
    bool isSyncedWithREDcamera() const { return false; }
    bool isEnabledIndicatorFlag(int flag) const { Q_UNUSED(flag); return false; }

    // ---- Sheet services ----------------------------------------------------------------

    // The general alert: one button per title (then "Cancel"), button i sends
    // action i to the delegate with the alert's {"title", "message"} as the
    // object. Without titles: the single default button, no action.
    void doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
        const QString& title, const QString& message, const QStringList& actionNames,
        const QStringList& buttonTitles, ActionsDelegate* delegate) override;
    // The title is a key looked up; the message is shown as given.
    void doAlertWithTitleMessage(const QString& titleKey, const QString& message) override;
    void doAlertWithLocalizedTitleMessage(const QString& titleKey, const QString& message);
    void doAlertWithLocalizedTitleLocalizedMessage(const QString& titleKey, const QString& messageKey) override;
    void doAlertWithError(const QString& errorDescription) override;
    // Takes the shown alert away without an answer; the next alert may come.
    void dismissAlert();
    // The alert being shown; null when none.
    const AlertContent* myAlert() const;
    QDialog* myAlertSheet() const { return m_alertSheet; }

    void showProgressWithTitleMessageShowSpinnerShowCancelBtnProgressActionDelegate(
        const QString& title, const QString& message, bool showSpinner, bool showCancel, double progress,
        ActionsDelegate* delegate) override;
    void showProgressWithTitleMessage(const QString& title, const QString& message);
    void closeProgressWindow() override;

    void dimMainWindowWithSpinner(bool dim, bool withSpinner);
    void dimMainWindowAndShowSpinner() { dimMainWindowWithSpinner(true, true); }
    void dimMainWindow(bool dim) { dimMainWindowWithSpinner(dim, false); }
    void undimMainWindow() { dimMainWindowWithSpinner(false, false); }

    // Opens `sheet` as the main window's one sheet: refused (false) while
    // any sheet shows. The window is dimmed while it shows and titled
    // `title` when that is not empty; its end undims (restoring the title)
    // and then runs `ended`.
    bool launchSheet(QDialog* sheet, const QString& title, std::function<void(int result)> ended = {});
    bool mainWindowHasSheet() const;
    // The size of a list sheet (choices, cloud backups): 600 points wide,
    // the main window's height less 40.
    QSize listSheetContentSize();

    // The choices sheet (VividodiAppDelegateChoices.cpp): one controller and
    // window for every showing, sized as a list sheet, the main window titled
    // with the sheet's title. False when another sheet shows. `ended` runs
    // after the sheet has ended, however it ended.
    bool showChoicesOptionsValuesTitlePromptMultiChoiceChoicesDelegateActionBtnTitle(
        const QVariantList& choices, const QStringList& options, const QVariantList& values, const QString& title,
        const QString& prompt, bool multiChoice, ChoicesDelegate* delegate, const QString& actionBtnTitle,
        std::function<void()> ended = {});
    ChoicesViewController* choicesViewController() const { return m_choicesViewController.get(); }
    ChoicesWindowController* choicesWindowController() const { return m_choicesWindowController.get(); }

    // The cloud backups list sheet (VividodiAppDelegateCloudBackups.cpp):
    // one controller and window for every showing, refilled with the first
    // page of backups, in its loading state until the list is complete.
    // False when another sheet shows.
    bool showListWithBackupsArrayChoicesDelegate(const QVariantList& backups, ChoicesDelegate* delegate);
    CloudBackupsViewController* cloudBackupsViewController() const { return m_cloudBackupsViewController.get(); }
    CloudBackupsWindowController* cloudBackupsWindowController() const { return m_cloudBackupsWindowController.get(); }

    // The top-left point that centres a window of `size` on `other`.
    static QPoint centeredTopLeft(const QSize& size, const QRect& other);
    void centerWindowOnWindow(QWidget* window, QWidget* other);

    void bringAppToFront() override;

    // ---- Appearance --------------------------------------------------------------------

    // "systemDarkMode" follows the desktop's scheme; otherwise "darkMode".
    bool isDarkMode() const override;
    // The desktop asks for dark windows.
    bool isSysDarkMode() const;
    // "darkMode" = dark, "systemDarkMode" = NO, then repaint.
    void useDarkMode(bool dark);
    // Repaints every window of the program, then sets the appearance marks.
    void refreshLightOrDarkMode();
    void refreshLightOrDarkModeForWindow(QWidget* window);

    // ---- Menus (VividodiAppDelegateMenus.cpp) -----------------------------------------

    // The menu bar, made with the main window.
    MainMenu* mainMenu();
    // Points the file and data items at the main view (when it takes menu
    // commands) and the appearance items at the delegate, then repaints.
    void refreshMenuTargets();
    // Select All and Select None act on the choices sheet while it is shown,
    // on the main view otherwise.
    void refreshSelectMenuTargets();
    // The interval item whose tag equals the interval in force (0 when
    // automatic checks are off) carries the check mark.
    void refreshAutoUpdateMenuItems();
    // MenuTarget: the application's own items. Preferences is enabled only
    // while no sheet is attached; every other item always.
    bool validateMenuItem(const QString& action, QAction* item) override;
    void performMenuAction(const QString& action, QAction* item) override;

    void showReleaseNotes();
    // Opens the account sheet; false while another sheet shows.
    bool showPrefsWindow();
    void visitOurWebsite();
    void visitMakerWebsite();
    void showPrivacyPolicy();
    void howToVideosMenuAction();
    // Opens the user guide of the resources; nothing when it is missing.
    void vividodiHelpMenuAction();
    void openURLInDefaultBrowser(const QString& urlString) override;

    // ---- Mail -----------------------------------------------------------------------------

    void feedbackMenuAction();
    void featureRequestMenuAction();
    void bugReportMenuAction();
    // Writes the problem-report backup and mails it; without a backup the
    // mail goes without it.
    void bugReportWithDataMenuAction();
    void contactUsAboutAttachFilesAtPath(const QString& topic, const QString& path);
    // With an existing item at path: a new message with it attached (a
    // folder zipped into one file beside it first); otherwise a mail link.
    void sendEmailToSubjectMessageAttachFilesAtPath(const QString& recipient, const QString& subject,
                                                    const QString& message, const QString& path);
    void sendUrlEmailToSubjectMessage(const QString& recipient, const QString& subject, const QString& message);
    // A message the mail program did not take: logged, nothing shown.
    void sharingServiceDidFailToShareItemsError(const QStringList& items, const QString& error);
    // Writes the problem-report backup folder at the path it is given. Set
    // by the backup command; without one no data is attached.
    void setProblemReportBackupWriter(std::function<void(const QString& path)> writer);
    bool createZipFileAtPathWithFilePathsInArrayWithPassword(const QString& zipPath, const QStringList& paths,
                                                             const QString& password);

    // ---- Software updates -----------------------------------------------------------------

    void startSoftwareUpdater();
    SoftwareUpdateController* updaterController() const { return m_updaterController.get(); }
    void checkForUpdates();
    // The interval item's tag: the check interval; automatic checks on
    // unless it is 0.
    void autoUpdateMenuItemAction(qint64 tag);

    // ---- Seams filled by later parts ---------------------------------------------------

    // ---- Watch folder (app/watchfolder/VividodiAppDelegateWatchFolder.cpp) ----------
    static constexpr double kWatchFolderInterval = 5.0;
    void startWatchFolderTimer();
    void stopWatchFolderTimer();
    // Stores the watch folder ("" forgets it; a folder that is missing or is
    // the program's own stores "") and starts or stops watching.
    void saveNewWatchFolderPath(const QString& path) override;
    RepeatingTimer* watchFolderTimer() const { return m_watchFolderTimer.get(); }
    // The stored folder exists and is not the program's own Documents folder.
    bool isWatchFolderPathValid() const;
    // One look into the folder: at most one finished document is moved into
    // "Imported" and imported from there.
    void watchFolderTimerAction();
    // Documents/"Corvantide Vividodi", where exports go.
    static QString programDocumentsFolderPath();
    // The watch folder's sub-folder that keeps what was imported.
    static QString watchFolderImportedName();

    // ---- Damage test and repair (VividodiAppDelegateRepair.cpp) -----------------------

    // Asked 3 s after each activation; true while the database counts as
    // damaged, in which case a repair has started (or is under way).
    bool testForDatabaseDamage();
    // The end of a repair: the records reopen the database, the damage is
    // tested again, the lists reload and the user is told `messageKey`.
    void completeDatabaseRepairWithLocalizedMessage(const QString& messageKey);
    bool repairingDatabase() const { return m_repairingDatabase; }
    // The sqlite3 program the repair runs (tests: a stand-in); empty for the one on the PATH.
    void setDatabaseRepairTool(const QString& path) { m_databaseRepairTool = path; }
    static constexpr double kRepairStartDelay = 0.25;
    static constexpr double kRepairCompletionDelay = 1.0;

    // ---- Network monitors (VividodiAppDelegateNetwork.cpp) ------------------------------

    // Every activation: makes the monitors once, signs in silently when the
    // internet is reachable, and (again) follows the monitors' changes.
    void startTestingNetworkConnectivity();
    // A monitor's change: both statuses are read again; a change of the
    // internet monitor to reachable signs in silently.
    void networkReachabilityChanged(QObject* monitor);
    void systemDarkModeThemeChanged();
    NetworkMonitor* internetReach() const { return m_internetReach.get(); }
    NetworkMonitor* wifiReach() const { return m_wifiReach.get(); }
    qint64 wifiStatus() const { return m_wifiStatus; }

    // ---- Cloud account (VividodiAppDelegateCloud.cpp) -----------------------------------

    // The internet monitor's last status; 0 means not reachable. Until a
    // monitor reports, the network counts as reachable.
    qint64 networkStatus() const override { return m_networkStatus; }
    void setNetworkStatus(qint64 status) { m_networkStatus = status; }
    // The one cloud client; null until first loaded.
    RERiziv* myRERiziv() const { return m_myRERiziv.get(); }
    // Makes the client once; a receiver given becomes its actions delegate
    // (the last one given hears every later report).
    RERiziv* loadRERizivWithDelegate(ActionsDelegate* delegate);
    // The network is up and an account is stored that signed in on this
    // machine before; with `show`, says what is missing.
    bool isRERizivAvailableShowAlerts(bool show);
    // ... and its token is there and has not expired.
    bool isLoggedIntoRERiziv();
    void showRERizivLoginAlert() override;
    void loginSilentlyWithSavedRERizivCredentials();
    // The client, once made, lives as long as the delegate.
    void jettisonRERiziv() {}
    PrefsViewController* prefsViewController() const { return m_prefsViewController.get(); }
    PrefsWindowController* prefsWindowController() const { return m_prefsWindowController.get(); }
    // The account sheet shows the password in clear; never stored.
    bool cvcRevealPassword() const { return m_cvcRevealPassword; }
    void setCvcRevealPassword(bool reveal) { m_cvcRevealPassword = reveal; }

    // ---- ActionsDelegate ---------------------------------------------------------------

    void doActionNamedWithObject(const QString& actionName, const QVariant& object) override;
    QVariant objectForAction(const QString& actionName) override;

    // ---- What the delegate holds -------------------------------------------------------

    Scheduler& scheduler() override;
    AlertPresenter& alerts();
    FilePanels& filePanels();
    SheetHost& sheetHost();
    WindowDimmer& windowDimmer();
    DesktopHandoff& desktop();
    SystemColorScheme& colorScheme();

    VividodiPrefs* prefs() override { return m_prefs.get(); }
    History* myHistory() override { return m_history.get(); }
    ShotNotes* myShotNotes() override { return m_shotNotes.get(); }
    TextFields* myTextFields() override { return m_textFields.get(); }
    HistoryFields* myHistoryFields() override { return m_historyFields.get(); }
    ScriptCameraData* myScriptCameras() override { return m_scriptCameras.get(); }
    Clips* myClips() override { return m_clips.get(); }
    ClipFormats* myClipFormats() override { return m_clipFormats.get(); }
    ClipTags* myClipTags() override { return m_clipTags.get(); }
    ClipLogMatches* myClipLogMatches() override { return m_clipLogMatches.get(); }
    DateFormatter* dateFormatter() override;
    DateIntervalFormatter* dateRangeFormatter() override;

    // The main window is made on first use; the other windows when shown.
    MainWindowController* mainWindowController();
    QMainWindow* window();
    MainViewController* mainViewController() const { return m_mainViewController.get(); }
    // Before launch only: the main view to use instead of a new one.
    void setMainViewController(std::unique_ptr<MainViewController> controller);
    AboutWindowController* aboutWindowController() const { return m_aboutWindowController.get(); }
    AboutViewController* aboutViewController() const { return m_aboutViewController.get(); }
    ProgressWindowController* progressWindowController() const { return m_progressWindowController.get(); }
    ProgressViewController* progressViewController() const { return m_progressViewController.get(); }
    ReleaseNotesWindowController* releaseNotesWindowController() const { return m_releaseNotesWindowController.get(); }
    ReleaseNotesViewController* releaseNotesViewController() const { return m_releaseNotesViewController.get(); }

    bool importingDataNow() const { return m_importingDataNow; }
    void setImportingDataNow(bool importing) { m_importingDataNow = importing; }
    bool launchedToImportFile() const { return m_launchedToImportFile; }
    bool restoringFromBackup() const { return m_restoringFromBackup; }
    void setRestoringFromBackup(bool restoring) { m_restoringFromBackup = restoring; }
    bool okToQuit() const { return m_okToQuit; }

private:
    // The export's completion alert is up: a watched document may replace it.
    bool isExportAlertShown() const;
    void setOkToQuit(bool okToQuit);
    void resetOldClipStore();
    void makeProgressControllers();
    void alertDidEnd(QDialog* sheet, int response, const AlertContent& alert, const QStringList& actionNames,
                     const QStringList& buttonTitles, const ActionsDelegateHandle& delegate);
    bool anyWindowShown() const;
    void refreshAppearanceMenuItems();
    void openConfiguredPage(const char* address);
    void connectAboutButtons();
    void startDatabaseRepair();

    AppPorts m_ports;
    std::unique_ptr<Scheduler> m_ownScheduler;
    std::unique_ptr<AlertPresenter> m_ownAlerts;
    std::unique_ptr<FilePanels> m_ownPanels;
    std::unique_ptr<DesktopHandoff> m_ownDesktop;
    SystemColorScheme* m_ownColorScheme = nullptr;
    std::function<void()> m_quit;

    std::unique_ptr<DateFormatter> m_dateFormatter;
    std::unique_ptr<DateIntervalFormatter> m_dateRangeFormatter;
    std::unique_ptr<VividodiPrefs> m_prefs;
    std::unique_ptr<History> m_history;
    std::unique_ptr<HistoryFields> m_historyFields;
    std::unique_ptr<ShotNotes> m_shotNotes;
    std::unique_ptr<TextFields> m_textFields;
    std::unique_ptr<ScriptCameraData> m_scriptCameras;
    std::unique_ptr<Clips> m_clips;
    std::unique_ptr<ClipFormats> m_clipFormats;
    std::unique_ptr<ClipTags> m_clipTags;
    std::unique_ptr<ClipLogMatches> m_clipLogMatches;

    // Windows go before the records they show.
    std::unique_ptr<MainWindowController> m_mainWindowController;
    std::unique_ptr<MainViewController> m_mainViewController;
    std::unique_ptr<AboutWindowController> m_aboutWindowController;
    std::unique_ptr<AboutViewController> m_aboutViewController;
    std::unique_ptr<ProgressWindowController> m_progressWindowController;
    std::unique_ptr<ProgressViewController> m_progressViewController;
    std::unique_ptr<ReleaseNotesWindowController> m_releaseNotesWindowController;
    std::unique_ptr<ReleaseNotesViewController> m_releaseNotesViewController;
    std::unique_ptr<MainMenu> m_mainMenu;
    // Hands the main view's menu items to a main view that is no MenuTarget.
    std::unique_ptr<MenuTarget> m_mainViewMenuTarget;
    MenuTarget* mainViewMenuTarget();
    std::unique_ptr<SoftwareUpdateController> m_updaterController;
    std::function<void(const QString&)> m_problemReportBackupWriter;
    std::unique_ptr<PrefsWindowController> m_prefsWindowController;
    std::unique_ptr<PrefsViewController> m_prefsViewController;
    std::unique_ptr<RERiziv> m_myRERiziv;
    std::unique_ptr<ChoicesViewController> m_choicesViewController;
    std::unique_ptr<ChoicesWindowController> m_choicesWindowController;
    std::unique_ptr<CloudBackupsViewController> m_cloudBackupsViewController;
    std::unique_ptr<CloudBackupsWindowController> m_cloudBackupsWindowController;

    QPointer<QDialog> m_alertSheet;
    AlertContent m_alertContent;
    std::unique_ptr<RepeatingTimer> m_watchFolderTimer;
    WatchFolderItems m_watchFolderItems;
    qint64 m_watchFolderTicks = 0;
    std::unique_ptr<NetworkMonitor> m_internetReach;
    std::unique_ptr<NetworkMonitor> m_wifiReach;
    qint64 m_wifiStatus = 0;
    quint64 m_networkObserver = 0;
    QString m_databaseRepairTool;
    bool m_repairingDatabase = false;

    bool m_importingDataNow = false;
    bool m_launchedToImportFile = false;
    bool m_restoringFromBackup = false;
    bool m_okToQuit = false;
    bool m_cvcRevealPassword = false;
    qint64 m_networkStatus = 1;
};

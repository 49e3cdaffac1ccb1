// The watch folder: every 5 seconds the delegate looks into the folder of
// the setting "watchFolderPath", moves the first finished FCPXML document
// into its "Imported" folder and has the main view import it from there (an
// automatic import, which may export automatically when it ends).
//
// One item per tick: the import it starts holds `importingDataNow` until it
// (and an automatic export it started) has finished, so the next item waits
// for the next free tick.

#include "VividodiAppDelegate.h"

#include "AlertPresenter.h"
#include "History.h"
#include "HistoryUtilsFiles.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "MainViewController.h"
#include "MainWindowController.h"
#include "Scheduler.h"
#include "VividodiPrefs.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>

namespace {

// The import waits for the window to dim; longer when an alert goes first.
constexpr double kImportDelay = 0.25;
constexpr double kImportDelayAfterAlert = 0.5;

} // namespace

void VividodiAppDelegate::startWatchFolderTimer()
{
    if (m_watchFolderTimer || m_prefs == nullptr || m_prefs->watchFolderPath().isEmpty())
        return;
    m_watchFolderItems.forget();
    m_watchFolderTicks = 0;
    m_watchFolderTimer = scheduler().scheduledTimer(kWatchFolderInterval, [this] { watchFolderTimerAction(); }, this);
}

void VividodiAppDelegate::stopWatchFolderTimer()
{
    if (m_watchFolderTimer)
        m_watchFolderTimer->invalidate();
    m_watchFolderTimer.reset();
}

void VividodiAppDelegate::saveNewWatchFolderPath(const QString& path)
{
    if (m_prefs) {
        m_prefs->setWatchFolderPath(path);
        if (!isWatchFolderPathValid())
            m_prefs->setWatchFolderPath(QString());
    }
    // Another folder starts watching afresh.
    stopWatchFolderTimer();
    if (!path.isEmpty())
        startWatchFolderTimer();
}

bool VividodiAppDelegate::isWatchFolderPathValid() const
{
    const QString path = m_prefs ? m_prefs->watchFolderPath() : QString();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // The program's own folder holds its exports: watching it would import
    // them again, however the path is spelt.
    return WatchFolderItems::canonicalPath(path) != WatchFolderItems::canonicalPath(programDocumentsFolderPath());
}

bool VividodiAppDelegate::isExportAlertShown() const
{
    const AlertContent* alert = myAlert();
    if (alert == nullptr)
        return false;
    const QString exportComplete = NSLocalizedString(QStringLiteral("ExportComplete"));
    // The export's alert carries the words as its title.
    return alert->title == exportComplete || alert->message == exportComplete;
}

void VividodiAppDelegate::watchFolderTimerAction()
{
    ++m_watchFolderTicks;
    const bool exportAlertShown = isExportAlertShown();
    if (mainViewController() == nullptr || importingDataNow() || m_prefs == nullptr)
        return;
    if (!exportAlertShown && mainWindowHasSheet())
        return;
    const QString folder = m_prefs->watchFolderPath();
    if (!isWatchFolderPathValid()) {
        if (!folder.isEmpty() && QFileInfo::exists(folder))
            return;
        if (exportAlertShown)
            dismissAlert();
        m_prefs->setWatchFolderPath(QString());
        stopWatchFolderTimer();
        doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("CannotLocateWatchFolder"),
                                                  QStringLiteral("WatchFolderHasBeenForgotten"));
        return;
    }

    const QString importedFolder = QDir(folder).filePath(watchFolderImportedName());
    const std::optional<QString> name =
        m_watchFolderItems.nextReadyItem(folder, importedFolder, m_watchFolderTicks * kWatchFolderInterval);
    if (!name)
        return;

    setImportingDataNow(true);
    double delay = kImportDelay;
    if (exportAlertShown) {
        dismissAlert();
        delay = kImportDelayAfterAlert;
    }
    HistoryUtils::createDirectoryAtPath(importedFolder);
    const QFileInfo item(QDir(folder).filePath(*name));
    const QString destination = QDir(importedFolder).filePath(
        History::uniqueFilenameForPathRootSuffix(importedFolder, item.completeBaseName(), item.suffix()));
    QString error;
    if (HistoryUtils::copyItemAtPathToDestPath(item.filePath(), destination, &error)) {
        HistoryUtils::deleteFileAtPath(item.filePath());
    } else {
        // The item stays for another try; the import reports the missing copy.
        VELL_LOG(QStringLiteral("could not move '%1' into '%2': %3").arg(item.filePath(), importedFolder, error));
        HistoryUtils::deleteFileAtPath(destination);
    }
    dimMainWindowAndShowSpinner();
    scheduler().performAfterDelay(delay, [this, destination] {
        if (MainViewController* view = mainViewController())
            view->autoImportClipsFromFilePath(destination);
        else
            setImportingDataNow(false);
    }, this);
    if (QMainWindow* main = window()) {
        main->show();
        main->raise();
        main->activateWindow();
    }
}

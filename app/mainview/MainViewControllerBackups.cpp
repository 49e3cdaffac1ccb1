// Backup and restore: the backup folder, the confirmation of a restore and
// the restore itself, with its upgrade checks and the selection of the
// restored project and day.
//
// Rows this concern adds (registerBackupActions): "confirmRestoreFromFilePath",
// "restoreBackupFromFilePath", "saveBackupToFilePath"; the commands
// "saveBackup" and "restoreBackup".
//
// A restore checks the whole backup in a staging folder before it touches
// anything (BackupRestore); a backup that fails the checks is reported and
// the current data, settings and selection stay as they were.

#include "MainViewController.h"

#include "BackupRestore.h"
#include "ClipFormats.h"
#include "Clips.h"
#include "HistoryUtilsFiles.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "MainViewServices.h"
#include "NotificationCenter.h"
#include "UserDefaults.h"
#include "VellActiveRecord.h"
#include "VellDAO.h"
#include "VellUtilsDates.h"
#include "VividodiPrefs.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>

namespace {

constexpr double kBackupStepDelay = 0.25;

UserDefaults& settingsStore()
{
    VividodiPrefs* prefs = myApp()->prefs();
    return prefs ? prefs->store() : UserDefaults::standardUserDefaults();
}

void postRestoreNotification(const char* name)
{
    NotificationCenter::defaultCenter().postNotificationName(QString::fromLatin1(name));
}

QString mainDatabasePath()
{
    return QDir(HistoryUtils::dataFolderPath()).filePath(QString::fromLatin1(VellDAO::kMainDatabaseName));
}

} // namespace

void MainViewController::registerBackupActions(MainViewDispatcher& dispatcher)
{
    dispatcher.onAction(QStringLiteral("saveBackupToFilePath"), [this](const QVariant& object) {
        const QString path = object.toString();
        dimWithSpinnerAndPerformAfterDelay(kBackupStepDelay, [this, path] { saveBackupToFilePath(path); });
    });
    dispatcher.onAction(QStringLiteral("confirmRestoreFromFilePath"), [this](const QVariant& object) {
        const QString path = object.toString();
        dimWithSpinnerAndPerformAfterDelay(kBackupStepDelay, [this, path] { confirmRestoreFromFilePath(path); });
    });
    dispatcher.onAction(QStringLiteral("restoreBackupFromFilePath"), [this](const QVariant&) {
        dimWithSpinnerAndPerformAfterDelay(kBackupStepDelay, [this] { restoreBackupFromFilePath(m_pathToBackupToRestore); });
    });
    dispatcher.onCommand(QStringLiteral("saveBackup"), [this] { saveBackup(); });
    dispatcher.onCommand(QStringLiteral("restoreBackup"), [this] { restoreBackup(); });
    if (VividodiAppDelegate* app = appDelegate()) {
        const QPointer<MainViewController> view(this);
        app->setProblemReportBackupWriter([view](const QString& path) {
            if (view)
                view->saveBackupToFilePathForBugReport(path, BackupFolder::Purpose::ProblemReport);
        });
    }
}

QString MainViewController::proposedBackupName(const QString& project, double today)
{
    return QStringLiteral("%1 %2").arg(project, VellUtils::stringFromDateDoubleFormatString(today, QStringLiteral("yyyy-MM-dd")));
}

void MainViewController::saveBackup()
{
    const QString project = myApp()->prefs() ? myApp()->prefs()->currentProjectNameStr() : QString();
    showSavePanelWithTitleMessageFileNameFileTypesBtnActionName(
        NSLocalizedString(QStringLiteral("SaveBackupFile")), NSLocalizedString(QStringLiteral("SaveBackupFileMsg")),
        proposedBackupName(project, double(QDateTime::currentSecsSinceEpoch())),
        {QString::fromLatin1(BackupFolder::kExtension)}, QStringLiteral("saveBackupToFilePath"));
}

void MainViewController::restoreBackup()
{
    showOpenPanelWithTitleMessageFileTypesChooseDirsBtnActionName(
        NSLocalizedString(QStringLiteral("ChooseFile")), NSLocalizedString(QStringLiteral("ChooseBackupFile")),
        {QString::fromLatin1(BackupFolder::kExtension)}, false, QStringLiteral("confirmRestoreFromFilePath"));
}

void MainViewController::saveBackupToFilePath(const QString& path)
{
    saveBackupToFilePathForBugReport(path, BackupFolder::Purpose::Backup);
}

bool MainViewController::saveBackupToFilePathForBugReport(const QString& path, BackupFolder::Purpose purpose)
{
    bool saved = false;
    if (!path.isEmpty()) {
        VividodiAppDelegate* app = appDelegate();
        if (app != nullptr)
            app->flushDatabasesForExport();
        BackupFolder::Sources sources;
        sources.databasePath = mainDatabasePath();
        sources.fcpxImportFolder = HistoryUtils::fcpxImportFolderPath();
        sources.settings = settingsStore().persistentDomain();
        QString error;
        saved = BackupFolder::write(path, sources, purpose, &error);
        if (!saved)
            VELL_LOG(QStringLiteral("backup '%1' not written: %2").arg(path, error));
    }
    if (purpose == BackupFolder::Purpose::ProblemReport)
        return saved;
    if (VividodiAppDelegate* app = appDelegate())
        app->undimMainWindow();
    if (!path.isEmpty() && !saved)
        myApp()->doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("BackupFailed"), QStringLiteral("BackupFailedMsg"));
    return saved;
}

void MainViewController::confirmRestoreFromFilePath(const QString& path)
{
    m_pathToBackupToRestore = path;
    myApp()->doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
        QStringLiteral("%1?").arg(NSLocalizedString(QStringLiteral("RestoreFromBackup"))),
        NSLocalizedString(QStringLiteral("RestoreFromBackupConfirmMsg")), {QStringLiteral("restoreBackupFromFilePath")},
        {NSLocalizedString(QStringLiteral("Restore"))}, this);
}

void MainViewController::restoreBackupFromFilePath(const QString& path)
{
    VividodiAppDelegate* app = appDelegate();
    const QString dataFolder = HistoryUtils::dataFolderPath();
    const auto refuse = [&](const QString& problem) {
        if (app != nullptr)
            app->undimMainWindow();
        myApp()->doAlertWithTitleMessage(QStringLiteral("RestoreFailed"),
                                         QStringLiteral("%1 %2").arg(problem, NSLocalizedString(QStringLiteral("RestoreFailedMsg"))));
    };
    if (path.isEmpty()) {
        if (app != nullptr)
            app->undimMainWindow();
        return;
    }

    // Everything restored is checked before anything is replaced.
    const BackupRestore::Staged staged = BackupRestore::stage(path, dataFolder);
    if (!staged.ok()) {
        refuse(staged.problem);
        return;
    }

    if (app != nullptr) {
        app->setRestoringFromBackup(true);
        app->stopWatchFolderTimer();
    }
    UserDefaults& settings = settingsStore();
    const QVariantMap running = settings.persistentDomain();

    postRestoreNotification(VellActiveRecord::kRestoreWillBegin);
    QString error;
    const bool installed = BackupRestore::install(staged, dataFolder, &error);
    postRestoreNotification(VellActiveRecord::kRestoreDidEnd);
    BackupRestore::discard(staged);
    if (!installed) {
        VELL_LOG(QStringLiteral("backup '%1' not restored: %2").arg(path, error));
        if (app != nullptr) {
            app->setRestoringFromBackup(false);
            app->startWatchFolderTimer();
        }
        refuse(NSLocalizedString(QStringLiteral("BackupNotInstalled")));
        return;
    }

    // The backup's settings, with this machine's own keys kept.
    QVariantMap restored = staged.settings.value_or(QVariantMap());
    // A token from elsewhere would sign this machine in as someone else.
    for (const QString& key : BackupFolder::tokenKeys())
        restored.remove(key);
    for (const QString& key : BackupFolder::machineLocalKeys())
        setObjectForKeyFromDictToDict(key, running, restored);
    settings.removePersistentDomain();
    settings.setPersistentDomain(restored);
    settings.synchronize();

    QString project = restored.value(QStringLiteral("currentProject")).toString();
    if (project.isEmpty() && myApp()->prefs())
        project = myApp()->prefs()->currentProjectNameStr();
    const QString day = restored.value(QStringLiteral("currentDate")).toString();

    const bool upgrading = testAndUpgradeDatabaseAtPath(mainDatabasePath());
    if (Clips* clips = myApp()->myClips()) {
        if (clips->needsDataUpgrade())
            clips->upgradeAllData();
        else
            clips->sanityCheckData();
    }
    if (ClipFormats* formats = myApp()->myClipFormats())
        formats->sanityCheckData();

    rebuildChoicesAndReloadData();
    selectRestoredProjectTitleDateTitle(project, day);
    if (upgrading) {
        m_restoredProjectTitle = project.isNull() ? QStringLiteral("") : project;
        m_restoredDateTitle = day;
    } else {
        m_restoredProjectTitle = QString();
        m_restoredDateTitle = QString();
        if (app != nullptr)
            app->setRestoringFromBackup(false);
    }
    if (app != nullptr)
        app->undimMainWindow();
    viewWillAppear();
    if (app != nullptr)
        app->startWatchFolderTimer();
}

void MainViewController::finishRestoreAfterUpgrade()
{
    VividodiAppDelegate* app = appDelegate();
    if (app != nullptr) {
        app->undimMainWindow();
        app->setRestoringFromBackup(false);
    }
    if (m_restoredProjectTitle.isNull())
        return;
    rebuildChoicesAndReloadData();
    selectRestoredProjectTitleDateTitle(m_restoredProjectTitle, m_restoredDateTitle);
    m_restoredProjectTitle = QString();
    m_restoredDateTitle = QString();
    viewWillAppear();
}

void MainViewController::selectRestoredProjectTitleDateTitle(const QString& project, const QString& day)
{
    view();
    QComboBox* projects = m_outlets.projectChoiceBtn;
    if (project.isEmpty() || projects == nullptr || projects->findText(project) < 0)
        return;
    projects->setCurrentIndex(projects->findText(project));
    saveCurrentProjectPref();
    rebuildDateChoiceBtn();
    QComboBox* days = m_outlets.dateChoiceBtn;
    if (!day.isEmpty() && days != nullptr && days->findText(day) >= 0) {
        days->setCurrentIndex(days->findText(day));
        saveCurrentDatePref();
    }
}

void MainViewController::setObjectForKeyFromDictToDict(const QString& key, const QVariantMap& from, QVariantMap& to)
{
    const auto value = from.constFind(key);
    if (value != from.constEnd() && value->isValid())
        to.insert(key, *value);
}

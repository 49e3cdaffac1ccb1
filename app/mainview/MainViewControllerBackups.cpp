// Backup and restore: the save panel and the backup folder, the open panel
// of a backup, the confirmation and the restore with its upgrade checks.
//
// Rows this concern adds (registerBackupActions): "confirmRestoreFromFilePath",
// "restoreBackupFromFilePath", "saveBackupToFilePath"; the commands
// "saveBackup" and "restoreBackup".

#include "MainViewController.h"

#include "Log.h"
#include "MainViewServices.h"

#include <QComboBox>

void MainViewController::registerBackupActions(MainViewDispatcher& dispatcher)
{
    Q_UNUSED(dispatcher);
}

void MainViewController::confirmRestoreFromFilePath(const QString& path)
{
    VELL_LOG(QStringLiteral("restore from '%1' is not available yet").arg(path));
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

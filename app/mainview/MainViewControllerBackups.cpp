// Backup and restore: the save panel and the backup folder, the open panel
// of a backup, the confirmation and the restore with its upgrade checks.
//
// Rows this concern adds (registerBackupActions): "confirmRestoreFromFilePath",
// "restoreBackupFromFilePath", "saveBackupToFilePath"; the commands
// "saveBackup" and "restoreBackup".

#include "MainViewController.h"

#include "Log.h"

void MainViewController::registerBackupActions(MainViewDispatcher& dispatcher)
{
    Q_UNUSED(dispatcher);
}

void MainViewController::confirmRestoreFromFilePath(const QString& path)
{
    VELL_LOG(QStringLiteral("restore from '%1' is not available yet").arg(path));
}

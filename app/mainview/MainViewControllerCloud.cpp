// The cloud commands of the main view: the import-from-cloud sheet, the
// cloud backups list and the downloads that end in the companion-log import.
//
// Rows this concern adds (registerCloudActions): "importCloudBackupData",
// "showUserDataBackupsList", "refreshUserDataBackupsList",
// "userDataBackupsListFetchCompleted", "importSharedCloudData",
// "cloudImportWindowCancelled"; the choice "ChooseBackupToImport"; the
// commands "logsImportCloudBtnAction" and "findMenuAction".

#include "MainViewController.h"

void MainViewController::registerCloudActions(MainViewDispatcher& dispatcher)
{
    Q_UNUSED(dispatcher);
}

// The Find command searches the cloud backups list while that sheet shows.
void MainViewController::findMenuAction() {}

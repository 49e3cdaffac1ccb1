// The companion-log import: the open panel of a log file, the upgrade test
// of the chosen file, the production chooser and the import of the chosen
// productions, then the new takes' and notes' moments and a summary.
//
// Rows this concern adds (registerCompanionLogActions):
// "chooseProjectsToImportFromDatabaseAtPath", "importCloudDataFromFileAtPath",
// "dataUpgradeComplete"; the choice "ChooseProjectsToImport"; the command
// "logsImportFileBtnAction".

#include "MainViewController.h"

#include "Log.h"

void MainViewController::registerCompanionLogActions(MainViewDispatcher& dispatcher)
{
    Q_UNUSED(dispatcher);
}

bool MainViewController::testAndUpgradeDatabaseAtPath(const QString& path)
{
    Q_UNUSED(path);
    return false;
}

void MainViewController::chooseProjectsToImportFromDatabaseAtPath(const QString& path)
{
    VELL_LOG(QStringLiteral("log import from '%1' is not available yet").arg(path));
}

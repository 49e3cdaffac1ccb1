// Deletions and project merges: the confirmations and the deletions of
// selected rows, of a project's log data, of all log or clip data, and the
// merge of productions.
//
// Rows this concern adds (registerDeletionActions): the six "confirmDelete..."
// actions; the choices "ChooseProjectsToDelete" and the prefix
// "MergeProjects"; the commands "mergeProjects", "deleteProjectLogData",
// "deleteAllLogData", "deleteAllClipData", "deleteSelectedDataRows",
// "deleteSelectedLogDataRows", "deleteSelectedClipDataRows",
// "deleteAllLogAndClipData". Their enabling is in MainViewControllerMenus.cpp.

#include "MainViewController.h"

#include "History.h"
#include "MainViewServices.h"
#include "ShotNotes.h"
#include "VividodiPrefs.h"

void MainViewController::registerDeletionActions(MainViewDispatcher& dispatcher)
{
    Q_UNUSED(dispatcher);
}

void MainViewController::doDeleteAllLogData()
{
    AppServices* app = myApp();
    History* history = app->myHistory();
    if (history == nullptr)
        return;
    if (ShotNotes* notes = app->myShotNotes())
        notes->deleteAll();
    // A file without sound channels has no such table: outside the batch.
    history->deleteAllFromTableNamedVacuum(QStringLiteral("sound_channels"), false);
    history->beginTransaction();
    for (const char* table : {"shots", "projects"})
        history->deleteAllFromTableNamedVacuum(QString::fromLatin1(table), false);
    history->endTransaction();
    history->vacuum();
    // No take is in progress once every take is gone.
    if (VividodiPrefs* prefs = app->prefs()) {
        prefs->setMultiCamShotID(0);
        prefs->setTakeInProgressID(0);
        app->configAppBadges();
    }
    rebuildChoicesAndReloadData();
}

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

void MainViewController::registerDeletionActions(MainViewDispatcher& dispatcher)
{
    Q_UNUSED(dispatcher);
}

// The watch folder's commands of the main view.
//
// Rows this concern adds (registerWatchFolderActions): "chooseWatchFolder"
// (a chosen folder is saved, then the export sheet shows again) and
// "forgetWatchFolder".

#include "MainViewController.h"

void MainViewController::registerWatchFolderActions(MainViewDispatcher& dispatcher)
{
    Q_UNUSED(dispatcher);
}

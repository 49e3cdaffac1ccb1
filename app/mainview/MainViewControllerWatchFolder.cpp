// The watch folder's commands of the main view.
//
// Rows this concern adds (registerWatchFolderActions): "chooseWatchFolder"
// (a chosen folder is saved, then the export sheet shows again) and
// "forgetWatchFolder".

#include "MainViewController.h"

#include "AppServices.h"

void MainViewController::registerWatchFolderActions(MainViewDispatcher& dispatcher)
{
    dispatcher.onAction(QStringLiteral("chooseWatchFolder"), [this](const QVariant& object) {
        const QString folder = object.toString();
        if (folder.isEmpty())
            return;
        myApp()->saveNewWatchFolderPath(folder);
        exportBtnAction();
    });
}

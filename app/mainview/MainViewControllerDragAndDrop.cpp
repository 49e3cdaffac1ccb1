// Drag and drop onto the main window: FCPXML documents, companion logs and
// backups dropped on the view, and FCPXML dragged from the editing
// application.

#include "MainViewController.h"

void MainViewController::registerDragAndDropActions(MainViewDispatcher& dispatcher)
{
    Q_UNUSED(dispatcher);
}

// Called each time the view is about to show.
void MainViewController::registerForDragAndDrop() {}

// The strip of shortcut buttons below the main view (the counterpart of the
// Touch Bar): enabling its items by identifier and rebuilding it.

#include "MainViewController.h"

void MainViewController::enableTouchBarBtnWithIdentifier(bool enabled, const QString& identifierSuffix)
{
    Q_UNUSED(enabled);
    Q_UNUSED(identifierSuffix);
}

void MainViewController::rebuildTouchBar() {}

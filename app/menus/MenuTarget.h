#pragma once

// A controller that menu items point at. Each item names its action (the
// controller's command, as "saveBackup" or "showAboutPanel"); when its menu
// is about to show, the item asks its target whether it is enabled, and
// when it is chosen (by the menu or its shortcut) it asks once more and
// then has the target carry the action out.
//
// The application's delegate is the target of the application's own items;
// the main view becomes the target of the file and data items by
// implementing this interface (the delegate points them at it at launch and
// at each activation); a sheet may point Select All, Select None or Find at
// itself while it is shown.

#include <QString>

class QAction;

class MenuTarget
{
public:
    virtual ~MenuTarget() = default;

    // Whether the item (whose action is `action`) is enabled now. The item
    // is given so that a target may also retitle it.
    virtual bool validateMenuItem(const QString& action, QAction* item) = 0;

    // Carries out the item's action; `item` is the sender (its data() holds
    // the tag where the item has one).
    virtual void performMenuAction(const QString& action, QAction* item) = 0;
};

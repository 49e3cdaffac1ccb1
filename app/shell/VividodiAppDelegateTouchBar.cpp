// The application's helpers for the windows' strips of shortcut buttons
// (the stand-in for the Touch Bar), and the View menu's item that shows or
// hides them all.

#include "VividodiAppDelegate.h"

#include "AboutWindowController.h"
#include "MainMenu.h"
#include "MainViewController.h"
#include "MainWindowController.h"
#include "TouchBarForwarding.h"
#include "TouchBarStrip.h"

#include <QAction>

bool VividodiAppDelegate::hasTouchBarAPI()
{
    return TouchBarForwarding::hasTouchBarAPI();
}

std::optional<TouchBarItem> VividodiAppDelegate::makeTouchBarItemForBtnIdentifier(const QString& title,
                                                                                  const QString& imageName,
                                                                                  bool enabled,
                                                                                  std::function<void()> action,
                                                                                  const QString& identifier)
{
    if (!hasTouchBarAPI() || identifier.isEmpty() || (title.isEmpty() && imageName.isEmpty()))
        return std::nullopt;
    TouchBarItem item;
    item.identifier = identifier;
    item.title = title;
    item.imageName = imageName;
    item.enabled = enabled;
    item.action = std::move(action);
    return item;
}

std::optional<TouchBarItem> VividodiAppDelegate::makeTouchBarLabelItemWithTitleIdentifier(const QString& title,
                                                                                          const QString& identifier)
{
    if (!hasTouchBarAPI() || title.isEmpty() || identifier.isEmpty())
        return std::nullopt;
    TouchBarItem item;
    item.identifier = identifier;
    item.kind = TouchBarItem::Kind::Label;
    item.title = title;
    return item;
}

QWidget* VividodiAppDelegate::itemViewForTouchBarIdentifier(const TouchBarStrip* touchBar, const QString& identifier)
{
    if (!hasTouchBarAPI() || touchBar == nullptr || identifier.isEmpty())
        return nullptr;
    return touchBar->itemView(identifier);
}

void VividodiAppDelegate::toggleTouchBarStrip()
{
    TouchBarStrip::setShownSetting(!TouchBarStrip::isShownSetting());
    refreshTouchBarStrips();
}

// Every window's strip follows the setting: made again when shown, hidden
// and emptied when not. The windows that can be on screen while the menu is
// used follow at once; the others each time they show.
void VividodiAppDelegate::refreshTouchBarStrips()
{
    if (MainWindowController* main = mainWindowController())
        main->touchBarForwarding().setTouchBar(nullptr);
    if (m_aboutWindowController)
        m_aboutWindowController->touchBarForwarding().setTouchBar(nullptr);
    if (m_mainMenu) {
        if (QAction* item = m_mainMenu->item(QStringLiteral("showTouchBarStripMenuItem"))) {
            item->setCheckable(true);
            item->setChecked(TouchBarStrip::isShownSetting());
        }
    }
}

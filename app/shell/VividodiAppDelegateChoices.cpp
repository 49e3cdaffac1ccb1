// The launcher of the choices sheet, and the menu items it takes while shown.

#include "VividodiAppDelegate.h"

#include "ChoicesViewController.h"
#include "ChoicesWindowController.h"
#include "MainMenu.h"
#include "SheetHost.h"

#include <QAction>
#include <QDialog>

bool VividodiAppDelegate::showChoicesOptionsValuesTitlePromptMultiChoiceChoicesDelegateActionBtnTitle(
    const QVariantList& choices, const QStringList& options, const QVariantList& values, const QString& title,
    const QString& prompt, bool multiChoice, ChoicesDelegate* delegate, const QString& actionBtnTitle,
    std::function<void()> ended)
{
    if (mainWindowHasSheet())
        return false;
    if (!m_choicesViewController)
        m_choicesViewController = std::make_unique<ChoicesViewController>();
    if (!m_choicesWindowController) {
        m_choicesWindowController = std::make_unique<ChoicesWindowController>(m_choicesViewController.get());
        // The menu bar's window waits behind the sheet: the keys of Select
        // All and Select None reach their items from the sheet's window too.
        MainMenu* menu = mainMenu();
        m_choicesWindowController->window()->addActions(
            {menu->item(QStringLiteral("selectAllMenuItem")), menu->item(QStringLiteral("selectNoneMenuItem"))});
    }
    m_choicesWindowController->setContentSize(listSheetContentSize());
    m_choicesViewController->showChoicesOptionsValuesTitlePromptMultiChoiceChoicesDelegateActionBtnTitle(
        choices, options, values, title, prompt, multiChoice, delegate, actionBtnTitle);
    const bool shown = launchSheet(m_choicesWindowController->window(), title, [this, ended = std::move(ended)](int) {
        refreshSelectMenuTargets();
        if (ended)
            ended();
    });
    refreshSelectMenuTargets();
    return shown;
}

void VividodiAppDelegate::refreshSelectMenuTargets()
{
    const bool choicesShown =
        m_choicesWindowController && sheetHost().attachedSheet() == m_choicesWindowController->window();
    MenuTarget* target = choicesShown ? static_cast<MenuTarget*>(m_choicesViewController.get()) : mainViewMenuTarget();
    mainMenu()->setTargetForItems({QStringLiteral("selectAllMenuItem"), QStringLiteral("selectNoneMenuItem")}, target);
}

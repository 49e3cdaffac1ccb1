// The launcher of the choices sheet.

#include "VividodiAppDelegate.h"

#include "ChoicesViewController.h"
#include "ChoicesWindowController.h"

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
    if (!m_choicesWindowController)
        m_choicesWindowController = std::make_unique<ChoicesWindowController>(m_choicesViewController.get());
    m_choicesWindowController->setContentSize(listSheetContentSize());
    m_choicesViewController->showChoicesOptionsValuesTitlePromptMultiChoiceChoicesDelegateActionBtnTitle(
        choices, options, values, title, prompt, multiChoice, delegate, actionBtnTitle);
    return launchSheet(m_choicesWindowController->window(), title, [ended = std::move(ended)](int) {
        if (ended)
            ended();
    });
}

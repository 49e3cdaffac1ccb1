// The dispatcher: actions by name from the components that report to the
// main view, the choices sheets' answers, and the commands of the buttons.
// The rows themselves are added by each concern's register...() function;
// here are only the rows that belong to no concern.

#include "MainViewController.h"

#include "AppServices.h"
#include "Log.h"

void MainViewController::registerDispatchActions(MainViewDispatcher& dispatcher)
{
    dispatcher.onAction(QStringLiteral("doAlertForMessageDict"), [](const QVariant& object) {
        const QVariantMap message = object.toMap();
        myApp()->doAlertWithTitleMessage(message.value(QStringLiteral("title")).toString(),
                                         message.value(QStringLiteral("message")).toString());
    });
    dispatcher.onAction(QStringLiteral("progressViewDidCancel"), [](const QVariant&) {});
}

void MainViewController::doActionNamedWithObject(const QString& actionName, const QVariant& object)
{
    // An action that arrives while a sheet is up still runs: only the menu
    // commands wait for the sheet.
    m_dispatcher.dispatchAction(actionName, object);
}

void MainViewController::doActionForDict(const QVariantMap& dict)
{
    const QString name = dict.value(QStringLiteral("actionName")).toString();
    if (!name.isEmpty())
        doActionNamedWithObject(name, dict.value(QStringLiteral("object")));
}

void MainViewController::userChoseContext(const QVariant& choices, const QString& context)
{
    m_dispatcher.dispatchChoice(choices.toList(), context);
}

bool MainViewController::runCommand(const QString& name)
{
    if (m_dispatcher.runCommand(name))
        return true;
    VELL_LOG(QStringLiteral("command '%1' is not available").arg(name));
    return false;
}

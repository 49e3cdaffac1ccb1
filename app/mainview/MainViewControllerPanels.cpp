// The open and save panels that every file command of the main window
// shows: the window dims while a panel is up and takes its title; a choice
// comes back as an action by name half a second after the panel closed,
// so the panel is gone before the work starts.

#include "MainViewController.h"

#include "FilePanels.h"
#include "LocalizedStrings.h"
#include "MainViewServices.h"
#include "OpenRequests.h"

#include <QFileInfo>
#include <QMainWindow>

namespace {

// A panel's choice becomes work this long after the panel closed.
constexpr double kPanelChoiceDelay = 0.5;

// Undims the window; a chosen path becomes the action a moment later.
void panelEnded(const QPointer<MainViewController>& view, const QString& actionName, const QString& path)
{
    if (VividodiAppDelegate* delegate = appDelegate())
        delegate->dimMainWindow(false);
    if (!view || actionName.isEmpty() || path.isEmpty())
        return;
    view->performAfterDelay(kPanelChoiceDelay, [view, actionName, path] {
        view->doActionForDict({{QStringLiteral("actionName"), actionName}, {QStringLiteral("object"), path}});
    });
}

} // namespace

QStringList MainViewController::contentTypesForFileExtensions(const QStringList& extensions)
{
    QStringList types;
    for (const QString& extension : extensions) {
        const QString type = extension.toLower();
        if (!type.isEmpty() && !types.contains(type))
            types << type;
    }
    return types;
}

bool MainViewController::panelShouldEnableURL(const QString& panelMessage, const QString& path)
{
    const QFileInfo info(QFileInfo(path).canonicalFilePath().isEmpty() ? path : QFileInfo(path).canonicalFilePath());
    if (info.isDir())
        return true;
    if (panelMessage == NSLocalizedString(QStringLiteral("ChooseCorvantideFile")))
        return openRequestKindForPath(info.filePath()) == OpenRequestKind::CompanionLog;
    if (panelMessage == NSLocalizedString(QStringLiteral("ChooseBackupFile")))
        return openRequestKindForPath(info.filePath()) == OpenRequestKind::Backup;
    return true;
}

void MainViewController::showSavePanelWithTitleMessageFileNameFileTypesBtnActionName(
    const QString& title, const QString& message, const QString& fileName, const QStringList& fileTypes,
    const QString& actionName)
{
    VividodiAppDelegate* app = appDelegate();
    if (app == nullptr)
        return;
    app->window()->setWindowTitle(title);
    SavePanelRequest request{title, message, fileName, contentTypesForFileExtensions(fileTypes)};
    app->dimMainWindow(true);
    const QPointer<MainViewController> guard(this);
    app->filePanels().beginSavePanel(app->sheetHost(), request, [guard, actionName](const QString& path) {
        panelEnded(guard, actionName, path);
    });
}

void MainViewController::showOpenPanelWithTitleMessageFileTypesChooseDirsBtnActionName(
    const QString& title, const QString& message, const QStringList& fileTypes, bool chooseDirs,
    const QString& actionName)
{
    VividodiAppDelegate* app = appDelegate();
    if (app == nullptr)
        return;
    app->window()->setWindowTitle(title);
    OpenPanelRequest request;
    request.title = title;
    request.message = message;
    request.fileTypes = contentTypesForFileExtensions(fileTypes);
    request.chooseDirectories = chooseDirs;
    request.shouldEnablePath = [message](const QString& path) { return panelShouldEnableURL(message, path); };
    app->dimMainWindow(true);
    const QPointer<MainViewController> guard(this);
    app->filePanels().beginOpenPanel(app->sheetHost(), request, [guard, actionName](const QString& chosen) {
        panelEnded(guard, actionName, chosen.isEmpty() ? QString() : QFileInfo(chosen).canonicalFilePath());
    });
}

// The cloud commands of the main view: the import-from-cloud sheet, the
// requests its answers start, the cloud backups list, and the downloads that
// end in the companion-log import ("importCloudDataFromFileAtPath", a row of
// the companion-log concern).
//
// Rows this concern adds (registerCloudActions): "importCloudBackupData",
// "importSharedCloudData", "cloudImportWindowCancelled",
// "showUserDataBackupsList", "refreshUserDataBackupsList",
// "userDataBackupsListFetchCompleted"; the choice "ChooseBackupToImport";
// the commands "logsImportCloudBtnAction" and "findMenuAction".

#include "MainViewController.h"

#include "CloudBackupsViewController.h"
#include "CloudBackupsWindowController.h"
#include "CloudImportViewController.h"
#include "CloudImportWindowController.h"
#include "LocalizedStrings.h"
#include "MainViewServices.h"
#include "RERiziv.h"
#include "Scheduler.h"
#include "SheetHost.h"

#include <QDialog>

void MainViewController::registerCloudActions(MainViewDispatcher& dispatcher)
{
    dispatcher.onAction(QStringLiteral("importCloudBackupData"), [this](const QVariant& owner) {
        forgetCloudImportWindow();
        doRERizivActionWithObjectSpinner(QStringLiteral("userDataBackupsListOfType:"), owner, true);
    });
    dispatcher.onAction(QStringLiteral("importSharedCloudData"), [this](const QVariant& code) {
        forgetCloudImportWindow();
        doRERizivActionWithObjectSpinner(QStringLiteral("downloadSharedDataForCode:"), code, true);
    });
    dispatcher.onAction(QStringLiteral("cloudImportWindowCancelled"), [this](const QVariant&) { forgetCloudImportWindow(); });
    dispatcher.onAction(QStringLiteral("showUserDataBackupsList"),
                        [this](const QVariant& backups) { showUserDataBackupsList(backups.toList()); });
    dispatcher.onAction(QStringLiteral("refreshUserDataBackupsList"), [](const QVariant& backups) {
        VividodiAppDelegate* app = appDelegate();
        CloudBackupsViewController* list = app != nullptr ? app->cloudBackupsViewController() : nullptr;
        if (!backups.isValid() || list == nullptr)
            return;
        list->appendToDataArray(backups.toList());
        list->reloadDataArray();
    });
    dispatcher.onAction(QStringLiteral("userDataBackupsListFetchCompleted"), [](const QVariant&) {
        VividodiAppDelegate* app = appDelegate();
        if (CloudBackupsViewController* list = app != nullptr ? app->cloudBackupsViewController() : nullptr)
            list->showSearchUI(true);
    });
    dispatcher.onChoice(QStringLiteral("ChooseBackupToImport"), [this](const QVariantList& choices, const QString&) {
        if (!choices.isEmpty())
            importFromCloudBackupDict(choices.first().toMap());
    });
    dispatcher.onCommand(QStringLiteral("logsImportCloudBtnAction"), [this] { logsImportCloudBtnAction(); });
    dispatcher.onCommand(QStringLiteral("findMenuAction"), [this] { findMenuAction(); });
}

// ---- The import sheet ------------------------------------------------------------------

void MainViewController::logsImportCloudBtnAction()
{
    VividodiAppDelegate* app = appDelegate();
    if (app == nullptr || app->mainWindowHasSheet())
        return;
    if (!app->isLoggedIntoRERiziv()) {
        app->showPrefsWindow();
        return;
    }
    // The owner menu lists the groups of a fresh list.
    RERiziv* client = loadRERiziv();
    client->resetGroupFetchTime();
    client->userGroupsList();
    showCloudImportSheet();
}

bool MainViewController::showCloudImportSheet()
{
    VividodiAppDelegate* app = appDelegate();
    if (app == nullptr || app->mainWindowHasSheet())
        return false;
    if (!m_cloudImportViewController)
        m_cloudImportViewController = new CloudImportViewController;
    if (!m_cloudImportWindowController)
        m_cloudImportWindowController = new CloudImportWindowController(m_cloudImportViewController);
    CloudImportViewController* sheet = m_cloudImportViewController;
    sheet->setActionsDelegate(this);
    sheet->setShareCodeText(QString());
    const bool shown = app->launchSheet(m_cloudImportWindowController->window(),
                                        NSLocalizedString(QStringLiteral("ImportCorvantideCloud")));
    if (shown)
        sheet->viewWillAppear();
    return shown;
}

CloudImportViewController* MainViewController::cloudImportViewController() const
{
    return m_cloudImportViewController;
}

CloudImportWindowController* MainViewController::cloudImportWindowController() const
{
    return m_cloudImportWindowController;
}

void MainViewController::forgetCloudImportWindow()
{
    // The sheet's own button may be what is answering: the controllers go
    // once that answer has returned.
    if (m_cloudImportWindowController)
        m_cloudImportWindowController->deleteLater();
    if (m_cloudImportViewController) {
        m_cloudImportViewController->viewWillDisappear();
        m_cloudImportViewController->deleteLater();
    }
    m_cloudImportWindowController = nullptr;
    m_cloudImportViewController = nullptr;
}

// ---- Requests of the cloud client ---------------------------------------------------------

RERiziv* MainViewController::loadRERiziv()
{
    VividodiAppDelegate* app = appDelegate();
    return app != nullptr ? app->loadRERizivWithDelegate(this) : nullptr;
}

void MainViewController::doRERizivActionWithObjectSpinner(const QString& action, const QVariant& object, bool spinner)
{
    AppServices* services = myApp();
    if (services->networkStatus() == 0) {
        services->doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("NoInternetTitle"),
                                                            QStringLiteral("NoInternetMsg"));
        return;
    }
    RERiziv* client = loadRERiziv();
    if (client == nullptr)
        return;
    double delay = kRERizivDelay;
    if (spinner) {
        if (VividodiAppDelegate* app = appDelegate())
            app->dimMainWindowAndShowSpinner();
        delay = kRERizivSpinnerDelay;
    }
    const bool takesObject = action.endsWith(QLatin1Char(':'));
    const QString operation = takesObject ? action.chopped(1) : action;
    const QVariant argument = takesObject ? object : QVariant();
    const QPointer<RERiziv> guard(client);
    services->scheduler().performAfterDelay(
        delay,
        [guard, operation, argument] {
            if (guard)
                guard->runOperation(operation, argument);
        },
        this);
}

void MainViewController::importFromCloudBackupDict(const QVariantMap& backup)
{
    if (!backup.isEmpty())
        doRERizivActionWithObjectSpinner(QStringLiteral("restoreUserDataFromBackupDict:"), backup, true);
}

qint64 MainViewController::groupsCount() const
{
    VividodiAppDelegate* app = appDelegate();
    RERiziv* client = app != nullptr ? app->myRERiziv() : nullptr;
    return client != nullptr ? client->groupsArray().size() : 0;
}

// ---- The client's answers ----------------------------------------------------------------

void MainViewController::showUserDataBackupsList(const QVariantList& backups)
{
    if (backups.isEmpty()) {
        myApp()->doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("NoBackupsToRestoreTitle"),
                                                           QStringLiteral("NoBackupsToRestoreMsg"));
        return;
    }
    if (VividodiAppDelegate* app = appDelegate())
        app->showListWithBackupsArrayChoicesDelegate(backups, this);
}

// The Find command searches the cloud backups list while that sheet shows;
// with any other sheet, or none, there is nothing to search.
void MainViewController::findMenuAction()
{
    VividodiAppDelegate* app = appDelegate();
    if (app == nullptr)
        return;
    CloudBackupsViewController* list = app->cloudBackupsViewController();
    const CloudBackupsWindowController* listWindow = app->cloudBackupsWindowController();
    if (list == nullptr || listWindow == nullptr || app->sheetHost().attachedSheet() != listWindow->window())
        return;
    list->startSearching();
}

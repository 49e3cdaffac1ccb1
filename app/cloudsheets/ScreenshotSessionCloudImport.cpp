// The import-from-cloud sheet's pictures: a user in no group with a code
// typed, and a user in groups with the backups menu open. The signed-in
// state is the account pictures'; the groups are set on this machine, so
// nothing is sent anywhere.

#include "ScreenshotSession.h"

#include "CloudImportViewController.h"
#include "CloudImportWindowController.h"
#include "MainViewController.h"
#include "PrefsViewController.h"
#include "RERiziv.h"
#include "Scheduler.h"
#include "VividodiAppDelegate.h"
#include "VividodiPrefs.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {
constexpr double kSettle = 0.8;

QVariantMap group(const char* id, const char* name)
{
    return {{QStringLiteral("group_id"), QLatin1String(id)}, {QStringLiteral("groupName"), QString::fromUtf8(name)}};
}
} // namespace

void ScreenshotSession::showCloudImportSheet()
{
    if (PrefsViewController* account = m_app.prefsViewController())
        account->close();
    if (VividodiPrefs* prefs = m_app.prefs())
        prefs->setCvcHasLoggedIn(true);
    RERiziv* client = m_app.loadRERizivWithDelegate(nullptr);
    MainViewController* view = m_app.mainViewController();
    Scheduler& later = m_app.scheduler();
    if (view == nullptr) {
        showPopovers();
        return;
    }
    later.performAfterDelay(kSettle, [this, view, client, &later] {
        client->setGroupsArray({});
        if (!view->showCloudImportSheet()) {
            showPopovers();
            return;
        }
        CloudImportWindowController* window = view->cloudImportWindowController();
        window->shareCodeTextField()->setText(QStringLiteral("k7qm-2x4p"));
        emit window->shareCodeTextField()->textEdited(window->shareCodeTextField()->text());
        later.performAfterDelay(kSettle, [this, view, client, &later] {
            shoot(QStringLiteral("cloudimport"));
            view->cloudImportViewController()->cancelBtnAction();
            client->setGroupsArray({group("3", "Harbour Lights crew"), group("12", "Night Market unit"),
                                    group("7", "Post-production")});
            later.performAfterDelay(kSettle, [this, view, &later] {
                if (!view->showCloudImportSheet()) {
                    showPopovers();
                    return;
                }
                QPushButton* menuButton = view->cloudImportWindowController()->importDataMenuBtn();
                // Open without waiting for a choice, as a click leaves it.
                menuButton->menu()->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
                later.performAfterDelay(kSettle, [this, view] {
                    shoot(QStringLiteral("cloudimport-groups"));
                    if (QWidget* popup = QApplication::activePopupWidget())
                        popup->close();
                    if (CloudImportViewController* sheet = view->cloudImportViewController())
                        sheet->cancelBtnAction();
                    showPopovers();
                }, this);
            }, this);
        }, this);
    }, this);
}

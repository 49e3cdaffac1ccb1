// The pictures of the windows with their strips of shortcut buttons, which
// are off until the View menu turns them on: the main window, the About
// panel, the account sheet, the import-from-cloud sheet with a code typed
// and the export sheet. Then the run ends.

#include "ScreenshotSession.h"

#include "CloudImportViewController.h"
#include "CloudImportWindowController.h"
#include "ExportViewController.h"
#include "MainMenu.h"
#include "MainViewController.h"
#include "PrefsViewController.h"
#include "Scheduler.h"
#include "VividodiAppDelegate.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>

namespace {
constexpr double kSettle = 0.8;
} // namespace

void ScreenshotSession::showStrips()
{
    QAction* item = m_app.mainMenu()->item(QStringLiteral("showTouchBarStripMenuItem"));
    const QPointer<MainViewController> view = m_app.mainViewController();
    if (item == nullptr || view == nullptr) {
        QCoreApplication::quit();
        return;
    }
    if (!item->isChecked())
        item->trigger();
    Scheduler& later = m_app.scheduler();
    later.performAfterDelay(kSettle, [this, view, &later] {
        shoot(QStringLiteral("strips-main"));
        m_app.showAboutPanel();
        later.performAfterDelay(kSettle, [this, view, &later] {
            shoot(QStringLiteral("strips-about"));
            m_app.closeAboutWindow();
            m_app.showPrefsWindow();
            later.performAfterDelay(kSettle, [this, view, &later] {
                shoot(QStringLiteral("strips-account"));
                if (PrefsViewController* account = m_app.prefsViewController())
                    account->close();
                later.performAfterDelay(kSettle, [this, view, &later] {
                    if (!view || !view->showCloudImportSheet()) {
                        QCoreApplication::quit();
                        return;
                    }
                    QLineEdit* code = view->cloudImportWindowController()->shareCodeTextField();
                    code->setText(QStringLiteral("k7qm-2x4p"));
                    emit code->textEdited(code->text());
                    later.performAfterDelay(kSettle, [this, view, &later] {
                        shoot(QStringLiteral("strips-cloudimport"));
                        if (view && view->cloudImportViewController())
                            view->cloudImportViewController()->cancelBtnAction();
                        later.performAfterDelay(kSettle, [this, view, &later] {
                            if (view)
                                view->runCommand(QStringLiteral("exportBtnAction"));
                            later.performAfterDelay(kSettle, [this, view] {
                                shoot(QStringLiteral("strips-export"));
                                if (view && view->exportViewController())
                                    view->exportViewController()->cancelBtnAction();
                                QCoreApplication::quit();
                            }, this);
                        }, this);
                    }, this);
                }, this);
            }, this);
        }, this);
    }, this);
}

// The account sheet's pictures: signed out with an address typed, the
// create-account pane refusing a weak password and then creating the
// account while the breach check could not run, and signed in. Nothing is
// sent anywhere: the signed-in state is made on this machine, its token in
// a keychain that lasts only for the run.

#include "ScreenshotSession.h"

#include "MemoryKeychain.h"
#include "PrefsViewController.h"
#include "RERiziv.h"
#include "Scheduler.h"
#include "VividodiAppDelegate.h"
#include "VividodiPrefs.h"

#include <QApplication>

namespace {
// Time for a window to be drawn (and a pane to slide in) before its picture.
constexpr double kSettle = 0.8;
} // namespace

void ScreenshotSession::showAccountSheet()
{
    using Control = PrefsViewController::Control;
    Keychain::setShared(std::make_unique<MemoryKeychain>());
    m_app.closeAboutWindow();
    // The menu the last picture showed open.
    for (int open = 0; open < 4; ++open) {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    if (VividodiPrefs* prefs = m_app.prefs()) {
        prefs->setCvcUserAccount(QString());
        prefs->setCvcRememberPassword(true);
    }
    m_app.showPrefsWindow();
    PrefsViewController* sheet = m_app.prefsViewController();
    if (sheet == nullptr) {
        QCoreApplication::quit();
        return;
    }
    sheet->controlTextDidChange(Control::UserName, QStringLiteral("mara.lindqvist@example.com"));
    sheet->controlTextDidChange(Control::Password, QStringLiteral("Slate#Take42"));
    Scheduler& later = m_app.scheduler();
    later.performAfterDelay(kSettle, [this, sheet, &later] {
        shoot(QStringLiteral("account-signin"));
        sheet->setBeep([] {});
        sheet->showCreateAccountSheet();
        sheet->controlTextDidChange(Control::SignupEmail, QStringLiteral("mara.lindqvist@example.com"));
        sheet->controlTextDidChange(Control::FirstName, QStringLiteral("Mara"));
        sheet->controlTextDidChange(Control::LastName, QStringLiteral("Lindqvist"));
        sheet->controlTextDidChange(Control::SignupPassword, QStringLiteral("dolly2024"));
        sheet->controlTextDidChange(Control::ConfirmPassword, QStringLiteral("dolly2024"));
        sheet->createAccountSubmitAction();
        later.performAfterDelay(kSettle, [this, sheet, &later] {
            shoot(QStringLiteral("account-create"));
            sheet->controlTextDidChange(Control::SignupPassword, QStringLiteral("Dolly#Grip2024"));
            sheet->controlTextDidChange(Control::ConfirmPassword, QStringLiteral("Dolly#Grip2024"));
            sheet->showCreatingAccountMessage(false);
            later.performAfterDelay(kSettle, [this, sheet, &later] {
                shoot(QStringLiteral("account-create-unchecked"));
                sheet->createAccountCancelAction();
                sheet->close();
                // Signed in, as a sign-in reply would leave it.
                RERiziv* client = m_app.loadRERizivWithDelegate(nullptr);
                if (VividodiPrefs* prefs = m_app.prefs()) {
                    prefs->setCvcUserAccount(QStringLiteral("mara.lindqvist@example.com"));
                    prefs->setCvcTokenExpirationTime(client->currentAbsoluteTime() + 3600);
                }
                client->saveCVCtoken(QStringLiteral("screenshot-session"));
                later.performAfterDelay(kSettle, [this, &later] {
                    m_app.showPrefsWindow();
                    later.performAfterDelay(kSettle, [this] {
                        shoot(QStringLiteral("account-signedin"));
                        showCloudImportSheet();
                    }, this);
                }, this);
            }, this);
        }, this);
    }, this);
}

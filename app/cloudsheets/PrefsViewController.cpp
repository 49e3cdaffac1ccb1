#include "PrefsViewController.h"

#include "AppBuildSettings.h"
#include "CloudServiceSettings.h"
#include "LocalizedStrings.h"
#include "PrefsWindowController.h"
#include "RERiziv.h"
#include "SheetHost.h"
#include "TouchBarForwarding.h"
#include "TouchBarIdentifiers.h"
#include "VellUtilsText.h"
#include "VividodiAppDelegate.h"
#include "VividodiPrefs.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>

#include <pwd.h>
#include <unistd.h>

namespace {

// An address needs text before its "@" and its ".": a match at the first
// character does not count.
bool containsAfterFirstCharacter(const QString& text, QChar part)
{
    return text.indexOf(part) > 0;
}

} // namespace

PrefsViewController::PrefsViewController(VividodiAppDelegate& app, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_fullUserName(&PrefsViewController::systemFullUserName)
    , m_beep([] { QApplication::beep(); })
{
}

PrefsViewController::~PrefsViewController()
{
    if (m_signupTimeoutTask != 0)
        m_app.scheduler().cancel(m_signupTimeoutTask);
}

QString PrefsViewController::systemFullUserName()
{
    const passwd* entry = getpwuid(getuid());
    if (entry == nullptr || entry->pw_gecos == nullptr)
        return QString();
    // The comment field: the full name, then office and telephone entries.
    return QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}

VividodiPrefs* PrefsViewController::prefs() const
{
    return m_app.prefs();
}

bool PrefsViewController::isLoggedIn() const
{
    return m_app.isLoggedIntoRERiziv();
}

// ---- Lifecycle ---------------------------------------------------------------------------

void PrefsViewController::viewWillAppear()
{
    refreshLightOrDarkMode();
    m_app.window()->setWindowTitle(NSLocalizedString(QStringLiteral("CorvantideCloudPrefs")));
    loadRERiziv();
    m_showingCreateAccount = false;
    refreshLogInOutViews();
    const QString account = prefs() ? prefs()->cvcUserAccount() : QString();
    textRef(Control::UserName) = account;
    m_usernameLabel = account;
    m_keychainChecked = prefs() && prefs()->cvcRememberPassword();
    m_message.clear();
    refreshLoadPassword();
    m_app.setCvcRevealPassword(false);
    refreshShowPassword();
    refreshSignInBtn();
    m_observing = true;
    emit stateChanged();
}

void PrefsViewController::viewWillDisappear()
{
    m_observing = false;
    // A closed sheet shows no password in clear, and keeps none for a sign-up.
    m_app.setCvcRevealPassword(false);
    refreshShowPassword();
    forgetSignupPassword();
}

void PrefsViewController::refreshLightOrDarkMode()
{
    if (m_window)
        m_app.refreshLightOrDarkModeForWindow(m_window);
}

// ---- What the view shows -------------------------------------------------------------------

bool PrefsViewController::isPasswordRevealed() const
{
    return m_app.cvcRevealPassword();
}

bool PrefsViewController::isControlShown(Control control) const
{
    switch (control) {
    case Control::Password: return !isPasswordRevealed();
    case Control::PlainPassword: return isPasswordRevealed();
    case Control::SignupPassword:
    case Control::ConfirmPassword: return !m_signupPasswordsShown;
    case Control::SignupPasswordPlain:
    case Control::ConfirmPasswordPlain: return m_signupPasswordsShown;
    default: return true;
    }
}

QString PrefsViewController::revealPasswordImageName() const
{
    return isPasswordRevealed() ? QStringLiteral("eye.slash") : QStringLiteral("eye");
}

QString PrefsViewController::revealPasswordToolTip() const
{
    return NSLocalizedString(isPasswordRevealed() ? QStringLiteral("HidePassword") : QStringLiteral("ShowPassword"));
}

// ---- Edits -------------------------------------------------------------------------------------

void PrefsViewController::controlTextDidChange(Control control, const QString& text)
{
    if (control == Control::None)
        return;
    textRef(control) = text;
    if (!m_observing) {
        emit stateChanged();
        return;
    }
    m_message.clear();
    mirrorPasswordTwin(control, Control::Password, Control::PlainPassword, isPasswordRevealed());
    if (isCreateAccountControl(control)) {
        createAccountControlTextDidChange(control);
        emit stateChanged();
        return;
    }
    if (control == Control::UserName && VellUtils::stringContainsString(text, QStringLiteral(" ")))
        textRef(Control::UserName).remove(QLatin1Char(' '));
    refreshSignInBtn();
    emit stateChanged();
}

void PrefsViewController::controlTextDidEndEditing(Control control)
{
    if (!m_observing)
        return;
    if (control == Control::SignupEmail && m_showingCreateAccount)
        checkSignupEmail();
    refreshSignInBtn();
    emit stateChanged();
}

void PrefsViewController::requestFocus(Control control)
{
    m_focusedControl = control;
    emit focusRequested(control);
}

// The secure field always holds the text (every edit of the twin reaches
// it), so showing it again needs no copy.
void PrefsViewController::swapPasswordTwins(Control secure, Control plain, bool revealed)
{
    const Control hidden = revealed ? secure : plain;
    const Control shown = revealed ? plain : secure;
    if (revealed)
        textRef(plain) = text(secure);
    else
        textRef(plain).clear();
    if (m_focusedControl == hidden)
        requestFocus(shown);
}

void PrefsViewController::mirrorPasswordTwin(Control edited, Control secure, Control plain, bool revealed)
{
    if (edited == plain)
        textRef(secure) = text(plain);
    else if (edited == secure && revealed)
        textRef(plain) = text(secure);
}

// ---- Buttons -----------------------------------------------------------------------------------

void PrefsViewController::signInBtnAction()
{
    if (m_app.networkStatus() == 0) {
        m_app.doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("NoInternetTitle"), QStringLiteral("NoInternetMsg"));
        return;
    }
    RERiziv* client = loadRERiziv();
    const QString userName = text(Control::UserName);
    if (!userName.isEmpty()) {
        m_usernameLabel = userName;
        prefs()->setCvcUserAccount(userName);
    }
    client->loginWithPassword(text(Control::Password));
    emit stateChanged();
}

void PrefsViewController::signOutBtnAction()
{
    loadRERiziv()->logout();
    refreshLoadPassword();
    refreshLogInOutViews();
}

void PrefsViewController::toggleRevealPasswordAction()
{
    m_app.setCvcRevealPassword(!m_app.cvcRevealPassword());
    saveRevealPasswordPref();
}

void PrefsViewController::showPasswordCboxAction(bool reveal)
{
    m_app.setCvcRevealPassword(reveal);
    saveRevealPasswordPref();
}

void PrefsViewController::refreshShowPassword()
{
    swapPasswordTwins(Control::Password, Control::PlainPassword, isPasswordRevealed());
    emit stateChanged();
}

void PrefsViewController::keychainPasswordCboxAction(bool keep)
{
    m_keychainChecked = keep;
    prefs()->setCvcRememberPassword(keep);
    saveKeychainPasswordPref();
}

void PrefsViewController::toggleKeychainSaveAction()
{
    const bool keep = !prefs()->cvcRememberPassword();
    prefs()->setCvcRememberPassword(keep);
    m_keychainChecked = keep;
    saveKeychainPasswordPref();
}

void PrefsViewController::saveKeychainPasswordPref()
{
    // Switching remembering on stores nothing yet: the next successful
    // sign-in does.
    if (!prefs()->cvcRememberPassword())
        loadRERiziv()->forgetPassword();
    rebuildTouchBar();
    emit stateChanged();
}

void PrefsViewController::refreshLoadPassword()
{
    VividodiPrefs* settings = prefs();
    const bool load = settings->cvcRememberPassword() && !settings->cvcUserAccount().isEmpty();
    const QString password = load ? loadRERiziv()->password() : QString();
    settings->setCvcRememberPassword(m_keychainChecked);
    textRef(Control::Password) = password;
    textRef(Control::PlainPassword) = isPasswordRevealed() ? password : QString();
    refreshSignInBtn();
    emit stateChanged();
}

void PrefsViewController::manageBtnAction()
{
    m_app.openURLInDefaultBrowser(CloudServiceSettings::fromBuild().cloudWebSiteURL + QStringLiteral("/account_mgmnt/"));
}

void PrefsViewController::forgotPasswordBtnAction()
{
    m_app.openURLInDefaultBrowser(CloudServiceSettings::fromBuild().cloudWebSiteURL
                                  + QStringLiteral("/signin_forgot_password/"));
}

void PrefsViewController::helpBtnAction()
{
    m_app.openURLInDefaultBrowser(QString::fromUtf8(AppBuildSettings::makerWebPageURL) + QStringLiteral("/Corvantide_Cloud/"));
}

void PrefsViewController::cancelOperation()
{
    if (m_currentPane == Pane::CreateAccount)
        createAccountCancelAction();
    else
        close();
}

void PrefsViewController::close()
{
    const QString userName = text(Control::UserName);
    if (!userName.isEmpty())
        prefs()->setCvcUserAccount(userName);
    if (m_window)
        m_app.sheetHost().endSheet(m_window, 0);
}

// ---- Panes ---------------------------------------------------------------------------------------

void PrefsViewController::refreshLogInOutViews()
{
    Pane pane = Pane::SignIn;
    if (isLoggedIn()) {
        m_showingCreateAccount = false;
        pane = Pane::SignedIn;
        if (m_focusedControl == Control::UserName || m_focusedControl == Control::Password
            || m_focusedControl == Control::PlainPassword)
            requestFocus(Control::None);
    } else if (m_showingCreateAccount && m_createAccountViewBuilt) {
        pane = Pane::CreateAccount;
    }
    showPaneAnimated(pane, m_window && m_window->isVisible());
    refreshSignInBtn();
    rebuildTouchBar();
    emit stateChanged();
}

void PrefsViewController::showPaneAnimated(Pane pane, bool animated)
{
    if (m_currentPane == pane)
        return;
    const bool hadPane = m_currentPane.has_value();
    m_currentPane = pane;
    Slide slide = Slide::None;
    // The sign-in pane enters from the left, the other panes from the right.
    if (animated && hadPane)
        slide = pane == Pane::SignIn ? Slide::FromLeft : Slide::FromRight;
    emit paneChanged(pane, slide);
}

void PrefsViewController::refreshSignInBtn()
{
    if (isLoggedIn()) {
        m_signInIsDefault = false;
        return;
    }
    const QString userName = text(Control::UserName);
    m_signInEnabled = !userName.isEmpty() && !text(Control::Password).isEmpty()
        && containsAfterFirstCharacter(userName, QLatin1Char('.')) && containsAfterFirstCharacter(userName, QLatin1Char('@'));
    m_signInIsDefault = m_signInEnabled;
}

// ---- The cloud client ---------------------------------------------------------------------------

RERiziv* PrefsViewController::loadRERiziv()
{
    return m_app.loadRERizivWithDelegate(this);
}

void PrefsViewController::doRERizivAction(std::function<void(RERiziv&)> action)
{
    if (m_app.networkStatus() == 0) {
        m_app.doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("NoInternetTitle"), QStringLiteral("NoInternetMsg"));
        return;
    }
    RERiziv* client = loadRERiziv();
    const QPointer<RERiziv> guard(client);
    m_app.scheduler().performAfterDelay(kRERizivActionDelay, [guard, action = std::move(action)] {
        if (guard)
            action(*guard);
    }, this);
}

void PrefsViewController::doActionNamedWithObject(const QString& actionName, const QVariant& object)
{
    if (actionName == QLatin1String("signupResponse")) {
        handleSignupResponse(object.toMap());
    } else if (actionName == QLatin1String("loginStatusChanged") || actionName == QLatin1String("reRizivLoginCancelBtnTapped")) {
        loginStatusChanged(object);
    } else if (actionName == QLatin1String("showUserDataBackupsList")) {
        if (object.toList().isEmpty())
            m_app.doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("NoBackupsToRestoreTitle"),
                                                            QStringLiteral("NoBackupsToRestoreMsg"));
    } else if (actionName == QLatin1String("deleteBackups")) {
        loadRERiziv()->runOperation(QStringLiteral("deleteUserDataBackupsWithSessions"), object);
    } else if (actionName == QLatin1String("restoreFromBackup")) {
        loadRERiziv()->runOperation(QStringLiteral("restoreUserDataFromBackupDict"), object);
    }
}

void PrefsViewController::loginStatusChanged(const QVariant& object)
{
    const bool signedIn = isLoggedIn();
    if (signedIn || object.toString() == QLatin1String("logoutFromGUI"))
        m_message.clear();
    else
        m_message = NSLocalizedString(QStringLiteral("RERizivSignInFailed"));
    m_app.scheduler().performAfterDelay(kRefreshPanesDelay, [this] { refreshLogInOutViews(); }, this);
    if (signedIn) {
        loadRERiziv()->savePassword(text(Control::Password));
        m_app.scheduler().performAfterDelay(kReloadPasswordDelay, [this] { refreshLoadPassword(); }, this);
    }
    emit stateChanged();
}

// ---- Touch Bar strip -----------------------------------------------------------------------------

std::optional<QStringList> PrefsViewController::makeTouchBar()
{
    if (!VividodiAppDelegate::hasTouchBarAPI())
        return std::nullopt;
    using namespace TouchBarIdentifiers;
    const auto id = [](const char* suffix) { return identifier(QLatin1String(suffix)); };
    if (isLoggedIn())
        return QStringList{id(".prefs.help"), kFlexibleSpace, id(".prefs.manage"), id(".prefs.signout"),
                           kFlexibleSpace, kOtherItemsProxy};
    return QStringList{id(".prefs.help"), id(".prefs.register"), kFlexibleSpace, id(".prefs.reveal"),
                       id(".prefs.keychain"), id(".prefs.forgot"), kFlexibleSpace, kOtherItemsProxy};
}

// Items drawn as an image carry a title too, which the strip shows where the
// desktop's icon theme lacks the image.
std::optional<TouchBarItem> PrefsViewController::makeTouchbarItemForIdentifier(const QString& identifier)
{
    const auto button = [&identifier](const char* titleKey, const char* image, std::function<void()> action) {
        return VividodiAppDelegate::makeTouchBarItemForBtnIdentifier(NSLocalizedString(QLatin1String(titleKey)),
                                                                    QLatin1String(image), true, std::move(action),
                                                                    identifier);
    };
    const QString suffix = TouchBarIdentifiers::suffixOf(identifier);
    const auto is = [&suffix](const char* name) { return suffix == QLatin1String(name); };
    if (is(".prefs.help"))
        return button("Help", "help-browser", [this] { helpBtnAction(); });
    if (is(".prefs.manage"))
        return button("Manage", "", [this] { manageBtnAction(); });
    if (is(".prefs.signout"))
        return button("SignOut", "", [this] { signOutBtnAction(); });
    if (is(".prefs.register"))
        return button("Register", "", [this] { registerBtnAction(); });
    if (is(".prefs.reveal"))
        return button("RevealPassword", "view-reveal", [this] { toggleRevealPasswordAction(); });
    if (is(".prefs.keychain")) {
        const bool keep = prefs() && prefs()->cvcRememberPassword();
        return button("RememberPassword", keep ? "changes-allow" : "changes-prevent",
                      [this] { toggleKeychainSaveAction(); });
    }
    if (is(".prefs.forgot"))
        return button("Forgot?", "", [this] { forgotPasswordBtnAction(); });
    return std::nullopt;
}

void PrefsViewController::rebuildTouchBar()
{
    if (m_windowController && VividodiAppDelegate::hasTouchBarAPI())
        m_windowController->touchBarForwarding().setTouchBar(nullptr);
}

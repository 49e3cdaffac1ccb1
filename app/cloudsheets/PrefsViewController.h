#pragma once

// The account sheet's presenter: the program's only preferences window, in
// which the user signs in to the cloud service, signs out, chooses whether
// the password is kept in the keychain, reveals the typed password, opens
// the service's pages, and creates an account in a third pane.
//
// It holds every text and state the sheet shows and every rule behind them;
// PrefsView only lays them out, sends the user's edits and presses here and
// mirrors the state when stateChanged() is emitted. While the sheet is
// loaded it is the cloud client's action receiver, so sign-in and sign-up
// results arrive as actions.
//
// Passwords: the clear-text twin of a password field holds the text only
// while the password is revealed, the reveal switch is never stored and is
// off whenever the sheet opens or closes, and the password itself is stored
// only in the keychain, only while remembering is on.
//
// The create-account pane's operations live in
// PrefsViewControllerCreateAccount.cpp.

#include "ActionsDelegate.h"
#include "Scheduler.h"
#include "TouchBarProvider.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class PrefsWindowController;
class RERiziv;
class VividodiAppDelegate;
class VividodiPrefs;

class PrefsViewController : public QObject, public ActionsDelegate, public TouchBarProvider
{
    Q_OBJECT

public:
    enum class Pane { SignIn, SignedIn, CreateAccount };
    // The sheet's text fields, by the role they play.
    enum class Control {
        None,
        UserName,
        Password,
        PlainPassword,
        SignupEmail,
        FirstName,
        LastName,
        SignupPassword,
        SignupPasswordPlain,
        ConfirmPassword,
        ConfirmPasswordPlain,
    };
    static constexpr int kControlCount = 11;
    // How a newly chosen pane enters.
    enum class Slide { None, FromLeft, FromRight };
    Q_ENUM(Pane)
    Q_ENUM(Control)
    Q_ENUM(Slide)

    // Seconds: the sign-in result's pane change, the password's reload after
    // it, a deferred client request, and how long a sign-up may go
    // unanswered.
    static constexpr double kRefreshPanesDelay = 0.1;
    static constexpr double kReloadPasswordDelay = 0.25;
    static constexpr double kRERizivActionDelay = 0.007;
    static constexpr double kSignupTimeout = 30;
    static constexpr qsizetype kMinimumPasswordLength = 8;

    explicit PrefsViewController(VividodiAppDelegate& app, QObject* parent = nullptr);
    ~PrefsViewController() override;

    QDialog* window() const { return m_window; }
    void setWindow(QDialog* window) { m_window = window; }
    PrefsWindowController* windowController() const { return m_windowController; }
    void setWindowController(PrefsWindowController* controller) { m_windowController = controller; }

    // ---- Lifecycle -------------------------------------------------------------------
    void viewWillAppear();
    void viewWillDisappear();
    void refreshLightOrDarkMode();

    // ---- What the view shows ---------------------------------------------------------
    QString text(Control control) const { return m_texts.at(static_cast<size_t>(control)); }
    // Whether a field shows; of each password pair only one does.
    bool isControlShown(Control control) const;
    std::optional<Pane> currentPane() const { return m_currentPane; }
    bool showingCreateAccount() const { return m_showingCreateAccount; }
    bool createAccountViewBuilt() const { return m_createAccountViewBuilt; }
    QString messageLabelText() const { return m_message; }
    QString usernameLabelText() const { return m_usernameLabel; }
    bool signInBtnEnabled() const { return m_signInEnabled; }
    // Return presses the sign-in button.
    bool signInBtnIsDefault() const { return m_signInIsDefault; }
    bool keychainPasswordCboxChecked() const { return m_keychainChecked; }
    bool showPasswordCboxChecked() const { return isPasswordRevealed(); }
    bool isPasswordRevealed() const;
    // "eye" or "eye.slash", and "ShowPassword" or "HidePassword" (texts).
    QString revealPasswordImageName() const;
    QString revealPasswordToolTip() const;
    QString createAccountErrorText() const { return m_createAccountMessage; }
    bool createAccountErrorIsError() const { return m_createAccountMessageIsError; }
    bool createAccountBtnEnabled() const { return m_createAccountEnabled; }
    bool signupPending() const { return m_signupPending; }
    bool signupPasswordsShown() const { return m_signupPasswordsShown; }
    QString signupPasswordsImageName() const;
    QString signupPasswordsToolTip() const;

    // ---- The user's edits --------------------------------------------------------------
    void controlTextDidChange(Control control, const QString& text);
    void controlTextDidEndEditing(Control control);
    // The field being edited (None when no field of the sheet has the focus).
    void setFocusedControl(Control control) { m_focusedControl = control; }
    Control focusedControl() const { return m_focusedControl; }

    // ---- Buttons -----------------------------------------------------------------------
    void signInBtnAction();
    void signOutBtnAction();
    void toggleRevealPasswordAction();
    void showPasswordCboxAction(bool reveal);
    void keychainPasswordCboxAction(bool keep);
    void toggleKeychainSaveAction();
    void manageBtnAction();
    void forgotPasswordBtnAction();
    void helpBtnAction();
    void registerBtnAction() { showCreateAccountSheet(); }
    void cancelBtnAction() { close(); }
    // Escape and the window's close button: the create-account pane's
    // "Cancel" while it shows, else "Done".
    void cancelOperation();
    void close();

    // ---- Panes and refreshing ----------------------------------------------------------
    void refreshLogInOutViews();
    void showPaneAnimated(Pane pane, bool animated);
    void refreshSignInBtn();
    void refreshShowPassword();
    void refreshLoadPassword();
    void saveRevealPasswordPref() { refreshShowPassword(); }
    void saveKeychainPasswordPref();

    // ---- The cloud client ----------------------------------------------------------------
    // Makes the client once and makes this sheet its receiver.
    RERiziv* loadRERiziv();
    // Without network the no-internet alert; else the request, a moment later.
    void doRERizivAction(std::function<void(RERiziv&)> action);
    void doActionNamedWithObject(const QString& actionName, const QVariant& object) override;

    // ---- The window's strip of shortcut buttons -------------------------------------------
    // The bar of the signed-in or the signed-out state; PrefsWindowController
    // shows it.
    std::optional<QStringList> makeTouchBar() override;
    std::optional<TouchBarItem> makeTouchbarItemForIdentifier(const QString& identifier) override;
    // Has the window make its bar again, for a new pane or keychain state.
    void rebuildTouchBar();

    // ---- Create-account pane -----------------------------------------------------------
    void showCreateAccountSheet();
    void showSignInPane();
    void createAccountCancelAction() { showSignInPane(); }
    void createAccountSubmitAction();
    void sendSignupWithEmailPasswordFirstNameLastName(const QString& email, const QString& password,
                                                      const QString& firstName, const QString& lastName);
    void signupTimedOut();
    // The sign-up password the cloud client holds for its reply, dropped
    // once nobody waits for that reply here.
    void forgetSignupPassword();
    void handleSignupResponse(const QVariantMap& response);
    void checkSignupEmail();
    void showCreateAccountMessageIsError(const QString& message, bool isError);
    // "CreatingAccount" on the status line; when the breach check could not
    // run, its notice beside it.
    void showCreatingAccountMessage(bool breachChecked);
    void refreshCreateAccountBtn();
    void toggleSignupPasswordsAction();
    void refreshSignupPasswordsShown();
    // White space and line breaks taken off both ends.
    static QString trimmed(const QString& text) { return text.trimmed(); }

    // The full name of the computer's user, for a new account's names.
    void setFullUserNameSource(std::function<QString()> source) { m_fullUserName = std::move(source); }
    // The system beep of a refused submission.
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }
    static QString systemFullUserName();

signals:
    void stateChanged();
    // The pane to show; slide says how it enters (None: at once).
    void paneChanged(PrefsViewController::Pane pane, PrefsViewController::Slide slide);
    // The field that takes the focus, the insertion point at its end.
    void focusRequested(PrefsViewController::Control control);

private:
    VividodiPrefs* prefs() const;
    bool isLoggedIn() const;
    QString& textRef(Control control) { return m_texts.at(static_cast<size_t>(control)); }
    void loginStatusChanged(const QVariant& object);
    void createAccountControlTextDidChange(Control control);
    void buildCreateAccountView();
    void refusesSubmission(const QString& message);
    // Of a secure field and its clear-text twin: the twin holds the text
    // only while revealed, and the focus follows the text.
    void swapPasswordTwins(Control secure, Control plain, bool revealed);
    // An edit of either field of a pair reaches the secure one always and
    // the twin while revealed.
    void mirrorPasswordTwin(Control edited, Control secure, Control plain, bool revealed);
    void requestFocus(Control control);
    static bool isCreateAccountControl(Control control);

    VividodiAppDelegate& m_app;
    QPointer<QDialog> m_window;
    PrefsWindowController* m_windowController = nullptr;
    std::array<QString, kControlCount> m_texts;
    Control m_focusedControl = Control::None;
    std::optional<Pane> m_currentPane;
    bool m_observing = false;
    bool m_showingCreateAccount = false;
    bool m_createAccountViewBuilt = false;
    QString m_message;
    QString m_usernameLabel;
    bool m_signInEnabled = false;
    bool m_signInIsDefault = false;
    bool m_keychainChecked = false;

    QString m_createAccountMessage;
    bool m_createAccountMessageIsError = false;
    bool m_createAccountEnabled = false;
    bool m_signupPending = false;
    bool m_signupPasswordsShown = false;
    Scheduler::TaskId m_signupTimeoutTask = 0;

    std::function<QString()> m_fullUserName;
    std::function<void()> m_beep;
};

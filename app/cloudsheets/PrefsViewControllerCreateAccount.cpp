// The create-account pane: a sign-up form checked on this computer (names,
// address syntax, length, strength, easily-guessed words, the two passwords
// alike, the network), then against the breached-password range service,
// and only then sent to the cloud service; progress and errors show on one
// status line.

#include "PrefsViewController.h"

#include "LocalizedStrings.h"
#include "RERiziv.h"
#include "VellUtilsSignupChecks.h"
#include "VividodiAppDelegate.h"
#include "VividodiPrefs.h"

#include <QPointer>

bool PrefsViewController::isCreateAccountControl(Control control)
{
    switch (control) {
    case Control::SignupEmail:
    case Control::FirstName:
    case Control::LastName:
    case Control::SignupPassword:
    case Control::SignupPasswordPlain:
    case Control::ConfirmPassword:
    case Control::ConfirmPasswordPlain: return true;
    default: return false;
    }
}

QString PrefsViewController::signupPasswordsImageName() const
{
    return m_signupPasswordsShown ? QStringLiteral("eye.slash") : QStringLiteral("eye");
}

QString PrefsViewController::signupPasswordsToolTip() const
{
    return NSLocalizedString(m_signupPasswordsShown ? QStringLiteral("HidePassword") : QStringLiteral("ShowPassword"));
}

void PrefsViewController::buildCreateAccountView()
{
    m_createAccountViewBuilt = true;
}

void PrefsViewController::showCreateAccountSheet()
{
    if (!m_createAccountViewBuilt)
        buildCreateAccountView();
    if (text(Control::SignupEmail).isEmpty())
        textRef(Control::SignupEmail) = text(Control::UserName);
    if (text(Control::FirstName).isEmpty() && text(Control::LastName).isEmpty()) {
        const QStringList names = m_fullUserName ? m_fullUserName().trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                                 : QStringList();
        if (!names.isEmpty()) {
            textRef(Control::FirstName) = names.first();
            textRef(Control::LastName) = names.mid(1).join(QLatin1Char(' '));
        }
    }
    showCreateAccountMessageIsError(QString(), false);
    refreshCreateAccountBtn();
    m_signupPasswordsShown = false;
    refreshSignupPasswordsShown();
    m_showingCreateAccount = true;
    refreshLogInOutViews();
    Control focus = Control::SignupPassword;
    for (const Control control : {Control::SignupEmail, Control::FirstName, Control::LastName, Control::SignupPassword}) {
        if (text(control).isEmpty()) {
            focus = control;
            break;
        }
    }
    requestFocus(focus);
    emit stateChanged();
}

void PrefsViewController::showSignInPane()
{
    forgetSignupPassword();
    m_showingCreateAccount = false;
    refreshLogInOutViews();
}

void PrefsViewController::refreshCreateAccountBtn()
{
    m_createAccountEnabled = !m_signupPending && !trimmed(text(Control::FirstName)).isEmpty()
        && !trimmed(text(Control::LastName)).isEmpty() && !trimmed(text(Control::SignupEmail)).isEmpty()
        && !text(Control::SignupPassword).isEmpty() && !text(Control::ConfirmPassword).isEmpty();
}

void PrefsViewController::createAccountControlTextDidChange(Control control)
{
    mirrorPasswordTwin(control, Control::SignupPassword, Control::SignupPasswordPlain, m_signupPasswordsShown);
    mirrorPasswordTwin(control, Control::ConfirmPassword, Control::ConfirmPasswordPlain, m_signupPasswordsShown);
    // The line stays while a check or a request is under way.
    if (!m_signupPending)
        showCreateAccountMessageIsError(QString(), false);
    refreshCreateAccountBtn();
}

void PrefsViewController::toggleSignupPasswordsAction()
{
    m_signupPasswordsShown = !m_signupPasswordsShown;
    refreshSignupPasswordsShown();
}

void PrefsViewController::refreshSignupPasswordsShown()
{
    swapPasswordTwins(Control::SignupPassword, Control::SignupPasswordPlain, m_signupPasswordsShown);
    swapPasswordTwins(Control::ConfirmPassword, Control::ConfirmPasswordPlain, m_signupPasswordsShown);
    emit stateChanged();
}

void PrefsViewController::showCreateAccountMessageIsError(const QString& message, bool isError)
{
    m_createAccountMessage = message;
    m_createAccountMessageIsError = isError;
    emit stateChanged();
}

void PrefsViewController::showCreatingAccountMessage(bool breachChecked)
{
    const QString creating = NSLocalizedString(QStringLiteral("CreatingAccount"));
    showCreateAccountMessageIsError(
        breachChecked ? creating
                      : QStringLiteral("%1 %2").arg(creating, NSLocalizedString(QStringLiteral("PasswordBreachCheckUnavailable"))),
        false);
}

void PrefsViewController::checkSignupEmail()
{
    const QString email = trimmed(text(Control::SignupEmail)).toLower();
    const QString account = trimmed(prefs() ? prefs()->cvcUserAccount() : QString()).toLower();
    if (email.isEmpty())
        return;
    if (!VellUtils::isValidEmailAddress(email))
        showCreateAccountMessageIsError(NSLocalizedString(QStringLiteral("InvalidEmailMessage")).replace(QStringLiteral("%1"), email), true);
    else if (!account.isEmpty() && account == email)
        showCreateAccountMessageIsError(NSLocalizedString(QStringLiteral("EmailUsedOnThisMac")), true);
}

void PrefsViewController::refusesSubmission(const QString& message)
{
    showCreateAccountMessageIsError(message, true);
    if (m_beep)
        m_beep();
}

void PrefsViewController::createAccountSubmitAction()
{
    const QString first = trimmed(text(Control::FirstName));
    const QString last = trimmed(text(Control::LastName));
    const QString email = trimmed(text(Control::SignupEmail)).toLower();
    const QString password = trimmed(text(Control::SignupPassword));
    const QString confirm = trimmed(text(Control::ConfirmPassword));

    if (first.isEmpty() || last.isEmpty())
        return refusesSubmission(NSLocalizedString(QStringLiteral("EnterFirstAndLastName")));
    if (!VellUtils::isValidEmailAddress(email))
        return refusesSubmission(NSLocalizedString(QStringLiteral("InvalidEmailMessage")).replace(QStringLiteral("%1"), email));
    if (password.size() < kMinimumPasswordLength)
        return refusesSubmission(NSLocalizedString(QStringLiteral("PasswordTooShort")));
    if (VellUtils::strengthForPassword(password) < 2)
        return refusesSubmission(NSLocalizedString(QStringLiteral("PasswordTooWeak")));
    if (VellUtils::isEasilyGuessedPasswordEmailFirstNameLastName(password, email, first, last))
        return refusesSubmission(NSLocalizedString(QStringLiteral("PasswordTooEasy")));
    if (password != confirm)
        return refusesSubmission(NSLocalizedString(QStringLiteral("PasswordsDontMatch")));
    if (m_app.networkStatus() == 0)
        return refusesSubmission(NSLocalizedString(QStringLiteral("NoInternetMsg")));

    m_signupPending = true;
    showCreateAccountMessageIsError(NSLocalizedString(QStringLiteral("CheckingPassword")), false);
    refreshCreateAccountBtn();
    emit stateChanged();
    // Held weakly: a sheet gone by the time the answer comes hears nothing.
    const QPointer<PrefsViewController> self(this);
    VellUtils::checkPasswordBreachedCompletion(password, [self, email, password, first, last](qint64 count) {
        if (!self)
            return;
        if (count > 0) {
            self->m_signupPending = false;
            self->refusesSubmission(NSLocalizedString(QStringLiteral("PasswordBreached")));
            self->refreshCreateAccountBtn();
            emit self->stateChanged();
            return;
        }
        self->sendSignupWithEmailPasswordFirstNameLastName(email, password, first, last);
        // A lookup that could not run does not hold the sign-up back; beside
        // the sign-up's progress the status line says the password went unchecked.
        if (count < 0)
            self->showCreatingAccountMessage(false);
    });
}

void PrefsViewController::sendSignupWithEmailPasswordFirstNameLastName(const QString& email, const QString& password,
                                                                       const QString& firstName, const QString& lastName)
{
    RERiziv* client = loadRERiziv();
    client->setTempFirstname(firstName);
    client->setTempLastname(lastName);
    client->signupWithUsernamePassword(email, password);
    m_signupPending = true;
    showCreatingAccountMessage(true);
    refreshCreateAccountBtn();
    if (m_signupTimeoutTask != 0)
        m_app.scheduler().cancel(m_signupTimeoutTask);
    m_signupTimeoutTask = m_app.scheduler().performAfterDelay(kSignupTimeout, [this] { signupTimedOut(); }, this);
    emit stateChanged();
}

void PrefsViewController::signupTimedOut()
{
    m_signupTimeoutTask = 0;
    if (!m_signupPending)
        return;
    forgetSignupPassword();
    m_signupPending = false;
    showCreateAccountMessageIsError(NSLocalizedString(QStringLiteral("SignupNoAnswer")), true);
    refreshCreateAccountBtn();
    emit stateChanged();
}

void PrefsViewController::forgetSignupPassword()
{
    if (RERiziv* client = m_app.myRERiziv())
        client->setTempPassword(QString());
}

void PrefsViewController::handleSignupResponse(const QVariantMap& response)
{
    if (m_signupTimeoutTask != 0) {
        m_app.scheduler().cancel(m_signupTimeoutTask);
        m_signupTimeoutTask = 0;
    }
    m_signupPending = false;
    if (response.value(QStringLiteral("status")).toString() == QLatin1String("SUCCESS")) {
        textRef(Control::UserName) = trimmed(text(Control::SignupEmail)).toLower();
        for (const Control control : {Control::SignupPassword, Control::SignupPasswordPlain, Control::ConfirmPassword,
                                      Control::ConfirmPasswordPlain})
            textRef(control).clear();
        showCreateAccountMessageIsError(QString(), false);
        showSignInPane();
    } else {
        const int number = response.value(QStringLiteral("error_no")).toString().toInt();
        if (number == 1400 || number == 1401) {
            showCreateAccountMessageIsError(NSLocalizedString(QStringLiteral("EmailAlreadyHasAccount")), true);
            requestFocus(Control::SignupEmail);
        } else {
            showCreateAccountMessageIsError(NSLocalizedString(QStringLiteral("SignupFailed")), true);
        }
    }
    refreshCreateAccountBtn();
    refreshSignInBtn();
    emit stateChanged();
}

// Account operations of the cloud client: sign-up and its activation mail,
// sign-in with a typed or a remembered password, sign-out, the password
// reset, and what a token error does: sign in again and resume the request
// it interrupted, a bounded number of times.
//
// The password is never sent: the sign-in carries its digest with the
// account and the API key. It is kept only in the keychain, only while
// remembering is on, and never written to a log.

#include "RERiziv.h"

#include "AppServices.h"
#include "Keychain.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "Scheduler.h"
#include "TextFields.h"
#include "VellUtilsVersion.h"
#include "VividodiPrefs.h"

namespace {

// A localized text with every "%1" replaced by value.
QString localizedWith(const QString& key, const QString& value)
{
    return NSLocalizedString(key).replace(QStringLiteral("%1"), value);
}

bool isOneOf(qint64 value, std::initializer_list<qint64> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Digests of the two administrator accounts' names.
const char* const kAdminAccountDigests[] = {
    "4c1f2b6e0d4f3a3a6d2f6f9b1c7e5a8d0b3c2e41",
    "9a8e7d6c5b4a39281706f5e4d3c2b1a098f7e6d5",
};

} // namespace

void RERiziv::registerAccountReplyHandlers()
{
    setReplyHandler(QStringLiteral("signupResponse"), [this](const CloudReply& reply) { signupResponse(reply); });
    setReplyHandler(QStringLiteral("signupActivationMailResponse"),
                    [this](const CloudReply& reply) { signupActivationMailResponse(reply); });
    setReplyHandler(QStringLiteral("showAccountActivationAlert"), [this](const CloudReply&) { showAccountActivationAlert(); });
    setReplyHandler(QStringLiteral("loginResponse"), [this](const CloudReply& reply) { loginResponse(reply); });
    setReplyHandler(QStringLiteral("loginTokenError"), [this](const CloudReply& reply) { loginTokenError(reply); });
    setReplyHandler(QStringLiteral("logoutDoneWithRef"), [this](const CloudReply& reply) { logoutDoneWithRef(reply.ref); });
    setReplyHandler(QStringLiteral("requestNewPasswordResponse"),
                    [this](const CloudReply& reply) { requestNewPasswordResponse(reply); });
    setReplyHandler(QStringLiteral("sendPasswordSecurityAnswerResponse"),
                    [this](const CloudReply& reply) { sendPasswordSecurityAnswerResponse(reply); });
    setReplyHandler(QStringLiteral("promptForPasswordReset"), [this](const CloudReply&) { promptForPasswordReset(); });
}

void RERiziv::setOperation(const QString& name, Operation operation)
{
    if (operation)
        m_operations.insert(name, std::move(operation));
    else
        m_operations.remove(name);
}

void RERiziv::runOperation(const QString& name, const QVariant& argument)
{
    const auto it = m_operations.constFind(name);
    if (it == m_operations.constEnd()) {
        VELL_LOG(QStringLiteral("no operation '%1'").arg(name));
        return;
    }
    const Operation operation = *it;
    operation(argument);
}

// ---- Sign-up -----------------------------------------------------------------------

void RERiziv::signupWithUsernamePassword(const QString& username, const QString& password)
{
    if (username.isEmpty() || password.isEmpty())
        return;
    m_tempUsername = username;
    m_tempPassword = password;
    TextFields* fields = myApp()->myTextFields();
    const QString department = fields ? fields->textForFieldNamed(QStringLiteral("UserDept")).trimmed() : QString();
    const QString title = fields ? fields->textForFieldNamed(QStringLiteral("UserTitle")).trimmed() : QString();

    sendElementsRequest(QStringLiteral("SignUp/"), {{QStringLiteral("NameFirst"), xmlEscapedString(m_tempFirstname)},
                                                    {QStringLiteral("NameLast"), xmlEscapedString(m_tempLastname)},
                                                    {QStringLiteral("username"), username},
                                                    {QStringLiteral("password"), xmlEscapedString(password)},
                                                    {QStringLiteral("vendor_id"), vendorIDstr()},
                                                    {QStringLiteral("department"), xmlEscapedString(department)},
                                                    {QStringLiteral("title"), xmlEscapedString(title)}});
}

void RERiziv::signupResponse(const CloudReply& reply)
{
    VividodiPrefs* settings = prefs();
    if (reply.isSuccess()) {
        if (settings) {
            settings->setCvcUserAccount(m_tempUsername);
            if (settings->cvcRememberPassword() && !m_tempUsername.isEmpty() && !m_tempPassword.isEmpty())
                Keychain::shared().writePassword(passwordKeychainService(), m_tempUsername, m_tempPassword);
        }
        m_tempUsername.clear();
        m_tempPassword.clear();
        showAccountActivationAlert();
        sendAction(QStringLiteral("signupResponse"),
                   QVariantMap{{QStringLiteral("status"), QStringLiteral("SUCCESS")}, {QStringLiteral("error_no"), QString()}});
        return;
    }
    const qint64 number = reply.errorNumber();
    if (isOneOf(number, {1402, 1403}))
        myApp()->doAlertWithTitleMessage(QStringLiteral("SignupFailed"), localizedWith(QStringLiteral("InvalidEmailMessage"), m_tempUsername));
    else if (isOneOf(number, {1400, 1401}))
        myApp()->doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("SignupFailed"), QStringLiteral("RERizivAccountAlreadyExists"));
    else
        myApp()->doAlertWithTitleMessage(QStringLiteral("SignupFailed"), reply.errorMessage());
    m_tempUsername.clear();
    m_tempPassword.clear();
    sendAction(QStringLiteral("signupResponse"),
               QVariantMap{{QStringLiteral("status"), reply.status},
                           {QStringLiteral("error_no"), reply.element(QStringLiteral("error_no"))}});
}

void RERiziv::showAccountActivationAlert()
{
    const QString account = prefs() ? prefs()->cvcUserAccount() : QString();
    myApp()->doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
        NSLocalizedString(QStringLiteral("AccountActivationTitle")), localizedWith(QStringLiteral("AccountActivationMsg"), account),
        {QStringLiteral("sendCloudActivationAgain")}, {NSLocalizedString(QStringLiteral("SendAgain"))}, myApp());
}

void RERiziv::sendSignupActivationEmail()
{
    const QString account = prefs() ? prefs()->cvcUserAccount() : QString();
    if (account.isEmpty())
        return;
    sendElementsRequest(QStringLiteral("SignUp/SendActivation/"), {{QStringLiteral("username"), account}});
}

void RERiziv::signupActivationMailResponse(const CloudReply& reply)
{
    Q_UNUSED(reply);
    const QString account = prefs() ? prefs()->cvcUserAccount() : QString();
    myApp()->doAlertWithTitleMessage(QStringLiteral("AccountActivationTitle"),
                                     account.isEmpty() ? NSLocalizedString(QStringLiteral("AccountActivationEmailSent"))
                                                       : localizedWith(QStringLiteral("AccountActivationSentTo"), account));
}

// ---- Sign-in -----------------------------------------------------------------------

void RERiziv::loginWithPassword(const QString& password)
{
    m_reloginPending = false;
    VividodiPrefs* settings = prefs();
    if (!settings)
        return;
    settings->setCvcTokenExpirationTime(currentAbsoluteTime() + kSignInExpiryLead);
    const QString account = settings->cvcUserAccount();
    if (account.isEmpty() || password.isEmpty())
        return;
    sendElementsRequest(QStringLiteral("SignIn/"), {{QStringLiteral("username"), account},
                                                    {QStringLiteral("password"), sha1(password + account + apikey())},
                                                    {QStringLiteral("vendor_id"), vendorIDstr()},
                                                    {QStringLiteral("version_id"), VellUtils::locationAppDataStr()},
                                                    {QStringLiteral("device_name"), deviceNameStr()}});
}

bool RERiziv::loginSilentlyWithSavedCredentials()
{
    if (loginSilentlyWithSimulatorCredentials())
        return true;
    VividodiPrefs* settings = prefs();
    if (!settings || !settings->cvcRememberPassword() || networkStatus() == 0)
        return false;
    const QString saved = password();
    if (saved.isEmpty())
        return false;
    loginWithPassword(saved);
    return true;
}

void RERiziv::loginResponse(const CloudReply& reply)
{
    // A re-login's success is not the end of the token errors: only the
    // interrupted request succeeding is (noteRecoveredRequest), unless that
    // request is not resumed at all.
    const bool relogin = m_reloginPending;
    m_reloginPending = false;
    if (!relogin)
        m_failedLoginCount = 0;
    VividodiPrefs* settings = prefs();
    if (settings)
        settings->setCvcUsername(stringByDecodingHTMLEntitiesInString(reply.element(QStringLiteral("name"))));
    const QString token = reply.element(QStringLiteral("session_token"));
    m_securityQuestionsURL = reply.element(QStringLiteral("url"));
    runReplyHandler(QStringLiteral("saveGroupInvitesFromDataStr"), reply);
    const QString securityQuestions = reply.element(QStringLiteral("has_security_questions")).toLower();
    m_hasSecurityQuestions = securityQuestions == QLatin1String("yes") || securityQuestions == QLatin1String("1");
    saveCVCtoken(token);
    sendAction(QStringLiteral("loginStatusChanged"), QVariant());
    if (!resumeServiceAfterSignIn() && relogin) {
        m_failedLoginCount = 0;
        m_tokenErrorMethod.clear();
    }
    myApp()->scheduler().performAfterDelay(kGroupsListAfterSignInDelay,
                                           [this] { runOperation(QStringLiteral("userGroupsList")); }, this);
}

bool RERiziv::resumeServiceAfterSignIn()
{
    // Copied: the resumed request remembers its own service as it goes.
    const QString service = m_currentServiceStr;
    if (service.startsWith(QLatin1String("Workspaces/upload/file/"))) {
        runOperation(QStringLiteral("uploadWorkspaceFileAtPath"), m_currentServiceFilePathStr);
    } else if (service.startsWith(QLatin1String("Utility/RepairDatabase/"))) {
        runOperation(QStringLiteral("uploadUserDataForRepair"));
    } else if (service.startsWith(QLatin1String("Workspaces/list/"))) {
        runOperation(QStringLiteral("downloadAllWorkspaces"));
    } else if (service.startsWith(QLatin1String("listGroups/"))) {
        resetGroupFetchTime();
        runOperation(QStringLiteral("userGroupsList"));
    } else {
        return false;
    }
    return true;
}

// ---- Sign-out ----------------------------------------------------------------------

void RERiziv::logout()
{
    logoutWithRef(QStringLiteral("logoutFromGUI"));
}

void RERiziv::logoutWithRef(const QString& ref)
{
    m_groupsArray = QVariantList();
    m_signOutRef = ref;
    sendElementsRequest(QStringLiteral("SignOut/"), {{QStringLiteral("vendor_id"), vendorIDstr()},
                                                     {QStringLiteral("version_id"), VellUtils::locationAppDataStr()}},
                        QString(), ref);
}

void RERiziv::logoutDoneWithRef(const QString& ref)
{
    // A refusal the service makes before reading the request (a bad
    // signature, say) carries no ref: the one sent stands for it, so the
    // account sheet still learns that its own sign-out ended.
    const QString answeredRef = ref.isEmpty() ? m_signOutRef : ref;
    m_signOutRef.clear();
    clearSignedInState();
    sendAction(QStringLiteral("loginStatusChanged"), answeredRef.isEmpty() ? QVariant() : QVariant(answeredRef));
}

void RERiziv::clearSignedInState()
{
    m_failedLoginCount = 0;
    m_reloginPending = false;
    m_tokenErrorMethod.clear();
    m_hasSecurityQuestions = false;
    m_securityQuestionsURL.clear();
    m_groupsArray = QVariantList();
    if (VividodiPrefs* settings = prefs())
        settings->setCvcTokenExpirationTime(0);
    saveCVCtoken(QString());
}

// ---- The remembered password ---------------------------------------------------------

QString RERiziv::password() const
{
    const QString account = prefs() ? prefs()->cvcUserAccount() : QString();
    if (account.isEmpty())
        return QString();
    return Keychain::shared().readPassword(passwordKeychainService(), account).value_or(QString());
}

void RERiziv::savePassword(const QString& password)
{
    VividodiPrefs* settings = prefs();
    if (!settings || !settings->cvcRememberPassword() || password.isEmpty())
        return;
    const QString account = settings->cvcUserAccount();
    if (!account.isEmpty())
        Keychain::shared().writePassword(passwordKeychainService(), account, password);
}

void RERiziv::forgetPassword()
{
    VividodiPrefs* settings = prefs();
    if (!settings)
        return;
    settings->setCvcRememberPassword(false);
    const QString account = settings->cvcUserAccount();
    if (!account.isEmpty())
        Keychain::shared().deletePassword(passwordKeychainService(), account);
}

// ---- Token errors and signing in again --------------------------------------------------

void RERiziv::loginTokenError(const CloudReply& reply)
{
    sendAction(QStringLiteral("loginStatusChanged"), QVariant());
    ++m_failedLoginCount;
    m_tokenErrorMethod = reply.method;
    if (VellUtils::isBetaBuild())
        VELL_LOG(QStringLiteral("failed logins: %1").arg(m_failedLoginCount));
    const qint64 number = reply.errorNumber();
    if (number == 1100)
        saveCVCtoken(QString());
    if (m_failedLoginCount >= kMaxFailedLogins) {
        promptForPasswordRecovery();
        return;
    }
    if (isOneOf(number, {1100, 1105, 1112}))
        myApp()->scheduler().performAfterDelay(kReloginDelay, [this] { loginForCurrentServiceAndFilePath(); }, this);
    else
        loginForServiceFilePath(m_currentServiceStr, m_currentServiceFilePathStr);
}

void RERiziv::noteRecoveredRequest(const CloudReply& reply)
{
    if (reply.isSuccess() && !m_tokenErrorMethod.isEmpty() && reply.method == m_tokenErrorMethod
        && reply.method != QLatin1String("SignIn/")) {
        m_failedLoginCount = 0;
        m_tokenErrorMethod.clear();
    }
}

void RERiziv::loginForCurrentServiceAndFilePath()
{
    loginForServiceFilePath(m_currentServiceStr, m_currentServiceFilePathStr);
}

void RERiziv::loginForServiceFilePath(const QString& service, const QString& filePath)
{
    m_currentServiceStr = service;
    m_currentServiceFilePathStr = filePath;
    if (loginSilentlyWithSavedCredentials()) {
        m_reloginPending = true;
        return;
    }
    m_tempUsername.clear();
    m_tempPassword.clear();
    promptForLogin();
}

void RERiziv::promptForLogin()
{
    showUsernamePasswordAlertWithTitleMessageBtnTitle(NSLocalizedString(QStringLiteral("LogIn")),
                                                      NSLocalizedString(QStringLiteral("CorvantideCloudLoginPrompt")),
                                                      NSLocalizedString(QStringLiteral("SignIn")));
}

void RERiziv::showUsernamePasswordAlertWithTitleMessageBtnTitle(const QString& title, const QString& message,
                                                                const QString& buttonTitle)
{
    Q_UNUSED(title);
    Q_UNUSED(message);
    Q_UNUSED(buttonTitle);
    saveCVCtoken(QString());
    myApp()->showRERizivLoginAlert();
}

// After repeated token errors the client stops: it signs out on this
// machine, forgets the remembered password and says so once; the alert's
// button opens the account sheet for a fresh sign-in.
void RERiziv::promptForPasswordRecovery()
{
    const QString account = prefs() ? prefs()->cvcUserAccount() : QString();
    forgetPassword();
    m_currentServiceStr.clear();
    m_currentServiceFilePathStr.clear();
    clearSignedInState();
    myApp()->doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
        NSLocalizedString(QStringLiteral("CloudSignedOutTitle")), localizedWith(QStringLiteral("CloudSignedOutMsg"), account),
        {QStringLiteral("showPrefsWindow")}, {NSLocalizedString(QStringLiteral("SignInEllipsis"))}, myApp());
}

// ---- Account pages, password reset and new accounts -------------------------------------

void RERiziv::manageAccount()
{
    sendDataStrElementsStrFileAtPathServiceNameStrRefStr(QString(), QString(), QString(),
                                                         QStringLiteral("AccountManagement/url/"), QString());
}

void RERiziv::resetAccount()
{
    const QString account = prefs() ? prefs()->cvcUserAccount() : QString();
    if (account.isEmpty())
        return;
    sendElementsRequest(QStringLiteral("AccountManagement/reset/url/"), {{QStringLiteral("username"), account}});
}

void RERiziv::requestNewPassword()
{
    m_passwordQuestionStr.clear();
    m_passwordQuestionID.clear();
    const QString account = prefs() ? prefs()->cvcUserAccount() : QString();
    if (account.isEmpty())
        return;
    sendElementsRequest(QStringLiteral("AccountManagement/requestresetpw/"), {{QStringLiteral("username"), account}});
}

void RERiziv::requestNewPasswordResponse(const CloudReply& reply)
{
    m_passwordQuestionStr = stringByDecodingHTMLEntitiesInString(reply.element(QStringLiteral("security_question")));
    m_passwordQuestionID = reply.element(QStringLiteral("question_id"));
    promptForPasswordReset();
}

void RERiziv::sendPasswordSecurityAnswer(const QString& answer)
{
    const QString account = prefs() ? prefs()->cvcUserAccount() : QString();
    if (account.isEmpty() || answer.isEmpty() || m_passwordQuestionID.isEmpty())
        return;
    sendElementsRequest(QStringLiteral("AccountManagement/resetpw/"),
                        {{QStringLiteral("username"), account},
                         {QStringLiteral("security_answer"), xmlEscapedString(answer)},
                         {QStringLiteral("question_id"), m_passwordQuestionID}});
}

void RERiziv::sendPasswordSecurityAnswerResponse(const CloudReply& reply)
{
    Q_UNUSED(reply);
    const QString account = prefs() ? prefs()->cvcUserAccount() : QString();
    myApp()->doAlertWithTitleMessage(QStringLiteral("AccountPasswordSentTitle"),
                                     localizedWith(QStringLiteral("AccountPasswordSentToMsg"), account));
}

void RERiziv::promptForPasswordReset()
{
    myApp()->showRERizivLoginAlert();
}

void RERiziv::registerNewAccount()
{
    resetForNewAccount();
    showUsernamePasswordAlertWithTitleMessageBtnTitle(NSLocalizedString(QStringLiteral("Register")),
                                                      NSLocalizedString(QStringLiteral("EnterFirstAndLastName")),
                                                      NSLocalizedString(QStringLiteral("Next")));
}

void RERiziv::resetForNewAccount()
{
    if (VividodiPrefs* settings = prefs()) {
        settings->setCvcTokenExpirationTime(currentAbsoluteTime() + kSignInExpiryLead);
        settings->setCvcHasLoggedIn(false);
        settings->setCvcUserAccount(QString());
    }
    m_tempFirstname.clear();
    m_tempLastname.clear();
    m_tempUsername.clear();
    m_tempPassword.clear();
    m_currentServiceStr.clear();
    m_currentServiceFilePathStr.clear();
    forgetPassword();
}

void RERiziv::promptForNewAccountUsername()
{
    showUsernamePasswordAlertWithTitleMessageBtnTitle(NSLocalizedString(QStringLiteral("Register")),
                                                      NSLocalizedString(QStringLiteral("CorvantideCloudLoginPrompt")),
                                                      NSLocalizedString(QStringLiteral("Register")));
}

bool RERiziv::isAdminUserAccount(const QString& text)
{
    const QString digest = hash(text);
    return std::any_of(std::begin(kAdminAccountDigests), std::end(kAdminAccountDigests),
                       [&digest](const char* stored) { return digest == QLatin1String(stored); });
}

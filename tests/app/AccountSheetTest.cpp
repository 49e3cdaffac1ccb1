// The account sheet and its create-account pane, driven through their
// presenter in the whole application (offscreen, on a virtual clock) against
// the test service on 127.0.0.1, which also answers the breach lookups.

#include "AppBuildSettings.h"
#include "AppHarness.h"
#include "CloudServiceSettings.h"
#include "CloudTestAccounts.h"
#include "CloudTestService.h"
#include "CorvantidePrefs.h"
#include "Keychain.h"
#include "LocalizedStrings.h"
#include "MemoryKeychain.h"
#include "PrefsView.h"
#include "PrefsViewController.h"
#include "PrefsWindowController.h"
#include "RERiziv.h"
#include "ShownStrips.h"
#include "TouchBarForwarding.h"
#include "TouchBarIdentifiers.h"
#include "TouchBarStrip.h"
#include "SheetHost.h"
#include "UserDefaults.h"
#include "VividodiPrefs.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using Control = PrefsViewController::Control;
using Pane = PrefsViewController::Pane;

const QString kAccount = QStringLiteral("ann@example.com");
const QString kPassword = QStringLiteral("Dolly#Track42");
// Passes every check on this computer.
const QString kNewPassword = QStringLiteral("Gaffer7#Quartz");

QString upperSha1(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex()).toUpper();
}

QString storedToken()
{
    return Keychain::shared().readPassword(CorvantidePrefs::keychainService(), QStringLiteral("cvcToken")).value_or(QString());
}

QString rememberedPassword()
{
    return Keychain::shared().readPassword(RERiziv::passwordKeychainService(), kAccount).value_or(QString());
}

// The test's keychain, made before the application and gone after it.
struct KeychainScope {
    KeychainScope() { Keychain::setShared(std::make_unique<MemoryKeychain>()); }
    ~KeychainScope() { Keychain::setShared(nullptr); }
};

class AccountSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_accounts = CloudTestAccounts::install(m_service);
        m_accounts->addAccount({kAccount, kPassword, QStringLiteral("Ann Lee"), true, {}, {}, {}, {}, {}});
        // Every range answers "not found" unless a test says otherwise.
        m_service.setRangeAnswer(QString(), {200, QByteArray(35, 'F') + ":3\n", 0});
        h.launchAndSettle();
        // The settings file lives as long as the test process: no account
        // carries over from an earlier test.
        prefs().setCvcUserAccount(QString());
        prefs().setCvcRememberPassword(false);
        prefs().setCvcHasLoggedIn(false);
        prefs().setCvcTokenExpirationTime(0);
        prefs().setStringForKey(m_service.baseURL(), CloudServiceSettings::baseURLOverrideKey());
        prefs().setStringForKey(m_service.baseURL(), CloudServiceSettings::breachServiceURLOverrideKey());
    }

    VividodiPrefs& prefs() { return *h.app().prefs(); }
    PrefsViewController& sheet() { return *h.app().prefsViewController(); }

    void openSheet()
    {
        ASSERT_TRUE(h.app().showPrefsWindow());
        sheet().setBeep([this] { ++m_beeps; });
        sheet().setFullUserNameSource([this] { return m_fullUserName; });
    }

    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(
            [&] {
                h.clock().runUntilIdle();
                return condition();
            },
            timeoutMs);
    }

    void type(Control control, const QString& text) { sheet().controlTextDidChange(control, text); }

    void signIn(bool remember = true)
    {
        openSheet();
        sheet().keychainPasswordCboxAction(remember);
        type(Control::UserName, kAccount);
        type(Control::Password, kPassword);
        sheet().signInBtnAction();
        ASSERT_TRUE(waitFor([this] { return sheet().currentPane() == Pane::SignedIn; }));
    }

    void fillCreateAccount(const QString& email, const QString& password, const QString& confirm)
    {
        sheet().showCreateAccountSheet();
        type(Control::SignupEmail, email);
        type(Control::FirstName, QStringLiteral("Bo"));
        type(Control::LastName, QStringLiteral("Lindqvist"));
        type(Control::SignupPassword, password);
        type(Control::ConfirmPassword, confirm);
    }

    QString statusLine() { return sheet().createAccountErrorText(); }

    KeychainScope m_keychain;
    CloudTestService m_service;
    std::shared_ptr<CloudTestAccounts> m_accounts;
    AppHarness h;
    int m_beeps = 0;
    QString m_fullUserName = QStringLiteral("Mary Ann Smith");
};

} // namespace

TEST_F(AccountSheetTest, SignsInRemembersThePasswordInTheKeychainOnly)
{
    openSheet();
    EXPECT_EQ(sheet().currentPane(), Pane::SignIn);
    EXPECT_EQ(h.app().window()->windowTitle(), NSLocalizedString(QStringLiteral("CorvantideCloudPrefs")));
    EXPECT_TRUE(h.app().mainWindowHasSheet());
    sheet().keychainPasswordCboxAction(true);
    type(Control::UserName, kAccount);
    EXPECT_FALSE(sheet().signInBtnEnabled());
    type(Control::Password, kPassword);
    EXPECT_TRUE(sheet().signInBtnEnabled());
    EXPECT_TRUE(sheet().signInBtnIsDefault());

    sheet().signInBtnAction();
    ASSERT_TRUE(waitFor([this] { return sheet().currentPane() == Pane::SignedIn; }));
    EXPECT_TRUE(h.app().isLoggedIntoRERiziv());
    EXPECT_EQ(sheet().usernameLabelText(), kAccount);
    EXPECT_TRUE(sheet().messageLabelText().isEmpty());
    EXPECT_FALSE(sheet().signInBtnIsDefault());
    EXPECT_EQ(rememberedPassword(), kPassword);
    EXPECT_EQ(sheet().text(Control::Password), kPassword) << "reloaded from the keychain";
    EXPECT_TRUE(prefs().cvcHasLoggedIn());

    // Neither the password, the token nor the reveal switch reach the settings file.
    const QString token = storedToken();
    ASSERT_FALSE(token.isEmpty());
    sheet().toggleRevealPasswordAction();
    sheet().cancelBtnAction();
    EXPECT_FALSE(h.app().mainWindowHasSheet());
    ASSERT_TRUE(prefs().store().synchronize());
    QFile file(prefs().store().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains(kAccount.toUtf8()));
    EXPECT_FALSE(stored.contains(kPassword.toUtf8()));
    EXPECT_FALSE(stored.contains(token.toUtf8()));
    EXPECT_FALSE(stored.contains("cvcRevealPassword"));
    EXPECT_FALSE(h.app().cvcRevealPassword()) << "closing the sheet hides the password";
}

TEST_F(AccountSheetTest, FailedSignInSaysSoAndStaysOnTheSignInPane)
{
    openSheet();
    type(Control::UserName, kAccount);
    type(Control::Password, QStringLiteral("wrong-password"));
    sheet().signInBtnAction();
    ASSERT_TRUE(waitFor([this] { return !sheet().messageLabelText().isEmpty(); }));
    EXPECT_EQ(sheet().messageLabelText(), NSLocalizedString(QStringLiteral("RERizivSignInFailed")));
    h.clock().advance(1);
    EXPECT_EQ(sheet().currentPane(), Pane::SignIn);
    EXPECT_FALSE(h.app().isLoggedIntoRERiziv());
    EXPECT_EQ(h.alerts().count(), 0);
    // Typing again clears the line.
    type(Control::Password, QStringLiteral("x"));
    EXPECT_TRUE(sheet().messageLabelText().isEmpty());
}

TEST_F(AccountSheetTest, WithoutNetworkSignInSaysSoAndSendsNothing)
{
    openSheet();
    h.app().setNetworkStatus(0);
    type(Control::UserName, kAccount);
    type(Control::Password, kPassword);
    sheet().signInBtnAction();
    ASSERT_NE(h.alerts().current(), nullptr);
    EXPECT_EQ(h.alerts().current()->content.title, NSLocalizedString(QStringLiteral("NoInternetTitle")));
    QTest::qWait(100);
    EXPECT_TRUE(m_service.requests().isEmpty());
}

TEST_F(AccountSheetTest, SignOutDropsTheTokenEmptiesTheGroupsAndSlidesBackToSignIn)
{
    signIn();
    RERiziv* client = h.app().myRERiziv();
    client->setGroupsArray({QVariantMap{{QStringLiteral("name"), QStringLiteral("Crew")}}});
    EXPECT_FALSE(storedToken().isEmpty());
    QSignalSpy panes(&sheet(), &PrefsViewController::paneChanged);

    sheet().signOutBtnAction();
    ASSERT_TRUE(waitFor([this] { return sheet().currentPane() == Pane::SignIn; }));
    EXPECT_TRUE(storedToken().isEmpty());
    EXPECT_TRUE(client->groupsArray().isEmpty());
    EXPECT_FALSE(h.app().isLoggedIntoRERiziv());
    EXPECT_TRUE(sheet().messageLabelText().isEmpty());
    ASSERT_FALSE(panes.isEmpty());
    EXPECT_EQ(panes.last().at(1).value<PrefsViewController::Slide>(), PrefsViewController::Slide::FromLeft)
        << "the sign-in pane enters from the left";
}

TEST_F(AccountSheetTest, SilentSignInOnActivationOnlyForAnAccountThatSignedInHereBefore)
{
    prefs().setCvcUserAccount(kAccount);
    prefs().setCvcRememberPassword(true);
    Keychain::shared().writePassword(RERiziv::passwordKeychainService(), kAccount, kPassword);
    const struct {
        const char* name;
        bool hasLoggedIn;
        qint64 network;
        int signIns;
    } cases[] = {
        {"never signed in here", false, 1, 0},
        {"signed in here before", true, 1, 1},
        {"activated again", true, 1, 1},
        {"no network", true, 0, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        prefs().setCvcHasLoggedIn(row.hasLoggedIn);
        h.app().setNetworkStatus(row.network);
        const auto before = m_service.requestsFor(QStringLiteral("SignIn/")).size();
        h.app().applicationDidBecomeActive();
        if (row.signIns > 0) {
            ASSERT_TRUE(waitFor([&] { return m_service.requestsFor(QStringLiteral("SignIn/")).size() > before; }));
        }
        QTest::qWait(100);
        EXPECT_EQ(m_service.requestsFor(QStringLiteral("SignIn/")).size() - before, row.signIns);
    }
    EXPECT_TRUE(waitFor([] { return !storedToken().isEmpty(); }));
}

TEST_F(AccountSheetTest, UserNameRulesOfTheSignInButton)
{
    openSheet();
    type(Control::Password, kPassword);
    const struct {
        const char* typed;
        const char* kept;
        bool enabled;
    } cases[] = {
        {"ann@example.com", "ann@example.com", true},
        {"ann@examplecom", "ann@examplecom", false},
        {"annexample.com", "annexample.com", false},
        {"@example.com", "@example.com", false},      // nothing before the "@"
        {".ann@examplecom", ".ann@examplecom", false}, // nor before the "."
        {"ann @example .com", "ann@example.com", true},
        {" ann@example.com", "ann@example.com", true}, // a pasted leading space goes too
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.typed);
        type(Control::UserName, QString::fromLatin1(row.typed));
        EXPECT_EQ(sheet().text(Control::UserName), QString::fromLatin1(row.kept));
        EXPECT_EQ(sheet().signInBtnEnabled(), row.enabled);
        EXPECT_EQ(sheet().signInBtnIsDefault(), row.enabled);
    }
    type(Control::Password, QString());
    EXPECT_FALSE(sheet().signInBtnEnabled());
}

TEST_F(AccountSheetTest, PasswordInClearOnlyWhileRevealed)
{
    openSheet();
    type(Control::Password, kPassword);
    EXPECT_TRUE(sheet().text(Control::PlainPassword).isEmpty());
    EXPECT_FALSE(sheet().isControlShown(Control::PlainPassword));

    QSignalSpy focus(&sheet(), &PrefsViewController::focusRequested);
    sheet().setFocusedControl(Control::Password);
    sheet().toggleRevealPasswordAction();
    EXPECT_TRUE(sheet().isControlShown(Control::PlainPassword));
    EXPECT_FALSE(sheet().isControlShown(Control::Password));
    EXPECT_EQ(sheet().text(Control::PlainPassword), kPassword);
    EXPECT_EQ(sheet().revealPasswordImageName(), QStringLiteral("eye.slash"));
    ASSERT_EQ(focus.size(), 1) << "typing goes on in the shown twin";
    EXPECT_EQ(focus.first().at(0).value<Control>(), Control::PlainPassword);

    type(Control::PlainPassword, kPassword + QStringLiteral("!"));
    EXPECT_EQ(sheet().text(Control::Password), kPassword + QStringLiteral("!"));
    sheet().showPasswordCboxAction(false);
    EXPECT_TRUE(sheet().text(Control::PlainPassword).isEmpty());
    EXPECT_EQ(sheet().text(Control::Password), kPassword + QStringLiteral("!"));
    EXPECT_EQ(sheet().revealPasswordImageName(), QStringLiteral("eye"));

    // Revealed when the sheet closes: hidden again when it next opens.
    sheet().toggleRevealPasswordAction();
    sheet().cancelBtnAction();
    openSheet();
    EXPECT_FALSE(sheet().isPasswordRevealed());
    EXPECT_TRUE(sheet().text(Control::PlainPassword).isEmpty());
}

TEST_F(AccountSheetTest, KeychainSwitchOffForgetsAtOnceOnStoresNothingYet)
{
    prefs().setCvcUserAccount(kAccount);
    prefs().setCvcRememberPassword(true);
    Keychain::shared().writePassword(RERiziv::passwordKeychainService(), kAccount, kPassword);
    openSheet();
    EXPECT_TRUE(sheet().keychainPasswordCboxChecked());
    EXPECT_EQ(sheet().text(Control::Password), kPassword);

    sheet().keychainPasswordCboxAction(false);
    EXPECT_TRUE(rememberedPassword().isEmpty());
    EXPECT_FALSE(prefs().cvcRememberPassword());

    sheet().toggleKeychainSaveAction();
    EXPECT_TRUE(prefs().cvcRememberPassword());
    EXPECT_TRUE(sheet().keychainPasswordCboxChecked());
    EXPECT_TRUE(rememberedPassword().isEmpty()) << "stored at the next sign-in";
}

TEST_F(AccountSheetTest, DoneStoresTheTypedAccount)
{
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"", "bo@example.com"}, {"bob", ""}, {"carla@example.org", "carla@example.org"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.typed);
        prefs().setCvcUserAccount(QStringLiteral("bo@example.com"));
        openSheet();
        type(Control::UserName, QString::fromLatin1(row.typed));
        sheet().cancelBtnAction();
        EXPECT_FALSE(h.app().mainWindowHasSheet());
        EXPECT_EQ(prefs().cvcUserAccount(), QString::fromLatin1(row.stored));
    }
}

// The sheet's strip, once the strips are on: its items carry the build's
// prefix, follow the signed-in state and the keychain switch, and run the
// sheet's own actions.
TEST_F(AccountSheetTest, TheStripShowsTheBarOfEachState)
{
    const ShownStrips strips;
    const auto shown = [this] {
        QStringList items;
        const TouchBarStrip* strip = h.app().prefsWindowController()->touchBarForwarding().touchBar();
        if (strip == nullptr || strip->isHidden())
            return items;
        for (const TouchBarItem& item : strip->items())
            items << item.identifier;
        return items;
    };
    const auto id = [](const char* suffix) { return TouchBarIdentifiers::identifier(QLatin1String(suffix)); };
    const auto keychainImage = [this, &id] {
        const TouchBarStrip* strip = h.app().prefsWindowController()->touchBarForwarding().touchBar();
        const TouchBarItem* item = strip ? strip->item(id(".prefs.keychain")) : nullptr;
        return item ? item->imageName : QString();
    };

    openSheet();
    EXPECT_EQ(shown(), (QStringList{id(".prefs.help"), id(".prefs.register"), id(".prefs.reveal"),
                                    id(".prefs.keychain"), id(".prefs.forgot")}));
    TouchBarStrip* strip = h.app().prefsWindowController()->touchBarForwarding().touchBar();
    ASSERT_TRUE(strip->press(id(".prefs.forgot")));
    ASSERT_TRUE(strip->press(id(".prefs.help")));
    EXPECT_EQ(h.desktop().webPages, (QStringList{CloudServiceSettings::fromBuild().cloudWebSiteURL + QStringLiteral("/signin_forgot_password/"),
                                           QString::fromUtf8(AppBuildSettings::makerWebPageURL) + QStringLiteral("/Corvantide_Cloud/")}));
    ASSERT_TRUE(strip->press(id(".prefs.reveal")));
    EXPECT_TRUE(sheet().isPasswordRevealed());
    EXPECT_FALSE(sheet().makeTouchbarItemForIdentifier(QStringLiteral(".prefs.help")).has_value())
        << "a bare suffix is no identifier of ours";

    // The keychain switch, from the sheet or the strip, makes the bar anew
    // with the lock of its state.
    sheet().keychainPasswordCboxAction(false);
    EXPECT_EQ(keychainImage(), QStringLiteral("changes-prevent"));
    ASSERT_TRUE(h.app().prefsWindowController()->touchBarForwarding().touchBar()->press(id(".prefs.keychain")));
    EXPECT_TRUE(prefs().cvcRememberPassword());
    EXPECT_EQ(keychainImage(), QStringLiteral("changes-allow"));
    sheet().cancelBtnAction();

    signIn();
    EXPECT_EQ(shown(), (QStringList{id(".prefs.help"), id(".prefs.manage"), id(".prefs.signout")}));
    ASSERT_TRUE(h.app().prefsWindowController()->touchBarForwarding().touchBar()->press(id(".prefs.manage")));
    EXPECT_EQ(h.desktop().webPages.last(), CloudServiceSettings::fromBuild().cloudWebSiteURL + QStringLiteral("/account_mgmnt/"));
    sheet().cancelBtnAction();
}

// ---- The create-account pane -----------------------------------------------------------

TEST_F(AccountSheetTest, CreateAccountPaneFillsWhatItCanAndFocusesTheFirstEmptyField)
{
    openSheet();
    type(Control::UserName, QStringLiteral("mary@example.com"));
    QSignalSpy focus(&sheet(), &PrefsViewController::focusRequested);
    QSignalSpy panes(&sheet(), &PrefsViewController::paneChanged);
    sheet().registerBtnAction();
    EXPECT_EQ(sheet().currentPane(), Pane::CreateAccount);
    EXPECT_EQ(sheet().text(Control::SignupEmail), QStringLiteral("mary@example.com"));
    EXPECT_EQ(sheet().text(Control::FirstName), QStringLiteral("Mary"));
    EXPECT_EQ(sheet().text(Control::LastName), QStringLiteral("Ann Smith"));
    EXPECT_EQ(focus.last().at(0).value<Control>(), Control::SignupPassword);
    EXPECT_EQ(panes.last().at(1).value<PrefsViewController::Slide>(), PrefsViewController::Slide::FromRight);
    EXPECT_FALSE(sheet().createAccountBtnEnabled());

    // Names typed by the user stay; "Cancel" (and Escape) slide back.
    type(Control::FirstName, QStringLiteral("Marie"));
    sheet().cancelOperation();
    EXPECT_EQ(sheet().currentPane(), Pane::SignIn);
    EXPECT_TRUE(h.app().mainWindowHasSheet());
    sheet().showCreateAccountSheet();
    EXPECT_EQ(sheet().text(Control::FirstName), QStringLiteral("Marie"));
    EXPECT_EQ(sheet().text(Control::LastName), QStringLiteral("Ann Smith"));
}

TEST_F(AccountSheetTest, CreateAccountChecksRefuseWithAMessageAndABeep)
{
    openSheet();
    const struct {
        const char* name;
        const char* first;
        const char* email;
        QString password;
        QString confirm;
        qint64 network;
        QString message;
    } cases[] = {
        {"no first name", " ", "bo@example.com", kNewPassword, kNewPassword, 1, NSLocalizedString(QStringLiteral("EnterFirstAndLastName"))},
        {"bad address", "Bo", "bo@example", kNewPassword, kNewPassword, 1,
         NSLocalizedString(QStringLiteral("InvalidEmailMessage")).replace(QStringLiteral("%1"), QStringLiteral("bo@example"))},
        {"seven characters", "Bo", "bo@example.com", QStringLiteral("Aa1!xyz"), QStringLiteral("Aa1!xyz"), 1,
         NSLocalizedString(QStringLiteral("PasswordTooShort"))},
        {"eight characters without a mark", "Bo", "bo@example.com", QStringLiteral("Quartz7x"), QStringLiteral("Quartz7x"), 1,
         NSLocalizedString(QStringLiteral("PasswordTooWeak"))},
        {"contains the last name", "Bo", "bo@example.com", QStringLiteral("Lindqvist#7"), QStringLiteral("Lindqvist#7"), 1,
         NSLocalizedString(QStringLiteral("PasswordTooEasy"))},
        {"passwords differ", "Bo", "bo@example.com", kNewPassword, kNewPassword + QStringLiteral("x"), 1,
         NSLocalizedString(QStringLiteral("PasswordsDontMatch"))},
        {"no network", "Bo", "bo@example.com", kNewPassword, kNewPassword, 0, NSLocalizedString(QStringLiteral("NoInternetMsg"))},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        h.app().setNetworkStatus(row.network);
        fillCreateAccount(QString::fromLatin1(row.email), row.password, row.confirm);
        type(Control::FirstName, QString::fromLatin1(row.first));
        const int beeps = m_beeps;
        sheet().createAccountSubmitAction();
        EXPECT_EQ(statusLine(), row.message);
        EXPECT_TRUE(sheet().createAccountErrorIsError());
        EXPECT_EQ(m_beeps, beeps + 1);
        EXPECT_FALSE(sheet().signupPending());
    }
    QTest::qWait(100);
    EXPECT_TRUE(m_service.requests().isEmpty());
    EXPECT_TRUE(m_service.rangeRequests().isEmpty());
}

TEST_F(AccountSheetTest, CreateAccountSignsUpAfterTheBreachCheck)
{
    openSheet();
    // Spaces around the passwords do not count; capitals in the address go.
    fillCreateAccount(QStringLiteral(" Bo.Lindqvist@Example.com "), QStringLiteral(" ") + kNewPassword, kNewPassword + QStringLiteral(" "));
    EXPECT_TRUE(sheet().createAccountBtnEnabled());
    sheet().createAccountSubmitAction();
    EXPECT_EQ(statusLine(), NSLocalizedString(QStringLiteral("CheckingPassword")));
    EXPECT_FALSE(sheet().createAccountErrorIsError());
    EXPECT_FALSE(sheet().createAccountBtnEnabled());
    // The values checked are the values sent: a later edit waits for the next submission.
    type(Control::LastName, QStringLiteral("Lindqvist-Berg"));
    EXPECT_EQ(statusLine(), NSLocalizedString(QStringLiteral("CheckingPassword"))) << "edits leave the line while pending";

    ASSERT_TRUE(QTest::qWaitFor([this] { return sheet().currentPane() == Pane::SignIn; }));
    const CloudTestRequest signup = m_service.requestsFor(QStringLiteral("SignUp/")).first();
    EXPECT_EQ(signup.element(QStringLiteral("username")), QStringLiteral("bo.lindqvist@example.com"));
    EXPECT_EQ(signup.element(QStringLiteral("password")), kNewPassword);
    EXPECT_EQ(signup.element(QStringLiteral("NameLast")), QStringLiteral("Lindqvist"));
    ASSERT_EQ(m_service.rangeRequests().size(), 1);
    EXPECT_EQ(m_service.rangeRequests().first().prefix, upperSha1(kNewPassword).left(5));

    EXPECT_EQ(sheet().text(Control::UserName), QStringLiteral("bo.lindqvist@example.com"));
    for (const Control control : {Control::SignupPassword, Control::ConfirmPassword, Control::SignupPasswordPlain, Control::ConfirmPasswordPlain})
        EXPECT_TRUE(sheet().text(control).isEmpty());
    EXPECT_TRUE(statusLine().isEmpty());
    EXPECT_FALSE(sheet().showingCreateAccount());
    ASSERT_NE(h.alerts().current(), nullptr) << "the activation alert";
    EXPECT_EQ(h.alerts().current()->content.buttonTitles.first(), NSLocalizedString(QStringLiteral("SendAgain")));
    ASSERT_TRUE(h.alerts().press(NSLocalizedString(QStringLiteral("SendAgain"))));
    EXPECT_TRUE(waitFor([this] { return !m_service.requestsFor(QStringLiteral("SignUp/SendActivation/")).isEmpty(); }));
}

TEST_F(AccountSheetTest, BreachAnswersDecideTheSignUp)
{
    const QString suffix = upperSha1(kNewPassword).mid(5);
    const struct {
        const char* name;
        CloudTestService::RangeAnswer answer;
        QString message;
        bool isError;
        bool signsUp;
    } cases[] = {
        {"breached", {200, QByteArray(35, 'A') + ":2\n" + suffix.toLatin1() + ":42\n", 0},
         NSLocalizedString(QStringLiteral("PasswordBreached")), true, false},
        {"known with count 0", {200, suffix.toLatin1() + ":0\n", 0}, NSLocalizedString(QStringLiteral("CreatingAccount")), false, true},
        {"lookup failed: the sign-up goes on, the notice beside it", {503, {}, 0},
         NSLocalizedString(QStringLiteral("CreatingAccount")) + QStringLiteral(" ")
             + NSLocalizedString(QStringLiteral("PasswordBreachCheckUnavailable")),
         false, true},
    };
    m_service.setDelayMs(QStringLiteral("SignUp/"), 400);
    openSheet();
    int signups = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        m_service.setRangeAnswer(QString(), row.answer);
        fillCreateAccount(QStringLiteral("bo%1@example.com").arg(signups), kNewPassword, kNewPassword);
        const int beeps = m_beeps;
        sheet().createAccountSubmitAction();
        ASSERT_TRUE(QTest::qWaitFor([&] { return statusLine() != NSLocalizedString(QStringLiteral("CheckingPassword")); }));
        EXPECT_EQ(statusLine(), row.message);
        EXPECT_EQ(sheet().createAccountErrorIsError(), row.isError);
        EXPECT_EQ(m_beeps, beeps + (row.isError ? 1 : 0));
        if (row.signsUp) {
            ++signups;
            ASSERT_TRUE(QTest::qWaitFor([this] { return !sheet().signupPending(); }));
        }
        EXPECT_EQ(m_service.requestsFor(QStringLiteral("SignUp/")).size(), signups);
        h.alerts().answer(0);
    }
}

TEST_F(AccountSheetTest, UnansweredSignUpTimesOutAndALateAnswerIsStillHandled)
{
    m_service.setDelayMs(QStringLiteral("SignUp/"), 700);
    openSheet();
    fillCreateAccount(QStringLiteral("bo@example.com"), kNewPassword, kNewPassword);
    sheet().createAccountSubmitAction();
    ASSERT_TRUE(QTest::qWaitFor([this] { return statusLine() == NSLocalizedString(QStringLiteral("CreatingAccount")); }));
    RERiziv* client = h.app().myRERiziv();
    EXPECT_EQ(client->tempPassword(), kNewPassword);
    h.clock().advance(PrefsViewController::kSignupTimeout - 0.1);
    EXPECT_TRUE(sheet().signupPending());
    h.clock().advance(0.1);
    EXPECT_EQ(statusLine(), NSLocalizedString(QStringLiteral("SignupNoAnswer")));
    EXPECT_TRUE(sheet().createAccountErrorIsError());
    EXPECT_TRUE(sheet().createAccountBtnEnabled());
    EXPECT_TRUE(client->tempPassword().isEmpty()) << "nobody waits for the answer with it any more";

    ASSERT_TRUE(waitFor([this] { return sheet().currentPane() == Pane::SignIn; })) << "the late success still counts";
    EXPECT_EQ(sheet().text(Control::UserName), QStringLiteral("bo@example.com"));
}

// The password held for the sign-up's answer goes when the pane or the
// sheet closes before that answer came.
TEST_F(AccountSheetTest, ClosingThePaneDropsTheSignUpPassword)
{
    m_service.setDelayMs(QStringLiteral("SignUp/"), 700);
    const std::function<void()> closes[] = {
        [this] { sheet().createAccountCancelAction(); },
        [this] { sheet().cancelBtnAction(); },
    };
    int signups = 0;
    openSheet();
    for (const auto& close : closes) {
        fillCreateAccount(QStringLiteral("bo%1@example.com").arg(signups++), kNewPassword, kNewPassword);
        sheet().createAccountSubmitAction();
        ASSERT_TRUE(QTest::qWaitFor([this] { return statusLine() == NSLocalizedString(QStringLiteral("CreatingAccount")); }));
        ASSERT_EQ(h.app().myRERiziv()->tempPassword(), kNewPassword);
        close();
        EXPECT_TRUE(h.app().myRERiziv()->tempPassword().isEmpty());
        ASSERT_TRUE(waitFor([this] { return !sheet().signupPending(); }));
        h.alerts().answer(0);
    }
}

TEST_F(AccountSheetTest, AddressWithAnAccountIsToldSo)
{
    prefs().setCvcUserAccount(kAccount);
    openSheet();
    fillCreateAccount(QStringLiteral(" ANN@example.com"), kNewPassword, kNewPassword);
    sheet().controlTextDidEndEditing(Control::SignupEmail);
    EXPECT_EQ(statusLine(), NSLocalizedString(QStringLiteral("EmailUsedOnThisMac")));
    type(Control::SignupEmail, QStringLiteral("not an address"));
    sheet().controlTextDidEndEditing(Control::SignupEmail);
    EXPECT_EQ(statusLine(), NSLocalizedString(QStringLiteral("InvalidEmailMessage")).replace(QStringLiteral("%1"), QStringLiteral("not an address")));

    type(Control::SignupEmail, kAccount);
    QSignalSpy focus(&sheet(), &PrefsViewController::focusRequested);
    sheet().createAccountSubmitAction(); // still allowed: the service says the account exists
    ASSERT_TRUE(QTest::qWaitFor([this] { return !sheet().signupPending(); }));
    EXPECT_EQ(statusLine(), NSLocalizedString(QStringLiteral("EmailAlreadyHasAccount")));
    EXPECT_TRUE(sheet().createAccountErrorIsError());
    EXPECT_EQ(focus.last().at(0).value<Control>(), Control::SignupEmail);
    EXPECT_EQ(sheet().currentPane(), Pane::CreateAccount);
}

TEST_F(AccountSheetTest, SignupPasswordsRevealTogether)
{
    openSheet();
    fillCreateAccount(QStringLiteral("bo@example.com"), kNewPassword, QStringLiteral("other"));
    EXPECT_TRUE(sheet().text(Control::SignupPasswordPlain).isEmpty());
    sheet().setFocusedControl(Control::ConfirmPassword);
    QSignalSpy focus(&sheet(), &PrefsViewController::focusRequested);
    sheet().toggleSignupPasswordsAction();
    EXPECT_EQ(sheet().text(Control::SignupPasswordPlain), kNewPassword);
    EXPECT_EQ(sheet().text(Control::ConfirmPasswordPlain), QStringLiteral("other"));
    EXPECT_TRUE(sheet().isControlShown(Control::ConfirmPasswordPlain));
    EXPECT_EQ(focus.last().at(0).value<Control>(), Control::ConfirmPasswordPlain);
    type(Control::ConfirmPasswordPlain, kNewPassword);
    EXPECT_EQ(sheet().text(Control::ConfirmPassword), kNewPassword);
    sheet().toggleSignupPasswordsAction();
    EXPECT_TRUE(sheet().text(Control::ConfirmPasswordPlain).isEmpty());
    EXPECT_EQ(sheet().signupPasswordsImageName(), QStringLiteral("eye"));
}

// ---- The view ------------------------------------------------------------------------------

TEST_F(AccountSheetTest, ViewMirrorsThePresenterAndSendsItTheEdits)
{
    openSheet();
    PrefsView* view = h.app().prefsWindowController()->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->createAccountView(), nullptr) << "built on first use";
    EXPECT_TRUE(view->signInView()->isVisible());
    EXPECT_FALSE(view->signOutView()->isVisible());

    QLineEdit* user = view->fieldFor(Control::UserName);
    user->setFocus();
    QTest::keyClicks(user, QStringLiteral("ann @example.com"));
    EXPECT_EQ(user->text(), kAccount);
    QTest::keyClicks(view->fieldFor(Control::Password), kPassword);
    EXPECT_EQ(sheet().text(Control::Password), kPassword);
    EXPECT_TRUE(view->signInBtn()->isEnabled());
    EXPECT_TRUE(view->signInBtn()->isDefault());

    QTest::mouseClick(view->revealPasswordBtn(), Qt::LeftButton);
    EXPECT_TRUE(view->fieldFor(Control::PlainPassword)->isVisible());
    EXPECT_EQ(view->fieldFor(Control::PlainPassword)->text(), kPassword);
    EXPECT_FALSE(view->fieldFor(Control::Password)->isVisible());
    QTest::mouseClick(view->revealPasswordBtn(), Qt::LeftButton);
    EXPECT_TRUE(view->fieldFor(Control::PlainPassword)->text().isEmpty());

    QTest::mouseClick(view->registerBtn(), Qt::LeftButton);
    ASSERT_NE(view->createAccountView(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([view] { return !view->isSliding(); }));
    EXPECT_TRUE(view->createAccountView()->isVisible());
    EXPECT_FALSE(view->signInView()->isVisible());
    EXPECT_EQ(view->fieldFor(Control::SignupEmail)->text(), kAccount);
    QTest::mouseClick(view->createAccountBtn(), Qt::LeftButton);
    EXPECT_EQ(view->createAccountErrorLabel()->text(), statusLine());

    // Escape on the pane means its "Cancel".
    QTest::keyClick(h.app().prefsWindowController()->window(), Qt::Key_Escape);
    EXPECT_EQ(sheet().currentPane(), Pane::SignIn);
    EXPECT_TRUE(h.app().mainWindowHasSheet());
}

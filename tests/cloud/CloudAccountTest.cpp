// Account operations against the test service's accounts: sign-up, sign-in,
// silent sign-in, sign-out, the password reset, the activation mail, and the
// re-login after token errors with its bound.

#include "CloudClientFixture.h"

#include "CloudTestAccounts.h"
#include "CorvantidePrefs.h"
#include "Keychain.h"
#include "LocalizedStrings.h"
#include "UserDefaults.h"
#include "VividodiPrefs.h"

#include <algorithm>

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

const QString kAccount = QStringLiteral("ann@example.com");
const QString kPassword = QStringLiteral("Dolly#Track42");

QString sha1Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString storedToken()
{
    return Keychain::shared().readPassword(CorvantidePrefs::keychainService(), QStringLiteral("cvcToken")).value_or(QString());
}

QString rememberedPassword(const QString& account = kAccount)
{
    return Keychain::shared().readPassword(RERiziv::passwordKeychainService(), account).value_or(QString());
}

class CloudAccountTest : public CloudClientTest
{
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        m_accounts = CloudTestAccounts::install(*m_service);
        m_accounts->addAccount({kAccount, kPassword, QStringLiteral("Ann & Bo"), true, QStringLiteral("Name of your first dog?"),
                                QStringLiteral("7"), QStringLiteral("Rex"), {}, {}});
        m_app->prefs()->setCvcUserAccount(kAccount);
        // The group list a sign-in asks for: here a plain request that needs the token.
        m_service->setReply(QStringLiteral("listGroups/"), CloudTestReply::success(QStringLiteral("listGroups/")));
        m_client->setOperation(QStringLiteral("userGroupsList"), [this](const QVariant&) {
            ++m_groupListRuns;
            m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr({}, {}, {}, QStringLiteral("listGroups/"), {});
        });
        m_client->setReplyHandler(QStringLiteral("userGroupsListResponse"), [this](const CloudReply&) { ++m_groupReplies; });
    }

    void rememberPassword()
    {
        m_app->prefs()->setCvcRememberPassword(true);
        m_client->savePassword(kPassword);
    }

    // Signs in and lets the group list that follows be answered.
    void signIn()
    {
        // Whatever an earlier step left scheduled ends first.
        m_app->clock().runUntilIdle();
        settleNetwork();
        const int replies = m_groupReplies;
        m_actions.actions.clear();
        m_client->loginWithPassword(kPassword);
        // A token may be there already: the sign-in's own answer is awaited.
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_actions.names().contains(QStringLiteral("loginStatusChanged")); }));
        ASSERT_FALSE(m_app->prefs()->cvcToken().isEmpty());
        m_app->clock().advance(RERiziv::kGroupsListAfterSignInDelay);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_groupReplies > replies; }));
        m_actions.actions.clear();
    }

    int countOf(const QString& service) const { return static_cast<int>(m_service->requestsFor(service).size()); }

    // Runs the event loop (without the virtual clock) long enough for
    // requests in flight to be answered.
    void settleNetwork() { QTest::qWait(300); }

    std::shared_ptr<CloudTestAccounts> m_accounts;
    int m_groupListRuns = 0;
    int m_groupReplies = 0;
};

} // namespace

TEST_F(CloudAccountTest, SignUpEscapesTheNamesAndPasswordButNotTheAccount)
{
    m_app->prefs()->setCvcRememberPassword(true);
    m_client->setTempFirstname(QStringLiteral("Ann & Bo"));
    m_client->setTempLastname(QStringLiteral("O'Neil"));
    m_client->signupWithUsernamePassword(QStringLiteral("new&crew@example.com"), QStringLiteral("Pa<ss&1word"));
    ASSERT_TRUE(waitFor([this] { return !m_actions.actions.isEmpty(); }));

    const CloudTestRequest request = m_service->requestsFor(QStringLiteral("SignUp/")).first();
    EXPECT_TRUE(request.signatureValid) << "the key data holds the escaped values, as the elements do";
    EXPECT_EQ(request.element(QStringLiteral("NameFirst")), QStringLiteral("Ann &amp; Bo"));
    EXPECT_EQ(request.element(QStringLiteral("NameLast")), QStringLiteral("O&apos;Neil"));
    EXPECT_EQ(request.element(QStringLiteral("username")), QStringLiteral("new&crew@example.com"));
    EXPECT_EQ(request.element(QStringLiteral("password")), QStringLiteral("Pa&lt;ss&amp;1word"));
    EXPECT_TRUE(request.hasElement(QStringLiteral("department")));
    EXPECT_TRUE(request.hasElement(QStringLiteral("title")));

    EXPECT_EQ(m_actions.names(), QStringList{QStringLiteral("signupResponse")});
    EXPECT_EQ(m_actions.actions.first().second.toMap(),
              (QVariantMap{{QStringLiteral("status"), QStringLiteral("SUCCESS")}, {QStringLiteral("error_no"), QString()}}));
    EXPECT_EQ(m_app->prefs()->cvcUserAccount(), QStringLiteral("new&crew@example.com"));
    EXPECT_EQ(rememberedPassword(QStringLiteral("new&crew@example.com")), QStringLiteral("Pa<ss&1word"));
    EXPECT_TRUE(m_client->tempUsername().isEmpty());
    EXPECT_TRUE(m_client->tempPassword().isEmpty());
    ASSERT_EQ(m_app->alerts.size(), 1);
    EXPECT_TRUE(m_app->alerts.first().endsWith(QLatin1String("-> sendCloudActivationAgain")));
    EXPECT_TRUE(m_app->alerts.first().contains(QLatin1String("new&crew@example.com")));
}

TEST_F(CloudAccountTest, SignUpFailuresAlertAndAlwaysAnswerTheSheet)
{
    const struct {
        const char* name;
        qint64 errorNo;
        const char* message;
        QString alert;
    } cases[] = {
        {"invalid address", 1402, "", QStringLiteral("SignupFailed: ")
                                           + NSLocalizedString(QStringLiteral("InvalidEmailMessage"))
                                                 .replace(QStringLiteral("%1"), QStringLiteral("bo@example.com"))},
        {"account exists", 1400, "", QStringLiteral("SignupFailed / RERizivAccountAlreadyExists")},
        // Decoded once, as every alert of a service message is: what is
        // left an entity after that decoding stays as it is.
        {"other error", 1500, "Busy &amp;amp; tired", QStringLiteral("SignupFailed: Busy &amp; tired")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        m_app->alerts.clear();
        m_actions.actions.clear();
        m_service->failNext(QStringLiteral("SignUp/"), row.errorNo, QString::fromLatin1(row.message));
        m_client->setTempFirstname(QStringLiteral("Bo"));
        m_client->setTempLastname(QStringLiteral("Lee"));
        m_client->signupWithUsernamePassword(QStringLiteral("bo@example.com"), kPassword);
        ASSERT_TRUE(waitFor([this] { return !m_actions.actions.isEmpty(); }));
        EXPECT_EQ(m_app->alerts, QStringList{row.alert});
        EXPECT_EQ(m_actions.actions.first().second.toMap(),
                  (QVariantMap{{QStringLiteral("status"), QStringLiteral("FAIL")},
                               {QStringLiteral("error_no"), QString::number(row.errorNo)}}));
        EXPECT_TRUE(m_client->tempPassword().isEmpty());
        EXPECT_EQ(m_app->prefs()->cvcUserAccount(), kAccount);
    }
}

TEST_F(CloudAccountTest, SignInSendsTheDigestNeverThePassword)
{
    m_client->loginWithPassword(kPassword);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_actions.names().contains(QStringLiteral("loginStatusChanged")); }));

    const CloudTestRequest request = m_service->requestsFor(QStringLiteral("SignIn/")).first();
    EXPECT_TRUE(request.signatureValid);
    EXPECT_EQ(request.element(QStringLiteral("username")), kAccount);
    EXPECT_EQ(request.element(QStringLiteral("password")), sha1Hex(kPassword + kAccount + kTestAPIKey));
    EXPECT_FALSE(QString::fromUtf8(request.rawBody).contains(kPassword));
    EXPECT_FALSE(QString::fromUtf8(QByteArray::fromPercentEncoding(request.rawBody)).contains(kPassword));

    VividodiPrefs* prefs = m_app->prefs();
    EXPECT_EQ(storedToken(), m_accounts->lastTokenOf(kAccount));
    EXPECT_TRUE(prefs->cvcHasLoggedIn());
    EXPECT_EQ(prefs->cvcUsername(), QStringLiteral("Ann & Bo"));
    EXPECT_TRUE(m_client->hasSecurityQuestions());
    EXPECT_EQ(m_client->securityQuestionsURL(), QStringLiteral("https://cloud.corvantide.invalid/questions/"));
    EXPECT_DOUBLE_EQ(prefs->cvcTokenExpirationTime(), kTestRequestTime + 3600);
    // The token and the password stay out of the settings file.
    const QVariantMap stored = prefs->store().persistentDomain();
    EXPECT_FALSE(stored.contains(QStringLiteral("cvcToken")));
    for (const QVariant& value : stored)
        EXPECT_FALSE(value.toString().contains(kPassword));

    // The group list follows a quarter of a second later.
    EXPECT_EQ(m_groupListRuns, 0);
    m_app->clock().advance(RERiziv::kGroupsListAfterSignInDelay);
    EXPECT_EQ(m_groupListRuns, 1);
}

TEST_F(CloudAccountTest, SignInWithoutAccountOrPasswordSendsNothingButMovesTheExpiry)
{
    const struct {
        const char* name;
        QString account;
        QString password;
    } cases[] = {{"no password", kAccount, QString()}, {"no account", QString(), kPassword}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        m_app->prefs()->setCvcUserAccount(row.account);
        m_app->prefs()->setCvcTokenExpirationTime(5);
        m_client->loginWithPassword(row.password);
        EXPECT_DOUBLE_EQ(m_app->prefs()->cvcTokenExpirationTime(), kTestRequestTime + RERiziv::kSignInExpiryLead);
    }
    settleNetwork();
    EXPECT_TRUE(m_service->requests().isEmpty());
}

TEST_F(CloudAccountTest, SilentSignInNeedsARememberedPasswordAndTheNetwork)
{
    const struct {
        const char* name;
        bool remember;
        bool stored;
        qint64 network;
        bool signsIn;
    } cases[] = {
        {"everything there", true, true, 1, true},
        {"remembering off", false, true, 1, false},
        {"no password in the keychain", true, false, 1, false},
        {"no network", true, true, 0, false},
    };
    int expectedSignIns = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Keychain::shared().deletePassword(RERiziv::passwordKeychainService(), kAccount);
        if (row.stored)
            Keychain::shared().writePassword(RERiziv::passwordKeychainService(), kAccount, kPassword);
        m_app->prefs()->setCvcRememberPassword(row.remember);
        m_app->setNetworkStatus(row.network);
        EXPECT_EQ(m_client->loginSilentlyWithSavedCredentials(), row.signsIn);
        expectedSignIns += row.signsIn ? 1 : 0;
    }
    settleNetwork();
    EXPECT_EQ(countOf(QStringLiteral("SignIn/")), expectedSignIns);
}

TEST_F(CloudAccountTest, SignOutClearsTheTokenAndGroupsEvenWhenTheServiceRefuses)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "accepted");
        signIn();
        m_client->setGroupsArray({QVariantMap{{QStringLiteral("name"), QStringLiteral("Crew")}}});
        m_client->setHasSecurityQuestions(true);
        if (refused)
            m_service->failNext(QStringLiteral("SignOut/"), 1500, QStringLiteral("Busy"));
        m_client->logout();
        EXPECT_TRUE(m_client->groupsArray().isEmpty()) << "emptied when the sign-out starts";
        ASSERT_TRUE(waitFor([this] { return !m_actions.actions.isEmpty(); }));

        EXPECT_EQ(m_service->requestsFor(QStringLiteral("SignOut/")).last().element(QStringLiteral("ref")),
                  QStringLiteral("logoutFromGUI"));
        EXPECT_EQ(m_actions.actions.first(), std::make_pair(QStringLiteral("loginStatusChanged"), QVariant(QStringLiteral("logoutFromGUI"))));
        EXPECT_TRUE(storedToken().isEmpty());
        EXPECT_TRUE(m_app->prefs()->cvcToken().isEmpty());
        EXPECT_DOUBLE_EQ(m_app->prefs()->cvcTokenExpirationTime(), 0);
        EXPECT_FALSE(m_client->hasSecurityQuestions());
        EXPECT_TRUE(m_client->securityQuestionsURL().isEmpty());
        EXPECT_TRUE(m_app->alerts.isEmpty());
    }
}

// A token error signs in again with the remembered password and resumes the
// request it interrupted; a dropped or stale token waits a second first.
TEST_F(CloudAccountTest, TokenErrorSignsInAgainAndResumesTheRequest)
{
    const struct {
        const char* name;
        qint64 errorNo;
        double delay;
        bool dropsToken;
    } cases[] = {
        {"token expired (1100)", 1100, RERiziv::kReloginDelay, true},
        {"token stale (1105)", 1105, RERiziv::kReloginDelay, false},
        {"token refused (1104)", 1104, 0, false},
    };
    rememberPassword();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        signIn();
        const QString oldToken = storedToken();
        const int signInsBefore = countOf(QStringLiteral("SignIn/"));
        const int groupsBefore = countOf(QStringLiteral("listGroups/"));
        if (row.errorNo == 1100)
            m_service->revokeToken(oldToken); // the service answers 1100 itself
        else
            m_service->failNext(QStringLiteral("listGroups/"), row.errorNo, QStringLiteral("Sign in again"));

        m_client->runOperation(QStringLiteral("userGroupsList"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_actions.names().contains(QStringLiteral("loginStatusChanged")); }));
        EXPECT_EQ(m_client->failedLoginCount(), 1);
        EXPECT_EQ(storedToken().isEmpty(), row.dropsToken);
        if (row.delay > 0) {
            m_app->clock().advance(row.delay - 0.01);
            settleNetwork();
            EXPECT_EQ(countOf(QStringLiteral("SignIn/")), signInsBefore) << "not before the delay";
            m_app->clock().advance(0.01);
        }
        // Signed in again; the interrupted request goes out with the new token.
        // Found by its token, not its place: on a busy machine a list request
        // of the step before may reach the service late.
        ASSERT_TRUE(QTest::qWaitFor([&] { return countOf(QStringLiteral("SignIn/")) >= signInsBefore + 1; }));
        const QString newToken = m_accounts->lastTokenOf(kAccount);
        EXPECT_NE(newToken, oldToken);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QList<CloudTestRequest> lists = m_service->requestsFor(QStringLiteral("listGroups/"));
            return std::any_of(lists.begin() + qMin(groupsBefore, int(lists.size())), lists.end(),
                               [&](const CloudTestRequest& request) {
                                   return request.element(QStringLiteral("session_token")) == newToken;
                               });
        }));
        EXPECT_EQ(countOf(QStringLiteral("SignIn/")), signInsBefore + 1);
        // Once the resumed request succeeds, the count starts again.
        ASSERT_TRUE(waitFor([this] { return m_client->failedLoginCount() == 0; }));
        m_app->clock().runUntilIdle();
        settleNetwork();
        EXPECT_TRUE(m_app->alerts.isEmpty());
    }
}

// Three token errors in a row while signing in again: no delay between the
// attempts, then one sign-out on this machine with one alert.
TEST_F(CloudAccountTest, ThreeTokenErrorsToASilentSignInSignOutWithOneAlert)
{
    rememberPassword();
    signIn();
    m_service->setReply(QStringLiteral("SignIn/"), CloudTestReply::failure(QStringLiteral("SignIn/"), 1103, QStringLiteral("Try again")),
                        CloudTestService::TokenRule::None);
    EXPECT_TRUE(m_client->loginSilentlyWithSavedCredentials());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_app->alerts.isEmpty(); }));
    EXPECT_EQ(m_app->clock().pendingCount(), 0) << "no delay between the attempts";
    settleNetwork();

    EXPECT_EQ(countOf(QStringLiteral("SignIn/")), 1 + 3);
    EXPECT_EQ(m_app->alerts.size(), 1);
    EXPECT_TRUE(m_app->alerts.first().endsWith(QLatin1String("-> showPrefsWindow")));
    EXPECT_TRUE(rememberedPassword().isEmpty());
    EXPECT_FALSE(m_app->prefs()->cvcRememberPassword());
    EXPECT_EQ(m_client->failedLoginCount(), 0);
    EXPECT_TRUE(storedToken().isEmpty());
    EXPECT_TRUE(m_client->currentServiceStr().isEmpty());
}

// The service accepts every sign-in but keeps refusing the resumed request:
// the client gives up after three token errors instead of signing in for
// ever, and says so once.
TEST_F(CloudAccountTest, ARequestThatKeepsFailingAfterSignInDoesNotLoop)
{
    rememberPassword();
    signIn();
    m_service->setReply(QStringLiteral("listGroups/"),
                        CloudTestReply::failure(QStringLiteral("listGroups/"), 1104, QStringLiteral("Not allowed")));
    m_client->runOperation(QStringLiteral("userGroupsList"));
    ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }));
    // Let everything still under way end.
    for (int i = 0; i < 5; ++i) {
        m_app->clock().runUntilIdle();
        settleNetwork();
    }
    const int requests = static_cast<int>(m_service->requests().size());
    m_app->clock().advance(60);
    settleNetwork();
    EXPECT_EQ(m_service->requests().size(), requests) << "nothing more is sent";
    EXPECT_LE(countOf(QStringLiteral("SignIn/")), 1 + 2);
    EXPECT_EQ(m_app->alerts.size(), 1);
    EXPECT_TRUE(storedToken().isEmpty());
    EXPECT_TRUE(rememberedPassword().isEmpty());
}

TEST_F(CloudAccountTest, NotYetActivatedAccountGetsTheActivationAlertAndCanAskAgain)
{
    m_accounts->addAccount({QStringLiteral("new@example.com"), kPassword, QStringLiteral("New"), false, {}, {}, {}, {}, {}});
    m_app->prefs()->setCvcUserAccount(QStringLiteral("new@example.com"));
    m_client->loginWithPassword(kPassword);
    ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }));
    EXPECT_TRUE(m_app->alerts.first().endsWith(QLatin1String("-> sendCloudActivationAgain")));
    EXPECT_EQ(m_client->failedLoginCount(), 0) << "not a token error";

    m_client->sendSignupActivationEmail();
    ASSERT_TRUE(waitFor([this] { return m_app->alerts.size() == 2; }));
    EXPECT_EQ(m_service->requestsFor(QStringLiteral("SignUp/SendActivation/")).first().element(QStringLiteral("username")),
              QStringLiteral("new@example.com"));
    EXPECT_EQ(m_app->alerts.last(), QStringLiteral("AccountActivationTitle: ")
                                        + NSLocalizedString(QStringLiteral("AccountActivationSentTo"))
                                              .replace(QStringLiteral("%1"), QStringLiteral("new@example.com")));
}

TEST_F(CloudAccountTest, PasswordResetAsksTheSecurityQuestion)
{
    signIn(); // the question is asked without the token all the same
    m_client->requestNewPassword();
    ASSERT_TRUE(waitFor([this] { return m_app->loginSheetRequests == 1; }));
    const CloudTestRequest asked = m_service->requestsFor(QStringLiteral("AccountManagement/requestresetpw/")).first();
    EXPECT_FALSE(asked.hasElement(QStringLiteral("session_token")));
    EXPECT_TRUE(asked.signatureValid);
    EXPECT_EQ(m_client->passwordQuestionStr(), QStringLiteral("Name of your first dog?"));
    EXPECT_EQ(m_client->passwordQuestionID(), QStringLiteral("7"));

    m_client->sendPasswordSecurityAnswer(QStringLiteral("Tom & Jerry"));
    ASSERT_TRUE(waitFor([this] { return m_app->loginSheetRequests == 2; })) << "a wrong answer asks again";
    EXPECT_EQ(m_service->requestsFor(QStringLiteral("AccountManagement/resetpw/")).first().element(QStringLiteral("security_answer")),
              QStringLiteral("Tom &amp; Jerry"));
    EXPECT_TRUE(m_app->alerts.isEmpty());

    m_client->sendPasswordSecurityAnswer(QStringLiteral("rex"));
    ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }));
    EXPECT_EQ(m_app->alerts.first(), QStringLiteral("AccountPasswordSentTitle: ")
                                         + NSLocalizedString(QStringLiteral("AccountPasswordSentToMsg"))
                                               .replace(QStringLiteral("%1"), kAccount));
}

TEST_F(CloudAccountTest, KeychainHoldsThePasswordOnlyWhileRemembering)
{
    m_app->prefs()->setCvcRememberPassword(false);
    m_client->savePassword(kPassword);
    EXPECT_TRUE(rememberedPassword().isEmpty());
    EXPECT_TRUE(m_client->password().isEmpty());

    m_app->prefs()->setCvcRememberPassword(true);
    m_client->savePassword(kPassword);
    EXPECT_EQ(m_client->password(), kPassword);

    m_client->forgetPassword();
    EXPECT_FALSE(m_app->prefs()->cvcRememberPassword());
    EXPECT_TRUE(rememberedPassword().isEmpty());
}

TEST_F(CloudAccountTest, NewAccountResetForgetsTheAccountAndOpensTheSheet)
{
    rememberPassword();
    m_app->prefs()->setCvcHasLoggedIn(true);
    m_client->setCurrentServiceStr(QStringLiteral("listGroups/"));
    m_client->registerNewAccount();
    EXPECT_TRUE(m_app->prefs()->cvcUserAccount().isEmpty());
    EXPECT_FALSE(m_app->prefs()->cvcHasLoggedIn());
    EXPECT_FALSE(m_app->prefs()->cvcRememberPassword());
    EXPECT_EQ(rememberedPassword(), kPassword) << "the account was emptied first, so no item is deleted";
    EXPECT_TRUE(m_client->currentServiceStr().isEmpty());
    EXPECT_EQ(m_app->loginSheetRequests, 1);
    EXPECT_FALSE(RERiziv::isAdminUserAccount(kAccount));
}

// The delegate's network monitors and the silent sign-in they start, the
// signed-in test, the cloud client it lends, and its own actions: the whole
// application (offscreen, on a virtual clock) with monitors the test sets,
// against the test service on 127.0.0.1.

#include "AppHarness.h"
#include "CloudServiceSettings.h"
#include "CloudTestAccounts.h"
#include "CloudTestService.h"
#include "Keychain.h"
#include "LocalizedStrings.h"
#include "MemoryKeychain.h"
#include "QtNetworkMonitor.h"
#include "RERiziv.h"
#include "RecordingDelegate.h"
#include "VividodiPrefs.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using Kind = NetworkMonitor::Kind;

const QString kAccount = QStringLiteral("ann@example.com");
const QString kPassword = QStringLiteral("Dolly#Track42");

// Puts an in-memory keychain in place of the shared one for as long as the object lives, so the
// tests neither read nor change the user's stored passwords.
struct KeychainScope {
    KeychainScope() { Keychain::setShared(std::make_unique<MemoryKeychain>()); }
    ~KeychainScope() { Keychain::setShared(nullptr); }
};

// Member order matters in this fixture. Members are destroyed in reverse, so the application in
// `h` goes first, while the test service and the shared keychain it may use still exist.
// `m_keychain` comes first so that the replacement is in place before the application is built.
class NetworkMonitorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_accounts = CloudTestAccounts::install(m_service);
        // The name and password must match those stored in the preferences and keychain below, or
        // the service would have no such account to sign in.
        m_accounts->addAccount({kAccount, kPassword, QStringLiteral("Ann Lee"), true, {}, {}, {}, {}, {}});
        // Launching comes before the preferences are written, so the launch runs without the
        // remembered account and the tests decide when the first sign-in happens.
        h.launchAndSettle();
        prefs().setStringForKey(m_service.baseURL(), CloudServiceSettings::baseURLOverrideKey());
        prefs().setCvcUserAccount(kAccount);
        prefs().setCvcRememberPassword(true);
        prefs().setCvcHasLoggedIn(true);
        // Stored under the same account name as the user account preference, since the entry is
        // found by service and account together.
        Keychain::shared().writePassword(RERiziv::passwordKeychainService(), kAccount, kPassword);
    }

    VividodiPrefs& prefs() { return *h.app().prefs(); }

    // Counts every sign-in request the service has received since the fixture was built, so
    // callers compare two readings rather than expect an absolute number.
    qsizetype signIns() const { return m_service.requestsFor(QStringLiteral("SignIn/")).size(); }

    // Waits for `expected` sign-ins more than `before`, then a moment for any
    // surplus one (a busy machine answers late).
    qsizetype signInsAfter(qsizetype before, qsizetype expected)
    {
        // With 0 expected there is nothing to wait for, so only the short wait below applies.
        // Otherwise this returns as soon as enough requests have arrived, after at most 5 seconds.
        if (expected > 0)
            (void)QTest::qWaitFor([&] { return signIns() - before >= expected; }, 5000);
        // This is real time, not the harness's virtual clock, because the requests travel over a
        // real local connection. A surplus request arriving now makes the result larger than
        // expected.
        QTest::qWait(300);
        return signIns() - before;
    }

    KeychainScope m_keychain;
    CloudTestService m_service;
    std::shared_ptr<CloudTestAccounts> m_accounts;
    AppHarness h;
};

TEST_F(NetworkMonitorsTest, MonitorsAreMadeOnceAndTheStatusesFollowTheirChanges)
{
    // Taken down first so that the activations in this test start no sign-in.
    h.network().setStatus(Kind::Internet, NetworkMonitor::kNotReachable);
    h.app().applicationDidBecomeActive();
    const int made = h.network().madeCount();
    // One monitor for the internet and one for the Wi-Fi.
    EXPECT_EQ(made, 2);
    ASSERT_NE(h.app().internetReach(), nullptr);
    ASSERT_NE(h.app().wifiReach(), nullptr);
    h.app().applicationDidBecomeActive();
    h.app().applicationDidBecomeActive();
    EXPECT_EQ(h.network().madeCount(), made) << "made at the first activation only";

    h.network().setStatus(Kind::Internet, NetworkMonitor::kReachableUnverified);
    EXPECT_EQ(h.app().networkStatus(), NetworkMonitor::kReachableUnverified);
    h.network().setStatus(Kind::LocalWiFi, NetworkMonitor::kNotReachable);
    EXPECT_EQ(h.app().wifiStatus(), NetworkMonitor::kNotReachable);

    // While another application is active, changes are not followed.
    h.app().applicationWillResignActive();
    h.network().setStatus(Kind::Internet, NetworkMonitor::kNotReachable);
    // Still the value from before the application resigned, although the monitor has moved on to
    // not reachable.
    EXPECT_EQ(h.app().networkStatus(), NetworkMonitor::kReachableUnverified);
    h.app().applicationDidBecomeActive();
    // The monitor stood at not reachable, so this is a real change and proves that activation
    // resumed the following.
    h.network().setStatus(Kind::Internet, NetworkMonitor::kReachable);
    EXPECT_EQ(h.app().networkStatus(), NetworkMonitor::kReachable);
}

TEST_F(NetworkMonitorsTest, SilentSignInAtActivationAndWhenTheInternetComesUp)
{
    // One activation first; from there each step is counted.
    const struct {
        // The rows depend on their order, because each one starts from the state the previous one
        // left. The fourth, for example, has no network only because the third took it away.
        const char* name;
        std::function<void()> step;
        qsizetype signIns;
    } cases[] = {
        {"activation with the network up", [&] { h.app().applicationDidBecomeActive(); }, 1},
        {"activated again", [&] { h.app().applicationDidBecomeActive(); }, 1},
        {"the internet goes away", [&] { h.network().setStatus(Kind::Internet, NetworkMonitor::kNotReachable); }, 0},
        {"activation without network", [&] { h.app().applicationDidBecomeActive(); }, 0},
        {"the internet comes back", [&] { h.network().setStatus(Kind::Internet, NetworkMonitor::kReachable); }, 1},
        {"only the Wi-Fi changes", [&] { h.network().setStatus(Kind::LocalWiFi, NetworkMonitor::kNotReachable); }, 0},
        {"never signed in on this machine", [&] {
             // The internet came back two rows earlier, so this preference alone is what holds the
             // sign-in back.
             prefs().setCvcHasLoggedIn(false);
             h.app().applicationDidBecomeActive();
         }, 0},
        {"password not remembered", [&] {
             // Restored so that only the unremembered password can stop the sign-in in this row.
             prefs().setCvcHasLoggedIn(true);
             prefs().setCvcRememberPassword(false);
             h.app().applicationDidBecomeActive();
         }, 0},
    };
    h.app().applicationDidBecomeActive();
    // Waits for the first sign-in to reach the service. A late one would otherwise be counted
    // against the first row.
    ASSERT_EQ(signInsAfter(0, 1), 1);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Read before the step runs, since a step may start its request straight away.
        const qsizetype before = signIns();
        row.step();
        EXPECT_EQ(signInsAfter(before, row.signIns), row.signIns);
    }
}

TEST_F(NetworkMonitorsTest, SignedInWhileTheTokenHasNotExpired)
{
    RERiziv* client = h.app().loadRERizivWithDelegate(nullptr);
    // A fixed time makes the boundary exact: a token expiring at 800000000 still counts as signed
    // in, while one expiring at 799999999 does not.
    const double now = 800000000;
    client->setAbsoluteTimeSource([now] { return now; });
    prefs().setCvcToken(QStringLiteral("token-1"));
    const struct {
        const char* name;
        double expiry;
        qint64 network;
        bool loggedIn;
    } cases[] = {
        {"expires later", now + 60, 1, true},
        {"expires this second", now, 1, true},
        {"expired a second ago", now - 1, 1, false},
        {"no network", now + 60, 0, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        prefs().setCvcTokenExpirationTime(row.expiry);
        // Sets the status directly, without going through a monitor. The last row uses 0 with an
        // unexpired token, so the missing network alone decides it.
        h.app().setNetworkStatus(row.network);
        EXPECT_EQ(h.app().isLoggedIntoRERiziv(), row.loggedIn);
    }
    // The last row left the status at 0. Network and expiry are made good again so that only the
    // empty token can cause the refusal.
    h.app().setNetworkStatus(1);
    prefs().setCvcToken(QString());
    prefs().setCvcTokenExpirationTime(now + 60);
    EXPECT_FALSE(h.app().isLoggedIntoRERiziv()) << "no token";
}

TEST_F(NetworkMonitorsTest, TheLastReceiverGivenKeepsTheClient)
{
    RecordingDelegate sheet;
    RERiziv* client = h.app().loadRERizivWithDelegate(&sheet);
    // Passing null returns the existing client and leaves its receiver alone, as the next check
    // shows, so a caller can fetch the client without taking over from the sheet.
    EXPECT_EQ(h.app().loadRERizivWithDelegate(nullptr), client) << "one client for the run";
    EXPECT_EQ(client->actionsDelegate(), &sheet);
}

TEST_F(NetworkMonitorsTest, DelegateActions)
{
    h.app().doActionNamedWithObject(QStringLiteral("doAlertForMessageDict"),
                                    QVariantMap{{QStringLiteral("title"), QStringLiteral("NoInternetTitle")},
                                                {QStringLiteral("message"), QStringLiteral("NoInternetMsg")}});
    ASSERT_NE(h.app().myAlert(), nullptr);
    // The title is used as a key into the localized strings, while the message reaches the alert
    // unchanged.
    EXPECT_EQ(h.app().myAlert()->title, NSLocalizedString(QStringLiteral("NoInternetTitle")));
    EXPECT_EQ(h.app().myAlert()->message, QStringLiteral("NoInternetMsg")) << "the message is shown as given";
    // The alert has to be gone before the loop below, which expects none to be showing.
    ASSERT_TRUE(h.alerts().answer(AlertPresenter::kFirstButtonResponse));

    // Each name is sent with a title, so an action wrongly treated as an alert would show up as
    // one.
    for (const char* name : {"loginStatusChanged", "updateUpSyncLogFilename", "noSuchAction"}) {
        SCOPED_TRACE(name);
        h.app().doActionNamedWithObject(QString::fromLatin1(name), QVariantMap{{QStringLiteral("title"), QStringLiteral("x")}});
        EXPECT_EQ(h.app().myAlert(), nullptr);
        EXPECT_FALSE(h.app().mainWindowHasSheet());
        // These names also yield no object: the returned variant is invalid, not merely empty.
        EXPECT_FALSE(h.app().objectForAction(QString::fromLatin1(name)).isValid());
    }
}

TEST(QtNetworkMonitorTest, StatusForWhatTheDesktopReports)
{
    using R = QNetworkInformation::Reachability;
    using M = QNetworkInformation::TransportMedium;
    // The same report can mean different things for the two kinds. Local reachability is enough
    // for the Wi-Fi but not for the internet, and a fully online wired connection counts as no
    // Wi-Fi.
    const struct {
        const char* name;
        Kind kind;
        R reachability;
        M medium;
        qint64 status;
    } cases[] = {
        {"internet online", Kind::Internet, R::Online, M::Ethernet, NetworkMonitor::kReachable},
        {"internet unknown", Kind::Internet, R::Unknown, M::Unknown, NetworkMonitor::kReachableUnverified},
        {"internet site only", Kind::Internet, R::Site, M::WiFi, NetworkMonitor::kReachableUnverified},
        {"internet local only", Kind::Internet, R::Local, M::WiFi, NetworkMonitor::kNotReachable},
        {"internet disconnected", Kind::Internet, R::Disconnected, M::Unknown, NetworkMonitor::kNotReachable},
        {"wifi online", Kind::LocalWiFi, R::Online, M::WiFi, NetworkMonitor::kReachable},
        {"wifi local", Kind::LocalWiFi, R::Local, M::WiFi, NetworkMonitor::kReachable},
        {"wired only", Kind::LocalWiFi, R::Online, M::Ethernet, NetworkMonitor::kNotReachable},
        {"wifi unknown", Kind::LocalWiFi, R::Unknown, M::Unknown, NetworkMonitor::kReachableUnverified},
        {"wifi disconnected", Kind::LocalWiFi, R::Disconnected, M::WiFi, NetworkMonitor::kNotReachable},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The mapping is called on the class with the reported values passed in, so the result
        // does not depend on the network of the machine running the test.
        EXPECT_EQ(QtNetworkMonitor::statusFor(row.kind, row.reachability, row.medium), row.status);
    }
}

} // namespace

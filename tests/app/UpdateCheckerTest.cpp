// The update checker against a feed on 127.0.0.1, and the answers of the
// update menu in the running application.

#include "AppHarness.h"
#include "FeedTestServer.h"

#include "MainMenu.h"
#include "SoftwareUpdateController.h"
#include "UpdateChecker.h"
#include "UserDefaults.h"
#include "VividodiPrefs.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Status = UpdateCheckResult::Status;

QByteArray feedWith(const QString& version, const QString& page = QStringLiteral("https://example.invalid/get"))
{
    return QStringLiteral(R"({"versions": [
        {"version": "0.9.0", "pageURL": "https://example.invalid/old"},
        {"version": "%1", "title": "Release %1", "pageURL": "%2", "notes": "Faster matching."}
    ]})")
        .arg(version, page)
        .toUtf8();
}

UpdateCheckResult checkOnce(UpdateChecker& checker)
{
    QSignalSpy finished(&checker, &UpdateChecker::finished);
    EXPECT_TRUE(checker.check());
    EXPECT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.count(), 1);
    return finished.isEmpty() ? UpdateCheckResult() : finished.constFirst().constFirst().value<UpdateCheckResult>();
}

} // namespace

TEST(UpdateChecker, AnswersEachKindOfFeedFromTheLoopbackServer)
{
    struct Case {
        const char* name;
        QByteArray body;
        int status;
        Status expected;
        const char* newest;
    };
    const Case cases[] = {
        {"newer version", feedWith(QStringLiteral("1.2.0")), 200, Status::NewerVersion, "1.2.0"},
        {"newer patch", feedWith(QStringLiteral("1.0.1")), 200, Status::NewerVersion, "1.0.1"},
        {"same version", feedWith(QStringLiteral("1.0.0")), 200, Status::UpToDate, "1.0.0"},
        {"same version written short", feedWith(QStringLiteral("1.0")), 200, Status::UpToDate, "1.0"},
        {"older version", feedWith(QStringLiteral("0.9.5")), 200, Status::UpToDate, "0.9.5"},
        {"not JSON", "<rss><channel/></rss>", 200, Status::CouldNotCheck, ""},
        {"no versions", R"({"versions": []})", 200, Status::CouldNotCheck, ""},
        {"version not a number", feedWith(QStringLiteral("latest")).replace("0.9.0", "x"), 200, Status::CouldNotCheck, ""},
        {"page not https", feedWith(QStringLiteral("2.0.0"), QStringLiteral("ftp://example.invalid/get"))
                               .replace("https://example.invalid/old", "javascript:alert(1)"),
         200, Status::CouldNotCheck, ""},
        {"server error", feedWith(QStringLiteral("2.0.0")), 500, Status::CouldNotCheck, ""},
        {"not found", QByteArray(), 404, Status::CouldNotCheck, ""},
    };
    FeedTestServer server;
    UpdateChecker checker;
    checker.setFeedURL(QUrl(server.feedURL()));
    checker.setCurrentVersion(QVersionNumber(1, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setAnswer(c.body, c.status);
        const UpdateCheckResult result = checkOnce(checker);
        EXPECT_EQ(result.status, c.expected);
        if (c.expected != Status::CouldNotCheck) {
            EXPECT_EQ(result.newest.versionText, QString::fromLatin1(c.newest));
        }
        EXPECT_FALSE(checker.isChecking());
    }
}

TEST(UpdateChecker, AServerThatDoesNotAnswerInTimeEndsAsCouldNotCheck)
{
    FeedTestServer server;
    server.setSilent(true);
    UpdateChecker checker;
    checker.setFeedURL(QUrl(server.feedURL()));
    checker.setCurrentVersion(QVersionNumber(1, 0, 0));
    checker.setTimeoutMs(200);
    const UpdateCheckResult result = checkOnce(checker);
    EXPECT_EQ(result.status, Status::CouldNotCheck);
}

TEST(UpdateChecker, NoServerAndAPlainHttpHostAreCouldNotCheck)
{
    UpdateChecker checker;
    checker.setCurrentVersion(QVersionNumber(1, 0, 0));
    // Nothing listens on the discard port.
    checker.setFeedURL(QUrl(QStringLiteral("http://127.0.0.1:9/feed.json")));
    EXPECT_EQ(checkOnce(checker).status, Status::CouldNotCheck);
    // Refused before any traffic: plain http beyond this machine.
    checker.setFeedURL(QUrl(QStringLiteral("http://updates.example.invalid/feed.json")));
    EXPECT_EQ(checkOnce(checker).status, Status::CouldNotCheck);
}

TEST(UpdateChecker, TheSystemProfileNamesVersionAndSystemOnlyWhenSwitchedOn)
{
    FeedTestServer server;
    server.setAnswer(feedWith(QStringLiteral("1.0.0")));
    UpdateChecker checker;
    checker.setFeedURL(QUrl(server.feedURL()));
    checker.setCurrentVersion(QVersionNumber(1, 0, 0));
    checker.setSendsSystemProfile(true);
    checkOnce(checker);
    checker.setSendsSystemProfile(false);
    checkOnce(checker);
    const QStringList queries = server.queries();
    ASSERT_EQ(queries.size(), 2);
    EXPECT_TRUE(queries.at(0).contains(QStringLiteral("appVersion=1.0.0"))) << queries.at(0).toStdString();
    for (const char* key : {"osName=", "osVersion=", "cpuArch=", "lang="})
        EXPECT_TRUE(queries.at(0).contains(QLatin1String(key))) << key;
    EXPECT_EQ(queries.at(1), QString());
}

TEST(UpdateFeed, VersionTexts)
{
    struct Case {
        const char* text;
        const char* expected; // "" when refused
    };
    const Case cases[] = {
        {"1.2.3", "1.2.3"}, {" v2.0 ", "2.0"}, {"10", "10"}, {"1.2.3-beta", ""}, {"", ""}, {"1..2", ""}, {"a.b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<QVersionNumber> version = UpdateFeed::parseVersion(QString::fromLatin1(c.text));
        EXPECT_EQ(version ? version->toString() : QString(), QString::fromLatin1(c.expected));
    }
}

TEST(UpdateFeed, PlaceholderAddressesAreThoseThatCanNeverBeReached)
{
    struct Case {
        const char* url;
        bool placeholder;
    };
    const Case cases[] = {
        {"", true},
        {"https://updates.corvantide.invalid/vividodi/linux/feed.json", true},
        {"https://UPDATES.EXAMPLE.INVALID/feed.json", true},
        {"https://updates.example.invalid./feed.json", true},
        {"https://invalid/feed.json", true},
        {"https://updates.example.com/feed.json", false},
        {"https://invalid.example.com/feed.json", false},
        {"https://updates.invalidated.com/feed.json", false},
        {"http://127.0.0.1:9/feed.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(UpdateFeed::isPlaceholderAddress(QUrl(QString::fromLatin1(c.url))), c.placeholder);
    }
}

// ---- The update menu and its answers in the running application --------------------------

class UpdateMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        h.setUpdateFeedURL(server.feedURL());
        h.restart();
        h.launchAndSettle();
    }

    SoftwareUpdateController& updater() { return *h.app().updaterController(); }

    void checkFromMenu()
    {
        QSignalSpy finished(&updater(), &SoftwareUpdateController::checkFinished);
        h.app().mainMenu()->item(QStringLiteral("checkForUpdatesMenuItem"))->trigger();
        ASSERT_TRUE(finished.wait(10000));
    }

    FeedTestServer server;
    AppHarness h;
};

TEST_F(UpdateMenu, ANewerVersionIsToldWithItsPageWhichOpensOnlyInTheBrowser)
{
    server.setAnswer(feedWith(QStringLiteral("1.4.0"), QStringLiteral("https://www.example.invalid/vividodi/1.4")));
    checkFromMenu();
    ASSERT_NE(h.alerts().current(), nullptr);
    EXPECT_TRUE(h.alerts().current()->content.message.contains(QStringLiteral("1.4.0")));
    EXPECT_TRUE(h.alerts().current()->content.message.contains(QStringLiteral("https://www.example.invalid/vividodi/1.4")));
    h.alerts().press(QStringLiteral("View Download Page"));
    EXPECT_EQ(h.desktop().webPages, QStringList{QStringLiteral("https://www.example.invalid/vividodi/1.4")});
    EXPECT_TRUE(h.desktop().documents.isEmpty());
}

TEST_F(UpdateMenu, AManualCheckAlwaysAnswersAndAFailedOneSaysSoPlainly)
{
    server.setAnswer(feedWith(QStringLiteral("1.0.0")));
    checkFromMenu();
    ASSERT_NE(h.alerts().current(), nullptr);
    EXPECT_EQ(h.alerts().current()->content.title, QStringLiteral("You're up to date"));
    h.alerts().press(QStringLiteral("OK"));

    server.setAnswer("{ not a feed", 200);
    checkFromMenu();
    ASSERT_NE(h.alerts().current(), nullptr);
    EXPECT_EQ(h.alerts().current()->content.title, QStringLiteral("Could not check for updates"));
}

TEST_F(UpdateMenu, ScheduledChecksSpeakOnlyOfANewerVersionNotSkipped)
{
    QSignalSpy finished(&updater(), &SoftwareUpdateController::checkFinished);
    server.setAnswer(feedWith(QStringLiteral("1.0.0")));
    updater().checkForUpdatesInBackground();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(h.alerts().current(), nullptr);

    server.setAnswer(feedWith(QStringLiteral("1.5.0")));
    updater().checkForUpdatesInBackground();
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_NE(h.alerts().current(), nullptr);
    h.alerts().press(QStringLiteral("Skip This Version"));

    updater().checkForUpdatesInBackground();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(h.alerts().current(), nullptr);
    // The user's own check still tells of it.
    checkFromMenu();
    EXPECT_NE(h.alerts().current(), nullptr);
}

TEST_F(UpdateMenu, AScheduledCheckRunsWhenDueAndWaitsForTheInterval)
{
    server.setAnswer(feedWith(QStringLiteral("1.0.0")));
    double now = 1'700'000'000;
    updater().setClock([&now] { return now; });
    h.app().autoUpdateMenuItemAction(SoftwareUpdateController::kDaily);
    h.clock().advance(SoftwareUpdateController::kFirstCheckDelay + 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return server.queries().size() == 1 && !updater().checker().isChecking(); }));
    // Within the day: the hourly look finds nothing due.
    now += 3 * 3600;
    h.clock().advance(SoftwareUpdateController::kDuePollInterval);
    QTest::qWait(50);
    EXPECT_EQ(server.queries().size(), 1);
    now += 22 * 3600;
    h.clock().advance(SoftwareUpdateController::kDuePollInterval);
    EXPECT_TRUE(QTest::qWaitFor([this] { return server.queries().size() == 2; }));
}

// A build left with the project's placeholder feed asks nothing of it, at
// start or later, and the user's check says why it cannot look.
TEST(UpdateMenuWithoutAFeed, NoCheckRunsAndTheMenusCheckSaysThisBuildHasNoFeed)
{
    AppHarness h;
    h.setUpdateFeedURL(QStringLiteral("https://updates.corvantide.invalid/vividodi/linux/feed.json"));
    h.restart();
    h.launchAndSettle();
    SoftwareUpdateController& updater = *h.app().updaterController();
    EXPECT_FALSE(updater.hasFeed());
    QSignalSpy finished(&updater, &SoftwareUpdateController::checkFinished);

    h.app().autoUpdateMenuItemAction(SoftwareUpdateController::kHourly);
    h.clock().advance(SoftwareUpdateController::kFirstCheckDelay + 2 * SoftwareUpdateController::kDuePollInterval);
    updater.checkForUpdatesInBackground();
    QTest::qWait(50);
    EXPECT_FALSE(updater.checker().isChecking());
    EXPECT_EQ(h.alerts().current(), nullptr);

    h.app().mainMenu()->item(QStringLiteral("checkForUpdatesMenuItem"))->trigger();
    ASSERT_NE(h.alerts().current(), nullptr);
    EXPECT_EQ(h.alerts().current()->content.title, QStringLiteral("This build has no update feed"));
    EXPECT_TRUE(h.alerts().current()->content.message.contains(updater.checker().currentVersion().toString()));
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(updater.checker().isChecking());
}

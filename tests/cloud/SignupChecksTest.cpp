// The checks a sign-up passes on this computer: address syntax, strength,
// easily-guessed passwords, and the breached-password range lookup against
// the test service on 127.0.0.1.

#include "CloudServiceSettings.h"
#include "CloudTestApp.h"
#include "CloudTestService.h"
#include "LogCapture.h"
#include "PasswordBreachLookup.h"
#include "VellUtilsSignupChecks.h"
#include "VividodiPrefs.h"

#include <QCryptographicHash>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace VellUtils;

TEST(SignupChecks, EmailAddressSyntax)
{
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        {"ann@example.com", true},
        {"ann.lee+crew@mail.example.co.uk", true},
        {"o'neil_{x}@example.org", true},
        {"Ann@example.com", false},          // upper case in the local part
        {"ann@Example.com", false},          // and in the domain
        {"ann@localhost", false},            // one domain label
        {"ann@[192.168.0.1]", true},
        {"ann@[192.168.0.256]", false},      // an octet above 255
        {"\"ann@lee\"@example.com", true},   // quoted local part
        {"\"ann lee\"@example.com", false},  // a space is not among its characters
        {"ann..lee@example.com", false},
        {".ann@example.com", false},
        {"ann@-example.com", false},
        {"ann@example-.com", false},
        {"ann example@example.com", false},
        {"ann@example.com ", false},         // the whole text must match
        {"@example.com", false},
        {"ann@", false},
        {"", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(isValidEmailAddress(QString::fromLatin1(row.address)), row.valid);
    }
}

TEST(SignupChecks, DelimitedEmailLists)
{
    const struct {
        const char* list;
        bool valid;
    } cases[] = {
        {"", true},
        {"   ", true},
        {"ann@example.com", true},
        {"ann@example.com, bo@example.org", true},
        {" ann@example.com ,bo@example.org ", true},
        {"ann@example.com,", false}, // the last piece is empty
        {"ann@example.com, nobody", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.list);
        EXPECT_EQ(areDelimitedEmailsValid(QString::fromLatin1(row.list)), row.valid);
    }
}

TEST(SignupChecks, StrengthScore)
{
    const struct {
        const char* password;
        int strength;
    } cases[] = {
        {"", 0},
        {"abc", 0},            // short, one kind
        {"aB1", 1},            // short, three kinds
        {"aB1!x", 1},          // five characters never score 2
        {"abcdefgh", 0},       // 6 to 10, one kind
        {"abcdefg1", 1},       // two kinds
        {"Abcdefg1", 1},       // three kinds
        {"Abcdef1!", 2},       // all four
        {"abcdefghijk1", 1},   // 11 or more: lower case and a digit
        {"Abcdefghijk1", 2},   // ... and an upper-case letter
        {"abcdefghijkl", 1},   // 11 or more, one kind
        {"ÄÖÜäöüßéèêë", 0},    // letters outside A-Z count for the length only
        {"ÄÖÜäöüßéèêë1", 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.password);
        EXPECT_EQ(strengthForPassword(QString::fromUtf8(row.password)), row.strength);
    }
}

TEST(SignupChecks, EasilyGuessedPasswords)
{
    const struct {
        const char* name;
        const char* password;
        const char* email;
        const char* first;
        const char* last;
        bool guessed;
    } cases[] = {
        {"empty", "", "ann@example.com", "Ann", "Lee", true},
        {"product word", "MyVividodi#2024", "", "", "", true},
        {"maker word", "xVELLSTROMx9!", "", "", "", true},
        {"e-mail name", "Go!annalee77", "annalee@example.com", "", "", true},
        {"e-mail without @", "Go!annalee77", "annalee", "", "", true},
        {"first name", "zzMargot#91", "x@example.com", " Margot ", "", true},
        {"last name", "Q#okonkwo-55", "x@example.com", "", "Okonkwo", true},
        {"two-letter first name is no word", "Bo#Tq81zLm", "x@example.com", "Bo", "", false},
        {"common entry", "Sunshine", "", "", "", true},
        {"common entry with marks at its ends", "!!football2024", "", "", "", true},
        {"leet spelling inside", "P@$$w0rd", "", "", "", true},
        {"leet and core", "2023m0nkey!", "", "", "", true},
        {"alphabetical run", "abcdefgh", "", "", "", true},
        {"descending run", "87654321", "", "", "", true},
        {"keyboard row", "qwertyui", "", "", "", true},
        {"keyboard row backwards", "lkjhgfds", "", "", "", true},
        {"equal digits", "77777777", "", "", "", true},
        {"a mostly random text", "Tr7#kLp2qZ", "", "", "", false},
        {"a long passphrase", "Gaffer tape holds the dolly track", "", "", "", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isEasilyGuessedPasswordEmailFirstNameLastName(QString::fromUtf8(row.password), QString::fromUtf8(row.email),
                                                                QString::fromUtf8(row.first), QString::fromUtf8(row.last)),
                  row.guessed);
    }
}

TEST(SignupChecks, CommonPasswordListIsLowerCaseOfSensibleLength)
{
    const QStringList& list = commonPasswordList();
    EXPECT_EQ(list.size(), 180);
    for (const QString& entry : list) {
        SCOPED_TRACE(entry.toStdString());
        EXPECT_EQ(entry, entry.toLower());
        EXPECT_GE(entry.size(), 3);
        EXPECT_LE(entry.size(), 13);
        EXPECT_TRUE(isEasilyGuessedPasswordEmailFirstNameLastName(entry, {}, {}, {}));
    }
}

TEST(SignupChecks, PatternTestLogsAPatternThatDoesNotCompile)
{
    EXPECT_EQ(validateStringWithPatternCaseSensitive(QStringLiteral("Crew"), QStringLiteral("crew"), false), 1);
    EXPECT_EQ(validateStringWithPatternCaseSensitive(QStringLiteral("Crew"), QStringLiteral("crew"), true), 0);
    LogCapture log;
    EXPECT_EQ(validateStringWithPatternCaseSensitive(QStringLiteral("Crew"), QStringLiteral("(unclosed"), true), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Unable to create regular expression")));
}

// ---- The range lookup ----------------------------------------------------------------

namespace {

const QString kPassword = QStringLiteral("Dolly track 42!");

QString upperSha1(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex()).toUpper();
}

// A made-up entry of the same prefix's range: 35 hex digits, a count.
QByteArray otherLine(int i, int count)
{
    return QStringLiteral("%1:%2").arg(QStringLiteral("%1").arg(i, 35, 16, QLatin1Char('0')).toUpper()).arg(count).toLatin1();
}

class BreachLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.prefs()->setStringForKey(m_service.baseURL(), CloudServiceSettings::breachServiceURLOverrideKey());
    }

    // Runs one lookup through the client's entry point.
    std::optional<qint64> lookUp(int timeoutMs = PasswordBreachLookup::kTimeoutMs)
    {
        std::optional<qint64> result;
        int calls = 0;
        auto completion = [&](qint64 count) {
            result = count;
            ++calls;
        };
        if (timeoutMs == PasswordBreachLookup::kTimeoutMs)
            checkPasswordBreachedCompletion(kPassword, completion);
        else
            PasswordBreachLookup::start(CloudServiceSettings::breachedPasswordServiceAddress(), kPassword, completion, timeoutMs);
        EXPECT_FALSE(result.has_value()) << "the completion runs later, never inside the call";
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
        QTest::qWait(20);
        EXPECT_EQ(calls, 1);
        return result;
    }

    CloudTestService m_service;
    CloudTestApp m_app;
    const QString m_prefix = upperSha1(kPassword).left(5);
    const QByteArray m_suffix = upperSha1(kPassword).mid(5).toLatin1();
};

} // namespace

TEST_F(BreachLookupTest, AnswersOfTheRangeService)
{
    const struct {
        const char* name;
        int status;
        QByteArray body;
        qint64 expected;
    } cases[] = {
        {"found with a count", 200, otherLine(1, 3) + "\n" + m_suffix + ":42\n" + otherLine(2, 7), 42},
        {"found with count 0 (a padding entry)", 200, otherLine(1, 3) + "\n" + m_suffix + ":0", 0},
        {"not found", 200, otherLine(1, 3) + "\n" + otherLine(2, 0), 0},
        {"padded lines with CRLF and a lower-case match", 200,
         otherLine(1, 0) + "\r\n" + otherLine(2, 0) + "\r\n" + m_suffix.toLower() + ":1234\r\n" + otherLine(3, 0) + "\r\n", 1234},
        {"first matching line wins", 200, m_suffix + ":5\n" + m_suffix + ":9", 5},
        {"malformed line", 200, otherLine(1, 3) + "\n<html>Sign in to the network</html>\n" + m_suffix + ":42", -1},
        {"a count that is no number", 200, m_suffix + ":many", -1},
        {"a line with two colons", 200, m_suffix + ":4:2", -1},
        {"empty body", 200, QByteArray(), -1},
        {"error status", 503, m_suffix + ":42", -1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        m_service.setRangeAnswer(m_prefix, {row.status, row.body, 0});
        EXPECT_EQ(lookUp(), row.expected);
    }
    // Only the prefix went out, with the padding asked for.
    const QList<CloudTestRangeRequest> requests = m_service.rangeRequests();
    ASSERT_FALSE(requests.isEmpty());
    for (const CloudTestRangeRequest& request : requests) {
        EXPECT_EQ(request.path, QStringLiteral("/range/") + m_prefix);
        EXPECT_TRUE(request.query.isEmpty());
        EXPECT_EQ(request.addPadding, QStringLiteral("true"));
        EXPECT_EQ(request.userAgent, QStringLiteral("Corvantide"));
    }
}

// The time-out holds for the whole lookup: an answer that trickles in fails
// as one that never comes does.
TEST_F(BreachLookupTest, NoWholeAnswerInTimeAnOversizedAnswerAndAnUnknownRangeFail)
{
    QByteArray padded;
    for (int i = 0; padded.size() <= PasswordBreachLookup::kMaxAnswerBytes; ++i)
        padded += otherLine(i, 0) + "\n";
    const struct {
        const char* name;
        CloudTestService::RangeAnswer answer;
        int timeoutMs;
    } cases[] = {
        {"held back past the time-out", {200, m_suffix + ":42", 1500, 0}, 200},
        {"trickling past the time-out", {200, otherLine(1, 0) + "\n" + m_suffix + ":42", 0, 20}, 500},
        {"larger than any range answer", {200, padded + m_suffix + ":42", 0, 0}, PasswordBreachLookup::kTimeoutMs},
        {"unknown range", {404, {}, 0, 0}, PasswordBreachLookup::kTimeoutMs},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        m_service.setRangeAnswer(m_prefix, row.answer);
        EXPECT_EQ(lookUp(row.timeoutMs), -1);
    }
}

TEST_F(BreachLookupTest, OnlyALoopbackOverrideReplacesTheBuildsService)
{
    m_app.prefs()->setStringForKey(QStringLiteral("https://breach.example.org"), CloudServiceSettings::breachServiceURLOverrideKey());
    EXPECT_EQ(CloudServiceSettings::breachedPasswordServiceAddress(), CloudServiceSettings::fromBuild().breachedPasswordServiceURL);
    m_app.prefs()->setStringForKey(m_service.baseURL(), CloudServiceSettings::breachServiceURLOverrideKey());
    EXPECT_EQ(CloudServiceSettings::breachedPasswordServiceAddress(), m_service.baseURL());
}

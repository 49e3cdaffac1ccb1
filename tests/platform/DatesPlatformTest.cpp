/*
 * Checks date detection, date and interval formatting, and the language-dependent text functions.
 * The date tests run on a fixture that sets Berlin time and the en_US locale, and they compare
 * with moments computed by localSeconds for wall-clock time or utcSeconds for fixed offsets. The
 * text tests use no fixture, because the functions that depend on a locale are given one in the
 * call.
 */
#include "DateDetector.h"
#include "DateFormatter.h"
#include "DateIntervalFormatter.h"
#include "ScopedZoneAndLocale.h"
#include "TextServices.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Runs each test in a known zone and locale and restores both.
class PlatformDates : public ::testing::Test
{
private:
    ScopedZoneAndLocale m_zone{"Europe/Berlin", QStringLiteral("en_US")};
};

} // namespace

// A text with an offset or Z is a fixed moment, so 18:17:39 +0800 is 10:17:39 UTC and 6:17:39 AM
// -0230 is 8:47:39 UTC. Without one the time is read in the zone of the fixture. The rows also
// place dates inside longer sentences and mix AM and slashes into a German locale.
TEST_F(PlatformDates, DetectorReadsFcpxmlIsoAndLocaleForms)
{
    const struct {
        const char* locale;
        const char* text;
        double expected;
    } rows[] = {
        {"en_US", "2024-05-17 18:17:39 +0800", utcSeconds(2024, 5, 17, 10, 17, 39)},
        {"en_US", "2024-05-17 6:17:39 PM +0800", utcSeconds(2024, 5, 17, 10, 17, 39)},
        {"de_DE", "2024-05-17 6:17:39 AM -0230", utcSeconds(2024, 5, 17, 8, 47, 39)},
        {"en_US", "modified 2024-05-17T18:17:39Z by the editor", utcSeconds(2024, 5, 17, 18, 17, 39)},
        {"en_US", "2024-05-17T18:17:39.250+02:00", utcSeconds(2024, 5, 17, 16, 17, 39) + 0.25},
        {"en_US", "2024-05-17T18:17:39", localSeconds(2024, 5, 17, 18, 17, 39)},
        {"en_US", "shot on 2024-05-17", localSeconds(2024, 5, 17)},
        {"en_US", "05/17/2024", localSeconds(2024, 5, 17)},
        {"en_US", "5/17/24, 7:30 AM", localSeconds(2024, 5, 17, 7, 30)},
        {"de_DE", "17.05.2024 18:17", localSeconds(2024, 5, 17, 18, 17)},
        {"de_DE", "17/05/24", localSeconds(2024, 5, 17)},
        {"en_US", "May 17, 2024 at 6:17 PM", localSeconds(2024, 5, 17, 18, 17)},
        {"en_US", "Fri, 17 May 2024 18:17:39 GMT", utcSeconds(2024, 5, 17, 18, 17, 39)},
        {"en_US", "Sept. 3rd, 2023", localSeconds(2023, 9, 3)},
        {"de_DE", "am 17. Mai 2024 um 18:17", localSeconds(2024, 5, 17, 18, 17)},
        {"de_DE", "3. März 2024", localSeconds(2024, 3, 3)},
        {"fr_FR", "le 17 mai 2024", localSeconds(2024, 5, 17)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.locale) + ": " + row.text);
        const auto match = DateDetector::firstMatch(QString::fromUtf8(row.text), QString::fromLatin1(row.locale));
        // ASSERT ends the test at the first row without a match, because the next line reads
        // through the optional.
        ASSERT_TRUE(match.has_value());
        EXPECT_DOUBLE_EQ(match->secondsSince1970, row.expected);
    }
}

TEST_F(PlatformDates, DetectorTakesTheFirstDateAndRejectsNonDates)
{
    const auto match = DateDetector::firstMatch(QStringLiteral("from 03/04/2024 to 2024-05-17"), QStringLiteral("en_US"));
    ASSERT_TRUE(match.has_value());
    // The match covers the date alone: it starts after the five characters of "from " and spans
    // the ten of 03/04/2024, which en_US reads as March 4.
    EXPECT_EQ(match->position, 5);
    EXPECT_EQ(match->length, 10);
    EXPECT_EQ(match->secondsSince1970, localSeconds(2024, 3, 4));
    // The same digits read in the order of the locale.
    EXPECT_EQ(DateDetector::firstMatch(QStringLiteral("03/04/2024"), QStringLiteral("en_GB"))->secondsSince1970, localSeconds(2024, 4, 3));

    // Date-like shapes are not enough: month 13 and the 31st of February must be refused, not
    // rolled over into a later date, and a version number or a plain run of digits is no date.
    for (const char* text : {"", "no date at all", "2024-13-45", "31/02/2024", "version 1.2.3", "12345678", "25:99"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DateDetector::firstMatch(QString::fromLatin1(text), QStringLiteral("de_DE")).has_value());
    }
}

TEST_F(PlatformDates, FormatterPatternsTemplatesAndCopies)
{
    const double moment = localSeconds(2024, 5, 17, 18, 17, 39);
    DateFormatter formatter;
    formatter.setDateFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(formatter.stringFromDate(moment), QStringLiteral("2024-05-17 18:17:39"));
    EXPECT_EQ(formatter.dateFromString(QStringLiteral("2024-05-17 18:17:39")), moment);
    // The pattern has to account for the entire text, so anything left over makes the parse fail.
    EXPECT_FALSE(formatter.dateFromString(QStringLiteral("2024-05-17 18:17:39 trailing")).has_value());
    EXPECT_FALSE(formatter.dateFromString(QStringLiteral("2024-02-31 10:00:00")).has_value());

    // A copy configured for one use leaves the original as it was.
    DateFormatter copy = formatter;
    copy.setDateFormat(QStringLiteral("yyyy"));
    EXPECT_EQ(copy.stringFromDate(moment), QStringLiteral("2024"));
    EXPECT_EQ(formatter.stringFromDate(moment), QStringLiteral("2024-05-17 18:17:39"));

    // The template only names the fields; their order and separators come from the locale.
    EXPECT_EQ(DateFormatter::dateFormatFromTemplate(QStringLiteral("yy MM dd"), QStringLiteral("en_US")), QStringLiteral("MM/dd/yy"));
    EXPECT_EQ(DateFormatter::dateFormatFromTemplate(QStringLiteral("yy MM dd"), QStringLiteral("de_DE")), QStringLiteral("dd.MM.yy"));

    DateFormatter styled(DateFormatter::Style::Short, DateFormatter::Style::None);
    EXPECT_EQ(styled.stringFromDate(moment), QStringLiteral("5/17/24"));
    styled.setLocaleName(QStringLiteral("de_DE"));
    EXPECT_EQ(styled.stringFromDate(moment), QStringLiteral("17.05.24"));

    // A change of TZ in the process is seen by an existing formatter.
    formatter.setDateFormat(QStringLiteral("HH:mm"));
    // The same moment, 12:00 UTC, is printed three times. Berlin summer time makes it 14:00, New
    // York 08:00 and Tokyo 21:00.
    EXPECT_EQ(formatter.stringFromDate(utcSeconds(2024, 5, 17, 12)), QStringLiteral("14:00"));
    qputenv("TZ", "America/New_York");
    // Changing the variable alone is not enough, since the C library takes over a new TZ through
    // tzset.
    tzset();
    EXPECT_EQ(formatter.stringFromDate(utcSeconds(2024, 5, 17, 12)), QStringLiteral("08:00"));
    // An explicit zone wins over that of the process, which is still New York here.
    formatter.setTimeZoneId(QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(formatter.stringFromDate(utcSeconds(2024, 5, 17, 12)), QStringLiteral("21:00"));
}

TEST_F(PlatformDates, IntervalFormatter)
{
    DateIntervalFormatter formatter(DateFormatter::Style::Short, DateFormatter::Style::None);
    formatter.setLocaleName(QStringLiteral("en_US"));
    const QString text = formatter.stringFromDateToDate(localSeconds(2024, 5, 17, 9), localSeconds(2024, 5, 19, 18));
    // A year of two or four digits is accepted, and the text between the two dates is not checked.
    EXPECT_TRUE(text.contains(QStringLiteral("5/17/2024")) || text.contains(QStringLiteral("5/17/24"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("5/19"))) << text.toStdString();
    // With both styles set to None there is nothing to print, so the result is empty.
    formatter.setDateStyle(DateFormatter::Style::None);
    EXPECT_EQ(formatter.stringFromDateToDate(0, 1), QString());
    // In an ICU skeleton j asks for the hour in the form the locale prefers, so 12 or 24 hours is
    // not fixed here.
    EXPECT_EQ(DateIntervalFormatter::skeletonForStyles(DateFormatter::Style::Short, DateFormatter::Style::Short), QStringLiteral("yMdjm"));
}

TEST(TextServices, CollationTransliterationAndNames)
{
    EXPECT_EQ(TextServices::localizedCaseInsensitiveCompare(QStringLiteral("apple"), QStringLiteral("Apple"), QStringLiteral("en_US")), 0);
    // By character code Ä comes after B, so this order needs the German collation.
    EXPECT_LT(TextServices::localizedCaseInsensitiveCompare(QStringLiteral("Äpfel"), QStringLiteral("Birne"), QStringLiteral("de_DE")), 0);
    EXPECT_LT(TextServices::localizedStandardCompare(QStringLiteral("Take 9"), QStringLiteral("take 10"), QStringLiteral("en_US")), 0);
    // Runs of digits compare by value, so 9 comes before 10 and leading zeros do not count. Unlike
    // the localized comparisons, this one tells upper from lower case.
    EXPECT_LT(TextServices::numericCompare(QStringLiteral("a9"), QStringLiteral("a10")), 0);
    EXPECT_EQ(TextServices::numericCompare(QStringLiteral("a010"), QStringLiteral("a10")), 0);
    EXPECT_GT(TextServices::numericCompare(QStringLiteral("b"), QStringLiteral("B")), 0);
    // One character may become several, as Æ, ß and © do. The emoji takes two UTF-16 units but
    // must give a single question mark.
    EXPECT_EQ(TextServices::asciiTransliteration(QStringLiteral("Ærø Straße ©😀")), QStringLiteral("AEro Strasse (C)?"));
    EXPECT_EQ(TextServices::foldingDiacritics(QStringLiteral("Crème")), QStringLiteral("Creme"));
    EXPECT_EQ(TextServices::upperCase(QStringLiteral("straße"), QStringLiteral("de_DE")), QStringLiteral("STRASSE"));
    // The Turkish locale matters: under the general Unicode rule this letter becomes an i followed
    // by a combining dot.
    EXPECT_EQ(TextServices::lowerCase(QStringLiteral("İ"), QStringLiteral("tr_TR")), QStringLiteral("i"));
    EXPECT_EQ(TextServices::displayNameForLanguage(QStringLiteral("de"), QStringLiteral("fr_FR")), QStringLiteral("allemand"));
    EXPECT_EQ(TextServices::displayNameForRegion(QStringLiteral("CH"), QStringLiteral("en_US")), QStringLiteral("Switzerland"));
    // A code without a known name gives an empty text, not the code itself.
    EXPECT_EQ(TextServices::displayNameForLanguage(QStringLiteral("qqq"), QStringLiteral("en_US")), QString());
}

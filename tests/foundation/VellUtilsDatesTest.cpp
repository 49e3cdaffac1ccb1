/*
 * Checks the helpers that repair stored seconds, turn them into locale texts and back, find local
 * midnights and word durations. The tests on DatesTest start in Berlin with US English, because
 * their expected texts and day lengths depend on both; the ElapsedTime tests work on plain
 * durations and use no fixture. Expected moments come from utcSeconds, which names an absolute
 * instant, or localSeconds, which reads its parts as local time, so the two together expose
 * mistakes in zone handling. The formatters are reached through the application object, which one
 * test replaces and has to unregister again.
 */
#include "VellUtilsDates.h"

#include "AppServices.h"
#include "DateFormatter.h"
#include "LocalizedStrings.h"
#include "LogCapture.h"
#include "ScopedZoneAndLocale.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace VellUtils;
using Style = DateFormatter::Style;

namespace {

// Sets TZ and the application's locale for one test and puts both back.
class DatesTest : public ::testing::Test
{
protected:
    // Both switches change settings of the whole process, so they stay in force for the rest of
    // the test unless switched again.
    static void useTimeZone(const char* zone) { ScopedZoneAndLocale::useZone(zone); }
    static void useLocale(const QString& name) { ScopedZoneAndLocale::useLocale(name); }

private:
    // Googletest builds a new fixture for each test, so this member is constructed before the body
    // runs and destroyed after it. A zone or locale switched in one test therefore does not reach
    // the next.
    ScopedZoneAndLocale m_zone{"Europe/Berlin", QStringLiteral("en_US")};
};

// Stands in for an application without formatters, so that the callers' null branches run.
class NoFormatterApp : public AppServices
{
public:
    DateFormatter* dateFormatter() override { return nullptr; }
    DateIntervalFormatter* dateRangeFormatter() override { return nullptr; }
};

} // namespace

TEST_F(DatesTest, RepairsValuesStoredSince2001)
{
    // 0 comes back as 0, although 1970 lies before the 2008 boundary that decides on a repair.
    EXPECT_EQ(sanityCheckedTimeInterval(0), 0);
    const double in2015 = utcSeconds(2015, 6, 1, 12);
    EXPECT_EQ(sanityCheckedTimeInterval(in2015), in2015);
    // A take logged 2024-05-17 but stored as seconds since 2001 reads as a
    // date in 1993: it moves forward by the 31 years between the two epochs.
    const double storedSince2001 = utcSeconds(2024, 5, 17, 18) - kSecondsFrom1970To2001;
    EXPECT_EQ(sanityCheckedTimeInterval(storedSince2001), utcSeconds(2024, 5, 17, 18));
    // The repair looks at the year alone, so a genuine 2005 date is moved as well, to 2036. The
    // offset is written out as a number here so that a wrong kSecondsFrom1970To2001 cannot cancel
    // itself out.
    const double in2005 = utcSeconds(2005, 3, 1);
    EXPECT_EQ(sanityCheckedTimeInterval(in2005), in2005 + 978307200.0);
    // The year boundary is local: the last second of 2007 is repaired, 2008 is not.
    EXPECT_EQ(sanityCheckedTimeInterval(localSeconds(2007, 12, 31, 23, 59, 59)), localSeconds(2007, 12, 31, 23, 59, 59) + kSecondsFrom1970To2001);
    EXPECT_EQ(sanityCheckedTimeInterval(localSeconds(2008, 1, 1)), localSeconds(2008, 1, 1));
}

TEST_F(DatesTest, DayTextFollowsTheLocaleAndReadsBackToMidnight)
{
    const double moment = localSeconds(2024, 5, 17, 18, 17, 39);
    const struct {
        const char* locale;
        const char* dayText;
    } rows[] = {
        {"en_US", "05/17/24"},
        {"de_DE", "17.05.24"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.locale);
        useLocale(QString::fromLatin1(row.locale));
        const QString text = shortStringWithLeadingZeroesFromDateDouble(moment);
        EXPECT_EQ(text, QString::fromLatin1(row.dayText));
        // The day text carries no time, so 18:17:39 is lost and reading back gives 00:00 of that
        // day in the current zone.
        EXPECT_EQ(morningSecondsForShortStringWithLeadingZeroes(text), localSeconds(2024, 5, 17));
        EXPECT_EQ(myApp()->morningSecondsForDateStr(myApp()->stringFromDateDouble(moment)), localSeconds(2024, 5, 17));
    }
    // A text that is no date reads as 0, and so do an empty text and the localized "All Dates"
    // entry.
    EXPECT_EQ(morningSecondsForShortStringWithLeadingZeroes(QStringLiteral("no day")), 0);
    EXPECT_EQ(myApp()->morningSecondsForDateStr(QString()), 0);
    EXPECT_EQ(myApp()->morningSecondsForDateStr(NSLocalizedString(QStringLiteral("All Dates"))), 0);
    // 0 is the first day of 1970, not today.
    useTimeZone("UTC");
    // The locale is still de_DE, left by the last row of the loop, hence the dots in the expected
    // text.
    EXPECT_EQ(shortStringWithLeadingZeroesFromDateDouble(0), QStringLiteral("01.01.70"));
}

TEST_F(DatesTest, MidnightsComeFromTheCalendarAcrossClockChanges)
{
    // On 31 March 2024 Berlin goes from UTC+1 to UTC+2, so the day runs from 23:00 UTC to 22:00
    // UTC, 23 hours. On 27 October it goes back and the day runs from 22:00 UTC to 23:00 UTC, 25
    // hours. The third row is 23:30 local time, 24.5 hours after midnight: adding 86400 seconds to
    // that midnight would give 23:00 of the same day, not the next midnight.
    const struct {
        const char* name;
        double moment;
        double midnight;
        double nextMidnight;
        double dayLength;
    } rows[] = {
        {"spring forward", localSeconds(2024, 3, 31, 12), utcSeconds(2024, 3, 30, 23), utcSeconds(2024, 3, 31, 22), 23 * 3600},
        {"fall back", localSeconds(2024, 10, 27, 12), utcSeconds(2024, 10, 26, 22), utcSeconds(2024, 10, 27, 23), 25 * 3600},
        {"late on the long day", utcSeconds(2024, 10, 27, 22, 30), utcSeconds(2024, 10, 26, 22), utcSeconds(2024, 10, 27, 23), 25 * 3600},
        {"ordinary day", localSeconds(2024, 5, 17, 23, 59, 59), localSeconds(2024, 5, 17), localSeconds(2024, 5, 18), 24 * 3600},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(localMidnightForDateDouble(row.moment), row.midnight);
        EXPECT_EQ(nextLocalMidnightForDateDouble(row.moment), row.nextMidnight);
        // Checks the table itself, so that a mistyped midnight shows up here and not as a failure
        // of the helpers.
        EXPECT_EQ(row.nextMidnight - row.midnight, row.dayLength);
        // Elapsed seconds are expected, not the clock reading: noon on 31 March is 11 hours after
        // midnight, 39600 and not 43200.
        EXPECT_EQ(secondsOfDayForDateDouble(row.moment), row.moment - row.midnight);
        // The day text names the same day until the next midnight and no further.
        const QString day = shortStringWithLeadingZeroesFromDateDouble(row.midnight);
        EXPECT_EQ(shortStringWithLeadingZeroesFromDateDouble(row.nextMidnight - 1), day);
        EXPECT_NE(shortStringWithLeadingZeroesFromDateDouble(row.nextMidnight), day);
        EXPECT_EQ(myApp()->morningSecondsForDateStr(day), row.midnight);
    }
}

TEST_F(DatesTest, EachUseConfiguresItsOwnFormatter)
{
    DateFormatter* shared = dateFormatter();
    ASSERT_NE(shared, nullptr);
    // Kept to compare after the calls below, which each ask for a different format.
    const QString sharedFormat = shared->dateFormat();
    const double moment = localSeconds(2024, 5, 17, 18, 17, 39);

    EXPECT_EQ(stringFromDateDoubleFormatString(moment, QStringLiteral("yyyy-MM-dd HH:mm:ss")), QStringLiteral("2024-05-17 18:17:39"));
    // The user format "unix" stands for year-month-day and drops the time.
    EXPECT_EQ(stringFromDateDoubleUserFormatString(moment, QStringLiteral("unix")), QStringLiteral("2024-05-17"));
    EXPECT_EQ(shortStringWithLeadingZeroesFromDateDouble(moment), QStringLiteral("05/17/24"));
    // A format set for one call reaches neither the shared formatter nor the next call.
    EXPECT_EQ(shared->dateFormat(), sharedFormat);
    // The short style has no leading zero in the month, unlike the 05/17/24 above.
    EXPECT_EQ(stringFromDateDoubleDateFormatTimeFormat(moment, Style::Short, Style::None), QStringLiteral("5/17/24"));
    // Only the date and the separator, nine characters, are compared; the spelling of the time is
    // left open.
    EXPECT_EQ(stringFromDateDoubleDateFormatTimeFormat(moment, Style::Short, Style::Short).left(9), QStringLiteral("5/17/24, "));
    EXPECT_EQ(stringFromDateDoubleUserFormatString(moment, QStringLiteral("long")), QStringLiteral("May 17, 2024"));
    // 0 formats the present moment here.
    EXPECT_EQ(stringFromDateDoubleFormatString(0, QStringLiteral("yyyy")), QString::number(QDate::currentDate().year()));

    // The text names no zone and is read as local time, which is why it equals the localSeconds
    // moment.
    EXPECT_EQ(timeIntervalForInternetDateStr(QStringLiteral("2024-05-17 18:17:39")), moment);
    EXPECT_FALSE(dateForInternetDateStr(QStringLiteral("17 May 2024")).isValid());
    // A date without a time does not match the expected layout and gives 0, just as an unreadable
    // text would.
    EXPECT_EQ(timeIntervalForInternetDateStr(QStringLiteral("2024-05-17")), 0);
}

TEST_F(DatesTest, WithoutASharedFormatterTextsAreEmpty)
{
    // The application object is a local variable, so it has to be unregistered before this
    // function returns. The checks use EXPECT and not ASSERT, because a failing ASSERT would leave
    // early and skip the reset at the end.
    NoFormatterApp app;
    setMyApp(&app);
    LogCapture log;
    EXPECT_EQ(stringFromDateDoubleFormatString(1e9, QStringLiteral("yyyy")), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("theDateFormatter is nil")));
    EXPECT_EQ(shortStringWithLeadingZeroesFromDateDouble(1e9), QString());
    EXPECT_EQ(stringFromDateDoubleDateFormatTimeFormat(1e9, Style::Short, Style::Short), QString());
    // This one covers the range formatter, which NoFormatterApp also returns as null.
    EXPECT_EQ(stringForStartDateEndDateTimeStyle(QDateTime::currentDateTime(), QDateTime::currentDateTime(), Style::Short), QString());
    // The repair does not depend on a formatter.
    EXPECT_EQ(sanityCheckedTimeInterval(utcSeconds(2015, 1, 1)), utcSeconds(2015, 1, 1));
    setMyApp(nullptr);
}

TEST_F(DatesTest, FreeTextDatesAndCallTimes)
{
    // The offset in the text wins over the Berlin zone: 18:17:39 at +0800 is 10:17:39 UTC.
    const QDateTime found = dateForUnformattedString(QStringLiteral("2024-05-17 6:17:39 PM +0800"));
    EXPECT_EQ(found.toSecsSinceEpoch(), qint64(utcSeconds(2024, 5, 17, 10, 17, 39)));
    // Taken before the calls, since a text without a date yields the present moment and the clock
    // may tick in between.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    EXPECT_GE(dateForUnformattedString(QStringLiteral("no date here")).toSecsSinceEpoch(), before);
    EXPECT_GE(dateForUnformattedString(QString()).toSecsSinceEpoch(), before);

    EXPECT_EQ(stringForDateStrTimeStr(QStringLiteral("5/17/24"), QStringLiteral("7:30 AM")), QStringLiteral("5/17/24, 7:30 AM"));
    // A time text that already contains a date is kept whole, and the separate date is ignored.
    EXPECT_EQ(stringForDateStrTimeStr(QStringLiteral("5/17/24"), QStringLiteral("5/18/24, 7:30 AM")), QStringLiteral("5/18/24, 7:30 AM"));
    EXPECT_EQ(stringForDateStrTimeStr(QStringLiteral("5/17/24"), QString()), QString());
    // The result is formatted anew rather than joined: the year shrinks to two digits and a narrow
    // no-break space stands before AM.
    EXPECT_EQ(stringForScriptCallTimeStrShootDateStr(QStringLiteral("7:30 AM"), QStringLiteral("5/17/2024")),
              QStringLiteral("5/17/24, 7:30\u202fAM"));
    EXPECT_EQ(stringForScriptCallTimeStrShootDateStr(QString(), QStringLiteral("5/17/2024")), QString());

    EXPECT_EQ(revisionStringBySubstitutingDateInDateFormat(QStringLiteral("Rev. blue"), QStringLiteral("unix")), QStringLiteral("Rev. blue"));
    // Only the word "Today" is replaced, and Qt's ISO date has the same layout as the "unix"
    // format.
    EXPECT_EQ(revisionStringBySubstitutingDateInDateFormat(QStringLiteral("Rev. Today"), QStringLiteral("unix")),
              QStringLiteral("Rev. ") + QDate::currentDate().toString(Qt::ISODate));
    EXPECT_TRUE(revisionStringBySubstitutingDateInDateFormat(QString(), QStringLiteral("unix")).isNull());
}

TEST_F(DatesTest, DatesFromParts)
{
    // Zeros for year, month and day mean today, which is also what dateForHourMinute fills in.
    const QDateTime today = dateForYearMonthDayHourMinuteSecond(0, 0, 0, 7, 30, 0);
    EXPECT_EQ(today.date(), QDate::currentDate());
    EXPECT_EQ(today.time(), QTime(7, 30));
    EXPECT_EQ(dateForHourMinute(7, 30), today);
    EXPECT_EQ(dateForYearMonthDayHourMinuteSecond(2024, 3, 31, 12, 0, 0).toSecsSinceEpoch(), qint64(localSeconds(2024, 3, 31, 12)));
    // Parts out of range roll over.
    EXPECT_EQ(dateForYearMonthDayHourMinuteSecond(2024, 2, 30, 25, 0, 0).toSecsSinceEpoch(), qint64(localSeconds(2024, 3, 2, 1)));
}

TEST(ElapsedTime, TextsAndReadingBack)
{
    // With leading zeros the hours are always written. Without them they appear only when needed,
    // as in 3723.5 = 3600 + 120 + 3.5, and a zero with tenths shrinks to the seconds alone.
    const struct {
        double seconds;
        bool tenths;
        bool leadingZeros;
        const char* text;
    } rows[] = {
        {0, true, true, "00:00:00.0"},
        {0, true, false, "00.0"},
        {0, false, true, "00:00:00"},
        {0, false, false, "00:00"},
        {65.4, true, true, "00:01:05.4"},
        {65.4, true, false, "01:05.4"},
        {5, false, false, "00:05"},
        {-65, false, true, "-00:01:05"},
        {3723.5, true, false, "01:02:03.5"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(stringForElapsedTimeDurationTenthsLeadingZeros(row.seconds, row.tenths, row.leadingZeros),
                  QString::fromLatin1(row.text));
    }
    EXPECT_EQ(stringForElapsedTimeDuration(65.4), QStringLiteral("00:01:05.4"));
    EXPECT_EQ(stringForElapsedTimeDurationOmitHours(65.4, true), QStringLiteral("01:05.4"));

    // A field above 59 is cut to 59: "75" reads as 59 seconds and "75:10" as 59 * 60 + 10 = 3550.
    // A leading minus applies to the whole value.
    const struct {
        const char* text;
        double seconds;
    } readRows[] = {{"1:02:03", 3723}, {"75", 59}, {"75:10", 3550}, {"-1:00", -60}, {"", 0}};
    for (const auto& row : readRows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(elapsedTimeFromString(QString::fromLatin1(row.text)), row.seconds);
    }

    // Pairs of digits are split off from the right, at most two, so the hours keep whatever is
    // left: "12345678" becomes 1234:56:78.
    const struct {
        const char* in;
        const char* out;
    } colonRows[] = {{"123456", "12:34:56"}, {"12345", "1:23:45"}, {"12345678", "1234:56:78"}, {"12", "12"}, {"12:34", "12:34"}};
    for (const auto& row : colonRows)
        EXPECT_EQ(stringWithTimeColonsForString(QString::fromLatin1(row.in)), QString::fromLatin1(row.out));
}

TEST(ElapsedTime, VerbosePhrases)
{
    auto text = [](const char* key) { return NSLocalizedString(QString::fromLatin1(key)).toLower(); };
    EXPECT_EQ(verboseStringForElapsedTimeDuration(1), text("JustNow"));
    // Fractions are cut, not rounded: 42.7 gives 42, and 150 seconds, two and a half minutes, give
    // 2.
    EXPECT_EQ(verboseStringForElapsedTimeDuration(42.7), QStringLiteral("42 ") + text("SecondsAgo"));
    EXPECT_EQ(verboseStringForElapsedTimeDuration(60), text("MinuteAgo"));
    EXPECT_EQ(verboseStringForElapsedTimeDuration(150), QStringLiteral("2 ") + text("MinutesAgo"));
    EXPECT_EQ(verboseStringForElapsedTimeDuration(3600), text("HourAgo"));
    EXPECT_EQ(verboseStringForElapsedTimeDuration(7200), QStringLiteral("2 ") + text("HoursAgo"));
    EXPECT_EQ(verboseStringForElapsedTimeDuration(3 * 86400), QStringLiteral("3 ") + text("DaysAgo"));
    // If the lookup handed back the key itself, the checks above would still agree with each
    // other; this one shows that a real translation was found.
    EXPECT_NE(text("HoursAgo"), QStringLiteral("hoursago"));
}

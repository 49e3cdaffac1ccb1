#include "FCPXMLTime.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

FCPXMLTime time(qint64 numerator, qint64 denominator)
{
    return FCPXMLTime::fromRational(numerator, denominator).value();
}

} // namespace

TEST(FCPXMLTime, ParsesCleanTimeTextsExactly)
{
    struct Row {
        const char* text;
        qint64 numerator;
        qint64 denominator;
    };
    const Row rows[] = {
        {"1001/30000s", 1001, 30000},
        {"15015/360000s", 1001, 24000},
        {"200/5000s", 1, 25},
        {"3600s", 3600, 1},
        {"0s", 0, 1},
        {"1.5s", 3, 2},
        {"-1001/30000s", -1001, 30000},
        {"107807700/30000s", 359359, 100}, // 00:59:50:00 at 29.97
        {"5184000000/60000s", 86400, 1},
        {"9223372036854775807/1s", std::numeric_limits<qint64>::max(), 1},
        {"25", 25, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto parsed = FCPXMLTime::parse(QString::fromLatin1(row.text));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->numerator(), row.numerator);
        EXPECT_EQ(parsed->denominator(), row.denominator);
    }
}

TEST(FCPXMLTime, RefusesTextsThatAreNotTimes)
{
    for (const char* text : {"", "s", "/30000s", "1001/s", "1001/0s", "1001/-5s", "1/2/3s", "12abc", "1001/30000ss",
                             "1/2.5s", "99999999999999999999s", " 5s"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(FCPXMLTime::parse(QString::fromLatin1(text)).has_value());
    }
    EXPECT_FALSE(FCPXMLTime::fromRational(1, 0).has_value());
    EXPECT_FALSE(FCPXMLTime::fromRational(1, -30).has_value());
}

TEST(FCPXMLTime, ComparesByValueWithoutOverflow)
{
    EXPECT_EQ(time(15015, 360000), time(1001, 24000));
    EXPECT_EQ(time(100, 2500), time(1, 25));
    EXPECT_GT(time(1001, 30000), time(1, 30));
    EXPECT_LT(time(1001, 60000), time(1001, 30000));

    // Cross products of these exceed 64 bits.
    const qint64 big = std::numeric_limits<qint64>::max() - 1;
    EXPECT_LT(time(big - 1, big), time(big, big - 1));
    EXPECT_GT(time(big, 3), time(big - 1, 3));
    EXPECT_LT(time(-big, 7), FCPXMLTime());
}

TEST(FCPXMLTime, MultipliesAndDividesExactly)
{
    const FCPXMLTime frame = time(1001, 60000);
    // One day of frames at 59.94 lies far beyond 32 bits on the 1/60000 base.
    const auto day = frame.multipliedBy(5178816);
    ASSERT_TRUE(day.has_value());
    EXPECT_EQ(*day, time(5178816LL * 1001, 60000));
    EXPECT_EQ(day->dividedBy(frame), FCPXMLTime::fromSeconds(5178816));

    EXPECT_FALSE(frame.dividedBy(FCPXMLTime()).has_value());
    EXPECT_FALSE(FCPXMLTime::fromSeconds(std::numeric_limits<qint64>::max()).multipliedBy(2).has_value());
}

TEST(FCPXMLTime, WritesReducedTextAndGivenFractions)
{
    EXPECT_EQ(time(48048, 24000).toString(), QStringLiteral("1001/500s"));
    EXPECT_EQ(time(3600, 1).toString(), QStringLiteral("3600s"));
    EXPECT_EQ(FCPXMLTime().toString(), QStringLiteral("0s"));
    EXPECT_EQ(FCPXMLTime::fractionText(48048, 24000), QStringLiteral("48048/24000s"));
    EXPECT_EQ(FCPXMLTime::parse(time(1001, 30000).toString()), time(1001, 30000));
}

TEST(FCPXMLTime, ReadsLeadingNumbersLeniently)
{
    EXPECT_EQ(FCPXMLTime::leadingNumber(u"  12abc"), FCPXMLTime::fromSeconds(12));
    EXPECT_EQ(FCPXMLTime::leadingNumber(u"1.25x"), time(5, 4));
    EXPECT_EQ(FCPXMLTime::leadingNumber(u"-3"), FCPXMLTime::fromSeconds(-3));
    EXPECT_EQ(FCPXMLTime::leadingNumber(u"abc"), FCPXMLTime());
    EXPECT_EQ(FCPXMLTime::leadingNumber(u""), FCPXMLTime());
    EXPECT_EQ(FCPXMLTime::leadingInteger(u"1920x1080"), 1920);
    EXPECT_EQ(FCPXMLTime::leadingInteger(u"5184000000"), 5184000000LL);
    EXPECT_EQ(FCPXMLTime::leadingInteger(u"x"), 0);
}

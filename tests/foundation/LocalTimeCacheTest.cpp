// The local-time cache answers what Qt answers, to the second, in zones
// with clock changes of an hour, of half an hour, of a whole day, and with
// none; a scope sees the zone it was opened in and the next scope a new one.

#include "LocalTimeCache.h"
#include "ScopedZoneAndLocale.h"
#include "VellUtilsDates.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

struct ZoneCase {
    const char* tz;
    const char* ianaID; // for the transitions to probe around
};

std::ostream& operator<<(std::ostream& os, const ZoneCase& zone)
{
    return os << zone.tz;
}

const ZoneCase kZones[] = {
    {"Europe/Berlin", "Europe/Berlin"},
    {"America/New_York", "America/New_York"},
    {"Australia/Lord_Howe", "Australia/Lord_Howe"}, // half-hour changes
    {"Pacific/Apia", "Pacific/Apia"},               // 2011-12-30 never happened
    {"Asia/Kolkata", "Asia/Kolkata"},               // no changes
    {"CET-1CEST,M3.5.0,M10.5.0/3", "Europe/Berlin"}, // a rule rather than a zone file
};

// Moments at and around every transition of the years, and a plain stretch.
QList<qint64> probeMoments(const char* ianaID)
{
    QList<qint64> moments;
    const QTimeZone zone(ianaID);
    const QDateTime from(QDate(2010, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime to(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    for (const QTimeZone::OffsetData& transition : zone.transitions(from, to)) {
        const qint64 at = transition.atUtc.toSecsSinceEpoch();
        for (qint64 step = -26 * 3600; step <= 26 * 3600; step += 900)
            moments << at + step;
        for (const qint64 near : {-1, 0, 1})
            moments << at + near;
    }
    for (qint64 step = 0; step < 3 * 86400; step += 3599)
        moments << QDateTime(QDate(2024, 2, 10), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch() + step;
    // Far from the kept years: Qt's own rules.
    moments << -86400LL * 400 << 4102444800LL;
    return moments;
}

// Whether a clock time of a day names one moment only. A time that the
// clock shows twice (or skips) is resolved by the C library from what it
// was asked before, so Qt itself may answer either; the cache leaves such
// days to Qt and the comparison leaves those times out.
bool namesOneMoment(const QDate& date, int secondsOfDay, std::optional<qint64> answer)
{
    const qint64 length = date.addDays(1).startOfDay(Qt::LocalTime).toMSecsSinceEpoch()
                          - date.startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
    if (length == 86400 * 1000)
        return true;
    if (!answer)
        return false;
    const QTime clock = QTime::fromMSecsSinceStartOfDay(secondsOfDay * 1000);
    const auto shows = [&](qint64 msecs) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
        return local.date() == date && local.time() == clock;
    };
    const qint64 shift = std::abs(length - 86400 * 1000);
    return shows(*answer) && !shows(*answer - shift) && !shows(*answer + shift);
}

class LocalTimeCacheTest : public ::testing::TestWithParam<ZoneCase>
{
protected:
    ScopedZoneAndLocale m_zone{GetParam().tz, QStringLiteral("en_US")};
};

TEST_P(LocalTimeCacheTest, AnswersAsQtDoesAroundEveryClockChange)
{
    const QList<qint64> moments = probeMoments(GetParam().ianaID);
    ASSERT_GT(moments.size(), 50);

    // Qt's answers first, without a scope, then the same questions within one.
    struct Answers {
        QDate date;
        int secondsOfDay;
        std::optional<qint64> startOfDay;
        std::optional<qint64> nextStartOfDay;
        double midnight;
        double nextMidnight;
        QString gmtInfo;
        std::optional<double> nextDayAt0230;
        std::optional<qint64> atQuarterHours[96];
    };
    const auto answersFor = [](qint64 moment) {
        Answers a;
        const LocalTimeCache::LocalMoment local = LocalTimeCache::localMomentOf(moment);
        a.date = local.date;
        a.secondsOfDay = local.secondsOfDay;
        a.startOfDay = LocalTimeCache::startOfLocalDayMSecs(local.date);
        a.nextStartOfDay = LocalTimeCache::startOfLocalDayMSecs(local.date.addDays(1));
        a.midnight = VellUtils::localMidnightForDateDouble(double(moment) + 0.25);
        a.nextMidnight = VellUtils::nextLocalMidnightForDateDouble(double(moment) + 0.25);
        a.gmtInfo = LocalTimeCache::gmtInfoAt(moment * 1000 + 250);
        a.nextDayAt0230 = VellUtils::secondsForLocalDaySecondsOfDay(local.date, 86400 + 9000);
        for (int quarter = 0; quarter < 96; ++quarter)
            a.atQuarterHours[quarter] = LocalTimeCache::momentOfLocalTime(local.date, quarter * 900 + 7);
        return a;
    };

    std::vector<Answers> expected;
    for (const qint64 moment : moments) {
        expected.push_back(answersFor(moment));
        // What the callers did before the cache: ask Qt directly.
        const QDateTime local = QDateTime::fromSecsSinceEpoch(moment, Qt::LocalTime);
        ASSERT_EQ(expected.back().date, local.date());
        ASSERT_EQ(expected.back().secondsOfDay, local.time().msecsSinceStartOfDay() / 1000);
        const QDateTime rolledOver = VellUtils::dateForYearMonthDayHourMinuteSecond(
            local.date().year(), local.date().month(), local.date().day(), 0, 0, 86400 + 9000);
        ASSERT_EQ(expected.back().nextDayAt0230.has_value(), rolledOver.isValid());
        if (rolledOver.isValid()) {
            ASSERT_EQ(*expected.back().nextDayAt0230, double(rolledOver.toSecsSinceEpoch()));
        }
    }

    const LocalTimeCache::Scope scope;
    ASSERT_TRUE(LocalTimeCache::isActive());
    for (size_t i = 0; i < expected.size(); ++i) {
        const qint64 moment = moments.at(qsizetype(i));
        SCOPED_TRACE(QDateTime::fromSecsSinceEpoch(moment, QTimeZone::utc()).toString(Qt::ISODate).toStdString());
        const Answers got = answersFor(moment);
        const Answers& want = expected[i];
        EXPECT_EQ(got.date, want.date);
        EXPECT_EQ(got.secondsOfDay, want.secondsOfDay);
        EXPECT_EQ(got.startOfDay, want.startOfDay);
        EXPECT_EQ(got.nextStartOfDay, want.nextStartOfDay);
        EXPECT_EQ(got.midnight, want.midnight);
        EXPECT_EQ(got.nextMidnight, want.nextMidnight);
        EXPECT_EQ(got.gmtInfo, want.gmtInfo);
        const auto msecsOf = [](std::optional<double> seconds) {
            return seconds ? std::optional<qint64>(qint64(*seconds) * 1000) : std::nullopt;
        };
        if (namesOneMoment(want.date.addDays(1), 9000, msecsOf(want.nextDayAt0230))) {
            EXPECT_EQ(got.nextDayAt0230, want.nextDayAt0230);
        }
        for (int quarter = 0; quarter < 96; ++quarter) {
            if (namesOneMoment(want.date, quarter * 900 + 7, want.atQuarterHours[quarter])) {
                ASSERT_EQ(got.atQuarterHours[quarter], want.atQuarterHours[quarter]) << "quarter " << quarter;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, LocalTimeCacheTest, ::testing::ValuesIn(kZones));

TEST(LocalTimeCacheScopeTest, EachScopeSeesTheZoneItWasOpenedIn)
{
    ScopedZoneAndLocale zone("Europe/Berlin", QStringLiteral("en_US"));
    const qint64 noon = QDateTime(QDate(2024, 7, 1), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
    {
        const LocalTimeCache::Scope outer;
        EXPECT_EQ(LocalTimeCache::localMomentOf(noon).secondsOfDay, 14 * 3600);
        {
            const LocalTimeCache::Scope inner;
            EXPECT_EQ(LocalTimeCache::gmtInfoAt(noon * 1000), QStringLiteral("7200,DST"));
        }
        EXPECT_TRUE(LocalTimeCache::isActive());
    }
    EXPECT_FALSE(LocalTimeCache::isActive());

    ScopedZoneAndLocale::useZone("America/New_York");
    EXPECT_EQ(LocalTimeCache::localMomentOf(noon).secondsOfDay, 8 * 3600);
    const LocalTimeCache::Scope next;
    EXPECT_EQ(LocalTimeCache::localMomentOf(noon).secondsOfDay, 8 * 3600);
    EXPECT_EQ(LocalTimeCache::gmtInfoAt(noon * 1000), QStringLiteral("-14400,DST"));
    EXPECT_EQ(VellUtils::localMidnightForDateDouble(double(noon)),
              double(QDate(2024, 7, 1).startOfDay(Qt::LocalTime).toSecsSinceEpoch()));
}

} // namespace

#include "LocalTimeCache.h"

#include <QDateTime>
#include <QHash>
#include <QTime>
#include <QTimeZone>

namespace LocalTimeCache {

namespace {

constexpr qint64 kSecondsPerDay = 86400;
constexpr qint64 kMSecsPerDay = kSecondsPerDay * 1000;
// Days are kept only well inside the range in which Qt converts through the
// C library's zone data; earlier and later moments keep Qt's own rules.
constexpr qint64 kFirstKeptSecond = 31536000;   // 1971-01-01
constexpr qint64 kEndOfKeptSeconds = 2145916800; // 2038-01-01
const qint64 kJulianDayOf1970 = QDate(1970, 1, 1).toJulianDay();

qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// What Qt answers, asked each time.
LocalMoment localMomentFromQt(qint64 seconds)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    return {local.date(), local.time().msecsSinceStartOfDay() / 1000};
}

std::optional<qint64> startOfDayFromQt(const QDate& date)
{
    const QDateTime start = date.startOfDay(Qt::LocalTime);
    if (!start.isValid())
        return std::nullopt;
    return start.toMSecsSinceEpoch();
}

std::optional<qint64> momentFromQt(const QDate& date, int secondsOfDay)
{
    const QDateTime moment(date, QTime::fromMSecsSinceStartOfDay(secondsOfDay * 1000), Qt::LocalTime);
    if (!moment.isValid())
        return std::nullopt;
    return moment.toMSecsSinceEpoch();
}

QString gmtInfoFromZone(const QTimeZone& zone, qint64 msecs)
{
    // The offset depends on the moment only, not on how it is expressed.
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
    QString info = QString::number(zone.offsetFromUtc(moment));
    if (zone.isDaylightTime(moment))
        info += QStringLiteral(",DST");
    return info;
}

bool isLocalClock(const QDateTime& local, const QDate& date, const QTime& time)
{
    return local.date() == date && local.time() == time;
}

struct Day {
    std::optional<qint64> startMSecs;
    // The clock runs from 00:00:00 to 23:59:59 in 86400 seconds without a
    // change of offset, so a moment of the day is its midnight plus its clock.
    bool plain = false;
    QString gmtInfo; // of the whole day, once asked
};

struct State {
    int depth = 0;
    QHash<qint64, Day> days; // by Julian day
    // The offset of the day met last, to guess the day of the next moment.
    qint64 lastOffsetSeconds = 0;
    std::optional<QTimeZone> zone;

    const QTimeZone& systemZone()
    {
        if (!zone)
            zone = QTimeZone::systemTimeZone();
        return *zone;
    }

    const Day& dayFor(const QDate& date)
    {
        const qint64 julian = date.toJulianDay();
        const auto known = days.constFind(julian);
        if (known != days.cend())
            return *known;
        Day day;
        day.startMSecs = startOfDayFromQt(date);
        day.plain = isPlain(date, day.startMSecs);
        return *days.insert(julian, day);
    }

    bool isPlain(const QDate& date, const std::optional<qint64>& start)
    {
        if (!start || *start % 1000 != 0 || *start < kFirstKeptSecond * 1000
            || *start >= kEndOfKeptSeconds * 1000 - kMSecsPerDay)
            return false;
        const std::optional<qint64> end = startOfDayFromQt(date.addDays(1));
        if (!end || *end - *start != kMSecsPerDay)
            return false;
        const auto localAt = [](qint64 msecs) { return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime); };
        if (!isLocalClock(localAt(*start), date, QTime(0, 0)) || !isLocalClock(localAt(*start + kMSecsPerDay / 2), date, QTime(12, 0))
            || !isLocalClock(localAt(*end - 1000), date, QTime(23, 59, 59)))
            return false;
        // The zone's own transitions: none may fall inside the day.
        const QTimeZone& system = systemZone();
        if (system.isValid()) {
            const QTimeZone::OffsetData next =
                system.nextTransition(QDateTime::fromMSecsSinceEpoch(*start - 1, QTimeZone::utc()));
            if (next.atUtc.isValid() && next.atUtc.toMSecsSinceEpoch() < *end)
                return false;
        }
        return true;
    }

    // The plain day holding the moment, or nothing.
    std::optional<std::pair<QDate, const Day*>> plainDayOf(qint64 seconds)
    {
        if (seconds < kFirstKeptSecond || seconds >= kEndOfKeptSeconds)
            return std::nullopt;
        const QDate date = QDate::fromJulianDay(kJulianDayOf1970 + floorDiv(seconds + lastOffsetSeconds, kSecondsPerDay));
        const Day& day = dayFor(date);
        if (day.plain && seconds * 1000 >= *day.startMSecs && seconds * 1000 < *day.startMSecs + kMSecsPerDay)
            return std::pair{date, &day};
        return std::nullopt;
    }

    // Learns the offset of the moment's day from Qt's answer for it.
    void learnFrom(const LocalMoment& moment)
    {
        if (!moment.date.isValid())
            return;
        const Day& day = dayFor(moment.date);
        if (day.plain)
            lastOffsetSeconds = (moment.date.toJulianDay() - kJulianDayOf1970) * kSecondsPerDay - *day.startMSecs / 1000;
    }
};

thread_local State t_state;

} // namespace

Scope::Scope()
{
    ++t_state.depth;
}

Scope::~Scope()
{
    if (--t_state.depth == 0) {
        t_state.days.clear();
        t_state.zone.reset();
        t_state.lastOffsetSeconds = 0;
    }
}

bool isActive()
{
    return t_state.depth > 0;
}

LocalMoment localMomentOf(qint64 secondsSince1970)
{
    if (!isActive())
        return localMomentFromQt(secondsSince1970);
    if (const auto plain = t_state.plainDayOf(secondsSince1970))
        return {plain->first, int(secondsSince1970 - *plain->second->startMSecs / 1000)};
    const LocalMoment moment = localMomentFromQt(secondsSince1970);
    t_state.learnFrom(moment);
    return moment;
}

std::optional<qint64> startOfLocalDayMSecs(const QDate& date)
{
    if (!isActive() || !date.isValid())
        return startOfDayFromQt(date);
    return t_state.dayFor(date).startMSecs;
}

std::optional<qint64> momentOfLocalTime(const QDate& date, int secondsOfDay)
{
    if (isActive() && date.isValid() && secondsOfDay >= 0 && secondsOfDay < kSecondsPerDay) {
        const Day& day = t_state.dayFor(date);
        if (day.plain)
            return *day.startMSecs + qint64(secondsOfDay) * 1000;
    }
    return momentFromQt(date, secondsOfDay);
}

QString gmtInfoAt(qint64 msecsSince1970)
{
    if (!isActive())
        return gmtInfoFromZone(QTimeZone::systemTimeZone(), msecsSince1970);
    const qint64 seconds = floorDiv(msecsSince1970, 1000);
    auto plain = t_state.plainDayOf(seconds);
    if (!plain) {
        t_state.learnFrom(localMomentFromQt(seconds));
        plain = t_state.plainDayOf(seconds);
    }
    if (!plain)
        return gmtInfoFromZone(t_state.systemZone(), msecsSince1970);
    Day& day = t_state.days[plain->first.toJulianDay()];
    if (day.gmtInfo.isEmpty())
        day.gmtInfo = gmtInfoFromZone(t_state.systemZone(), msecsSince1970);
    return day.gmtInfo;
}

} // namespace LocalTimeCache

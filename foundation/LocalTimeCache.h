#pragma once

// Conversions between moments (seconds since 1970) and the local calendar
// that remember what they learnt of the time zone while a scope lives.
//
// Every local-time conversion through Qt asks the C library to read the
// zone again, which costs a file-system look-up each time; an export makes
// several per clip. While a LocalTimeCache::Scope lives on a thread (an
// export, a rebuild), the local days met are kept: a day whose clock runs
// 86400 seconds without a change is answered by arithmetic from its
// midnight, and every other day (the day of a clock change, a moment
// outside 1971..2037) is asked of Qt as before. The answers are Qt's, to
// the second. Outside a scope every call asks Qt, so a change of the
// system's zone shows at once; inside one the zone is taken as it was when
// each day was first met.

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace LocalTimeCache {

// Nests; the days are forgotten when the outermost scope of the thread ends.
class Scope
{
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

bool isActive();

// The local day and its clock (seconds since its midnight) at a moment.
struct LocalMoment {
    QDate date;
    int secondsOfDay = 0;
};
LocalMoment localMomentOf(qint64 secondsSince1970);

// Milliseconds since 1970 of the day's first moment
// (QDate::startOfDay(Qt::LocalTime)); nothing when Qt finds none.
std::optional<qint64> startOfLocalDayMSecs(const QDate& date);

// The moment at the clock time of a day (0 <= secondsOfDay < 86400), as
// QDateTime(date, time, Qt::LocalTime) gives it; nothing when that is
// invalid.
std::optional<qint64> momentOfLocalTime(const QDate& date, int secondsOfDay);

// The system zone's offset from UTC in seconds, with ",DST" while daylight
// saving time is in effect, at a moment (QTimeZone::systemTimeZone()).
QString gmtInfoAt(qint64 msecsSince1970);

} // namespace LocalTimeCache

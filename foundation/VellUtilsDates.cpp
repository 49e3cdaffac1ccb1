/*
 * Converts between moments, held as double seconds since 1970, and local calendar days, display
 * texts and typed texts. Formatting and parsing work on a private copy of the application's shared
 * formatter, so the styles set for one call do not leak into the next. Day boundaries come from
 * LocalTimeCache while it is active and from Qt otherwise. Several formatting functions read 0 as
 * "now", while the parsing and day-boundary functions return 0 for input they cannot use. The
 * elapsed-time functions near the end need neither formatter nor calendar.
 */
#include "VellUtilsDates.h"

#include "AppServices.h"
#include "DateDetector.h"
#include "DateIntervalFormatter.h"
#include "LocalTimeCache.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "VellUtilsText.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <optional>

namespace VellUtils {

namespace {

using Style = DateFormatter::Style;

constexpr double kSecondsPerDay = 86400.0;
const QString kInternetDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// Used both to write and to read the short day text; the two sides must keep the same template, or
// the text of one cannot be parsed by the other.
const QString kDayTemplate = QStringLiteral("yy MM dd");

// A copy of the shared formatter, which the caller configures for one use;
// nothing when the application has none yet.
std::optional<DateFormatter> formatterForOneUse()
{
    const DateFormatter* shared = dateFormatter();
    if (!shared)
        return std::nullopt;
    return *shared;
}

double nowSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// Rounds down to the millisecond, so that moments before 1970 move earlier, just as later ones do.
QDateTime dateTimeForSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(seconds * 1000.0)), Qt::LocalTime);
}

// The local day of a date double, through the local-time cache.
QDate localDateForSeconds(double seconds)
{
    const qint64 msecs = qint64(std::floor(seconds * 1000.0));
    // Integer division truncates toward zero, so a negative remainder takes one second more off.
    // For -0.5 seconds, msecs is -500, the quotient is 0 and the result is -1, the second that
    // contains the moment.
    const qint64 whole = msecs / 1000 - (msecs % 1000 < 0 ? 1 : 0);
    return LocalTimeCache::localMomentOf(whole).date;
}

// The day's first moment, or nothing for the caller to ask Qt itself.
std::optional<double> startOfLocalDaySeconds(const QDate& date)
{
    const std::optional<qint64> start = LocalTimeCache::startOfLocalDayMSecs(date);
    if (!start)
        return std::nullopt;
    return double(*start) / 1000.0;
}

double secondsForDateTime(const QDateTime& dateTime)
{
    return double(dateTime.toMSecsSinceEpoch()) / 1000.0;
}

// Rejects NaN and infinity as well. The limit also keeps seconds * 1000 well inside qint64, which
// the casts to milliseconds rely on.
bool isUsableDateDouble(double seconds)
{
    // Beyond a few thousand years the calendar arithmetic has no meaning.
    return std::isfinite(seconds) && std::fabs(seconds) < 1.0e11;
}

// The width is a minimum: 7 with width 2 gives "07", while 100 stays "100". The number is rounded
// to the given decimals, not cut off.
QString paddedNumber(double value, int width, int decimals)
{
    return QString::number(value, 'f', decimals).rightJustified(width, QLatin1Char('0'));
}

} // namespace

// May be null before the application has a formatter, and changes made through the pointer affect
// the shared object; functions here take a copy through formatterForOneUse instead.
DateFormatter* dateFormatter()
{
    return ::myApp()->dateFormatter();
}

DateIntervalFormatter* dateRangeFormatter()
{
    return ::myApp()->dateRangeFormatter();
}

// Returns an invalid QDateTime both when there is no formatter and when the text does not match
// the format.
QDateTime dateForInternetDateStr(const QString& text)
{
    std::optional<DateFormatter> formatter = formatterForOneUse();
    if (!formatter)
        return QDateTime();
    formatter->setDateFormat(kInternetDateFormat);
    const std::optional<double> seconds = formatter->dateFromString(text);
    if (!seconds)
        return QDateTime();
    return dateTimeForSeconds(*seconds);
}

// A result of 0 stands for failure, but is also the value of the first moment of 1970 UTC.
double timeIntervalForInternetDateStr(const QString& text)
{
    const QDateTime date = dateForInternetDateStr(text);
    return date.isValid() ? secondsForDateTime(date) : 0;
}

// Uses the first date found in the text and falls back to the current moment, so a caller cannot
// tell unreadable text from a text that means now.
QDateTime dateForUnformattedString(const QString& text)
{
    if (!text.isEmpty()) {
        const std::optional<DateDetector::Match> match = DateDetector::firstMatch(text);
        if (match)
            return dateTimeForSeconds(match->secondsSince1970);
    }
    return QDateTime::currentDateTime();
}

// Recognizes seconds counted from 2001 by the early year they give when read as seconds since
// 1970. For example, 300000000 reads as 1979, so the offset is added and the result falls in 2010.
// Zero is judged by the current year and so comes back as 0, keeping its meaning of "now"; NaN,
// infinite and huge values are returned unchanged.
double sanityCheckedTimeInterval(double dateDouble)
{
    if (!isUsableDateDouble(dateDouble))
        return dateDouble;
    const double seconds = dateDouble == 0 ? nowSeconds() : dateDouble;
    const int year = dateTimeForSeconds(seconds).date().year();
    if (year <= 2007)
        return dateDouble + kSecondsFrom1970To2001;
    return dateDouble;
}

QString stringFromDateDoubleFormatString(double dateDouble, const QString& format)
{
    std::optional<DateFormatter> formatter = formatterForOneUse();
    if (!formatter) {
        VELL_LOG(QStringLiteral("theDateFormatter is nil"));
        return QString();
    }
    formatter->setDateFormat(format);
    const QString text = formatter->stringFromDate(dateDouble == 0 ? nowSeconds() : dateDouble);
    if (text.isEmpty())
        VELL_LOG(QStringLiteral("theDate is nil"));
    return text;
}

// When both styles are wanted, date and time are formatted separately and joined with ", ", so the
// separator does not depend on the locale. That is also the separator stringForDateStrTimeStr
// looks for.
QString stringFromDateDoubleDateFormatTimeFormat(double dateDouble, Style dateStyle, Style timeStyle)
{
    std::optional<DateFormatter> formatter = formatterForOneUse();
    if (!formatter)
        return QString();
    const double seconds = dateDouble == 0 ? nowSeconds() : dateDouble;
    formatter->setDateStyle(dateStyle);
    if (dateStyle != Style::None && timeStyle != Style::None) {
        formatter->setTimeStyle(Style::None);
        const QString datePart = formatter->stringFromDate(seconds);
        // The date style must be switched off before the second call, or the time part would
        // contain the date again.
        formatter->setDateStyle(Style::None);
        formatter->setTimeStyle(timeStyle);
        const QString timePart = formatter->stringFromDate(seconds);
        if (datePart.isEmpty() || timePart.isEmpty())
            return QString();
        return datePart + QStringLiteral(", ") + timePart;
    }
    formatter->setTimeStyle(timeStyle);
    return formatter->stringFromDate(seconds);
}

// The name "unix" selects a fixed year-month-day pattern; names other than "medium" and "long"
// fall back to the short style.
QString stringFromDateDoubleUserFormatString(double dateDouble, const QString& dateFormatName)
{
    if (dateFormatName == QLatin1String("unix"))
        return stringFromDateDoubleFormatString(dateDouble, QStringLiteral("yyyy-MM-dd"));
    Style style = Style::Short;
    if (dateFormatName == QLatin1String("medium"))
        style = Style::Medium;
    else if (dateFormatName == QLatin1String("long"))
        style = Style::Long;
    return stringFromDateDoubleDateFormatTimeFormat(dateDouble, style, Style::None);
}

// Unlike the formatting functions above, this one does not turn 0 into the current moment: 0 is
// formatted as the day of 1970 it stands for.
QString shortStringWithLeadingZeroesFromDateDouble(double dateDouble)
{
    std::optional<DateFormatter> formatter = formatterForOneUse();
    if (!formatter)
        return QString();
    formatter->setDateFormat(DateFormatter::dateFormatFromTemplate(kDayTemplate, formatter->localeName()));
    return formatter->stringFromDate(dateDouble);
}

// Reverses shortStringWithLeadingZeroesFromDateDouble, ignoring surrounding blanks. The parsed
// moment is moved to local midnight, so the result does not depend on the time of day the parser
// fills in.
double morningSecondsForShortStringWithLeadingZeroes(const QString& dayText)
{
    std::optional<DateFormatter> formatter = formatterForOneUse();
    if (!formatter || dayText.trimmed().isEmpty())
        return 0;
    formatter->setDateFormat(DateFormatter::dateFormatFromTemplate(kDayTemplate, formatter->localeName()));
    const std::optional<double> seconds = formatter->dateFromString(dayText.trimmed());
    if (!seconds)
        return 0;
    return localMidnightForDateDouble(*seconds);
}

// If the cache has no answer for the day, control falls through to Qt. The result is the day's
// first existing moment, which can be later than 00:00 where a clock change skips midnight.
double localMidnightForDateDouble(double dateDouble)
{
    if (!isUsableDateDouble(dateDouble))
        return 0;
    if (LocalTimeCache::isActive()) {
        if (const std::optional<double> start = startOfLocalDaySeconds(localDateForSeconds(dateDouble)))
            return *start;
    }
    return secondsForDateTime(dateTimeForSeconds(dateDouble).date().startOfDay(Qt::LocalTime));
}

// Steps the calendar date and then asks for its start. Adding 86400 seconds instead would miss the
// boundary on days that a clock change makes 23 or 25 hours long.
double nextLocalMidnightForDateDouble(double dateDouble)
{
    if (!isUsableDateDouble(dateDouble))
        return 0;
    if (LocalTimeCache::isActive()) {
        if (const std::optional<double> start = startOfLocalDaySeconds(localDateForSeconds(dateDouble).addDays(1)))
            return *start;
    }
    return secondsForDateTime(dateTimeForSeconds(dateDouble).date().addDays(1).startOfDay(Qt::LocalTime));
}

// Measures time elapsed since the day began, which differs from the clock reading after a clock
// change: with one hour skipped in the night, 12:00 gives 39600 and not 43200.
double secondsOfDayForDateDouble(double dateDouble)
{
    if (!isUsableDateDouble(dateDouble))
        return 0;
    return dateDouble - localMidnightForDateDouble(dateDouble);
}

// Returns a null string when the formatter is missing or either end is invalid. Only a copy of the
// shared formatter is given the styles.
QString stringForStartDateEndDateTimeStyle(const QDateTime& start, const QDateTime& end, Style timeStyle)
{
    const DateIntervalFormatter* shared = dateRangeFormatter();
    if (!shared || !start.isValid() || !end.isValid())
        return QString();
    DateIntervalFormatter formatter = *shared;
    formatter.setDateStyle(Style::Short);
    formatter.setTimeStyle(timeStyle);
    return formatter.stringFromDateToDate(secondsForDateTime(start), secondsForDateTime(end));
}

// A year of 0 or less means today, and month and day are then ignored. The time parts may also run
// past a day in either direction.
QDateTime dateForYearMonthDayHourMinuteSecond(int year, int month, int day, int hour, int minute, int second)
{
    QDate date = QDate::currentDate();
    if (year > 0) {
        // Out-of-range parts roll over, as calendar components do.
        date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    }
    const qint64 secondsOfDay = qint64(hour) * 3600 + qint64(minute) * 60 + second;
    // Divides rounding down, so that rest always lies between 0 and 86399 as QTime requires. Hour
    // 25 is 90000 seconds, giving one day and 3600; -1 second gives -1 day and 86399, which is
    // 23:59:59 of the day before.
    const qint64 days = secondsOfDay >= 0 ? secondsOfDay / 86400 : -((-secondsOfDay + 86399) / 86400);
    const qint64 rest = secondsOfDay - days * 86400;
    return QDateTime(date.addDays(days), QTime::fromMSecsSinceStartOfDay(int(rest * 1000)), Qt::LocalTime);
}

// Splits the seconds into days and rest as dateForYearMonthDayHourMinuteSecond does, but takes the
// moment from the cache and returns nothing when the cache has none.
std::optional<double> secondsForLocalDaySecondsOfDay(const QDate& day, qint64 secondsOfDay)
{
    const qint64 days = secondsOfDay >= 0 ? secondsOfDay / 86400 : -((-secondsOfDay + 86399) / 86400);
    const qint64 rest = secondsOfDay - days * 86400;
    const std::optional<qint64> msecs = LocalTimeCache::momentOfLocalTime(day.addDays(days), int(rest));
    if (!msecs)
        return std::nullopt;
    return double(*msecs / 1000);
}

QDateTime dateForHourMinute(int hour, int minute)
{
    return dateForYearMonthDayHourMinuteSecond(0, 0, 0, hour, minute, 0);
}

// A time text that already contains ", " is taken to include its own date and is returned as it
// is, without dateText.
QString stringForDateStrTimeStr(const QString& dateText, const QString& timeText)
{
    if (timeText.isEmpty())
        return QString();
    if (timeText.contains(QStringLiteral(", ")))
        return timeText;
    return dateText + QStringLiteral(", ") + timeText;
}

// Joins the two texts, reads the result as a date and formats it again in the short styles. If no
// date is recognized, the text shows the current moment, because dateForUnformattedString falls
// back to it.
QString stringForScriptCallTimeStrShootDateStr(const QString& callTime, const QString& shootDate)
{
    if (callTime.isEmpty())
        return QString();
    const QDateTime date = dateForUnformattedString(stringForDateStrTimeStr(shootDate, callTime));
    const double seconds = secondsForDateTime(date);
    return stringForDateStrTimeStr(stringFromDateDoubleDateFormatTimeFormat(seconds, Style::Short, Style::None),
                                   stringFromDateDoubleDateFormatTimeFormat(seconds, Style::None, Style::Short));
}

QString revisionStringBySubstitutingDateInDateFormat(const QString& text, const QString& dateFormatName)
{
    if (text.isNull())
        return QString();
    // The search is case-sensitive, and text with neither word returns early without formatting a
    // date.
    if (!text.contains(QLatin1String("Today")) && !text.contains(QLatin1String("Date")))
        return text;
    const QString today = stringFromDateDoubleUserFormatString(0, dateFormatName);
    QString out = text;
    out.replace(QLatin1String("Today"), today);
    out.replace(QLatin1String("Date"), today);
    return out;
}

// Builds the full hh:mm:ss form first and shortens it afterwards. Zero has fixed texts that match
// what the shortening leaves, and NaN or infinity gives a null string.
QString stringForElapsedTimeDurationTenthsLeadingZeros(double seconds, bool tenths, bool leadingZeros)
{
    if (seconds == 0) {
        if (tenths)
            return leadingZeros ? QStringLiteral("00:00:00.0") : QStringLiteral("00.0");
        return leadingZeros ? QStringLiteral("00:00:00") : QStringLiteral("00:00");
    }
    if (!std::isfinite(seconds))
        return QString();
    const double a = std::fabs(seconds);
    const double hours = std::trunc(a / 3600);
    const double minutes = std::min(std::fmod(std::trunc(a / 60), 60.0), 59.0);
    // The cap keeps rounding from printing 60: 59.7 seconds without tenths would otherwise round
    // up to "60". With tenths, everything from 59 up shows as "59.0".
    const double secs = std::min(std::fmod(a, 60.0), 59.0);
    QString text = paddedNumber(hours, 2, 0) + QLatin1Char(':') + paddedNumber(minutes, 2, 0) + QLatin1Char(':')
        + (tenths ? paddedNumber(secs, 4, 1) : paddedNumber(secs, 2, 0));
    if (!leadingZeros) {
        // Stops at "ss.t" with tenths and at "mm:ss" without. Five seconds go from "00:00:05.0"
        // through "00:05.0" to "05.0", or from "00:00:05" to "00:05".
        const qsizetype shortest = tenths ? 4 : 5;
        while (text.startsWith(QLatin1String("00:")) && text.size() > shortest)
            text.remove(0, 3);
    }
    // The sign is added last because the loop above looks for "00:" at the very start.
    if (seconds < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString stringForElapsedTimeDuration(double seconds)
{
    return stringForElapsedTimeDurationTenthsLeadingZeros(seconds, true, true);
}

QString stringForElapsedTimeDurationOmitHours(double seconds, bool omitHours)
{
    QString text = stringForElapsedTimeDuration(seconds);
    if (omitHours && text.startsWith(QLatin1String("00:")))
        text.remove(0, 3);
    return text;
}

// Amounts are cut to whole units: 119 seconds is still one minute. Negative values count as just
// now, while NaN and positive infinity match no branch and give an empty text.
QString verboseStringForElapsedTimeDuration(double seconds)
{
    // For a count of one the localized text stands alone, so it must express the "one" itself;
    // larger counts get the number in front.
    auto phrase = [](qint64 count, const char* oneKey, const char* manyKey) {
        if (count == 1)
            return NSLocalizedString(QString::fromLatin1(oneKey));
        return QString::number(count) + QLatin1Char(' ') + NSLocalizedString(QString::fromLatin1(manyKey));
    };
    QString text;
    if (seconds < 2)
        text = NSLocalizedString(QStringLiteral("JustNow"));
    else if (seconds < 60)
        text = QString::number(qint64(seconds)) + QLatin1Char(' ') + NSLocalizedString(QStringLiteral("SecondsAgo"));
    else if (seconds < 3600)
        text = phrase(qint64(seconds / 60), "MinuteAgo", "MinutesAgo");
    else if (seconds < kSecondsPerDay)
        text = phrase(qint64(seconds / 3600), "HourAgo", "HoursAgo");
    else if (std::isfinite(seconds))
        text = phrase(qint64(seconds / kSecondsPerDay), "DayAgo", "DaysAgo");
    return text.toLower();
}

// Reads the parts from the right, so "1:02:03" is 3 + 120 + 3600 = 3723 seconds. Seconds and
// minutes are capped at 59 each, which makes "1:75" count as 119, while hours have no cap. A
// leading minus applies to the whole sum.
double elapsedTimeFromString(const QString& text)
{
    QString rest = text;
    const bool negative = rest.startsWith(QLatin1Char('-'));
    if (negative)
        rest.remove(0, 1);
    const QStringList parts = rest.split(QLatin1Char(':'));
    double total = std::min(doubleValue(parts.last()), 59.0);
    if (parts.size() >= 2) {
        const double minutes = doubleValue(parts.at(parts.size() - 2));
        total += std::min(minutes, 59.0) * 60;
    }
    if (parts.size() >= 3)
        total += doubleValue(parts.first()) * 3600;
    return negative ? -total : total;
}

// Drops existing colons and sets them anew from the right, so the text can be passed through again
// after each typed digit. "123" becomes "1:23" and "12345" becomes "1:23:45".
QString stringWithTimeColonsForString(const QString& text)
{
    QString digits = text;
    digits.remove(QLatin1Char(':'));
    if (digits.size() < 3)
        return digits;
    qsizetype at = digits.size() - 2;
    // At most two colons are inserted, so extra digits stay in the hours: "1234567" becomes
    // "123:45:67". The test at > 0 avoids a leading colon for "1234".
    for (int colons = 0; colons < 2 && at > 0; ++colons, at -= 2)
        digits.insert(at, QLatin1Char(':'));
    return digits;
}

} // namespace VellUtils

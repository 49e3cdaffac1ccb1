#pragma once

// Dates and times: formatting date doubles (seconds since 1970) by pattern,
// by style and by the user's report date setting; the day text of the log
// lists; local midnights; the repair of values stored in the older
// 2001-based form; dates read from fixed and from free text; elapsed times.
//
// The application delegate holds one shared DateFormatter (its locale and
// time zone are the user's). Every operation here works on its own copy of
// it, configured for that use, so one caller's format never reaches another
// caller's result. Without a shared formatter (before start-up makes one)
// the formatting operations answer the empty text.
//
// A day runs from one local midnight to the next, taken from the calendar:
// 23 or 25 hours across a clock change. Never add 86400 to get there.

#include "DateFormatter.h"

#include <QDateTime>
#include <QString>

#include <optional>

class DateIntervalFormatter;

namespace VellUtils {

// The application delegate's shared formatters (myApp() reaches the delegate).
DateFormatter* dateFormatter();
DateIntervalFormatter* dateRangeFormatter();

// "yyyy-MM-dd HH:mm:ss" in local time; invalid / 0 when it does not parse.
QDateTime dateForInternetDateStr(const QString& text);
double timeIntervalForInternetDateStr(const QString& text);

// The first date found in free text, else now.
QDateTime dateForUnformattedString(const QString& text);

// A value whose year reads 2007 or earlier was stored as seconds since 2001.
double sanityCheckedTimeInterval(double dateDouble);
inline constexpr double kSecondsFrom1970To2001 = 978307200.0;

// 0 means now for these two.
QString stringFromDateDoubleFormatString(double dateDouble, const QString& format);
QString stringFromDateDoubleDateFormatTimeFormat(double dateDouble, DateFormatter::Style dateStyle,
                                                 DateFormatter::Style timeStyle);
// "unix", "medium", "long", anything else short.
QString stringFromDateDoubleUserFormatString(double dateDouble, const QString& dateFormatName);

// The day text of the log lists, from the template "yy MM dd" (0 is 1970).
QString shortStringWithLeadingZeroesFromDateDouble(double dateDouble);
// The local midnight of the day a day text names; 0 when it names none.
double morningSecondsForShortStringWithLeadingZeroes(const QString& dayText);

// Local midnight of the day of a date double, and the midnight that ends it.
double localMidnightForDateDouble(double dateDouble);
double nextLocalMidnightForDateDouble(double dateDouble);
// Real seconds elapsed since the local midnight of that day.
double secondsOfDayForDateDouble(double dateDouble);

QString stringForStartDateEndDateTimeStyle(const QDateTime& start, const QDateTime& end, DateFormatter::Style timeStyle);

QDateTime dateForYearMonthDayHourMinuteSecond(int year, int month, int day, int hour, int minute, int second);
// The moment a day's clock shows seconds after its midnight, whole
// seconds since 1970 (seconds beyond the day roll over into the next days,
// as dateForYearMonthDayHourMinuteSecond does); nothing when that clock
// time is invalid.
std::optional<double> secondsForLocalDaySecondsOfDay(const QDate& day, qint64 secondsOfDay);
QDateTime dateForHourMinute(int hour, int minute);

QString stringForDateStrTimeStr(const QString& dateText, const QString& timeText);
QString stringForScriptCallTimeStrShootDateStr(const QString& callTime, const QString& shootDate);
QString revisionStringBySubstitutingDateInDateFormat(const QString& text, const QString& dateFormatName);

QString stringForElapsedTimeDurationTenthsLeadingZeros(double seconds, bool tenths, bool leadingZeros);
QString stringForElapsedTimeDuration(double seconds);
QString stringForElapsedTimeDurationOmitHours(double seconds, bool omitHours);
QString verboseStringForElapsedTimeDuration(double seconds);
double elapsedTimeFromString(const QString& text);
QString stringWithTimeColonsForString(const QString& text);

} // namespace VellUtils

/*
 * Searches a text with ISO, numeric and written-month patterns, keeps the leftmost valid date and
 * then reads a time that directly follows it. firstMatch passes one Candidate through the three
 * find functions, which hand every hit to consider; readTime then continues from the end of the
 * winner. The month names, patterns and field order of a locale come from formsFor, which builds
 * them once and keeps them in a process-wide cache behind a mutex.
 */
#include "DateDetector.h"

#include "IcuSupport.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <mutex>

namespace DateDetector {

namespace {

// What one locale contributes: its month names and the order of the
// numeric short date.
struct LocaleForms {
    QHash<QString, int> months; // lower-cased name or abbreviation -> 1..12
    // The groups are month, day, year here and day, month, year in writtenDayFirst; findWritten
    // relies on both orders.
    QRegularExpression writtenMonthFirst;
    QRegularExpression writtenDayFirst;
    enum class Order { MDY, DMY, YMD } order = Order::MDY;
};

void addMonthNames(QHash<QString, int>& months, const icu::UnicodeString* names, int32_t count)
{
    // Some calendars name more than twelve months, while QDate takes 1 to 12.
    for (int32_t i = 0; i < count && i < 12; ++i) {
        QString name = IcuSupport::fromIcu(names[i]).toLower();
        // "Jan." is stored as "jan"; the patterns allow the full stop themselves.
        if (name.endsWith(QLatin1Char('.')))
            name.chop(1);
        // The first entry for a name stays, so the locale added first wins over a later one that
        // spells a different month the same way.
        if (!name.isEmpty() && !months.contains(name))
            months.insert(name, i + 1);
    }
}

void addMonthsOfLocale(QHash<QString, int>& months, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(locale, status);
    if (U_FAILURE(status))
        return;
    using S = icu::DateFormatSymbols;
    // Languages that inflect month names use one form within a date and another standing alone,
    // and a text may contain either.
    for (const auto context : {S::FORMAT, S::STANDALONE}) {
        for (const auto width : {S::WIDE, S::ABBREVIATED}) {
            int32_t count = 0;
            const icu::UnicodeString* names = symbols.getMonths(count, context, width);
            addMonthNames(months, names, count);
        }
    }
}

LocaleForms::Order numericOrder(const icu::Locale& locale)
{
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    if (!simple)
        return LocaleForms::Order::MDY;
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    const QString text = IcuSupport::fromIcu(pattern);
    const qsizetype y = text.indexOf(QLatin1Char('y'));
    const qsizetype m = text.indexOf(QLatin1Char('M'));
    const qsizetype d = text.indexOf(QLatin1Char('d'));
    // The order follows from where the letters first stand in the short pattern: "M/d/yy" gives
    // MDY, "dd.MM.yy" gives DMY and "y/MM/dd" gives YMD. The year is tested first, because a
    // year-first pattern also has its month before its day and would otherwise end up as MDY.
    if (y >= 0 && m >= 0 && y < m)
        return LocaleForms::Order::YMD;
    if (d >= 0 && m >= 0 && d < m)
        return LocaleForms::Order::DMY;
    return LocaleForms::Order::MDY;
}

// The returned reference outlives the lock: entries are not removed or changed after insertion,
// and growth of the hash moves the shared pointers, not the forms. The lock is held while
// building, so two threads do not build the same locale twice.
const LocaleForms& formsFor(const QString& localeName)
{
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<LocaleForms>> cache;
    std::lock_guard lock(mutex);
    auto found = cache.constFind(localeName);
    if (found != cache.constEnd())
        return *found.value();

    auto forms = std::make_shared<LocaleForms>();
    const icu::Locale locale = IcuSupport::localeForName(localeName);
    addMonthsOfLocale(forms->months, locale);
    // English comes second, so its names fill gaps without replacing the locale's own.
    addMonthsOfLocale(forms->months, icu::Locale::getEnglish());
    // A common English abbreviation that the locale data lacks.
    if (!forms->months.contains(QStringLiteral("sept")))
        forms->months.insert(QStringLiteral("sept"), 9);
    forms->order = numericOrder(locale);

    QStringList names = forms->months.keys();
    // Longer names go first so that the alternation tries "march" before "mar". Sorting precedes
    // escaping, which would change the lengths.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (QString& name : names)
        name = QRegularExpression::escape(name);
    const QString month = QStringLiteral("(") + names.join(QLatin1Char('|')) + QStringLiteral(")");
    // With Unicode properties \w covers letters such as "ä", so the lookbehind also rejects a
    // month name that is the tail of a longer non-ASCII word.
    const auto options = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    // "May 17, 2024", "Mai 17 2024"
    forms->writtenMonthFirst = QRegularExpression(
        QStringLiteral("(?<!\\w)") + month + QStringLiteral("\\.?\\s+(\\d{1,2})(?:st|nd|rd|th)?\\.?,?\\s+(\\d{4})(?!\\d)"),
        options);
    // "17 May 2024", "17. Mai 2024", "17th of May, 2024"
    forms->writtenDayFirst = QRegularExpression(
        QStringLiteral("(?<![\\w.])(\\d{1,2})(?:st|nd|rd|th)?\\.?\\s*(?:of\\s+|de\\s+)?") + month
            + QStringLiteral("\\.?,?\\s+(?:de\\s+)?(\\d{4})(?!\\d)"),
        options);
    cache.insert(localeName, forms);
    return *forms;
}

struct Candidate {
    // Negative until a valid date has been found.
    qsizetype position = -1;
    qsizetype end = -1;
    QDate date;
};

int expandYear(int year, qsizetype digits)
{
    if (digits > 2)
        return year;
    // Two digits: within 80 years before and 20 after this year.
    const int current = QDate::currentDate().year();
    int full = current - current % 100 + year;
    // With 2024 as the current year, 44 gives 2044 and stays, while 45 gives 2045, exceeds 2044
    // and becomes 1945.
    if (full > current + 20)
        full -= 100;
    return full;
}

// Keeps the earlier hit, or the longer one when both start at the same place; on a full tie the
// one found first stays. Impossible dates are dropped here, so the find functions may pass in
// unchecked numbers.
void consider(Candidate& best, qsizetype position, qsizetype end, const QDate& date)
{
    if (!date.isValid())
        return;
    if (best.position < 0 || position < best.position || (position == best.position && end > best.end)) {
        best.position = position;
        best.end = end;
        best.date = date;
    }
}

void findIso(const QString& text, Candidate& best)
{
    static const QRegularExpression iso(QStringLiteral("(?<![\\d.])(\\d{4})-(\\d{1,2})-(\\d{1,2})(?!\\d)"));
    // All hits are tried, not just the first, because an impossible date such as "2024-13-40" must
    // not hide a valid one behind it.
    for (auto it = iso.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        consider(best, m.capturedStart(), m.capturedEnd(),
                 QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));
    }
}

void findNumeric(const QString& text, const LocaleForms& forms, Candidate& best)
{
    // The \2 requires the same separator twice, so "5/17-2024" is not taken as a date.
    static const QRegularExpression numeric(
        QStringLiteral("(?<![\\d./-])(\\d{1,4})([./-])(\\d{1,2})\\2(\\d{2,4})(?![\\d])"));
    for (auto it = numeric.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString a = m.captured(1);
        const QString b = m.captured(3);
        const QString c = m.captured(4);
        QDate date;
        // Four leading digits are a year whatever the locale's order, as in "2024/05/17".
        if (a.size() == 4) {
            date = QDate(a.toInt(), b.toInt(), c.toInt());
        } else if (c.size() == 3 || a.size() == 3) {
            continue;
        } else {
            const int year = expandYear(c.toInt(), c.size());
            // Just the locale's order is tried: "17/05/2024" under MDY has month 17, makes an
            // invalid date and is dropped by consider.
            switch (forms.order) {
            case LocaleForms::Order::DMY: date = QDate(year, b.toInt(), a.toInt()); break;
            case LocaleForms::Order::MDY: date = QDate(year, a.toInt(), b.toInt()); break;
            case LocaleForms::Order::YMD:
                // Here the first field is the year and the last one the day, so the year computed
                // from the last field is not used.
                date = QDate(expandYear(a.toInt(), a.size()), b.toInt(), c.toInt());
                break;
            }
        }
        consider(best, m.capturedStart(), m.capturedEnd(), date);
    }
}

void findWritten(const QString& text, const LocaleForms& forms, Candidate& best)
{
    for (auto it = forms.writtenMonthFirst.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // The table's keys are lower case. A name that is not found yields month 0, which makes
        // the date invalid.
        const int month = forms.months.value(m.captured(1).toLower());
        consider(best, m.capturedStart(), m.capturedEnd(), QDate(m.captured(3).toInt(), month, m.captured(2).toInt()));
    }
    for (auto it = forms.writtenDayFirst.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const int month = forms.months.value(m.captured(2).toLower());
        consider(best, m.capturedStart(), m.capturedEnd(), QDate(m.captured(3).toInt(), month, m.captured(1).toInt()));
    }
}

// An invalid time means that none was read; end then equals the position where reading started.
struct TimePart {
    QTime time;
    bool hasOffset = false;
    int offsetSeconds = 0;
    qsizetype end = 0;
};

// A time right after the date ("T18:17:39Z", " 6:17:39 PM +0800",
// ", 18:17", " at 6 pm" is not read), with an optional offset.
TimePart readTime(const QString& text, qsizetype from)
{
    // \G ties the match to the start offset, so a time further on in the text is not attached to
    // this date.
    static const QRegularExpression time(
        QStringLiteral("\\G(?:T|,?\\s+(?:at\\s+|um\\s+|à\\s+)?|,)(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?"
                       "(?:\\s*([ap])\\.?\\s?m\\.?(?!\\w))?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression offset(
        QStringLiteral("\\G\\s*(?:(Z)(?!\\w)|(?:GMT|UTC)?\\s?([+-])(\\d{2}):?(\\d{2})(?!\\d)|(?:GMT|UTC)(?!\\w))"),
        QRegularExpression::CaseInsensitiveOption);

    TimePart part;
    part.end = from;
    const auto t = time.match(text, from);
    if (!t.hasMatch() || t.capturedStart() != from)
        return part;
    int hour = t.captured(1).toInt();
    const int minute = t.captured(2).toInt();
    const int second = t.captured(3).isEmpty() ? 0 : t.captured(3).toInt();
    int millis = 0;
    // The digits are read as a decimal fraction and rounded: "5" gives 500 ms. "9996" rounds to
    // 1000, which is why the value is capped at 999 below.
    if (!t.captured(4).isEmpty())
        millis = int(QStringLiteral("0.%1").arg(t.captured(4)).toDouble() * 1000.0 + 0.5);
    const QString meridiem = t.captured(5).toLower();
    if (!meridiem.isEmpty()) {
        // A 12-hour clock has no hour 0 or 13, so "13:00 PM" leaves the whole time unread and the
        // match ends with the date.
        if (hour < 1 || hour > 12)
            return part;
        // 12 PM stays 12 and 12 AM becomes 0; other PM hours gain 12, so 6 PM is 18.
        if (meridiem == QLatin1String("p") && hour != 12)
            hour += 12;
        else if (meridiem == QLatin1String("a") && hour == 12)
            hour = 0;
    }
    // A leap second written as 60 is held at 59, since QTime would reject it. Hours above 23 or
    // minutes above 59 still make the time invalid.
    const QTime value(hour, minute, std::min(second, 59), std::min(millis, 999));
    if (!value.isValid())
        return part;
    part.time = value;
    // Moved forward once the time is accepted, so a rejected one does not count towards the match
    // length.
    part.end = t.capturedEnd();

    const auto o = offset.match(text, part.end);
    if (o.hasMatch() && o.capturedStart() == part.end) {
        // "Z", "GMT" and "UTC" set the flag but leave the offset at 0. "+0530" gives 5 * 3600 + 30
        // * 60 = 19800 seconds, and a minus sign negates the sum.
        part.hasOffset = true;
        if (!o.captured(2).isEmpty()) {
            const int seconds = o.captured(3).toInt() * 3600 + o.captured(4).toInt() * 60;
            part.offsetSeconds = o.captured(2) == QLatin1String("-") ? -seconds : seconds;
        }
        part.end = o.capturedEnd();
    }
    return part;
}

} // namespace

std::optional<Match> firstMatch(const QString& text, const QString& localeName)
{
    if (text.isEmpty())
        return std::nullopt;
    const LocaleForms& forms = formsFor(localeName.isEmpty() ? IcuSupport::currentLocaleName() : localeName);
    Candidate best;
    findIso(text, best);
    findNumeric(text, forms, best);
    findWritten(text, forms, best);
    if (best.position < 0)
        return std::nullopt;

    const TimePart time = readTime(text, best.end);
    // A date without a time stands for midnight, in local time because no offset was read either.
    const QTime clock = time.time.isValid() ? time.time : QTime(0, 0);
    QDateTime moment;
    if (time.hasOffset)
        moment = QDateTime(best.date, clock, Qt::OffsetFromUTC, time.offsetSeconds);
    else
        moment = QDateTime(best.date, clock, Qt::LocalTime);
    if (!moment.isValid())
        return std::nullopt;

    Match match;
    match.position = best.position;
    // Covers the date plus any time and offset; without a time, time.end is still the end of the
    // date.
    match.length = time.end - best.position;
    match.secondsSince1970 = double(moment.toMSecsSinceEpoch()) / 1000.0;
    return match;
}

} // namespace DateDetector

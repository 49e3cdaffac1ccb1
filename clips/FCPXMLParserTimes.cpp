#include "FCPXMLParser.h"

#include "FCPXMLTime.h"

#include <QDate>
#include <QStringList>

namespace {

// Every "s" goes, then the rest splits at "/": older writers and
// hand-edited documents are read as leniently as the editing application
// reads them.
QStringList timeTextParts(const QString& text)
{
    QString bare = text;
    bare.remove(QLatin1Char('s'));
    return bare.split(QLatin1Char('/'));
}

// The same parts as views of the text, for a text whose only "s" is its
// last character, if any, as documents write times: at most the first two,
// and how many there are (3 standing for more than two). Nothing for any
// other text.
struct TimeTextViews {
    QStringView parts[2];
    int count = 0;
};
std::optional<TimeTextViews> timeTextViews(const QString& text)
{
    const qsizetype firstS = text.indexOf(QLatin1Char('s'));
    if (firstS >= 0 && firstS != text.size() - 1)
        return std::nullopt;
    const QStringView bare = firstS < 0 ? QStringView(text) : QStringView(text).chopped(1);
    TimeTextViews views;
    qsizetype from = 0;
    while (views.count < 3) {
        const qsizetype slash = bare.indexOf(QLatin1Char('/'), from);
        if (views.count < 2)
            views.parts[views.count] = bare.mid(from, slash < 0 ? bare.size() - from : slash - from);
        ++views.count;
        if (slash < 0)
            break;
        from = slash + 1;
    }
    return views;
}

// numerator ÷ denominator of two parts read from their leading numbers;
// nothing when the denominator is not above 0.
std::optional<FCPXMLTime> quotientOfParts(QStringView numerator, QStringView denominatorText)
{
    const FCPXMLTime denominator = FCPXMLTime::leadingNumber(denominatorText);
    if (denominator <= FCPXMLTime())
        return std::nullopt;
    return FCPXMLTime::leadingNumber(numerator).dividedBy(denominator);
}

// Rates that run at 1000/1001 of their nominal rate, by the band they fall in.
struct RateSnap {
    double above;
    double below;
    double rate;
};
constexpr RateSnap kRateSnaps[] = {
    {23.0, 23.98, 23.976},
    {29.0, 29.99, 29.97},
    {59.0, 59.99, 59.98},
};

constexpr double kDefaultFps = 30.0;
// Half a frame's rounding at most: added to times above one second.
constexpr double kTimeNudge = 0.005;

// The seconds of a time text's parts: of one part its number, of two their
// quotient, of any other count 0.
double secondsOfParts(QStringView first, QStringView second, int count)
{
    double seconds = 0;
    if (count == 1) {
        seconds = FCPXMLTime::leadingNumber(first).seconds();
    } else if (count == 2) {
        const auto quotient = quotientOfParts(first, second);
        seconds = quotient ? quotient->seconds() : 0;
    }
    if (seconds > 1)
        seconds += kTimeNudge;
    return seconds;
}

// Of a time text as documents write them, digits with an optional "/" and
// digits and an optional closing "s", read straight from its bytes: each
// part is read exactly, and their quotient is the same value however far it
// is reduced. Nothing for any other text.
std::optional<double> plainTimeSeconds(QByteArrayView text)
{
    // At most this many digits a part: their value fits 64 bits, and a long
    // double holds it exactly.
    constexpr qsizetype kMostDigits = 18;
    if (text.endsWith('s'))
        text.chop(1);
    qint64 parts[2] = {0, 1};
    int count = 0;
    qsizetype digits = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9' && digits < kMostDigits) {
            parts[count] = (digits == 0 ? 0 : parts[count] * 10) + (c - '0');
            ++digits;
        } else if (c == '/' && count == 0 && digits > 0) {
            ++count;
            digits = 0;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || parts[1] == 0)
        return std::nullopt;
    double seconds = static_cast<double>(static_cast<long double>(parts[0]) / static_cast<long double>(parts[1]));
    if (seconds > 1)
        seconds += kTimeNudge;
    return seconds;
}

} // namespace

double FCPXMLParser::secondsForFcpXmlTimeStr(const QString& text)
{
    if (const std::optional<TimeTextViews> views = timeTextViews(text))
        return secondsOfParts(views->parts[0], views->parts[1], views->count);
    const QStringList parts = timeTextParts(text);
    return secondsOfParts(parts.value(0), parts.value(1), int(std::min<qsizetype>(parts.size(), 3)));
}

double FCPXMLParser::secondsForFcpXmlTimeUtf8(QByteArrayView text)
{
    if (const std::optional<double> seconds = plainTimeSeconds(text))
        return *seconds;
    return secondsForFcpXmlTimeStr(QString::fromUtf8(text));
}

double FCPXMLParser::fpsForFrameDurationStr(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const QStringList parts = timeTextParts(text);
    if (parts.size() != 2)
        return kDefaultFps;
    const FCPXMLTime numerator = FCPXMLTime::leadingNumber(parts[0]);
    const FCPXMLTime denominator = FCPXMLTime::leadingNumber(parts[1]);
    if (numerator <= FCPXMLTime() || denominator <= FCPXMLTime())
        return kDefaultFps;
    const auto rate = denominator.dividedBy(numerator);
    if (!rate)
        return kDefaultFps;
    const double fps = rate->seconds();
    for (const RateSnap& snap : kRateSnaps) {
        if (fps > snap.above && fps < snap.below)
            return snap.rate;
    }
    return fps;
}

std::optional<double> FCPXMLParser::secondsForPlainModDate(const QString& text)
{
    // "yyyy-MM-dd HH:mm:ss +hhmm", nothing more and nothing less.
    static constexpr char kForm[] = "0000-00-00 00:00:00 +0000";
    constexpr qsizetype kLength = sizeof(kForm) - 1;
    if (text.size() != kLength)
        return std::nullopt;
    int digits[kLength] = {};
    for (qsizetype at = 0; at < kLength; ++at) {
        const char16_t c = text.at(at).unicode();
        if (kForm[at] == '0') {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            digits[at] = c - u'0';
        } else if (kForm[at] == '+' ? (c != u'+' && c != u'-') : c != char16_t(kForm[at])) {
            return std::nullopt;
        }
    }
    const auto number = [&digits](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype at = from; at < from + count; ++at)
            value = value * 10 + digits[at];
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    const int offsetHours = number(21, 2);
    const int offsetMinutes = number(23, 2);
    // Anything unusual (a leap second, a far offset, an impossible day) is
    // left to the general reading.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59 || offsetHours > 14 || offsetMinutes > 59)
        return std::nullopt;
    const qint64 offset = (qint64(offsetHours) * 3600 + offsetMinutes * 60) * (text.at(20) == u'-' ? -1 : 1);
    constexpr qint64 kJulianDayOf1970 = 2440588;
    const qint64 days = date.toJulianDay() - kJulianDayOf1970;
    return double(days * 86400 + hour * 3600 + minute * 60 + second - offset);
}

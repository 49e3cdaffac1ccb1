#include "FCPXMLParser.h"

#include "FCPXMLTime.h"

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

// numerator ÷ denominator of two parts read from their leading numbers;
// nothing when the denominator is not above 0.
std::optional<FCPXMLTime> quotientOfParts(const QStringList& parts)
{
    const FCPXMLTime denominator = FCPXMLTime::leadingNumber(parts[1]);
    if (denominator <= FCPXMLTime())
        return std::nullopt;
    return FCPXMLTime::leadingNumber(parts[0]).dividedBy(denominator);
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

} // namespace

double FCPXMLParser::secondsForFcpXmlTimeStr(const QString& text)
{
    const QStringList parts = timeTextParts(text);
    double seconds = 0;
    if (parts.size() == 1) {
        seconds = FCPXMLTime::leadingNumber(parts[0]).seconds();
    } else if (parts.size() == 2) {
        const auto quotient = quotientOfParts(parts);
        seconds = quotient ? quotient->seconds() : 0;
    }
    if (seconds > 1)
        seconds += kTimeNudge;
    return seconds;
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

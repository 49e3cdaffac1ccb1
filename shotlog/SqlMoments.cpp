#include "SqlMoments.h"

#include <QLocale>

#include <cmath>

namespace SqlMoments {

namespace {

constexpr double kMicrosecondsPerSecond = 1e6;

QString sixDecimals(double seconds)
{
    return QString::number(seconds, 'f', 6);
}

// The six-decimal text one step (a microsecond) from the value in the given
// direction, checked by reading it back: the product with 1e6 may round
// across a whole number.
QString roundedText(double seconds, int direction)
{
    if (!std::isfinite(seconds))
        return sixDecimals(seconds);
    const double scaled = seconds * kMicrosecondsPerSecond;
    double steps = direction < 0 ? std::floor(scaled) : std::ceil(scaled);
    QString text = sixDecimals(steps / kMicrosecondsPerSecond);
    const double readBack = text.toDouble();
    if ((direction < 0 && readBack > seconds) || (direction > 0 && readBack < seconds)) {
        steps += direction;
        text = sixDecimals(steps / kMicrosecondsPerSecond);
    }
    return text;
}

// Below 2^31 seconds the spacing of doubles stays under half a microsecond,
// so steps / 1e6 lies nearer to the six-decimal text of steps microseconds
// than to any other, prints as that text and is the double the text reads
// back as.
constexpr double kExactBelow = 2147483648.0;

double roundedValue(double seconds, int direction)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) >= kExactBelow)
        return roundedText(seconds, direction).toDouble();
    const double scaled = seconds * kMicrosecondsPerSecond;
    const double steps = direction < 0 ? std::floor(scaled) : std::ceil(scaled);
    double value = steps / kMicrosecondsPerSecond;
    if ((direction < 0 && value > seconds) || (direction > 0 && value < seconds))
        value = (steps + direction) / kMicrosecondsPerSecond;
    // The text of a zero has no sign.
    return value == 0 ? 0.0 : value;
}

} // namespace

QString exactText(double seconds)
{
    return QString::number(seconds, 'f', QLocale::FloatingPointShortest);
}

QString textAtOrBelow(double seconds)
{
    return roundedText(seconds, -1);
}

QString textAtOrAbove(double seconds)
{
    return roundedText(seconds, +1);
}

double valueAtOrBelow(double seconds)
{
    return roundedValue(seconds, -1);
}

double valueAtOrAbove(double seconds)
{
    return roundedValue(seconds, +1);
}

} // namespace SqlMoments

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

} // namespace SqlMoments

/*
 * Turns rate names into the length of one frame and frame counts into rational time texts, and
 * reads a few such texts back. Both duration functions that take a rate go through
 * frameTimeBaseForRateStr; with no sound rate the count is multiplied by the frame's numerator and
 * written over its denominator, unreduced, and with one it is converted to samples. The functions
 * keep no state, and input they cannot read yields a fallback rate, zero or the text unchanged
 * rather than an error.
 */
#include "FinalCutFormats.h"

#include <QStringList>

#include <array>
#include <charconv>
#include <cmath>

namespace FinalCutFormats {

namespace {

// A whole number the way "%.0lf" writes it: nearest, halves to even.
QString wholeNumberText(double value)
{
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double whole = std::nearbyint(value);
    // The bound lies below the largest qint64, about 9.22e18, so the cast cannot overflow. Larger
    // values and NaN are written from the double.
    if (std::fabs(whole) < 9.0e18)
        return QString::number(static_cast<qint64>(whole));
    return QString::number(whole, 'f', 0);
}

// NTSC rates run at 1000/1001 of their nominal rate: one frame lasts
// 1001/(nominal × 1000) seconds.
FrameTimeBase ntscFrame(qint64 nominal)
{
    return {1001, nominal * 1000};
}

FrameTimeBase wholeRateFrame(qint64 rate)
{
    return {1000, rate * 1000};
}

// The rate every clip falls back to when its own is unusable.
constexpr qint64 kFallbackRate = 30;
// Rates are at most a few hundred frames per second; anything beyond this
// is not a rate.
constexpr double kHighestRate = 100000.0;

} // namespace

FrameTimeBase frameTimeBaseForRateStr(const QString& fps)
{
    // These prefixes are tested before any number is read, since "2398" and "2997" would otherwise
    // count as thousands of frames per second. "30DF" is matched whole, so that plain "30" remains
    // a whole rate.
    if (fps.startsWith(QLatin1String("23")))
        return ntscFrame(24);
    if (fps.startsWith(QLatin1String("29")) || fps == QLatin1String("30DF"))
        return ntscFrame(30);
    if (fps.startsWith(QLatin1String("59")))
        return ntscFrame(60);

    const double rate = FCPXMLTime::leadingNumber(fps).seconds();
    // Written as a negation so that NaN falls back too, along with zero and negative rates.
    if (!(rate > 0) || rate > kHighestRate)
        return wholeRateFrame(kFallbackRate);
    const double whole = std::round(rate);
    if (std::fabs(rate - whole) < 1e-9)
        return wholeRateFrame(static_cast<qint64>(whole));
    // Other 1000/1001 rates (47.952 is 48000/1001): the frame the document
    // itself declares for them.
    const double nominal = std::round(rate * 1.001);
    // For 47.952 the product is 47.999952, within 0.01 of 48, so the frame is 1001/48000.
    if (std::fabs(rate * 1.001 - nominal) < 0.01)
        return ntscFrame(static_cast<qint64>(nominal));
    return {1001, static_cast<qint64>(std::llround(rate * 1000))};
}

QString durationStrForFrameCountFPS(double frameCount, const QString& fps)
{
    return durationStrForFrameCountFPSSoundRate(frameCount, fps, QString());
}

QString durationStrForFrameCountFPSSoundRate(double frameCount, const QString& fps, const QString& soundRate)
{
    const FrameTimeBase frame = frameTimeBaseForRateStr(fps);
    if (soundRate.isEmpty())
        return stringForDurationNumeratorDenomenator(frameCount, double(frame.numerator), double(frame.denominator));

    double samplesPerSecond = 0;
    // "48 khz" loses its last three letters and the space, and 48 becomes 48000 samples per
    // second.
    if (soundRate.endsWith(QLatin1String("khz")))
        samplesPerSecond = FCPXMLTime::leadingNumber(soundRate.chopped(3).trimmed()).seconds() * 1000;
    else
        samplesPerSecond = FCPXMLTime::leadingNumber(soundRate).seconds();
    // At 29.97 and 48000 samples per second a frame lasts 1601.6 samples, so a count of one is
    // written as "1601/48000s".
    const double samplesPerFrame = double(frame.numerator) / double(frame.denominator) * samplesPerSecond;
    const float samples = static_cast<float>(frameCount * samplesPerFrame);
    return wholeNumberText(std::floor(samples)) + QLatin1Char('/') + wholeNumberText(samplesPerSecond) + QLatin1Char('s');
}

QString stringForDurationNumeratorDenomenator(double count, double numerator, double denominator)
{
    // Written by the thousand: in one piece where both parts are integers
    // QString::number writes as to_chars does.
    const double top = std::nearbyint(count * numerator);
    const double bottom = std::nearbyint(denominator);
    if (std::fabs(top) < 9.0e18 && std::fabs(bottom) < 9.0e18) {
        std::array<char, 48> text;
        // Twenty characters hold any qint64 with its sign, so two numbers, the slash and the "s"
        // need at most 42 of the 48.
        char* end = std::to_chars(text.data(), text.data() + 20, static_cast<qint64>(top)).ptr;
        *end++ = '/';
        end = std::to_chars(end, end + 20, static_cast<qint64>(bottom)).ptr;
        *end++ = 's';
        return QString::fromLatin1(text.data(), end - text.data());
    }
    return wholeNumberText(count * numerator) + QLatin1Char('/') + wholeNumberText(denominator) + QLatin1Char('s');
}

QString mediaFilenameForFilenameSuffix(const QString& filename, const QString& suffix)
{
    // An empty name stays empty instead of turning into a bare suffix.
    if (filename.isEmpty())
        return QString();
    // Any dot in the name counts as an extension, so the suffix is not added a second time.
    if (filename.contains(QLatin1Char('.')))
        return filename;
    return filename + QLatin1Char('.') + suffix;
}

qint64 frameCountForDurationStr(const QString& duration)
{
    if (duration == QLatin1String("0s"))
        return 0;
    QString text = duration;
    text.remove(QLatin1Char('s'));
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return 0;
    bool numeratorOk = false;
    bool denominatorOk = false;
    const qint64 numerator = parts[0].toLongLong(&numeratorOk);
    const qint64 denominator = parts[1].toLongLong(&denominatorOk);
    if (!numeratorOk || !denominatorOk || numerator <= 0 || denominator <= 0)
        return 0;
    // Integer division drops the rest: "90000/30000s" gives 3 and "10010/30000s" gives 0.
    return numerator / denominator;
}

// Only these exact spellings are translated. Others, including names already in the target form
// such as "2398", pass through.
QString fpsForCorvantideFPS(const QString& fps)
{
    if (fps == QLatin1String("23.976"))
        return QStringLiteral("2398");
    if (fps == QLatin1String("29.97") || fps == QLatin1String("29DF"))
        return QStringLiteral("2997");
    if (fps == QLatin1String("59.94"))
        return QStringLiteral("5994");
    return fps;
}

qint64 widthForResolution(const QString& resolution)
{
    const qsizetype x = resolution.indexOf(QLatin1Char('x'));
    if (x < 0)
        return 0;
    // Only the part before the first "x" is read, so "1920x1080" gives 1920.
    return FCPXMLTime::leadingInteger(QStringView(resolution).left(x));
}

qint64 heightForResolution(const QString& resolution)
{
    QString text = resolution;
    // The scan letter is taken off a local copy before the height is read, so "1920x1080i" gives
    // 1080.
    if (text.endsWith(QLatin1Char('i')) || text.endsWith(QLatin1Char('p')))
        text.chop(1);
    const qsizetype x = text.indexOf(QLatin1Char('x'));
    if (x < 0)
        return 0;
    return FCPXMLTime::leadingInteger(QStringView(text).mid(x + 1));
}

} // namespace FinalCutFormats

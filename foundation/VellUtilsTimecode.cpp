#include "VellUtilsTimecode.h"

#include "VellUtilsText.h"

#include <QStringList>

#include <cmath>

// Implementation note: timecode and real time meet through one exact rule.
// A frame lasts den/num seconds of the rate's exact real rate (1001/24000 s at
// 23.976, 1001/30000 s at 29.97, 1/25 s at 25): text is read to its frame
// number and then to seconds with that rate, and seconds are written back by
// the same rate, so a text read and written comes back unchanged. A timecode
// day is counted in frames (86400 nominal seconds, or the drop-frame day), so
// a time past the end of that day wraps to its start the way a running
// timecode does; the last 86 seconds of a non-drop NTSC day lie past 86400
// real seconds and still print as 23:58:33:xx .. 23:59:59:xx.
//
// The rounding steps below match the results stored logs and FCPXML
// documents already carry: non-drop frames are rounded to the nearest frame
// in single precision within their second, and drop-frame counts are
// brought to the nearest tenth of a frame before truncation.

namespace VellUtils {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// No real video rate comes near this; above it frame counts of a day would
// stop fitting the integer types the texts are built from.
constexpr double kMaxFPS = 100000.0;
// The dropped frame numbers per minute: 2 at 29.97, 4 at 59.94.
constexpr double kDropPerMinuteFactor = 0.066666;

bool isUsableRate(double fps)
{
    return std::isfinite(fps) && fps > 0 && fps <= kMaxFPS;
}

// Half away from zero, as the timecode texts have always been rounded.
double nearest(double x)
{
    return std::round(x);
}

// trunc() into 64 bits; 0 for a value that does not fit.
qint64 truncToInt64(double x)
{
    if (!std::isfinite(x) || std::fabs(x) >= 9.0e18)
        return 0;
    return static_cast<qint64>(x);
}

QString twoDigits(qint64 value)
{
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString timecodeText(const TimecodeFields& fields, bool colons, bool drop)
{
    if (!colons)
        return twoDigits(fields.hours) + twoDigits(fields.minutes) + twoDigits(fields.seconds)
            + twoDigits(fields.frames);
    return twoDigits(fields.hours) + QLatin1Char(':') + twoDigits(fields.minutes) + QLatin1Char(':')
        + twoDigits(fields.seconds) + QLatin1Char(drop ? ';' : ':') + twoDigits(fields.frames);
}

// A count brought into one day of `perDay` units: above the day it counts
// from the day's start (the day's end itself stays), below zero from its end.
double wrappedIntoDay(double value, double perDay)
{
    if (value > perDay)
        return std::fmod(value, perDay);
    if (value < 0)
        return std::fmod(value, perDay) + perDay;
    return value;
}

// The exact real rate as frames per second: 24000/1001 for the 23.976 band,
// the rate itself outside the bands.
double exactRealRate(const FrameRateInfo& info)
{
    return double(info.rateNumerator) / double(info.rateDenominator);
}

// The rate texts' families: "23..." is 23.976, "29..." 29.97, "59..." 59.94.
bool rateTextIs(const QString& rateText, const char* prefix)
{
    return rateText.startsWith(QLatin1String(prefix));
}

// The nominal whole rate of a rate text ("23.976" and "2398" give 24).
double nominalRateForRateText(const QString& rateText)
{
    return fcpxFrameRateForFrameRateDouble(fpsForRateString(rateText));
}

struct TimecodeParts {
    double hours = 0;
    double minutes = 0;
    double seconds = 0;
    double frames = 0;
};

// Splits "HH:MM:SS:FF" (";" read as ":"); nothing for fewer than four parts.
bool splitTimecode(const QString& timecode, TimecodeParts& parts)
{
    QString text = timecode;
    text.replace(QLatin1Char(';'), QLatin1Char(':'));
    const QStringList fields = text.split(QLatin1Char(':'));
    if (fields.size() < 4)
        return false;
    parts.hours = doubleValue(fields.at(0));
    parts.minutes = doubleValue(fields.at(1));
    parts.seconds = doubleValue(fields.at(2));
    parts.frames = doubleValue(fields.at(3));
    return true;
}

// The rate whose drop-frame numbering a rate text counts in (29.97 for
// "29...", 59.94 for "59..."); 0 for a text counted at its nominal rate.
double dropFrameCountingRate(const QString& rateText)
{
    if (rateTextIs(rateText, "29"))
        return 29.97;
    if (rateTextIs(rateText, "59"))
        return 59.94;
    return 0;
}

// Frames of timecode parts at a nominal whole rate, each part rounded to
// whole frames on its own.
qint64 countOfParts(const TimecodeParts& parts, double nominalRate)
{
    const double r = nominalRate;
    return truncToInt64(nearest(parts.hours * r * 3600) + nearest(parts.minutes * r * 60) + nearest(parts.seconds * r)
                        + parts.frames);
}

qint64 frameNumberForFields(const TimecodeFields& fields, double fps, bool dropFrame)
{
    const qint64 nominal = truncToInt64(nearest(fps));
    qint64 n = 3600 * nominal * fields.hours + 60 * nominal * fields.minutes + nominal * fields.seconds + fields.frames;
    if (dropFrame) {
        const qint64 dropped = truncToInt64(nearest(fps * kDropPerMinuteFactor));
        const qint64 totalMinutes = 60 * fields.hours + fields.minutes;
        n -= dropped * (totalMinutes - totalMinutes / 10);
    }
    return n;
}

// The fields of a text "HH:MM:SS:FF" (any separator ":" or ";"); false for
// any other text.
bool twoDigitFieldsOfTimecode(const QString& timecode, TimecodeFields& fields)
{
    if (timecode.size() != 11)
        return false;
    qint64 parts[4] = {0, 0, 0, 0};
    for (int part = 0; part < 4; ++part) {
        const QChar tens = timecode.at(part * 3);
        const QChar ones = timecode.at(part * 3 + 1);
        if (tens < QLatin1Char('0') || tens > QLatin1Char('9') || ones < QLatin1Char('0') || ones > QLatin1Char('9'))
            return false;
        if (part < 3 && timecode.at(part * 3 + 2) != QLatin1Char(':') && timecode.at(part * 3 + 2) != QLatin1Char(';'))
            return false;
        parts[part] = (tens.unicode() - '0') * 10 + (ones.unicode() - '0');
    }
    fields = {parts[0], parts[1], parts[2], parts[3]};
    return true;
}

// Whether each field is written in exactly two digits.
bool hasTwoDigitFields(const TimecodeFields& fields)
{
    for (const qint64 field : {fields.hours, fields.minutes, fields.seconds, fields.frames}) {
        if (field < 0 || field > 99)
            return false;
    }
    return true;
}

} // namespace

FrameRateInfo frameRateInfoForFPS(double fps)
{
    struct Band {
        double low, high, nominal, decimalRate;
        qint64 numerator;
    };
    // Open intervals; each band's rate runs at 1000/1001 of its nominal rate.
    static constexpr Band kBands[] = {
        {23.0, 23.99, 24, 23.976, 24000},
        {29.0, 29.99, 30, 29.97, 30000},
        {47.0, 47.99, 48, 47.96, 48000},
        {59.9, 59.99, 60, 59.94, 60000},
    };
    FrameRateInfo info;
    for (const Band& band : kBands) {
        if (fps > band.low && fps < band.high) {
            info.nominal = band.nominal;
            info.decimalRate = band.decimalRate;
            info.rateNumerator = band.numerator;
            info.rateDenominator = 1001;
            info.ntsc = true;
            return info;
        }
    }
    info.nominal = fps;
    info.decimalRate = fps;
    info.rateNumerator = isUsableRate(fps) ? truncToInt64(fps) : 0;
    info.rateDenominator = 1;
    if (isUsableRate(fps) && fps != std::trunc(fps)) {
        // A fractional rate outside the bands (12.5): exact in thousandths.
        info.rateNumerator = truncToInt64(nearest(fps * 1000));
        info.rateDenominator = 1000;
    }
    return info;
}

TimecodeFields timecodeFieldsForTimeFPSDropFrame(double seconds, double fps, bool dropFrame)
{
    if (!isUsableRate(fps) || !std::isfinite(seconds))
        return {};

    const FrameRateInfo rate = frameRateInfoForFPS(fps);
    if (dropFrame)
        return dropFrameFieldsForTimeRate(seconds, rate.decimalRate);

    // Timecode seconds: frames at the exact real rate over the nominal rate
    // (1000/1001 of the real seconds in an NTSC band), within one day.
    double ts = seconds;
    if (rate.ntsc)
        ts = seconds * exactRealRate(rate) / rate.nominal;
    ts = wrappedIntoDay(ts, kSecondsPerDay);
    qint64 wholeSeconds = static_cast<qint64>(ts);
    // The fraction and the frames are computed in single precision. A
    // fraction that rounds to a whole second (the last half frame, or a
    // rounding error short of the second, as 60.06 × 1000/1001 is) is the
    // next second's first frame.
    const float fraction = static_cast<float>(ts - std::trunc(ts));
    const float nominal = static_cast<float>(rate.nominal);
    qint64 frames = static_cast<qint64>(std::round(fraction * nominal));
    const qint64 lastFrame = static_cast<qint64>(std::trunc(rate.nominal)) - 1;
    if (frames > lastFrame) {
        frames = 0;
        ++wholeSeconds;
    }
    if (frames < 0)
        frames = 0;
    wholeSeconds %= static_cast<qint64>(kSecondsPerDay);
    return {wholeSeconds / 3600, (wholeSeconds / 60) % 60, wholeSeconds % 60, frames};
}

QString stringFromTimeWithColonsFPSDropFrame(double seconds, bool colons, double fps, bool dropFrame)
{
    return timecodeText(timecodeFieldsForTimeFPSDropFrame(seconds, fps, dropFrame), colons, dropFrame);
}

TimecodeFields dropFrameFieldsForTimeRate(double seconds, double rate)
{
    if (!isUsableRate(rate) || !std::isfinite(seconds))
        return {};

    // The frame numbers of a drop-frame day: every minute but each tenth
    // skips `dropped` numbers, as the reader counts them.
    const qint64 dropped = truncToInt64(nearest(rate * kDropPerMinuteFactor));
    const qint64 nominal = truncToInt64(nearest(rate));
    const qint64 perMinuteAfterDrop = 60 * nominal - dropped;
    const qint64 perTenMinutes = 600 * nominal - 9 * dropped;
    const qint64 perDay = 144 * perTenMinutes;
    if (nominal <= 0 || perMinuteAfterDrop <= 0 || perTenMinutes <= 0)
        return {};

    const FrameRateInfo info = frameRateInfoForFPS(rate);
    const double exactRate = info.ntsc ? exactRealRate(info) : rate;
    const double count = wrappedIntoDay(seconds * exactRate, double(perDay));
    qint64 n = truncToInt64(nearest(count * 10) / 10);
    n = ((n % perDay) + perDay) % perDay;
    const qint64 tens = n / perTenMinutes;
    const qint64 rest = n % perTenMinutes;
    if (rest > dropped)
        n += 9 * dropped * tens + dropped * ((rest - dropped) / perMinuteAfterDrop);
    else
        n += 9 * dropped * tens;

    const qint64 totalSeconds = n / nominal;
    return {totalSeconds / 3600, (totalSeconds / 60) % 60, totalSeconds % 60, n % nominal};
}

QString dropframeStringFromTimeForRateWithColons(double seconds, double rate, bool colons)
{
    return timecodeText(dropFrameFieldsForTimeRate(seconds, rate), colons, true);
}

QString stringFromTimecodeStringWithColonsDropFrame(const QString& timecode, bool colons, bool dropFrame)
{
    QString digits = stringByStrippingColonsInStr(timecode);
    if (digits.size() > 8)
        digits.truncate(8);
    else
        digits = digits.leftJustified(8, QLatin1Char('0'));
    if (!colons)
        return digits;
    return digits.mid(0, 2) + QLatin1Char(':') + digits.mid(2, 2) + QLatin1Char(':') + digits.mid(4, 2)
        + QLatin1Char(dropFrame ? ';' : ':') + digits.mid(6, 2);
}

QString stringByStrippingColonsInStr(const QString& text)
{
    QString out = text;
    out.remove(QLatin1Char(':'));
    out.remove(QLatin1Char(';'));
    return out;
}

qint64 frameNumberForTimecodeStrFPSDropFrame(const QString& timecode, double fps, bool dropFrame)
{
    const QString digits = stringByStrippingColonsInStr(timecode);
    if (digits.size() != 8 || !isUsableRate(fps))
        return 0;
    const TimecodeFields fields{intValue(digits.mid(0, 2)), intValue(digits.mid(2, 2)), intValue(digits.mid(4, 2)),
                                intValue(digits.mid(6, 2))};
    return frameNumberForFields(fields, fps, dropFrame);
}

qint64 frameNumberForDropFrameStrForRate(const QString& timecode, double rate)
{
    return frameNumberForTimecodeStrFPSDropFrame(timecode, rate, true);
}

double secondsFromStringFPSDropFrame(const QString& timecode, double fps, bool dropFrame)
{
    if (!isUsableRate(fps))
        return 0;
    // Counted at the band's rate, timed at its exact real rate: the writer
    // turns these seconds back into the same frame.
    const FrameRateInfo rate = frameRateInfoForFPS(fps);
    if (rate.rateNumerator <= 0)
        return 0;
    const qint64 frames = frameNumberForTimecodeStrFPSDropFrame(timecode, rate.decimalRate, dropFrame);
    return double(frames) * double(rate.rateDenominator) / double(rate.rateNumerator);
}

double durationForInStrOutStrFPSDropFrame(const QString& inTimecode, const QString& outTimecode, double fps, bool dropFrame)
{
    if (inTimecode.isEmpty() || outTimecode.isEmpty())
        return 0;
    const double in = secondsFromStringFPSDropFrame(inTimecode, fps, dropFrame);
    double out = secondsFromStringFPSDropFrame(outTimecode, fps, dropFrame);
    if (out < in)
        out += kSecondsPerDay;
    return out - in;
}

double adjustedSecondsForFPSDropFrame(double seconds, double fps, bool dropFrame)
{
    if (!dropFrame && frameRateInfoForFPS(fps).ntsc)
        return seconds * 1.001;
    return seconds;
}

QString stringForFPS(double fps)
{
    QString text = QString::number(fps, 'f', 3);
    if (text.endsWith(QLatin1String(".000")))
        return QString::number(fps, 'f', 0);
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

QString stringForFPSDropFrame(double fps, bool dropFrame)
{
    const QString text = stringForFPS(fps);
    if (dropFrame) {
        if (rateTextIs(text, "29"))
            return QStringLiteral("29DF");
        if (rateTextIs(text, "30"))
            return QStringLiteral("30DF");
        if (rateTextIs(text, "59"))
            return QStringLiteral("59DF");
    }
    return text;
}

QString fcpxStringForFPSDropFrame(double fps, bool dropFrame)
{
    const QString text = stringForFPSDropFrame(fps, dropFrame);
    if (text == QLatin1String("23.976"))
        return QStringLiteral("2398");
    if (text == QLatin1String("29.97") || text == QLatin1String("29DF"))
        return QStringLiteral("2997");
    if (text == QLatin1String("59.94"))
        return QStringLiteral("5994");
    return text;
}

double fpsForRateString(const QString& rateText)
{
    if (rateTextIs(rateText, "23"))
        return 23.976;
    if (rateTextIs(rateText, "29"))
        return 29.97;
    if (rateTextIs(rateText, "59"))
        return 59.94;
    return doubleValue(rateText);
}

double fcpxFrameRateForFrameRateDouble(double rate)
{
    // FCPXML format names carry rates as hundredths ("2997").
    if (rate > 2300)
        rate /= 100;
    const double whole = nearest(rate);
    if (whole == 23)
        return 24;
    if (whole == 29)
        return 30;
    if (whole == 47)
        return 48;
    if (whole == 59)
        return 60;
    return whole;
}

qint64 countFramesForRateStrDropFrameFromInStr(const QString& rateText, bool dropFrame, const QString& inTimecode)
{
    if (inTimecode.isEmpty())
        return 0;
    // The common form, read by both counts as its four two-digit fields.
    if (TimecodeFields fields; twoDigitFieldsOfTimecode(inTimecode, fields))
        return countFramesForRateStrDropFrameFromFields(rateText, dropFrame, fields);
    if (dropFrame) {
        if (const double rate = dropFrameCountingRate(rateText); rate > 0)
            return frameNumberForTimecodeStrFPSDropFrame(inTimecode, rate, true);
    }
    TimecodeParts parts;
    if (!splitTimecode(inTimecode, parts))
        return 0;
    return countOfParts(parts, nominalRateForRateText(rateText));
}

qint64 countFramesForRateStrDropFrameFromFields(const QString& rateText, bool dropFrame, const TimecodeFields& fields)
{
    return countFramesAtRateDropFrameFromFields(frameCountingRateForRateStr(rateText), dropFrame, fields);
}

FrameCountingRate frameCountingRateForRateStr(const QString& rateText)
{
    return {dropFrameCountingRate(rateText), nominalRateForRateText(rateText)};
}

qint64 countFramesAtRateDropFrameFromFields(const FrameCountingRate& rate, bool dropFrame, const TimecodeFields& fields)
{
    if (dropFrame && rate.dropFrameRate > 0)
        return hasTwoDigitFields(fields) ? frameNumberForFields(fields, rate.dropFrameRate, true) : 0;
    const TimecodeParts parts{double(fields.hours), double(fields.minutes), double(fields.seconds),
                              double(fields.frames)};
    return countOfParts(parts, rate.nominalRate);
}

qint64 countFramesForRateStrFromStartFramesToEndFrames(const QString& rateText, qint64 startFrames, qint64 endFrames)
{
    if (endFrames <= 0)
        return startFrames;
    if (endFrames < startFrames)
        endFrames = truncToInt64(double(endFrames) + nominalRateForRateText(rateText) * kSecondsPerDay);
    return endFrames - startFrames;
}

qint64 countFramesForRateStrDropFrameFromInStrToOutStr(const QString& rateText, bool dropFrame,
                                                       const QString& inTimecode, const QString& outTimecode)
{
    const qint64 start = countFramesForRateStrDropFrameFromInStr(rateText, dropFrame, inTimecode);
    qint64 end = outTimecode.isEmpty() ? 0 : countFramesForRateStrDropFrameFromInStr(rateText, dropFrame, outTimecode);
    // Drop-frame numbers end the day 2592 (or 5184) short of the nominal
    // count, so a span past midnight wraps by the drop-frame day.
    if (dropFrame && end > 0 && end < start) {
        if (rateTextIs(rateText, "29"))
            end += frameNumberForTimecodeStrFPSDropFrame(QStringLiteral("24:00:00;00"), 29.97, true);
        else if (rateTextIs(rateText, "59"))
            end += frameNumberForTimecodeStrFPSDropFrame(QStringLiteral("24:00:00;00"), 59.94, true);
    }
    return countFramesForRateStrFromStartFramesToEndFrames(rateText, start, end);
}

qint64 countPreludeFramesForRateStrDropFrameFromInStr(const QString& rateText, bool dropFrame, const QString& inTimecode)
{
    if (inTimecode.isEmpty())
        return 0;
    if (dropFrame) {
        if (const double rate = dropFrameCountingRate(rateText); rate > 0)
            return frameNumberForTimecodeStrFPSDropFrame(inTimecode, rate, true);
    }
    TimecodeParts parts;
    if (!splitTimecode(inTimecode, parts))
        return 0;
    double r;
    if (rateTextIs(rateText, "23"))
        r = 24000.0 / 1001.0;
    else if (rateTextIs(rateText, "29"))
        r = 30000.0 / 1001.0;
    else
        r = nominalRateForRateText(rateText);
    return truncToInt64(nearest(parts.hours * r * 3600 + parts.frames + parts.minutes * r * 60 + parts.seconds * r));
}

QString timecodeStrForStrOldFPSOldDropNewFPSNewDrop(const QString& timecode, double oldFPS, bool oldDrop,
                                                    double newFPS, bool newDrop)
{
    if (oldFPS == newFPS && oldDrop == newDrop)
        return timecode;
    return stringFromTimeWithColonsFPSDropFrame(secondsFromStringFPSDropFrame(timecode, oldFPS, oldDrop), true,
                                                newFPS, newDrop);
}

QString cleanedUserBitsString(const QString& text)
{
    if (text == QLatin1String("resetStr"))
        return QStringLiteral("00000000");
    QString out = text;
    out.replace(QLatin1Char('O'), QLatin1Char('0'));
    for (const char c : {'-', '_', ':', ';'})
        out.remove(QLatin1Char(c));
    return out;
}

QString formattedUserBitsString(const QString& text)
{
    const QString cleaned = cleanedUserBitsString(text);
    if (cleaned.size() != 8)
        return cleaned;
    return cleaned.mid(0, 2) + QLatin1Char('-') + cleaned.mid(2, 2) + QLatin1Char('-') + cleaned.mid(4, 2)
        + QLatin1Char('-') + cleaned.mid(6, 2);
}

} // namespace VellUtils

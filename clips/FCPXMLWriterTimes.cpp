/*
 * Reads the document's time strings and maps a clip's format, audio rate and frame rate to the
 * fixed strings a sequence or conform element uses. The time readers share one splitter, which
 * cuts a time such as "1001/30000s" into two views without copying. The sequence format builder
 * takes frame durations apart through the numerator and denominator readers, then looks up rate
 * and size in the constant tables. Table lookups take the first entry that fits, so the order of
 * the size and conform tables is part of the logic. The methods write no member; only the format
 * builder reads one, the document version.
 */
#include "FCPXMLWriter.h"

#include "FCPXMLParser.h"
#include "FCPXMLTime.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace {

// One trailing "s" goes, the rest splits at "/": the parts are views of
// the text, as many as the slashes make (a time is read on every clip a
// writer places, so no list of copies is made for it).
struct TimeParts {
    // 1 means no slash, leaving second empty; only 2 is a proper fraction.
    qsizetype count = 1;
    QStringView first;
    QStringView second;
};

// The returned views point into the caller's text, so that string must outlive them.
TimeParts fcpxTimeParts(const QString& text)
{
    QStringView bare(text);
    if (bare.endsWith(QLatin1Char('s')))
        bare.chop(1);
    TimeParts parts;
    const qsizetype slash = bare.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        parts.first = bare;
        return parts;
    }
    parts.first = bare.left(slash);
    parts.second = bare.mid(slash + 1);
    // Further slashes stay inside second and are only counted: "1/2/3" gives first "1", second
    // "2/3" and count 3, which the readers refuse as a fraction.
    parts.count = 2 + parts.second.count(QLatin1Char('/'));
    return parts;
}

// The standard sequence rates: a format is given the one its frame rate lies
// within 0.01 of.
struct SequenceRate {
    const char* key;
    double fps;
};
constexpr std::array<SequenceRate, 8> kSequenceRates = {{
    {"2398", 24000.0 / 1001.0},
    {"24", 24.0},
    {"25", 25.0},
    {"2997", 30000.0 / 1001.0},
    {"30", 30.0},
    {"50", 50.0},
    {"5994", 60000.0 / 1001.0},
    {"60", 60.0},
}};
// Must stay below half the smallest gap between neighbouring rates, about 0.024 between 23.976 and
// 24, or one frame rate could fit two entries.
constexpr double kRateTolerance = 0.01;

// The standard frame sizes a sequence format can have, smallest first.
struct SequenceSize {
    const char* key;
    qint64 width;
    qint64 height;
};
constexpr std::array<SequenceSize, 3> kSequenceSizes = {{
    {"720p", 1280, 720},
    {"1080p", 1920, 1080},
    {"3840x2160p", 3840, 2160},
}};

// Older documents have no colour space on formats; from this version on a
// sequence format copies its clip's and names the colour space instead.
const QString kColorSpaceVersion = QStringLiteral("1.7");
const QString kRec709 = QStringLiteral("1-1-1 (Rec. 709)");

struct Threshold {
    double below;
    const char* text;
};

// Upper bounds are exclusive and must ascend, since the first one above the frame rate wins:
// 23.976 is below 23.99 and gives "23.98", while 24.0 passes that and gives "24".
constexpr std::array<Threshold, 10> kConformRates = {{
    {23.99, "23.98"},
    {24.1, "24"},
    {25.1, "25"},
    {29.99, "29.97"},
    {30.1, "30"},
    {47.98, "47.95"},
    {48.1, "48"},
    {50.1, "50"},
    {59.98, "59.94"},
    {60.1, "60"},
}};

struct AudioRate {
    const char* prefix;
    const char* text;
};
// No prefix here begins another, so the order does not affect the result.
constexpr std::array<AudioRate, 7> kAudioRates = {{
    {"32", "32k"},
    {"44", "44.1k"},
    {"48", "48k"},
    {"88", "88.2k"},
    {"96", "96k"},
    {"176", "176.4k"},
    {"192", "192k"},
}};

} // namespace

// Without exactly one slash, the number leading the first part is taken as seconds, so "5s" gives
// 5. A zero or negative denominator, or a division that yields no value, gives 0.
double FCPXMLWriter::secondsFromFcpxTimeStr(const QString& text)
{
    const TimeParts parts = fcpxTimeParts(text);
    if (parts.count != 2)
        return FCPXMLTime::leadingNumber(parts.first).seconds();
    const FCPXMLTime denominator = FCPXMLTime::leadingNumber(parts.second);
    if (denominator <= FCPXMLTime())
        return 0;
    const auto seconds = FCPXMLTime::leadingNumber(parts.first).dividedBy(denominator);
    return seconds ? seconds->seconds() : 0;
}

// Whole-second times such as "5s" have no numerator and give 0, which the format builder below
// rejects.
qint64 FCPXMLWriter::numeratorFromFcpxTimeStr(const QString& text)
{
    const TimeParts parts = fcpxTimeParts(text);
    return parts.count == 2 ? FCPXMLTime::leadingInteger(parts.first) : 0;
}

qint64 FCPXMLWriter::denomenatorFromFcpxTimeStr(const QString& text)
{
    const TimeParts parts = fcpxTimeParts(text);
    return parts.count == 2 ? FCPXMLTime::leadingInteger(parts.second) : 0;
}

// Gives no value when the clip's format already has a name or colour space, or when an older
// document's format fits no standard rate and size.
std::optional<QVariantMap> FCPXMLWriter::sequenceFormatAttribsForClipFormatAttribsNewID(
    const QVariantMap& clipFormatAttribs, const QString& newID) const
{
    if (!clipFormatAttribs.value(QStringLiteral("name")).toString().isEmpty()
        || !clipFormatAttribs.value(QStringLiteral("colorSpace")).toString().isEmpty())
        return std::nullopt;

    if (FCPXMLParser::isFCPXMLVersionAtLeast(m_fcpxmlVersionStr, kColorSpaceVersion)) {
        QVariantMap attribs = clipFormatAttribs;
        attribs.insert(QStringLiteral("id"), newID);
        attribs.insert(QStringLiteral("colorSpace"), kRec709);
        return attribs;
    }

    const QString frameDuration = clipFormatAttribs.value(QStringLiteral("frameDuration")).toString();
    const qint64 numerator = numeratorFromFcpxTimeStr(frameDuration);
    const qint64 denominator = denomenatorFromFcpxTimeStr(frameDuration);
    const qint64 width = FCPXMLTime::leadingInteger(clipFormatAttribs.value(QStringLiteral("width")).toString());
    const qint64 height = FCPXMLTime::leadingInteger(clipFormatAttribs.value(QStringLiteral("height")).toString());
    // A numerator of at least 1 also keeps the division below from dividing by zero; portrait
    // frames are turned away here.
    if (width < 1 || height < 1 || numerator < 1 || denominator < 1 || height > width)
        return std::nullopt;

    // Frame rate is the inverse of frame duration: "1001/30000s" gives 30000/1001, about 29.97,
    // which picks "2997".
    const double fps = double(denominator) / double(numerator);
    const SequenceRate* rate = nullptr;
    for (const SequenceRate& candidate : kSequenceRates) {
        if (std::fabs(candidate.fps - fps) <= kRateTolerance) {
            rate = &candidate;
            break;
        }
    }
    if (!rate)
        return std::nullopt;

    const SequenceSize* size = nullptr;
    for (const SequenceSize& candidate : kSequenceSizes) {
        // The smallest size holding the frame in both directions wins: 1440 by 1080 is too wide
        // for 720p and becomes 1080p.
        if (width <= candidate.width && height <= candidate.height) {
            size = &candidate;
            break;
        }
    }
    if (!size)
        return std::nullopt;

    QVariantMap attribs;
    attribs.insert(QStringLiteral("id"), newID);
    attribs.insert(QStringLiteral("name"),
        QStringLiteral("FFVideoFormat") + QLatin1String(size->key) + QLatin1String(rate->key));
    // The clip's own text is kept for the duration, while width and height come from the matched
    // size.
    attribs.insert(QStringLiteral("frameDuration"), frameDuration);
    attribs.insert(QStringLiteral("width"), QString::number(size->width));
    attribs.insert(QStringLiteral("height"), QString::number(size->height));
    return attribs;
}

// Matches on leading digits, so "48000" and "48k" both give "48k"; an unlisted or empty rate falls
// back to "48k" too.
QString FCPXMLWriter::sequenceAudioRateStrForAssetAudioRateStr(const QString& assetAudioRate)
{
    for (const AudioRate& rate : kAudioRates) {
        if (assetAudioRate.startsWith(QLatin1String(rate.prefix)))
            return QString::fromLatin1(rate.text);
    }
    return QStringLiteral("48k");
}

QString FCPXMLWriter::conformRateStringForFPS(double fps)
{
    for (const Threshold& threshold : kConformRates) {
        if (fps < threshold.below)
            return QString::fromLatin1(threshold.text);
    }
    // Reached at 60.1 and above, and for NaN, which compares below nothing.
    return QStringLiteral("30");
}

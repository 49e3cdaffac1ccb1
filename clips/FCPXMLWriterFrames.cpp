#include "FCPXMLWriter.h"

#include "FinalCutFormats.h"
#include "VellUtils.h"

#include <algorithm>
#include <array>
#include <cstring>

// Seconds count as frames the way their timecode at the clip's rate does,
// so a written time always lands on the frame the user sees in the
// timecode column, and drop frame counts the way the timecode does. The
// timecode's fields are counted directly, without its text.

namespace {

quint64 bitsOf(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A rate's name and frame time base, as worked out from the rate; a writer
// asks for the same few rates over and over, so the one asked last is kept.
struct NamedRate {
    quint64 fps = 0;
    bool dropFrame = false;
    bool used = false;
    QString name;
    FinalCutFormats::FrameTimeBase frame;
    VellUtils::FrameCountingRate counting;
};

const NamedRate& namedRate(double fps, bool dropFrame)
{
    thread_local NamedRate last;
    const quint64 fpsBits = bitsOf(fps);
    if (!last.used || last.fps != fpsBits || last.dropFrame != dropFrame) {
        const QString name = VellUtils::fcpxStringForFPSDropFrame(fps, dropFrame);
        last = {fpsBits, dropFrame, true, name, FinalCutFormats::frameTimeBaseForRateStr(name),
                VellUtils::frameCountingRateForRateStr(name)};
    }
    return last;
}

} // namespace

qint64 FCPXMLWriter::framesForSecondsFPSDropFrame(double seconds, double fps, bool dropFrame)
{
    // A clip's places are counted from the same few moments (its start is
    // its timeline start and, untrimmed, its media start too): the last few
    // counts are kept.
    struct Count {
        quint64 seconds;
        quint64 fps;
        bool dropFrame;
        qint64 frames;
    };
    constexpr size_t kKept = 4;
    thread_local std::array<Count, kKept> kept{};
    thread_local size_t keptCount = 0;
    thread_local size_t next = 0;
    const quint64 secondsBits = bitsOf(seconds);
    const quint64 fpsBits = bitsOf(fps);
    for (size_t i = 0; i < keptCount; ++i) {
        const Count& count = kept[i];
        if (count.seconds == secondsBits && count.fps == fpsBits && count.dropFrame == dropFrame)
            return count.frames;
    }
    const qint64 frames = VellUtils::countFramesAtRateDropFrameFromFields(
        namedRate(fps, dropFrame).counting, dropFrame, VellUtils::timecodeFieldsForTimeFPSDropFrame(seconds, fps, dropFrame));
    kept[next] = {secondsBits, fpsBits, dropFrame, frames};
    next = (next + 1) % kKept;
    keptCount = std::min(keptCount + 1, kKept);
    return frames;
}

QString FCPXMLWriter::fcpxStringForSecondsFPSDropFrame(double seconds, double fps, bool dropFrame)
{
    return fcpxStringForFramesFPSDropFrame(framesForSecondsFPSDropFrame(seconds, fps, dropFrame), fps, dropFrame);
}

QString FCPXMLWriter::fcpxStringForFramesFPSDropFrame(qint64 frames, double fps, bool dropFrame)
{
    // As durationStrForFrameCountFPS writes it for the rate's name, on the
    // rate's frame time base.
    const FinalCutFormats::FrameTimeBase& frame = namedRate(fps, dropFrame).frame;
    return FinalCutFormats::stringForDurationNumeratorDenomenator(double(frames), double(frame.numerator),
                                                                  double(frame.denominator));
}

QString FCPXMLWriter::fcpxRateNameForFPSDropFrame(double fps, bool dropFrame)
{
    return namedRate(fps, dropFrame).name;
}

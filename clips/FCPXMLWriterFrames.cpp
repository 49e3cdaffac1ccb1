#include "FCPXMLWriter.h"

#include "FinalCutFormats.h"
#include "VellUtils.h"

#include <array>
#include <cstring>

// Seconds go through their timecode at the clip's rate, so a written time
// always lands on the frame the user sees in the timecode column, and drop
// frame counts the way the timecode does.

namespace {

// The count depends on the three values alone, and a clip's times are
// counted again for each take, note and sequence that places something on
// it: the counts made last are kept, by the exact bits of their values.
struct CountedFrames {
    quint64 seconds = 0;
    quint64 fps = 0;
    bool dropFrame = false;
    bool used = false;
    qint64 frames = 0;
};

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
};

const NamedRate& namedRate(double fps, bool dropFrame)
{
    thread_local NamedRate last;
    const quint64 fpsBits = bitsOf(fps);
    if (!last.used || last.fps != fpsBits || last.dropFrame != dropFrame) {
        const QString name = VellUtils::fcpxStringForFPSDropFrame(fps, dropFrame);
        last = {fpsBits, dropFrame, true, name, FinalCutFormats::frameTimeBaseForRateStr(name)};
    }
    return last;
}

} // namespace

qint64 FCPXMLWriter::framesForSecondsFPSDropFrame(double seconds, double fps, bool dropFrame)
{
    constexpr size_t kSlots = 1024;
    thread_local std::array<CountedFrames, kSlots> counted{};
    const quint64 secondsBits = bitsOf(seconds);
    const quint64 fpsBits = bitsOf(fps);
    const quint64 mixed = (secondsBits ^ (secondsBits >> 29) ^ (fpsBits * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
    CountedFrames& slot = counted[size_t((mixed >> 40) ^ (dropFrame ? 1 : 0)) % kSlots];
    if (slot.used && slot.seconds == secondsBits && slot.fps == fpsBits && slot.dropFrame == dropFrame)
        return slot.frames;

    const QString timecode = VellUtils::stringFromTimeWithColonsFPSDropFrame(seconds, true, fps, dropFrame);
    const qint64 frames =
        VellUtils::countFramesForRateStrDropFrameFromInStr(namedRate(fps, dropFrame).name, dropFrame, timecode);
    slot = {secondsBits, fpsBits, dropFrame, true, frames};
    return frames;
}

QString FCPXMLWriter::fcpxStringForSecondsFPSDropFrame(double seconds, double fps, bool dropFrame)
{
    const qint64 frames = framesForSecondsFPSDropFrame(seconds, fps, dropFrame);
    // As durationStrForFrameCountFPS writes it, on the rate's frame time base.
    const FinalCutFormats::FrameTimeBase& frame = namedRate(fps, dropFrame).frame;
    return FinalCutFormats::stringForDurationNumeratorDenomenator(double(frames), double(frame.numerator),
                                                                  double(frame.denominator));
}

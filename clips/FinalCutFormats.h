#pragma once

// Writing frame counts as FCPXML time texts, and the small format helpers
// that go with them. A rate name ("2398", "25", "29DF", "5994", ...) fixes
// the length of one frame; a count of frames at that rate becomes
// "count × numerator/denominators", on the frame's own time base, which is
// how the editing application writes times itself.
//
// Frame counts are counted at the whole nominal rate (24 for 23.976, 30 for
// 29.97, 60 for 59.94), so a time written here always falls on a frame.

#include "FCPXMLTime.h"

#include <QString>
#include <QtGlobal>

namespace FinalCutFormats {

// One frame as numerator/denominator seconds, on the time base the editing
// application writes for that rate (1001/30000, 1000/25000).
struct FrameTimeBase {
    qint64 numerator = 1000;
    qint64 denominator = 30000;

    FCPXMLTime duration() const { return FCPXMLTime::fromRational(numerator, denominator).value_or(FCPXMLTime()); }
};

// The frame of a rate name; a name that is no usable rate gets 30 fps.
FrameTimeBase frameTimeBaseForRateStr(const QString& fps);

QString durationStrForFrameCountFPS(double frameCount, const QString& fps);

// With a sample-rate text ("48000", "48 khz") the time is written on the
// audio time base instead, rounded down to a whole sample; an empty
// sample-rate text writes on the frame's time base.
QString durationStrForFrameCountFPSSoundRate(double frameCount, const QString& fps, const QString& soundRate);

// "count × numerator / denominators", each number rounded to a whole number.
QString stringForDurationNumeratorDenomenator(double count, double numerator, double denominator);

// The name, or the name with the suffix when it has no extension.
QString mediaFilenameForFilenameSuffix(const QString& filename, const QString& suffix);

// Whole seconds of a time text of two whole numbers; 0 for anything else.
qint64 frameCountForDurationStr(const QString& duration);

// The companion app's rate names as FCPXML format names.
QString fpsForCorvantideFPS(const QString& fps);

// Width and height of a resolution text such as "1920x1080" or "1920x1080i".
qint64 widthForResolution(const QString& resolution);
qint64 heightForResolution(const QString& resolution);

} // namespace FinalCutFormats

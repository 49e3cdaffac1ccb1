#pragma once

// Reads one FCPXML document into the clip store. The reading of time texts,
// frame durations and version texts is pure and shared with the writer.

#include <QString>

class FCPXMLParser
{
public:
    // Seconds of a time text ("1001/30000s", "3600s"). Texts that are not
    // clean fractions are read part by part from their leading numbers; a
    // zero or negative denominator reads as 0. Results above one second carry
    // an extra 0.005 s, so that truncating a start to whole frames never
    // lands on the frame before it.
    static double secondsForFcpXmlTimeStr(const QString& text);

    // Frames per second of a frame duration ("1001/30000s" gives 29.97).
    // NTSC rates snap to the names the rest of the system reads: 23.976,
    // 29.97 and 59.98. Empty text gives 0; anything unusable gives 30.
    static double fpsForFrameDurationStr(const QString& text);

    // Whether a version text ("1.10", "1.5.1") is at least the minimum,
    // comparing runs of digits by value. A version that does not begin with
    // a digit is never at least anything.
    static bool isFCPXMLVersionAtLeast(const QString& version, const QString& minimum);
};

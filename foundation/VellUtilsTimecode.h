#pragma once

// Timecode and frame-rate arithmetic: seconds of the day <-> SMPTE timecode
// text <-> frame numbers, in non-drop and drop-frame counting, and the rate
// texts the log database, the window and FCPXML use.
//
// Seconds of the day are real elapsed seconds since local midnight. The NTSC
// rates (the open bands 23-23.99, 29-29.99, 47-47.99, 59.9-59.99 fps) count
// the nominal 24, 30, 48 or 60 frames per timecode second and so run at
// 1000/1001 of real time. The drop-frame flag is always passed explicitly;
// it is never inferred from the rate. Texts and seconds convert through the
// rate's exact real rate (a frame lasts 1001/24000 s at 23.976), so a text
// read to seconds and written again at the same rate is the same text.
//
// Timecode text is HH:MM:SS:FF, HH:MM:SS;FF (drop frame) or HHMMSSFF; every
// reader accepts ":" and ";" anywhere. A rate of 0 or less, or seconds that
// are not finite or too large to count, give 0 or a zero timecode rather
// than a division by zero or an out-of-range cast.
//
// Every function depends only on its arguments and is safe on any thread.

#include <QString>

namespace VellUtils {

// The NTSC band a rate lies in, or the rate as its own nominal and real rate.
struct FrameRateInfo {
    double nominal = 0;       // frames per timecode second (24 for 23.976)
    double decimalRate = 0;   // 23.976, 29.97, 47.96, 59.94, else the rate
    qint64 rateNumerator = 0; // exact real rate (24000/1001), or the rate over 1
    qint64 rateDenominator = 1;
    bool ntsc = false;
};
FrameRateInfo frameRateInfoForFPS(double fps);

// The fields of a timecode, as the texts below write them; never negative.
struct TimecodeFields {
    qint64 hours = 0;
    qint64 minutes = 0;
    qint64 seconds = 0;
    qint64 frames = 0;
};

QString stringFromTimeWithColonsFPSDropFrame(double seconds, bool colons, double fps, bool dropFrame);
QString dropframeStringFromTimeForRateWithColons(double seconds, double rate, bool colons);
// The fields of the two texts above, without making the text: all 0 where
// they write a zero timecode.
TimecodeFields timecodeFieldsForTimeFPSDropFrame(double seconds, double fps, bool dropFrame);
TimecodeFields dropFrameFieldsForTimeRate(double seconds, double rate);
QString stringFromTimecodeStringWithColonsDropFrame(const QString& timecode, bool colons, bool dropFrame);
QString stringByStrippingColonsInStr(const QString& text);

// Frames since 00:00:00:00 at the nominal rate; 0 when the text is unusable.
qint64 frameNumberForTimecodeStrFPSDropFrame(const QString& timecode, double fps, bool dropFrame);
qint64 frameNumberForDropFrameStrForRate(const QString& timecode, double rate);

double secondsFromStringFPSDropFrame(const QString& timecode, double fps, bool dropFrame);
double durationForInStrOutStrFPSDropFrame(const QString& inTimecode, const QString& outTimecode, double fps, bool dropFrame);
double adjustedSecondsForFPSDropFrame(double seconds, double fps, bool dropFrame);

// "23.976", "24", "29.97", "12.50"...
QString stringForFPS(double fps);
// ... with "29DF", "30DF", "59DF" for drop frame.
QString stringForFPSDropFrame(double fps, bool dropFrame);
// ... as FCPXML format names use them: "2398", "2997", "5994".
QString fcpxStringForFPSDropFrame(double fps, bool dropFrame);
// Reads every text above back; 0 for an empty text.
double fpsForRateString(const QString& rateText);
// The nominal whole rate of a rate or of an FCPXML rate number (2997 -> 30).
double fcpxFrameRateForFrameRateDouble(double rate);

qint64 countFramesForRateStrDropFrameFromInStr(const QString& rateText, bool dropFrame, const QString& inTimecode);
// The same count for the text that writes these fields (colons, and ";"
// before the frames for drop frame), without the text.
qint64 countFramesForRateStrDropFrameFromFields(const QString& rateText, bool dropFrame, const TimecodeFields& fields);
// What that count needs of a rate text, read from the text once for the many
// counts a writer makes at one rate: the rate whose drop-frame numbering the
// text counts in (0 for none) and its nominal whole rate.
struct FrameCountingRate {
    double dropFrameRate = 0;
    double nominalRate = 0;
};
FrameCountingRate frameCountingRateForRateStr(const QString& rateText);
qint64 countFramesAtRateDropFrameFromFields(const FrameCountingRate& rate, bool dropFrame, const TimecodeFields& fields);
qint64 countFramesForRateStrFromStartFramesToEndFrames(const QString& rateText, qint64 startFrames, qint64 endFrames);
qint64 countFramesForRateStrDropFrameFromInStrToOutStr(const QString& rateText, bool dropFrame,
                                                       const QString& inTimecode, const QString& outTimecode);
qint64 countPreludeFramesForRateStrDropFrameFromInStr(const QString& rateText, bool dropFrame, const QString& inTimecode);

// The same moment as timecode at another rate; the text itself when rate
// and flag are unchanged.
QString timecodeStrForStrOldFPSOldDropNewFPSNewDrop(const QString& timecode, double oldFPS, bool oldDrop,
                                                    double newFPS, bool newDrop);

// User bits: eight characters, shown as AA-BB-CC-DD.
QString cleanedUserBitsString(const QString& text);
QString formattedUserBitsString(const QString& text);

} // namespace VellUtils

#include "FCPXMLWriter.h"

#include "FinalCutFormats.h"
#include "VellUtils.h"

// Seconds go through their timecode at the clip's rate, so a written time
// always lands on the frame the user sees in the timecode column, and drop
// frame counts the way the timecode does.

qint64 FCPXMLWriter::framesForSecondsFPSDropFrame(double seconds, double fps, bool dropFrame)
{
    const QString timecode = VellUtils::stringFromTimeWithColonsFPSDropFrame(seconds, true, fps, dropFrame);
    const QString rateName = VellUtils::fcpxStringForFPSDropFrame(fps, dropFrame);
    return VellUtils::countFramesForRateStrDropFrameFromInStr(rateName, dropFrame, timecode);
}

QString FCPXMLWriter::fcpxStringForSecondsFPSDropFrame(double seconds, double fps, bool dropFrame)
{
    const qint64 frames = framesForSecondsFPSDropFrame(seconds, fps, dropFrame);
    return FinalCutFormats::durationStrForFrameCountFPS(double(frames), VellUtils::fcpxStringForFPSDropFrame(fps, dropFrame));
}

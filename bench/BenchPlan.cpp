#include "BenchPlan.h"

#include "VellUtilsTimecode.h"

namespace {

// The first shooting day; the calendar goes on from there, a day for every
// 250 clips. Early enough that the 400 days of 100,000 clips all lie in the
// past: the reader takes a clip dated in the future for an undated one.
const QDate kFirstDay(2025, 1, 6);

} // namespace

BenchPlan::BenchPlan(int clipCount)
{
    m_clips.reserve(clipCount);
    for (int i = 0; i < clipCount; ++i) {
        BenchClip clip;
        clip.dayIndex = i / kClipsPerDay;
        clip.indexInDay = i % kClipsPerDay;
        clip.day = kFirstDay.addDays(clip.dayIndex);
        clip.dropFrame = clip.dayIndex % 2 == 1;
        clip.name = QStringLiteral("A%1C%2")
                        .arg(clip.dayIndex + 1, 3, 10, QLatin1Char('0'))
                        .arg(clip.indexInDay + 1, 3, 10, QLatin1Char('0'));
        clip.startSecond = kFirstClipSecondOfDay + clip.indexInDay * kSecondsBetweenClips;
        // Lengths from 40 to 70 seconds, so clips differ.
        clip.lengthSeconds = 40 + (i * 7) % 31;
        clip.timecodeIn = timecodeForSecondOfDay(clip.startSecond, clip.dropFrame);
        clip.timecodeOut = timecodeForSecondOfDay(clip.startSecond + clip.lengthSeconds, clip.dropFrame);
        clip.startFrame = VellUtils::frameNumberForTimecodeStrFPSDropFrame(clip.timecodeIn, clip.fps(), clip.dropFrame);
        clip.durationFrames =
            VellUtils::frameNumberForTimecodeStrFPSDropFrame(clip.timecodeOut, clip.fps(), clip.dropFrame)
            - clip.startFrame;
        m_clips.append(clip);
    }
}

QList<QDate> BenchPlan::days() const
{
    QList<QDate> days;
    for (const BenchClip& clip : m_clips) {
        if (days.isEmpty() || days.last() != clip.day)
            days.append(clip.day);
    }
    return days;
}

int BenchPlan::dayCount() const
{
    return m_clips.isEmpty() ? 0 : m_clips.last().dayIndex + 1;
}

QString BenchPlan::productionName()
{
    return QStringLiteral("Harbour Lights");
}

QString BenchPlan::timecodeForSecondOfDay(int second, bool dropFrame)
{
    const auto twoDigits = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return twoDigits(second / 3600) + QLatin1Char(':') + twoDigits(second / 60 % 60) + QLatin1Char(':')
        + twoDigits(second % 60) + (dropFrame ? QLatin1Char(';') : QLatin1Char(':')) + QStringLiteral("10");
}

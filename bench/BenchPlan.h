#pragma once

// The shooting that the benchmark's generated inputs describe: one
// production shot over several days, alternately at 25 fps and at 29.97
// drop frame, with one clip per take of camera A. The FCPXML document and
// the companion log are both written from the same plan, so every clip lines
// up with its take and the timed notes around it.
//
// Per day the clips start at 08:00 and follow each other every two minutes;
// every timecode ends on frame 10, which exists at both rates (drop frame
// skips frames 0 and 1 of most minutes). Between two clips the log holds a
// further take whose media the document does not have, so the log holds
// twice as many takes as the document holds clips.

#include <QDate>
#include <QList>
#include <QString>

struct BenchClip {
    QDate day;
    int dayIndex = 0;
    int indexInDay = 0;
    bool dropFrame = false; // 29.97 DF; otherwise 25 fps
    QString name;           // also the media file's base name
    int startSecond = 0; // of the day, at frame 10
    int lengthSeconds = 0;
    QString timecodeIn;
    QString timecodeOut;
    qint64 startFrame = 0;     // frame number of timecodeIn at the rate
    qint64 durationFrames = 0;

    QString fpsText() const { return dropFrame ? QStringLiteral("29.97") : QStringLiteral("25"); }
    double fps() const { return dropFrame ? 29.97 : 25.0; }
};

class BenchPlan
{
public:
    static constexpr int kClipsPerDay = 250;
    static constexpr int kSecondsBetweenClips = 120;
    static constexpr int kFirstClipSecondOfDay = 8 * 3600;

    explicit BenchPlan(int clipCount);

    const QList<BenchClip>& clips() const { return m_clips; }
    QList<QDate> days() const;
    int dayCount() const;
    static QString productionName();

    // Timecode text of a second of the day at frame 10, with ';' before the
    // frames for drop frame.
    static QString timecodeForSecondOfDay(int second, bool dropFrame);

private:
    QList<BenchClip> m_clips;
};

#pragma once

// A companion log made to fit one FCPXML document, and what the matching
// and the export must make of it.
//
// The log is planned from the document's own clips as the clip store holds
// them after an import (day, start timecode, duration, rate), so it fits any
// real exported document: every clip long enough and inside its day gets a
// take logged on its day and timecodes, with slate values, a keyword note
// and two text notes with timecodes, and a note-carrier take whose timed
// notes cover every list kind (location, person, activity, topic), a timed
// marker, a favourite and a reject. All times are whole frames of the clip's
// own rate, written as the companion app writes them: day plus timecode.
//
// The expectations are worked out from the plan alone, by the rules the
// matching promises (a take within the tolerance of a clip's start and end,
// a timed note overlapping the clip), so clips that overlap in time (common
// in exported documents whose clips all start at 00:00:00:00 on the day of
// the import) pick up each other's takes and notes as they should.

#include "CompanionLogBuilder.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class Clips;

// One clip of the clip store, as the matching sees it.
struct ClipFacts {
    qint64 pk = 0;
    QString assetID; // the asset's (or multicam media's) id: the key into the written document
    QString mediaFilename;
    double matchDate = 0;
    double startTC = 0;
    double duration = 0;
    double fps = 0;
    bool dropFrame = false;
    bool multicam = false;
    bool audio = false;

    double start() const { return matchDate + startTC; }
    double end() const { return start() + duration; }
    QDate day() const;

    // Every clip of the store, in key order.
    static QList<ClipFacts> readFromStore(Clips& clips);
};

// A frame count at a clip's rate and the timecode text that names it.
struct FrameLabel {
    qint64 frames = 0;
    QString timecode;
};

// Whole frames of a clip's rate: the exact frame duration, and the
// conversions between frame numbers, timecode texts and moments.
struct ClipRate {
    double fps = 0;
    bool dropFrame = false;
    qint64 frameNumerator = 1;   // frame duration = numerator/denominator seconds
    qint64 frameDenominator = 1;
    qint64 nominal = 0;          // frames per timecode second

    static ClipRate of(const ClipFacts& clip);
    // The companion app's rate text for the take ("23.976", "29.97", "25").
    QString rateText() const;
    // The timecode text of a frame number; nothing when it does not read
    // back as the same frame.
    std::optional<QString> timecodeForFrame(qint64 frame) const;
    // The label of seconds of the day, as the writer reads a moment.
    FrameLabel labelForSecondsOfDay(double seconds) const;
};

struct PlannedNote {
    QString uuid;
    QString kind;
    QString text;
    QString timecode;    // at the take's rate
    QString timecodeOut; // empty: the note has no end
    qint64 frameIn = 0;  // frame numbers of the two timecodes
    qint64 frameOut = 0;
    double start = 0;    // moments as the log stores them
    double end = 0;
    qint64 matchType = 0;
    int clip = -1;       // index of the clip it was made for
};

struct PlannedTake {
    QString uuid;
    QString scene;
    QString take;
    QString cam = QStringLiteral("A");
    QString roll;
    QString soundRoll;
    QString cameraModel;
    QString geoAddress;
    QString title;
    QString keywordNote;
    QString fps;
    bool dropFrame = false;
    QString timecodeIn;
    QString timecodeOut;
    double start = 0;
    double end = 0;
    QList<PlannedNote> notes; // text notes with timecodes
    int clip = -1;
};

// One timed note matched to a clip, with the stretch of the match row.
struct ExpectedNoteMatch {
    int note = -1; // index into timedNotes
    double start = 0;
    double end = 0;
    qint64 matchType = 0;
};

struct ExpectedClipMatches {
    QList<int> takes; // indexes into takes
    QList<ExpectedNoteMatch> notes;

    bool any() const { return !takes.isEmpty() || !notes.isEmpty(); }
};

// The day a rebuild keeps to: from a local midnight to 86400 seconds later.
struct DayWindow {
    double start = 0;
    double end = 0;
};

class MainRoadLog
{
public:
    // Seconds a take's logged start and end may lie from a clip's.
    static constexpr double kTolerance = 1;
    // Clips shorter than this get no log of their own: every note, a
    // person's lower third and its room must fit.
    static constexpr double kShortestPlannedClip = 4;
    // More would only repeat the same checks on a long document.
    static constexpr qsizetype kMostPlannedClips = 16;
    // The day a log is planned on for clips the import left without one,
    // and that the road then gives them, as the day offer after an import
    // does with the log's day.
    static QDate dayForUndatedClips() { return QDate(2025, 6, 2); }

    static MainRoadLog planFor(const QList<ClipFacts>& clips, const QString& production);

    CompanionLogBuilder builder() const;

    // The matches the rebuild must make for each clip (same order as clips).
    QList<ExpectedClipMatches> expectedMatches(const QList<ClipFacts>& clips,
                                               const std::optional<DayWindow>& window) const;

    QString production;
    QString projectUUID;
    QList<PlannedTake> takes;
    QList<PlannedNote> timedNotes;
    QList<int> plannedClips; // indexes of the clips that got a log

private:
    struct Carrier {
        QString uuid;
        QString fps;
        bool dropFrame = false;
        QDate day;
    };
    QList<Carrier> m_carriers;
    QList<QString> m_noteCarrier; // carrier uuid of each timed note
};

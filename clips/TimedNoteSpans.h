#pragma once

// The timed notes of one project held in memory for a rebuild of the
// matches, so that matching many clips costs one read of the notes rather
// than one pass over all of them per clip.
//
// A note meets a clip from clipStart to clipEnd when it starts at or before
// the clip's end and either ends after the clip's start, or has no end (0)
// and either runs on (every kind but the point markers "marker" and
// "tolvane_M") or, being a point marker, starts inside the clip. The notes
// that meet a clip come earliest first, notes with the same start by key.
//
// An undated note, one without an end whose start is not a moment after
// 1970 (0, negative or not a number), meets no clip: taken at its word it
// would run from the start of the era and attach to every clip.
//
// Finding them: notes with an end can only meet a clip when they start no
// earlier than its start less the longest span of any note, so only those
// starting in that stretch are tested; notes that run on without an end
// meet every clip after their start; point markers only clips around them.

#include "ShotNotes.h"

#include <QList>

class TimedNoteSpans
{
public:
    // Notes in any order; undated ones are left out.
    explicit TimedNoteSpans(QList<TimedNoteMatchRow> notes);

    static bool isPointMarkerKind(const QString& kind);
    static bool isUndated(const TimedNoteMatchRow& note);
    // The rule above for one note.
    static bool noteMeetsClip(const TimedNoteMatchRow& note, double clipStart, double clipEnd);

    QList<TimedNoteMatchRow> notesMeetingClip(double clipStart, double clipEnd) const;

private:
    QList<TimedNoteMatchRow> m_withEnd;     // by start, then key
    QList<TimedNoteMatchRow> m_runningOn;   // no end, not a point marker
    QList<TimedNoteMatchRow> m_pointMarkers; // no end, a point marker
    double m_longestSpan = 0;
};

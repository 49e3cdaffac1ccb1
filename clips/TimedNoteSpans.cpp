#include "TimedNoteSpans.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool earlier(const TimedNoteMatchRow& a, const TimedNoteMatchRow& b)
{
    return a.dateCreated < b.dateCreated || (a.dateCreated == b.dateCreated && a.pk < b.pk);
}

// The first note starting at or after the moment.
qsizetype firstStartingFrom(const QList<TimedNoteMatchRow>& notes, double moment)
{
    return std::partition_point(notes.cbegin(), notes.cend(),
                                [moment](const TimedNoteMatchRow& note) { return note.dateCreated < moment; })
        - notes.cbegin();
}

// The first note starting after the moment.
qsizetype firstStartingAfter(const QList<TimedNoteMatchRow>& notes, double moment)
{
    return std::partition_point(notes.cbegin(), notes.cend(),
                                [moment](const TimedNoteMatchRow& note) { return note.dateCreated <= moment; })
        - notes.cbegin();
}

// A second more than rounding could ever take from a difference of moments,
// so no note that meets a clip falls outside the stretch tested.
constexpr double kSpanMargin = 1.0;

} // namespace

TimedNoteSpans::TimedNoteSpans(QList<TimedNoteMatchRow> notes)
{
    std::sort(notes.begin(), notes.end(), earlier);
    for (const TimedNoteMatchRow& note : std::as_const(notes)) {
        if (isUndated(note))
            continue;
        if (note.dateOut != 0) {
            m_withEnd.append(note);
            m_longestSpan = std::max(m_longestSpan, note.dateOut - note.dateCreated);
        } else if (isPointMarkerKind(note.kind)) {
            m_pointMarkers.append(note);
        } else {
            m_runningOn.append(note);
        }
    }
}

bool TimedNoteSpans::isPointMarkerKind(const QString& kind)
{
    return kind == QLatin1String("marker") || kind == QLatin1String("tolvane_M");
}

bool TimedNoteSpans::isUndated(const TimedNoteMatchRow& note)
{
    return note.dateOut == 0 && !(note.dateCreated > 0 && std::isfinite(note.dateCreated));
}

bool TimedNoteSpans::noteMeetsClip(const TimedNoteMatchRow& note, double clipStart, double clipEnd)
{
    return !isUndated(note) && note.dateCreated <= clipEnd
        && (note.dateOut > clipStart
            || (note.dateOut == 0 && (!isPointMarkerKind(note.kind) || note.dateCreated >= clipStart)));
}

QList<TimedNoteMatchRow> TimedNoteSpans::notesMeetingClip(double clipStart, double clipEnd) const
{
    QList<TimedNoteMatchRow> found;
    const auto testRange = [&](const QList<TimedNoteMatchRow>& notes, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (noteMeetsClip(notes.at(i), clipStart, clipEnd))
                found.append(notes.at(i));
        }
    };
    const double earliestStart = clipStart - m_longestSpan - kSpanMargin;
    testRange(m_withEnd, firstStartingFrom(m_withEnd, earliestStart), firstStartingAfter(m_withEnd, clipEnd));
    testRange(m_runningOn, 0, firstStartingAfter(m_runningOn, clipEnd));
    testRange(m_pointMarkers, firstStartingFrom(m_pointMarkers, clipStart), firstStartingAfter(m_pointMarkers, clipEnd));
    std::sort(found.begin(), found.end(), earlier);
    return found;
}

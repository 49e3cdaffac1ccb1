#pragma once

// The candidate takes of one project held in memory for a rebuild of the
// matches, sorted by start, so that matching many clips costs one read of
// the takes and a binary search per clip instead of a query per clip. A
// clip finds exactly the takes the shot log's time condition selects, in
// the order of their keys.

#include "HistoryTimeMatch.h"

#include <QList>

class TakeSpans
{
public:
    // Takes in any order.
    explicit TakeSpans(QList<ShotTimeSpanRow> takes);

    QList<ShotTimeMatchRow> takesWithin(const HistoryTimeMatch::Bounds& bounds, HistoryTimeMatch::EndTime end) const;

private:
    QList<ShotTimeSpanRow> m_byStart;
};

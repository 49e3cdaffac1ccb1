#pragma once

// The clip-to-take time match: which logged takes of a project started (and,
// unless the end is ignored, ended) within a tolerance of a clip's moments.
// The shot log gateway answers it for the clip matcher.
//
// Every bound is inclusive: a take exactly `tolerance` seconds from the
// clip's moment is a candidate. Bounds are written with six decimals,
// rounded outward, so rounding never drops a take that lies on a bound.
// Multi-camera masters ("MultiCam") and note-carrier takes ("Vividodi")
// are never candidates; a take whose `cam` is NULL is not either.

#include <QString>

// A candidate take: its key and its picture file name.
struct ShotTimeMatchRow {
    qint64 pk = 0;
    QString pictureFilename;
};

namespace HistoryTimeMatch {

enum class EndTime { Compared, Ignored };

// The time condition over `dateCreated` (and `dateOut`).
QString timeCondition(double clipStart, double clipEnd, double tolerance, EndTime end);

} // namespace HistoryTimeMatch

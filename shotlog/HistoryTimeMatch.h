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

#include <optional>

// A candidate take: its key and its picture file name.
struct ShotTimeMatchRow {
    qint64 pk = 0;
    QString pictureFilename;
};

// A candidate take with its moments, so that many clips are matched from
// one read of a project's takes. dateOut is nothing where it is NULL.
struct ShotTimeSpanRow {
    qint64 pk = 0;
    QString pictureFilename;
    double dateCreated = 0;
    std::optional<double> dateOut;
};

namespace HistoryTimeMatch {

enum class EndTime { Compared, Ignored };

// The time condition over `dateCreated` (and `dateOut`).
QString timeCondition(double clipStart, double clipEnd, double tolerance, EndTime end);

// The condition's inclusive bounds as the database reads its texts; nothing
// when a bound is not a finite number, which the database compares as a
// text rather than as a moment.
struct Bounds {
    double startLow = 0;
    double startHigh = 0;
    double endLow = 0;
    double endHigh = 0;

    bool admits(const ShotTimeSpanRow& take, EndTime end) const
    {
        return take.dateCreated >= startLow && take.dateCreated <= startHigh
            && (end == EndTime::Ignored || (take.dateOut && *take.dateOut >= endLow && *take.dateOut <= endHigh));
    }
};
std::optional<Bounds> boundsFor(double clipStart, double clipEnd, double tolerance);

} // namespace HistoryTimeMatch

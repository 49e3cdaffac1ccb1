#include "TakeSpans.h"

#include <algorithm>

TakeSpans::TakeSpans(QList<ShotTimeSpanRow> takes)
    : m_byStart(std::move(takes))
{
    std::sort(m_byStart.begin(), m_byStart.end(),
              [](const ShotTimeSpanRow& a, const ShotTimeSpanRow& b) { return a.dateCreated < b.dateCreated; });
}

QList<ShotTimeMatchRow> TakeSpans::takesWithin(const HistoryTimeMatch::Bounds& bounds,
                                               HistoryTimeMatch::EndTime end) const
{
    const auto from = std::partition_point(m_byStart.cbegin(), m_byStart.cend(), [&bounds](const ShotTimeSpanRow& take) {
        return take.dateCreated < bounds.startLow;
    });
    QList<const ShotTimeSpanRow*> found;
    for (auto take = from; take != m_byStart.cend() && take->dateCreated <= bounds.startHigh; ++take) {
        if (bounds.admits(*take, end))
            found.append(&*take);
    }
    std::sort(found.begin(), found.end(), [](const ShotTimeSpanRow* a, const ShotTimeSpanRow* b) { return a->pk < b->pk; });
    QList<ShotTimeMatchRow> rows;
    rows.reserve(found.size());
    for (const ShotTimeSpanRow* take : std::as_const(found))
        rows.append({take->pk, take->pictureFilename});
    return rows;
}

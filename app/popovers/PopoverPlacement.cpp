#include "PopoverPlacement.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace PopoverPlacement {

namespace {

// How far a popover reaches past its anchor's middle at least.
constexpr int kAnchorMargin = 12;

bool isHorizontal(PopoverEdge edge)
{
    return edge == PopoverEdge::MinX || edge == PopoverEdge::MaxX;
}

// The preferred side, its opposite, then the two across.
std::vector<PopoverEdge> edgesInTurn(PopoverEdge preferred)
{
    switch (preferred) {
    case PopoverEdge::MinX:
        return {PopoverEdge::MinX, PopoverEdge::MaxX, PopoverEdge::MaxY, PopoverEdge::MinY};
    case PopoverEdge::MaxX:
        return {PopoverEdge::MaxX, PopoverEdge::MinX, PopoverEdge::MaxY, PopoverEdge::MinY};
    case PopoverEdge::MinY:
        return {PopoverEdge::MinY, PopoverEdge::MaxY, PopoverEdge::MaxX, PopoverEdge::MinX};
    case PopoverEdge::MaxY:
        break;
    }
    return {PopoverEdge::MaxY, PopoverEdge::MinY, PopoverEdge::MaxX, PopoverEdge::MinX};
}

qint64 coveredArea(const QRect& placed, const QList<QRect>& rects)
{
    qint64 area = 0;
    for (const QRect& rect : rects) {
        const QRect shared = placed.intersected(rect);
        if (!shared.isEmpty())
            area += qint64(shared.width()) * shared.height();
    }
    return area;
}

// The positions along one side, nearest the centred one first: centred,
// then just clear of each obstacle on either hand; each kept touching the
// anchor's span and inside the window.
std::vector<int> slides(int centred, int low, int high, int length, const QList<QRect>& obstacles, bool horizontalSlide)
{
    std::vector<int> positions{centred};
    for (const QRect& rect : obstacles) {
        const int before = (horizontalSlide ? rect.left() : rect.top()) - length;
        const int after = (horizontalSlide ? rect.right() : rect.bottom()) + 1;
        positions.push_back(before);
        positions.push_back(after);
    }
    for (int& position : positions)
        position = std::clamp(position, low, std::max(low, high));
    std::stable_sort(positions.begin(), positions.end(),
                     [centred](int a, int b) { return std::abs(a - centred) < std::abs(b - centred); });
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

} // namespace

QPoint originBesideAnchor(const QRect& anchor, const QSize& size, PopoverEdge edge)
{
    const int centredX = anchor.left() + (anchor.width() - size.width()) / 2;
    const int centredY = anchor.top() + (anchor.height() - size.height()) / 2;
    switch (edge) {
    case PopoverEdge::MinX:
        return {anchor.left() - kGap - size.width(), centredY};
    case PopoverEdge::MaxX:
        return {anchor.right() + 1 + kGap, centredY};
    case PopoverEdge::MinY:
        return {centredX, anchor.top() - kGap - size.height()};
    case PopoverEdge::MaxY:
        break;
    }
    return {centredX, anchor.bottom() + 1 + kGap};
}

QPoint origin(const QRect& anchor, const QSize& size, const QRect& window, const Obstacles& obstacles,
              PopoverEdge preferred)
{
    const QList<QRect> everything = obstacles.mustAvoid + obstacles.ratherAvoid;
    std::optional<QPoint> clearOfMust;
    std::optional<QPoint> leastCovering;
    qint64 leastCovered = std::numeric_limits<qint64>::max();

    for (const PopoverEdge edge : edgesInTurn(preferred)) {
        const QPoint beside = originBesideAnchor(anchor, size, edge);
        const bool across = isHorizontal(edge);
        // The side must leave the popover inside the window across it.
        if (across ? (beside.x() < window.left() || beside.x() + size.width() - 1 > window.right())
                   : (beside.y() < window.top() || beside.y() + size.height() - 1 > window.bottom()))
            continue;
        // Along the side: reaching past the anchor's middle by a margin, so
        // it plainly belongs to the anchor, and inside the window.
        const int length = across ? size.height() : size.width();
        const int middle = across ? anchor.top() + anchor.height() / 2 : anchor.left() + anchor.width() / 2;
        const int margin = std::min(kAnchorMargin, length / 2);
        const int windowStart = across ? window.top() : window.left();
        const int windowEnd = across ? window.bottom() : window.right();
        const int low = std::max(middle - length + margin, windowStart);
        const int high = std::min(middle - margin, windowEnd - length + 1);
        const int centred = across ? beside.y() : beside.x();
        for (const int position : slides(centred, low, high, length, everything, !across)) {
            const QPoint at = across ? QPoint(beside.x(), position) : QPoint(position, beside.y());
            const QRect placed(at, size);
            if (placed.intersects(anchor))
                continue;
            const qint64 mustCovered = coveredArea(placed, obstacles.mustAvoid);
            if (mustCovered == 0 && coveredArea(placed, obstacles.ratherAvoid) == 0)
                return at;
            if (mustCovered == 0 && !clearOfMust)
                clearOfMust = at;
            if (mustCovered < leastCovered) {
                leastCovered = mustCovered;
                leastCovering = at;
            }
        }
    }
    if (clearOfMust)
        return *clearOfMust;
    if (leastCovering)
        return *leastCovering;
    // No side holds it: on the preferred side, pushed into the window.
    const QPoint beside = originBesideAnchor(anchor, size, preferred);
    return {std::clamp(beside.x(), window.left(), std::max(window.left(), window.right() - size.width() + 1)),
            std::clamp(beside.y(), window.top(), std::max(window.top(), window.bottom() - size.height() + 1))};
}

} // namespace PopoverPlacement

#pragma once

// Where a popover opens: beside the control or the row that opened it, on
// the side asked for when there is room there, inside the window, and
// clear of what it must not cover (the clips it edits, the lists'
// counters). A pure function of rectangles in one coordinate space, so the
// rule is tested without a window.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// The side of the anchor a popover opens on.
enum class PopoverEdge { MinX, MaxX, MinY, MaxY };

namespace PopoverPlacement {

// The gap between the anchor and the popover.
constexpr int kGap = 4;

// What a popover must not cover, and what it had better not cover: the
// second is given up before the first when nothing clears both.
struct Obstacles {
    QList<QRect> mustAvoid;
    QList<QRect> ratherAvoid;
};

// Where the popover's top-left corner goes when it opens on `edge` of the
// anchor, before anything moves it.
QPoint originBesideAnchor(const QRect& anchor, const QSize& size, PopoverEdge edge);

// The top-left corner of a popover of `size` for `anchor` inside `window`.
// The sides are tried in turn (the preferred one, its opposite, then below
// and above, or right and left), and along each side the popover slides,
// still reaching past the anchor's middle, from centred on it to clear the
// obstacles. The first place inside the window that covers neither the
// anchor nor any obstacle wins; failing that the first that clears what
// must be avoided; failing that the place covering least of it. A window
// too small for the popover keeps its top-left corner.
QPoint origin(const QRect& anchor, const QSize& size, const QRect& window, const Obstacles& obstacles,
              PopoverEdge preferred);

} // namespace PopoverPlacement

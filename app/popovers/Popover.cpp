#include "Popover.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The gap between the anchor and the popover.
constexpr int kGap = 4;
} // namespace

Popover::Popover(QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("popover"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
}

Popover::~Popover() = default;

void Popover::setContentView(QWidget* content)
{
    m_content = content;
    content->setParent(this);
    layout()->addWidget(content);
}

void Popover::setContentSize(const QSize& size)
{
    if (m_content)
        m_content->setMinimumSize(size);
    adjustSize();
}

QPoint Popover::originForAnchor(const QRect& anchor, const QSize& size, Edge edge)
{
    switch (edge) {
    case Edge::MinX:
        return {anchor.left() - kGap - size.width(), anchor.center().y() - size.height() / 2};
    case Edge::MaxX:
        return {anchor.right() + kGap, anchor.center().y() - size.height() / 2};
    case Edge::MinY:
        return {anchor.center().x() - size.width() / 2, anchor.top() - kGap - size.height()};
    case Edge::MaxY:
        break;
    }
    return {anchor.center().x() - size.width() / 2, anchor.bottom() + kGap};
}

void Popover::showRelativeToRectOfViewPreferredEdge(const QRect& rect, QWidget* view, Edge edge)
{
    adjustSize();
    QRect anchor = rect;
    if (view)
        anchor = QRect(view->mapToGlobal(rect.topLeft()), rect.size());
    QPoint origin = originForAnchor(anchor, size(), edge);
    QScreen* screen = view ? view->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect available = screen->availableGeometry();
        // Without room on the preferred side, the popover opens on the other
        // one rather than over its anchor.
        const QRect placed(origin, size());
        if (edge == Edge::MinX && placed.left() < available.left())
            origin = originForAnchor(anchor, size(), Edge::MaxX);
        else if (edge == Edge::MaxX && placed.right() > available.right())
            origin = originForAnchor(anchor, size(), Edge::MinX);
        else if (edge == Edge::MinY && placed.top() < available.top())
            origin = originForAnchor(anchor, size(), Edge::MaxY);
        else if (edge == Edge::MaxY && placed.bottom() > available.bottom())
            origin = originForAnchor(anchor, size(), Edge::MinY);
        origin.setX(qBound(available.left(), origin.x(), qMax(available.left(), available.right() - width())));
        origin.setY(qBound(available.top(), origin.y(), qMax(available.top(), available.bottom() - height())));
    }
    move(origin);
    show();
}

void Popover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (m_closed)
        return;
    m_closed = true;
    emit didClose(this);
    // Hidden or closed, a popover is done: it is never shown again.
    deleteLater();
}

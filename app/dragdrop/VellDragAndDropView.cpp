#include "VellDragAndDropView.h"

#include "DraggingDestination.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>

namespace {

void answer(QDropEvent* event, bool accepted)
{
    if (accepted) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

} // namespace

VellDragAndDropView::VellDragAndDropView(QWidget* dropSite)
    : QWidget(dropSite)
    , m_dropSite(dropSite)
{
    setObjectName(QStringLiteral("VellDragAndDropView"));
    // Clicks, scrolling and tool tips belong to the widgets below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    dropSite->setAcceptDrops(true);
    dropSite->installEventFilter(this);
    setGeometry(dropSite->rect());
    raise();
}

void VellDragAndDropView::setHighlighted(bool highlighted)
{
    m_hilighted = highlighted;
    update();
}

bool VellDragAndDropView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_dropSite)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        setGeometry(m_dropSite->rect());
        raise();
        return false;
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        const DragOperation operation =
            m_dragDropDelegate ? m_dragDropDelegate->draggingEntered(drag->mimeData()) : DragOperation::None;
        setHighlighted(operation == DragOperation::Copy);
        answer(drag, operation == DragOperation::Copy);
        return true;
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const DragOperation operation =
            m_dragDropDelegate ? m_dragDropDelegate->draggingUpdated(drag->mimeData()) : DragOperation::None;
        answer(drag, operation == DragOperation::Copy);
        return true;
    }
    case QEvent::DragLeave:
        if (m_dragDropDelegate)
            m_dragDropDelegate->draggingExited();
        setHighlighted(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        setHighlighted(false);
        const bool performed = m_dragDropDelegate && m_dragDropDelegate->prepareForDragOperation(drop->mimeData())
                               && m_dragDropDelegate->performDragOperation(drop->mimeData());
        answer(drop, performed);
        update();
        return true;
    }
    default:
        return false;
    }
}

void VellDragAndDropView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_hilighted)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight));
    pen.setWidthF(kHighlightLineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const int inset = int(kHighlightLineWidth / 2);
    painter.drawRect(rect().adjusted(inset, inset, -inset, -inset));
}

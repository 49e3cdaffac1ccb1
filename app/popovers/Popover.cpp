#include "Popover.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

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

void Popover::showRelativeToRectOfViewPreferredEdge(const QRect& rect, QWidget* view, Edge edge)
{
    adjustSize();
    QRect anchor = rect;
    QRect bounds;
    QScreen* screen = view ? view->screen() : QGuiApplication::primaryScreen();
    if (screen)
        bounds = screen->availableGeometry();
    if (view) {
        anchor = QRect(view->mapToGlobal(rect.topLeft()), rect.size());
        const QWidget* window = view->window();
        const QRect inWindow(window->mapToGlobal(QPoint(0, 0)), window->size());
        bounds = bounds.isEmpty() ? inWindow : bounds.intersected(inWindow);
    }
    if (bounds.isEmpty())
        bounds = QRect(anchor.topLeft() - QPoint(width(), height()), anchor.size() + 2 * size());
    // The popover's own rectangle, not a frame around it, goes there.
    setGeometry(QRect(PopoverPlacement::origin(anchor, size(), bounds, m_obstacles, edge), size()));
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

void Popover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (QPushButton* button : findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                button->click();
                return;
            }
        }
    }
    QFrame::keyPressEvent(event);
}

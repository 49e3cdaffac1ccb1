#pragma once

// A popover: a small window that opens beside a control, holds one content
// view and closes when the user clicks anywhere else (a Qt::Popup). It
// opens inside the window of the control, clear of what its opener asks it
// not to cover (PopoverPlacement). Return presses its default button, as in
// a dialog. It reports its closing once, however it closes, and then
// deletes itself with its content.

#include "PopoverPlacement.h"

#include <QFrame>
#include <QPointer>

class Popover : public QFrame
{
    Q_OBJECT

public:
    using Edge = PopoverEdge;

    explicit Popover(QWidget* parent = nullptr);
    ~Popover() override;

    // Takes the content into the popover's layout.
    void setContentView(QWidget* content);
    QWidget* contentView() const { return m_content; }
    void setContentSize(const QSize& size);

    // What the popover must not cover, in global coordinates; set before
    // it is shown.
    void setObstacles(const PopoverPlacement::Obstacles& obstacles) { m_obstacles = obstacles; }

    // Shows the popover beside `rect` (in `view`'s coordinates), on `edge`
    // when there is room there, inside `view`'s window and the screen.
    void showRelativeToRectOfViewPreferredEdge(const QRect& rect, QWidget* view, Edge edge);

    bool isShown() const { return isVisible(); }

signals:
    // Sent once, when the popover has closed.
    void didClose(Popover* popover);

protected:
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QWidget> m_content;
    PopoverPlacement::Obstacles m_obstacles;
    bool m_closed = false;
};

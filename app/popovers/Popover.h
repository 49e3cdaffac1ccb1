#pragma once

// A popover: a small window that opens beside a control, holds one content
// view and closes when the user clicks anywhere else (a Qt::Popup). It
// reports its closing once, however it closes, and then deletes itself with
// its content.

#include <QFrame>
#include <QPointer>

class Popover : public QFrame
{
    Q_OBJECT

public:
    // The side of the anchor rectangle the popover opens on.
    enum class Edge { MinX, MaxX, MinY, MaxY };

    explicit Popover(QWidget* parent = nullptr);
    ~Popover() override;

    // Takes the content into the popover's layout.
    void setContentView(QWidget* content);
    QWidget* contentView() const { return m_content; }
    void setContentSize(const QSize& size);

    // Shows the popover beside `rect` (in `view`'s coordinates) on `edge`,
    // kept on the screen.
    void showRelativeToRectOfViewPreferredEdge(const QRect& rect, QWidget* view, Edge edge);
    // Where the popover's top-left corner goes for an anchor rectangle in
    // global coordinates, before it is kept on the screen.
    static QPoint originForAnchor(const QRect& anchor, const QSize& size, Edge edge);

    bool isShown() const { return isVisible(); }

signals:
    // Sent once, when the popover has closed.
    void didClose(Popover* popover);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> m_content;
    bool m_closed = false;
};

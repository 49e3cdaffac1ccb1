#pragma once

// A transparent layer over a view that takes drops for it.
//
// The layer lets every click and scroll through to the widgets below; the
// drag events arrive at the view it covers (its drop site), which it makes
// accept drops and watches. Each drag call goes to the drop delegate, whose
// answer decides whether the drop is taken; while a drag it accepts is over
// the window, the layer draws the drop highlight.

#include <QPointer>
#include <QWidget>

class ActionsDelegate;
class DraggingDestination;

class VellDragAndDropView : public QWidget
{
    Q_OBJECT

public:
    // Covers `dropSite` and follows its size.
    explicit VellDragAndDropView(QWidget* dropSite);

    void setDragDropDelegate(DraggingDestination* delegate) { m_dragDropDelegate = delegate; }
    DraggingDestination* dragDropDelegate() const { return m_dragDropDelegate; }
    // Kept for the delegate's use; the view itself sends nothing.
    void setActionsDelegate(ActionsDelegate* delegate) { m_actionsDelegate = delegate; }
    ActionsDelegate* actionsDelegate() const { return m_actionsDelegate; }

    bool isHighlighted() const { return m_hilighted; }
    void setHighlighted(bool highlighted);

    static constexpr double kHighlightLineWidth = 6.0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_dropSite;
    DraggingDestination* m_dragDropDelegate = nullptr;
    ActionsDelegate* m_actionsDelegate = nullptr;
    bool m_hilighted = false;
};

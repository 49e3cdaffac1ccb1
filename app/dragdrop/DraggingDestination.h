#pragma once

// The receiver of the drag calls that a drop view forwards: it decides what
// a drag may bring and starts the work for a drop. Every call has an answer
// for a receiver that does not care (no operation, no).

class QMimeData;

enum class DragOperation { None, Copy };

class DraggingDestination
{
public:
    virtual ~DraggingDestination() = default;

    virtual DragOperation draggingEntered(const QMimeData* pasteboard)
    {
        (void)pasteboard;
        return DragOperation::None;
    }
    virtual DragOperation draggingUpdated(const QMimeData* pasteboard)
    {
        (void)pasteboard;
        return DragOperation::None;
    }
    virtual bool wantsPeriodicDraggingUpdates() const { return false; }
    virtual bool prepareForDragOperation(const QMimeData* pasteboard)
    {
        (void)pasteboard;
        return false;
    }
    virtual bool performDragOperation(const QMimeData* pasteboard)
    {
        (void)pasteboard;
        return false;
    }
    virtual void draggingExited() {}
};

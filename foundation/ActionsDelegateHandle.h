#pragma once

// How a component holds the ActionsDelegate it reports to without owning it.
// A delegate that is a QObject is watched: once it is destroyed, get()
// answers null and the report is dropped. Any other delegate must outlive
// the holder (the application's delegate and the main view live for the
// whole run).

#include "ActionsDelegate.h"
#include "WatchedPointer.h"

class ActionsDelegateHandle : public WatchedPointer<ActionsDelegate>
{
public:
    using WatchedPointer::WatchedPointer;

    // Sends the action when the delegate is still there.
    void send(const QString& actionName, const QVariant& object) const
    {
        if (ActionsDelegate* delegate = get())
            delegate->doActionNamedWithObject(actionName, object);
    }
};

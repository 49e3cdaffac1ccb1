#pragma once

// How a component holds the ActionsDelegate it reports to without owning it.
// A delegate that is a QObject is watched: once it is destroyed, get()
// answers null and the report is dropped. Any other delegate must outlive
// the holder (the application's delegate and the main view live for the
// whole run).

#include "ActionsDelegate.h"

#include <QObject>
#include <QPointer>

class ActionsDelegateHandle
{
public:
    ActionsDelegateHandle() = default;
    explicit ActionsDelegateHandle(ActionsDelegate* delegate)
        : m_delegate(delegate)
        , m_object(dynamic_cast<QObject*>(delegate))
        , m_isObject(m_object != nullptr)
    {
    }

    ActionsDelegate* get() const
    {
        if (m_isObject && m_object.isNull())
            return nullptr;
        return m_delegate;
    }

    explicit operator bool() const { return get() != nullptr; }

    // Sends the action when the delegate is still there.
    void send(const QString& actionName, const QVariant& object) const
    {
        if (ActionsDelegate* delegate = get())
            delegate->doActionNamedWithObject(actionName, object);
    }

private:
    ActionsDelegate* m_delegate = nullptr;
    QPointer<QObject> m_object;
    bool m_isObject = false;
};

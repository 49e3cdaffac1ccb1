#pragma once

// How a component holds an interface it reports to without owning it. An
// object behind it that is a QObject is watched: once it is destroyed, get()
// answers null. Any other object must outlive the holder.

#include <QObject>
#include <QPointer>

template <typename T>
class WatchedPointer
{
public:
    WatchedPointer() = default;
    explicit WatchedPointer(T* pointer)
        : m_pointer(pointer)
        , m_object(dynamic_cast<QObject*>(pointer))
        , m_isObject(m_object != nullptr)
    {
    }

    T* get() const
    {
        if (m_isObject && m_object.isNull())
            return nullptr;
        return m_pointer;
    }

    explicit operator bool() const { return get() != nullptr; }

    // The object as a QObject (a delayed task's context); null when it is
    // none, or gone.
    QObject* object() const { return m_object.data(); }

private:
    T* m_pointer = nullptr;
    QPointer<QObject> m_object;
    bool m_isObject = false;
};

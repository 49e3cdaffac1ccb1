#pragma once

// The process's one notification centre: named notifications, with or
// without an object, delivered synchronously on the posting thread to every
// observer in the order they registered. Observers are removed by the token they got, or
// all at once by the context object they gave (done automatically when that
// QObject is destroyed).

#include <QObject>
#include <QString>

#include <functional>
#include <mutex>
#include <vector>

class NotificationCenter
{
public:
    using Handler = std::function<void()>;
    // Gets the posted object (null for a notification without one).
    using ObjectHandler = std::function<void(QObject* object)>;

    static NotificationCenter& defaultCenter();

    // Registers handler for name; the answer removes it again.
    quint64 addObserver(const QString& name, Handler handler, const QObject* context = nullptr);
    quint64 addObjectObserver(const QString& name, ObjectHandler handler, const QObject* context = nullptr);
    void removeObserver(quint64 token);
    void removeObserversForContext(const void* context);

    void postNotificationName(const QString& name);
    void postNotificationNameObject(const QString& name, QObject* object);

private:
    struct Observer {
        quint64 token = 0;
        QString name;
        ObjectHandler handler;
        const void* context = nullptr;
    };

    std::recursive_mutex m_mutex;
    std::vector<Observer> m_observers;
    quint64 m_nextToken = 1;
};

#include "NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

quint64 NotificationCenter::addObserver(const QString& name, Handler handler, const QObject* context)
{
    if (!handler)
        return addObjectObserver(name, ObjectHandler(), context);
    return addObjectObserver(name, [handler = std::move(handler)](QObject*) { handler(); }, context);
}

quint64 NotificationCenter::addObjectObserver(const QString& name, ObjectHandler handler, const QObject* context)
{
    std::lock_guard lock(m_mutex);
    const quint64 token = m_nextToken++;
    m_observers.push_back({token, name, std::move(handler), context});
    if (context) {
        QObject::connect(context, &QObject::destroyed, [context] {
            NotificationCenter::defaultCenter().removeObserversForContext(context);
        });
    }
    return token;
}

void NotificationCenter::removeObserver(quint64 token)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_observers, [token](const Observer& o) { return o.token == token; });
}

void NotificationCenter::removeObserversForContext(const void* context)
{
    if (!context)
        return;
    std::lock_guard lock(m_mutex);
    std::erase_if(m_observers, [context](const Observer& o) { return o.context == context; });
}

void NotificationCenter::postNotificationName(const QString& name)
{
    postNotificationNameObject(name, nullptr);
}

void NotificationCenter::postNotificationNameObject(const QString& name, QObject* object)
{
    // Copy the tokens first: a handler may add or remove observers.
    std::vector<quint64> tokens;
    {
        std::lock_guard lock(m_mutex);
        for (const Observer& o : m_observers) {
            if (o.name == name)
                tokens.push_back(o.token);
        }
    }
    for (quint64 token : tokens) {
        ObjectHandler handler;
        {
            std::lock_guard lock(m_mutex);
            auto it = std::find_if(m_observers.begin(), m_observers.end(),
                                   [token](const Observer& o) { return o.token == token; });
            if (it == m_observers.end())
                continue;
            handler = it->handler;
        }
        if (handler)
            handler(object);
    }
}

#pragma once

// Network monitors whose status the test sets: every monitor made from
// this set reads it, and a change posts the monitors' notification like
// the desktop's would (only once the monitor's notifier is started).

#include "NetworkMonitor.h"

#include <QPointer>
#include <QVector>

#include <memory>

class FakeNetworkMonitors
{
public:
    class Monitor : public NetworkMonitor
    {
    public:
        Monitor(Kind kind, const FakeNetworkMonitors& owner)
            : NetworkMonitor(kind)
            , m_owner(owner)
        {
        }
        qint64 currentStatus() const override { return m_owner.status(kind()); }
        bool startNotifier() override
        {
            m_notifying = true;
            return true;
        }
        void changed()
        {
            if (m_notifying)
                postChanged();
        }

    private:
        const FakeNetworkMonitors& m_owner;
        bool m_notifying = false;
    };

    std::unique_ptr<NetworkMonitor> make(NetworkMonitor::Kind kind)
    {
        auto monitor = std::make_unique<Monitor>(kind, *this);
        m_made.append(monitor.get());
        ++m_madeCount;
        return monitor;
    }

    qint64 status(NetworkMonitor::Kind kind) const
    {
        return kind == NetworkMonitor::Kind::Internet ? m_internet : m_wifi;
    }
    int madeCount() const { return m_madeCount; }

    // Sets the status of one kind; its monitors post the change.
    void setStatus(NetworkMonitor::Kind kind, qint64 status)
    {
        (kind == NetworkMonitor::Kind::Internet ? m_internet : m_wifi) = status;
        for (const QPointer<Monitor>& monitor : std::as_const(m_made)) {
            if (monitor && monitor->kind() == kind)
                monitor->changed();
        }
    }

private:
    qint64 m_internet = NetworkMonitor::kReachable;
    qint64 m_wifi = NetworkMonitor::kReachable;
    QVector<QPointer<Monitor>> m_made;
    int m_madeCount = 0;
};

#pragma once

// Whether the internet, or the local Wi-Fi, can be reached, and word when
// that changes. The delegate makes one monitor of each kind at the first
// activation and keeps them for the rest of the run; the cloud client asks
// the internet monitor's last status before every request.
//
// A status of 0 means not reachable; any other value reachable. A platform
// that cannot tell (no backend, or a backend that does not know yet) answers
// kReachableUnverified: the program then tries, and a request that cannot
// get through fails like any other network error, rather than the cloud
// commands staying shut on a machine that is online.

#include <QObject>

class NetworkMonitor : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Internet, LocalWiFi };

    static constexpr qint64 kNotReachable = 0;
    static constexpr qint64 kReachable = 1;
    static constexpr qint64 kReachableUnverified = 2;

    // Posted on the default notification centre, with the monitor as object,
    // after its status changed.
    static constexpr const char* kChangedNotification = "kNetworkReachabilityChangedNotification";

    explicit NetworkMonitor(Kind kind, QObject* parent = nullptr)
        : QObject(parent)
        , m_kind(kind)
    {
    }

    Kind kind() const { return m_kind; }
    virtual qint64 currentStatus() const = 0;
    // From now on each change is posted; false when none will come.
    virtual bool startNotifier() = 0;

protected:
    void postChanged();

private:
    Kind m_kind;
};

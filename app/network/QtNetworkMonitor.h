#pragma once

// The network monitor over the desktop's own network information (Qt's
// network information backends: NetworkManager, GLib). Both kinds share the
// one backend; each posts a change only when its own status changed.

#include "NetworkMonitor.h"

#include <QNetworkInformation>

class QtNetworkMonitor : public NetworkMonitor
{
    Q_OBJECT

public:
    explicit QtNetworkMonitor(Kind kind, QObject* parent = nullptr);

    qint64 currentStatus() const override;
    bool startNotifier() override;

    // The status of a kind for what the backend reports; without a backend
    // the reachability is Unknown.
    static qint64 statusFor(Kind kind, QNetworkInformation::Reachability reachability,
                            QNetworkInformation::TransportMedium medium);

private:
    void refresh();

    qint64 m_lastStatus = kReachableUnverified;
    bool m_notifying = false;
};

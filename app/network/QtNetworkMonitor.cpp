#include "QtNetworkMonitor.h"

#include "Log.h"

namespace {

// The one backend of the process, loaded on first use; null when the
// platform offers none.
QNetworkInformation* networkInformation()
{
    static const bool loaded = [] {
        if (QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            return true;
        VELL_LOG(QStringLiteral("no network information backend: the network counts as reachable, unverified"));
        return false;
    }();
    return loaded ? QNetworkInformation::instance() : nullptr;
}

} // namespace

QtNetworkMonitor::QtNetworkMonitor(Kind kind, QObject* parent)
    : NetworkMonitor(kind, parent)
{
    m_lastStatus = currentStatus();
}

qint64 QtNetworkMonitor::statusFor(Kind kind, QNetworkInformation::Reachability reachability,
                                   QNetworkInformation::TransportMedium medium)
{
    using Reachability = QNetworkInformation::Reachability;
    if (kind == Kind::Internet) {
        switch (reachability) {
        case Reachability::Online:
            return kReachable;
        // A site-only connection is often a captive portal or a check that
        // failed on a working line: let the request find out.
        case Reachability::Site:
        case Reachability::Unknown:
            return kReachableUnverified;
        case Reachability::Local:
        case Reachability::Disconnected:
            return kNotReachable;
        }
        return kReachableUnverified;
    }
    if (reachability == Reachability::Disconnected)
        return kNotReachable;
    if (medium == QNetworkInformation::TransportMedium::WiFi)
        return reachability == Reachability::Unknown ? kReachableUnverified : kReachable;
    if (medium == QNetworkInformation::TransportMedium::Unknown)
        return kReachableUnverified;
    return kNotReachable;
}

qint64 QtNetworkMonitor::currentStatus() const
{
    QNetworkInformation* info = networkInformation();
    if (info == nullptr)
        return statusFor(kind(), QNetworkInformation::Reachability::Unknown, QNetworkInformation::TransportMedium::Unknown);
    return statusFor(kind(), info->reachability(), info->transportMedium());
}

bool QtNetworkMonitor::startNotifier()
{
    QNetworkInformation* info = networkInformation();
    if (info == nullptr)
        return false;
    if (!m_notifying) {
        m_notifying = true;
        connect(info, &QNetworkInformation::reachabilityChanged, this, &QtNetworkMonitor::refresh);
        connect(info, &QNetworkInformation::transportMediumChanged, this, &QtNetworkMonitor::refresh);
    }
    m_lastStatus = currentStatus();
    return true;
}

void QtNetworkMonitor::refresh()
{
    const qint64 status = currentStatus();
    if (status == m_lastStatus)
        return;
    m_lastStatus = status;
    postChanged();
}

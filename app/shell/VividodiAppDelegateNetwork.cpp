// The internet and Wi-Fi monitors, the silent sign-in they start, and the
// actions other components send the delegate by name.

#include "VividodiAppDelegate.h"

#include "NotificationCenter.h"
#include "QtNetworkMonitor.h"
#include "RERiziv.h"

namespace {

std::unique_ptr<NetworkMonitor> makeMonitor(const AppPorts& ports, NetworkMonitor::Kind kind)
{
    if (ports.networkMonitors)
        return ports.networkMonitors(kind);
    return std::make_unique<QtNetworkMonitor>(kind);
}

} // namespace

void VividodiAppDelegate::startTestingNetworkConnectivity()
{
    // Re-registered at every activation (and dropped at every resignation),
    // so the observation never stacks up.
    const QString changed = QString::fromLatin1(NetworkMonitor::kChangedNotification);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    if (m_networkObserver != 0)
        center.removeObserver(m_networkObserver);
    m_networkObserver = 0;

    if (!m_internetReach) {
        m_internetReach = makeMonitor(m_ports, NetworkMonitor::Kind::Internet);
        m_networkStatus = m_internetReach->currentStatus();
        m_internetReach->startNotifier();
    }
    if (!m_wifiReach) {
        m_wifiReach = makeMonitor(m_ports, NetworkMonitor::Kind::LocalWiFi);
        m_wifiStatus = m_wifiReach->currentStatus();
        m_wifiReach->startNotifier();
    }
    if (m_networkStatus != 0)
        loginSilentlyWithSavedRERizivCredentials();
    m_networkObserver = center.addObjectObserver(changed, [this](QObject* monitor) { networkReachabilityChanged(monitor); }, this);
}

void VividodiAppDelegate::networkReachabilityChanged(QObject* monitor)
{
    if (m_internetReach)
        m_networkStatus = m_internetReach->currentStatus();
    if (m_wifiReach)
        m_wifiStatus = m_wifiReach->currentStatus();
    // Both monitors post for one change of the line; only the internet
    // monitor's word signs in, so one change sends one sign-in.
    if (monitor != nullptr && monitor == m_internetReach.get() && m_networkStatus != 0)
        loginSilentlyWithSavedRERizivCredentials();
}

void VividodiAppDelegate::systemDarkModeThemeChanged()
{
    refreshLightOrDarkMode();
}

void VividodiAppDelegate::doActionNamedWithObject(const QString& actionName, const QVariant& object)
{
    if (actionName == QLatin1String("sendCloudActivationAgain")) {
        loadRERizivWithDelegate(nullptr)->sendSignupActivationEmail();
    } else if (actionName == QLatin1String("showPrefsWindow")) {
        showPrefsWindow();
    } else if (actionName == QLatin1String("doAlertForMessageDict")) {
        const QVariantMap message = object.toMap();
        doAlertWithTitleMessage(message.value(QStringLiteral("title")).toString(),
                                message.value(QStringLiteral("message")).toString());
    }
    // "loginStatusChanged", "updateUpSyncLogFilename" and every other name: nothing.
}

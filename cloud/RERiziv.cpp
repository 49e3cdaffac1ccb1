#include "RERiziv.h"

#include "AppServices.h"
#include "DeviceIdentifier.h"
#include "Log.h"
#include "VellServerSession.h"
#include "VellUtilsVersion.h"
#include "VividodiPrefs.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QTimer>

namespace {

// Seconds between 1970-01-01 and 2001-01-01, both UTC.
constexpr double kSecondsFrom1970To2001 = 978307200.0;

} // namespace

RERiziv::RERiziv(QObject* parent)
    : QObject(parent)
    , m_serviceSettings(CloudServiceSettings::fromBuild())
{
    m_loggingEnabled = false;
    registerReplyHandlers();
}

RERiziv::~RERiziv()
{
    waitForZipWorker();
    killCvcTimer();
    endComms();
}

double RERiziv::currentAbsoluteTime() const
{
    if (m_absoluteTimeSource)
        return m_absoluteTimeSource();
    return QDateTime::currentMSecsSinceEpoch() / 1000.0 - kSecondsFrom1970To2001;
}

AppServices* RERiziv::myApp() const
{
    return ::myApp();
}

VividodiPrefs* RERiziv::prefs() const
{
    return ::myApp()->prefs();
}

// ---- Identity ------------------------------------------------------------------

QString RERiziv::cvcUserAgentString() const
{
    return QStringLiteral("Corvantide8/%1%2 CFNetwork Darwin").arg(QStringLiteral("926000."), VellUtils::buildVersionStr());
}

QString RERiziv::vendorIDstr() const
{
    return DeviceIdentifier::platformSerialNumber();
}

QString RERiziv::deviceNameStr() const
{
    return VellUtils::deviceNameStr();
}

QString RERiziv::hash(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

void RERiziv::saveCVCtoken(const QString& token)
{
    VividodiPrefs* settings = prefs();
    if (!settings)
        return;
    settings->setCvcToken(token);
    if (!token.isEmpty())
        settings->setCvcHasLoggedIn(true);
}

// ---- Communication -------------------------------------------------------------

qint64 RERiziv::networkStatus() const
{
    return ::myApp()->networkStatus();
}

bool RERiziv::startComms()
{
    if (networkStatus() == 0)
        return false;
    if (!m_vellServer) {
        m_vellServer = new VellServerSession(this);
        m_vellServer->setLoggingEnabled(false);
    }
    m_vellServer->setVellServerDelegate(this);
    m_vellServer->setCustomUserAgent(cvcUserAgentString());
    const QString folder = cloudDataFolderPath();
    if (QDir().mkpath(folder))
        m_vellServer->setDownloadFolder(folder);
    return true;
}

void RERiziv::endComms()
{
    if (!m_vellServer)
        return;
    m_vellServer->setVellServerDelegate(nullptr);
    // Later, so a transport whose callback is running is not deleted under it.
    m_vellServer->deleteLater();
    m_vellServer = nullptr;
}

QString RERiziv::serverAddress() const
{
    if (VividodiPrefs* settings = prefs()) {
        const QString override =
            CloudServiceSettings::baseURLOverride(settings->stringForKey(CloudServiceSettings::baseURLOverrideKey()));
        if (!override.isEmpty())
            return override;
    }
    if (canShowRERizivDevUI() && m_useDevCloudServer)
        return m_serviceSettings.devServiceBaseURL;
    return m_serviceSettings.serviceBaseURL;
}

QString RERiziv::endPointStrForServiceNamed(const QString& serviceName) const
{
    QString service = serviceName;
    if (!service.endsWith(QLatin1Char('/')))
        service += QLatin1Char('/');
    return QStringLiteral("%1/cvc/api/%2/%3").arg(serverAddress(), QLatin1String(kProtocolVersion), service);
}

void RERiziv::useDevServer(bool on)
{
    if (canShowRERizivDevUI())
        m_useDevCloudServer = on;
}

void RERiziv::sendAction(const QString& actionName, const QVariant& object)
{
    m_actionsDelegate.send(actionName, object);
}

void RERiziv::logIfEnabled(const QString& line) const
{
    if (m_loggingEnabled)
        VELL_LOG(line);
}

#include "CloudServiceSettings.h"

#include "CloudBuildSettings.h"
#include "AppServices.h"
#include "Log.h"
#include "VellUtilsKeys.h"
#include "VividodiPrefs.h"

#include <QHostAddress>
#include <QUrl>

CloudServiceSettings CloudServiceSettings::fromBuild()
{
    return {QString::fromLatin1(CloudBuildSettings::kServiceBaseURL),
            QString::fromLatin1(CloudBuildSettings::kDevServiceBaseURL), VellUtils::keyForContext(QStringLiteral("c")),
            QString::fromLatin1(CloudBuildSettings::kCloudWebSiteURL),
            QString::fromLatin1(CloudBuildSettings::kBreachedPasswordServiceURL)};
}

QString CloudServiceSettings::breachedPasswordServiceAddress()
{
    if (VividodiPrefs* settings = myApp()->prefs()) {
        const QString stored = settings->stringForKey(breachServiceURLOverrideKey());
        const QString override = baseURLOverride(stored);
        if (!override.isEmpty())
            return override;
    }
    return QString::fromLatin1(CloudBuildSettings::kBreachedPasswordServiceURL);
}

QString CloudServiceSettings::breachServiceURLOverrideKey()
{
    return QStringLiteral("breachedPasswordServiceURLOverride");
}

QString CloudServiceSettings::baseURLOverrideKey()
{
    return QStringLiteral("cvcServiceBaseURLOverride");
}

QString CloudServiceSettings::baseURLOverride(const QString& storedValue)
{
    if (storedValue.isEmpty())
        return QString();
    QString base = storedValue;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base, QUrl::StrictMode);
    const bool plainBase = url.isValid() && url.path().isEmpty() && !url.hasQuery() && !url.hasFragment()
        && url.userInfo().isEmpty();
    if (!plainBase || !isLoopbackHost(url.host()) || !isPermittedURL(url)) {
        VELL_LOG(QStringLiteral("Ignoring the service address override: only a loopback base address is accepted"));
        return QString();
    }
    return base;
}

bool CloudServiceSettings::isPermittedURL(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool CloudServiceSettings::isPermittedRedirect(const QString& method, const QUrl& from, const QUrl& to)
{
    if (!isPermittedURL(to))
        return false;
    if (method != QLatin1String("GET")) {
        const auto port = [](const QUrl& url) { return url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80); };
        return to.scheme().compare(from.scheme(), Qt::CaseInsensitive) == 0
            && to.host().compare(from.host(), Qt::CaseInsensitive) == 0 && port(to) == port(from);
    }
    return to.scheme().toLower() == QLatin1String("https") || isLoopbackHost(from.host());
}

bool CloudServiceSettings::isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

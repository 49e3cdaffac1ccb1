/*
 * Hands files, folders and web addresses to the desktop's default programs. Each function returns
 * false when its checks fail, when there is no GUI application or when the desktop refuses the
 * request.
 */
#include "DesktopServices.h"

#include "Log.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace {

bool openLocalItem(const QString& path)
{
    // Also covers a missing application object, since the cast of null gives null.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        VELL_LOG(QStringLiteral("no desktop to open '%1'").arg(path));
        return false;
    }
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

namespace DesktopServices {

bool openWithDefaultApplication(const QString& path)
{
    return openLocalItem(path);
}

bool showInContainingFolder(const QString& path)
{
    // Just the folder has to exist: for "/a/b.txt" it is "/a" that is checked and opened.
    return !path.isEmpty() && openLocalItem(QFileInfo(path).absolutePath());
}

bool openWebAddress(const QString& urlString)
{
    // Addresses come from outside (service replies): no local files, no
    // other programs' schemes.
    const QUrl url(urlString, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return false;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Logs the host alone, keeping the path and query out of the log.
        VELL_LOG(QStringLiteral("no desktop to open '%1'").arg(url.host()));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace DesktopServices

#include "SystemDesktopHandoff.h"

#include "DesktopServices.h"
#include "Log.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

bool SystemDesktopHandoff::openWebPage(const QString& address)
{
    return DesktopServices::openWebAddress(address);
}

bool SystemDesktopHandoff::openDocument(const QString& path)
{
    return DesktopServices::openWithDefaultApplication(path);
}

bool SystemDesktopHandoff::openMailLink(const QString& link)
{
    // Strict parsing keeps every escape as it was made.
    const QUrl url = QUrl::fromEncoded(link.toLatin1(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("mailto"))
        return false;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QDesktopServices::openUrl(url);
}

QStringList SystemDesktopHandoff::xdgEmailArguments(const MailMessage& message)
{
    QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.subject,
                          QStringLiteral("--body"), message.body};
    if (!message.attachmentPath.isEmpty())
        arguments << QStringLiteral("--attach") << message.attachmentPath;
    arguments << message.recipient;
    return arguments;
}

bool SystemDesktopHandoff::composeMail(const MailMessage& message)
{
    const QStringList arguments = xdgEmailArguments(message);
    if (QProcess::startDetached(QStringLiteral("xdg-email"), arguments))
        return true;
    VELL_LOG(QStringLiteral("xdg-email could not be started"));
    return false;
}

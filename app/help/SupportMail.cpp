#include "SupportMail.h"

#include "HistoryUtilsEncoders.h"
#include "LocalizedStrings.h"
#include "VellUtilsVersion.h"

#include <QLocale>
#include <QSysInfo>

namespace {
const QString kRule = QString(80, QLatin1Char('-'));
} // namespace

namespace SupportMail {

SystemFacts currentSystemFacts()
{
    SystemFacts facts;
    facts.version = VellUtils::bundleVersionStr();
    facts.operatingSystem = QStringLiteral("%1 (%2 %3)")
                                .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
    facts.device = VellUtils::stringForMacModel();
    facts.locale = QLocale::system().name();
    return facts;
}

QString applicationName()
{
    QString name = NSLocalizedString(QStringLiteral("CorvantideVividodi"));
    name.remove(QChar(0x00AE));
    name.remove(QChar(0x2122));
    return name;
}

QString subjectForTopic(const QString& topic)
{
    return QStringLiteral("%1 - %2").arg(applicationName(), topic);
}

QString bodyWithFacts(const SystemFacts& facts)
{
    // The user writes above the first rule.
    const QString greeting = QStringLiteral("Hi Vellstrom,\n\n\n\n") + kRule + QLatin1Char('\n');
    QString body = greeting + applicationName() + QStringLiteral("\nVersion: ") + facts.version + QLatin1Char('\n');
    body += QStringLiteral("OS: ") + facts.operatingSystem + QLatin1Char('\n');
    body += QStringLiteral("Device: ") + facts.device + QLatin1Char('\n');
    body += QStringLiteral("Locale: ") + facts.locale + QLatin1Char('\n');
    body += kRule + QStringLiteral("\n\n");
    return body;
}

QString mailLink(const QString& recipient, const QString& subject, const QString& body)
{
    return QStringLiteral("mailto:%1?%2&%3")
        .arg(HistoryUtils::emailEscapeString(recipient),
             QStringLiteral("SUBJECT=") + HistoryUtils::emailEscapeString(subject),
             QStringLiteral("BODY=") + HistoryUtils::emailEscapeString(body));
}

} // namespace SupportMail

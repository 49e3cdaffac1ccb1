#include "CloudTestApp.h"

#include "CloudServiceSettings.h"
#include "Keychain.h"
#include "MemoryKeychain.h"
#include "TestEnvironment.h"
#include "UserDefaults.h"
#include "VividodiPrefs.h"

#include <QDir>

CloudTestApp::CloudTestApp(const QString& serviceBaseURL)
{
    Keychain::setShared(std::make_unique<MemoryKeychain>());
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("cloud-settings"));
    m_store = std::make_unique<UserDefaults>(QDir(folder).filePath(QStringLiteral("Vividodi.plist")));
    m_prefs = std::make_unique<VividodiPrefs>(m_store.get());
    if (!serviceBaseURL.isEmpty())
        m_prefs->setStringForKey(serviceBaseURL, CloudServiceSettings::baseURLOverrideKey());
    setMyApp(this);
}

CloudTestApp::~CloudTestApp()
{
    setMyApp(nullptr);
    m_prefs.reset();
    Keychain::setShared(nullptr);
}

void CloudTestApp::doAlertWithLocalizedTitleLocalizedMessage(const QString& titleKey, const QString& messageKey)
{
    alerts.append(QStringLiteral("%1 / %2").arg(titleKey, messageKey));
}

void CloudTestApp::doAlertWithTitleMessage(const QString& title, const QString& message)
{
    alerts.append(QStringLiteral("%1: %2").arg(title, message));
}

void CloudTestApp::doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
    const QString& title, const QString& message, const QStringList& actionNames, const QStringList& buttonTitles,
    ActionsDelegate* delegate)
{
    Q_UNUSED(buttonTitles);
    Q_UNUSED(delegate);
    alerts.append(QStringLiteral("%1: %2 -> %3").arg(title, message, actionNames.join(QLatin1Char(','))));
}

void CloudTestApp::showProgressWithTitleMessageShowSpinnerShowCancelBtnProgressActionDelegate(
    const QString& title, const QString& message, bool showSpinner, bool showCancel, double progress,
    ActionsDelegate* delegate)
{
    Q_UNUSED(message);
    Q_UNUSED(showCancel);
    Q_UNUSED(delegate);
    progressShown.append({title, showSpinner, progress});
}

QStringList RecordingActions::names() const
{
    QStringList result;
    for (const auto& action : actions)
        result.append(action.first);
    return result;
}

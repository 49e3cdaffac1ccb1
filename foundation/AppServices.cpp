#include "AppServices.h"

#include "Log.h"

namespace {
AppServices g_headless;
AppServices* g_app = nullptr;
} // namespace

AppServices* myApp()
{
    return g_app ? g_app : &g_headless;
}

void setMyApp(AppServices* app)
{
    g_app = app;
}

QString AppServices::stringFromTimecodeStringWithColonsDropFrame(const QString& timecode, bool colons, bool dropFrame)
{
    Q_UNUSED(colons);
    Q_UNUSED(dropFrame);
    return timecode;
}

QString AppServices::stringFromDateDouble(double seconds)
{
    Q_UNUSED(seconds);
    return QString();
}

double AppServices::morningSecondsForDateStr(const QString& dayText)
{
    Q_UNUSED(dayText);
    return 0;
}

void AppServices::doAlertWithLocalizedTitleLocalizedMessage(const QString& titleKey, const QString& messageKey)
{
    VELL_LOG(QStringLiteral("alert %1: %2").arg(titleKey, messageKey));
}

void AppServices::doAlertWithError(const QString& errorDescription)
{
    VELL_LOG(QStringLiteral("alert ImportClipsError: %1").arg(errorDescription));
}

void AppServices::doAlertWithTitleMessage(const QString& title, const QString& message)
{
    VELL_LOG(QStringLiteral("alert %1: %2").arg(title, message));
}

void AppServices::doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
    const QString& title, const QString& message, const QStringList& actionNames,
    const QStringList& buttonTitles, ActionsDelegate* delegate)
{
    Q_UNUSED(actionNames);
    Q_UNUSED(buttonTitles);
    Q_UNUSED(delegate);
    VELL_LOG(QStringLiteral("alert %1: %2").arg(title, message));
}

void AppServices::showProgressWithTitleMessageShowSpinnerShowCancelBtnProgressActionDelegate(
    const QString& title, const QString& message, bool showSpinner, bool showCancel,
    double progress, ActionsDelegate* delegate)
{
    Q_UNUSED(showSpinner);
    Q_UNUSED(showCancel);
    Q_UNUSED(progress);
    Q_UNUSED(delegate);
    Q_UNUSED(title);
    Q_UNUSED(message);
}

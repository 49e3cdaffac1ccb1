/*
 * Gives the layers below the application one place to reach its services, with working defaults
 * when no application is installed. Callers go through myApp(), which picks the installed delegate
 * or the static headless one. The default formatters and scheduler are built on first use and
 * shared by all instances, while text and date conversions are passed on to VellUtils. Default
 * alerts only write to the log, and progress calls do nothing.
 */
#include "AppServices.h"

#include "DateFormatter.h"
#include "DateIntervalFormatter.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "QtScheduler.h"
#include "VellUtilsDates.h"
#include "VellUtilsTimecode.h"

namespace {
AppServices g_headless;
AppServices* g_app = nullptr;
} // namespace

AppServices* myApp()
{
    return g_app ? g_app : &g_headless;
}

// The pointer is kept as it is, so whoever installed the delegate must pass null here before
// destroying it.
void setMyApp(AppServices* app)
{
    g_app = app;
}

DateFormatter* AppServices::dateFormatter()
{
    static DateFormatter shared(DateFormatter::Style::Short, DateFormatter::Style::Short);
    return &shared;
}

DateIntervalFormatter* AppServices::dateRangeFormatter()
{
    static DateIntervalFormatter shared(DateFormatter::Style::Short, DateFormatter::Style::Short);
    return &shared;
}

// Returned by reference to a function-local static, so callers must not delete it, and it lives
// until the process ends.
Scheduler& AppServices::scheduler()
{
    static QtScheduler shared;
    return shared;
}

QString AppServices::stringFromTimecodeStringWithColonsDropFrame(const QString& timecode, bool colons, bool dropFrame)
{
    return VellUtils::stringFromTimecodeStringWithColonsDropFrame(timecode, colons, dropFrame);
}

// The day text of a moment, as the day lists show it.
QString AppServices::stringFromDateDouble(double seconds)
{
    return VellUtils::shortStringWithLeadingZeroesFromDateDouble(seconds);
}

// The local midnight of a day text; 0 for no day or the every-day entries.
double AppServices::morningSecondsForDateStr(const QString& dayText)
{
    // Both the spaced and the unspaced key are compared in their translated form, because the text
    // comes in as shown to the user.
    if (dayText.isEmpty() || dayText == NSLocalizedString(QStringLiteral("All Dates"))
        || dayText == NSLocalizedString(QStringLiteral("AllDates")))
        return 0;
    return VellUtils::morningSecondsForShortStringWithLeadingZeroes(dayText);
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
    // The delegate is never called, so code that waits for a button's action does not continue
    // under this default.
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

void AppServices::openURLInDefaultBrowser(const QString& urlString)
{
    VELL_LOG(QStringLiteral("open in browser: %1").arg(urlString));
}

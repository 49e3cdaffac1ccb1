#include "RERiziv.h"

#include "AppServices.h"
#include "LocalizedStrings.h"
#include "Log.h"

#include <QTimer>

// The progress sheet while bytes move, and the alert when a transfer fails.

namespace {

QString quotedName(const QString& key, const QString& name)
{
    return QStringLiteral("%1: “%2”").arg(NSLocalizedString(key), name);
}

} // namespace

QString RERiziv::progressTextForURLFraction(const QString& urlString, double fraction) const
{
    const auto is = [&urlString](const QString& stored) { return !stored.isEmpty() && urlString == stored; };
    if (urlString.endsWith(QLatin1String("UserDataBackup/archive/")))
        return QStringLiteral("%1:\n%2").arg(NSLocalizedString(QStringLiteral("UploadingBackup")), m_userDataBackupGUIname);
    if (urlString.endsWith(QLatin1String("Workspaces/upload/file/")))
        return quotedName(QStringLiteral("UploadingWorkspace"), m_workspaceGUIname);
    if (is(m_workspaceURLstr))
        return quotedName(QStringLiteral("DownloadingWorkspace"), m_workspaceGUIname);
    if (is(m_repairedUserDataURLstr))
        return NSLocalizedString(QStringLiteral("DownloadingRepairedData"));
    if (is(m_userDataBackupURLstr))
        return quotedName(fraction == 0 ? QStringLiteral("RequestingBackup") : QStringLiteral("DownloadingBackup"),
                          m_userDataBackupGUIname);
    if (is(m_shareDataDownloadURL))
        return NSLocalizedString(QStringLiteral("DownloadingSharedProjectData"));
    return QString();
}

void RERiziv::sessionTaskSentBytesOfTotal(VellServerSession* session, const VellServerTask& task, qint64 bytes,
                                          qint64 total)
{
    Q_UNUSED(session);
    if (total <= 0)
        return;
    const double fraction = static_cast<double>(bytes) / static_cast<double>(total);
    if (fraction >= 1)
        return;
    const QString text = progressTextForURLFraction(task.urlString, fraction);
    if (!text.isEmpty())
        showHudWithMessageSpinnerProgressPercent(text, true, true, fraction);
}

void RERiziv::showHudWithMessageSpinnerProgressPercent(const QString& message, bool spinner, bool progress,
                                                       double percent)
{
    // The repair transfer reports to its own receiver instead of the sheet.
    if (message == NSLocalizedString(QStringLiteral("UploadingDataForRepair"))
        || message == NSLocalizedString(QStringLiteral("DownloadingRepairedData"))) {
        sendAction(QStringLiteral("showHudWithMessage"), message);
        return;
    }
    const double shownPercent = static_cast<double>(static_cast<float>(percent)) * 100;
    myApp()->showProgressWithTitleMessageShowSpinnerShowCancelBtnProgressActionDelegate(
        message, QString(QLatin1String("")), spinner && !progress, false, shownPercent, nullptr);
}

void RERiziv::stopHUD()
{
    myApp()->closeProgressWindow();
    hideNetworkActivity();
}

void RERiziv::sessionFailedWithError(VellServerSession* session, const VellServerError& error)
{
    Q_UNUSED(session);
    stopHUD();
    endBackupsListIfLoading();
    clearWorkspaceDownloadMetaData();
    allowSleepIfNeeded();
    if (m_currentServiceStr.startsWith(QLatin1String("UserDataBackup/archive/"))) {
        const QString title = QStringLiteral("%1 MB %2")
                                  .arg(QString::number(static_cast<double>(m_sizeOfLastUploadedZip) / 1048576.0, 'f', 1),
                                       NSLocalizedString(QStringLiteral("BackupMaybeTooLargeTitle")));
        const QString message = QStringLiteral("%1\n\n(%2)").arg(NSLocalizedString(QStringLiteral("BackupMaybeTooLargeMsg")),
                                                                error.localizedDescription);
        myApp()->doAlertWithTitleMessage(title, message);
        return;
    }
    myApp()->doAlertWithTitleMessage(QStringLiteral("Error"), error.localizedDescription);
}

void RERiziv::gotoURLstr(const QString& urlString)
{
    if (!urlString.isEmpty())
        myApp()->openURLInDefaultBrowser(urlString);
}

void RERiziv::showGroupsAlertWithTitleMessage(const QString& title, const QString& message)
{
    VELL_LOG(QStringLiteral("groups alert, actions delegate %1").arg(m_actionsDelegate.get() ? QStringLiteral("set") : QStringLiteral("not set")));
    sendAction(QStringLiteral("showGroupsAlert"),
               QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("message"), message}});
}

void RERiziv::showComingSoonAlert()
{
    myApp()->doAlertWithTitleMessage(QStringLiteral("Coming Soon"), QStringLiteral("This feature is not available yet."));
}

void RERiziv::resetCvcTimerFireDate()
{
    if (m_cvcTimer)
        m_cvcTimer->start(static_cast<int>(cvcTimerInterval() * 1000));
}

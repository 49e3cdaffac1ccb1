#include "RERiziv.h"

#include "AppServices.h"
#include "HistoryUtilsFiles.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "Scheduler.h"
#include "VellServerSession.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>

// File downloads. A download is tied to the operation that asked for it only
// by its URL: the address that operation stored must still be stored when
// the body arrives. An accepted body is placed under its file name in the
// cloud data folder (the temporary file renamed into place) before the
// operation's continuation runs; a refused or broken one leaves nothing.

namespace {

const QString kZipType = QStringLiteral("application/zip");

// The names that placed downloads may take; a name from a reply is used only
// when it is one of these.
const QString kBackupArchiveName = QStringLiteral("CVC_Backup.zip");
const QString kSharedDataArchiveName = QStringLiteral("SharedDataDL.zip");

bool isWorkspaceFileName(const QString& name)
{
    static const QRegularExpression kPattern(QStringLiteral(
        "^(ws-cv-)?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\.sql$"));
    return kPattern.match(name).hasMatch();
}

} // namespace

QString RERiziv::cloudDataFolderPath()
{
    return HistoryUtils::dataFolderPath() + QStringLiteral("/RERiziv");
}

void RERiziv::setDownloadHandler(const QString& name, DownloadHandler handler)
{
    if (handler)
        m_downloadHandlers.insert(name, std::move(handler));
    else
        m_downloadHandlers.remove(name);
}

void RERiziv::downloadFileWithURLMessageStr(const QString& urlString, const QString& message)
{
    if (!startComms()) {
        VELL_LOG(QStringLiteral("Comms did not start"));
        return;
    }
    showHudWithMessageSpinnerProgressPercent(message, true, false, 0);
    resetGroupFetchTime();
    myApp()->scheduler().performAfterDelay(
        kDownloadStartDelay,
        [this, urlString] {
            if (m_vellServer)
                m_vellServer->dataFromURLstring(urlString);
        },
        this);
}

void RERiziv::routeDownloadedBody(const VellServerTask& task, const VellServerBodyPtr& body)
{
    const QString& url = task.urlString;
    const auto is = [&url](const QString& stored) { return !stored.isEmpty() && url == stored; };
    if (is(m_workspaceURLstr))
        routeWorkspaceDownload(task, body);
    else if (is(m_repairedUserDataURLstr))
        routeRepairedUserDataDownload(task, body);
    else if (is(m_userDataBackupURLstr))
        routeUserDataBackupDownload(task, body);
    else if (is(m_shareDataDownloadURL))
        routeSharedDataDownload(task, body);
    else {
        // Its progress display must not wait for a continuation that will not come.
        logIfEnabled(QStringLiteral("dropped a download that no operation is waiting for"));
        stopHUD();
    }
}

void RERiziv::routeWorkspaceDownload(const VellServerTask& task, const VellServerBodyPtr& body)
{
    qsizetype index = -1;
    for (qsizetype i = 0; i < m_workspacesDownloadQueue.size(); ++i) {
        if (m_workspacesDownloadQueue.at(i).toMap().value(QStringLiteral("url")).toString() == task.urlString) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        downloadNextWorkspace();
        return;
    }
    const QVariantMap record = m_workspacesDownloadQueue.at(index).toMap();
    const QString checksum = record.value(QStringLiteral("checksum")).toString();
    const QString fileName = record.value(QStringLiteral("file")).toString();
    bool accepted = false;
    if (task.mimeType != record.value(QStringLiteral("mime_type")).toString().toLower()) {
        VELL_LOG(QStringLiteral("Error: Workspace download, unexpected MIMEType: '%1'").arg(task.mimeType));
    } else if (const QString digest = body->md5(); digest != checksum) {
        VELL_LOG(QStringLiteral("Error: Workspace download, hash = '%1', checksum = '%2'").arg(digest, checksum));
    } else if (!isPlainFileName(fileName) || !isWorkspaceFileName(fileName)) {
        VELL_LOG(QStringLiteral("Error: Workspace download, refused file name '%1'").arg(fileName));
    } else {
        accepted = placeDownloadAndContinue(body, fileName, QStringLiteral("saveWorkspaceFromDownloadedDataWithDataDict"),
                                            record, 0);
    }
    if (accepted)
        return;
    m_workspacesDownloadQueue.removeAt(index);
    // The next download shows its own progress; with none left, none waits.
    stopHUD();
    downloadNextWorkspace();
}

void RERiziv::routeRepairedUserDataDownload(const VellServerTask& task, const VellServerBodyPtr& body)
{
    if (task.mimeType != kZipType) {
        VELL_LOG(QStringLiteral("Error: UserDataBackup download, unexpected MIMEType: '%1'").arg(task.mimeType));
        sendAction(QStringLiteral("restoreUserDataFailed"), QString(QLatin1String("")));
        return;
    }
    showHudWithMessageSpinnerProgressPercent(NSLocalizedString(QStringLiteral("RestoringRepairedData")), true, false, 0);
    if (!placeDownloadAndContinue(body, kBackupArchiveName, QStringLiteral("restoreUserDataFromDownloadedDataForRepair"),
                                  QVariantMap(), 0))
        sendAction(QStringLiteral("restoreUserDataFailed"), QString(QLatin1String("")));
}

void RERiziv::routeUserDataBackupDownload(const VellServerTask& task, const VellServerBodyPtr& body)
{
    if (m_userDataRestoreDict.isEmpty()) {
        // No backup waits for this body any more; its progress must not stay.
        VELL_LOG(QStringLiteral("UserDataBackup download without a backup record"));
        stopHUD();
        return;
    }
    const QString checksum = m_userDataRestoreDict.value(QStringLiteral("checksum")).toString();
    bool accepted = checksum.toUpper() == QLatin1String("N/A");
    if (!accepted) {
        if (task.mimeType != kZipType) {
            VELL_LOG(QStringLiteral("Error: UserDataBackup download, unexpected MIMEType: '%1'").arg(task.mimeType));
        } else if (const QString digest = body->md5(); digest != checksum) {
            VELL_LOG(QStringLiteral("Error: UserDataBackup download, hash = '%1', checksum = '%2'").arg(digest, checksum));
        } else {
            accepted = true;
        }
    }
    if (accepted && placeDownloadAndContinue(body, kBackupArchiveName, QStringLiteral("restoreUserDataFromDownloadedData"),
                                             m_userDataRestoreDict, kBackupRestoreDelay))
        return;
    if (!accepted) {
        stopHUD();
        myApp()->doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("RestoreError"),
                                                          QStringLiteral("RestoreErrorCorruptedData"));
    }
    sendAction(QStringLiteral("restoreUserDataFailed"), QString(QLatin1String("")));
}

void RERiziv::routeSharedDataDownload(const VellServerTask& task, const VellServerBodyPtr& body)
{
    if (m_shareDataDownloadDict.isEmpty()) {
        handleXMLBody(body);
        return;
    }
    QString expectedType = m_shareDataDownloadDict.value(QStringLiteral("mime_type")).toString().toLower();
    if (expectedType.isEmpty())
        expectedType = kZipType;
    const QString checksum = m_shareDataDownloadDict.value(QStringLiteral("file_checksum")).toString();
    if (task.mimeType != expectedType) {
        VELL_LOG(QStringLiteral("Error: SharedProjectData download, unexpected MIMEType: '%1'").arg(task.mimeType));
    } else if (const QString digest = body->md5(); digest != checksum) {
        VELL_LOG(QStringLiteral("Error: SharedProjectData download, hash = '%1', checksum = '%2'").arg(digest, checksum));
    } else {
        placeDownloadAndContinue(body, kSharedDataArchiveName, QStringLiteral("saveSharedDataFromDownloadedData"),
                                 m_shareDataDownloadDict, kSharedDataSaveDelay);
        return;
    }
    stopHUD();
    myApp()->doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("DownloadingError"),
                                                      QStringLiteral("DownloadedDataCorruptedError"));
}

bool RERiziv::placeDownloadAndContinue(const VellServerBodyPtr& body, const QString& fileName,
                                       const QString& handlerName, const QVariantMap& record, double delay)
{
    const QString folder = cloudDataFolderPath();
    QString error;
    if (!isPlainFileName(fileName)) {
        error = tr("refused file name");
    } else if (!QDir().mkpath(folder)) {
        error = tr("the folder “%1” could not be made").arg(folder);
    } else if (body->placeAt(QDir(folder).filePath(fileName), &error)) {
        const QString placed = body->placedPath();
        myApp()->scheduler().performAfterDelay(
            delay, [this, handlerName, placed, record] { runDownloadHandler(handlerName, placed, record); }, this);
        return true;
    }
    VELL_LOG(QStringLiteral("download '%1' not saved: %2").arg(fileName, error));
    stopHUD();
    myApp()->doAlertWithTitleMessage(QStringLiteral("DownloadingError"), error);
    return false;
}

void RERiziv::runDownloadHandler(const QString& name, const QString& placedPath, const QVariantMap& record)
{
    const auto it = m_downloadHandlers.constFind(name);
    if (it == m_downloadHandlers.constEnd()) {
        VELL_LOG(QStringLiteral("no continuation for '%1'").arg(name));
        stopHUD();
        return;
    }
    const DownloadHandler handler = *it;
    handler(placedPath, record);
}

// ---- The workspace download queue ------------------------------------------------

void RERiziv::clearWorkspaceDownloadMetaData()
{
    m_workspaceURLstr = QString();
    m_workspaceGUIname = QString(QLatin1String(""));
    m_workspacesDownloadQueue.clear();
}

void RERiziv::downloadNextWorkspace()
{
    if (m_workspacesDownloadQueue.isEmpty()) {
        clearWorkspaceDownloadMetaData();
        return;
    }
    for (QVariant& entry : m_workspacesDownloadQueue) {
        QVariantMap record = entry.toMap();
        if (record.value(QStringLiteral("downloading")).toString() != QLatin1String("NO"))
            continue;
        record.insert(QStringLiteral("downloading"), QStringLiteral("YES"));
        entry = record;
        m_workspaceURLstr = record.value(QStringLiteral("url")).toString();
        m_workspaceGUIname = record.value(QStringLiteral("workspace_name")).toString();
        downloadFileWithURLMessageStr(m_workspaceURLstr, QStringLiteral("%1: “%2”")
                                                             .arg(NSLocalizedString(QStringLiteral("DownloadingWorkspace")),
                                                                  m_workspaceGUIname));
        return;
    }
}

void RERiziv::stopDownloadQueue(QVariantList& queue)
{
    for (QVariant& entry : queue) {
        QVariantMap record = entry.toMap();
        record.insert(QStringLiteral("downloading"), QStringLiteral("YES"));
        entry = record;
    }
}

void RERiziv::cancel()
{
    stopDownloadQueue(m_workspacesDownloadQueue);
    stopHUD();
    allowSleepIfNeeded();
    endComms();
}

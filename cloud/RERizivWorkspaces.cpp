// Workspace sharing and the database repair exchange. No command of the
// application starts them; they keep the workspace registry in step with the
// service: a share code for a workspace, its upload, the download of one
// shared workspace or of all the account's workspaces one after the other,
// and the deletion of share codes.
//
// A file name in a reply names a workspace file only when it is one
// workspace file name ("ws-cv-" + UUID + ".sql"); such a file lives in the
// data folder beside the main database and nowhere else.

#include "RERiziv.h"

#include "AppServices.h"
#include "HistoryUtilsFiles.h"
#include "HistoryUtilsZip.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "TextFields.h"
#include "VellDAO.h"
#include "VellServerSession.h"
#include "VellUtilsText.h"
#include "VividodiPrefs.h"
#include "Workspaces.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

QString tagged(const QString& tag, const QString& text)
{
    return VellServerSession::taggedDataFromStr(tag, text);
}

bool isWorkspaceFileName(const QString& name)
{
    return !Workspaces::workspaceUUIDForFileName(name).isEmpty();
}

// The data-folder path of a workspace file named by outside data; empty for
// any other name.
QString workspaceFilePath(const QString& name)
{
    if (!isWorkspaceFileName(name)) {
        VELL_LOG(QStringLiteral("refused workspace file name '%1'").arg(name));
        return QString();
    }
    return VellDAO::defaultPathForDatabase(name);
}

std::unique_ptr<Workspaces> makeRegistry()
{
    return VellActiveRecord::make<Workspaces>();
}

// "yyyy-MM-dd HH:mm:ss" in local time, as the service writes a file's date.
QDateTime dateOfCreationText(const QString& text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A workspace of a reply as an entry of the download queue.
QVariantMap downloadQueueEntry(const QString& item, const QString& code, const QString& workspaceName, const QString& ownerID,
                               const QString& ownerName)
{
    return {
        {QStringLiteral("url"), tagged(QStringLiteral("url"), item)},
        {QStringLiteral("code"), code},
        {QStringLiteral("file"), tagged(QStringLiteral("file"), item)},
        {QStringLiteral("workspace_name"), workspaceName},
        {QStringLiteral("checksum"), tagged(QStringLiteral("checksum"), item)},
        {QStringLiteral("mime_type"), tagged(QStringLiteral("mime_type"), item)},
        {QStringLiteral("creation_date"), tagged(QStringLiteral("creation_date"), item)},
        {QStringLiteral("owner_id"), ownerID},
        {QStringLiteral("owner_name"), ownerName},
        {QStringLiteral("downloading"), QStringLiteral("NO")},
    };
}

const QString kRepairArchiveName = QStringLiteral("userdata.zip");
const QString kRepairSourceName = QStringLiteral("userdata.sql");
const QString kRepairRef = QStringLiteral("uploadUserDataForRepair");

} // namespace

void RERiziv::registerWorkspaceReplyHandlers()
{
    setOperation(QStringLiteral("uploadWorkspaceFileAtPath"),
                 [this](const QVariant& path) { uploadWorkspaceFileAtPath(path.toString()); });
    setOperation(QStringLiteral("uploadUserDataForRepair"), [this](const QVariant&) { uploadUserDataForRepair(); });
    setOperation(QStringLiteral("downloadAllWorkspaces"), [this](const QVariant&) { downloadAllWorkspaces(); });
    setReplyHandler(QStringLiteral("fetchShareCodeForWorkspaceResponse"),
                    [this](const CloudReply& reply) { fetchShareCodeForWorkspaceResponse(reply); });
    setReplyHandler(QStringLiteral("uploadWorkspaceFileResponse"),
                    [this](const CloudReply& reply) { uploadWorkspaceFileResponse(reply); });
    setReplyHandler(QStringLiteral("downloadAllWorkspacesResponse"),
                    [this](const CloudReply& reply) { downloadAllWorkspacesResponse(reply); });
    setReplyHandler(QStringLiteral("downloadWorkspaceResponse"),
                    [this](const CloudReply& reply) { downloadWorkspaceResponse(reply); });
    setReplyHandler(QStringLiteral("deleteWorkspacesResponse"),
                    [this](const CloudReply& reply) { deleteWorkspacesResponse(reply); });
    setReplyHandler(QStringLiteral("uploadUserDataForRepairResponse"),
                    [this](const CloudReply& reply) { uploadUserDataForRepairResponse(reply); });
    setDownloadHandler(QStringLiteral("saveWorkspaceFromDownloadedDataWithDataDict"),
                       [this](const QString& placedPath, const QVariantMap& record) {
                           saveWorkspaceFromDownloadedDataWithDataDict(placedPath, record);
                       });
}

// ---- Requests ---------------------------------------------------------------------------

void RERiziv::fetchShareCodeForWorkspaceFilenameRefStr(const QString& fileName, const QString& ref)
{
    if (fileName.isEmpty())
        return;
    sendOneElementRequest(QStringLiteral("Workspaces/cloudshare/"), QStringLiteral("file"), fileName, ref);
}

void RERiziv::uploadWorkspaceFileAtPath(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    auto registry = makeRegistry();
    const QString name = registry->nameForWorkspaceID(registry->idForWorkspaceUUID(QFileInfo(path).fileName()));
    m_workspaceGUIname = name;
    sendElementsRequest(QStringLiteral("Workspaces/upload/file/"), {{QStringLiteral("workspace_name"), xmlEscapedString(name)}},
                        path);
}

void RERiziv::downloadAllWorkspaces()
{
    clearWorkspaceDownloadMetaData();
    sendDataStrElementsStrFileAtPathServiceNameStrRefStr(QString(), QString(), QString(), QStringLiteral("Workspaces/list/"),
                                                         QString());
}

void RERiziv::downloadWorkspaceWithShareCode(const QString& code)
{
    if (code.isEmpty())
        return;
    clearWorkspaceDownloadMetaData();
    sendOneElementRequest(QStringLiteral("Workspaces/cloudshare/get/"), QStringLiteral("code"), code);
}

void RERiziv::deleteWorkspacesWithFilenames(const QString& fileNames)
{
    if (fileNames.isEmpty())
        return;
    clearWorkspaceDownloadMetaData();
    sendOneElementRequest(QStringLiteral("Workspaces/delete/"), QStringLiteral("file"), fileNames);
}

// ---- Share codes and uploads -------------------------------------------------------------

void RERiziv::fetchShareCodeForWorkspaceResponse(const CloudReply& reply)
{
    if (reply.isFailure() && reply.ref == QLatin1String("uploadWorkspaceFileAtPath")) {
        // The service has no copy yet: send the file first.
        const QString path = workspaceFilePath(reply.element(QStringLiteral("file")));
        if (!path.isEmpty())
            uploadWorkspaceFileAtPath(path);
        return;
    }
    if (reply.isSuccess())
        sendAction(QStringLiteral("sendEmailForCVCshareCode"), reply.element(QStringLiteral("code")));
}

void RERiziv::uploadWorkspaceFileResponse(const CloudReply& reply)
{
    const QString item = itemsOfReplyElement(tagged(QStringLiteral("workspaces"), reply.inner)).value(0);
    const QString file = tagged(QStringLiteral("file"), item);
    const QString code = tagged(QStringLiteral("code"), item);
    if (!file.isEmpty() && !code.isEmpty()) {
        const QString creator = prefs() ? prefs()->cvcUsername() : QString();
        makeRegistry()->saveCVCshareCodeCreatorNameForWorkspaceNamed(code, creator, file);
    }
    stopHUD();
    sendAction(QStringLiteral("sendEmailForCVCshareCode"), code);
}

// ---- Downloads of shared workspaces ---------------------------------------------------------

void RERiziv::downloadAllWorkspacesResponse(const CloudReply& reply)
{
    if (reply.isFailure()) {
        clearWorkspaceDownloadMetaData();
        myApp()->doAlertWithTitleMessage(QStringLiteral("NoWorkspacesToDownloadTitle"),
                                         reply.errorNumber() == 1115 ? NSLocalizedString(QStringLiteral("NoWorkspacesToDownload"))
                                                                     : reply.errorMessage());
        return;
    }
    if (!reply.isSuccess())
        return;
    const QStringList items = itemsOfReplyElement(tagged(QStringLiteral("workspaces"), reply.inner));
    const QString account = prefs() ? prefs()->cvcUserAccount() : QString();
    const QString creator = prefs() ? prefs()->cvcUsername() : QString();
    TextFields* fields = myApp()->myTextFields();
    const QString ownerName =
        stringByDecodingHTMLEntitiesInString(fields ? fields->textForFieldNamed(QStringLiteral("UserName")) : QString());
    auto registry = makeRegistry();
    bool storedCode = false;
    for (const QString& item : items) {
        const QString file = tagged(QStringLiteral("file"), item);
        const QString code = tagged(QStringLiteral("code"), item).toUpper();
        if (!isWorkspaceFileName(file)) {
            VELL_LOG(QStringLiteral("workspace list: refused file name '%1'").arg(file));
            continue;
        }
        if (registry->idForWorkspaceUUID(file) > 0) {
            registry->saveCVCshareCodeCreatorNameForWorkspaceNamed(code, creator, file);
            storedCode = true;
            continue;
        }
        m_workspacesDownloadQueue << downloadQueueEntry(
            item, code, stringByDecodingHTMLEntitiesInString(tagged(QStringLiteral("workspace_name"), item)), account, ownerName);
    }
    if (storedCode)
        sendAction(QStringLiteral("reloadWorkspaceList"), QVariant());
    if (m_workspacesDownloadQueue.isEmpty()) {
        myApp()->doAlertWithTitleMessage(
            items.isEmpty() ? QStringLiteral("NoWorkspacesToDownload") : QStringLiteral("AllWorkspacesHaveBeenDownloaded"), QString());
        return;
    }
    VellUtils::sortDictArrayByKeyAscending(m_workspacesDownloadQueue, QStringLiteral("workspace_name"), true);
    downloadNextWorkspace();
}

void RERiziv::downloadWorkspaceResponse(const CloudReply& reply)
{
    QString message = NSLocalizedString(QStringLiteral("UnknownErrorMsg"));
    stopHUD();
    const QString workspace = tagged(QStringLiteral("workspace"), reply.inner);
    const QString file = tagged(QStringLiteral("file"), workspace);
    const QString url = tagged(QStringLiteral("url"), workspace);
    if (!workspace.isEmpty() && !file.isEmpty() && !url.isEmpty()) {
        const QString code = tagged(QStringLiteral("code"), workspace).toUpper();
        const QString ownerID = tagged(QStringLiteral("owner_id"), workspace).trimmed();
        const QString name = stringByDecodingHTMLEntitiesInString(tagged(QStringLiteral("workspace_name"), workspace));
        const QString ownerName = stringByDecodingHTMLEntitiesInString(tagged(QStringLiteral("owner_name"), workspace));
        const QString creationDate = tagged(QStringLiteral("creation_date"), workspace);
        const QString path = workspaceFilePath(file);
        if (path.isEmpty()) {
            // Refused: the unknown-error message stands.
        } else if (QFileInfo::exists(path)) {
            message = NSLocalizedString(QStringLiteral("DownloadedWorkspaceExistsMsg")).replace(QStringLiteral("%1"), name);
            saveWorkspaceShareCodeFileNameWorkspaceNameCreateDateStrOwnerAccountOwnerName(code, file, name, creationDate,
                                                                                        ownerID, ownerName);
        } else {
            m_workspacesDownloadQueue << downloadQueueEntry(workspace, code, name, ownerID, ownerName);
            downloadNextWorkspace();
            message.clear();
        }
    }
    if (!message.isEmpty())
        myApp()->doAlertWithTitleMessage(QString(), message);
}

QVariantMap RERiziv::workspaceDownloadDictForDataInKey(const QString& text, const QString& key) const
{
    for (const QVariant& entry : m_workspacesDownloadQueue) {
        const QVariantMap record = entry.toMap();
        if (record.value(key).toString() == text)
            return record;
    }
    return {};
}

void RERiziv::saveWorkspaceFromDownloadedDataWithDataDict(const QString& placedPath, const QVariantMap& record)
{
    const QString file = record.value(QStringLiteral("file")).toString();
    const QString code = record.value(QStringLiteral("code")).toString();
    const QString destination = workspaceFilePath(file);
    const QDateTime created = dateOfCreationText(record.value(QStringLiteral("creation_date")).toString());
    if (created.isValid())
        HistoryUtils::updateCreateDateModDateWithDateForItemAtPath(
            HistoryUtils::FileDates(HistoryUtils::FileDate::Creation) | HistoryUtils::FileDate::Modification, created, placedPath);
    if (destination.isEmpty() || !HistoryUtils::moveItemAtPathToDestPath(placedPath, destination)) {
        VELL_LOG(QStringLiteral("workspace '%1' could not be moved into the data folder; the downloads stop").arg(file));
        stopHUD();
        clearWorkspaceDownloadMetaData();
        return;
    }
    saveWorkspaceShareCodeFileNameWorkspaceNameCreateDateStrOwnerAccountOwnerName(
        code, file, record.value(QStringLiteral("workspace_name")).toString(),
        record.value(QStringLiteral("creation_date")).toString(), record.value(QStringLiteral("owner_id")).toString(),
        record.value(QStringLiteral("owner_name")).toString());
    sendAction(QStringLiteral("reloadWorkspaceList"), QVariant());
    m_workspacesDownloadQueue.removeIf(
        [&code](const QVariant& entry) { return entry.toMap().value(QStringLiteral("code")).toString() == code; });
    if (m_workspacesDownloadQueue.isEmpty()) {
        // The last download's progress closes with the queue.
        stopHUD();
        clearWorkspaceDownloadMetaData();
        return;
    }
    downloadNextWorkspace();
}

bool RERiziv::saveWorkspaceShareCodeFileNameWorkspaceNameCreateDateStrOwnerAccountOwnerName(
    const QString& code, const QString& fileName, const QString& workspaceName, const QString& createDateText,
    const QString& ownerAccount, const QString& ownerName)
{
    const QString uuid = Workspaces::workspaceUUIDForFileName(fileName);
    if (uuid.isEmpty())
        return false;
    auto registry = makeRegistry();
    bool added = false;
    if (registry->idForWorkspaceUUID(fileName) == 0) {
        const QString account = prefs() ? prefs()->cvcUserAccount() : QString();
        const QDateTime created = dateOfCreationText(createDateText);
        registry->nuInstance();
        registry->setCreateDate(created.isValid() ? created.toMSecsSinceEpoch() / 1000.0 : 0);
        registry->setUuid(uuid);
        registry->setName(workspaceName);
        registry->setCvcShareCode(code);
        registry->setSource(QLatin1String(!account.isEmpty() && ownerAccount == account ? Workspaces::kSourceLocal
                                                                                          : Workspaces::kSourceCloud));
        registry->setCreatorName(ownerName);
        registry->save();
        sendAction(QStringLiteral("reloadWorkspaceList"), QVariant());
        added = true;
    }
    registry->saveCVCshareCodeCreatorNameForWorkspaceNamed(code, ownerName, fileName);
    return added;
}

void RERiziv::deleteWorkspacesResponse(const CloudReply& reply)
{
    auto registry = makeRegistry();
    bool changed = false;
    for (const QString& item : itemsOfReplyElement(tagged(QStringLiteral("items"), reply.inner))) {
        const QString code = tagged(QStringLiteral("code"), item);
        const qint64 workspaceID = code.isEmpty() ? 0 : registry->idForWorkspaceWithShareCode(code);
        if (workspaceID <= 0)
            continue;
        registry->saveStringToTableFieldForRecordWithID(QString(QLatin1String("")), QStringLiteral("cvcShareCode"), workspaceID);
        changed = true;
    }
    if (changed)
        sendAction(QStringLiteral("reloadWorkspaceList"), QVariant());
}

// ---- The database repair exchange ------------------------------------------------------------

QString RERiziv::repairUploadArchivePath()
{
    return HistoryUtils::pathForDocumentFileNamed(kRepairArchiveName);
}

void RERiziv::uploadUserDataForRepair()
{
    const QString archive = repairUploadArchivePath();
    HistoryUtils::deleteFileAtPath(archive);
    myApp()->flushDatabasesForExport();
    const QString source = VellDAO::defaultPathForDatabase(kRepairSourceName);
    if (!QFileInfo(source).isFile()
        || !HistoryUtils::createZipFileAtPathWithFilePathsInArrayWithPassword(archive, {source}, QString())) {
        VELL_LOG(QStringLiteral("no archive of '%1' for the repair; nothing is sent").arg(kRepairSourceName));
        stopHUD();
        return;
    }
    stopHUD();
    preventSleepIfNeeded();
    showHudWithMessageSpinnerProgressPercent(NSLocalizedString(QStringLiteral("UploadingDataForRepair")), true, false, 0);
    sendDataStrElementsStrFileAtPathServiceNameStrRefStr(QString(), QString(), archive, QStringLiteral("Utility/RepairDatabase/"),
                                                         kRepairRef);
}

void RERiziv::uploadUserDataForRepairResponse(const CloudReply& reply)
{
    HistoryUtils::deleteFileAtPath(repairUploadArchivePath());
    if (!reply.inner.isEmpty())
        m_repairedUserDataURLstr = reply.element(QStringLiteral("URL"));
    if (reply.isSuccess() && !m_repairedUserDataURLstr.isEmpty()) {
        downloadFileWithURLMessageStr(m_repairedUserDataURLstr, NSLocalizedString(QStringLiteral("DownloadingRepairedData")));
        return;
    }
    allowSleepIfNeeded();
    sendAction(QStringLiteral("restoreUserDataFailed"), QString(QLatin1String("")));
}

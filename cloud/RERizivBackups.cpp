// The account's cloud backups: the list, page by page, and the restore of
// one backup, whose archive ends as a companion database handed to the main
// view's companion-log import.
//
// Paging: after each page the next one is asked for while the service says
// there are more, so the list sheet fills without a command of its own; the
// list ends ("userDataBackupsListFetchCompleted") when the service says there
// are no more, when a page holds no items at all (a service that keeps
// saying "more" cannot keep the client asking), or when the sheet's Stop set
// the page to -1.
//
// The archive is trusted for its "userdata.sql" only: it is unpacked through
// the strict unpacking, which refuses archives with links or paths that
// leave their folder and caps the unpacked size.

#include "RERiziv.h"

#include "AppServices.h"
#include "HistoryUtilsFiles.h"
#include "HistoryUtilsZip.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "Scheduler.h"
#include "VellServerSession.h"
#include "VellUtilsText.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTime>

namespace {

QString tagged(const QString& tag, const QString& text)
{
    return VellServerSession::taggedDataFromStr(tag, text);
}

QString decodedAndRepaired(const QString& text)
{
    return RERiziv::stringByFixingMojibake(RERiziv::stringByDecodingHTMLEntitiesInString(text));
}

const QString kListService = QStringLiteral("UserDataRestore/list/");
const QString kDeleteService = QStringLiteral("UserDataBackup/delete/");
const QString kBackupFolderName = QStringLiteral("CVC_Backup");
const QString kBackupArchiveName = QStringLiteral("CVC_Backup.zip");
const QString kUserDataName = QStringLiteral("userdata.sql");

// Free space at or below this (just under 5 MiB) is named as the likely
// reason an archive could not be unpacked.
constexpr quint64 kLowFreeSpace = 5242879;

// Seconds between a page's reply and the request of the next page, so the
// sheet shows each page before the next one is asked for.
constexpr double kNextPageDelay = 0.25;
// Seconds between the unpacking and the import of the database.
constexpr double kImportAfterUnpackDelay = 0.1;

} // namespace

void RERiziv::registerBackupReplyHandlers()
{
    setReplyHandler(QStringLiteral("userDataBackupsListResponse"),
                    [this](const CloudReply& reply) { userDataBackupsListResponse(reply.inner); });
    setDownloadHandler(QStringLiteral("restoreUserDataFromDownloadedData"),
                       [this](const QString& placedPath, const QVariantMap&) { restoreUserDataFromDownloadedData(placedPath); });
    setDownloadHandler(QStringLiteral("restoreUserDataFromDownloadedDataForRepair"),
                       [this](const QString& placedPath, const QVariantMap&) {
                           restoreUserDataFromDownloadedDataForRepair(placedPath, true);
                       });
    setOperation(QStringLiteral("userDataBackupsListOfType"),
                 [this](const QVariant& type) { userDataBackupsListOfType(type.toString()); });
    setOperation(QStringLiteral("restoreUserDataFromBackupDict"),
                 [this](const QVariant& record) { restoreUserDataFromBackupDict(record.toMap()); });
    setOperation(QStringLiteral("deleteUserDataBackupsWithSessions"),
                 [this](const QVariant& sessions) { deleteUserDataBackupsWithSessions(sessions.toString()); });
}

// ---- The list ----------------------------------------------------------------------

void RERiziv::userDataBackupsListOfType(const QString& type)
{
    m_totalBackupsCount = 0;
    m_backupListPage = 1;
    m_backupListType = type;
    m_moreBackupsAvailable = false;
    m_isLoadingBackupsPage = false;
    userDataBackupsListForNextPage();
}

void RERiziv::loadNextBackupsPage()
{
    if (!m_moreBackupsAvailable || m_isLoadingBackupsPage || m_backupListPage <= 0)
        return;
    ++m_backupListPage;
    userDataBackupsListForNextPage();
}

void RERiziv::userDataBackupsListForNextPage()
{
    if (m_backupListPage < 0)
        return;
    if (m_backupListPage == 1)
        showHudWithMessageSpinnerProgressPercent(NSLocalizedString(QStringLiteral("RequestingBackupsList")), true, false, 0);
    const QString page = QString::number(m_backupListPage);
    QString data = page;
    QString elements = QStringLiteral("<page>") + page + QStringLiteral("</page>");
    if (m_backupListType == QLatin1String("owner")) {
        data += QStringLiteral("YES");
        elements += QStringLiteral("<owner_only>YES</owner_only>");
    } else if (!m_backupListType.isEmpty()) {
        const QString group = xmlEscapedString(m_backupListType);
        data += group;
        elements += QStringLiteral("<group_id>") + group + QStringLiteral("</group_id>");
    }
    m_isLoadingBackupsPage = true;
    sendDataStrElementsStrFileAtPathServiceNameStrRefStr(data, elements, QString(), kListService, QString());
}

QString RERiziv::displayDateForBackupDate(const QString& backupDate)
{
    // Date and time are read apart, so no time zone or clock change can
    // shift or refuse the text; a text that is not a date shows no date.
    const QStringList parts = backupDate.split(QLatin1Char(' '));
    if (parts.size() != 2)
        return QString();
    const QDate date = QDate::fromString(parts.at(0), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(parts.at(1), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return QString();
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(", ") + time.toString(QStringLiteral("HH:mm"));
}

QVariantMap RERiziv::cloudBackupDictFromItem(const QString& item)
{
    const auto raw = [&item](const char* tag) { return tagged(QLatin1String(tag), item); };
    const QString backupDate = raw("backup_date");
    QString appVersion = raw("appinfo");
    if (appVersion.isEmpty())
        appVersion = raw("app_version");
    return QVariantMap{
        {QStringLiteral("backup_session"), raw("backup_session")},
        {QStringLiteral("name"), decodedAndRepaired(raw("name"))},
        {QStringLiteral("backup_date"), backupDate},
        {QStringLiteral("display_date"), displayDateForBackupDate(backupDate)},
        {QStringLiteral("url"), raw("url")},
        {QStringLiteral("file"), raw("file")},
        {QStringLiteral("checksum"), raw("checksum")},
        {QStringLiteral("mime_type"), raw("mime_type")},
        {QStringLiteral("device_name"), decodedAndRepaired(raw("device_name"))},
        {QStringLiteral("app_version"), appVersion},
        {QStringLiteral("ready"), raw("ready")},
        {QStringLiteral("incomplete"), raw("incomplete")},
        {QStringLiteral("isOwner"), raw("isOwner")},
        {QStringLiteral("group_names"), decodedAndRepaired(raw("group_names"))},
        {QStringLiteral("group_ids"), stringByDecodingHTMLEntitiesInString(raw("group_ids"))},
        {QStringLiteral("author_name"), decodedAndRepaired(raw("author_name"))},
        {QStringLiteral("author_email"), stringByDecodingHTMLEntitiesInString(raw("author_email"))},
        {QStringLiteral("file_size"), raw("file_size")},
    };
}

QVariantList RERiziv::cloudBackupDictsFromItemsOfType(const QStringList& items, const QString& type)
{
    const bool oneGroup = !type.isEmpty() && type != QLatin1String("owner");
    QVariantList records;
    for (const QString& item : items) {
        const QVariantMap record = cloudBackupDictFromItem(item);
        if (record.value(QStringLiteral("url")).toString().isEmpty())
            continue;
        if (oneGroup && !record.value(QStringLiteral("group_ids")).toString().split(QLatin1Char(',')).contains(type))
            continue;
        records << record;
    }
    if (records.size() >= 2)
        VellUtils::sortDictArrayByKeyAscending(records, QStringLiteral("backup_date"), false);
    return records;
}

void RERiziv::userDataBackupsListResponse(const QString& inner)
{
    stopHUD();
    m_isLoadingBackupsPage = false;
    if (!actionsDelegate() || m_backupListPage < 0)
        return;
    m_totalBackupsCount = VellUtils::integerValue(tagged(QStringLiteral("totalResults"), inner));
    const QString moreResults = tagged(QStringLiteral("moreResults"), inner);
    const QStringList items = itemsOfReplyElement(tagged(QStringLiteral("backup_data"), inner));
    const QVariantList records = cloudBackupDictsFromItemsOfType(items, m_backupListType);
    sendAction(m_backupListPage <= 1 ? QStringLiteral("showUserDataBackupsList") : QStringLiteral("refreshUserDataBackupsList"),
               records);
    m_moreBackupsAvailable = moreResults.toUpper() == QLatin1String("YES");
    sendAction(QStringLiteral("userDataBackupsPageLoaded"), QString(QLatin1String("")));

    if (m_moreBackupsAvailable && !items.isEmpty()) {
        myApp()->scheduler().performAfterDelay(kNextPageDelay, [this] {
            if (m_backupListPage > 0)
                loadNextBackupsPage();
            else
                userDataBackupsListFetchCompleted();
        }, this);
        return;
    }
    if (m_moreBackupsAvailable)
        VELL_LOG(QStringLiteral("page %1 of the backups list was empty though more were announced; the list ends here")
                     .arg(m_backupListPage));
    m_moreBackupsAvailable = false;
    userDataBackupsListFetchCompleted();
}

void RERiziv::userDataBackupsListFetchCompleted()
{
    sendAction(QStringLiteral("userDataBackupsListFetchCompleted"), QString(QLatin1String("")));
}

void RERiziv::endBackupsListIfLoading()
{
    if (!m_isLoadingBackupsPage)
        return;
    m_isLoadingBackupsPage = false;
    m_moreBackupsAvailable = false;
    // Before its first page the sheet is not shown, and nothing waits.
    if (m_backupListPage > 1)
        userDataBackupsListFetchCompleted();
}

void RERiziv::deleteUserDataBackupsWithSessions(const QString& sessions)
{
    if (sessions.isEmpty())
        return;
    sendElementsRequest(kDeleteService, {{QStringLiteral("backup_session"), xmlEscapedString(sessions)}});
}

// ---- The restore ---------------------------------------------------------------------

void RERiziv::restoreUserDataFromBackupDict(const QVariantMap& record)
{
    m_userDataRestoreDict = record;
    if (record.isEmpty()) {
        m_userDataBackupURLstr = QString(QLatin1String(""));
        m_userDataBackupGUIname = QString(QLatin1String(""));
        return;
    }
    m_userDataBackupURLstr = record.value(QStringLiteral("url")).toString();
    m_userDataBackupGUIname = record.value(QStringLiteral("name")).toString();
    downloadFileWithURLMessageStr(m_userDataBackupURLstr, QStringLiteral("%1: “%2”")
                                                              .arg(NSLocalizedString(QStringLiteral("RequestingBackup")),
                                                                   m_userDataBackupGUIname));
}

void RERiziv::restoreUserDataFromDownloadedData(const QString& archivePath)
{
    restoreUserDataFromDownloadedDataForRepair(archivePath, false);
}

QString RERiziv::restoreErrorKeyForUnzipStatus(HistoryUtils::StrictUnzipStatus status)
{
    using Status = HistoryUtils::StrictUnzipStatus;
    switch (status) {
    case Status::Unpacked:
        return QString();
    case Status::Unreadable:
        return QStringLiteral("RestoreErrorCannotUnzip");
    case Status::UnsafeEntry:
        return QStringLiteral("RestoreErrorUnsafeArchive");
    case Status::MissingItem:
        return QStringLiteral("RestoreErrorMissingFiles");
    case Status::TooLarge:
        return QStringLiteral("RestoreErrorTooLarge");
    case Status::NoDiskSpace:
        return QStringLiteral("RestoreErrorNoDiskSpace");
    case Status::CannotPlace:
        return QStringLiteral("RestoreErrorCannotSave");
    }
    return QStringLiteral("RestoreErrorCannotUnzip");
}

void RERiziv::restoreUserDataFromDownloadedDataForRepair(const QString& archivePath, bool forRepair)
{
    const auto finish = [this] {
        m_userDataBackupURLstr = QString(QLatin1String(""));
        m_userDataBackupGUIname = QString(QLatin1String(""));
        stopHUD();
    };
    const QString alertTitle = QStringLiteral("RestoreError");
    if (archivePath.isEmpty() || HistoryUtils::sizeOfItemAtPath(archivePath) <= 0) {
        finish();
        myApp()->doAlertWithLocalizedTitleLocalizedMessage(alertTitle, QStringLiteral("RestoreErrorCannotSave"));
        return;
    }
    const QString folder = QDir(cloudDataFolderPath()).filePath(kBackupFolderName);
    HistoryUtils::deleteFileAtPath(folder);
    const HistoryUtils::StrictUnzipResult unpacked = HistoryUtils::unzipOnlyTopLevelFileNamed(
        archivePath, folder, kUserDataName, HistoryUtils::StrictUnzipLimits{kMaxLogDatabaseBytes, std::nullopt});
    finish();
    if (!unpacked.ok()) {
        const QString key = restoreErrorKeyForUnzipStatus(unpacked.status);
        if (unpacked.status == HistoryUtils::StrictUnzipStatus::Unreadable
            && HistoryUtils::freeDiskspace() <= kLowFreeSpace) {
            myApp()->doAlertWithTitleMessage(alertTitle, QStringLiteral("%1 %2").arg(
                                                           NSLocalizedString(key),
                                                           NSLocalizedString(QStringLiteral("RestoreErrorFreeSpaceIsLow"))));
        } else {
            myApp()->doAlertWithLocalizedTitleLocalizedMessage(alertTitle, key);
        }
        return;
    }
    if (forRepair) {
        sendAction(QStringLiteral("restoreUserDataFinished"), unpacked.path);
        return;
    }
    const QString path = unpacked.path;
    myApp()->scheduler().performAfterDelay(kImportAfterUnpackDelay, [this, path] { restoreUserDataFinishedForDataPath(path); },
                                           this);
}

void RERiziv::restoreUserDataFinishedForDataPath(const QString& path)
{
    if (actionsDelegate())
        sendAction(QStringLiteral("importCloudDataFromFileAtPath"), path);
}

// Project data shared under a share code: the service names the archive for
// the code, the archive is downloaded and tested (type and digest, in the
// download routing), placed as "SharedDataDL.zip" in the cloud data folder
// and unpacked into a fresh "SharedData" folder there, keeping only the
// shared-project database "sharedData.sql". Its path goes to the action
// receiver as "importCloudDataFromFileAtPath", which takes it down the
// companion-log road (upgrade test, production chooser, import).
//
// A code is checked for its form before anything is sent, so a typing
// slip never becomes a request. Nothing here touches the main database; a
// download or an archive that fails leaves no unpacked files behind.

#include "RERiziv.h"

#include "AppServices.h"
#include "HistoryUtilsFiles.h"
#include "HistoryUtilsZip.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "Scheduler.h"
#include "VellServerSession.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kGetService = QStringLiteral("MemberShare/get/");
const QString kSharedDatabaseName = QStringLiteral("sharedData.sql");
const QString kUnpackFolderName = QStringLiteral("SharedData");
// Below this many free bytes an unpacking failure says the disk is full.
constexpr quint64 kLowFreeSpace = 5242879;

QString tagged(const QString& tag, const QString& text)
{
    return VellServerSession::taggedDataFromStr(tag, text);
}

} // namespace

void RERiziv::registerShareCodeHandlers()
{
    setOperation(QStringLiteral("downloadSharedDataForCode"),
                 [this](const QVariant& code) { downloadSharedDataForCode(code.toString()); });
    setReplyHandler(QStringLiteral("downloadSharedDataResponse"),
                    [this](const CloudReply& reply) { downloadSharedDataResponse(reply); });
    setDownloadHandler(QStringLiteral("saveSharedDataFromDownloadedData"),
                       [this](const QString& placedPath, const QVariantMap&) { saveSharedDataFromDownloadedData(placedPath); });
}

bool RERiziv::isWellFormedShareCode(const QString& code)
{
    // The codes the service hands out: letters and digits, maybe grouped by
    // hyphens, no longer than the registry's column for them.
    static const QRegularExpression kForm(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,29}[A-Za-z0-9])?$"));
    return kForm.match(code).hasMatch();
}

QString RERiziv::sharedDataUnpackFolderPath()
{
    return QDir(cloudDataFolderPath()).filePath(kUnpackFolderName);
}

void RERiziv::downloadSharedDataForCode(const QString& code)
{
    if (code.isEmpty())
        return;
    if (!isWellFormedShareCode(code)) {
        VELL_LOG(QStringLiteral("refused a share code that is not one"));
        stopHUD();
        myApp()->doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("ShareCodeInvalidTitle"),
                                                           QStringLiteral("ShareCodeInvalidMsg"));
        return;
    }
    // The code is signed as typed and sent in capitals; its form leaves
    // nothing to escape.
    sendDataStrElementsStrFileAtPathServiceNameStrRefStr(code, QStringLiteral("<code>%1</code>\n").arg(code.toUpper()),
                                                         QString(), kGetService, QString());
}

QVariantMap RERiziv::sharedDataDictFromReplyElement(const QString& membershare)
{
    const auto value = [&membershare](const char* tag) { return tagged(QLatin1String(tag), membershare); };
    QVariantMap record;
    record.insert(QStringLiteral("url"), value("url"));
    record.insert(QStringLiteral("code"), value("code").toUpper());
    record.insert(QStringLiteral("owner_id"), value("owner_id").trimmed());
    record.insert(QStringLiteral("owner_name"), stringByDecodingHTMLEntitiesInString(value("owner_name")));
    record.insert(QStringLiteral("name"), stringByDecodingHTMLEntitiesInString(value("name")));
    record.insert(QStringLiteral("file"), QStringLiteral("sharedDataDL.zip"));
    record.insert(QStringLiteral("filesize"), value("filesize"));
    record.insert(QStringLiteral("creation_date"), value("creation_date"));
    record.insert(QStringLiteral("file_checksum"), value("file_checksum"));
    record.insert(QStringLiteral("mime_type"), value("mime_type"));
    record.insert(QStringLiteral("downloading"), QStringLiteral("NO"));
    return record;
}

void RERiziv::downloadSharedDataResponse(const CloudReply& reply)
{
    QString message = NSLocalizedString(QStringLiteral("UnknownErrorMsg"));
    const QString membershare = reply.element(QStringLiteral("membershare"));
    stopHUD();
    if (reply.isSuccess()) {
        if (!membershare.isEmpty()) {
            const QVariantMap record = sharedDataDictFromReplyElement(membershare);
            m_shareDataDownloadURL = record.value(QStringLiteral("url")).toString();
            if (!m_shareDataDownloadURL.isEmpty()) {
                const QString progress = NSLocalizedString(QStringLiteral("DownloadingSharedProjectData"));
                showHudWithMessageSpinnerProgressPercent(progress, true, false, 0);
                m_shareDataDownloadDict = record;
                downloadFileWithURLMessageStr(m_shareDataDownloadURL, progress);
                message.clear();
            }
        }
    } else {
        message = reply.element(QStringLiteral("error_msg"));
        // A refusal the service gave no words for still needs telling.
        if (message.trimmed().isEmpty())
            message = NSLocalizedString(QStringLiteral("UnknownErrorMsg"));
    }
    if (!message.isEmpty())
        myApp()->doAlertWithTitleMessage(QStringLiteral("Error"), message);
}

void RERiziv::saveSharedDataFromDownloadedData(const QString& archivePath)
{
    if (QFileInfo(archivePath).size() <= 0) {
        myApp()->doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("Error"),
                                                           QStringLiteral("DownloadedDataCorruptedError"));
    } else {
        showHudWithMessageSpinnerProgressPercent(NSLocalizedString(QStringLiteral("DecompressingFiles")), true, false, 0);
        myApp()->scheduler().performAfterDelay(
            kSharedDataUnzipDelay, [this, archivePath] { unzipSharedDataFromZipFileAtPath(archivePath); }, this);
    }
    m_shareDataDownloadURL = QString(QLatin1String(""));
    stopHUD();
}

void RERiziv::unzipSharedDataFromZipFileAtPath(const QString& archivePath)
{
    const QString unpackFolder = sharedDataUnpackFolderPath();
    HistoryUtils::createDirectoryAtPath(cloudDataFolderPath());
    HistoryUtils::deleteFileAtPath(unpackFolder);
    const auto fail = [this, &unpackFolder](const QString& message) {
        // Nothing half unpacked stays for a later import to find.
        HistoryUtils::deleteFileAtPath(unpackFolder);
        myApp()->doAlertWithTitleMessage(QStringLiteral("Error"), message);
    };

    const HistoryUtils::StrictUnzipResult unpacked = HistoryUtils::unzipOnlyTopLevelFileNamed(
        archivePath, unpackFolder, kSharedDatabaseName, HistoryUtils::StrictUnzipLimits{kMaxLogDatabaseBytes, std::nullopt});
    if (!unpacked.ok())
        VELL_LOG(QStringLiteral("shared data not unpacked: %1").arg(unpacked.errorText));
    switch (unpacked.status) {
    case HistoryUtils::StrictUnzipStatus::Unpacked:
        break;
    case HistoryUtils::StrictUnzipStatus::MissingItem:
        fail(NSLocalizedString(QStringLiteral("DataShareErrorMissingFiles")));
        return;
    case HistoryUtils::StrictUnzipStatus::NoDiskSpace:
        fail(NSLocalizedString(QStringLiteral("DataShareErrorNoDiskSpace")));
        return;
    case HistoryUtils::StrictUnzipStatus::TooLarge:
        fail(NSLocalizedString(QStringLiteral("DataShareErrorTooLarge")));
        return;
    case HistoryUtils::StrictUnzipStatus::Unreadable:
    case HistoryUtils::StrictUnzipStatus::UnsafeEntry:
    case HistoryUtils::StrictUnzipStatus::CannotPlace: {
        QString message = NSLocalizedString(QStringLiteral("DataShareErrorCannotUnzip"));
        if (HistoryUtils::freeDiskspace() <= kLowFreeSpace)
            message = QStringLiteral("%1 %2").arg(message, NSLocalizedString(QStringLiteral("RestoreErrorFreeSpaceIsLow")));
        fail(message);
        return;
    }
    }
    // The free space was checked against the file before it was written.
    const QString databasePath = unpacked.path;
    myApp()->scheduler().performAfterDelay(
        kSharedDataHandOverDelay, [this, databasePath] { restoreUserDataFinishedForDataPath(databasePath); }, this);
}

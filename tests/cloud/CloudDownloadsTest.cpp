// File downloads from the test service: routing by the stored address, the
// type and digest tests, the progress texts, placing the file only when it
// is complete, and names from a reply that must stay inside their folder.

#include "CloudClientFixture.h"

#include "LocalizedStrings.h"
#include "LogCapture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QByteArray archiveBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    return bytes;
}

QString md5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything in the cloud folder, hidden files included.
QStringList cloudFolderEntries()
{
    return QDir(RERiziv::cloudDataFolderPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

class CloudDownloadsTest : public CloudClientTest
{
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        QDir(RERiziv::cloudDataFolderPath()).removeRecursively();
        for (const char* name : {"restoreUserDataFromDownloadedData", "restoreUserDataFromDownloadedDataForRepair",
                                 "saveSharedDataFromDownloadedData", "saveWorkspaceFromDownloadedDataWithDataDict"}) {
            const QString handler = QString::fromLatin1(name);
            m_client->setDownloadHandler(handler, [this, handler](const QString& path, const QVariantMap& record) {
                m_events.append(handler);
                m_placed.append({path, contents(path)});
                m_records.append(record);
            });
        }
    }

    void startBackupDownload(const QString& url, const QString& checksum)
    {
        m_client->setUserDataRestoreDict({{QStringLiteral("checksum"), checksum}});
        m_client->setUserDataBackupURLstr(url);
        m_client->setUserDataBackupGUIname(QStringLiteral("Day 1"));
        m_client->downloadFileWithURLMessageStr(url, QStringLiteral("Preparing"));
    }

    QList<std::pair<QString, QByteArray>> m_placed;
    QList<QVariantMap> m_records;
};

} // namespace

TEST_F(CloudDownloadsTest, BackupDownloadShowsProgressAndIsPlacedWhole)
{
    const QByteArray bytes = archiveBytes(96 * 1024);
    CloudTestService::File file;
    file.bytes = bytes;
    file.pieceBytes = 16 * 1024;
    file.pauseMs = 20;
    const QString url = m_service->addFile(QStringLiteral("backup.zip"), file);
    startBackupDownload(url, md5(bytes));
    ASSERT_TRUE(waitFor([this] { return !m_events.isEmpty(); }));

    EXPECT_EQ(m_events, QStringList{QStringLiteral("restoreUserDataFromDownloadedData")});
    const QString target = QDir(RERiziv::cloudDataFolderPath()).filePath(QStringLiteral("CVC_Backup.zip"));
    EXPECT_EQ(m_placed.first().first, target);
    EXPECT_EQ(m_placed.first().second, bytes);
    EXPECT_EQ(m_records.first().value(QStringLiteral("checksum")).toString(), md5(bytes));
    EXPECT_EQ(cloudFolderEntries(), QStringList{QStringLiteral("CVC_Backup.zip")}) << "no partial file is left";

    // The sheet first shows the message with a spinner, then "requesting"
    // at 0 and "downloading" with a bar while bytes arrive.
    ASSERT_GE(m_app->progressShown.size(), 3);
    EXPECT_EQ(m_app->progressShown.first().title, QStringLiteral("Preparing"));
    EXPECT_TRUE(m_app->progressShown.first().spinner);
    const QString requesting = QStringLiteral("%1: “Day 1”").arg(NSLocalizedString(QStringLiteral("RequestingBackup")));
    const QString downloading = QStringLiteral("%1: “Day 1”").arg(NSLocalizedString(QStringLiteral("DownloadingBackup")));
    EXPECT_EQ(m_app->progressShown.at(1).title, requesting);
    EXPECT_EQ(m_app->progressShown.at(1).progress, 0);
    const auto& last = m_app->progressShown.last();
    EXPECT_EQ(last.title, downloading);
    EXPECT_FALSE(last.spinner);
    EXPECT_GT(last.progress, 0);
    EXPECT_LT(last.progress, 100);
}

TEST_F(CloudDownloadsTest, InterruptedDownloadLeavesNothingAndTheTargetUntouched)
{
    const QString target = QDir(RERiziv::cloudDataFolderPath()).filePath(QStringLiteral("CVC_Backup.zip"));
    ASSERT_TRUE(QDir().mkpath(RERiziv::cloudDataFolderPath()));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the archive of an earlier restore");
    }
    const QByteArray bytes = archiveBytes(64 * 1024);
    CloudTestService::File file;
    file.bytes = bytes;
    file.pieceBytes = 8 * 1024;
    file.interruptAfter = 24 * 1024;
    const QString url = m_service->addFile(QStringLiteral("backup.zip"), file);
    startBackupDownload(url, md5(bytes));
    ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }));

    EXPECT_TRUE(m_app->alerts.first().startsWith(QLatin1String("Error: "))) << m_app->alerts.first().toStdString();
    EXPECT_GE(m_app->progressClosed, 1);
    m_app->clock().runUntilIdle();
    EXPECT_TRUE(m_events.isEmpty());
    EXPECT_EQ(contents(target), QByteArray("the archive of an earlier restore"));
    EXPECT_EQ(cloudFolderEntries(), QStringList{QStringLiteral("CVC_Backup.zip")}) << "the partial file is gone";
}

// A workspace download's file name comes from the service; only a plain
// workspace file name is placed.
TEST_F(CloudDownloadsTest, ReplyGivenFileNamesMustBePlainWorkspaceNames)
{
    const QByteArray bytes = archiveBytes(2048);
    const QString url = m_service->addFile(QStringLiteral("ws"), {bytes, QStringLiteral("application/x-sqlite3")});
    const struct {
        QString name;
        bool placed;
    } cases[] = {
        {"../x", false},
        {"../ws-cv-0F8E6A4C-1D2B-4C3D-9E8F-0123456789AB.sql", false},
        {"/tmp/ws-cv-0F8E6A4C-1D2B-4C3D-9E8F-0123456789AB.sql", false},
        {"notes.sql", false},
        {"..", false},
        {"ws-cv-0F8E6A4C-1D2B-4C3D-9E8F-0123456789AB.sql", true},
        {"0f8e6a4c-1d2b-4c3d-9e8f-0123456789ab.sql", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name.toStdString());
        m_events.clear();
        m_app->progressClosed = 0;
        LogCapture log;
        m_client->setWorkspacesDownloadQueue({QVariantMap{
            {QStringLiteral("url"), url}, {QStringLiteral("file"), row.name}, {QStringLiteral("checksum"), md5(bytes)},
            {QStringLiteral("mime_type"), QStringLiteral("Application/X-SQLite3")},
            {QStringLiteral("workspace_name"), QStringLiteral("Set notes")}, {QStringLiteral("downloading"), QStringLiteral("NO")}}});
        m_client->downloadNextWorkspace();
        if (row.placed) {
            ASSERT_TRUE(waitFor([this] { return !m_events.isEmpty(); }));
            EXPECT_EQ(m_placed.last().first, QDir(RERiziv::cloudDataFolderPath()).filePath(row.name));
            EXPECT_EQ(m_records.last().value(QStringLiteral("file")).toString(), row.name);
            QFile::remove(m_placed.last().first);
        } else {
            ASSERT_TRUE(waitFor([&log] { return log.contains(QStringLiteral("refused file name")); }));
            EXPECT_TRUE(m_events.isEmpty());
            EXPECT_TRUE(m_client->workspacesDownloadQueue().isEmpty());
            EXPECT_GE(m_app->progressClosed, 1);
        }
        EXPECT_FALSE(QFileInfo::exists(QDir(RERiziv::cloudDataFolderPath()).filePath(QStringLiteral("../x"))));
        EXPECT_TRUE(cloudFolderEntries().isEmpty()) << cloudFolderEntries().join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(CloudDownloadsTest, BackupAcceptanceByChecksum)
{
    const QByteArray bytes = archiveBytes(4096);
    const struct {
        const char* name;
        QString mimeType;
        QString checksum;
        bool accepted;
    } cases[] = {
        {"matching digest", "application/zip", md5(bytes), true},
        {"n/a in lower case skips every test", "application/octet-stream", "n/a", true},
        {"right digest in upper case is refused", "application/zip", md5(bytes).toUpper(), false},
        {"wrong type", "application/octet-stream", md5(bytes), false},
    };
    int served = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        m_events.clear();
        m_app->alerts.clear();
        m_actions.actions.clear();
        const QString url = m_service->addFile(QStringLiteral("b%1.zip").arg(++served), {bytes, row.mimeType});
        startBackupDownload(url, row.checksum);
        ASSERT_TRUE(waitFor([this] { return !m_events.isEmpty() || !m_app->alerts.isEmpty(); }));
        if (row.accepted) {
            EXPECT_EQ(m_events, QStringList{QStringLiteral("restoreUserDataFromDownloadedData")});
        } else {
            EXPECT_EQ(m_app->alerts, QStringList{QStringLiteral("RestoreError / RestoreErrorCorruptedData")});
            EXPECT_EQ(m_actions.names(), QStringList{QStringLiteral("restoreUserDataFailed")});
        }
    }
}

TEST_F(CloudDownloadsTest, SharedDataWithoutATypeAcceptsZipOnly)
{
    const QByteArray bytes = archiveBytes(3000);
    for (const QString& type : {QStringLiteral("application/octet-stream"), QStringLiteral("application/zip")}) {
        SCOPED_TRACE(type.toStdString());
        m_events.clear();
        m_app->alerts.clear();
        const QString url = m_service->addFile(type.section(QLatin1Char('/'), 1), {bytes, type});
        m_client->setShareDataDownloadDict({{QStringLiteral("file_checksum"), md5(bytes)}, {QStringLiteral("mime_type"), QString()}});
        m_client->setShareDataDownloadURL(url);
        m_client->downloadFileWithURLMessageStr(url, QStringLiteral("Downloading"));
        ASSERT_TRUE(waitFor([this] { return !m_events.isEmpty() || !m_app->alerts.isEmpty(); }));
        if (type.endsWith(QLatin1String("zip"))) {
            EXPECT_EQ(m_events, QStringList{QStringLiteral("saveSharedDataFromDownloadedData")});
            EXPECT_EQ(m_placed.last().first, QDir(RERiziv::cloudDataFolderPath()).filePath(QStringLiteral("SharedDataDL.zip")));
        } else {
            EXPECT_EQ(m_app->alerts, QStringList{QStringLiteral("DownloadingError / DownloadedDataCorruptedError")});
        }
    }
}

TEST_F(CloudDownloadsTest, AnXMLBodyAtADownloadAddressIsAReply)
{
    recordHandlers({QStringLiteral("downloadSharedDataResponse")});
    const QString reply = CloudTestReply::success(QStringLiteral("MemberShare/get/")).text(kTestAPIKey);
    const QString url = m_service->addFile(QStringLiteral("share"), {reply.toUtf8(), QStringLiteral("application/xml")});
    m_client->setShareDataDownloadDict({{QStringLiteral("file_checksum"), QStringLiteral("0")}});
    m_client->setShareDataDownloadURL(url);
    m_client->downloadFileWithURLMessageStr(url, QStringLiteral("Downloading"));
    ASSERT_TRUE(waitFor([this] { return !m_events.isEmpty(); }));
    EXPECT_EQ(m_events, QStringList{QStringLiteral("handler downloadSharedDataResponse")});
    EXPECT_TRUE(cloudFolderEntries().isEmpty());
}

TEST_F(CloudDownloadsTest, RepairedDataMustBeAZipArchive)
{
    const QByteArray bytes = archiveBytes(2000);
    const QString url = m_service->addFile(QStringLiteral("repaired"), {bytes, QStringLiteral("text/plain")});
    m_client->setRepairedUserDataURLstr(url);
    m_client->downloadFileWithURLMessageStr(url, NSLocalizedString(QStringLiteral("DownloadingRepairedData")));
    ASSERT_TRUE(waitFor([this] { return m_actions.names().contains(QStringLiteral("restoreUserDataFailed")); }));
    // The repair texts go to the action receiver, not to the sheet.
    EXPECT_EQ(m_actions.names().first(), QStringLiteral("showHudWithMessage"));
    EXPECT_TRUE(m_app->progressShown.isEmpty());
    EXPECT_TRUE(m_events.isEmpty());
}

TEST_F(CloudDownloadsTest, BodyForNoStoredAddressIsDropped)
{
    const QString url = m_service->addFile(QStringLiteral("orphan.zip"), {archiveBytes(100)});
    m_client->downloadFileWithURLMessageStr(url, QStringLiteral("Downloading"));
    ASSERT_TRUE(waitFor([this] {
        return m_service->fileRequestCount(QStringLiteral("orphan.zip")) == 1 && m_client->vellServer()->requestsInFlight() == 0;
    }));
    EXPECT_TRUE(m_events.isEmpty());
    EXPECT_TRUE(m_app->alerts.isEmpty());
    EXPECT_TRUE(cloudFolderEntries().isEmpty());
}

// The backup upload against the test service: the bill of materials, the
// needed files zipped on a worker thread and sent, what the service
// receives, and the names it may not make the client read.

#include "CloudClientFixture.h"

#include "HistoryUtilsFiles.h"
#include "HistoryUtilsZip.h"
#include "LogCapture.h"
#include "PlistFile.h"
#include "TestEnvironment.h"
#include "VividodiPrefs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kBOMService = QStringLiteral("UserDataBackup/txrequest/");
const QString kArchiveService = QStringLiteral("UserDataBackup/archive/");

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// The names and contents of an archive's files, read back with the strict
// unpacking one name at a time.
QStringList archiveNames(const QByteArray& bytes)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("received"));
    const QString archive = folder + QStringLiteral("/received.zip");
    writeFile(archive, bytes);
    QStringList names;
    for (const QString& name : {QStringLiteral("userdata.sql"), QStringLiteral("historyUndo.sql"), QStringLiteral("pic.jpg"), QStringLiteral("ScriptPDF-Day.pdf"), QStringLiteral("passwd"),
                                QStringLiteral("notes.sql")}) {
        if (HistoryUtils::dataForEntryNamedInZipFileAtPath(name, archive).has_value())
            names << name;
    }
    if (HistoryUtils::dataForEntryNamedInZipFileAtPath(QStringLiteral("x.jpg"), archive).has_value())
        names << QStringLiteral("UndoTrash/x.jpg");
    return names;
}

class CloudBackupUploadTest : public CloudClientTest
{
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        m_app->prefs()->setCvcToken(m_service->issueToken(QStringLiteral("ann@example.com")));
        const QString support = HistoryUtils::appSupportPath();
        writeFile(support + QStringLiteral("/userdata.sql"), "the log database");
        writeFile(support + QStringLiteral("/historyUndo.sql"), "undo");
        writeFile(support + QStringLiteral("/UndoTrash/x.jpg"), "trashed picture");
        writeFile(support + QStringLiteral("/notes.sql"), "another database");
        writeFile(HistoryUtils::documentsPath() + QStringLiteral("/pic.jpg"), "picture");
        writeFile(HistoryUtils::documentsPath() + QStringLiteral("/Scripts/Day.pdf"), "%PDF-1.4");
    }

    void TearDown() override
    {
        QDir(HistoryUtils::documentsPath() + QStringLiteral("/Scripts")).removeRecursively();
        CloudClientTest::TearDown();
    }

    // The service answers the bill of materials with the needed list and
    // takes the archive; the signed data of the list is its text without tags.
    void serveUpload(const QString& neededBOM)
    {
        m_service->addOperation({kBOMService, CloudTestService::TokenRule::Required,
                                 [neededBOM](const CloudTestRequest& request, CloudTestService&) {
                                     return CloudTestReply::success(kBOMService)
                                         .element(QStringLiteral("ref"), request.element(QStringLiteral("ref")))
                                         .element(QStringLiteral("backup_session"), QStringLiteral("B-77"))
                                         .element(QStringLiteral("needed_bom"), neededBOM);
                                 },
                                 [](const CloudTestRequest& request) {
                                     return RERiziv::dataStrToHashForBOMstr(request.element(QStringLiteral("backup_bom")));
                                 }});
        m_service->addOperation({kArchiveService, CloudTestService::TokenRule::Required,
                                 [](const CloudTestRequest&, CloudTestService&) {
                                     return CloudTestReply::success(kArchiveService)
                                         .element(QStringLiteral("ref"), QStringLiteral("CVC_Backup.zip"));
                                 }});
    }

    bool uploaded() const { return !m_app->alerts.isEmpty(); }
};

} // namespace

TEST_F(CloudBackupUploadTest, TheServiceReceivesAnArchiveOfTheNeededFiles)
{
    serveUpload(QStringLiteral("<item><name>pic.jpg</name></item><item><name>ScriptPDF-Day.pdf</name></item>"
                               "<item><name>../../etc/passwd</name></item><item><name>notes.sql</name></item>"));
    ASSERT_TRUE(PlistFile::write(HistoryUtils::pathForAppPrefsPlist(),
                                 QVariantMap{{QStringLiteral("fps"), 25}, {QStringLiteral("cvcToken"), QStringLiteral("secret")}}));
    LogCapture log;
    const QString bom = m_client->userDataBillOfMaterials();
    m_client->sendBOMForUserDataBackupNamed(bom, QStringLiteral("Harbour Lights & Day 12"));
    ASSERT_TRUE(waitFor([this] { return uploaded(); }, 15000));

    const QList<CloudTestRequest> bomRequests = m_service->requestsFor(kBOMService);
    ASSERT_EQ(bomRequests.size(), 1);
    EXPECT_TRUE(bomRequests.first().signatureValid);
    EXPECT_EQ(bomRequests.first().element(QStringLiteral("ref")), QStringLiteral("Harbour Lights &amp; Day 12"));

    const QList<CloudTestRequest> archives = m_service->requestsFor(kArchiveService);
    ASSERT_EQ(archives.size(), 1);
    const CloudTestRequest& upload = archives.first();
    EXPECT_TRUE(upload.signatureValid);
    EXPECT_EQ(upload.element(QStringLiteral("backup_session")), QStringLiteral("B-77"));
    EXPECT_EQ(upload.element(QStringLiteral("name")), QStringLiteral("Harbour Lights &amp; Day 12"));
    EXPECT_EQ(upload.element(QStringLiteral("appinfo")), RERiziv::xmlEscapedString(RERiziv::applicationDescriptionForBackup()));
    EXPECT_FALSE(upload.hasElement(QStringLiteral("group_perms")));
    EXPECT_EQ(upload.fileName, QStringLiteral("CVC_Backup.zip"));
    EXPECT_EQ(archiveNames(upload.fileBytes),
              QStringList({QStringLiteral("userdata.sql"), QStringLiteral("historyUndo.sql"), QStringLiteral("pic.jpg"),
                           QStringLiteral("ScriptPDF-Day.pdf"), QStringLiteral("notes.sql"), QStringLiteral("UndoTrash/x.jpg")}));
    EXPECT_TRUE(log.contains(QStringLiteral("refused needed file name '../../etc/passwd'")));

    EXPECT_EQ(m_app->alerts, QStringList{QStringLiteral("BackupUploadCompleteTitle / BackupUploadCompleteMsg")});
    EXPECT_GT(m_app->prefs()->lastBackupTime(), 0);
    EXPECT_FALSE(QFileInfo::exists(HistoryUtils::pathForDocumentFileNamed(QStringLiteral("CVC_Backup.zip"))));
    // The settings go without the sign-in token, and their token-free copy is not left behind.
    const QString received = TestEnvironment::makeTempFolder(QStringLiteral("settings")) + QStringLiteral("/received.zip");
    writeFile(received, upload.fileBytes);
    const std::optional<QByteArray> settings =
        HistoryUtils::dataForEntryNamedInZipFileAtPath(HistoryUtils::prefsFileNameStr(), received);
    ASSERT_TRUE(settings.has_value());
    EXPECT_FALSE(settings->contains("cvcToken"));
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({QStringLiteral("CVPrefsExport-*")}, QDir::Dirs), QStringList());
    // The script keeps its own name once the archive is made.
    EXPECT_TRUE(QFileInfo::exists(HistoryUtils::documentsPath() + QStringLiteral("/Scripts/Day.pdf")));
    bool compressed = false;
    for (const auto& shown : m_app->progressShown)
        compressed = compressed || shown.title.startsWith(QStringLiteral("Uploading"));
    EXPECT_TRUE(compressed);
}

TEST_F(CloudBackupUploadTest, ANeededListOfNoneSendsTheDatabaseUndoFilesAndSettingsOnly)
{
    serveUpload(QStringLiteral("none"));
    m_client->sendBOMForUserDataBackupNamed(m_client->userDataBillOfMaterials(), QStringLiteral("Day 12"));
    ASSERT_TRUE(waitFor([this] { return uploaded(); }, 15000));
    const QList<CloudTestRequest> archives = m_service->requestsFor(kArchiveService);
    ASSERT_EQ(archives.size(), 1);
    EXPECT_EQ(archiveNames(archives.first().fileBytes),
              QStringList({QStringLiteral("userdata.sql"), QStringLiteral("historyUndo.sql"), QStringLiteral("UndoTrash/x.jpg")}));
}

TEST_F(CloudBackupUploadTest, AFailedUploadStillRemovesTheArchive)
{
    serveUpload(QStringLiteral("none"));
    m_service->failNext(kArchiveService, 1107, QStringLiteral("try again"));
    m_client->sendBOMForUserDataBackupNamed(QString(), QStringLiteral("Day 12"));
    ASSERT_TRUE(waitFor([this] { return uploaded(); }, 15000));
    EXPECT_EQ(m_app->alerts, QStringList{QStringLiteral("UploadErrorTitle / UploadErrorTryAgainMsg")});
    EXPECT_FALSE(QFileInfo::exists(HistoryUtils::pathForDocumentFileNamed(QStringLiteral("CVC_Backup.zip"))));
}

TEST_F(CloudBackupUploadTest, AnArchiveOfNothingOnlyClosesTheProgress)
{
    bool completed = false;
    m_client->setOnZipFilesCompleted([&completed] { completed = true; });
    const int closedBefore = m_app->progressClosed;
    const QString archive = HistoryUtils::pathForDocumentFileNamed(QStringLiteral("nothing.zip"));
    m_client->createZipFileAtPathWithPasswordForPathsInArray(archive, QString(),
                                                            {HistoryUtils::documentsPath() + QStringLiteral("/missing.pdf")});
    m_client->createZipFileAtPathWithPasswordForPathsInArray(archive, QString(), {});
    m_client->waitForZipWorker();
    QTest::qWait(20);
    EXPECT_FALSE(completed);
    EXPECT_EQ(m_app->progressClosed, closedBefore + 2);
    EXPECT_FALSE(QFileInfo::exists(archive));
}

TEST_F(CloudBackupUploadTest, NamesOfTheNeededListAndTheDefaultTitle)
{
    struct PathCase {
        const char* name;
        QString expected;
    };
    const QString documents = HistoryUtils::documentsPath();
    const QString support = HistoryUtils::appSupportPath();
    for (const PathCase& row : {PathCase{"ScriptPDF-Day.pdf", documents + QStringLiteral("/Scripts/ScriptPDF-Day.pdf")},
                                PathCase{"pic.jpg", documents + QStringLiteral("/pic.jpg")},
                                PathCase{"ws-cv-1.sql", support + QStringLiteral("/ws-cv-1.sql")},
                                PathCase{"myLogoGraphic", support + QStringLiteral("/myLogoGraphic")},
                                PathCase{"CompanyLogo", support + QStringLiteral("/CompanyLogo")},
                                PathCase{"../x.sql", QString()}, PathCase{"a/b.jpg", QString()}, PathCase{"..", QString()}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RERiziv::pathForNeededBackupFileNamed(QString::fromUtf8(row.name)), row.expected);
    }

    const QDateTime at(QDate(2024, 3, 14), QTime(19, 42));
    struct TitleCase {
        const char* name;
        QStringList projects;
        QString expected;
    };
    const TitleCase titles[] = {
        {"no projects", {}, QStringLiteral("2024/03/14, 07:42 PM")},
        {"accents and quotes", {QStringLiteral("Café “Noir”"), QStringLiteral("\"Zoë's\"")},
         QStringLiteral("2024/03/14, 07:42 PM - Cafe 'Noir', 'Zoe's'")},
        {"cut after 63", {QString(80, QLatin1Char('x'))},
         QStringLiteral("2024/03/14, 07:42 PM - ") + QString(63 - 23, QLatin1Char('x')) + QChar(0x2026)},
    };
    for (const TitleCase& row : titles) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RERiziv::defaultTitleForBackupAt(at, row.projects), row.expected);
    }
    EXPECT_EQ(RERiziv::dataStrToHashForBOMstr(QStringLiteral("<item><name>a</name><size>1</size><date>d</date></item>\n")),
              QStringLiteral("a1d"));
}

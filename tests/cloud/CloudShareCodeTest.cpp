// Project data shared under a share code, against the test service: the
// request (form check, signing, capitals), the service's refusals, the
// archive's tests, and the unpacking that keeps only the shared database
// and hands its path to the action receiver.

#include "CloudClientFixture.h"

#include "CloudTestArchives.h"
#include "HistoryUtilsFiles.h"
#include "HistoryUtilsZip.h"
#include "LocalizedStrings.h"
#include "TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kService = QStringLiteral("MemberShare/get/");
// Stands for the shared-project database; the client never opens it.
const QByteArray kDatabaseBytes = QByteArrayLiteral("SQLite format 3\0 shared productions of the test");

QString md5(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An archive of the named top-level items, each a file with its bytes, or,
// for a name with a "/", a folder holding the file.
QByteArray zipOf(const QList<std::pair<QString, QByteArray>>& items)
{
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("zip"));
    QStringList tops;
    for (const auto& [name, bytes] : items) {
        EXPECT_TRUE(writeFile(folder + QLatin1Char('/') + name, bytes));
        const QString top = folder + QLatin1Char('/') + name.section(QLatin1Char('/'), 0, 0);
        if (!tops.contains(top))
            tops << top;
    }
    const QString zip = folder + QStringLiteral(".zip");
    EXPECT_TRUE(HistoryUtils::createZipFileAtPathWithFilePathsInArrayWithPassword(zip, tops, QString()));
    return contents(zip);
}

class CloudShareCodeTest : public CloudClientTest
{
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        QDir(RERiziv::cloudDataFolderPath()).removeRecursively();
        m_token = m_service->issueToken(QStringLiteral("ann@example.com"));
        m_client->saveCVCtoken(m_token);
    }

    // The service answers every code with this shared data set.
    void shareArchive(const QByteArray& archive, const QString& mimeType = QStringLiteral("application/zip"),
                      const QString& recordType = QStringLiteral("application/zip"), const QString& checksum = QString())
    {
        const QString url = m_service->addFile(QStringLiteral("share%1.zip").arg(++m_served), {archive, mimeType});
        const QString digest = checksum.isNull() ? md5(archive) : checksum;
        m_service->addOperation({kService, CloudTestService::TokenRule::Required,
                                 [url, digest, recordType](const CloudTestRequest& request, CloudTestService&) {
                                     const QString data = QStringLiteral(
                                         "<url>%1</url><code>%2</code><owner_id> 42 </owner_id>"
                                         "<owner_name>Mara &amp; Co</owner_name><name>Harbour Lights</name>"
                                         "<filesize>100</filesize><creation_date>2026-12-15</creation_date>"
                                         "<file_checksum>%3</file_checksum><mime_type>%4</mime_type>")
                                         .arg(url, request.element(QStringLiteral("code")), digest, recordType);
                                     return CloudTestReply::success(kService).element(QStringLiteral("membershare"), data);
                                 },
                                 // Codes are signed as typed; the tests type capitals unless they say otherwise.
                                 m_keyData});
    }

    // Runs until the receiver is handed a database or the user is told something.
    bool runToTheEnd()
    {
        return waitFor([this] {
            return !m_actions.actions.isEmpty() || (!m_app->alerts.isEmpty() && m_app->clock().pendingCount() == 0);
        });
    }

    QString handedPath() const
    {
        for (const auto& [name, object] : m_actions.actions) {
            if (name == QLatin1String("importCloudDataFromFileAtPath"))
                return object.toString();
        }
        return QString();
    }

    QString m_token;
    int m_served = 0;
    std::function<QString(const CloudTestRequest&)> m_keyData;
};

} // namespace

TEST(ShareCodeFormTest, OnlyLettersDigitsAndInnerHyphensUpTo31Characters)
{
    const struct {
        const char* code;
        bool wellFormed;
    } rows[] = {
        {"K7QM2X", true},
        {"k7qm2x", true},
        {"AB12-CD34", true},
        {"A", true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", true},   // 31
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", false}, // 32
        {"", false},
        {" K7QM2X", false},
        {"K7 QM2X", false},
        {"-K7QM2X", false},
        {"K7QM2X-", false},
        {"K7QM<2X", false},
        {"K7QM2X'--", false},
        {"../K7QM2X", false},
        {"K7QM2\u00C9", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(RERiziv::isWellFormedShareCode(QString::fromUtf8(row.code)), row.wellFormed);
    }
}

TEST_F(CloudShareCodeTest, SharedDataIsDownloadedUnpackedAndHandedOn)
{
    const QByteArray archive = zipOf({{QStringLiteral("sharedData.sql"), kDatabaseBytes},
                                      {QStringLiteral("ScriptPDF-Pilot.pdf"), QByteArrayLiteral("%PDF-1.4")}});
    shareArchive(archive);
    m_client->downloadSharedDataForCode(QStringLiteral("K7QM2X"));
    ASSERT_TRUE(runToTheEnd());

    EXPECT_TRUE(m_app->alerts.isEmpty()) << m_app->alerts.join(QLatin1Char('\n')).toStdString();
    const QString unpacked = RERiziv::sharedDataUnpackFolderPath();
    EXPECT_EQ(handedPath(), QDir(unpacked).filePath(QStringLiteral("sharedData.sql")));
    EXPECT_EQ(contents(handedPath()), kDatabaseBytes);
    EXPECT_EQ(QDir(unpacked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("sharedData.sql")});
    EXPECT_EQ(contents(QDir(RERiziv::cloudDataFolderPath()).filePath(QStringLiteral("SharedDataDL.zip"))), archive);

    const QVariantMap record = m_client->shareDataDownloadDict();
    EXPECT_EQ(record.value(QStringLiteral("code")).toString(), QStringLiteral("K7QM2X"));
    EXPECT_EQ(record.value(QStringLiteral("owner_id")).toString(), QStringLiteral("42"));
    EXPECT_EQ(record.value(QStringLiteral("owner_name")).toString(), QStringLiteral("Mara & Co"));
    EXPECT_EQ(record.value(QStringLiteral("file")).toString(), QStringLiteral("sharedDataDL.zip"));
    EXPECT_TRUE(m_client->shareDataDownloadURL().isEmpty());
    ASSERT_FALSE(m_app->progressShown.isEmpty());
    EXPECT_GE(m_app->progressClosed, 1);
}

// The code is signed as typed and sent in capitals.
TEST_F(CloudShareCodeTest, ALowerCaseCodeIsSignedAsTypedAndSentInCapitals)
{
    m_keyData = [](const CloudTestRequest& request) { return request.element(QStringLiteral("code")).toLower(); };
    shareArchive(zipOf({{QStringLiteral("sharedData.sql"), kDatabaseBytes}}));
    m_client->downloadSharedDataForCode(QStringLiteral("k7qm2x"));
    ASSERT_TRUE(runToTheEnd());
    const QList<CloudTestRequest> requests = m_service->requestsFor(kService);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().element(QStringLiteral("code")), QStringLiteral("K7QM2X"));
    EXPECT_TRUE(requests.first().signatureValid);
    EXPECT_FALSE(handedPath().isEmpty());
}

TEST_F(CloudShareCodeTest, ACodeOfAnotherFormIsRefusedBeforeAnythingIsSent)
{
    shareArchive(zipOf({{QStringLiteral("sharedData.sql"), kDatabaseBytes}}));
    for (const QString& code : {QStringLiteral("K7QM2X</code><owner>x"), QStringLiteral("K7 QM2X")}) {
        SCOPED_TRACE(code.toStdString());
        m_app->alerts.clear();
        m_client->downloadSharedDataForCode(code);
        m_app->clock().runUntilIdle();
        EXPECT_EQ(m_app->alerts, QStringList{QStringLiteral("ShareCodeInvalidTitle / ShareCodeInvalidMsg")});
    }
    m_client->downloadSharedDataForCode(QString());
    m_app->clock().runUntilIdle();
    EXPECT_EQ(m_app->alerts.size(), 1) << "an empty code does nothing";
    EXPECT_TRUE(m_service->requests().isEmpty());
}

// A wrong or expired code: the service's own words, and nothing downloaded.
TEST_F(CloudShareCodeTest, TheServiceRefusingACodeIsShownAsItSaysIt)
{
    const struct {
        const char* name;
        qint64 errorNumber;
        QString message;
        QString alert;
    } rows[] = {
        {"wrong code", 1301, QStringLiteral("No shared data was found for this code."),
         QStringLiteral("Error: No shared data was found for this code.")},
        {"expired code", 1302, QStringLiteral("This share code has expired."),
         QStringLiteral("Error: This share code has expired.")},
        {"no words", 1303, QString(), QStringLiteral("Error: ") + NSLocalizedString(QStringLiteral("UnknownErrorMsg"))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_app->alerts.clear();
        m_service->setReply(kService, CloudTestReply::failure(kService, row.errorNumber, row.message));
        m_client->downloadSharedDataForCode(QStringLiteral("K7QM2X"));
        ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }));
        m_app->clock().runUntilIdle();
        EXPECT_EQ(m_app->alerts, QStringList{row.alert});
        EXPECT_TRUE(m_actions.actions.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(QDir(RERiziv::cloudDataFolderPath()).filePath(QStringLiteral("SharedDataDL.zip"))));
        EXPECT_FALSE(QFileInfo::exists(RERiziv::sharedDataUnpackFolderPath()));
    }
}

TEST_F(CloudShareCodeTest, ASuccessWithoutAnArchiveAddressIsAnUnknownError)
{
    m_service->setReply(kService, CloudTestReply::success(kService).element(QStringLiteral("membershare"),
                                                                              QStringLiteral("<code>K7QM2X</code><url></url>")));
    m_client->downloadSharedDataForCode(QStringLiteral("K7QM2X"));
    ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }));
    EXPECT_EQ(m_app->alerts, QStringList{QStringLiteral("Error: ") + NSLocalizedString(QStringLiteral("UnknownErrorMsg"))});
    EXPECT_EQ(m_service->fileRequestCount(QStringLiteral("share1.zip")), 0);
}

// The record's type is compared in lower case, "application/zip" when it
// names none; the digest must match exactly.
TEST_F(CloudShareCodeTest, TheArchiveMustHaveTheRecordsTypeAndDigest)
{
    const QByteArray archive = zipOf({{QStringLiteral("sharedData.sql"), kDatabaseBytes}});
    const struct {
        const char* name;
        QString served;
        QString recorded;
        QString checksum;
        bool accepted;
    } rows[] = {
        {"type in capitals", QStringLiteral("application/zip"), QStringLiteral("Application/ZIP"), QString(), true},
        {"no type recorded", QStringLiteral("application/zip"), QString(), QString(), true},
        {"other type", QStringLiteral("application/octet-stream"), QStringLiteral("application/zip"), QString(), false},
        {"other digest", QStringLiteral("application/zip"), QStringLiteral("application/zip"), md5("other"), false},
        {"digest in capitals", QStringLiteral("application/zip"), QStringLiteral("application/zip"),
         md5(archive).toUpper(), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_app->alerts.clear();
        m_actions.actions.clear();
        shareArchive(archive, row.served, row.recorded, row.checksum);
        m_client->downloadSharedDataForCode(QStringLiteral("K7QM2X"));
        ASSERT_TRUE(runToTheEnd());
        if (row.accepted) {
            EXPECT_TRUE(m_app->alerts.isEmpty());
            EXPECT_FALSE(handedPath().isEmpty());
        } else {
            EXPECT_EQ(m_app->alerts, QStringList{QStringLiteral("DownloadingError / DownloadedDataCorruptedError")});
            EXPECT_TRUE(m_actions.actions.isEmpty());
        }
    }
}

// Archives that are not what a share gives: told why, and no unpacked
// files are left for an import to find.
TEST_F(CloudShareCodeTest, MalformedArchivesAreRefusedWithTheirReason)
{
    const struct {
        const char* name;
        QByteArray archive;
        QString alert;
    } rows[] = {
        {"not a zip archive", QByteArrayLiteral("PK\x03\x04 this is not an archive at all"),
         NSLocalizedString(QStringLiteral("DataShareErrorCannotUnzip"))},
        {"database inside a folder", zipOf({{QStringLiteral("Share/sharedData.sql"), kDatabaseBytes}}),
         NSLocalizedString(QStringLiteral("DataShareErrorMissingFiles"))},
        {"no database", zipOf({{QStringLiteral("notes.txt"), QByteArrayLiteral("nothing here")}}),
         NSLocalizedString(QStringLiteral("DataShareErrorMissingFiles"))},
        {"a database of 3 GiB, more than any log",
         CloudTestArchives::withClaimedEntrySize(zipOf({{QStringLiteral("sharedData.sql"), kDatabaseBytes}}), quint32(3) << 30),
         NSLocalizedString(QStringLiteral("DataShareErrorTooLarge"))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_app->alerts.clear();
        shareArchive(row.archive);
        m_client->downloadSharedDataForCode(QStringLiteral("K7QM2X"));
        ASSERT_TRUE(runToTheEnd());
        ASSERT_EQ(m_app->alerts.size(), 1);
        EXPECT_TRUE(m_app->alerts.first().startsWith(QStringLiteral("Error: ") + row.alert))
            << m_app->alerts.first().toStdString();
        EXPECT_TRUE(m_actions.actions.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(RERiziv::sharedDataUnpackFolderPath()));
    }
}

// A second share replaces the first archive and unpacks into a new folder.
TEST_F(CloudShareCodeTest, ASecondShareStartsFromNothing)
{
    shareArchive(zipOf({{QStringLiteral("sharedData.sql"), kDatabaseBytes}}));
    m_client->downloadSharedDataForCode(QStringLiteral("K7QM2X"));
    ASSERT_TRUE(runToTheEnd());
    ASSERT_TRUE(writeFile(QDir(RERiziv::sharedDataUnpackFolderPath()).filePath(QStringLiteral("left-over.txt")), "x"));

    m_actions.actions.clear();
    const QByteArray second = QByteArrayLiteral("SQLite format 3\0 the second share");
    const QByteArray archive = zipOf({{QStringLiteral("sharedData.sql"), second}});
    shareArchive(archive);
    m_client->downloadSharedDataForCode(QStringLiteral("ZX9-QP4"));
    ASSERT_TRUE(runToTheEnd());
    EXPECT_EQ(contents(handedPath()), second);
    EXPECT_EQ(QDir(RERiziv::sharedDataUnpackFolderPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("sharedData.sql")});
    EXPECT_EQ(contents(QDir(RERiziv::cloudDataFolderPath()).filePath(QStringLiteral("SharedDataDL.zip"))), archive);
}

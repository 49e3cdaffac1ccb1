// Requests and replies over HTTP with the test service: the round trip,
// token errors, answers that cannot be read, no network, overlapping
// requests, and the multipart upload byte for byte.

#include "CloudClientFixture.h"

#include "LocalizedStrings.h"
#include "TestEnvironment.h"
#include "VividodiPrefs.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

#include <optional>

#include <gtest/gtest.h>

namespace {

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

TEST_F(CloudClientTest, SignedRequestReachesItsHandlerWithTheServicesReply)
{
    recordHandlers({QStringLiteral("userGroupsListResponse"), QStringLiteral("loginTokenError")});
    const QString token = m_service->issueToken(QStringLiteral("user@example.com"));
    m_client->saveCVCtoken(token);
    EXPECT_TRUE(m_app->prefs()->cvcHasLoggedIn());
    m_service->addOperation({QStringLiteral("listGroups/"), CloudTestService::TokenRule::Required,
                             [](const CloudTestRequest&, CloudTestService&) {
                                 return CloudTestReply::success(QStringLiteral("listGroups/"))
                                     .element(QStringLiteral("groups"), QStringLiteral("<group><name>Crew &amp; Cast</name></group>"))
                                     .element(QStringLiteral("exp"), QStringLiteral("3600"));
                             }});
    m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr({}, {}, {}, QStringLiteral("listGroups/"), {});
    ASSERT_TRUE(waitFor([this] { return !m_events.isEmpty(); }));
    EXPECT_EQ(m_events, QStringList{QStringLiteral("handler userGroupsListResponse")});
    EXPECT_EQ(m_replies.first().element(QStringLiteral("groups")), QStringLiteral("<group><name>Crew &amp; Cast</name></group>"));
    EXPECT_DOUBLE_EQ(m_app->prefs()->cvcTokenExpirationTime(), kTestRequestTime + 3600);
    EXPECT_TRUE(m_service->requests().first().signatureValid);
}

TEST_F(CloudClientTest, RejectedTokenIsATokenError)
{
    recordHandlers({QStringLiteral("userGroupsListResponse"), QStringLiteral("loginTokenError")});
    const QString token = m_service->issueToken(QStringLiteral("user@example.com"));
    m_client->saveCVCtoken(token);
    m_service->revokeToken(token);
    m_service->setReply(QStringLiteral("listGroups/"), CloudTestReply::success(QStringLiteral("listGroups/")));
    m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr({}, {}, {}, QStringLiteral("listGroups/"), {});
    ASSERT_TRUE(waitFor([this] { return !m_events.isEmpty(); }));
    EXPECT_EQ(m_events, QStringList{QStringLiteral("handler loginTokenError")});
    EXPECT_EQ(m_replies.first().errorNumber(), 1100);
}

// However the backups list request ends without its list, the progress sheet
// it opened (which has no cancel button) closes and the user is told once;
// a spoiled answer spoils only that request.
TEST_F(CloudClientTest, ABackupsListEndingWithoutItsListClosesItsProgressWithOneAlert)
{
    const QString service = QStringLiteral("UserDataRestore/list/");
    const CloudTestReply list = CloudTestReply::success(service).element(QStringLiteral("totalResults"), QStringLiteral("0"));
    m_client->saveCVCtoken(m_service->issueToken(QStringLiteral("user@example.com")));
    ASSERT_TRUE(m_client->startComms());
    m_client->vellServer()->setDeadlines({2000, 2000});

    CloudTestService::File oversized;
    oversized.bytes = QByteArrayLiteral("<cvc>\n<method>UserDataRestore/list/</method>\n<status>SUCCESS</status>\n<backup_data>");
    oversized.mimeType = QStringLiteral("application/xml");
    oversized.padTo = qint64(1) << 30;
    oversized.statesLength = false;
    CloudTestService::File trickling = oversized;
    trickling.padTo = 100000;
    trickling.pieceBytes = 1;
    trickling.pauseMs = 50;

    const struct {
        const char* name;
        CloudTestReply reply;
        CloudTestService::Fault fault;
        std::optional<CloudTestService::File> raw;
        QString alert;
    } cases[] = {
        {"bad signature", list, CloudTestService::Fault::BadSignature, {},
         "Error: The cloud service's reply could not be verified."},
        {"a status neither success nor failure", CloudTestReply::withStatus(service, QStringLiteral("PENDING")),
         CloudTestService::Fault::None, {}, "Error: The cloud service did not complete the request."},
        {"error 1117", CloudTestReply::failure(service, 1117), CloudTestService::Fault::None, {},
         "Error: The cloud service did not complete the request."},
        {"a reply over its cap", list, CloudTestService::Fault::None, oversized,
         "Error: The cloud service's answer is larger than the 4 MB allowed."},
        {"a reply that trickles past its deadline", list, CloudTestService::Fault::None, trickling,
         "Error: The cloud service took longer than 2 s to answer."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        m_app->alerts.clear();
        m_app->progressShown.clear();
        m_app->progressClosed = 0;
        m_actions.actions.clear();
        m_service->setReply(service, row.reply);
        m_service->setFault(service, row.fault);
        if (row.raw)
            m_service->setRawReply(service, *row.raw);
        else
            m_service->removeRawReply(service);
        m_client->userDataBackupsListOfType(QString());
        ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }, 10000));
        QTest::qWait(50);
        m_app->clock().runUntilIdle();

        ASSERT_FALSE(m_app->progressShown.isEmpty());
        EXPECT_EQ(m_app->progressShown.first().title, NSLocalizedString(QStringLiteral("RequestingBackupsList")));
        EXPECT_EQ(m_app->progressShown.size(), 1);
        EXPECT_EQ(m_app->progressClosed, 1);
        EXPECT_EQ(m_app->alerts, QStringList{row.alert});
        EXPECT_TRUE(m_actions.actions.isEmpty()) << m_actions.names().join(QLatin1Char(' ')).toStdString();
    }
    // The 1 GiB reply went no further than its cap and what the connection
    // held under way (on loopback the kernel's buffers take tens of MiB).
    EXPECT_LT(m_service->bytesServed(service), VellServerSession::kMaxReplyBytes + (qint64(64) << 20));

    // The next list is answered properly.
    m_service->removeRawReply(service);
    m_app->alerts.clear();
    m_client->userDataBackupsListOfType(QString());
    ASSERT_TRUE(waitFor([this] { return m_actions.names().contains(QStringLiteral("showUserDataBackupsList")); }));
    EXPECT_TRUE(m_app->alerts.isEmpty());
}

// A request carries the session token: the service may send it on to its
// own address only, and nothing of it reaches another.
TEST_F(CloudClientTest, ARequestFollowsARedirectOnlyToItsOwnAddress)
{
    CloudTestService elsewhere(kTestAPIKey, QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(elsewhere.baseURL().startsWith(QLatin1String("http://127.0.0.2:")));
    elsewhere.setReply(QStringLiteral("listGroups/"), CloudTestReply::success(QStringLiteral("listGroups/")),
                       CloudTestService::TokenRule::None);
    recordHandlers({QStringLiteral("userGroupsListResponse")});
    const QString token = m_service->issueToken(QStringLiteral("user@example.com"));
    m_client->saveCVCtoken(token);
    m_service->setReply(QStringLiteral("listGroups/moved/"), CloudTestReply::success(QStringLiteral("listGroups/")));

    const struct {
        const char* name;
        int status;
        QString location;
        bool followed;
    } cases[] = {
        {"307 to its own address", 307, m_service->endpointURL(QStringLiteral("listGroups/moved/")), true},
        {"308 to its own address", 308, m_service->endpointURL(QStringLiteral("listGroups/moved/")), true},
        {"307 to another loopback address", 307, elsewhere.endpointURL(QStringLiteral("listGroups/")), false},
        {"308 to another loopback address", 308, elsewhere.endpointURL(QStringLiteral("listGroups/")), false},
        {"307 to its host on another port", 307, elsewhere.endpointURL(QStringLiteral("listGroups/")).replace(
                                                     QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1")), false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        m_events.clear();
        m_app->alerts.clear();
        m_app->progressClosed = 0;
        CloudTestService::File redirect;
        redirect.status = row.status;
        redirect.location = row.location;
        m_service->setRawReply(QStringLiteral("listGroups/"), redirect);
        m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr({}, {}, {}, QStringLiteral("listGroups/"), {});
        ASSERT_TRUE(waitFor([this] { return !m_events.isEmpty() || !m_app->alerts.isEmpty(); }));
        if (row.followed) {
            EXPECT_EQ(m_events, QStringList{QStringLiteral("handler userGroupsListResponse")});
            const CloudTestRequest moved = m_service->requestsFor(QStringLiteral("listGroups/moved/")).last();
            EXPECT_TRUE(moved.signatureValid) << "the body went along";
            EXPECT_EQ(moved.element(QStringLiteral("session_token")), token);
            EXPECT_TRUE(m_app->alerts.isEmpty());
        } else {
            EXPECT_TRUE(m_events.isEmpty());
            ASSERT_EQ(m_app->alerts.size(), 1);
            EXPECT_TRUE(m_app->alerts.first().startsWith(QLatin1String("Error: "))) << m_app->alerts.first().toStdString();
            EXPECT_EQ(m_app->progressClosed, 1);
        }
    }
    QTest::qWait(100);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

// An answer that is empty or cannot be read as a reply ends the progress
// and tells the user, instead of leaving a progress sheet that never closes.
TEST_F(CloudClientTest, UnreadableAnswersEndTheProgressAndShowAnError)
{
    using Fault = CloudTestService::Fault;
    const struct {
        const char* name;
        Fault fault;
    } cases[] = {{"empty body", Fault::EmptyBody}, {"error page", Fault::NotXML}, {"no cvc element", Fault::NoCvcElement}};
    m_service->setReply(QStringLiteral("listGroups/"), CloudTestReply::success(QStringLiteral("listGroups/")),
                        CloudTestService::TokenRule::None);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        m_app->alerts.clear();
        m_app->progressClosed = 0;
        m_service->setFault(QStringLiteral("listGroups/"), row.fault);
        m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr({}, {}, {}, QStringLiteral("listGroups/"), {});
        ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }));
        EXPECT_TRUE(m_app->alerts.first().startsWith(QLatin1String("Error: "))) << m_app->alerts.first().toStdString();
        EXPECT_EQ(m_app->progressClosed, 1);
    }
}

TEST_F(CloudClientTest, WithoutNetworkNothingIsSentAndNobodyIsTold)
{
    m_app->setNetworkStatus(0);
    m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr({}, {}, {}, QStringLiteral("listGroups/"), {});
    m_client->downloadFileWithURLMessageStr(m_service->fileURL(QStringLiteral("x.zip")), QStringLiteral("Downloading"));
    m_app->clock().runUntilIdle();
    QTest::qWait(50);
    EXPECT_TRUE(m_service->requests().isEmpty());
    EXPECT_EQ(m_service->fileRequestCount(QStringLiteral("x.zip")), 0);
    EXPECT_TRUE(m_app->alerts.isEmpty());
    EXPECT_TRUE(m_app->progressShown.isEmpty());
    EXPECT_EQ(m_client->vellServer(), nullptr);
}

// The second request answers first; each reply still reaches the dispatcher
// whole, so overlapping requests never mix their bodies.
TEST_F(CloudClientTest, OverlappingRequestsKeepTheirOwnReplies)
{
    recordHandlers({QStringLiteral("userGroupsListResponse"), QStringLiteral("deleteUserGroupResponse")});
    m_service->setReply(QStringLiteral("listGroups/"), CloudTestReply::success(QStringLiteral("listGroups/")),
                        CloudTestService::TokenRule::None);
    m_service->setReply(QStringLiteral("deleteGroup/"), CloudTestReply::success(QStringLiteral("deleteGroup/")),
                        CloudTestService::TokenRule::None);
    m_service->setDelayMs(QStringLiteral("listGroups/"), 300);
    m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr({}, {}, {}, QStringLiteral("listGroups/"), {});
    m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr(QStringLiteral("7"), QStringLiteral("<groupID>7</groupID>\n"),
                                                                   {}, QStringLiteral("deleteGroup/"), {});
    ASSERT_TRUE(waitFor([this] { return m_events.size() == 2; }));
    EXPECT_EQ(m_events, (QStringList{QStringLiteral("handler deleteUserGroupResponse"),
                                     QStringLiteral("handler userGroupsListResponse")}));
    EXPECT_EQ(m_client->currentServiceStr(), QStringLiteral("deleteGroup/"));
}

TEST_F(CloudClientTest, SignInAndSignOutAreNotRememberedAsTheCurrentService)
{
    m_client->setCurrentServiceStr(QStringLiteral("listGroups/"));
    m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr({}, {}, QStringLiteral("/x"), QStringLiteral("SignIn/"), {});
    m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr({}, {}, {}, QStringLiteral("SignOut/"), QStringLiteral("r"));
    EXPECT_EQ(m_client->currentServiceStr(), QStringLiteral("listGroups/"));
    m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr({}, {}, QStringLiteral("/tmp/a.zip"),
                                                                   QStringLiteral("Utility/RepairDatabase/"), {});
    EXPECT_EQ(m_client->currentServiceStr(), QStringLiteral("Utility/RepairDatabase/"));
    EXPECT_EQ(m_client->currentServiceFilePathStr(), QStringLiteral("/tmp/a.zip"));
}

// The multipart body as the service receives it, written out by hand.
TEST_F(CloudClientTest, MultipartUploadBodyIsExact)
{
    recordHandlers({QStringLiteral("uploadUserDataForRepairResponse")});
    m_service->setReply(QStringLiteral("Utility/RepairDatabase/"),
                        CloudTestReply::success(QStringLiteral("Utility/RepairDatabase/")), CloudTestService::TokenRule::None);
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("upload"));
    const QByteArray zipBytes("PK\x03\x04 archive\r\n--not a boundary\x00\xff", 36);
    const QString path = writeFile(folder, QStringLiteral("userdata.zip"), zipBytes);
    m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr(
        QString(), QString(), path, QStringLiteral("Utility/RepairDatabase/"), QStringLiteral("uploadUserDataForRepair"));
    ASSERT_TRUE(waitFor([this] { return !m_events.isEmpty(); }));

    const RERiziv::Envelope envelope = RERiziv::envelopeForRequest(
        {}, {}, QStringLiteral("uploadUserDataForRepair"), QStringLiteral("Utility/RepairDatabase/"), {},
        kTestRequestTimeText, kTestAPIKey, true);
    const QByteArray expected = QByteArray("\r\n------WebKitFormBoundarycC4YiaUFwM44F6rT\r\n"
                                           "Content-Disposition: application/x-www-form-urlencoded; name=\"cvcAPIData\"\r\n\r\n")
        + envelope.envelope.toUtf8()
        + "\r\n------WebKitFormBoundarycC4YiaUFwM44F6rT\r\n"
          "Content-Disposition: form-data; name=\"attachment\"; filename=\"userdata.zip\"\r\n"
          "Content-Type: application/zip\r\n\r\n"
        + zipBytes + "\r\n------WebKitFormBoundarycC4YiaUFwM44F6rT--\r\n";
    const CloudTestRequest request = m_service->requests().first();
    EXPECT_EQ(request.rawBody, expected);
    EXPECT_EQ(request.contentType, QStringLiteral("multipart/form-data; boundary=----WebKitFormBoundarycC4YiaUFwM44F6rT"));
    EXPECT_TRUE(request.signatureValid);
    EXPECT_EQ(request.fileBytes, zipBytes);
    EXPECT_EQ(m_client->vellServer()->uploadTempFilePath(), QString()) << "the temporary body is removed";
}

TEST_F(CloudClientTest, UploadOfAnEmptyFileStillFramesEveryPart)
{
    m_service->setReply(QStringLiteral("Workspaces/upload/file/"),
                        CloudTestReply::success(QStringLiteral("Workspaces/upload/file/")), CloudTestService::TokenRule::None);
    const QString path = writeFile(TestEnvironment::makeTempFolder(QStringLiteral("upload")), QStringLiteral("ws.sql"), {});
    m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr(QStringLiteral("ws.sql"), QStringLiteral("<file>ws.sql</file>\n"),
                                                                   path, QStringLiteral("Workspaces/upload/file/"), {});
    ASSERT_TRUE(m_service->waitForRequestCount(1));
    const CloudTestRequest request = m_service->requests().first();
    EXPECT_TRUE(request.rawBody.contains("filename=\"ws.sql\"\r\nContent-Type: application/x-sqlite3\r\n\r\n"
                                         "\r\n------WebKitFormBoundarycC4YiaUFwM44F6rT--\r\n"));
    EXPECT_TRUE(request.signatureValid);
}

TEST_F(CloudClientTest, UploadOfAMissingFileSendsNothingAndSaysSo)
{
    m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr({}, {}, QStringLiteral("/nonexistent/userdata.zip"),
                                                                   QStringLiteral("Utility/RepairDatabase/"), {});
    ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }));
    EXPECT_TRUE(m_service->requests().isEmpty());
    EXPECT_TRUE(m_app->alerts.first().startsWith(QLatin1String("Error: ")));
}

TEST_F(CloudClientTest, TransferFailureAlerts)
{
    // A port on this machine that nobody listens on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString closedBase = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    m_app->prefs()->setStringForKey(closedBase, CloudServiceSettings::baseURLOverrideKey());

    m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr({}, {}, {}, QStringLiteral("UserDataRestore/list/"), {});
    ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }));
    EXPECT_TRUE(m_app->alerts.first().startsWith(QLatin1String("Error: "))) << m_app->alerts.first().toStdString();
    EXPECT_EQ(m_app->progressClosed, 1);

    // While a backup archive is being sent, the alert names its size.
    m_app->alerts.clear();
    m_client->setCurrentServiceStr(QStringLiteral("UserDataBackup/archive/"));
    m_client->setSizeOfLastUploadedZip(1572864);
    m_client->sessionFailedWithError(nullptr, {QStringLiteral("The network connection was lost.")});
    EXPECT_EQ(m_app->alerts, QStringList{QStringLiteral("1.5 MB %1: %2\n\n(The network connection was lost.)")
                                             .arg(NSLocalizedString(QStringLiteral("BackupMaybeTooLargeTitle")),
                                                  NSLocalizedString(QStringLiteral("BackupMaybeTooLargeMsg")))});
    EXPECT_EQ(m_client->currentServiceStr(), QStringLiteral("UserDataBackup/archive/")) << "the remembered service stays";
}

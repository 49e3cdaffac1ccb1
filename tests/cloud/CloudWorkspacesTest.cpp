// Workspace sharing and the repair exchange against the test service: the
// download queue of several workspace files into the data folder and the
// registry, the list and share-code replies, uploads, share-code deletion,
// and the repair upload with the download of the repaired archive.

#include "CloudClientFixture.h"

#include "DatabaseFixtures.h"
#include "HistoryUtilsFiles.h"
#include "HistoryUtilsZip.h"
#include "LocalizedStrings.h"
// Also shows QString values readably in failure messages.
#include "ScopedZoneAndLocale.h"
#include "TestEnvironment.h"
#include "VellDAO.h"
#include "VividodiPrefs.h"
#include "Workspaces.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The identifiers rise from A to C, so rows ordered by uuid come out in that order and can be
// compared with fixed lists.
const QString kFileA = QStringLiteral("ws-cv-0A0A0A0A-0000-4000-8000-00000000000A.sql");
const QString kFileB = QStringLiteral("ws-cv-0B0B0B0B-0000-4000-8000-00000000000B.sql");
const QString kFileC = QStringLiteral("ws-cv-0C0C0C0C-0000-4000-8000-00000000000C.sql");
const QString kSqliteType = QStringLiteral("application/x-sqlite3");

// A small workspace file: its own `workspace` table, as the registry writes
// the share code into it.
QByteArray workspaceFileBytes(const QString& name)
{
    const QString path = TestEnvironment::makeTempFolder(QStringLiteral("ws")) + QLatin1Char('/') + name;
    // The table is left without rows and holds nothing that depends on time or folder. The upload
    // test relies on this: it calls the function a second time and expects the same bytes.
    DatabaseFixtures::makeDatabase(path,
                                   "CREATE TABLE workspace (pk integer PRIMARY KEY AUTOINCREMENT, createDate double, "
                                   "uuid varchar(37), name varchar(63), source varchar(31), cvcShareCode varchar(31), "
                                   "creatorName varchar(63));");
    QFile file(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QString md5(const QByteArray& bytes)
{
    // Lower-case hex, as the list replies carry it in their checksum element. It has to be
    // computed from the very bytes handed to addFile.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString listItem(const QList<std::pair<QString, QString>>& elements)
{
    QString text = QStringLiteral("<item>");
    // Values go in unescaped, so a caller writes an ampersand in its escaped form. Passing tag and
    // value in one arg call fills both places of the tag and leaves any percent sign inside the
    // value alone.
    for (const auto& [tag, value] : elements)
        text += QStringLiteral("<%1>%2</%1>").arg(tag, value);
    return text + QStringLiteral("</item>");
}

} // namespace

// Fixture that gives each test an empty workspace registry, a data folder without the three sample
// files and a signed-in client. Tests prepare replies on the service, call the client, wait for an
// alert or an action, and then compare the registry rows, the files and the requests received.
// Since the client works asynchronously, results may be read only after such a wait.
class CloudWorkspacesTest : public CloudClientTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, as the lines below already use its app, client and service.
        CloudClientTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works on an
        // unopened database.
        ASSERT_TRUE(m_main.openDatabase(QLatin1String(VellDAO::kMainDatabaseName)));
        m_registry = VellActiveRecord::make<Workspaces>();
        // The main database and the data folder have fixed places, so what an earlier test left
        // there would still be found.
        m_main.doQuery(QStringLiteral("DELETE FROM workspaces"));
        // A leftover file would make its workspace count as already here, and the client would
        // then skip the download that a test waits for.
        for (const QString& name : {kFileA, kFileB, kFileC})
            QFile::remove(VellDAO::defaultPathForDatabase(name));
        // Downloads land in this folder before they are moved, so it is emptied to let a test tell
        // whether a file was moved away.
        QDir(RERiziv::cloudDataFolderPath()).removeRecursively();
        m_app->prefs()->setCvcUserAccount(QStringLiteral("me@example.com"));
        m_app->prefs()->setCvcUsername(QStringLiteral("Me Myself"));
        // The token is issued for the same account as the one stored in the preferences above.
        m_client->saveCVCtoken(m_service->issueToken(QStringLiteral("me@example.com")));
    }

    // A registry row for a workspace file already in the data folder.
    void registerWorkspace(const QString& fileName, const QString& name, const QString& shareCode = QString())
    {
        QFile file(VellDAO::defaultPathForDatabase(fileName));
        // A failed ASSERT leaves only this helper; the calling test goes on and fails later at its
        // own checks.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(workspaceFileBytes(fileName));
        file.close();
        // The fixed creation date 1 and the empty creator show up in registryRows as the ending
        // "||1". They let a test see that an update of the share code leaves the other columns
        // alone.
        ASSERT_TRUE(m_main.doQuery(QStringLiteral("INSERT INTO workspaces (createDate, uuid, name, source, cvcShareCode, "
                                                  "creatorName) VALUES (1, '%1', '%2', 'local', '%3', '')")
                                       .arg(Workspaces::workspaceUUIDForFileName(fileName), name, shareCode)));
    }

    // Every registry row as "uuid|name|source|code|creator|createDate".
    QStringList registryRows()
    {
        // The results stay in m_main until its next query, so they are copied into strings
        // straight away. Fetching rows as arrays keeps the column order of the SELECT, which fixes
        // the order of the cells.
        EXPECT_TRUE(m_main.doQueryAndFetchResultsAs(QStringLiteral("SELECT uuid, name, source, cvcShareCode, creatorName, "
                                                                   "createDate FROM workspaces ORDER BY uuid"),
                                                    ResultRowsAsArrays));
        QStringList rows;
        for (const QVariant& row : m_main.theResults()) {
            QStringList cells;
            for (const QVariant& cell : row.toList())
                cells << cell.toString();
            // Empty cells keep their place: a row with code CAA and no creator ends in "|CAA||1".
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Counts what has been recorded since the test last cleared m_actions, so a test that repeats
    // a step must clear the list or expect a growing number.
    int actionCount(const QString& name) const { return static_cast<int>(m_actions.names().count(name)); }

    VellDAO m_main;
    std::unique_ptr<Workspaces> m_registry;
};

// Two workspaces to fetch (queued by name, digits by value) and one that is
// already here: the known one gets its code, the others arrive one after the
// other, each moved into the data folder and registered.
TEST_F(CloudWorkspacesTest, WorkspaceListDownloadsEachNewFileInTurn)
{
    // Puts both the file and the row in place, without a share code; the third list item below
    // supplies the code.
    registerWorkspace(kFileA, QStringLiteral("Known"));
    const QByteArray bytesB = workspaceFileBytes(kFileB);
    const QByteArray bytesC = workspaceFileBytes(kFileC);
    const QString urlB = m_service->addFile(QStringLiteral("b.sql"), {bytesB, kSqliteType});
    const QString urlC = m_service->addFile(QStringLiteral("c.sql"), {bytesC, kSqliteType});
    // The items differ on purpose. The first spells its mime type in mixed case, which must still
    // be accepted, and the second has an escaped ampersand in its name. The third belongs to the
    // known workspace, so its address is a dummy that must not be requested.
    const QString items =
        listItem({{"url", urlB}, {"code", "cbb"}, {"file", kFileB}, {"workspace_name", "Grading 10"}, {"checksum", md5(bytesB)},
                  {"mime_type", "Application/X-SQLite3"}, {"creation_date", "2026-03-14 09:30:00"}})
        + listItem({{"url", urlC}, {"code", "ccc"}, {"file", kFileC}, {"workspace_name", "Grading 9 &amp; more"},
                    {"checksum", md5(bytesC)}, {"mime_type", kSqliteType}, {"creation_date", "2026-03-15 10:00:00"}})
        + listItem({{"url", "unused"}, {"code", "caa"}, {"file", kFileA}, {"workspace_name", "Known"}});
    m_service->setReply(QStringLiteral("Workspaces/list/"),
                        CloudTestReply::success(QStringLiteral("Workspaces/list/")).element(QStringLiteral("workspaces"), items));

    m_client->downloadAllWorkspaces();
    // An empty queue alone is not enough, as it is empty before the list arrives too. Three
    // reloads fit one for the code of the known workspace and one for each of the two files.
    ASSERT_TRUE(waitFor([this] { return m_client->workspacesDownloadQueue().isEmpty() && actionCount("reloadWorkspaceList") >= 3; }));
    // value(0) yields a default request when none has come in, so a missing request cannot lead to
    // an access outside the list.
    const CloudTestRequest request = m_service->requestsFor(QStringLiteral("Workspaces/list/")).value(0);
    EXPECT_TRUE(request.signatureValid);
    EXPECT_EQ(m_service->fileRequestCount(QStringLiteral("b.sql")), 1);
    EXPECT_EQ(m_service->fileRequestCount(QStringLiteral("c.sql")), 1);

    // "Grading 9" sorts before "Grading 10": its progress text came first.
    QStringList titles;
    // Progress is reported several times for a file. Keeping the first appearance of each title
    // leaves the order in which the files were fetched.
    for (const CloudTestApp::Progress& shown : m_app->progressShown)
        if (!titles.contains(shown.title))
            titles << shown.title;
    const QString downloading = NSLocalizedString(QStringLiteral("DownloadingWorkspace"));
    EXPECT_EQ(titles, (QStringList{downloading + QStringLiteral(": “Grading 9 & more”"), downloading + QStringLiteral(": “Grading 10”")}));

    // The reply's date has no zone and is read as local time. Working out the expected seconds in
    // the same way keeps the test independent of the machine's time zone.
    const QDateTime createdB = QDateTime::fromString(QStringLiteral("2026-03-14 09:30:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QDateTime createdC = QDateTime::fromString(QStringLiteral("2026-03-15 10:00:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Codes arrive in lower case and are stored in upper case, cbb as CBB. The known row gains its
    // code but keeps its date of 1, while the new rows take name and date from the reply.
    EXPECT_EQ(registryRows(),
              (QStringList{
                  Workspaces::workspaceUUIDForFileName(kFileA) + QStringLiteral("|Known|local|CAA||1"),
                  Workspaces::workspaceUUIDForFileName(kFileB) + QStringLiteral("|Grading 10|local|CBB||")
                      + QString::number(createdB.toSecsSinceEpoch()),
                  Workspaces::workspaceUUIDForFileName(kFileC) + QStringLiteral("|Grading 9 & more|local|CCC||")
                      + QString::number(createdC.toSecsSinceEpoch()),
              }));
    for (const auto& [name, bytes] : {std::make_pair(kFileB, bytesB), std::make_pair(kFileC, bytesC)}) {
        SCOPED_TRACE(name.toStdString());
        const QString placed = VellDAO::defaultPathForDatabase(name);
        ASSERT_TRUE(QFileInfo::exists(placed));
        EXPECT_FALSE(QFileInfo::exists(QDir(RERiziv::cloudDataFolderPath()).filePath(name))) << "moved, not copied";
        // The file's own table now names its share code.
        VellDAO file;
        // Opening and querying the placed file shows that it arrived as a usable database which
        // still has its workspace table.
        ASSERT_TRUE(file.openDatabaseAtPath(placed));
        ASSERT_TRUE(file.doQueryAndFetchResultsAs(QStringLiteral("SELECT cvcShareCode FROM workspace"), ResultSingleColumnValues));
    }
    // The file carries the creation date from the reply. Any write to it renews the modification
    // time, so the date has to be set after the last write.
    EXPECT_EQ(QFileInfo(VellDAO::defaultPathForDatabase(kFileB)).lastModified(), createdB);
    EXPECT_GE(m_app->progressClosed, 1);
    EXPECT_TRUE(m_app->alerts.isEmpty()) << m_app->alerts.join(QLatin1Char('\n')).toStdString();
    // The address of the current download is cleared at the end. A stale one would make
    // progressTextForURLFraction take a later transfer from that address for a workspace download.
    EXPECT_EQ(m_client->workspaceURLstr(), QString());
}

TEST_F(CloudWorkspacesTest, WorkspaceListWithNothingNewEndsWithAnAlert)
{
    registerWorkspace(kFileA, QStringLiteral("Known"));
    // The first row assigns a code to a registered workspace, hence one reload. An empty list has
    // its own alert. In the last row the name contains a path and is skipped: nothing is fetched
    // or reloaded, and the alert is the same as when everything is here.
    const struct {
        const char* name;
        QString items;
        QString alert;
        int reloads;
    } cases[] = {
        {"all registered", listItem({{"code", "x1"}, {"file", kFileA}}), "AllWorkspacesHaveBeenDownloaded: ", 1},
        {"no items", QString(), "NoWorkspacesToDownload: ", 0},
        {"a name that is no workspace file", listItem({{"code", "x2"}, {"file", "../divorore_zuza.zud"}, {"url", "u"}}),
         "AllWorkspacesHaveBeenDownloaded: ", 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Both records are cleared for each row. The wait below ends at the first alert, so one
        // left from the row before would end it at once.
        m_app->alerts.clear();
        m_actions.actions.clear();
        m_service->setReply(QStringLiteral("Workspaces/list/"), CloudTestReply::success(QStringLiteral("Workspaces/list/"))
                                                                    .element(QStringLiteral("workspaces"), row.items));
        m_client->downloadAllWorkspaces();
        ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }));
        EXPECT_EQ(m_app->alerts, QStringList{row.alert});
        // The count is read as soon as the alert is there, so the reload has to come before the
        // alert.
        EXPECT_EQ(actionCount(QStringLiteral("reloadWorkspaceList")), row.reloads);
    }
    m_app->alerts.clear();
    // Here the service refuses the request instead of sending an empty list. The user gets a
    // notice with a title and a text; alerts are recorded as the title, a colon and the text.
    m_service->failNext(QStringLiteral("Workspaces/list/"), 1115);
    m_client->downloadAllWorkspaces();
    ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }));
    EXPECT_EQ(m_app->alerts, QStringList{"NoWorkspacesToDownloadTitle: " + NSLocalizedString(QStringLiteral("NoWorkspacesToDownload"))});
}

// A shared workspace whose file is here already is not fetched again: its
// row gets the code and the alert names it. A file name outside the
// workspace names is refused.
TEST_F(CloudWorkspacesTest, SharedWorkspaceAlreadyHereIsRegisteredNotDownloaded)
{
    // Only the file is put in place and no registry row, so registerWorkspace would be the wrong
    // helper: the row has to come from the client.
    QFile file(VellDAO::defaultPathForDatabase(kFileB));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(workspaceFileBytes(kFileB));
    file.close();
    // The reply has blanks around the owner's address and an escaped ampersand in the name. The
    // code is in lower case, although the registry is expected to hold ABC9.
    const QString workspace = QStringLiteral("<file>%1</file><url>%2</url><code>abc9</code><owner_id> other@example.com </owner_id>"
                                             "<workspace_name>Look &amp; Feel</workspace_name><owner_name>Ana</owner_name>"
                                             "<creation_date>2026-03-14 09:30:00</creation_date>")
                                  .arg(kFileB, m_service->fileURL(QStringLiteral("b.sql")));
    m_service->setReply(QStringLiteral("Workspaces/cloudshare/get/"),
                        CloudTestReply::success(QStringLiteral("Workspaces/cloudshare/get/")).element(QStringLiteral("workspace"), workspace));
    m_client->downloadWorkspaceWithShareCode(QStringLiteral("abc9"));
    ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }));
    // The code goes to the service exactly as it was entered; the change to upper case concerns
    // the registry.
    EXPECT_EQ(m_service->requestsFor(QStringLiteral("Workspaces/cloudshare/get/")).value(0).element(QStringLiteral("code")),
              QStringLiteral("abc9"));
    // The alert has no title, so its record begins with the colon. The workspace name replaces the
    // placeholder in the localised text, already decoded.
    EXPECT_EQ(m_app->alerts, QStringList{QStringLiteral(": ")
                                         + NSLocalizedString(QStringLiteral("DownloadedWorkspaceExistsMsg"))
                                               .replace(QStringLiteral("%1"), QStringLiteral("Look & Feel"))});
    EXPECT_EQ(m_service->fileRequestCount(QStringLiteral("b.sql")), 0);
    const QString created =
        QString::number(QDateTime::fromString(QStringLiteral("2026-03-14 09:30:00"), QStringLiteral("yyyy-MM-dd HH:mm:ss")).toSecsSinceEpoch());
    // The row is new, marked "cvcloud" and names the owner, whereas rows from the user's own list
    // are marked "local" and have no creator.
    EXPECT_EQ(registryRows(), QStringList{Workspaces::workspaceUUIDForFileName(kFileB) + "|Look & Feel|cvcloud|ABC9|Ana|" + created});

    m_app->alerts.clear();
    // The address is the same as before, so the file name with its step to the parent folder is
    // what causes the refusal. The client must stop before it requests the file.
    m_service->setReply(QStringLiteral("Workspaces/cloudshare/get/"),
                        CloudTestReply::success(QStringLiteral("Workspaces/cloudshare/get/"))
                            .element(QStringLiteral("workspace"), QStringLiteral("<file>../userdata.sql</file><url>%1</url>")
                                                                     .arg(m_service->fileURL(QStringLiteral("b.sql")))));
    m_client->downloadWorkspaceWithShareCode(QStringLiteral("evil"));
    ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }));
    EXPECT_EQ(m_app->alerts, QStringList{QStringLiteral(": ") + NSLocalizedString(QStringLiteral("UnknownErrorMsg"))});
    EXPECT_EQ(m_service->fileRequestCount(QStringLiteral("b.sql")), 0);
}

// The service has no copy yet: the share-code request fails with the file
// named in its reply, that file is uploaded, and the upload's code is stored.
TEST_F(CloudWorkspacesTest, ShareCodeForANewWorkspaceUploadsItFirst)
{
    registerWorkspace(kFileA, QStringLiteral("Day & Night"));
    // Builds the refusal from which the client learns what to upload. Its ref names the next step,
    // and the file name comes from the reply, so the client has to check it before use.
    const auto refusal = [](const QString& file) {
        return CloudTestReply::failure(QStringLiteral("Workspaces/cloudshare/"), 1300, QStringLiteral("no copy"))
            .element(QStringLiteral("ref"), QStringLiteral("uploadWorkspaceFileAtPath"))
            .element(QStringLiteral("file"), file);
    };
    m_service->setReply(QStringLiteral("Workspaces/cloudshare/"), refusal(kFileA));
    m_service->setReply(QStringLiteral("Workspaces/upload/file/"),
                        CloudTestReply::success(QStringLiteral("Workspaces/upload/file/"))
                            .element(QStringLiteral("workspaces"), listItem({{"file", kFileA}, {"code", "UP1"}})));
    // One call sets off the whole chain: the request for a code fails, the named file is uploaded,
    // the code in the upload reply is stored and then handed on for the mail. The wait is for that
    // last step.
    m_client->fetchShareCodeForWorkspaceFilenameRefStr(kFileA, QStringLiteral("uploadWorkspaceFileAtPath"));
    ASSERT_TRUE(waitFor([this] { return actionCount(QStringLiteral("sendEmailForCVCshareCode")) == 1; }));

    const CloudTestRequest share = m_service->requestsFor(QStringLiteral("Workspaces/cloudshare/")).value(0);
    EXPECT_EQ(share.element(QStringLiteral("file")), kFileA);
    EXPECT_EQ(share.element(QStringLiteral("ref")), QStringLiteral("uploadWorkspaceFileAtPath"));
    EXPECT_TRUE(share.signatureValid);
    const CloudTestRequest upload = m_service->requestsFor(QStringLiteral("Workspaces/upload/file/")).value(0);
    // The name is escaped for the XML request, while the client's own name and the registry row
    // keep the plain ampersand.
    EXPECT_EQ(upload.element(QStringLiteral("workspace_name")), QStringLiteral("Day &amp; Night"));
    EXPECT_EQ(upload.fileName, kFileA);
    // The comparison uses freshly made bytes and not the file in the data folder, because storing
    // the code may write to that file after the upload.
    EXPECT_EQ(upload.fileBytes, workspaceFileBytes(kFileA));
    EXPECT_TRUE(upload.signatureValid);
    EXPECT_EQ(m_client->workspaceGUIname(), QStringLiteral("Day & Night"));
    // The second part of a recorded action is its argument, here the code from the upload reply.
    EXPECT_EQ(m_actions.actions.last().second.toString(), QStringLiteral("UP1"));
    EXPECT_EQ(registryRows(), QStringList{Workspaces::workspaceUUIDForFileName(kFileA) + "|Day & Night|local|UP1||1"});

    // A refusal that names anything but a workspace file uploads nothing.
    m_service->setReply(QStringLiteral("Workspaces/cloudshare/"), refusal(QStringLiteral("../divorore_zuza.zud")));
    m_client->fetchShareCodeForWorkspaceFilenameRefStr(kFileA, QStringLiteral("uploadWorkspaceFileAtPath"));
    // The first round made two requests, one for the code and one for the upload, so the third is
    // the repeated request for a code.
    ASSERT_TRUE(m_service->waitForRequestCount(3));
    // An upload that must not happen cannot be waited for. The short pause gives a wrong one time
    // to arrive before the requests are counted.
    QTest::qWait(50);
    EXPECT_EQ(m_service->requestsFor(QStringLiteral("Workspaces/upload/file/")).size(), 1);

    // A share code that exists is handed on for the mail.
    m_service->setReply(QStringLiteral("Workspaces/cloudshare/"),
                        CloudTestReply::success(QStringLiteral("Workspaces/cloudshare/")).element(QStringLiteral("code"), QStringLiteral("S2")));
    m_client->fetchShareCodeForWorkspaceFilenameRefStr(kFileA, QString());
    // The actions were not cleared since the first round, so the second mail brings the count to
    // 2.
    ASSERT_TRUE(waitFor([this] { return actionCount(QStringLiteral("sendEmailForCVCshareCode")) == 2; }));
    EXPECT_EQ(m_actions.actions.last().second.toString(), QStringLiteral("S2"));
}

TEST_F(CloudWorkspacesTest, DeletedShareCodesAreClearedInTheRegistry)
{
    registerWorkspace(kFileA, QStringLiteral("One"), QStringLiteral("K1"));
    registerWorkspace(kFileB, QStringLiteral("Two"), QStringLiteral("K2"));
    // The reply decides which codes are cleared: K1 is removed from its row, and a code that no
    // row has is passed over without harm.
    m_service->setReply(QStringLiteral("Workspaces/delete/"),
                        CloudTestReply::success(QStringLiteral("Workspaces/delete/"))
                            .element(QStringLiteral("items"), listItem({{"code", "K1"}}) + listItem({{"code", "UNKNOWN"}})));
    m_client->deleteWorkspacesWithFilenames(kFileA);
    ASSERT_TRUE(waitFor([this] { return actionCount(QStringLiteral("reloadWorkspaceList")) == 1; }));
    EXPECT_EQ(m_service->requestsFor(QStringLiteral("Workspaces/delete/")).value(0).dataValues(), QStringList{kFileA});
    // The first row loses its code but remains in the registry, and K2 in the other row is
    // untouched.
    EXPECT_EQ(registryRows(), (QStringList{Workspaces::workspaceUUIDForFileName(kFileA) + "|One|local|||1",
                                           Workspaces::workspaceUUIDForFileName(kFileB) + "|Two|local|K2||1"}));
}

TEST_F(CloudWorkspacesTest, RepairUploadsTheDatabaseAndFetchesTheRepairedArchive)
{
    // The handler keeps a reference to this list, so no download may finish after the test body
    // has ended.
    QStringList continued;
    m_client->setDownloadHandler(QStringLiteral("restoreUserDataFromDownloadedDataForRepair"),
                                 [&continued](const QString& path, const QVariantMap&) { continued << path; });
    const QString source = VellDAO::defaultPathForDatabase(QStringLiteral("userdata.sql"));
    // A database left by another test would turn the first call into a real upload.
    QFile::remove(source);

    // Without the database nothing is made or sent.
    m_client->uploadUserDataForRepair();
    // As nothing is expected to happen, the pause gives a wrongly sent request time to reach the
    // service.
    QTest::qWait(50);
    EXPECT_TRUE(m_service->requests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(RERiziv::repairUploadArchivePath()));

    DatabaseFixtures::makeDatabase(source, "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
    // The smallest valid ZIP file, an archive without entries: its 4-byte mark and 18 zero bytes
    // make up the 22-byte end record.
    const QByteArray repaired("PK\x05\x06" + QByteArray(18, '\0'));
    const QString url = m_service->addFile(QStringLiteral("repaired.zip"), {repaired, QStringLiteral("application/zip")});
    // A handler takes the place of a fixed reply, so that the answer depends on what was uploaded.
    // If the body does not start like a ZIP file, the address stays empty, no download follows and
    // the wait below runs out. The address is captured by value because the handler runs later.
    m_service->addOperation({QStringLiteral("Utility/RepairDatabase/"), CloudTestService::TokenRule::Required,
                             [url](const CloudTestRequest& request, CloudTestService&) {
                                 // The archive must hold the database.
                                 const bool whole = request.fileBytes.startsWith("PK");
                                 return CloudTestReply::success(QStringLiteral("Utility/RepairDatabase/"))
                                     .element(QStringLiteral("URL"), whole ? url : QString());
                             }});
    m_client->uploadUserDataForRepair();
    ASSERT_TRUE(waitFor([&continued] { return !continued.isEmpty(); }));
    // The call without a database sent nothing, so the first request is the one from the second
    // call.
    const CloudTestRequest request = m_service->requestsFor(QStringLiteral("Utility/RepairDatabase/")).value(0);
    EXPECT_EQ(request.fileName, QStringLiteral("userdata.zip"));
    EXPECT_EQ(request.element(QStringLiteral("ref")), QStringLiteral("uploadUserDataForRepair"));
    EXPECT_TRUE(request.signatureValid);
    EXPECT_EQ(m_client->repairedUserDataURLstr(), url);
    EXPECT_FALSE(QFileInfo::exists(RERiziv::repairUploadArchivePath())) << "the upload archive is removed";
    EXPECT_EQ(m_actions.names().value(0), QStringLiteral("showHudWithMessage"));

    // The archive as sent unpacks to the database.
    const QString sent = TestEnvironment::makeTempFolder(QStringLiteral("sent")) + QStringLiteral("/userdata.zip");
    QFile zip(sent);
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    zip.write(request.fileBytes);
    // Closing writes out buffered bytes; the reader below opens the file by its path and would
    // otherwise find it incomplete.
    zip.close();
    const std::optional<QByteArray> entry = HistoryUtils::dataForEntryNamedInZipFileAtPath(QStringLiteral("userdata.sql"), sent);
    // The result is empty when the archive lacks the entry, so this must hold before the value is
    // read.
    ASSERT_TRUE(entry.has_value());
    QFile original(source);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The unpacked entry is compared byte for byte with the source, which also shows that a repair
    // upload leaves the local database as it was.
    EXPECT_EQ(*entry, original.readAll());

    // A reply without an address ends the exchange.
    m_service->setReply(QStringLiteral("Utility/RepairDatabase/"), CloudTestReply::success(QStringLiteral("Utility/RepairDatabase/")));
    m_actions.actions.clear();
    m_client->uploadUserDataForRepair();
    ASSERT_TRUE(waitFor([this] { return actionCount(QStringLiteral("restoreUserDataFailed")) == 1; }));
    // The data folder is shared with other tests, so the database made here is taken away again.
    QFile::remove(source);
}

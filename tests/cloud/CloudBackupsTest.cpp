// The cloud backups list and the restore download against the test service:
// paging until the service says there are no more, the records made of the
// reply's items, and the archive unpacked strictly, with what the user is
// told for each archive that is refused.

#include "CloudClientFixture.h"

#include "CloudTestArchives.h"
#include "LocalizedStrings.h"
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "VividodiPrefs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>

#include <map>
#include <vector>

namespace {

const QString kListService = QStringLiteral("UserDataRestore/list/");

struct Item {
    Item(const QString& itemName, const QString& itemDate, const QString& itemURL = QStringLiteral("https://files.invalid/x.zip"),
         const QString& itemGroupIDs = QString())
        : name(itemName), date(itemDate), url(itemURL), groupIDs(itemGroupIDs)
    {
    }
    QString name;
    QString date;
    QString url;
    QString groupIDs;
};

QString itemXML(const Item& item)
{
    QString xml = QStringLiteral("<item>");
    const auto add = [&xml](const QString& tag, const QString& value) {
        xml += QStringLiteral("<%1>%2</%1>").arg(tag, CloudTestReply::escaped(value));
    };
    add(QStringLiteral("backup_session"), QStringLiteral("s-") + item.name);
    add(QStringLiteral("name"), item.name);
    add(QStringLiteral("backup_date"), item.date);
    if (!item.url.isEmpty())
        add(QStringLiteral("url"), item.url);
    add(QStringLiteral("checksum"), QStringLiteral("N/A"));
    add(QStringLiteral("group_ids"), item.groupIDs);
    add(QStringLiteral("ready"), QStringLiteral("YES"));
    return xml + QStringLiteral("</item>");
}

struct Page {
    std::vector<Item> items;
    QString more;
};

CloudTestReply pageReply(const Page& page, int total)
{
    QString items;
    for (const Item& item : page.items)
        items += itemXML(item);
    return CloudTestReply::success(kListService)
        .element(QStringLiteral("totalResults"), QString::number(total))
        .element(QStringLiteral("moreResults"), page.more)
        .element(QStringLiteral("backup_data"), items);
}

QStringList namesOf(const QVariant& records)
{
    QStringList names;
    for (const QVariant& record : records.toList())
        names << record.toMap().value(QStringLiteral("name")).toString();
    return names;
}

struct ArchiveEntry {
    QByteArray name;
    QByteArray content;
    bool isLink = false;
};

QByteArray zipBytes(const std::vector<ArchiveEntry>& entries)
{
    const QString path = TestEnvironment::makeTempFolder(QStringLiteral("zip")) + QStringLiteral("/a.zip");
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const ArchiveEntry& entry : entries) {
        zip_source_t* source = zip_source_buffer(archive, entry.content.constData(),
                                                 static_cast<zip_uint64_t>(entry.content.size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (entry.isLink)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             (S_IFLNK | 0777) << 16);
    }
    zip_close(archive);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

class CloudBackupsTest : public CloudClientTest
{
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        QDir(RERiziv::cloudDataFolderPath()).removeRecursively();
        m_app->prefs()->setCvcToken(m_service->issueToken(QStringLiteral("ann@example.com")));
    }

    // The service answers each page number from the table (a missing page
    // is an empty last page).
    void servePages(std::map<int, Page> pages, int total)
    {
        m_service->addOperation({kListService, CloudTestService::TokenRule::Required,
                                 [pages, total](const CloudTestRequest& request, CloudTestService&) {
                                     const auto it = pages.find(request.element(QStringLiteral("page")).toInt());
                                     return pageReply(it == pages.end() ? Page{{}, QStringLiteral("NO")} : it->second, total);
                                 }});
    }

    bool listCompleted() const
    {
        return m_actions.names().contains(QStringLiteral("userDataBackupsListFetchCompleted"));
    }

    // The list actions in order, each with the names of its records.
    QStringList listActions() const
    {
        QStringList shown;
        for (const auto& [name, object] : m_actions.actions) {
            if (name == QLatin1String("showUserDataBackupsList") || name == QLatin1String("refreshUserDataBackupsList"))
                shown << name + QStringLiteral(" [") + namesOf(object).join(QLatin1Char(',')) + QLatin1Char(']');
        }
        return shown;
    }

    QVariantMap backupRecord(const QByteArray& archive, const QString& checksum, const QString& mimeType = QStringLiteral("application/zip"))
    {
        CloudTestService::File file;
        file.bytes = archive;
        file.mimeType = mimeType;
        const QString url = m_service->addFile(QStringLiteral("backup-%1.zip").arg(++m_files), file);
        return {{QStringLiteral("url"), url}, {QStringLiteral("name"), QStringLiteral("Day 1")},
                {QStringLiteral("checksum"), checksum}};
    }

    int m_files = 0;
};

} // namespace

TEST_F(CloudBackupsTest, PagesFollowUntilTheServiceSaysNoMoreEvenAfterAnEmptyPage)
{
    servePages({{1, {{{QStringLiteral("Tues"), QStringLiteral("2024-01-09 10:00:00")},
                      {QStringLiteral("Wed"), QStringLiteral("2024-01-10 09:00:00")}},
                     QStringLiteral("YES")}},
                // Items the client drops (no address): an empty page that still says "more".
                {2, {{{QStringLiteral("Gone"), QStringLiteral("2024-01-08 09:00:00"), QString()}}, QStringLiteral("yes")}},
                {3, {{{QStringLiteral("Mon"), QStringLiteral("2024-01-08 08:00:00")}}, QStringLiteral("NO")}},
                {4, {{{QStringLiteral("Never asked"), QStringLiteral("2024-01-07 08:00:00")}}, QStringLiteral("NO")}}},
               4);
    m_client->userDataBackupsListOfType(QString());
    ASSERT_TRUE(waitFor([this] { return listCompleted(); }));
    m_app->clock().runUntilIdle();

    EXPECT_EQ(listActions(), QStringList({QStringLiteral("showUserDataBackupsList [Wed,Tues]"),
                                          QStringLiteral("refreshUserDataBackupsList []"),
                                          QStringLiteral("refreshUserDataBackupsList [Mon]")}));
    const QList<CloudTestRequest> requests = m_service->requestsFor(kListService);
    ASSERT_EQ(requests.size(), 3);
    for (int page = 1; page <= 3; ++page) {
        EXPECT_EQ(requests.at(page - 1).element(QStringLiteral("page")), QString::number(page));
        EXPECT_TRUE(requests.at(page - 1).signatureValid);
        EXPECT_FALSE(requests.at(page - 1).hasElement(QStringLiteral("owner_only")));
    }
    EXPECT_EQ(m_client->totalBackupsCount(), 4);
    EXPECT_FALSE(m_client->moreBackupsAvailable());
    EXPECT_FALSE(m_client->isLoadingBackupsPage());
    EXPECT_EQ(m_actions.names().count(QStringLiteral("userDataBackupsPageLoaded")), 3);
    // Only the first page shows the progress sheet.
    ASSERT_EQ(m_app->progressShown.size(), 1);
    EXPECT_EQ(m_app->progressShown.first().title, NSLocalizedString(QStringLiteral("RequestingBackupsList")));
}

TEST_F(CloudBackupsTest, PagingEndsOnAPageWithoutItemsOnAnyAnswerButYesAndOnStop)
{
    struct Case {
        const char* name;
        QString more;
        bool emptySecondPage;
        bool stopAfterFirst;
        int expectedRequests;
    };
    const Case cases[] = {
        {"a service that says more but sends nothing", QStringLiteral("YES"), true, false, 2},
        {"more as 1 is not yes", QStringLiteral("1"), false, false, 1},
        {"stopped by the sheet", QStringLiteral("YES"), false, true, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        m_actions.actions.clear();
        const qsizetype before = m_service->requestsFor(kListService).size();
        const Page next = row.emptySecondPage ? Page{{}, QStringLiteral("YES")}
                                              : Page{{{QStringLiteral("B"), QStringLiteral("2024-01-01 00:00:00")}}, QStringLiteral("YES")};
        servePages({{1, {{{QStringLiteral("A"), QStringLiteral("2024-01-02 00:00:00")}}, row.more}}, {2, next}, {3, next}}, 9);
        m_client->userDataBackupsListOfType(QStringLiteral("owner"));
        // The first page only, without running the delay before the next.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_actions.actions.isEmpty(); }, 5000));
        if (row.stopAfterFirst)
            m_client->setBackupListPage(-1);
        ASSERT_TRUE(waitFor([this] { return listCompleted(); }));
        m_app->clock().runUntilIdle();
        QTest::qWait(50);
        const QList<CloudTestRequest> requests = m_service->requestsFor(kListService).mid(before);
        EXPECT_EQ(requests.size(), row.expectedRequests);
        EXPECT_EQ(requests.first().element(QStringLiteral("owner_only")), QStringLiteral("YES"));
        EXPECT_EQ(m_actions.names().count(QStringLiteral("userDataBackupsListFetchCompleted")), 1);
    }
}

// A later page that fails ends the list with the pages it has: the sheet
// leaves its loading state and the user is told once.
TEST_F(CloudBackupsTest, ALaterPageThatFailsEndsTheListWithOneAlert)
{
    const struct {
        const char* name;
        CloudTestReply secondPage;
    } cases[] = {
        {"a failure", CloudTestReply::failure(kListService, 1109)},
        {"a status neither success nor failure", CloudTestReply::withStatus(kListService, QStringLiteral("PENDING"))},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        m_actions.actions.clear();
        m_app->alerts.clear();
        const CloudTestReply first =
            pageReply({{{QStringLiteral("A"), QStringLiteral("2024-01-02 00:00:00")}}, QStringLiteral("YES")}, 9);
        const CloudTestReply second = row.secondPage;
        m_service->addOperation({kListService, CloudTestService::TokenRule::Required,
                                 [first, second](const CloudTestRequest& request, CloudTestService&) {
                                     return request.element(QStringLiteral("page")) == QLatin1String("1") ? first : second;
                                 }});
        m_client->userDataBackupsListOfType(QString());
        ASSERT_TRUE(waitFor([this] { return listCompleted(); }));
        m_app->clock().runUntilIdle();
        QTest::qWait(50);

        EXPECT_EQ(listActions(), QStringList{QStringLiteral("showUserDataBackupsList [A]")});
        EXPECT_EQ(m_actions.names().count(QStringLiteral("userDataBackupsListFetchCompleted")), 1);
        EXPECT_FALSE(m_client->isLoadingBackupsPage());
        EXPECT_FALSE(m_client->moreBackupsAvailable());
        EXPECT_EQ(m_app->alerts.size(), 1) << m_app->alerts.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(CloudBackupsTest, RecordsOfAPage)
{
    // Group filter: whole pieces of "group_ids" only.
    const QStringList items = {
        itemXML({QStringLiteral("in 3,12"), QStringLiteral("2024-01-09 10:00:00"), QStringLiteral("u1"), QStringLiteral("3,12")}),
        itemXML({QStringLiteral("in 112"), QStringLiteral("2024-01-09 10:00:00"), QStringLiteral("u2"), QStringLiteral("112")}),
        itemXML({QStringLiteral("in 3, 12"), QStringLiteral("2024-01-09 10:00:00"), QStringLiteral("u3"), QStringLiteral("3, 12")}),
        itemXML({QStringLiteral("no address"), QStringLiteral("2024-01-09 10:00:00"), QString(), QStringLiteral("12")}),
    };
    EXPECT_EQ(namesOf(RERiziv::cloudBackupDictsFromItemsOfType(items, QStringLiteral("12"))), QStringList{QStringLiteral("in 3,12")});
    EXPECT_EQ(namesOf(RERiziv::cloudBackupDictsFromItemsOfType(items, QStringLiteral("owner"))).size(), 3);

    const QVariantMap record = RERiziv::cloudBackupDictFromItem(QStringLiteral(
        "<name>Ã©tÃ© &amp;amp; co</name><backup_date>2024-01-09 10:00:00</backup_date><url>u</url>"
        "<appinfo></appinfo><app_version>CV 8.2</app_version><group_ids>1&amp;2</group_ids>"));
    EXPECT_EQ(record.value(QStringLiteral("name")).toString(), QStringLiteral("été & co"));
    EXPECT_EQ(record.value(QStringLiteral("display_date")).toString(), QStringLiteral("2024-01-09, 10:00"));
    EXPECT_EQ(record.value(QStringLiteral("app_version")).toString(), QStringLiteral("CV 8.2"));
    EXPECT_EQ(record.value(QStringLiteral("group_ids")).toString(), QStringLiteral("1&2"));
    EXPECT_EQ(record.value(QStringLiteral("file_size")).toString(), QString());
    EXPECT_EQ(record.size(), 18);

    struct DateCase {
        const char* text;
        const char* shown;
    };
    for (const DateCase& row : {DateCase{"2024-01-10 09:05:59", "2024-01-10, 09:05"}, DateCase{"", ""},
                                DateCase{"yesterday", ""}, DateCase{"2024-13-40 10:00:00", ""},
                                DateCase{"1970-01-01", ""}, DateCase{"2024-01-09T10:00:00", ""}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(RERiziv::displayDateForBackupDate(QString::fromUtf8(row.text)), QString::fromUtf8(row.shown));
    }
}

TEST_F(CloudBackupsTest, ARestoredBackupHandsItsDatabaseToTheImport)
{
    const QByteArray archive = zipBytes({{"userdata.sql", "the log database"}, {"historyUndo.sql", "undo"},
                                         {"UndoTrash/a.jpg", "picture"}});
    m_client->restoreUserDataFromBackupDict(backupRecord(archive, md5(archive)));
    ASSERT_TRUE(waitFor([this] { return m_actions.names().contains(QStringLiteral("importCloudDataFromFileAtPath")); }));

    const QString expected = RERiziv::cloudDataFolderPath() + QStringLiteral("/CVC_Backup/userdata.sql");
    const auto& [name, object] = m_actions.actions.last();
    EXPECT_EQ(object.toString(), expected);
    EXPECT_EQ(contents(expected), QByteArray("the log database"));
    EXPECT_EQ(QDir(RERiziv::cloudDataFolderPath() + QStringLiteral("/CVC_Backup")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("userdata.sql")});
    EXPECT_TRUE(m_app->alerts.isEmpty());
    EXPECT_TRUE(m_client->userDataBackupURLstr().isEmpty());
    EXPECT_TRUE(m_client->userDataBackupGUIname().isEmpty());
}

TEST_F(CloudBackupsTest, RefusedArchivesTellTheUserAndHandNothingOver)
{
    struct Case {
        const char* name;
        std::vector<ArchiveEntry> entries;
        bool wrongChecksum;
        QString expectedAlert;
        quint32 claimedSize = 0; // when set, what the archive says its database unpacks to
    };
    const auto alert = [](const char* key) {
        return QStringLiteral("RestoreError / ") + QString::fromLatin1(key);
    };
    const std::vector<Case> cases = {
        {"an entry climbing out", {{"userdata.sql", "db"}, {"../../evil.sh", "x"}}, false, alert("RestoreErrorUnsafeArchive")},
        {"an absolute entry", {{"/tmp/evil.sh", "x"}, {"userdata.sql", "db"}}, false, alert("RestoreErrorUnsafeArchive")},
        {"a link entry", {{"userdata.sql", "/home", true}}, false, alert("RestoreErrorUnsafeArchive")},
        {"the database inside a folder", {{"Backup/userdata.sql", "db"}}, false, alert("RestoreErrorMissingFiles")},
        {"no database", {{"notes.txt", "x"}}, false, alert("RestoreErrorMissingFiles")},
        {"a digest that does not match", {{"userdata.sql", "db"}}, true, alert("RestoreErrorCorruptedData")},
        {"a database of 3 GiB, more than any log", {{"userdata.sql", "db"}}, false, alert("RestoreErrorTooLarge"),
         quint32(3) << 30},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        m_app->alerts.clear();
        m_actions.actions.clear();
        QByteArray archive = zipBytes(row.entries);
        if (row.claimedSize != 0)
            archive = CloudTestArchives::withClaimedEntrySize(archive, row.claimedSize);
        LogCapture log;
        m_client->restoreUserDataFromBackupDict(
            backupRecord(archive, row.wrongChecksum ? md5("something else") : md5(archive)));
        ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }));
        m_app->clock().runUntilIdle();
        EXPECT_EQ(m_app->alerts, QStringList{row.expectedAlert});
        EXPECT_FALSE(m_actions.names().contains(QStringLiteral("importCloudDataFromFileAtPath")));
        EXPECT_FALSE(QFileInfo::exists(RERiziv::cloudDataFolderPath() + QStringLiteral("/CVC_Backup/userdata.sql")));
        EXPECT_FALSE(QFileInfo::exists(RERiziv::cloudDataFolderPath() + QStringLiteral("/evil.sh")));
        EXPECT_GE(m_app->progressClosed, 1);
    }
}

TEST_F(CloudBackupsTest, AnArchiveThatIsNoArchiveCannotBeUnpacked)
{
    // "n/a" in any case accepts any body of any type; unpacking then fails.
    m_client->restoreUserDataFromBackupDict(backupRecord("<html>not found</html>", QStringLiteral("n/a"), QStringLiteral("text/html")));
    ASSERT_TRUE(waitFor([this] { return !m_app->alerts.isEmpty(); }));
    ASSERT_EQ(m_app->alerts.size(), 1);
    EXPECT_EQ(m_app->alerts.first(), QStringLiteral("RestoreError / RestoreErrorCannotUnzip"));
    EXPECT_FALSE(m_actions.names().contains(QStringLiteral("importCloudDataFromFileAtPath")));
}

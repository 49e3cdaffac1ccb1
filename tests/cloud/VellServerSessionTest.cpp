// The HTTP transport on its own: the tag reader, types and digests, what it
// reports for downloads of various lengths, addresses and redirects it
// refuses, and the caps and deadlines that end an answer early.

#include "CloudServiceSettings.h"
#include "CloudTestService.h"
#include "TestEnvironment.h"
#include "VellServerSession.h"

#include <QDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class RecordingSessionDelegate : public VellServerSessionDelegate
{
public:
    QList<std::pair<qint64, qint64>> progress;
    QStringList failures;
    QList<std::pair<VellServerTask, QByteArray>> bodies;

    void sessionFailedWithError(VellServerSession*, const VellServerError& error) override
    {
        failures.append(error.localizedDescription);
    }
    void sessionTaskSentBytesOfTotal(VellServerSession*, const VellServerTask&, qint64 bytes, qint64 total) override
    {
        progress.append({bytes, total});
    }
    void sessionTaskReturnedData(VellServerSession*, const VellServerTask& task, const VellServerBodyPtr& body) override
    {
        bodies.append({task, body->readAll()});
    }
    bool finished() const { return !failures.isEmpty() || !bodies.isEmpty(); }
};

class VellServerSessionTest : public ::testing::Test
{
protected:
    void SetUp() override { m_session.setVellServerDelegate(&m_delegate); }

    bool waitUntilFinished() { return QTest::qWaitFor([this] { return m_delegate.finished(); }, 5000); }

    CloudTestService m_service{QString(128, QLatin1Char('k'))};
    VellServerSession m_session;
    RecordingSessionDelegate m_delegate;
};

} // namespace

TEST(VellServerSessionTextsTest, TaggedData)
{
    const struct {
        const char* name;
        QString tag;
        QString text;
        QString expected;
    } cases[] = {
        {"element", "status", "<method>x</method><status>SUCCESS</status>", "SUCCESS"},
        {"first of several", "status", "<status>A</status><status>B</status>", "A"},
        {"empty-element form anywhere", "status", "<status>SUCCESS</status><status />", ""},
        {"missing", "status", "<method>x</method>", ""},
        {"closing before opening", "status", "</status><status>SUCCESS", ""},
        {"entities stay", "status", "<status>a &amp; b</status>", "a &amp; b"},
        {"no nesting: the first closing tag ends it", "g", "<g><g>in</g>out</g>", "<g>in"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VellServerSession::taggedDataFromStr(row.tag, row.text), row.expected);
    }
}

TEST(VellServerSessionTextsTest, TaggedArray)
{
    const struct {
        const char* name;
        QString text;
        QStringList expected;
    } cases[] = {
        {"two items", "<list><item>a</item>\n<item>b</item></list>", {"a", "b"}},
        {"tabs go, inner spaces stay", "<item>\ta b </item>\t<item>c</item>", {"a b ", "c"}},
        {"empty-element form", "<item />", {}},
        {"no element: one empty text", "<other>x</other>", {""}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VellServerSession::taggedArrayFromStr(QStringLiteral("item"), row.text), row.expected);
    }
}

TEST(VellServerSessionTextsTest, TypesDigestsAndBase64)
{
    const struct {
        const char* path;
        const char* type;
    } types[] = {
        {"/a/Backup.ZIP", "application/zip"}, {"x.jpg", "image/jpeg"}, {"x.png", "image/x-png"},
        {"userdata.sql", "application/x-sqlite3"}, {"doc.XML", "application/xml"}, {"notes.txt", "text/plain"},
        {"zip", "text/plain"},
    };
    for (const auto& row : types)
        EXPECT_EQ(VellServerSession::mimeContentTypeForPath(QString::fromLatin1(row.path)), QLatin1String(row.type)) << row.path;

    EXPECT_EQ(VellServerSession::hashKeyForDataSecret(QStringLiteral("abc"), QStringLiteral("secret") + QChar(0) + QStringLiteral("tail")),
              QStringLiteral("33e7cb694fb6fb2f848af6774d9ff138"));
    EXPECT_EQ(VellServerSession::hashKeyForDataSecret(QStringLiteral("data€"), QStringLiteral("secret")),
              QStringLiteral("c370c554187c164dcdc23c98c5f009e0"));
    EXPECT_EQ(VellServerSession::sha1HashKeyForDataSecret(QStringLiteral("data€"), QStringLiteral("secret")),
              QStringLiteral("2d9d3d9c87112f59e1a226f09e7e861fd880475a"));
    EXPECT_EQ(VellServerSession::createEncodedString(QByteArray("\x00\xff" "ab", 4)), QStringLiteral("AP9hYg=="));
}

// Progress is told only for stated lengths above 1,024 bytes; the call made
// as the headers arrive reports 0 bytes.
TEST_F(VellServerSessionTest, DownloadProgressByStatedLength)
{
    const struct {
        const char* name;
        qsizetype size;
        bool statesLength;
        bool reports;
    } cases[] = {
        {"no stated length", 50000, false, false},
        {"exactly 1024 bytes", 1024, true, false},
        {"1025 bytes", 1025, true, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        m_delegate = RecordingSessionDelegate();
        CloudTestService::File file;
        file.bytes = QByteArray(row.size, 'z');
        file.statesLength = row.statesLength;
        file.pieceBytes = 512;
        file.pauseMs = 5;
        m_session.dataFromURLstring(m_service.addFile(QString::fromLatin1(row.name).replace(QLatin1Char(' '), QLatin1Char('_')), file));
        ASSERT_TRUE(waitUntilFinished());
        ASSERT_EQ(m_delegate.bodies.size(), 1);
        EXPECT_EQ(m_delegate.bodies.first().second, file.bytes);
        if (!row.reports) {
            EXPECT_TRUE(m_delegate.progress.isEmpty());
            continue;
        }
        ASSERT_FALSE(m_delegate.progress.isEmpty());
        EXPECT_EQ(m_delegate.progress.first(), (std::pair<qint64, qint64>(0, row.size)));
        for (const auto& [bytes, total] : m_delegate.progress)
            EXPECT_LE(bytes, total);
    }
}

TEST_F(VellServerSessionTest, StatusCodesAreNotExamined)
{
    m_service.setFault(QString(), CloudTestService::Fault::NotXML);
    m_session.postDataToURLstr(QStringLiteral("cvcAPIData=x"), m_service.baseURL() + QStringLiteral("/cvc/api/1.0/any/"));
    ASSERT_TRUE(waitUntilFinished());
    ASSERT_EQ(m_delegate.bodies.size(), 1) << "a 502 page is delivered as a body";
    EXPECT_EQ(m_delegate.bodies.first().first.mimeType, QStringLiteral("text/html"));
    EXPECT_EQ(m_delegate.bodies.first().first.method, QStringLiteral("POST"));
}

TEST_F(VellServerSessionTest, FormPostSendsExactlyTheText)
{
    m_service.setReply(QStringLiteral("echo/"), CloudTestReply::success(QStringLiteral("echo/")), CloudTestService::TokenRule::None);
    m_session.postRERizivDataFileAtPathToURLstr(QStringLiteral("cvcAPIData=%3Ccvc%3E"), QString(),
                                               m_service.baseURL() + QStringLiteral("/cvc/api/1.0/echo/"));
    ASSERT_TRUE(waitUntilFinished());
    ASSERT_EQ(m_service.requests().size(), 1);
    EXPECT_EQ(m_service.requests().first().rawBody, QByteArray("cvcAPIData=%3Ccvc%3E"));
    ASSERT_EQ(m_delegate.bodies.size(), 1);
    EXPECT_EQ(m_delegate.bodies.first().first.mimeType, QStringLiteral("application/xml")) << "parameters are dropped";
}

TEST_F(VellServerSessionTest, EmptyAnswerIsReportedAsAFailure)
{
    m_service.setReply(QStringLiteral("echo/"), CloudTestReply::success(QStringLiteral("echo/")), CloudTestService::TokenRule::None);
    m_service.setFault(QStringLiteral("echo/"), CloudTestService::Fault::EmptyBody);
    m_session.postDataToURLstr(QStringLiteral("x"), m_service.baseURL() + QStringLiteral("/cvc/api/1.0/echo/"));
    ASSERT_TRUE(waitUntilFinished());
    EXPECT_TRUE(m_delegate.bodies.isEmpty());
    EXPECT_EQ(m_delegate.failures.size(), 1);
}

TEST_F(VellServerSessionTest, InsecureAddressesAreRefusedBeforeAnythingIsSent)
{
    for (const char* url : {"http://192.0.2.1/file.zip", "ftp://127.0.0.1/x", "nonsense"}) {
        SCOPED_TRACE(url);
        m_delegate = RecordingSessionDelegate();
        m_session.dataFromURLstring(QString::fromLatin1(url));
        EXPECT_EQ(m_session.requestsInFlight(), 0);
        ASSERT_TRUE(waitUntilFinished());
        EXPECT_EQ(m_delegate.failures.size(), 1);
    }
}

TEST_F(VellServerSessionTest, MultipartBodyFileIsRemovedAfterEveryFailure)
{
    const QString before = QDir::tempPath();
    const QStringList existing = QDir(before).entryList(QDir::Files);
    EXPECT_EQ(VellServerSession::CV_writeMultipartBodyToTempFileWithPrefixPartsSourceFilePathSuffix(
                  {QByteArray("prefix")}, QStringLiteral("/nonexistent/source.zip"), QByteArray("suffix")),
              QString());
    EXPECT_EQ(QDir(before).entryList(QDir::Files), existing);
}

TEST(VellServerSessionRedirectsTest, APostStaysWithItsAddressAndAGetNeedsTLS)
{
    const struct {
        const char* name;
        const char* method;
        const char* from;
        const char* to;
        bool permitted;
    } cases[] = {
        {"post, same address", "POST", "https://cloud.example/cvc/api/1.0/a/", "https://cloud.example/cvc/api/1.0/b/", true},
        {"post, host in capitals, explicit default port", "POST", "https://cloud.example/a/", "https://CLOUD.example:443/b/", true},
        {"post, another host", "POST", "https://cloud.example/a/", "https://other.example/a/", false},
        {"post, another port", "POST", "https://cloud.example/a/", "https://cloud.example:8443/a/", false},
        {"post, down to http", "POST", "https://cloud.example/a/", "http://cloud.example/a/", false},
        {"post, another loopback address", "POST", "http://127.0.0.1:8000/a/", "http://127.0.0.2:8000/a/", false},
        {"get, another https host", "GET", "https://files.example/a.zip", "https://cdn.example/a.zip", true},
        {"get, down to http", "GET", "https://files.example/a.zip", "http://files.example/a.zip", false},
        {"get, from a real host to loopback http", "GET", "https://files.example/a.zip", "http://127.0.0.1/a.zip", false},
        {"get, loopback to loopback", "GET", "http://127.0.0.1:8000/a.zip", "http://127.0.0.2:9000/a.zip", true},
        {"get, loopback to a real http host", "GET", "http://127.0.0.1:8000/a.zip", "http://192.0.2.1/a.zip", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CloudServiceSettings::isPermittedRedirect(QLatin1String(row.method), QUrl(QLatin1String(row.from)),
                                                            QUrl(QLatin1String(row.to))),
                  row.permitted);
    }
}

// An answer over its cap is stopped once it passes it (at once when its
// stated length says so): the failure is told, nothing of the download stays,
// and the sender got no further than the cap and what the connection held.
TEST_F(VellServerSessionTest, AnswersStopAtTheirCap)
{
    const qint64 huge = qint64(1) << 30;
    const struct {
        const char* name;
        const char* type;
        bool statesLength;
        qint64 size;
        qint64 cap; // given to the GET
        qint64 effectiveCap;
    } cases[] = {
        {"a download that streams past a small cap", "application/zip", false, huge, qint64(1) << 20, qint64(1) << 20},
        {"a download whose stated length is above the cap", "application/zip", true, qint64(5) << 30,
         VellServerSession::kMaxDownloadBytes, VellServerSession::kMaxDownloadBytes},
        {"an XML answer to a GET, held as a reply", "application/xml", false, huge, VellServerSession::kMaxDownloadBytes,
         VellServerSession::kMaxReplyBytes},
    };
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("downloads"));
    m_session.setDownloadFolder(folder);
    int fileNumber = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        m_delegate = RecordingSessionDelegate();
        CloudTestService::File file;
        file.bytes = "PK";
        file.mimeType = QLatin1String(row.type);
        file.padTo = row.size;
        file.statesLength = row.statesLength;
        const QString name = QStringLiteral("big%1").arg(++fileNumber);
        m_session.dataFromURLstring(m_service.addFile(name, file), row.cap);
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_delegate.finished(); }, 30000));
        EXPECT_TRUE(m_delegate.bodies.isEmpty());
        ASSERT_EQ(m_delegate.failures.size(), 1);
        EXPECT_TRUE(m_delegate.failures.first().contains(QLatin1String("larger than")))
            << m_delegate.failures.first().toStdString();
        EXPECT_LT(m_service.bytesServed(name), std::min(row.effectiveCap, row.size) + (qint64(64) << 20));
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

// Every request ends by its overall deadline, however steadily the answer
// trickles in (here a byte every 50 ms, far inside the inactivity time-out).
TEST_F(VellServerSessionTest, TricklingAnswersEndAtTheirDeadline)
{
    m_session.setDeadlines({700, 700});
    CloudTestService::File trickle;
    trickle.bytes = "<cvc>";
    trickle.mimeType = QStringLiteral("application/xml");
    trickle.padTo = 100000;
    trickle.pieceBytes = 1;
    trickle.pauseMs = 50;
    m_service.setRawReply(QStringLiteral("slow/"), trickle);
    trickle.mimeType = QStringLiteral("application/zip");
    const QString download = m_service.addFile(QStringLiteral("slow.zip"), trickle);
    const std::function<void()> starts[] = {
        [&] { m_session.postDataToURLstr(QStringLiteral("cvcAPIData=x"), m_service.endpointURL(QStringLiteral("slow/"))); },
        [&] { m_session.dataFromURLstring(download); },
    };
    for (const auto& start : starts) {
        m_delegate = RecordingSessionDelegate();
        start();
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_delegate.finished(); }, 10000));
        EXPECT_TRUE(m_delegate.bodies.isEmpty());
        EXPECT_EQ(m_delegate.failures, QStringList{QStringLiteral("The cloud service took longer than 0.7 s to answer.")});
        EXPECT_EQ(m_session.requestsInFlight(), 0);
    }
}

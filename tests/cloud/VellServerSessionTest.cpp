// The HTTP transport on its own: the tag reader, types and digests, what it
// reports for downloads of various lengths, and addresses it refuses.

#include "CloudTestService.h"
#include "TestEnvironment.h"
#include "VellServerSession.h"

#include <QDir>
#include <QTest>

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

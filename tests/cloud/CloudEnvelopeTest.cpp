// The request envelope, byte for byte: the texts below are written out by
// hand from the protocol (element order, line feeds, the two token forms),
// and each signature is the SHA-1 of the key input shown beside it.

#include "CloudClientFixture.h"

#include "RERiziv.h"

#include <gtest/gtest.h>

namespace {

struct EnvelopeCase {
    const char* name;
    QString keyData;
    QString elements;
    QString ref;
    QString service;
    QString token;
    // keyInput without the API key, which always ends it.
    QString keyInputWithoutKey;
    QString envelope;
};

} // namespace

TEST(CloudEnvelopeTest, EnvelopesOfBothTokenFormsAreExact)
{
    const QString T = kTestRequestTimeText;
    const EnvelopeCase cases[] = {
        {"no token: elements only, signed over data and time",
         "user@example.com", "<username>user@example.com</username>\n", "", "SignUp/SendActivation/", "",
         "user@example.com786000000.1234",
         "<cvc>\n<username>user@example.com</username>\n<request_time>786000000.1234</request_time>\n"
         "<cvcKey>cec98cb911e9d72e3fa5807bf42d64f4f268f9aa</cvcKey>\n</cvc>"},
        {"a password reset request keeps the unsigned form even with a token",
         "user@example.com", "<username>user@example.com</username>\n", "", "AccountManagement/requestresetpw/",
         "TOK123", "user@example.com786000000.1234",
         "<cvc>\n<username>user@example.com</username>\n<request_time>786000000.1234</request_time>\n"
         "<cvcKey>cec98cb911e9d72e3fa5807bf42d64f4f268f9aa</cvcKey>\n</cvc>"},
        {"token, no elements, no reference: the token element alone",
         "", "", "", "listGroups/", "TOK123", "TOK123786000000.1234",
         "<cvc>\n<session_token>TOK123</session_token>\n<request_time>786000000.1234</request_time>\n"
         "<cvcKey>2e2585104f2048fa936d7cc0d28982a2b1a3128d</cvcKey>\n</cvc>"},
        {"token and reference: ref after the elements, signed between data and token",
         "VIDver", "<vendor_id>VID</vendor_id>\n<version_id>ver</version_id>\n", "logoutFromGUI", "SignOut/",
         "TOK123", "VIDverlogoutFromGUITOK123786000000.1234",
         "<cvc>\n<vendor_id>VID</vendor_id>\n<version_id>ver</version_id>\n\n<ref>logoutFromGUI</ref>\n"
         "\n<session_token>TOK123</session_token>\n<request_time>786000000.1234</request_time>\n"
         "<cvcKey>61b56b12be00cd36e793b07fcce42fb4cd6eb739</cvcKey>\n</cvc>"},
        {"a reference is XML-escaped in the element and in the signature",
         "", "", "a&b<c>\"d'e", "createGroup/", "TOK123", "a&amp;b&lt;c&gt;&quot;d&apos;eTOK123786000000.1234",
         "<cvc>\n\n<ref>a&amp;b&lt;c&gt;&quot;d&apos;e</ref>\n\n<session_token>TOK123</session_token>\n"
         "<request_time>786000000.1234</request_time>\n"
         "<cvcKey>4a595dffc823394da74b0b93752c9fcfe4507850</cvcKey>\n</cvc>"},
        {"token and elements without reference",
         "Café", "<name>Café</name>\n", "", "editGroup/", "TOK123", "CaféTOK123786000000.1234",
         "<cvc>\n<name>Café</name>\n\n<session_token>TOK123</session_token>\n"
         "<request_time>786000000.1234</request_time>\n"
         "<cvcKey>d3358f2e1735fdb49943c94801a09974473a670b</cvcKey>\n</cvc>"},
        {"a reference loses control characters and characters outside the BMP",
         "", "", QStringLiteral("Café \U0001F600\x01"), "createGroup/", "TOK123", "Café TOK123786000000.1234",
         "<cvc>\n\n<ref>Café </ref>\n\n<session_token>TOK123</session_token>\n"
         "<request_time>786000000.1234</request_time>\n"
         "<cvcKey>388d8cc8f91c44d802a5b9b0930259ac9ccac897</cvcKey>\n</cvc>"},
    };
    for (const EnvelopeCase& row : cases) {
        SCOPED_TRACE(row.name);
        const RERiziv::Envelope made = RERiziv::envelopeForRequest(row.keyData, row.elements, row.ref, row.service,
                                                                   row.token, T, kTestAPIKey, true);
        EXPECT_EQ(made.keyInput, row.keyInputWithoutKey + kTestAPIKey);
        EXPECT_EQ(made.envelope, row.envelope);
        EXPECT_EQ(made.formText, QStringLiteral("cvcAPIData=") + row.envelope) << "with a file: not encoded";
    }
}

TEST(CloudEnvelopeTest, FormTextIsPercentEncodedByteForByte)
{
    const RERiziv::Envelope made = RERiziv::envelopeForRequest(
        QStringLiteral("user@example.com"), QStringLiteral("<username>user@example.com</username>\n"), QString(),
        QStringLiteral("SignUp/SendActivation/"), QString(), kTestRequestTimeText, kTestAPIKey, false);
    EXPECT_EQ(made.formText,
              QStringLiteral("cvcAPIData=%3Ccvc%3E%0A%3Cusername%3Euser@example.com%3C/username%3E%0A"
                             "%3Crequest_time%3E786000000.1234%3C/request_time%3E%0A"
                             "%3CcvcKey%3Ecec98cb911e9d72e3fa5807bf42d64f4f268f9aa%3C/cvcKey%3E%0A%3C/cvc%3E"));
}

TEST(CloudEnvelopeTest, PercentEncodingKeepsOnlyTheQuerySetWithoutAmpersandEqualsAndPlus)
{
    const struct {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"kept as they are", QStringLiteral("AZaz09-._~!$'()*,;:@/?"), QStringLiteral("AZaz09-._~!$'()*,;:@/?")},
        {"form separators", QStringLiteral("a&b=c+d"), QStringLiteral("a%26b%3Dc%2Bd")},
        {"other ASCII marks", QStringLiteral(" \"#%<>[\\]^`{|}"),
         QStringLiteral("%20%22%23%25%3C%3E%5B%5C%5D%5E%60%7B%7C%7D")},
        {"controls", QStringLiteral("\t\n\r"), QStringLiteral("%09%0A%0D")},
        {"non-ASCII, every UTF-8 byte in upper-case hex", QStringLiteral("é€\U0001F600"),
         QStringLiteral("%C3%A9%E2%82%AC%F0%9F%98%80")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RERiziv::percentEncodedEnvelope(row.text), row.expected);
    }
}

TEST(CloudEnvelopeTest, XMLEscapeOfUserValues)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral("Tom & Jerry's <\"show\">"), QStringLiteral("Tom &amp; Jerry&apos;s &lt;&quot;show&quot;&gt;")},
        {QStringLiteral("tab\tline\ncr\r"), QStringLiteral("tab\tline\ncr\r")},
        {QStringLiteral("a\x01\x1f" "b"), QStringLiteral("ab")},
        {QStringLiteral("x\U0001F3ACy"), QStringLiteral("xy")},
        {QString(QChar(0xFFFE)) + QChar(0xFFFF) + QChar(0xD800) + QStringLiteral("z"), QStringLiteral("z")},
        {QStringLiteral("Ärger ßü"), QStringLiteral("Ärger ßü")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(RERiziv::xmlEscapedString(row.text), row.expected);
    }
}

TEST(CloudEnvelopeTest, RequestTimeHasFourDecimalsInEveryLocale)
{
    EXPECT_EQ(RERiziv::requestTimeText(786000000.1234), QStringLiteral("786000000.1234"));
    EXPECT_EQ(RERiziv::requestTimeText(5), QStringLiteral("5.0000"));
}

// The same envelope as it leaves the client and reaches the service.
TEST_F(CloudClientTest, ServiceReceivesTheEnvelopeAndItsSignatureHolds)
{
    m_service->setReply(QStringLiteral("SignUp/SendActivation/"),
                        CloudTestReply::success(QStringLiteral("SignUp/SendActivation/")),
                        CloudTestService::TokenRule::None);
    m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr(
        QStringLiteral("a+b=c&amp;d@example.com"), QStringLiteral("<username>a+b=c&amp;d@example.com</username>\n"),
        QString(), QStringLiteral("SignUp/SendActivation/"), QString());
    ASSERT_TRUE(m_service->waitForRequestCount(1));
    const CloudTestRequest request = m_service->requests().first();
    EXPECT_EQ(request.service, QStringLiteral("SignUp/SendActivation/"));
    EXPECT_TRUE(request.signatureValid);
    EXPECT_EQ(request.contentType, QStringLiteral("application/x-www-form-urlencoded"));
    EXPECT_EQ(request.userAgent, m_client->cvcUserAgentString());
    ASSERT_TRUE(request.rawBody.startsWith("cvcAPIData="));
    const QByteArray encoded = request.rawBody.mid(11);
    EXPECT_FALSE(encoded.contains('&') || encoded.contains('=') || encoded.contains('+'));
    EXPECT_EQ(request.element(QStringLiteral("username")), QStringLiteral("a+b=c&amp;d@example.com"));
    EXPECT_EQ(request.element(QStringLiteral("request_time")), kTestRequestTimeText);
    EXPECT_FALSE(request.hasElement(QStringLiteral("session_token")));
}

TEST_F(CloudClientTest, TokenFormCarriesTheStoredTokenAndReference)
{
    const QString token = m_service->issueToken(QStringLiteral("user@example.com"));
    m_client->saveCVCtoken(token);
    m_service->setReply(QStringLiteral("deleteGroup/"), CloudTestReply::success(QStringLiteral("deleteGroup/")));
    m_client->sendDataStrElementsStrFileAtPathServiceNameStrRefStr(QStringLiteral("Crew"),
                                                                   QStringLiteral("<name>Crew</name>\n"), QString(),
                                                                   QStringLiteral("deleteGroup/"),
                                                                   QStringLiteral("a@x.com, b@x.com"));
    ASSERT_TRUE(m_service->waitForRequestCount(1));
    const CloudTestRequest request = m_service->requests().first();
    EXPECT_TRUE(request.signatureValid);
    EXPECT_EQ(request.element(QStringLiteral("session_token")), token);
    EXPECT_EQ(request.element(QStringLiteral("ref")), QStringLiteral("a@x.com, b@x.com"));
    EXPECT_EQ(request.dataValues(), QStringList{QStringLiteral("Crew")});
    EXPECT_EQ(m_client->currentServiceStr(), QStringLiteral("deleteGroup/"));
}

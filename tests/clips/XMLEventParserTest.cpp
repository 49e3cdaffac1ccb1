// The event parser on hand-made documents: what reaches the delegate, and
// that hostile documents can neither read local files nor expand entities.

#include "XMLEventParser.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Records every event as one line.
class Recorder : public XMLEventParserDelegate
{
public:
    QStringList events;
    QString text;
    int errors = 0;
    QString abortAtElement;

    void parserDidStartElement(XMLEventParser* parser, const QString& name, const Attributes& attributes) override
    {
        QStringList parts{QStringLiteral("start ") + name};
        for (const auto& [key, value] : attributes)
            parts.append(key + QLatin1Char('=') + value);
        events.append(parts.join(QLatin1Char(' ')));
        if (name == abortAtElement)
            parser->abortParsing();
    }
    void parserFoundCharacters(XMLEventParser*, const QString& piece) override { text += piece; }
    void parserDidEndElement(XMLEventParser*, const QString& name) override
    {
        events.append(QStringLiteral("end ") + name);
    }
    void parserDidEndDocument(XMLEventParser*) override { events.append(QStringLiteral("document end")); }
    void parserParseErrorOccurred(XMLEventParser*, const XMLParseError& error) override
    {
        ++errors;
        events.append(QStringLiteral("error ") + error.message);
    }
};

QString writeDocument(const QString& name, const QByteArray& content)
{
    const QString path = QDir(TestEnvironment::makeTempFolder(QStringLiteral("xml"))).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

struct ParseResult {
    bool parsed = false;
    bool refused = false;
    Recorder recorder;
};

void parseDocument(const QByteArray& content, ParseResult& result, const QString& abortAt = QString())
{
    XMLEventParser parser(writeDocument(QStringLiteral("doc.xml"), content));
    ASSERT_TRUE(parser.isValid());
    result.recorder.abortAtElement = abortAt;
    parser.setDelegate(&result.recorder);
    result.parsed = parser.parse();
    result.refused = parser.refusedEntities();
}

} // namespace

TEST(XMLEventParser, DeliversElementsAttributesAndTextInDocumentOrder)
{
    ParseResult result;
    parseDocument("<?xml version=\"1.0\"?>\n<a x=\"1\" y=\"Tom &amp; Jerry &#38; &lt;co&gt; &amp;amp;\">"
                  "Tom &amp; Jerry<b/><![CDATA[ raw ]]></a>",
                  result);
    EXPECT_TRUE(result.parsed);
    EXPECT_EQ(result.recorder.events,
              (QStringList{QStringLiteral("start a x=1 y=Tom & Jerry & <co> &amp;"), QStringLiteral("start b"),
                           QStringLiteral("end b"), QStringLiteral("end a"), QStringLiteral("document end")}));
    // The entity arrives as a piece of its own; joined, the blanks survive.
    EXPECT_EQ(result.recorder.text, QStringLiteral("Tom & Jerry raw "));
}

TEST(XMLEventParser, RefusesEveryDocumentThatDeclaresEntities)
{
    const QString secretPath = writeDocument(QStringLiteral("secret.txt"), "TOP-SECRET-CONTENT");
    const QByteArray laughs = "<!DOCTYPE a [<!ENTITY l0 \"ha\"><!ENTITY l1 \"&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;\">"
                              "<!ENTITY l2 \"&l1;&l1;&l1;&l1;&l1;&l1;&l1;&l1;\">"
                              "<!ENTITY l3 \"&l2;&l2;&l2;&l2;&l2;&l2;&l2;&l2;\">]><a>&l3;</a>";
    const struct {
        const char* name;
        QByteArray document;
    } rows[] = {
        {"external entity naming a local file",
         "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secretPath.toUtf8() + "\">]><a>&e;</a>"},
        {"external entity by relative name", "<!DOCTYPE a [<!ENTITY e SYSTEM \"secret.txt\">]><a>&e;</a>"},
        {"nested expansion", laughs},
        {"parameter entity",
         "<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + secretPath.toUtf8() + "\"> %p;]><a/>"},
        {"unparsed entity", "<!DOCTYPE a [<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"x\" NDATA n>]><a/>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ParseResult result;
        parseDocument(row.document, result);
        EXPECT_FALSE(result.parsed);
        EXPECT_TRUE(result.refused);
        EXPECT_FALSE(result.recorder.text.contains(QStringLiteral("SECRET")));
        EXPECT_FALSE(result.recorder.events.contains(QStringLiteral("document end")));
        EXPECT_FALSE(result.recorder.text.contains(QStringLiteral("haha")));
    }
}

TEST(XMLEventParser, LoadsNoExternalSubsetAndReportsUndefinedEntities)
{
    const QString dtdPath = writeDocument(QStringLiteral("evil.dtd"), "<!ENTITY e \"FROM-THE-DTD\">");
    ParseResult result;
    parseDocument("<!DOCTYPE a SYSTEM \"file://" + dtdPath.toUtf8() + "\"><a>&e;</a>", result);
    EXPECT_FALSE(result.parsed);
    EXPECT_FALSE(result.refused);
    EXPECT_FALSE(result.recorder.text.contains(QStringLiteral("FROM-THE-DTD")));
}

TEST(XMLEventParser, ReportsOneErrorForATruncatedDocumentAndNoEnd)
{
    ParseResult result;
    parseDocument("<a><b attr=\"1\">text</b><c", result);
    EXPECT_FALSE(result.parsed);
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.recorder.errors, 1);
    EXPECT_FALSE(result.recorder.events.contains(QStringLiteral("document end")));
}

TEST(XMLEventParser, NoEventReachesTheDelegateAfterAnAbort)
{
    ParseResult result;
    parseDocument("<a><b/><c/><d/></a>", result, QStringLiteral("b"));
    EXPECT_FALSE(result.parsed);
    EXPECT_EQ(result.recorder.events, (QStringList{QStringLiteral("start a"), QStringLiteral("start b")}));
    EXPECT_EQ(result.recorder.errors, 0);
}

TEST(XMLEventParser, ReadsADocumentLargerThanOneChunk)
{
    QByteArray document = "<list>";
    for (int i = 0; i < 20000; ++i)
        document += "<item n=\"" + QByteArray::number(i) + "\">value</item>";
    document += "</list>";
    ParseResult result;
    parseDocument(document, result);
    EXPECT_TRUE(result.parsed);
    EXPECT_EQ(result.recorder.events.size(), 2 * 20000 + 3);
    EXPECT_EQ(result.recorder.events.at(2 * 19999 + 1), QStringLiteral("start item n=19999"));
}

TEST(XMLEventParser, IsInvalidForAFileThatCannotBeOpened)
{
    XMLEventParser missing(QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("none.xml")));
    EXPECT_FALSE(missing.isValid());
    EXPECT_FALSE(missing.parse());
    XMLEventParser folder(TestEnvironment::makeTempFolder());
    EXPECT_FALSE(folder.isValid());
}

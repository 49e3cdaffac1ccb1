// Every real sample document, imported and written back, must validate
// against the document type of its own version and keep all its clips.

#include "FCPXMLWriter.h"
#include "ReaderFixture.h"
#include "TestPrinters.h"
#include "WriterTestSupport.h"

#include <libxml/parser.h>

namespace {

// Clip elements directly inside the written clip event.
qint64 countEventClips(const QString& path)
{
    const QByteArray bytes = readAllOf(path);
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    // No count can be negative, so the -1 for an unreadable document never equals the expected
    // number and the comparison fails instead of passing as zero clips.
    if (!doc)
        return -1;
    qint64 count = 0;
    xmlNodePtr library = FCPXMLWriter::findNodeNamedInNode(QStringLiteral("library"), xmlDocGetRootElement(doc));
    xmlNodePtr event = FCPXMLWriter::findNodeNamedInNode(QStringLiteral("event"), library);
    // Only direct children are walked, so a clip nested deeper is not counted; a missing event
    // skips the loop and gives 0.
    for (xmlNodePtr n = event ? xmlFirstElementChild(event) : nullptr; n; n = xmlNextElementSibling(n)) {
        const QByteArray name(reinterpret_cast<const char*>(n->name));
        if (name == "clip" || name == "asset-clip" || name == "mc-clip")
            ++count;
    }
    xmlFreeDoc(doc);
    return count;
}

class FCPXMLWriterSamplesTest : public ReaderTest
{
};

TEST_F(FCPXMLWriterSamplesTest, EverySampleWritesBackValid)
{
    const QStringList documents = TestEnvironment::fcpxmlDocuments();
    ASSERT_FALSE(documents.isEmpty());
    for (const QString& document : documents) {
        const QString entry = QFileInfo(document).fileName();
        SCOPED_TRACE(entry.toStdString());
        // The database is shared by all rounds of the loop, and rows left from the previous
        // document would be added to this one's expected count.
        app.deleteAllClipData();
        const ImportResult imported = importPath(document);
        if (!imported.actions.contains(QStringLiteral("fcpxmlParseComplete")))
            continue; // documents the reader refuses are the reader's tests

        const QString version = app.tags->contentsForTagName(QStringLiteral("version")).value(0);
        ASSERT_FALSE(version.isEmpty());
        const QString path = FCPXMLWriter::outputPathForImportedFileInFolderVersion(
            entry, TestEnvironment::makeTempFolder(QStringLiteral("out")), version);
        // Adds up the nodes each row yields, not the rows, so a row that yields none or several
        // still balances. The probe is a writer of its own, gone before the real export begins.
        qint64 expectedClips = 0;
        {
            FCPXMLWriter probe;
            for (const QVariant& id : app.clips->allRecordIDs())
                expectedClips += probe.nodesForClipID(id.toLongLong()).size();
        }

        FCPXMLWriter writer;
        ASSERT_TRUE(writer.writeDocumentToPathForDelegateAutoExport(path, nullptr, false));
        EXPECT_EQ(writer.fcpxmlVersionStr(), version);
        // Comparing the two booleans checks both directions: from 1.10 on the path must lie in a
        // bundle, and for an older version it must not.
        EXPECT_EQ(path.endsWith(QLatin1String(".fcpxmld/Info.fcpxml")),
                  FCPXMLParser::isFCPXMLVersionAtLeast(version, QStringLiteral("1.10")))
            << version.toStdString();
        EXPECT_EQ(dtdErrorsForVersion(path, version), QString()) << version.toStdString();
        EXPECT_EQ(countEventClips(path), expectedClips);
    }
}

} // namespace

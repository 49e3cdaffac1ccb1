#include "ClipStoreFixture.h"
#include "FCPXMLParser.h"
#include "FCPXMLWriter.h"
#include "PartialOutput.h"
#include "TestEnvironment.h"
#include "TestPrinters.h"
#include "VellUtils.h"
#include "WriterTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ctime>
#include <utime.h>

namespace {

// An element's attributes in their order, as "name=value".
QStringList attributesOf(xmlNodePtr node)
{
    QStringList pairs;
    for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute));
        pairs << QString::fromUtf8(reinterpret_cast<const char*>(attribute->name)) + QLatin1Char('=')
                     + QString::fromUtf8(reinterpret_cast<const char*>(value));
        xmlFree(value);
    }
    return pairs;
}

class FailingWriter : public FCPXMLWriter
{
protected:
    bool writeBytesToFile(QFile& file, const char* bytes, qint64 size, QString* error) override
    {
        // Leave part of a document behind, as a full disk would.
        file.write(bytes, size / 2);
        *error = QStringLiteral("No space left on device");
        return false;
    }
};

class FCPXMLWriterDocumentTest : public ClipStoreTest
{
protected:
    // One format, one asset with its clip and asset-clip element, and a
    // keyword collection of the imported document.
    void buildStore(const QString& version, bool withMediaRep, const QString& mediaRepSig)
    {
        addTag(*app.tags, "version", ClipTags::kVersionRole, 0, version);
        addTag(*app.tags, "keyword-collection", ClipTags::kKeywordCollectionRole, 0, QStringLiteral("Interviews"));

        app.formats->nuInstance();
        app.formats->setFormat_id_str(QStringLiteral("r1"));
        app.formats->setFps(25);
        app.formats->setAttribsDict({{QStringLiteral("height"), QStringLiteral("1080")},
                                     {QStringLiteral("width"), QStringLiteral("1920")},
                                     {QStringLiteral("frameDuration"), QStringLiteral("100/2500s")},
                                     {QStringLiteral("name"), QStringLiteral("FFVideoFormat1080p25")},
                                     {QStringLiteral("id"), QStringLiteral("r1")}});
        app.formats->save();

        app.clips->nuInstance();
        app.clips->setName(QStringLiteral("A001"));
        app.clips->setMediaFilename(QStringLiteral("A001.mov"));
        app.clips->setFps(25);
        app.clips->setStartTC(3600);
        app.clips->setDuration(10);
        app.clips->setUid(QStringLiteral("UID1"));
        app.clips->setAsset_id_str(QStringLiteral("r2"));
        app.clips->save();
        clipID = app.clips->pk();

        QVariantMap asset = {{QStringLiteral("id"), QStringLiteral("r2")},
                             {QStringLiteral("name"), QStringLiteral("A001")},
                             {QStringLiteral("uid"), QStringLiteral("UID1")},
                             {QStringLiteral("start"), QStringLiteral("3600s")},
                             {QStringLiteral("duration"), QStringLiteral("10s")},
                             {QStringLiteral("hasVideo"), QStringLiteral("1")},
                             {QStringLiteral("format"), QStringLiteral("r1")}};
        if (!withMediaRep)
            asset.insert(QStringLiteral("src"), QStringLiteral("file:///media/A001.mov"));
        addTag(*app.tags, "asset", ClipTags::kAssetRole, 0, QString(), asset);
        if (withMediaRep)
            addTag(*app.tags, "media-rep", ClipTags::kClipChildRole, mediaRepSig == QLatin1String("UID1") ? clipID : 0,
                   mediaRepSig,
                   {{QStringLiteral("kind"), QStringLiteral("original-media")},
                    {QStringLiteral("sig"), mediaRepSig},
                    {QStringLiteral("src"), QStringLiteral("file:///media/A001.mov")}});
        // An element whose attribute carries a character XML cannot hold.
        addTag(*app.tags, "asset-clip", ClipTags::kClipChildRole, clipID, QString(),
               {{QStringLiteral("ref"), QStringLiteral("r2")},
                {QStringLiteral("name"), QStringLiteral("A001\x01 & <b>")},
                {QStringLiteral("duration"), QStringLiteral("10s")},
                {QStringLiteral("format"), QStringLiteral("r1")},
                {QStringLiteral("tcFormat"), QStringLiteral("NDF")}});
    }

    qint64 clipID = 0;
};

TEST_F(FCPXMLWriterDocumentTest, PlainFileAndBundleValidateAgainstTheirVersion)
{
    struct Case
    {
        const char* version;
        bool bundle;
        const char* mediaRepSig;
    };
    // The last case's media-rep signature names no asset: the asset keeps the
    // representation that was read inside it.
    for (const Case& c : {Case{"1.8", false, ""}, Case{"1.9", false, "UID1"}, Case{"1.10", true, "UID1"},
                          Case{"1.11", true, "OTHER"}}) {
        SCOPED_TRACE(c.version);
        app.clips->deleteAllAndVacuum(false);
        app.formats->deleteAllAndVacuum(false);
        app.tags->deleteAllAndVacuum(false);
        const QString version = QString::fromLatin1(c.version);
        buildStore(version, FCPXMLParser::isFCPXMLVersionAtLeast(version, QStringLiteral("1.9")),
                   QString::fromLatin1(c.mediaRepSig));

        const QString folder = TestEnvironment::makeTempFolder();
        const QString path =
            FCPXMLWriter::outputPathForImportedFileInFolderVersion(QStringLiteral("Day1.fcpxml"), folder, version);
        EXPECT_EQ(path.endsWith(QLatin1String("Day1-Corvantide.fcpxmld/Info.fcpxml")), c.bundle) << path.toStdString();
        FCPXMLWriter writer;
        ASSERT_TRUE(writer.writeDocumentToPathForDelegateAutoExport(path, nullptr, false));
        EXPECT_EQ(dtdErrorsForVersion(path, version), QString());

        const QString text = QString::fromUtf8(readAllOf(path));
        EXPECT_TRUE(text.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n")));
        EXPECT_TRUE(text.contains(QLatin1String("<event name=\"Day1-Vividodi\">")));
        EXPECT_TRUE(text.contains(QLatin1String(
            "<format id=\"r1\" name=\"FFVideoFormat1080p25\" frameDuration=\"100/2500s\" height=\"1080\" width=\"1920\"/>")));
        EXPECT_TRUE(text.contains(QLatin1String("name=\"A001 &amp; &lt;b&gt;\" duration=\"10s\" format=\"r1\" ref=\"r2\" tcFormat=\"NDF\" offset=\"90000000/25000s\"")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("<keyword-collection name=\"Interviews\"/>")));
        EXPECT_TRUE(text.contains(QLatin1String("<effect id=\"rBLTefx1\" name=\"Basic Lower Third\"")));
        if (FCPXMLParser::isFCPXMLVersionAtLeast(version, QStringLiteral("1.9"))) {
            EXPECT_TRUE(text.contains(QLatin1String("<media-rep kind=\"original-media\"")));
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
    }
}

TEST_F(FCPXMLWriterDocumentTest, FailedWriteLeavesThePreviousOutput)
{
    buildStore(QStringLiteral("1.8"), false, QString());
    const QString folder = TestEnvironment::makeTempFolder();
    for (const QString& path : {QDir(folder).filePath(QStringLiteral("Day1-Corvantide.fcpxml")),
                                QDir(folder).filePath(QStringLiteral("Day1-Corvantide.fcpxmld/Info.fcpxml"))}) {
        SCOPED_TRACE(path.toStdString());
        FCPXMLWriter writer;
        ASSERT_TRUE(writer.writeDocumentToPathForDelegateAutoExport(path, nullptr, false));
        const QByteArray previous = readAllOf(path);
        ASSERT_FALSE(previous.isEmpty());

        FailingWriter failing;
        EXPECT_FALSE(failing.writeDocumentToPathForDelegateAutoExport(path, nullptr, false));
        EXPECT_EQ(readAllOf(path), previous);
    }
    // Nothing but the two outputs: no half-written sibling stays behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
}

// What an export killed before its rename leaves in the export folder goes
// with the next export into that folder; nothing else there does, nor a
// partial output that an export of this process or of another is writing.
TEST_F(FCPXMLWriterDocumentTest, TheNextExportRemovesWhatAKilledExportLeftBehind)
{
    buildStore(QStringLiteral("1.10"), true, QStringLiteral("UID1"));
    const QString folder = TestEnvironment::makeTempFolder();
    const QDir dir(folder);
    const auto write = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n<fcpxml version=\"1.10\"><resources>");
    };
    // Left as a killed export leaves its partial outputs: named by the
    // writer's own rule, the process that claimed them gone.
    const auto leftBehind = [&](const char* output) {
        return PartialOutput(dir.filePath(QString::fromLatin1(output))).path();
    };
    const QString killedBundle = leftBehind("Day 1-Corvantide.fcpxmld");
    write(QDir(killedBundle).filePath(QStringLiteral("Info.fcpxml")));
    const QString killedFile = leftBehind("Day 1-Corvantide.fcpxml");
    write(killedFile);
    const QString emptyBundle = leftBehind("Day 3-Corvantide.fcpxmld");
    ASSERT_TRUE(QDir().mkdir(emptyBundle));

    // Kept: a partial output holding more than its document, one just being
    // made, one another export is writing (its document locked), one an
    // export of this process claims, items of other names, and a link.
    const QString moreInside = leftBehind("Day 4-Corvantide.fcpxmld");
    write(QDir(moreInside).filePath(QStringLiteral("Info.fcpxml")));
    write(QDir(moreInside).filePath(QStringLiteral("Notes.txt")));
    const QString locked = leftBehind("Day 5-Corvantide.fcpxml");
    write(locked);
    QFile lockedFile(locked);
    ASSERT_TRUE(lockedFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(PartialOutput::lockWhileWriting(lockedFile.handle()));
    const PartialOutput claimed(dir.filePath(QStringLiteral("Day 6-Corvantide.fcpxml")));
    write(claimed.path());
    const QString elsewhere = TestEnvironment::makeTempFolder();
    write(QDir(elsewhere).filePath(QStringLiteral("Info.fcpxml")));
    ASSERT_TRUE(QFile::link(elsewhere, dir.filePath(QStringLiteral(".Day 7-Corvantide.fcpxmld.vividodi-0123456789ab"))));
    for (const char* name : {".Day 1-Corvantide.fcpxml.vividodi-0123456789AB", ".notes.txt.vividodi-0123456789ab",
                             "Day 1-Corvantide.fcpxml", "Vividodi Watch Folder/.Day 1-Corvantide.fcpxml.vividodi-0123456789ab"})
        write(dir.filePath(QString::fromLatin1(name)));
    const auto listing = [&dir] {
        QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    };
    QStringList kept = listing();
    for (const QString& gone : {killedBundle, killedFile})
        kept.removeOne(QFileInfo(gone).fileName());

    const QString path = FCPXMLWriter::outputPathForImportedFileInFolderVersion(QStringLiteral("Day 2.fcpxml"), folder,
                                                                               QStringLiteral("1.10"));
    FCPXMLWriter writer;
    ASSERT_TRUE(writer.writeDocumentToPathForDelegateAutoExport(path, nullptr, false));
    kept << QStringLiteral("Day 2-Corvantide.fcpxmld");
    kept.sort();
    EXPECT_EQ(listing(), kept);
    EXPECT_TRUE(QFileInfo::exists(QDir(elsewhere).filePath(QStringLiteral("Info.fcpxml"))));

    // A partial bundle still without its document two minutes after it was
    // made is no export's any more.
    const time_t twoMinutesAgo = time(nullptr) - 120;
    const utimbuf times{twoMinutesAgo, twoMinutesAgo};
    ASSERT_EQ(utime(QFile::encodeName(emptyBundle).constData(), &times), 0);
    EXPECT_EQ(PartialOutput::removeLeftoversInFolder(folder), QStringList{emptyBundle});
}

TEST(PartialOutputNames, OnlyTheWritersOwnFormIsALeftover)
{
    const struct {
        const char* name;
        bool partial;
    } rows[] = {
        {".Day 1-Corvantide.fcpxml.vividodi-0123456789ab", true},
        {".Day 1-Corvantide.fcpxmld.vividodi-abcdef012345", true},
        {"Day 1-Corvantide.fcpxml.vividodi-0123456789ab", false}, // not hidden
        {".Day 1-Corvantide.fcpxml.vividodi-0123456789a", false}, // eleven digits
        {".Day 1-Corvantide.fcpxml.vividodi-0123456789abc", false},
        {".Day 1-Corvantide.fcpxml.vividodi-0123456789AB", false},
        {".Day 1.qzbak.vividodi-0123456789ab", false},
        {".fcpxml.vividodi-0123456789ab", false},
        {".Day 1-Corvantide.fcpxml", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PartialOutput::isPartialOutputName(QString::fromLatin1(row.name)), row.partial);
    }
}

// An export for the editing application asks a moment later to open the
// document there; a window closed in between must not receive the request.
TEST_F(FCPXMLWriterDocumentTest, AReportForADelegateThatIsGoneIsDropped)
{
    class Window : public QObject, public ActionsDelegate
    {
    public:
        explicit Window(int* reports) : m_reports(reports) {}
        void doActionNamedWithObject(const QString&, const QVariant&) override { ++*m_reports; }

    private:
        int* m_reports;
    };

    buildStore(QStringLiteral("1.8"), false, QString());
    const QString folder = TestEnvironment::makeTempFolder();
    int kept = 0;
    int gone = 0;
    Window stays(&kept);
    auto* closes = new Window(&gone);
    FCPXMLWriter writer;
    ASSERT_TRUE(writer.writeDocumentToPathForDelegateAutoExport(
        QDir(folder).filePath(QStringLiteral("a-Corvantide.fcpxml")), &stays, true));
    ASSERT_TRUE(writer.writeDocumentToPathForDelegateAutoExport(
        QDir(folder).filePath(QStringLiteral("b-Corvantide.fcpxml")), closes, true));
    delete closes;
    QCoreApplication::processEvents();
    EXPECT_GT(kept, 0);
    EXPECT_EQ(gone, 0);
}

TEST_F(FCPXMLWriterDocumentTest, NoClipsAndNoFormatsWritesNothing)
{
    app.clips->deleteAllAndVacuum(false);
    app.formats->deleteAllAndVacuum(false);
    const QString path = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("x-Corvantide.fcpxml"));
    FCPXMLWriter writer;
    EXPECT_FALSE(writer.writeDocumentToPathForDelegateAutoExport(path, nullptr, false));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(FCPXMLWriterLabel, LabelOfPlainFileAndBundle)
{
    EXPECT_EQ(FCPXMLWriter::documentLabelForPath(QStringLiteral("/x/Day1-Corvantide.fcpxml")), QStringLiteral("Day1-"));
    EXPECT_EQ(FCPXMLWriter::documentLabelForPath(QStringLiteral("/x/Day1-Corvantide.fcpxmld/Info.fcpxml")),
              QStringLiteral("Day1-"));
}

TEST(FCPXMLWriterExported, TheBundleIsTheDocumentAndOtherActionsDoNothing)
{
    EXPECT_EQ(FCPXMLWriter::exportedDocumentPathForOutputPath(QStringLiteral("/x/Day1-Corvantide.fcpxml")),
              QStringLiteral("/x/Day1-Corvantide.fcpxml"));
    EXPECT_EQ(FCPXMLWriter::exportedDocumentPathForOutputPath(QStringLiteral("/x/Day1-Corvantide.fcpxmld/Info.fcpxml")),
              QStringLiteral("/x/Day1-Corvantide.fcpxmld"));
    EXPECT_EQ(FCPXMLWriter::exportedDocumentPathForOutputPath(QStringLiteral("/x/Plain/Info.fcpxml")),
              QStringLiteral("/x/Plain/Info.fcpxml"));
    EXPECT_FALSE(FCPXMLWriter::performExportedDocumentActionForOutputPath(QStringLiteral("exportXML"),
                                                                          QStringLiteral("/x/Day1.fcpxml")));
}

TEST(FCPXMLWriterAttributes, PriorityNamesFirstThenCaseInsensitive)
{
    const QVariantMap attribs = {{QStringLiteral("height"), 1}, {QStringLiteral("width"), 1},
                                 {QStringLiteral("frameDuration"), 1}, {QStringLiteral("name"), 1},
                                 {QStringLiteral("id"), 1}, {QStringLiteral("Audio"), 1},
                                 {QStringLiteral("start"), 1}, {QStringLiteral("offset"), 1}};
    EXPECT_EQ(FCPXMLWriter::arrayForAttribsDict(attribs),
              QStringList({"id", "name", "offset", "start", "Audio", "frameDuration", "height", "width"}));
}

// Stored attribute texts go to an element as they are only when that gives
// what reading them into a dictionary first gives; any other text is left
// to the dictionary.
TEST(FCPXMLWriterAttributes, StoredTextsAsTheirDictionaryWrites)
{
    struct Case {
        const char* name;
        QByteArray stored;
        bool direct;
    };
    const Case cases[] = {
        {"plain", R"({"duration":"10s","id":"r1","Name2":"b","name":"A","start":"0s","uid":"X"})", true},
        {"outside ASCII", "{\"name\":\"Caf\xC3\xA9 \xE2\x98\x95 \xF0\x9F\x98\x80\",\"note\":\"a/b <c> & 'd'\"}", true},
        {"none", "{}", true},
        {"escaped quote", R"({"name":"A \"wide\""})", false},
        {"escaped line feed", R"({"name":"A\nB"})", false},
        {"repeated name", R"({"name":"A","name":"B"})", false},
        {"empty name", R"({"":"A"})", false},
        {"not XML text", "{\"name\":\"a\xEF\xBF\xBE\"}", false},
        {"not UTF-8", "{\"name\":\"a\xC3\"}", false},
        {"surrogate", "{\"name\":\"a\xED\xA0\x80\"}", false},
        {"number", R"({"count":1})", false},
        {"white space", R"({"name": "A"})", false},
        {"empty", "", false},
        // Long runs of plain bytes, with what stops them anywhere in a word.
        {"long plain",
         R"({"src":"file:///Volumes/Media/Harbour%20Lights/Day%2001/A001C001.mov","uid":"8549051E4C6DBED1"})", true},
        {"outside ASCII after a long run", "{\"name\":\"abcdefghijklmnop\xC3\xA9qrstuvwxyz0123456\"}", true},
        {"escape after a long run", R"({"name":"abcdefghijklmnopqrstuvw\"x"})", false},
        {"tab after a long run", "{\"name\":\"abcdefghijklmnopq\tr\"}", false},
        {"not UTF-8 after a long run", "{\"name\":\"abcdefghijklmnopqrstuvwxyz\xC3(\"}", false},
        {"not XML text after a long run", "{\"name\":\"abcdefghijklmnopqrstuvwxy\xEF\xBF\xBF\"}", false},
        {"long names", R"({"audioChannelsAndMore":"2","videoSourcesAndMore":"1"})", true},
        {"space in a long name", R"({"audioChannels AndMore":"2"})", false},
        {"outside ASCII in a long name", "{\"audioChann\xC3\xA9lsAndMore\":\"2\"}", false},
    };
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xmlNodePtr direct = xmlNewDocNode(doc, nullptr, BAD_CAST "asset", nullptr);
        EXPECT_EQ(FCPXMLWriter::addStoredAttributesToNode(c.stored, direct), c.direct);
        xmlNodePtr throughDictionary = xmlNewDocNode(doc, nullptr, BAD_CAST "asset", nullptr);
        const QVariantMap attribs = VellUtils::dictFromJsonString(QString::fromUtf8(c.stored));
        for (const QString& key : FCPXMLWriter::arrayForAttribsDict(attribs))
            FCPXMLWriter::addAttributeToNode(key, attribs.value(key).toString(), throughDictionary);
        if (c.direct)
            EXPECT_EQ(attributesOf(direct), attributesOf(throughDictionary));
        else
            EXPECT_TRUE(attributesOf(direct).isEmpty());
        xmlFreeNode(direct);
        xmlFreeNode(throughDictionary);
    }
    xmlFreeDoc(doc);
}

// Attributes set from their bytes make the element libxml2's own setting
// makes, value by value, whether the element has the attribute already or
// not, for values on either side of what a text node keeps inside itself;
// the element then changes and goes as libxml2's do.
TEST(FCPXMLWriterAttributes, TextAttributesAsLibxmlSetsThem)
{
    const char* const values[] = {"", "0s", "fifteen chars__", "sixteen chars___", "1001/30000s <&> \"q\" \t\n"};
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    doc->dict = xmlDictCreate();
    for (const char* value : values) {
        SCOPED_TRACE(value);
        for (const bool present : {false, true}) {
            xmlNodePtr ours = xmlNewDocNode(doc, nullptr, BAD_CAST "clip", nullptr);
            xmlNodePtr theirs = xmlNewDocNode(doc, nullptr, BAD_CAST "clip", nullptr);
            for (xmlNodePtr node : {ours, theirs}) {
                xmlNewProp(node, BAD_CAST "name", BAD_CAST "A");
                if (present)
                    xmlNewProp(node, BAD_CAST "start", BAD_CAST "a value long enough to be held apart");
            }
            FCPXMLWriter::setTextAttribute(ours, "start", value);
            FCPXMLWriter::appendTextAttribute(ours, "duration", value);
            xmlSetProp(theirs, BAD_CAST "start", BAD_CAST value);
            xmlNewProp(theirs, BAD_CAST "duration", BAD_CAST value);
            EXPECT_EQ(attributesOf(ours), attributesOf(theirs));
            for (xmlNodePtr node : {ours, theirs}) {
                xmlNodeAddContent(xmlHasProp(node, BAD_CAST "duration")->children, BAD_CAST "+more");
                xmlSetProp(node, BAD_CAST "start", BAD_CAST "1s");
            }
            EXPECT_EQ(attributesOf(ours), attributesOf(theirs));
            xmlFreeNode(ours);
            xmlFreeNode(theirs);
        }
    }
    xmlFreeDoc(doc);
}

// The keywords, markers and ratings the writer makes by the thousand get
// their attributes in the order and with the texts a dictionary gives them.
TEST(FCPXMLWriterAttributes, OrderedAttributesAsTheirDictionaryWrites)
{
    const QString values[] = {QStringLiteral("10s"), QString(), QStringLiteral("a\x01\tb\uFFFE"),
                              QStringLiteral("Caf\u00e9 \u2615 <&> \"q\" 'a'"), QString(QChar(0xD800))};
    FCPXMLWriter writer;
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        xmlNodePtr ordered = writer.addNewChildNodeNamedWithOrderedAttributesToParentNode(
            "keyword", {{"start", QStringLiteral("1/25s")}, {"duration", value}, {"value", value}}, nullptr);
        xmlNodePtr throughDictionary = writer.addNewChildNodeNamedWithAttribsDictContentsToParentNode(
            QStringLiteral("keyword"),
            {{QStringLiteral("value"), value}, {QStringLiteral("duration"), value},
             {QStringLiteral("start"), QStringLiteral("1/25s")}},
            QString(), nullptr);
        EXPECT_EQ(attributesOf(ordered), attributesOf(throughDictionary));
        EXPECT_STREQ(reinterpret_cast<const char*>(ordered->name), "keyword");
    }
}

TEST(FCPXMLWriterText, EscapedNoteAndXmlSafeText)
{
    EXPECT_EQ(FCPXMLWriter::fcpxEscapedNoteStr(QStringLiteral("  wide,\nclose ")),
              QStringLiteral("wide\u201A close"));
    EXPECT_EQ(FCPXMLWriter::xmlSafeString(QStringLiteral("a\x01\x1F\tb\uFFFEc")), QStringLiteral("a\tbc"));
}

TEST_F(FCPXMLWriterDocumentTest, AnElementTreeOfAnyDepthIsWrittenBack)
{
    // A store an earlier version filled from a document nested 100,000 deep:
    // the export rebuilds it without a recursion as deep as the tree.
    buildStore(QStringLiteral("1.8"), false, QString());
    const qint64 element = app.tags->idForTagParentTypeParentID(QStringLiteral("asset-clip"), ClipTags::kClipChildRole, clipID);
    ASSERT_GT(element, 0);
    constexpr int kDepth = 100000;
    ASSERT_TRUE(app.tags->doQuery(
        QStringLiteral("WITH RECURSIVE chain(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM chain WHERE n < %1) "
                       "INSERT INTO `clip_tags` (`pk`, `createDate`, `parent_id`, `parent_type`, `tag_name`, `contents`, "
                       "`attribs`) SELECT %2 + n, 2000000000 + n, CASE n WHEN 1 THEN %2 ELSE %2 + n - 1 END, 't', "
                       "'note', CASE n WHEN %1 THEN 'deepest' ELSE '' END, '' FROM chain")
            .arg(kDepth)
            .arg(element + 1000)));
    // The first row of the chain hangs below the asset-clip.
    ASSERT_TRUE(app.tags->doQuery(QStringLiteral("UPDATE `clip_tags` SET `parent_id` = %1 WHERE `pk` = %2")
                                      .arg(element)
                                      .arg(element + 1001)));

    const QString path = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("Deep-Corvantide.fcpxml"));
    FCPXMLWriter writer;
    ASSERT_TRUE(writer.writeDocumentToPathForDelegateAutoExport(path, nullptr, false));
    const QByteArray written = readAllOf(path);
    EXPECT_EQ(written.count("<note"), kDepth);
    EXPECT_TRUE(written.contains("<note>deepest</note>"));
}

} // namespace

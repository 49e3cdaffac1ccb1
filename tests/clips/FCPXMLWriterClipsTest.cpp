#include "ClipStoreFixture.h"
#include "FCPXMLWriter.h"
#include "TestPrinters.h"

#include <gtest/gtest.h>

namespace {

// "name" or "name=value" of each child element, in order.
QStringList childSummary(xmlNodePtr node)
{
    QStringList names;
    for (xmlNodePtr n = xmlFirstElementChild(node); n; n = xmlNextElementSibling(n)) {
        QString entry = QString::fromUtf8(reinterpret_cast<const char*>(n->name));
        if (const auto value = FCPXMLWriter::stringForAttributeNameInNode(QStringLiteral("value"), n))
            entry += QLatin1Char('=') + *value;
        names << entry;
    }
    return names;
}

class FCPXMLWriterClipsTest : public ClipStoreTest
{
protected:
    xmlNodePtr element(const char* name, xmlNodePtr parent, const QVariantMap& attribs = {})
    {
        return writer.addNewChildNodeNamedWithAttribsDictContentsToParentNode(QString::fromLatin1(name), attribs,
                                                                             QString(), parent);
    }

    void insert(const char* name, const char* value, xmlNodePtr clip)
    {
        writer.insertMarkerOrKeywordNodeToClipNode(
            element(name, nullptr, {{QStringLiteral("value"), QString::fromLatin1(value)}}), clip);
    }

    FCPXMLWriter writer;
};

TEST_F(FCPXMLWriterClipsTest, AnnotationPositions)
{
    // Keywords after the same reference child come out in reverse order; a
    // marker follows the video, later keywords follow the markers.
    xmlNodePtr clip = element("clip", nullptr);
    element("video", clip);
    insert("keyword", "k1", clip);
    insert("keyword", "k2", clip);
    EXPECT_EQ(childSummary(clip), QStringList({"video", "keyword=k2", "keyword=k1"}));
    insert("marker", "m1", clip);
    insert("keyword", "k3", clip);
    EXPECT_EQ(childSummary(clip), QStringList({"video", "marker=m1", "keyword=k3", "keyword=k2", "keyword=k1"}));

    // Where the reference child would break the document type, the nearest
    // allowed place is taken: after a conform-rate that follows the note,
    // and before channel sources, filters and metadata.
    xmlNodePtr assetClip = element("asset-clip", nullptr);
    element("note", assetClip);
    element("conform-rate", assetClip);
    element("audio-channel-source", assetClip);
    element("filter-video", assetClip);
    element("metadata", assetClip);
    insert("keyword", "k", assetClip);
    insert("rating", "favorite", assetClip);
    EXPECT_EQ(childSummary(assetClip), QStringList({"note", "conform-rate", "rating=favorite", "keyword=k",
                                                    "audio-channel-source", "filter-video", "metadata"}));

    xmlNodePtr bare = element("asset-clip", nullptr);
    element("metadata", bare);
    insert("marker", "m", bare);
    EXPECT_EQ(childSummary(bare), QStringList({"marker=m", "metadata"}));

    xmlNodePtr multicam = element("mc-clip", nullptr);
    element("mc-source", multicam);
    insert("keyword", "k", multicam);
    EXPECT_EQ(childSummary(multicam), QStringList({"mc-source", "keyword=k"}));
}

TEST_F(FCPXMLWriterClipsTest, MetadataReplacesByKeyAndIgnoresEmptyValues)
{
    xmlNodePtr metadata = element("metadata", nullptr);
    EXPECT_NE(writer.addMetadataNodeForKeyValueToParentNode(QStringLiteral("com.apple.proapps.studio.scene"),
                                                            QStringLiteral("1"), metadata),
              nullptr);
    writer.addMetadataNodeForKeyValueToParentNode(QStringLiteral("com.apple.proapps.studio.shot"), QStringLiteral("2"),
                                                  metadata);
    writer.addMetadataNodeForKeyValueToParentNode(QStringLiteral("com.apple.proapps.studio.scene"), QStringLiteral("4"),
                                                  metadata);
    EXPECT_EQ(writer.addMetadataNodeForKeyValueToParentNode(QStringLiteral("com.apple.proapps.studio.shot"), QString(),
                                                            metadata),
              nullptr);
    // A key with a quote changes nothing but its own entries.
    writer.addMetadataNodeForKeyValueToParentNode(QStringLiteral("x' or '1'='1"), QStringLiteral("q"), metadata);
    EXPECT_EQ(childSummary(metadata), QStringList({"md=2", "md=4", "md=q"}));
}

TEST_F(FCPXMLWriterClipsTest, KeywordCollectionsSortDedupeAndRatings)
{
    xmlNodePtr event = element("event", nullptr);
    xmlNodePtr folder = element("collection-folder", event);
    QStringList keywords = {QStringLiteral("beach"), QStringLiteral("Reject"), QStringLiteral("Beach"),
                            QStringLiteral("favorite"), QStringLiteral("a,b")};
    writer.addKeywordsFromArrayToParentNodeKeywordFolderNodeFolderTitle(keywords, event, folder,
                                                                       QStringLiteral("Locations"));
    xmlNodePtr titled = xmlLastElementChild(event);
    ASSERT_EQ(FCPXMLWriter::stringForAttributeNameInNode(QStringLiteral("name"), titled), QStringLiteral("Locations"));
    ASSERT_EQ(xmlChildElementCount(titled), 2u);
    EXPECT_EQ(FCPXMLWriter::stringForAttributeNameInNode(QStringLiteral("name"), xmlFirstElementChild(titled)),
              QStringLiteral("a,b"));
    EXPECT_EQ(childSummary(folder), QStringList({"smart-collection", "smart-collection"}));
    EXPECT_EQ(childSummary(xmlFirstElementChild(folder)), QStringList({"match-ratings=favorites"}));
    EXPECT_EQ(childSummary(xmlLastElementChild(folder)), QStringList({"match-ratings=rejected"}));

    QStringList none;
    writer.addKeywordsFromArrayToParentNodeKeywordFolderNodeFolderTitle(none, event, folder, QStringLiteral("People"));
    EXPECT_EQ(xmlChildElementCount(event), 2u);
}

TEST_F(FCPXMLWriterClipsTest, MulticamAnglesAdvanceWhenSwitching)
{
    app.clips->nuInstance();
    app.clips->setMulticamType(Clips::MulticamClip);
    app.clips->setMediaFilename(QStringLiteral("MC1"));
    app.clips->setAsset_id_str(QStringLiteral("r9"));
    app.clips->setFps(25);
    app.clips->setDuration(4);
    app.clips->setAngleCount(3);
    app.clips->setAngleIndex(2);
    app.clips->save();
    const qint64 clipID = app.clips->pk();
    const qint64 media = addTag(*app.tags, "media", ClipTags::kMediaRole, clipID);
    const qint64 multicam = addTag(*app.tags, "multicam", ClipTags::kNestedRole, media);
    for (const char* angle : {"A0", "A1", "A2"})
        addTag(*app.tags, "mc-angle", ClipTags::kNestedRole, multicam, QString(),
               {{QStringLiteral("angleID"), QString::fromLatin1(angle)}});

    auto angleOf = [](xmlNodePtr clip) {
        return FCPXMLWriter::stringForAttributeNameInNode(QStringLiteral("angleID"), xmlFirstElementChild(clip));
    };
    writer.setSwitchMultiCamAngles(true);
    xmlNodePtr first = writer.nodeForClipID(clipID);
    xmlNodePtr second = writer.nodeForClipID(clipID);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(angleOf(first), QStringLiteral("A2"));
    EXPECT_EQ(angleOf(second), QStringLiteral("A0"));
    EXPECT_EQ(FCPXMLWriter::secondsFromFcpxTimeStr(
                  FCPXMLWriter::stringForAttributeNameInNode(QStringLiteral("duration"), first).value_or(QString())),
              4.0);

    // With the clip rows held, as during an export, the angle read is the
    // one saved last, and a reset is seen.
    ASSERT_TRUE(app.clips->holdRowsForReading());
    EXPECT_EQ(angleOf(writer.nodeForClipID(clipID)), QStringLiteral("A1"));
    EXPECT_EQ(angleOf(writer.nodeForClipID(clipID)), QStringLiteral("A2"));
    app.clips->resetAllMultiCamAngleIndexes();
    EXPECT_EQ(angleOf(writer.nodeForClipID(clipID)), QStringLiteral("A0"));
    app.clips->releaseRowsForReading();

    app.clips->saveIntegerToTableFieldForRecordWithID(5, QStringLiteral("angleIndex"), clipID);
    EXPECT_EQ(writer.nodeForClipID(clipID), nullptr);
}

TEST_F(FCPXMLWriterClipsTest, ClipOffsetsKeepExistingValues)
{
    app.clips->nuInstance();
    app.clips->setFps(25);
    app.clips->setStartTC(10);
    app.clips->save();
    const qint64 clipID = app.clips->pk();
    const qint64 clipRow = addTag(*app.tags, "clip", ClipTags::kClipChildRole, clipID);
    addTag(*app.tags, "video", ClipTags::kNestedRole, clipRow, QString(), {{QStringLiteral("offset"), QStringLiteral("7s")}});

    xmlNodePtr clip = writer.nodeForClipID(clipID);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(FCPXMLWriter::stringForAttributeNameInNode(QStringLiteral("offset"), xmlFirstElementChild(clip)),
              QStringLiteral("7s"));
    EXPECT_EQ(writer.nodeForClipID(0), nullptr);
    EXPECT_EQ(writer.nodeForClipID(clipID + 100), nullptr);
}

// Attributes read together from a held element row are the ones its
// dictionary holds, whether the stored text is read as it lies or only the
// dictionary can read it.
TEST_F(FCPXMLWriterClipsTest, RowAttributesReadTogetherAsTheDictionaryHoldsThem)
{
    const char* const stored[] = {
        R"({"audioRate":"48000","duration":"100/25s","start":"0s"})",
        "{\"name\":\"Caf\xC3\xA9 \xE2\x98\x95\",\"start\":\"1/25s\"}",
        R"({"duration":"2s","start":"A \"quoted\" \u00e9"})",
        R"({"start": "3s", "duration":"4s"})",
        R"({"start":"1s","start":"2s"})",
        R"({"audioRate":48000,"duration":"5s"})",
        "{\"start\":\"a\xEF\xBF\xBE\"}",
        "{}",
        "",
    };
    ClipTags& tags = *app.tags;
    QList<qint64> rows;
    for (const char* text : stored) {
        tags.nuInstance();
        tags.setTag_name(QStringLiteral("asset"));
        tags.setParent_type(QString::fromLatin1(ClipTags::kClipChildRole));
        tags.setAttribsJsonText(QString::fromUtf8(text));
        tags.save();
        rows << tags.pk();
    }
    ASSERT_TRUE(tags.holdRowsForReading());
    const std::initializer_list<QLatin1StringView> names = {
        QLatin1StringView("start"), QLatin1StringView("duration"), QLatin1StringView("audioRate"),
        QLatin1StringView("name"), QLatin1StringView("none")};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(stored[i]);
        tags.openWithIntegerID(rows.at(i));
        const QStringList together = FCPXMLWriter::attributesOfOpenElementRow(tags, names);
        QStringList held;
        for (const QLatin1StringView name : names)
            held << tags.attribsDict().value(name).toString();
        EXPECT_EQ(together, held);
    }
    tags.releaseRowsForReading();
}

} // namespace

// The clips of the export event, in three passes: clips matched to logged
// takes (with the takes' keywords, timed-note ranges, note markers, title
// and metadata), then clips matched only to timed notes, then the rest.
// Every clip is written once, by the first pass that writes it.

#include "FCPXMLWriter.h"

#include "AppServices.h"
#include "ClipLogMatches.h"
#include "Clips.h"
#include "History.h"
#include "ShotNotes.h"
#include "XMLLeafElements.h"

#include <QSet>

#include <array>
#include <iterator>
#include <optional>
#include <string_view>

namespace {

// The take's metadata, in written order.
struct TakeMetadata {
    const char* key;
    QString ShotRow::*field;
};

const TakeMetadata kTakeMetadata[] = {
    {"com.apple.proapps.studio.reel", &ShotRow::roll},
    {"com.apple.proapps.studio.scene", &ShotRow::scene},
    {"com.apple.proapps.studio.shot", &ShotRow::take},
    {"com.apple.proapps.mio.cameraName", &ShotRow::cameraModel},
    {"com.apple.proapps.studio.angle", &ShotRow::cam},
    {"com.apple.proapps.studio.metadataLocation", &ShotRow::geoAddress},
};


QString attributeOf(const char* name, xmlNodePtr node)
{
    return FCPXMLWriter::stringForAttributeNameInNode(name, node).value_or(QString());
}

// Whether the element's attribute of that name holds that text, as reading
// it with xmlGetProp and comparing would tell: compared where it lies when
// it is one text, as libxml2 reads it then.
bool attributeHoldsText(xmlNodePtr element, const char* name, const char* text)
{
    if (const std::optional<std::string_view> held = XMLLeafElements::attributeOf(element, name))
        return *held == text;
    const xmlAttrPtr attribute = xmlHasProp(element, BAD_CAST name);
    if (!attribute)
        return false;
    const xmlNodePtr value = attribute->type == XML_ATTRIBUTE_NODE ? attribute->children : nullptr;
    if (value && !value->next && (value->type == XML_TEXT_NODE || value->type == XML_CDATA_SECTION_NODE))
        return xmlStrEqual(value->content, BAD_CAST text);
    xmlChar* stored = xmlGetProp(element, BAD_CAST name);
    const bool same = stored && xmlStrEqual(stored, BAD_CAST text);
    xmlFree(stored);
    return same;
}

} // namespace

// While the clips are written out one by one, the keywords, markers and
// metadata values of a clip are held leaves (XMLLeafElements) instead of
// libxml2 attributes, let go once the clip is written.
class FCPXMLWriter::ClipLeavesScope
{
public:
    explicit ClipLeavesScope(FCPXMLWriter& writer)
        : m_writer(writer)
    {
        if (m_writer.m_stream)
            m_writer.m_leafElements = std::make_unique<XMLLeafElements>();
    }
    ~ClipLeavesScope() { m_writer.m_leafElements.reset(); }
    ClipLeavesScope(const ClipLeavesScope&) = delete;
    ClipLeavesScope& operator=(const ClipLeavesScope&) = delete;

    // Every element of the clip written last is written or freed.
    void clipWritten()
    {
        m_writer.freeCutNodesWhileWriting();
        if (m_writer.m_leafElements)
            m_writer.m_leafElements->clear();
    }

private:
    FCPXMLWriter& m_writer;
};

void FCPXMLWriter::addClipPassesToEventNode(xmlNodePtr event)
{
    ClipLeavesScope leaves(*this);
    // Each clip's elements are finished once added, and written out then.
    const auto addAll = [this, event, &leaves](const QList<xmlNodePtr>& nodes) {
        for (xmlNodePtr node : nodes)
            addChildNodeToParentNode(node, event);
        for (xmlNodePtr node : nodes)
            writeFinishedNode(node);
        leaves.clipWritten();
    };
    ClipLogMatches* matches = myApp()->myClipLogMatches();
    if (!matches) {
        // Without matches every clip is unmatched.
        if (Clips* clips = myApp()->myClips()) {
            for (const QVariant& id : clips->allRecordIDs())
                addAll(nodesForClipID(id.toLongLong()));
        }
        return;
    }

    QSet<qint64> written;
    for (const qint64 clipID : matches->clipIDsForShotsNotNotes()) {
        const QList<xmlNodePtr> nodes = takePassNodesForClipID(clipID);
        if (nodes.isEmpty())
            continue;
        addAll(nodes);
        written.insert(clipID);
    }
    for (const qint64 clipID : matches->clipIDsForNotesNotShots()) {
        if (written.contains(clipID))
            continue;
        for (xmlNodePtr clip : nodesForClipID(clipID)) {
            addChildNodeToParentNode(clip, event);
            m_markerPrefixInt = 1;
            addKeywordRangesForClipIDToParentNode(clipID, clip);
            moveMetadataToEndOfClipNode(clip);
            writeFinishedNode(clip);
        }
        leaves.clipWritten();
    }
    for (const qint64 clipID : matches->clipIDsForUnmatchedClips())
        addAll(nodesForClipID(clipID));
}

// Every element of the clip (an asset can be shown by several clips of the
// document) carries the clip's takes; each take counts once.
QList<xmlNodePtr> FCPXMLWriter::takePassNodesForClipID(qint64 clipID)
{
    Clips* clips = myApp()->myClips();
    ClipLogMatches* matches = myApp()->myClipLogMatches();
    if (clipID < 1 || !clips || !matches)
        return {};
    clips->openWithIntegerID(clipID);
    if (clips->pk() != clipID || clips->multicamType() != Clips::OrdinaryAsset)
        return {};
    forgetKeptTakeRows();
    const bool audio = clips->isAudioClip();
    const bool dropFrame = clips->dropFrame();
    const double fps = clips->fps();
    const double startTC = clips->startTC();
    const QString mediaFilename = clips->mediaFilename();

    const QList<qint64> elementIDs = clipElementTagIDsForClipID(clipID);
    if (elementIDs.isEmpty())
        return {};
    const QString offset = startOffsetForClip(clipID);

    // A clip with note matches lists take 0 among its takes; it is no take.
    QList<qint64> shotIDs;
    qsizetype ownTake = -1;
    if (!audio) {
        shotIDs = matches->shotIDsForClipID(clipID);
        shotIDs.removeAll(0);
        // The takes of the other cameras of a multi-camera set-up run at the
        // same time and match too; the camera values come from the one that
        // recorded this clip's media, when it can be told.
        ownTake = takeOfClipMedia(mediaFilename, takeMediaForShotIDs(shotIDs));
    }

    QList<xmlNodePtr> nodes;
    for (const qint64 elementID : elementIDs) {
        xmlNodePtr node = addNewNodesForClipTagIDToParentNode(elementID, nullptr);
        if (!node)
            continue;
        nodes.append(node);
        QString clipDuration;
        if (xmlNodePtr video = findNodeNamedInNode(QStringLiteral("video"), node)) {
            clipDuration = attributeOf("duration", video);
            addAttributeToNode(QStringLiteral("offset"), offset, video);
        } else if (xmlStrEqual(node->name, BAD_CAST "asset-clip")) {
            clipDuration = attributeOf("duration", node);
            if (stringForAttributeNameInNode("start", node))
                addAttributeToNode(QStringLiteral("offset"), offset, node);
        }
        const double timelineStart = timelineStartForClipNodeClipIDClipTimecode(node, clipID, startTC);
        if (audio)
            continue;

        QString rangeStart = attributeOf("start", node);
        if (rangeStart.isEmpty())
            rangeStart = fcpxStringForSecondsFPSDropFrame(timelineStart, fps, dropFrame);
        const QString rangeDuration = clipDuration.isEmpty() ? attributeOf("duration", node) : clipDuration;
        m_markerPrefixInt = 1;
        if (!dropFrame && attributeOf("tcFormat", node) == QLatin1String("DF"))
            replaceAttributeInNode(QStringLiteral("tcFormat"), QStringLiteral("NDF"), node);

        ClipRange range{rangeStart,
                        rangeDuration,
                        startTC,
                        timelineStart,
                        mediaStartForClipNodeClipIDClipTimecode(node, clipID, startTC),
                        fps,
                        dropFrame,
                        {}};
        if (shotIDs.isEmpty())
            continue;
        const ClipFrames frames =
            clipFramesFor(node, range.clipTimecode, range.timelineStart, range.mediaStart, fps, dropFrame);
        for (qsizetype i = 0; i < shotIDs.size(); ++i) {
            addTakeKeywordsToClipNode(shotIDs.at(i), node, range);
            // The timed notes belong to the clip, not to a take: once.
            if (i == 0)
                addKeywordRangesForClipIDToClipNodeOfRange(clipID, node, range, frames);
            addTakeNotesAndMetadataToClipNode(shotIDs.at(i), node, range, frames,
                                              ownTake < 0 || ownTake == i ? TakeMetadataUse::Write
                                                                          : TakeMetadataUse::Skip);
        }
    }
    if (!nodes.isEmpty())
        m_exportedShotsCount += shotIDs.size();
    return nodes;
}

qsizetype FCPXMLWriter::takeOfClipMedia(const QString& mediaFilename, const QList<TakeMedia>& takes)
{
    const QString clipKey = ClipLogMatches::nameKeyForFilename(mediaFilename);
    if (clipKey.isEmpty())
        return -1;
    for (qsizetype i = 0; i < takes.size(); ++i) {
        if (ClipLogMatches::clipNameKeyMatchesPictureFilename(clipKey, takes.at(i).pictureFilename))
            return i;
    }
    // Camera files are named after their reel ("A001C003_..." on reel A001).
    for (qsizetype i = 0; i < takes.size(); ++i) {
        const QString reel = takes.at(i).roll.trimmed().toLower();
        if (!reel.isEmpty() && clipKey.startsWith(reel))
            return i;
    }
    return -1;
}

QList<FCPXMLWriter::TakeMedia> FCPXMLWriter::takeMediaForShotIDs(const QList<qint64>& shotIDs)
{
    QList<TakeMedia> takes;
    History* history = myApp()->myHistory();
    // Two values of each take, without opening it or its project: a take
    // not found reads as empty, as an empty take would.
    for (const qint64 shotID : shotIDs) {
        TakeMedia take;
        if (const ShotRow* kept = keptTakeRow(shotID))
            take = {kept->pictureFilename, kept->roll};
        else if (history && shotID > 0)
            take = {history->valueFromColumnForRecordWithID(QStringLiteral("pictureFilename"), shotID).toString(),
                    history->valueFromColumnForRecordWithID(QStringLiteral("roll"), shotID).toString()};
        takes.append(take);
    }
    return takes;
}

void FCPXMLWriter::addTakeKeywordsToClipNode(qint64 shotID, xmlNodePtr clipNode, ClipRange& range)
{
    if (range.start.isEmpty() || range.duration.isEmpty())
        return;
    QStringList escapedKeywords;
    keywordsForShotID(shotID, &escapedKeywords);
    for (const QString& escaped : std::as_const(escapedKeywords)) {
        // Takes of one moment share most of their values: each keyword once.
        if (escaped.isEmpty() || range.keywordsWritten.contains(escaped))
            continue;
        range.keywordsWritten.append(escaped);
        insertMarkerOrKeywordNodeToClipNode(
            addNewChildNodeNamedWithOrderedAttributesToParentNode(
                "keyword", {{"start", range.start}, {"duration", range.duration}, {"value", escaped}}, nullptr),
            clipNode);
    }
}

void FCPXMLWriter::addTakeNotesAndMetadataToClipNode(qint64 shotID, xmlNodePtr clipNode, const ClipRange& range,
                                                     const ClipFrames& frames, TakeMetadataUse metadataUse)
{
    History* history = myApp()->myHistory();
    if (!history)
        return;
    const ShotRow& take = openTake(*history, shotID);
    const QString title = take.title;
    if (!title.isEmpty()) {
        if (xmlNodePtr note = findNodeNamedInNode(QStringLiteral("note"), clipNode)) {
            setTextOfNode(title, note);
        } else {
            // A clip's note comes before everything else it holds.
            xmlNodePtr newNote = addNewChildNodeNamedWithAttribsDictContentsToParentNode(QStringLiteral("note"), {},
                                                                                       title, nullptr);
            insertChildNodeAtIndexInParentNode(newNote, 0, clipNode);
        }
    }
    // Copied now: reading the notes' takes may let go of this one's row.
    std::array<QString, std::size(kTakeMetadata)> metadataValues;
    if (metadataUse == TakeMetadataUse::Write) {
        for (size_t i = 0; i < metadataValues.size(); ++i)
            metadataValues[i] = take.*kTakeMetadata[i].field;
    }

    // Held with the take's other notes where they are.
    ShotNotes* notes = myApp()->myShotNotes();
    std::optional<QList<qint64>> markerNotes = notes ? notes->heldMarkerNoteIDsForShotID(shotID) : std::nullopt;
    if (!markerNotes)
        markerNotes = history->noteRecordsForHistoryIDWhere(shotID, QString::fromLatin1(ShotNotes::kMarkerNoteCondition));
    addMarkersForNoteIDsToClipNodeOfFrames(*markerNotes, clipNode, frames, range.fps, range.dropFrame,
                                           OutsideRange::Keep);

    xmlNodePtr metadata = findNodeNamedInNode(QStringLiteral("metadata"), clipNode);
    if (metadata) {
        xmlUnlinkNode(metadata);
        adopt(metadata);
    } else {
        metadata = addNewChildNodeNamedWithAttribsDictContentsToParentNode(QStringLiteral("metadata"), {}, QString(),
                                                                          nullptr);
    }
    // A later take's value replaces an earlier one of the same key.
    if (metadataUse == TakeMetadataUse::Write) {
        for (size_t i = 0; i < metadataValues.size(); ++i)
            addTakeMetadataValueToNode(kTakeMetadata[i].key, metadataValues[i], metadata);
    }
    if (childElementCount(metadata) > 0)
        addChildNodeToParentNode(metadata, clipNode);
}

void FCPXMLWriter::addTakeMetadataValueToNode(const char* key, const QString& value, xmlNodePtr metadata)
{
    if (value.isEmpty())
        return;
    for (xmlNodePtr n = xmlFirstElementChild(metadata); n;) {
        const xmlNodePtr next = xmlNextElementSibling(n);
        if (xmlStrEqual(n->name, BAD_CAST "md") && attributeHoldsText(n, "key", key)) {
            xmlUnlinkNode(n);
            adopt(n);
        }
        n = next;
    }
    addNewChildNodeNamedWithOrderedAttributesToParentNode("md", {{"key", QString(), key}, {"value", value}}, metadata);
}

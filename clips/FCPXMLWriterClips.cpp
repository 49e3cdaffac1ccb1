// Elements of the imported document rebuilt from the element tree, the
// element of one clip, where annotations go inside a clip, metadata
// elements, escaping and keyword collections.

#include "FCPXMLWriter.h"

#include "AppServices.h"
#include "ClipTags.h"
#include "Clips.h"
#include "FinalCutFormats.h"
#include "Log.h"
#include "VellUtilsTimecode.h"

#include <QCollator>

#include <algorithm>
#include <vector>

namespace {

QString nameOf(xmlNodePtr node)
{
    return node ? QString::fromUtf8(reinterpret_cast<const char*>(node->name)) : QString();
}

// Children that every clip-like content model puts before its markers,
// keywords and ratings, and those it puts after them.
bool mustPrecedeAnnotations(const QString& name)
{
    static const QStringList names = {
        QStringLiteral("note"),     QStringLiteral("conform-rate"), QStringLiteral("timeMap"),
        QStringLiteral("audio"),    QStringLiteral("video"),        QStringLiteral("clip"),
        QStringLiteral("title"),    QStringLiteral("caption"),      QStringLiteral("mc-clip"),
        QStringLiteral("ref-clip"), QStringLiteral("sync-clip"),    QStringLiteral("asset-clip"),
        QStringLiteral("audition"), QStringLiteral("spine"),        QStringLiteral("gap"),
        QStringLiteral("mc-source")};
    return names.contains(name) || name.startsWith(QLatin1String("adjust-"));
}

bool mustFollowAnnotations(const QString& name)
{
    return name == QLatin1String("audio-channel-source") || name == QLatin1String("audio-role-source")
           || name.startsWith(QLatin1String("filter-")) || name == QLatin1String("metadata");
}

bool isAnnotation(const QString& name)
{
    return name == QLatin1String("marker") || name == QLatin1String("chapter-marker")
           || name == QLatin1String("rating") || name == QLatin1String("keyword")
           || name == QLatin1String("analysis-marker");
}

} // namespace

// Walked with a list of rows still to make rather than by recursion, so a
// tree of any depth is rebuilt in constant stack. Each row's children are
// taken in the tree's order and the first of them is made (with everything
// below it) before the next, so every element gets its children in order.
xmlNodePtr FCPXMLWriter::addNewNodesForClipTagIDToParentNode(qint64 tagID, xmlNodePtr parent)
{
    ClipTags* tags = myApp()->myClipTags();
    if (tagID <= 0 || !tags)
        return nullptr;
    struct Pending {
        qint64 tagID;
        xmlNodePtr parent;
    };
    std::vector<Pending> pending{{tagID, parent}};
    xmlNodePtr top = nullptr;
    while (!pending.empty()) {
        const Pending row = pending.back();
        pending.pop_back();
        xmlNodePtr node = addNodeForClipTagIDToParentNode(row.tagID, row.parent);
        if (!node)
            continue;
        if (!top)
            top = node;
        const QVariantList children =
            tags->tagIDsForParentIDParentType(row.tagID, QString::fromLatin1(ClipTags::kNestedRole));
        for (auto child = children.crbegin(); child != children.crend(); ++child)
            pending.push_back({child->toLongLong(), node});
    }
    return top;
}

// One stored element without the rows below it; an asset gets its media
// representation first.
xmlNodePtr FCPXMLWriter::addNodeForClipTagIDToParentNode(qint64 tagID, xmlNodePtr parent)
{
    ClipTags* tags = myApp()->myClipTags();
    tags->openWithIntegerID(tagID);
    if (tags->pk() != tagID)
        return nullptr;
    const QString tagName = tags->tag_name();
    // A media-rep's contents are the signature by which its asset finds it.
    const QString contents = tagName == QLatin1String("media-rep") ? QString() : tags->contents();
    xmlNodePtr node = newElementNamed(tagName);
    // Nearly every row's attributes go out as they are stored, without
    // being read into a dictionary first.
    QString uid;
    if (addStoredAttributesToNode(tags->storedAttribsText(), node)) {
        if (tagName == QLatin1String("asset"))
            uid = stringForAttributeNameInNode(QStringLiteral("uid"), node).value_or(QString());
    } else {
        const QVariantMap attribs = tags->attribsDict();
        addAttributesToNode(attribs, node);
        uid = attribs.value(QStringLiteral("uid")).toString();
    }
    placeNewElement(node, contents, parent);
    if (tagName == QLatin1String("asset"))
        mediaRepNodeForAssetTagID(tagID, uid, node);
    return node;
}

// The asset's representation is found by its uid; an asset whose uid names
// none keeps the one that was read inside it, so no asset loses its source.
void FCPXMLWriter::mediaRepNodeForAssetTagID(qint64 assetTagID, const QString& uid, xmlNodePtr asset)
{
    ClipTags* tags = myApp()->myClipTags();
    const QString role = QString::fromLatin1(ClipTags::kClipChildRole);
    qint64 repID = uid.isEmpty() ? 0 : tags->idForTagParentTypeContents(QStringLiteral("media-rep"), role, uid);
    if (repID <= 0)
        repID = tags->mediaRepIDInsideAssetTagID(assetTagID);
    if (repID <= 0)
        return;
    xmlNodePtr rep = addNewNodesForClipTagIDToParentNode(repID, nullptr);
    if (!rep)
        return;
    m_detachedNodes.remove(rep);
    if (asset->children)
        xmlAddPrevSibling(asset->children, rep);
    else
        xmlAddChild(asset, rep);
}

QString FCPXMLWriter::startOffsetForClip(qint64 clipID)
{
    Clips* clips = myApp()->myClips();
    const QString timecode = clips->timecodeStrFromColumnForRecordWithID(QStringLiteral("startTC"), clipID);
    clips->openWithIntegerID(clipID);
    const QString rate = VellUtils::fcpxStringForFPSDropFrame(clips->fps(), clips->dropFrame());
    const qint64 frames = VellUtils::countFramesForRateStrDropFrameFromInStr(rate, clips->dropFrame(), timecode);
    return FinalCutFormats::durationStrForFrameCountFPS(static_cast<double>(frames), rate);
}

QList<qint64> FCPXMLWriter::clipElementTagIDsForClipID(qint64 clipID)
{
    ClipTags* tags = myApp()->myClipTags();
    if (!tags || clipID < 1)
        return {};
    const QString role = QString::fromLatin1(ClipTags::kClipChildRole);
    QList<qint64> rowIDs;
    for (const char* name : {"clip", "asset-clip"}) {
        for (const QVariant& id : tags->tagIDsForTagParentTypeParentID(QLatin1String(name), role, clipID))
            rowIDs.append(id.toLongLong());
    }
    // Keys follow the document.
    std::sort(rowIDs.begin(), rowIDs.end());
    return rowIDs;
}

xmlNodePtr FCPXMLWriter::clipElementForClipID(qint64 clipID)
{
    ClipTags* tags = myApp()->myClipTags();
    if (!tags)
        return nullptr;
    const QString role = QString::fromLatin1(ClipTags::kClipChildRole);
    qint64 rowID = tags->idForTagParentTypeParentID(QStringLiteral("clip"), role, clipID);
    if (rowID <= 0)
        rowID = tags->idForTagParentTypeParentID(QStringLiteral("asset-clip"), role, clipID);
    return addNewNodesForClipTagIDToParentNode(rowID, nullptr);
}

// The element placed at the clip's start timecode on the event's timeline.
xmlNodePtr FCPXMLWriter::placedClipElement(xmlNodePtr node, const QString& offset)
{
    if (!node)
        return nullptr;
    if (xmlNodePtr video = findNodeNamedInNode(QStringLiteral("video"), node))
        addAttributeToNode(QStringLiteral("offset"), offset, video);
    else if (nameOf(node) == QLatin1String("asset-clip"))
        addAttributeToNode(QStringLiteral("offset"), offset, node);
    return node;
}

QList<xmlNodePtr> FCPXMLWriter::nodesForClipID(qint64 clipID)
{
    Clips* clips = myApp()->myClips();
    if (clipID < 1 || !clips)
        return {};
    clips->openWithIntegerID(clipID);
    if (clips->pk() != clipID)
        return {};
    if (clips->multicamType() == Clips::MulticamClip) {
        xmlNodePtr node = nodeForClipID(clipID);
        return node ? QList<xmlNodePtr>{node} : QList<xmlNodePtr>{};
    }
    const QString offset = startOffsetForClip(clipID);
    QList<xmlNodePtr> nodes;
    for (const qint64 rowID : clipElementTagIDsForClipID(clipID)) {
        if (xmlNodePtr node = placedClipElement(addNewNodesForClipTagIDToParentNode(rowID, nullptr), offset))
            nodes.append(node);
    }
    return nodes;
}

xmlNodePtr FCPXMLWriter::nodeForClipID(qint64 clipID)
{
    Clips* clips = myApp()->myClips();
    ClipTags* tags = myApp()->myClipTags();
    if (clipID < 1 || !clips || !tags)
        return nullptr;
    clips->openWithIntegerID(clipID);
    if (clips->pk() != clipID)
        return nullptr;

    if (clips->multicamType() != Clips::MulticamClip) {
        const QString offset = startOffsetForClip(clipID);
        return placedClipElement(clipElementForClipID(clipID), offset);
    }

    const qint64 angleIndex = clips->angleIndex();
    const qint64 angleCount = clips->angleCount();
    const QVariantMap attribs = {
        {QStringLiteral("name"), clips->mediaFilename()},
        {QStringLiteral("duration"), fcpxStringForSecondsFPSDropFrame(clips->duration(), clips->fps(), clips->dropFrame())},
        {QStringLiteral("ref"), clips->asset_id_str()}};
    const QString nested = QString::fromLatin1(ClipTags::kNestedRole);
    const qint64 mediaID =
        tags->idForTagParentTypeParentID(QStringLiteral("media"), QString::fromLatin1(ClipTags::kMediaRole), clipID);
    const qint64 multicamID =
        mediaID > 0 ? tags->idForTagParentTypeParentID(QStringLiteral("multicam"), nested, mediaID) : 0;
    if (multicamID <= 0)
        return nullptr;
    const QVariantList angles = tags->tagIDsForTagParentTypeParentID(QStringLiteral("mc-angle"), nested, multicamID);
    if (angleIndex < 0 || angles.size() < angleIndex + 1)
        return nullptr;
    tags->openWithIntegerID(angles.at(angleIndex).toLongLong());
    const QString angleID = tags->attribsDict().value(QStringLiteral("angleID")).toString();

    xmlNodePtr node = addNewChildNodeNamedWithAttribsDictContentsToParentNode(QStringLiteral("mc-clip"), attribs,
                                                                             QString(), nullptr);
    addNewChildNodeNamedWithAttribsDictContentsToParentNode(
        QStringLiteral("mc-source"),
        {{QStringLiteral("angleID"), angleID}, {QStringLiteral("srcEnable"), QStringLiteral("all")}}, QString(), node);
    if (m_switchMultiCamAngles) {
        const qint64 next = angleIndex + 1 >= angleCount ? 0 : angleIndex + 1;
        clips->saveAngleIndexForRecordWithID(next, clipID);
    }
    return node;
}

// ---- Annotations ----

QString FCPXMLWriter::fcpxEscapedNoteStr(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\n'), QLatin1Char(' '));
    escaped = escaped.trimmed();
    // A comma would split the text into several keywords.
    escaped.replace(QLatin1Char(','), QChar(0x201A));
    return escaped;
}

qint64 FCPXMLWriter::indexForInsertingToClipNode(xmlNodePtr node, xmlNodePtr clipNode) const
{
    const qint64 count = childElementCount(clipNode);
    qint64 firstMarker = -1;
    qint64 afterLastMarker = -1;
    qint64 index = 0;
    for (xmlNodePtr n = xmlFirstElementChild(clipNode); n; n = xmlNextElementSibling(n), ++index) {
        if (nameOf(n) == QLatin1String("marker")) {
            if (firstMarker < 0)
                firstMarker = index;
            afterLastMarker = index + 1;
        }
    }
    const QString name = nameOf(node);
    if (name == QLatin1String("keyword"))
        return firstMarker >= 0 ? firstMarker : count;
    if (name == QLatin1String("title")) {
        qint64 at = firstMarker >= 0 ? firstMarker : count;
        if (xmlNodePtr video = findNodeNamedInNode(QStringLiteral("video"), clipNode))
            at = indexOfChild(video) + 1;
        if (xmlNodePtr source = findNodeNamedInNode(QStringLiteral("mc-source"), clipNode))
            at = indexOfChild(source) + 1;
        if (xmlNodePtr keyword = findNodeNamedInNode(QStringLiteral("keyword"), clipNode))
            at = indexOfChild(keyword);
        return at;
    }
    return afterLastMarker >= 0 ? afterLastMarker : count;
}

void FCPXMLWriter::insertMarkerOrKeywordNodeToClipNode(xmlNodePtr node, xmlNodePtr clipNode)
{
    if (!node || !clipNode)
        return;
    qint64 index = indexForInsertingToClipNode(node, clipNode);
    xmlNodePtr reference = nullptr;
    for (xmlNodePtr n = xmlFirstElementChild(clipNode); n; n = xmlNextElementSibling(n)) {
        if (nameOf(n) == QLatin1String("marker"))
            reference = n;
    }
    if (!reference)
        reference = findNodeNamedInNode(QStringLiteral("video"), clipNode);
    if (!reference && nameOf(clipNode) == QLatin1String("mc-clip"))
        reference = findNodeNamedInNode(QStringLiteral("mc-source"), clipNode);
    if (!reference)
        reference = findNodeNamedInNode(QStringLiteral("note"), clipNode);
    if (reference)
        index = indexOfChild(reference) + 1;

    // The document type puts annotations after the clip's note, timing,
    // adjustments and anchored items and before its channel sources,
    // filters and metadata; a position outside that span moves to its
    // nearest end.
    if (isAnnotation(nameOf(node))) {
        qint64 lowest = 0;
        qint64 highest = childElementCount(clipNode);
        qint64 position = 0;
        bool seenFollower = false;
        for (xmlNodePtr n = xmlFirstElementChild(clipNode); n; n = xmlNextElementSibling(n), ++position) {
            const QString name = nameOf(n);
            if (!seenFollower && mustPrecedeAnnotations(name))
                lowest = position + 1;
            if (!seenFollower && mustFollowAnnotations(name)) {
                highest = position;
                seenFollower = true;
            }
        }
        index = std::clamp(index, lowest, std::max(lowest, highest));
    }
    if (m_loggingEnabled)
        VELL_LOG(QStringLiteral("adding '%1' at index '%2', '%3'").arg(nameOf(node)).arg(index).arg(nameOf(clipNode)));
    insertChildNodeAtIndexInParentNode(node, index, clipNode);
    m_detachedNodes.remove(node);
}

xmlNodePtr FCPXMLWriter::addMetadataNodeForKeyValueToParentNode(const QString& key, const QString& value,
                                                                xmlNodePtr parent)
{
    return addMetadataNodeForKeyValueTypeDisplayNameToParentNode(key, value, QString(), QString(), parent);
}

xmlNodePtr FCPXMLWriter::addMetadataNodeForKeyValueTypeDisplayNameToParentNode(const QString& key,
                                                                               const QString& value,
                                                                               const QString& type,
                                                                               const QString& displayName,
                                                                               xmlNodePtr parent)
{
    if (key.isEmpty() || value.isEmpty())
        return nullptr;
    if (parent) {
        // Compared in code rather than in a query, so no key text can change
        // what is selected.
        QList<xmlNodePtr> stale;
        for (xmlNodePtr n = xmlFirstElementChild(parent); n; n = xmlNextElementSibling(n)) {
            if (nameOf(n) == QLatin1String("md") && stringForAttributeNameInNode(QStringLiteral("key"), n) == key)
                stale.append(n);
        }
        for (xmlNodePtr n : std::as_const(stale)) {
            xmlUnlinkNode(n);
            adopt(n);
        }
    }
    QVariantMap attribs = {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
    if (!displayName.isEmpty())
        attribs.insert(QStringLiteral("displayName"), displayName);
    if (!type.isEmpty())
        attribs.insert(QStringLiteral("type"), type);
    if (key.startsWith(QLatin1String("com.corvantide.vividodi"))) {
        attribs.insert(QStringLiteral("source"), QStringLiteral("Corvantide"));
        attribs.insert(QStringLiteral("editible"), QStringLiteral("1"));
    }
    return addNewChildNodeNamedWithAttribsDictContentsToParentNode(QStringLiteral("md"), attribs, QString(), parent);
}

void FCPXMLWriter::addKeywordsFromArrayToParentNodeKeywordFolderNodeFolderTitle(QStringList& keywords,
                                                                                xmlNodePtr parent,
                                                                                xmlNodePtr keywordFolder,
                                                                                const QString& title)
{
    if (keywords.isEmpty())
        return;
    const QCollator& collator = caseInsensitiveCollator();
    std::stable_sort(keywords.begin(), keywords.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    xmlNodePtr folder = keywordFolder;
    if (!title.isEmpty())
        folder = addNewChildNodeNamedWithAttribsDictContentsToParentNode(
            QStringLiteral("collection-folder"), {{QStringLiteral("name"), title}}, QString(), parent);
    QString previous;
    bool first = true;
    for (const QString& keyword : std::as_const(keywords)) {
        if (!first && keyword.compare(previous, Qt::CaseInsensitive) == 0)
            continue;
        first = false;
        previous = keyword;
        const QString lower = keyword.toLower();
        if (lower == QLatin1String("favorite") || lower == QLatin1String("reject")) {
            const QString name = lower == QLatin1String("favorite") ? QStringLiteral("Favorites")
                                                                     : QStringLiteral("Rejected");
            xmlNodePtr smart = addNewChildNodeNamedWithAttribsDictContentsToParentNode(
                QStringLiteral("smart-collection"),
                {{QStringLiteral("name"), name}, {QStringLiteral("match"), QStringLiteral("all")}}, QString(),
                keywordFolder);
            addNewChildNodeNamedWithAttribsDictContentsToParentNode(
                QStringLiteral("match-ratings"), {{QStringLiteral("value"), name.toLower()}}, QString(), smart);
            continue;
        }
        addNewChildNodeNamedWithAttribsDictContentsToParentNode(
            QStringLiteral("keyword-collection"), {{QStringLiteral("name"), keyword}}, QString(), folder);
    }
}

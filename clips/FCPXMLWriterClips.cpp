// Elements of the imported document rebuilt from the element tree, the
// element of one clip, where annotations go inside a clip, metadata
// elements, escaping and keyword collections.

#include "FCPXMLWriter.h"

#include "AppServices.h"
#include "ClipTags.h"
#include "Clips.h"
#include "Log.h"

#include <QCollator>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

QString nameOf(xmlNodePtr node)
{
    return node ? QString::fromUtf8(reinterpret_cast<const char*>(node->name)) : QString();
}

// Element names are compared as the bytes they are stored in: every name
// asked about is ASCII, so no decoding is needed to tell them apart.
bool isNamed(xmlNodePtr node, const char* name)
{
    return node && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool isAnyOf(xmlNodePtr node, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [node](const char* name) { return isNamed(node, name); });
}

bool isAnnotation(xmlNodePtr node)
{
    return isAnyOf(node, {"marker", "chapter-marker", "rating", "keyword", "analysis-marker"});
}

// What a clip element's child is to the annotations placed in it: every
// clip-like content model puts some children before its markers, keywords
// and ratings and some after them; a few are references for placing.
constexpr unsigned PrecedesAnnotations = 1;
constexpr unsigned FollowsAnnotations = 2;
constexpr unsigned Marker = 4;
constexpr unsigned Video = 8;
constexpr unsigned AngleSource = 16;
constexpr unsigned Note = 32;
constexpr unsigned Keyword = 64;

// Asked of every child at every annotation placed: the first letter picks
// the few names it can be.
unsigned placeOfChild(xmlNodePtr node)
{
    const char* name = reinterpret_cast<const char*>(node->name);
    const auto is = [name](const char* candidate) { return std::strcmp(name, candidate) == 0; };
    const auto startsWith = [name](const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; };
    switch (name[0]) {
    case 'a':
        if (is("audio") || is("asset-clip") || is("audition") || startsWith("adjust-"))
            return PrecedesAnnotations;
        return is("audio-channel-source") || is("audio-role-source") ? FollowsAnnotations : 0;
    case 'c':
        return is("conform-rate") || is("clip") || is("caption") ? PrecedesAnnotations : 0;
    case 'f':
        return startsWith("filter-") ? FollowsAnnotations : 0;
    case 'g':
        return is("gap") ? PrecedesAnnotations : 0;
    case 'k':
        return is("keyword") ? Keyword : 0;
    case 'm':
        if (is("marker"))
            return Marker;
        if (is("mc-source"))
            return PrecedesAnnotations | AngleSource;
        if (is("mc-clip"))
            return PrecedesAnnotations;
        return is("metadata") ? FollowsAnnotations : 0;
    case 'n':
        return is("note") ? PrecedesAnnotations | Note : 0;
    case 'r':
        return is("ref-clip") ? PrecedesAnnotations : 0;
    case 's':
        return is("sync-clip") || is("spine") ? PrecedesAnnotations : 0;
    case 't':
        return is("timeMap") || is("title") ? PrecedesAnnotations : 0;
    case 'v':
        return is("video") ? PrecedesAnnotations | Video : 0;
    default:
        return 0;
    }
}

// What placing an annotation asks of a clip element's children, in one walk:
// where its markers, first video, angle source, note and keyword are, and
// the span its content model leaves annotations.
struct ChildPlaces {
    qint64 count = 0;
    qint64 firstMarker = -1;
    qint64 lastMarker = -1;
    qint64 video = -1;
    qint64 mcSource = -1;
    qint64 note = -1;
    qint64 keyword = -1;
    qint64 lowest = 0;
    qint64 highest = -1;

    explicit ChildPlaces(xmlNodePtr clipNode)
    {
        bool seenFollower = false;
        for (xmlNodePtr n = xmlFirstElementChild(clipNode); n; n = xmlNextElementSibling(n), ++count) {
            const unsigned place = placeOfChild(n);
            if (place == 0)
                continue;
            if (place & Marker) {
                if (firstMarker < 0)
                    firstMarker = count;
                lastMarker = count;
            }
            const auto first = [this, place](qint64& at, unsigned kind) {
                if (at < 0 && (place & kind))
                    at = count;
            };
            first(video, Video);
            first(mcSource, AngleSource);
            first(note, Note);
            first(keyword, Keyword);
            if (seenFollower)
                continue;
            if (place & PrecedesAnnotations)
                lowest = count + 1;
            if (place & FollowsAnnotations) {
                highest = count;
                seenFollower = true;
            }
        }
        if (highest < 0)
            highest = count;
    }

    // Where a new child goes when the clip gives it no reference to follow.
    qint64 insertionIndexFor(xmlNodePtr node) const
    {
        if (isNamed(node, "keyword"))
            return firstMarker >= 0 ? firstMarker : count;
        if (isNamed(node, "title")) {
            qint64 at = firstMarker >= 0 ? firstMarker : count;
            if (video >= 0)
                at = video + 1;
            if (mcSource >= 0)
                at = mcSource + 1;
            if (keyword >= 0)
                at = keyword;
            return at;
        }
        return lastMarker >= 0 ? lastMarker + 1 : count;
    }
};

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
    const QString nested = QString::fromLatin1(ClipTags::kNestedRole);
    xmlNodePtr top = nullptr;
    while (!pending.empty()) {
        const Pending row = pending.back();
        pending.pop_back();
        xmlNodePtr node = addNodeForClipTagIDToParentNode(row.tagID, row.parent);
        if (!node)
            continue;
        if (!top)
            top = node;
        const QVariantList children = tags->tagIDsForParentIDParentType(row.tagID, nested);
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
    const qint64 repID = mediaRepIDForAssetUid(assetTagID, uid);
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

qint64 FCPXMLWriter::mediaRepIDForAssetUid(qint64 assetTagID, const QString& uid)
{
    ClipTags* tags = myApp()->myClipTags();
    const QString role = QString::fromLatin1(ClipTags::kClipChildRole);
    const qint64 repID = uid.isEmpty() ? 0 : tags->idForTagParentTypeContents(QStringLiteral("media-rep"), role, uid);
    return repID > 0 ? repID : tags->mediaRepIDInsideAssetTagID(assetTagID);
}

// The start timecode counted in whole frames at the clip's rate: the same
// count as its timecode text gives, without writing and reading that text.
QString FCPXMLWriter::startOffsetForClip(qint64 clipID)
{
    Clips* clips = myApp()->myClips();
    clips->openWithIntegerID(clipID);
    return fcpxStringForSecondsFPSDropFrame(clips->startTC(), clips->fps(), clips->dropFrame());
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

qint64 FCPXMLWriter::clipElementRowIDForClipID(qint64 clipID)
{
    ClipTags* tags = myApp()->myClipTags();
    if (!tags)
        return 0;
    const QString role = QString::fromLatin1(ClipTags::kClipChildRole);
    const qint64 rowID = tags->idForTagParentTypeParentID(QStringLiteral("clip"), role, clipID);
    return rowID > 0 ? rowID : tags->idForTagParentTypeParentID(QStringLiteral("asset-clip"), role, clipID);
}

xmlNodePtr FCPXMLWriter::clipElementForClipID(qint64 clipID)
{
    return addNewNodesForClipTagIDToParentNode(clipElementRowIDForClipID(clipID), nullptr);
}

// The element placed at the clip's start timecode on the event's timeline.
xmlNodePtr FCPXMLWriter::placedClipElement(xmlNodePtr node, const QString& offset)
{
    if (!node)
        return nullptr;
    xmlNodePtr video = xmlFirstElementChild(node);
    while (video && !isNamed(video, "video"))
        video = xmlNextElementSibling(video);
    if (video)
        addAttributeToNode(QStringLiteral("offset"), offset, video);
    else if (isNamed(node, "asset-clip"))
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
    return ChildPlaces(clipNode).insertionIndexFor(node);
}

void FCPXMLWriter::insertMarkerOrKeywordNodeToClipNode(xmlNodePtr node, xmlNodePtr clipNode)
{
    if (!node || !clipNode)
        return;
    const ChildPlaces places(clipNode);
    // After the last marker, else after the video, a multicam clip's angle
    // source or the note.
    qint64 reference = places.lastMarker;
    if (reference < 0)
        reference = places.video;
    if (reference < 0 && isNamed(clipNode, "mc-clip"))
        reference = places.mcSource;
    if (reference < 0)
        reference = places.note;
    qint64 index = reference >= 0 ? reference + 1 : places.insertionIndexFor(node);

    // The document type puts annotations after the clip's note, timing,
    // adjustments and anchored items and before its channel sources,
    // filters and metadata; a position outside that span moves to its
    // nearest end.
    if (isAnnotation(node))
        index = std::clamp(index, places.lowest, std::max(places.lowest, places.highest));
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
            if (isNamed(n, "md") && stringForAttributeNameInNode(QStringLiteral("key"), n) == key)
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

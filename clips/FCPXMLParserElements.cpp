// The start of each element: which rows it writes and what it opens. Rows
// are written the moment their element starts, so the document is never
// held; the stack of open row ids gives every nested row its parent.

#include "FCPXMLParser.h"

#include "AppServices.h"
#include "ClipFormats.h"
#include "ClipImportStore.h"
#include "ClipStoreSupport.h"
#include "ClipTags.h"
#include "Clips.h"
#include "KeptImportCopy.h"
#include "Log.h"
#include "VellUtilsText.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

const QString kVividodiEventSuffix = QStringLiteral("-Vividodi");
const QString kMinimumVersion = QStringLiteral("1.5");

QString textOf(const ElementAttributes& attributes, const char* name)
{
    return attributes.value(QLatin1StringView(name));
}

double secondsOf(const ElementAttributes& attributes, const char* name)
{
    if (const std::optional<QByteArrayView> utf8 = attributes.plainUtf8Value(QLatin1StringView(name)))
        return FCPXMLParser::secondsForFcpXmlTimeUtf8(*utf8);
    return FCPXMLParser::secondsForFcpXmlTimeStr(textOf(attributes, name));
}

} // namespace

void FCPXMLParser::parserDidStartElement(XMLEventParser* parser, const QString& elementName,
                                         const Attributes& attributes)
{
    Q_UNUSED(parser);
    startElement(elementName, ElementAttributes(attributes));
}

void FCPXMLParser::parserDidStartElementWithUtf8(XMLEventParser* parser, const QString& elementName,
                                                 const Utf8Attributes& attributes)
{
    Q_UNUSED(parser);
    startElement(elementName, ElementAttributes(attributes, m_attributeShapes));
}

void FCPXMLParser::startElement(const QString& elementName, const ElementAttributes& attributes)
{
    const QString name = lowerName(elementName);
    const bool isRoot = m_openElements.isEmpty();
    if (isRoot && name != QLatin1String("fcpxml")) {
        exitWithLocalizedAlert(QStringLiteral("NotFCPXMLDocument"));
        return;
    }
    if (m_openElements.size() >= kMaxElementDepth) {
        exitWithLocalizedAlert(QStringLiteral("DocumentTooDeep"));
        return;
    }
    m_openElements.append(OpenElement());
    OpenElement& open = m_openElements.last();

    if (isRoot)
        startFcpxmlElement(attributes);
    else if (m_versionIsOK)
        startStoredElement(name, elementName, attributes, open);
    m_currentElementStr.clear();
    exitWhenImportStoreFailed();
}

// Every element inside an accepted document.
void FCPXMLParser::startStoredElement(const QString& name, const QString& spelledName,
                                      const ElementAttributes& attributes,
                                      OpenElement& open)
{
    if (name == QLatin1String("project")) {
        m_isInProjectTag = true;
    } else if (name == QLatin1String("sequence")) {
        m_isInSequenceTag = true;
        // A compound clip in the resources: its media row and everything
        // below it are left out.
        if (m_isInMediaTag && !m_clipTagIDsArray.isEmpty()) {
            m_ignoreChildTags = true;
            m_importStore->tags().deleteRecordWithID(topClipTagID());
            m_writtenRows.deleted.insert(topClipTagID());
        }
    } else if (!startResourceElement(name, spelledName, attributes, open)) {
        if ((m_isInAssetTag || m_isInMediaTag) && !m_clipTagIDsArray.isEmpty()) {
            if (name == QLatin1String("multicam"))
                m_isInMultiCamTag = true;
            if (!m_ignoreChildTags)
                pushClipTagID(writeClipTag(spelledName, QStringLiteral("t"), topClipTagID(), QString(), attributes),
                              open);
        } else if (name == QLatin1String("clip") || name == QLatin1String("asset-clip")) {
            startClipElement(spelledName, attributes, open);
        } else {
            startOtherElement(spelledName, attributes, open);
        }
    }
}

// Answers whether the version was accepted; a refused document stops here.
// An accepted one is read in a transaction of its own, which replaces the clip
// store only once the whole document has been read.
bool FCPXMLParser::startFcpxmlElement(const ElementAttributes& attributes)
{
    m_fcpxmlVersionStr.clear();
    QString version = textOf(attributes, "version");
    version.remove(QLatin1Char(' '));
    if (!isFCPXMLVersionAtLeast(version, kMinimumVersion)) {
        exitWithLocalizedAlert(QStringLiteral("RequiresFCPXMLVersion"));
        return false;
    }
    QString error;
    Clips* store = myApp()->myClips();
    m_importStore = store ? ClipImportStore::beginOn(*store, &error) : nullptr;
    if (!m_importStore) {
        VELL_LOG(QStringLiteral("no store to read the clips into: %1").arg(error));
        exitWithErrorAlert(QStringLiteral("The clips could not be stored: %1").arg(error));
        return false;
    }
    m_writtenRows.firstClipID = m_importStore->nextKeyOf(Clips::kTableName);
    // The item is copied meanwhile, to be kept once its clips are stored.
    m_keptCopy = std::make_unique<KeptImportCopy>(m_fcpxFilePathStr);
    m_fcpxmlVersionStr = version;
    m_versionIsOK = true;
    return true;
}

// The library, events, keyword collections, formats, media, media
// representations and assets. Answers false for any other element.
bool FCPXMLParser::startResourceElement(const QString& name, const QString& spelledName,
                                        const ElementAttributes& attributes, OpenElement& open)
{
    if (name == QLatin1String("library")) {
        const QString location = textOf(attributes, "location");
        if (!location.isEmpty()) {
            writeClipTag(spelledName, QStringLiteral("l"), 0, location);
            m_fcpxLibraryStr = location;
        }
    } else if (name == QLatin1String("event")) {
        m_currentEventStr = textOf(attributes, "name");
    } else if (name == QLatin1String("keyword-collection")) {
        const QString collection = textOf(attributes, "name");
        if (!collection.isEmpty() && !m_currentEventStr.endsWith(kVividodiEventSuffix))
            writeClipTag(spelledName, QStringLiteral("e"), 0, collection);
    } else if (name == QLatin1String("format")) {
        m_isInFormatTag = true;
        ClipFormats& formats = m_importStore->formats();
        formats.nuInstance();
        formats.setAttribsDict(attributes.toMap());
        formats.setFormat_id_str(textOf(attributes, "id"));
        formats.setFps(fpsForFrameDurationStr(textOf(attributes, "frameDuration")));
        formats.save();
        const QString storedID = ClipStoreSupport::storedText(formats.format_id_str());
        if (!m_writtenRows.firstFormatRate.contains(storedID))
            m_writtenRows.firstFormatRate.insert(storedID, formats.fps());
    } else if (name == QLatin1String("media")) {
        m_isInMediaTag = true;
        pushClipTagID(writeClipTag(spelledName, QStringLiteral("m"), 0, QString(), attributes), open);
    } else if (name == QLatin1String("media-rep")) {
        m_isInMediaTag = true;
        const QString sig = textOf(attributes, "sig");
        const qint64 clipID = m_writtenRows.clipIDForUid(sig);
        pushClipTagID(writeClipTag(spelledName, QStringLiteral("c"), clipID, sig, attributes), open);
    } else if (name == QLatin1String("asset")) {
        pushClipTagID(startAssetElement(spelledName, attributes), open);
    } else {
        return false;
    }
    return true;
}

// One clip row per asset, dated by its media file, and the asset's row below
// it, whose id it answers.
qint64 FCPXMLParser::startAssetElement(const QString& spelledName, const ElementAttributes& attributes)
{
    m_isInAssetTag = true;
    const QString source = textOf(attributes, "src");
    const QString mediaPath = mediaPathFromString(source);
    const double fileMoment = secondsForCreateDateOfFileAtPath(mediaPath);

    // The row is held and written once post-processing has tied it to its
    // clip elements; its key is the one it will then get.
    const ClipDay day = clipDayOfMoment(fileMoment);
    const double duration = secondsOf(attributes, "duration");
    const double start = secondsOf(attributes, "start");
    WrittenRows::Clip clip;
    clip.matchDate = day.morning;
    clip.createDate = day.morning;
    clip.createTime = day.timeOfDay;
    clip.duration = duration;
    clip.startTC = start;
    clip.endTC = start + duration;
    clip.assetID = textOf(attributes, "id");
    clip.formatID = textOf(attributes, "format");
    clip.uid = textOf(attributes, "uid");
    clip.mediaFilename = mediaPath.isEmpty() ? textOf(attributes, "name") : QFileInfo(mediaPath).fileName();
    clip.attributes = attributes;
    clip.source = source;
    const qint64 clipID = m_writtenRows.firstClipID + m_writtenRows.clipCount();
    const QString storedAssetID = ClipStoreSupport::storedText(clip.assetID);
    if (!m_writtenRows.firstClipByAsset.contains(storedAssetID))
        m_writtenRows.firstClipByAsset.insert(storedAssetID, clipID);
    auto& sameUid = m_writtenRows.clipsByUid[ClipStoreSupport::storedText(clip.uid)];
    if (sameUid.second++ == 0)
        sameUid.first = clipID;
    m_writtenRows.clips.push_back(std::move(clip));
    noteClipIDUsedToday(clipID, fileMoment == 0);
    return writeClipTag(spelledName, QStringLiteral("a"), clipID, QString(), attributes);
}

// Top-level clips and their nested clips; clips inside projects and
// sequences only keep the count of open clips right.
void FCPXMLParser::startClipElement(const QString& spelledName, const ElementAttributes& attributes, OpenElement& open)
{
    ++m_currentClipTagLevel;
    open.raisedLevel = true;
    if (m_currentClipTagLevel < 1 || m_isInProjectTag || m_isInSequenceTag)
        return;
    const qint64 tagID = m_currentClipTagLevel == 1
        ? writeClipTag(spelledName, QStringLiteral("clip"), 0, QString(), attributes)
        : writeClipTag(spelledName, QStringLiteral("t"), topClipTagID(), QString(), attributes);
    pushClipTagID(tagID, open);
    open.topClip = m_currentClipTagLevel == 1;
}

// A top-level clip that counts no dropped frames and names an asset read
// before it goes under that asset's clip row while its row still waits to be
// written, exactly as tying it after the read would move it, without
// updating the stored row then. Anything else is left to that step.
void FCPXMLParser::linkTopLevelClipWhileWaiting(qint64 tagID)
{
    if (m_writtenRows.topClips.isEmpty() || m_writtenRows.topClips.last().tagID != tagID || !m_importStore)
        return;
    WrittenRows::TopClip& clip = m_writtenRows.topClips.last();
    if (clip.tcFormat == QLatin1String("DF") && !m_writtenRows.keepsDropFrame(clip.format))
        return;
    const qint64 clipID = m_writtenRows.assetClipOf(clip);
    if (clipID > 0)
        clip.linkedEarly = m_importStore->tagWriter().saveParentForWaitingRowWithID(
            QString::fromLatin1(ClipTags::kClipChildRole), clipID, tagID);
    if (clip.linkedEarly)
        clip.linkedClipID = clipID;
}

// Anything nested in a stored clip, except the keywords that an earlier
// export of ours added to its own events.
void FCPXMLParser::startOtherElement(const QString& spelledName, const ElementAttributes& attributes, OpenElement& open)
{
    if (m_currentClipTagLevel < 1 || m_clipTagIDsArray.isEmpty())
        return;
    if (spelledName.startsWith(QLatin1String("keyword")) && m_currentEventStr.endsWith(kVividodiEventSuffix))
        return;
    pushClipTagID(writeClipTag(spelledName, QStringLiteral("t"), topClipTagID(), QString(), attributes), open);
}

qint64 FCPXMLParser::writeClipTag(const QString& tagName, const QString& parentType, qint64 parentID,
                                  const QString& contents, const ElementAttributes& attributes)
{
    ClipTags& tags = m_importStore->tagWriter();
    tags.nuInstance();
    tags.setParent_id(parentID);
    tags.setParent_type(parentType);
    tags.setTag_name(tagName);
    tags.setContents(contents);
    if (const QByteArray* stored = attributes.plainStoredUtf8())
        tags.setAttribsJsonUtf8(*stored);
    else
        tags.setAttribsJsonText(attributes.storedText());
    tags.save();
    m_writtenRows.noteRow(tags.pk(), tagName, parentType, parentID, contents, attributes);
    return tags.pk();
}

void FCPXMLParser::WrittenRows::noteRow(qint64 tagID, const QString& tagName, const QString& parentType,
                                        qint64 parentID, const QString& contents,
                                        const ElementAttributes& attributes)
{
    if (tagID <= 0)
        return;
    anyTitle = anyTitle || tagName == QLatin1String("title");
    if (parentType == QLatin1String(ClipTags::kTopClipRole) && parentID == 0)
        topClips.append({tagID, tagName, textOf(attributes, "ref"), textOf(attributes, "modDate"),
                         textOf(attributes, "name"), textOf(attributes, "tcFormat"), textOf(attributes, "format")});
    if (tagName == QLatin1String("video"))
        videos[parentID].append({tagID, textOf(attributes, "ref")});
    else if (tagName == QLatin1String("bookmark") && parentType == QLatin1String(ClipTags::kNestedRole))
        bookmarks[parentID].append(tagID);
    else if (tagName == QLatin1String("media-rep") && parentType == QLatin1String(ClipTags::kClipChildRole))
        mediaReps.append({tagID, parentID, textOf(attributes, "src"), ClipStoreSupport::storedText(contents)});
    else if (tagName == QLatin1String("asset") && parentType == QLatin1String(ClipTags::kAssetRole))
        assetTags[parentID].append(tagID);
}

qint64 FCPXMLParser::WrittenRows::firstLive(const QList<qint64>& tagIDs) const
{
    for (const qint64 tagID : tagIDs) {
        if (!deleted.contains(tagID))
            return tagID;
    }
    return 0;
}

qint64 FCPXMLParser::WrittenRows::assetClipOf(const TopClip& clip) const
{
    QString reference;
    const QList<Child> videoRows = videos.value(clip.tagID);
    const auto video = std::find_if(videoRows.cbegin(), videoRows.cend(),
                                    [this](const Child& child) { return !deleted.contains(child.tagID); });
    if (video != videoRows.cend())
        reference = video->ref;
    else if (clip.tagName.toLower() == QLatin1String("asset-clip"))
        reference = clip.ref;
    if (reference.isEmpty())
        return 0;
    QString bound = ClipStoreSupport::storedText(reference);
    bound.remove(QChar(0));
    return firstClipByAsset.value(bound, 0);
}

bool FCPXMLParser::WrittenRows::keepsDropFrame(const QString& formatID) const
{
    const auto rate = firstFormatRate.constFind(ClipStoreSupport::storedText(formatID));
    return rate != firstFormatRate.cend() && *rate > 29.01 && *rate < 29.99;
}

bool FCPXMLParser::WrittenRows::listsEveryHeldClip() const
{
    std::vector<bool> listed(clips.size(), false);
    qsizetype count = 0;
    const auto list = [&](qint64 tagID, qint64 clipID) {
        const qint64 at = clipID - firstClipID;
        if (at >= 0 && at < clipCount() && !listed[size_t(at)] && !deleted.contains(tagID)) {
            listed[size_t(at)] = true;
            ++count;
        }
    };
    for (const TopClip& clip : topClips)
        list(clip.tagID, clip.linkedClipID);
    for (const MediaRep& rep : mediaReps)
        list(rep.tagID, rep.clipID);
    return count == clipCount();
}

qint64 FCPXMLParser::WrittenRows::clipIDForUid(const QString& uid) const
{
    if (uid.isEmpty())
        return 0;
    const auto found = clipsByUid.constFind(ClipStoreSupport::storedText(uid));
    return found != clipsByUid.cend() && found->second == 1 ? found->first : 0;
}

void FCPXMLParser::pushClipTagID(qint64 tagID, OpenElement& open)
{
    m_clipTagIDsArray.append(tagID);
    open.pushedRow = true;
}

qint64 FCPXMLParser::topClipTagID() const
{
    return m_clipTagIDsArray.isEmpty() ? 0 : m_clipTagIDsArray.last();
}

// Ties the stored pieces of a document together once the last element has
// been read: a clip element names its asset by reference, and an asset's
// media representation may follow it, so neither can be linked while
// streaming. Every lookup takes the oldest matching row, which is document
// order.

#include "FCPXMLParser.h"

#include "AppServices.h"
#include "ClipFormats.h"
#include "ClipImportStore.h"
#include "ClipTags.h"
#include "Clips.h"
#include "VellUtilsDates.h"
#include "VellUtilsText.h"
#include "WebStrings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString kMinimumLibraryVersion = QStringLiteral("1.6");

// Row ids come back from the store as numbers of either kind.
qint64 idOf(const QVariant& value)
{
    return value.toLongLong();
}
[[maybe_unused]] qint64 idOf(qint64 value)
{
    return value;
}

template <class List>
QList<qint64> idsOf(const List& list)
{
    QList<qint64> ids;
    ids.reserve(list.size());
    for (const auto& value : list)
        ids.append(idOf(value));
    return ids;
}

double nowSeconds()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

double secondsOf(const QDateTime& date)
{
    return date.isValid() ? static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0 : 0;
}

// The moment a "modDate" text names; the current moment when it names none.
double secondsForModDate(const QString& modDate)
{
    const double seconds = secondsOf(VellUtils::dateForUnformattedString(modDate));
    return seconds != 0 ? seconds : nowSeconds();
}

// The attribute as it stands in a stored attribute text: compact JSON, so
// the same writer's escaping applies; a "%" or "_" of the name matches only
// itself.
QString likePatternForNameAttribute(const QString& name)
{
    const QByteArray object =
        QJsonDocument(QJsonObject{{QStringLiteral("name"), name}}).toJson(QJsonDocument::Compact);
    // Strip the braces of the one-member object.
    const QString member = QString::fromUtf8(object.mid(1, object.size() - 2));
    return QLatin1Char('%') + VellActiveRecord::likeEscaped(member) + QLatin1Char('%');
}

QVariantMap attributesOfTag(ClipTags* tags, qint64 tagID)
{
    if (tagID <= 0)
        return QVariantMap();
    tags->openWithIntegerID(tagID);
    return tags->pk() == tagID ? tags->attribsDict() : QVariantMap();
}

QString textOf(const QVariantMap& attributes, const char* name)
{
    return attributes.value(QLatin1String(name)).toString();
}

// The day of the clips object's current row from a moment, then saved.
void setDayOfCurrentClip(FCPXMLParser& parser, Clips* clips, double moment)
{
    const double morning = parser.morningOfMoment(moment);
    clips->setMatchDate(morning);
    clips->setCreateDate(morning);
    clips->setCreateTime(moment - morning);
    clips->save();
}

} // namespace

void FCPXMLParser::postProcessImportedData()
{
    if (!m_importStore)
        return;
    ClipImportStore& store = *m_importStore;
    store.formats().sanityCheckData();
    // Titles are the writer's own business; it makes them afresh.
    store.tags().deleteAllForTagName(QStringLiteral("title"));
    rateClipsByTheirAssetFormat();
    linkTopLevelClips();
    makeMultiCamClips();
    addLibraryRowWhenMissing();
    redateClipsFromMediaRepresentations();
    deleteUnusedClips();
    if (store.clips().count() == 0) {
        // No compaction: the import's own file goes once its rows are in place.
        store.tags().deleteAllAndVacuum(false);
        // The clip formats stay and can still be written back; without the
        // version they would go out under the oldest version, whose document
        // type does not know their attributes.
        if (m_versionIsOK)
            writeClipTag(QStringLiteral("version"), QStringLiteral("v"), 0, m_fcpxmlVersionStr, QVariantMap());
    }
    store.clips().sanityCheckData(&store.formats());
}

// An asset's clip row is written before the format it names may have been
// read, so it starts at the default rate. Give it its format's rate here; a
// clip element that links it later sets the rate it is used at.
void FCPXMLParser::rateClipsByTheirAssetFormat()
{
    m_importStore->clips().doQuery(QStringLiteral(
        "UPDATE `clips` SET `fps` = (SELECT f.`fps` FROM `clip_formats` f WHERE f.`format_id_str` = "
        "`clips`.`format_id_str` AND f.`fps` > 0 ORDER BY f.`pk` LIMIT 1) WHERE `multicamType` = 0 AND EXISTS "
        "(SELECT 1 FROM `clip_formats` f WHERE f.`format_id_str` = `clips`.`format_id_str` AND f.`fps` > 0)"));
}

void FCPXMLParser::linkTopLevelClips()
{
    const QList<qint64> clipTagIDs =
        idsOf(m_importStore->tags().tagIDsForParentIDParentType(0, QStringLiteral("clip")));
    for (const qint64 clipTagID : clipTagIDs)
        linkTopLevelClip(clipTagID);
}

// A top-level clip element becomes a child of its asset's clip row and gives
// that row its rate, drop-frame flag, name and day.
void FCPXMLParser::linkTopLevelClip(qint64 clipTagID)
{
    ClipTags* tags = &m_importStore->tags();
    Clips* clips = &m_importStore->clips();

    tags->openWithIntegerID(clipTagID);
    if (tags->pk() != clipTagID)
        return;
    const QString tagName = tags->tag_name();
    QVariantMap attributes = tags->attribsDict();

    QString reference;
    const qint64 videoTagID = tags->idForOldestTagParentID(QStringLiteral("video"), clipTagID);
    if (videoTagID > 0)
        reference = textOf(attributesOfTag(tags, videoTagID), "ref");
    else if (tagName.toLower() == QLatin1String("asset-clip"))
        reference = textOf(attributes, "ref");
    const QString modDate = textOf(attributes, "modDate");
    if (reference.isEmpty())
        return;
    const qint64 clipID = clips->idForFirstRecordWithValueInColumn(reference, QStringLiteral("asset_id_str"));
    if (clipID <= 0)
        return;

    const QString uid = clips->valueFromColumnForRecordWithID(QStringLiteral("uid"), clipID).toString();
    QString bookmark;
    const qint64 assetTagID = tags->idForTagParentTypeParentID(QStringLiteral("asset"), QStringLiteral("a"), clipID);
    if (assetTagID > 0) {
        const qint64 bookmarkTagID =
            tags->idForTagParentTypeParentID(QStringLiteral("bookmark"), QStringLiteral("t"), assetTagID);
        if (bookmarkTagID > 0)
            bookmark = tags->valueFromColumnForRecordWithID(QStringLiteral("contents"), bookmarkTagID).toString();
    }

    const QString name = textOf(attributes, "name");
    const QString tcFormat = textOf(attributes, "tcFormat");
    const double rate = m_importStore->formats().fpsForFormatIDstr(textOf(attributes, "format"));
    bool dropFrame = tcFormat == QLatin1String("DF");
    // Only the 29.97 family counts frames by dropping them.
    if (dropFrame && (rate < 29 || rate > 30)) {
        attributes.insert(QStringLiteral("tcFormat"), QStringLiteral("NDF"));
        dropFrame = false;
    }

    tags->openWithIntegerID(clipTagID);
    tags->setParent_type(QStringLiteral("c"));
    tags->setParent_id(clipID);
    tags->setAttribsDict(attributes);
    tags->save();

    const qint64 mediaRepTagID =
        tags->idForTagParentTypeContents(QStringLiteral("media-rep"), QStringLiteral("c"), uid);
    const QString representationSource = textOf(attributesOfTag(tags, mediaRepTagID), "src");

    clips->openWithIntegerID(clipID);
    clips->setFps(rate);
    clips->setDropFrame(dropFrame && rate > 29 && rate < 31);
    if (!name.isEmpty())
        clips->setName(name);
    if (!representationSource.isEmpty()) {
        QVariantMap clipAttributes = clips->attribsDict();
        clipAttributes.insert(QStringLiteral("src"), representationSource);
        clips->setAttribsDict(clipAttributes);
    }

    double moment = 0;
    if (!bookmark.isEmpty()) {
        const QString source = textOf(clips->attribsDict(), "src");
        moment = secondsForCreateDateOfFileAtPathBookmarkStr(WebStrings::urlDecodeUsingEncoding(source).value_or(source),
                                                            bookmark);
    }
    if (moment == 0 && !modDate.isEmpty())
        moment = secondsForModDate(modDate);
    noteClipIDUsedToday(clipID, moment == 0);
    if (moment == 0)
        moment = nowSeconds();
    setDayOfCurrentClip(*this, clips, moment);
}

void FCPXMLParser::makeMultiCamClips()
{
    const QList<qint64> mediaTagIDs = idsOf(m_importStore->tags().tagIDsForParentIDParentType(0, QStringLiteral("m")));
    for (const qint64 mediaTagID : mediaTagIDs)
        makeMultiCamClip(mediaTagID);
}

// One clip row per multicam clip: dated by the latest of its angles' clips,
// as long as its longest angle, its name the list of its angles' media.
void FCPXMLParser::makeMultiCamClip(qint64 mediaTagID)
{
    ClipTags* tags = &m_importStore->tags();
    Clips* clips = &m_importStore->clips();

    const QVariantMap media = attributesOfTag(tags, mediaTagID);
    const qint64 multicamTagID =
        tags->idForTagParentTypeParentID(QStringLiteral("multicam"), QStringLiteral("t"), mediaTagID);
    const QVariantMap multicam = attributesOfTag(tags, multicamTagID);
    const QString formatID = textOf(multicam, "format");
    // Rates are kept at single precision in the store.
    double rate = static_cast<float>(m_importStore->formats().fpsForFormatIDstr(formatID));
    if (rate == 0)
        rate = 30;

    double latestDate = 0;
    double latestTime = 0;
    double duration = 0;
    QString names;
    const QList<qint64> angleTagIDs =
        idsOf(tags->tagIDsForTagParentTypeParentID(QStringLiteral("mc-angle"), QStringLiteral("t"), multicamTagID));
    for (const qint64 angleTagID : angleTagIDs) {
        qint64 angleClipTagID = tags->idForTagParentTypeParentID(QStringLiteral("clip"), QStringLiteral("t"), angleTagID);
        if (angleClipTagID <= 0)
            angleClipTagID =
                tags->idForTagParentTypeParentID(QStringLiteral("asset-clip"), QStringLiteral("t"), angleTagID);
        if (angleClipTagID <= 0)
            continue;
        const QVariantMap angleClip = attributesOfTag(tags, angleClipTagID);
        const QString angleTagName = tags->tag_name();
        const double offset = secondsForFcpXmlTimeStr(textOf(angleClip, "offset"));
        const double angleDuration = secondsForFcpXmlTimeStr(textOf(angleClip, "duration"));

        QString reference;
        const qint64 videoTagID =
            tags->idForTagParentTypeParentID(QStringLiteral("video"), QStringLiteral("t"), angleClipTagID);
        if (videoTagID > 0)
            reference = textOf(attributesOfTag(tags, videoTagID), "ref");
        else if (angleTagName.toLower() == QLatin1String("asset-clip"))
            reference = textOf(angleClip, "ref");
        const qint64 clipID = reference.isEmpty()
            ? 0
            : clips->idForFirstRecordWithValueInColumn(reference, QStringLiteral("asset_id_str"));
        if (clipID > 0) {
            latestDate = std::max(latestDate,
                                  clips->valueFromColumnForRecordWithID(QStringLiteral("createDate"), clipID).toDouble());
            latestTime = std::max(latestTime,
                                  clips->valueFromColumnForRecordWithID(QStringLiteral("createTime"), clipID).toDouble());
            names = VellUtils::stringByAppendingStringToStrWithSeparator(
                clips->valueFromColumnForRecordWithID(QStringLiteral("mediaFilename"), clipID).toString(), names,
                QStringLiteral("\n"));
        }
        duration = std::max(duration, offset + angleDuration);
    }

    const double start = secondsForFcpXmlTimeStr(textOf(multicam, "tcStart"));
    clips->nuInstance();
    clips->setMulticamType(1);
    clips->setAngleCount(angleTagIDs.size());
    clips->setAngleIndex(0);
    clips->setAsset_id_str(textOf(media, "id"));
    clips->setFormat_id_str(formatID);
    clips->setFps(rate);
    clips->setDropFrame(textOf(multicam, "tcFormat") == QLatin1String("DF"));
    clips->setCreateTime(latestTime);
    clips->setCreateDate(latestDate);
    clips->setMatchDate(latestDate);
    clips->setDuration(duration);
    clips->setStartTC(start);
    clips->setEndTC(start + duration);
    clips->setMediaFilename(textOf(media, "name"));
    clips->setName(names);
    clips->save();
    tags->saveIntegerToTableFieldForRecordWithID(clips->pk(), QStringLiteral("parent_id"), mediaTagID);
}

// Documents that name no library still carry it in their media paths.
void FCPXMLParser::addLibraryRowWhenMissing()
{
    if (m_fcpxLibraryStr.size() < 2 || !isFCPXMLVersionAtLeast(m_fcpxmlVersionStr, kMinimumLibraryVersion))
        return;
    if (m_importStore->tags().idForTagParentTypeParentID(QStringLiteral("library"), QStringLiteral("l"), 0) > 0)
        return;
    writeClipTag(QStringLiteral("library"), QStringLiteral("l"), 0, m_fcpxLibraryStr, QVariantMap());
}

// A clip still dated today may be dated by its media representation's file,
// or else by a clip element of the same media name.
void FCPXMLParser::redateClipsFromMediaRepresentations()
{
    ClipTags* tags = &m_importStore->tags();
    Clips* clips = &m_importStore->clips();
    const QString today = myApp()->stringFromDateDouble(nowSeconds());

    const QList<qint64> mediaRepTagIDs = idsOf(tags->tagIDsForTagName(QStringLiteral("media-rep")));
    for (const qint64 mediaRepTagID : mediaRepTagIDs) {
        tags->openWithIntegerID(mediaRepTagID);
        if (tags->pk() != mediaRepTagID || tags->parent_type() != QLatin1String("c"))
            continue;
        const qint64 clipID = tags->parent_id();
        const QString mediaPath = mediaPathFromString(textOf(tags->attribsDict(), "src"));
        const QString baseName = QFileInfo(mediaPath).completeBaseName();

        double storedDate = clips->valueFromColumnForRecordWithID(QStringLiteral("createDate"), clipID).toDouble();
        if (myApp()->stringFromDateDouble(storedDate) == today)
            storedDate = 0;
        if (storedDate != 0 || clipID == 0)
            continue;

        double moment = 0;
        if (!mediaPath.isEmpty()) {
            const qint64 bookmarkTagID =
                tags->idForTagParentTypeParentID(QStringLiteral("bookmark"), QStringLiteral("t"), mediaRepTagID);
            const QString bookmark = bookmarkTagID > 0
                ? tags->valueFromColumnForRecordWithID(QStringLiteral("contents"), bookmarkTagID).toString()
                : QString();
            moment = secondsForCreateDateOfFileAtPathBookmarkStr(mediaPath, bookmark);
        }
        if (moment == 0) {
            const QString pattern = likePatternForNameAttribute(baseName);
            const std::pair<const char*, const char*> candidates[] = {
                {"asset-clip", "t"}, {"clip", "clip"}, {"clip", "t"}};
            for (const auto& [tagName, parentType] : candidates) {
                const qint64 clipTagID = tags->idForTagParentTypeAttribsSearchStr(
                    QLatin1String(tagName), QLatin1String(parentType), pattern);
                if (clipTagID <= 0)
                    continue;
                const QString modDate = textOf(attributesOfTag(tags, clipTagID), "modDate");
                if (!modDate.isEmpty())
                    moment = secondsForModDate(modDate);
                break;
            }
        }
        noteClipIDUsedToday(clipID, moment == 0);
        if (moment == 0)
            moment = nowSeconds();
        clips->openWithIntegerID(clipID);
        if (clips->pk() != clipID)
            continue;
        // The name loses its extension, by which a clip is known as sound:
        // a sound clip stays one.
        const bool sound = clips->isAudioClip() || clips->isAudioFilename(QFileInfo(mediaPath).fileName());
        clips->setMediaFilename(baseName);
        setDayOfCurrentClip(*this, clips, moment);
        if (sound && !clips->isAudioClip())
            clips->saveIntegerToTableFieldForRecordWithID(1, QStringLiteral("isAudioClip"), clipID);
    }
}

// A clip row that no clip element and no multicam media points at is not in
// the document's clip list; its element rows stay for the writer.
void FCPXMLParser::deleteUnusedClips()
{
    ClipTags* tags = &m_importStore->tags();
    Clips* clips = &m_importStore->clips();
    const QList<qint64> clipIDs = idsOf(clips->idsForClipsSortedByAscending(QStringLiteral("pk"), true));
    for (const qint64 clipID : clipIDs) {
        if (!tags->tagIDsForParentIDParentType(clipID, QStringLiteral("c")).isEmpty())
            continue;
        if (!tags->tagIDsForParentIDParentType(clipID, QStringLiteral("m")).isEmpty())
            continue;
        clips->VellActiveRecord::deleteRecordWithIDVacuum(clipID, false);
    }
}

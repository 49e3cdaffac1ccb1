// Ties the stored pieces of a document together once the last element has
// been read: a clip element names its asset by reference, and an asset's
// media representation may follow it, so neither can be linked while
// streaming. Every lookup takes the oldest matching row, which is document
// order.

#include "FCPXMLParser.h"

#include "AppServices.h"
#include "ClipFormats.h"
#include "ClipImportStore.h"
#include "ClipStoreSupport.h"
#include "VellDAO.h"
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
    // The editing application's own form is read directly; any other goes
    // through the general date reading, as it always did.
    const std::optional<double> plain = FCPXMLParser::secondsForPlainModDate(modDate);
    const double seconds = plain ? *plain : secondsOf(VellUtils::dateForUnformattedString(modDate));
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
    const FCPXMLParser::ClipDay day = parser.clipDayOfMoment(moment);
    clips->setMatchDate(day.morning);
    clips->setCreateDate(day.morning);
    clips->setCreateTime(day.timeOfDay);
    clips->save();
}

QString keyText(qint64 value)
{
    return QString::number(value);
}

} // namespace

// The clip rows as post-processing finds them: held in memory until they
// are written, read from the store once written.
class FCPXMLParser::ClipRows
{
public:
    ClipRows(WrittenRows& written, Clips& clips, ClipFormats& formats)
        : m_written(written)
        , m_clips(clips)
        , m_formats(formats)
    {
        for (const WrittenRows::MediaRep& rep : written.mediaReps) {
            const QString contents = written.endContents.value(rep.tagID, rep.contents);
            if (!written.deleted.contains(rep.tagID) && !m_firstRepByContents.contains(contents))
                m_firstRepByContents.insert(contents, rep.tagID);
        }
        for (const WrittenRows::MediaRep& rep : written.mediaReps)
            m_reps.insert(rep.tagID, &rep);
    }

    // The held row of a key; null for a row that is not held or was written.
    WrittenRows::Clip* held(qint64 pk)
    {
        const qint64 at = pk - m_written.firstClipID;
        if (at < 0 || at >= m_written.clipCount() || m_written.clips[size_t(at)].written)
            return nullptr;
        return &m_written.clips[size_t(at)];
    }

    QString uidOf(qint64 pk)
    {
        if (const WrittenRows::Clip* clip = held(pk))
            return ClipStoreSupport::storedText(clip->uid);
        return m_clips.valueFromColumnForRecordWithID(QStringLiteral("uid"), pk).toString();
    }
    // The day as stored: a held row's is what writing it will store.
    double createDateOf(qint64 pk)
    {
        const qint64 at = pk - m_written.firstClipID;
        if (at >= 0 && at < m_written.clipCount() && !m_changed.contains(pk))
            return m_written.clips[size_t(at)].createDate;
        return m_clips.valueFromColumnForRecordWithID(QStringLiteral("createDate"), pk).toDouble();
    }
    // A written row was changed in the store: its day is read from there.
    void changed(qint64 pk) { m_changed.insert(pk); }

    // The first media representation of a clip by its stored signature.
    const WrittenRows::MediaRep* representationOfUid(const QString& uid) const
    {
        const auto found = m_firstRepByContents.constFind(ClipStoreSupport::storedText(uid));
        return found == m_firstRepByContents.cend() ? nullptr : m_reps.value(*found, nullptr);
    }
    double fpsOfFormat(const QString& formatID)
    {
        auto found = m_fpsByFormat.constFind(formatID);
        if (found == m_fpsByFormat.cend())
            found = m_fpsByFormat.insert(formatID, m_formats.fpsForFormatIDstr(formatID));
        return *found;
    }

private:
    WrittenRows& m_written;
    Clips& m_clips;
    ClipFormats& m_formats;
    QSet<qint64> m_changed;
    QHash<QString, qint64> m_firstRepByContents;
    QHash<qint64, const WrittenRows::MediaRep*> m_reps;
    QHash<QString, double> m_fpsByFormat;
};


bool FCPXMLParser::postProcessImportedData()
{
    if (!m_importStore)
        return false;
    ClipImportStore& store = *m_importStore;
    store.formats().sanityCheckData();
    // Titles are the writer's own business; it makes them afresh.
    if (m_writtenRows.anyTitle)
        store.tags().deleteAllForTagName(QStringLiteral("title"));
    rateClipsByTheirAssetFormat();
    ClipRows rows(m_writtenRows, store.clips(), store.formats());
    linkTopLevelClips(rows);
    writeHeldClips();
    makeMultiCamClips();
    addLibraryRowWhenMissing();
    redateClipsFromMediaRepresentations(rows);
    // Held clips that all stay need not be counted.
    const bool keptHeldClips = !deleteUnusedClips() && m_writtenRows.clipCount() > 0;
    if (!keptHeldClips && store.clips().count() == 0)
        return false;
    // The clips hold only this import's rows, each looked at as it was saved.
    if (store.clips().anySavedRowMayNeedRepair())
        store.clips().sanityCheckData(&store.formats());
    return true;
}

// An asset's clip row is made before the format it names may have been
// read, so it starts at the default rate. Give it the rate of the first
// format of that name with one; a clip element that links it later sets the
// rate it is used at.
void FCPXMLParser::rateClipsByTheirAssetFormat()
{
    ClipFormats& formats = m_importStore->formats();
    if (!formats.doQueryAndFetchResultsAs(
            QStringLiteral("SELECT `format_id_str`, `fps` FROM `clip_formats` WHERE `fps` > 0 ORDER BY `pk`"),
            ResultRowsAsArrays))
        return;
    const QVariantList results = formats.myDao()->theResults();
    QHash<QString, double> rateOfFormat;
    for (const QVariant& result : results) {
        const QVariantList row = result.toList();
        const QString formatID = row.value(0).toString();
        if (!rateOfFormat.contains(formatID))
            rateOfFormat.insert(formatID, row.value(1).toDouble());
    }
    for (WrittenRows::Clip& clip : m_writtenRows.clips) {
        const auto rate = rateOfFormat.constFind(ClipStoreSupport::storedText(clip.formatID));
        if (rate != rateOfFormat.cend())
            clip.fps = *rate;
    }
}

// Each held clip row written once, under the key it was given when read.
void FCPXMLParser::writeHeldClips()
{
    Clips& clips = m_importStore->clips();
    // Nothing is asked of the clips meanwhile, so their rows may wait and
    // go in many at a time.
    clips.beginAddingRows();
    for (qsizetype at = 0; at < m_writtenRows.clipCount(); ++at) {
        WrittenRows::Clip& clip = m_writtenRows.clips[size_t(at)];
        clips.nuInstance();
        clips.setMatchDate(clip.matchDate);
        clips.setCreateDate(clip.createDate);
        clips.setCreateTime(clip.createTime);
        clips.setDuration(clip.duration);
        clips.setStartTC(clip.startTC);
        clips.setEndTC(clip.endTC);
        clips.setFps(clip.fps);
        clips.setDropFrame(clip.dropFrame);
        clips.setAsset_id_str(clip.assetID);
        clips.setFormat_id_str(clip.formatID);
        clips.setUid(clip.uid);
        clips.setMediaFilename(clip.mediaFilename);
        clips.setName(clip.name);
        setHeldClipAttributes(clips, clip);
        clips.save();
        clip.written = true;
        // Their attributes are not needed again.
        clip.attributes = ElementAttributes();
        clip.source = QString();
        const qint64 expected = m_writtenRows.firstClipID + at;
        if (clips.pk() != expected) {
            m_importStore->markFailed(
                QStringLiteral("a clip was stored under key %1 instead of %2").arg(clips.pk()).arg(expected));
            break;
        }
    }
    clips.endAddingRows();
}

// A media representation's source goes into the stored text in place of
// "src", spliced into its UTF-8 where the attributes are kept so.
void FCPXMLParser::setHeldClipAttributes(Clips& clips, const WrittenRows::Clip& clip)
{
    static const QString kSource = QStringLiteral("src");
    const auto setFrom = [&clips](const ElementAttributes& attributes) {
        if (const QByteArray* stored = attributes.plainStoredUtf8())
            clips.setAttribsJsonUtf8(*stored);
        else
            clips.setAttribsJsonText(attributes.storedText());
    };
    if (!clip.sourceReplaced)
        setFrom(clip.attributes);
    else if (std::optional<QByteArray> spliced = clip.attributes.plainStoredUtf8With(kSource, clip.source))
        clips.setAttribsJsonUtf8(*spliced);
    else
        setFrom(clip.attributes.with(kSource, clip.source));
}

void FCPXMLParser::linkTopLevelClips(ClipRows& rows)
{
    for (WrittenRows::TopClip& clip : m_writtenRows.topClips) {
        if (!m_writtenRows.deleted.contains(clip.tagID))
            linkTopLevelClip(clip, rows);
    }
}

// A top-level clip element becomes a child of its asset's clip row and gives
// that row its rate, drop-frame flag, name and day.
void FCPXMLParser::linkTopLevelClip(WrittenRows::TopClip& clip, ClipRows& rows)
{
    ClipTags* tags = &m_importStore->tags();
    const qint64 clipTagID = clip.tagID;

    const QString& modDate = clip.modDate;
    const qint64 clipID = m_writtenRows.assetClipOf(clip);
    if (clipID <= 0)
        return;

    const QString uid = rows.uidOf(clipID);
    QString bookmark;
    const qint64 assetTagID = m_writtenRows.firstLive(m_writtenRows.assetTags.value(clipID));
    if (assetTagID > 0) {
        const qint64 bookmarkTagID = m_writtenRows.firstLive(m_writtenRows.bookmarks.value(assetTagID));
        if (bookmarkTagID > 0)
            bookmark = m_writtenRows.contentsOf(bookmarkTagID);
    }

    const QString& name = clip.name;
    const double rate = rows.fpsOfFormat(clip.format);
    bool dropFrame = clip.tcFormat == QLatin1String("DF");
    // Only the 29.97 family counts frames by dropping them.
    if (dropFrame && (rate < 29 || rate > 30)) {
        QVariantMap attributes = attributesOfTag(tags, clipTagID);
        attributes.insert(QStringLiteral("tcFormat"), QStringLiteral("NDF"));
        tags->doQueryWithValuesAndFetchResultsAs(
            QStringLiteral("UPDATE `clip_tags` SET `attribs` = ? WHERE `pk` = ?"),
            {VellActiveRecord::sqlLiteralText(VellUtils::jsonStringForDict(attributes)), keyText(clipTagID)},
            ResultSingleColumnValues);
        dropFrame = false;
    }

    // Only the row's parent changes; the other columns keep what they hold.
    if (!clip.linkedEarly) {
        tags->saveParentForRecordWithID(QString::fromLatin1(ClipTags::kClipChildRole), clipID, clipTagID);
        clip.linkedClipID = clipID;
    }

    const WrittenRows::MediaRep* representation = rows.representationOfUid(uid);
    const QString representationSource = representation ? representation->source : QString();

    WrittenRows::Clip* row = rows.held(clipID);
    if (!row)
        return;
    row->fps = rate;
    row->dropFrame = dropFrame && rate > 29 && rate < 31;
    if (!name.isEmpty())
        row->name = name;
    if (!representationSource.isEmpty()) {
        row->source = representationSource;
        row->sourceReplaced = true;
    }

    double moment = 0;
    if (!bookmark.isEmpty()) {
        const QString& source = row->source;
        moment = secondsForCreateDateOfFileAtPathBookmarkStr(WebStrings::urlDecodeUsingEncoding(source).value_or(source),
                                                            bookmark);
    }
    if (moment == 0 && !modDate.isEmpty())
        moment = secondsForModDate(modDate);
    noteClipIDUsedToday(clipID, moment == 0);
    const ClipDay day = clipDayOfMoment(moment);
    row->matchDate = day.morning;
    row->createDate = day.morning;
    row->createTime = day.timeOfDay;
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
    writeClipTag(QStringLiteral("library"), QStringLiteral("l"), 0, m_fcpxLibraryStr);
}

// A clip without a day, or dated today, may be dated by its media
// representation's file, or else by a clip element of the same media name.
void FCPXMLParser::redateClipsFromMediaRepresentations(ClipRows& rows)
{
    ClipTags* tags = &m_importStore->tags();
    Clips* clips = &m_importStore->clips();
    const QString today = myApp()->stringFromDateDouble(nowSeconds());
    // Clips share a few days: each stored date is turned into its day once.
    QHash<double, bool> isToday;

    for (const WrittenRows::MediaRep& rep : std::as_const(m_writtenRows.mediaReps)) {
        if (m_writtenRows.deleted.contains(rep.tagID))
            continue;
        const qint64 clipID = rep.clipID;
        // Read for every representation until a library is known: the first
        // path inside one names it.
        const bool readsPathFirst = m_fcpxLibraryStr.isEmpty();
        QString mediaPath = readsPathFirst ? mediaPathFromString(rep.source) : QString();
        if (clipID == 0)
            continue;

        const double storedDate = rows.createDateOf(clipID);
        auto known = isToday.constFind(storedDate);
        if (known == isToday.cend())
            known = isToday.insert(storedDate, myApp()->stringFromDateDouble(storedDate) == today);
        if (storedDate != 0 && !*known)
            continue;
        if (!readsPathFirst)
            mediaPath = mediaPathFromString(rep.source);
        const QString baseName = QFileInfo(mediaPath).completeBaseName();

        double moment = 0;
        if (!mediaPath.isEmpty()) {
            const qint64 bookmarkTagID = m_writtenRows.firstLive(m_writtenRows.bookmarks.value(rep.tagID));
            const QString bookmark = bookmarkTagID > 0 ? m_writtenRows.contentsOf(bookmarkTagID) : QString();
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
        clips->openWithIntegerID(clipID);
        if (clips->pk() != clipID)
            continue;
        // The name loses its extension, by which a clip is known as sound:
        // a sound clip stays one.
        const bool sound = clips->isAudioClip() || clips->isAudioFilename(QFileInfo(mediaPath).fileName());
        clips->setMediaFilename(baseName);
        setDayOfCurrentClip(*this, clips, moment);
        rows.changed(clipID);
        if (sound && !clips->isAudioClip())
            clips->saveIntegerToTableFieldForRecordWithID(1, QStringLiteral("isAudioClip"), clipID);
    }
}

// A clip row that no clip element and no multicam media points at is not in
// the document's clip list; its element rows stay for the writer. Answers
// whether any clip may have gone.
bool FCPXMLParser::deleteUnusedClips()
{
    // A multicam clip's media row is always moved under it, so only a held
    // clip can be unused.
    if (m_writtenRows.listsEveryHeldClip())
        return false;
    m_importStore->clips().doQuery(QStringLiteral(
        "DELETE FROM `clips` WHERE NOT EXISTS (SELECT 1 FROM `clip_tags` t WHERE t.`parent_id` = `clips`.`pk` "
        "AND t.`parent_type` IN ('c', 'm'))"));
    return true;
}

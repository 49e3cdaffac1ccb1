// What the log puts on a clip element: the ranges of the timed notes
// matched to the clip and the markers of a take's notes, both placed on the
// clip's own timeline in whole frames of its rate.
//
// Positions are frame counts. A logged moment becomes a timecode of its day
// at the clip's rate and is then counted in frames, exactly as the clip's
// own start timecode is, so both land on the same frame grid and the
// difference between them is the distance along the clip.

#include "FCPXMLWriter.h"

#include "AppServices.h"
#include "ClipLogMatches.h"
#include "ClipTags.h"
#include "Clips.h"
#include "FinalCutFormats.h"
#include "History.h"
#include "LocalTimeCache.h"
#include "ShotNotes.h"
#include "VellUtilsTimecode.h"
#include "XMLLeafElements.h"

#include <QDateTime>
#include <QHash>
#include <QTime>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kNoEnd = std::numeric_limits<qint64>::max();

QString nameOfNode(xmlNodePtr node)
{
    return node ? QString::fromUtf8(reinterpret_cast<const char*>(node->name)) : QString();
}

// The wall clock of the moment's own day, in seconds: the matching puts a
// clip's start timecode on the wall clock too, so a note and a clip logged
// on a day with a clock change still meet at the same timecode.
double wallClockSecondsOfDay(double moment)
{
    if (!std::isfinite(moment))
        return 0;
    const double whole = std::floor(moment);
    return LocalTimeCache::localMomentOf(qint64(whole)).secondsOfDay + (moment - whole);
}

// Frames of a logged moment's timecode at the clip's rate.
qint64 framesOfMoment(double moment, double fps, bool dropFrame)
{
    return FCPXMLWriter::framesForSecondsFPSDropFrame(wallClockSecondsOfDay(moment), fps, dropFrame);
}

// Four UTF-16 units in a word hold printable ASCII alone when no unit has a
// bit above the seventh and none lies below the space (a flag may be false
// only above a unit that is flagged rightly).
static_assert(std::endian::native == std::endian::little, "the first unit of a word is its lowest");
bool isPrintableAsciiWord(std::uint64_t units)
{
    constexpr std::uint64_t kEachUnit = 0x0001000100010001ULL;
    constexpr std::uint64_t kAboveAscii = 0xFF80FF80FF80FF80ULL;
    constexpr std::uint64_t kSeventhBits = 0x0080008000800080ULL;
    return !(units & kAboveAscii) && !((units - kEachUnit * 0x20) & ~units & kSeventhBits);
}

// Nearly every attribute value holds only characters XML carries as they
// are, and none beyond the Basic Multilingual Plane: their UTF-8 is written
// into `bytes`, kept from value to value, instead of into a copy of their
// own. False for any other text.
bool asXmlUtf8(const QString& text, std::string& bytes)
{
    bytes.resize(size_t(text.size()) * 3);
    char* out = bytes.data();
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = units + text.size();
    while (units < end) {
        if (end - units >= 4) {
            std::uint64_t word = 0;
            std::memcpy(&word, units, sizeof word);
            if (isPrintableAsciiWord(word)) {
                for (int i = 0; i < 4; ++i)
                    out[i] = char(word >> (16 * i));
                out += 4;
                units += 4;
                continue;
            }
        }
        const char16_t unit = *units++;
        if (unit < 0x80) {
            if (unit < 0x20 && unit != 0x9 && unit != 0xA && unit != 0xD)
                return false;
            *out++ = char(unit);
        } else if (unit < 0x800) {
            *out++ = char(0xC0 | (unit >> 6));
            *out++ = char(0x80 | (unit & 0x3F));
        } else {
            if ((unit >= 0xD800 && unit <= 0xDFFF) || unit == 0xFFFE || unit == 0xFFFF)
                return false;
            *out++ = char(0xE0 | (unit >> 12));
            *out++ = char(0x80 | ((unit >> 6) & 0x3F));
            *out++ = char(0x80 | (unit & 0x3F));
        }
    }
    bytes.resize(size_t(out - bytes.data()));
    return true;
}

// The element as a held leaf, its values spelt in UTF-8 as
// appendTextAttribute would be given them.
xmlNodePtr newLeafElement(XMLLeafElements& leaves, xmlDocPtr doc, const char* name,
                          std::initializer_list<FCPXMLWriter::OrderedAttribute> attributes)
{
    thread_local std::array<std::string, XMLLeafElements::kMostAttributes> utf8;
    std::array<XMLLeafElements::Attribute, XMLLeafElements::kMostAttributes> held;
    int count = 0;
    for (const FCPXMLWriter::OrderedAttribute& attribute : attributes) {
        std::string& bytes = utf8[size_t(count)];
        if (attribute.ascii) {
            bytes.assign(attribute.ascii);
        } else if (!asXmlUtf8(attribute.value, bytes)) {
            const QByteArray safe = FCPXMLWriter::xmlSafeString(attribute.value).toUtf8();
            bytes.assign(safe.constData(), size_t(safe.size()));
        }
        held[size_t(count)] = {attribute.name, bytes};
        ++count;
    }
    return leaves.newElement(doc, name, held.data(), count);
}

// "M" and the marker's number in at least three digits, then the text.
QString numberedMarkerText(qint64 number, QLatin1StringView separator, const QString& text)
{
    if (number < 0)
        return QStringLiteral("M%1%2%3").arg(number, 3, 10, QLatin1Char('0')).arg(separator, text);
    const QString digits = QString::number(number);
    QString value;
    value.reserve(1 + std::max<qsizetype>(digits.size(), 3) + separator.size() + text.size());
    value.append(QLatin1Char('M'));
    for (qsizetype i = digits.size(); i < 3; ++i)
        value.append(QLatin1Char('0'));
    value.append(digits).append(separator).append(text);
    return value;
}

// The keyword list a timed note's text is collected in, by its match type.
QStringList& keywordListForMatchType(FCPXMLWriter& writer, qint64 matchType)
{
    switch (matchType) {
    case ClipLogMatches::ListL:
        return writer.locationKeywordsArray;
    case ClipLogMatches::PersonList:
        return writer.peopleKeywordsArray;
    case ClipLogMatches::ListA:
        return writer.activityKeywordsArray;
    case ClipLogMatches::ListT:
        return writer.topicKeywordsArray;
    default:
        return writer.miscKeywordsArray;
    }
}

// The rate a take's note timecodes are written at; 0 when the take names none.
struct TakeRate {
    double fps = 0;
    bool dropFrame = false;

    bool differsFrom(double clipFps, bool clipDropFrame) const
    {
        // The store keeps a clip's rate at single precision.
        return fps > 0 && (std::fabs(fps - clipFps) > 0.01 || dropFrame != clipDropFrame);
    }
};

class TakeRates
{
public:
    // keptRow: a take's row where one is held, else nothing.
    explicit TakeRates(std::function<const ShotRow*(qint64)> keptRow)
        : m_keptRow(std::move(keptRow))
    {
    }

    TakeRate rateOfTake(qint64 takeID)
    {
        for (const auto& [id, known] : m_rates) {
            if (id == takeID)
                return known;
        }
        TakeRate rate;
        if (const ShotRow* kept = m_keptRow(takeID)) {
            rate.fps = VellUtils::fpsForRateString(kept->fps);
            rate.dropFrame = kept->dropFrame;
        } else if (History* history = myApp()->myHistory(); history && takeID > 0) {
            rate.fps = VellUtils::fpsForRateString(
                history->valueFromColumnForRecordWithID(QStringLiteral("fps"), takeID).toString());
            rate.dropFrame =
                VellActiveRecord::boolFromNumber(history->valueFromColumnForRecordWithID(QStringLiteral("dropFrame"), takeID));
        }
        m_rates.emplace_back(takeID, rate);
        return rate;
    }

private:
    std::function<const ShotRow*(qint64)> m_keptRow;
    // The notes of a clip come from a few takes.
    std::vector<std::pair<qint64, TakeRate>> m_rates;
};

} // namespace

xmlNodePtr FCPXMLWriter::addNewChildNodeNamedWithOrderedAttributesToParentNode(
    const char* name, std::initializer_list<OrderedAttribute> attributes, xmlNodePtr parent)
{
    if (!m_doc)
        m_doc.reset(xmlNewDoc(BAD_CAST "1.0"));
    if (m_leafElements && attributes.size() <= size_t(XMLLeafElements::kMostAttributes)) {
        xmlNodePtr leaf = newLeafElement(*m_leafElements, m_doc.get(), name, attributes);
        placeNewElement(leaf, QString(), parent);
        return leaf;
    }
    xmlNodePtr node = xmlNewDocNode(m_doc.get(), nullptr, BAD_CAST name, nullptr);
    thread_local std::string utf8;
    for (const OrderedAttribute& attribute : attributes) {
        if (attribute.ascii) {
            appendTextAttribute(node, attribute.name, attribute.ascii);
            continue;
        }
        if (asXmlUtf8(attribute.value, utf8)) {
            appendTextAttribute(node, attribute.name, utf8);
            continue;
        }
        const QByteArray value = xmlSafeString(attribute.value).toUtf8();
        appendTextAttribute(node, attribute.name, std::string_view(value.constData(), size_t(value.size())));
    }
    placeNewElement(node, QString(), parent);
    return node;
}

double FCPXMLWriter::timelineStartForClipNodeClipIDClipTimecode(xmlNodePtr clipNode, qint64 clipID,
                                                                double clipTimecode)
{
    const QString start = stringForAttributeNameInNode("start", clipNode).value_or(QString());
    if (!start.isEmpty())
        return secondsFromFcpxTimeStr(start);

    const QString name = nameOfNode(clipNode);
    if (name == QLatin1String("clip")) {
        for (xmlNodePtr n = xmlFirstElementChild(clipNode); n; n = xmlNextElementSibling(n)) {
            const QString childName = nameOfNode(n);
            if (childName == QLatin1String("video") || childName == QLatin1String("audio"))
                return secondsFromFcpxTimeStr(
                    stringForAttributeNameInNode("offset", n).value_or(QString()));
        }
        return 0;
    }
    if (name == QLatin1String("asset-clip"))
        return assetStartForClipID(clipID).value_or(0);
    return clipTimecode;
}

std::optional<double> FCPXMLWriter::assetStartForClipID(qint64 clipID)
{
    ClipTags* tags = myApp()->myClipTags();
    const qint64 assetID = tags ? tags->idForOldestTagParentID(QStringLiteral("asset"), clipID) : 0;
    if (assetID <= 0)
        return std::nullopt;
    // While an export writes, the resources kept the start of each asset they
    // wrote, read from the same attribute text.
    if (m_stream) {
        if (const auto kept = m_assetTimes.constFind(assetID); kept != m_assetTimes.cend())
            return kept->start;
    }
    tags->openWithIntegerID(assetID);
    return secondsFromFcpxTimeStr(attributeOfOpenElementRow(*tags, QLatin1StringView("start")));
}

double FCPXMLWriter::mediaStartForClipNodeClipIDClipTimecode(xmlNodePtr clipNode, qint64 clipID, double clipTimecode)
{
    if (nameOfNode(clipNode) == QLatin1String("asset-clip")) {
        if (const auto assetStart = assetStartForClipID(clipID))
            return *assetStart;
    }
    return timelineStartForClipNodeClipIDClipTimecode(clipNode, clipID, clipTimecode);
}

void FCPXMLWriter::addKeywordRangesForClipIDToParentNode(qint64 clipID, xmlNodePtr clipNode)
{
    ClipLogMatches* matches = myApp()->myClipLogMatches();
    Clips* clips = myApp()->myClips();
    if (clipID <= 0 || !clipNode || !matches || !clips)
        return;
    const QList<NoteMatchData> rows = matches->noteDataForClipID(clipID);
    if (rows.isEmpty())
        return;

    clips->openWithIntegerID(clipID);
    ClipRange range;
    range.fps = clips->fps();
    range.dropFrame = clips->dropFrame();
    range.clipTimecode = clips->startTC();
    range.timelineStart = timelineStartForClipNodeClipIDClipTimecode(clipNode, clipID, range.clipTimecode);
    range.mediaStart = mediaStartForClipNodeClipIDClipTimecode(clipNode, clipID, range.clipTimecode);
    addKeywordRangesOfRowsToClipNode(rows, clipNode, range,
                                     clipFramesFor(clipNode, range.clipTimecode, range.timelineStart,
                                                   range.mediaStart, range.fps, range.dropFrame));
}

void FCPXMLWriter::addKeywordRangesForClipIDToClipNodeOfRange(qint64 clipID, xmlNodePtr clipNode,
                                                               const ClipRange& range, const ClipFrames& frames)
{
    ClipLogMatches* matches = myApp()->myClipLogMatches();
    if (clipID <= 0 || !clipNode || !matches)
        return;
    const QList<NoteMatchData> rows = matches->noteDataForClipID(clipID);
    if (!rows.isEmpty())
        addKeywordRangesOfRowsToClipNode(rows, clipNode, range, frames);
}

FCPXMLWriter::ClipFrames FCPXMLWriter::clipFramesFor(xmlNodePtr clipNode, double clipTimecode, double timelineStart,
                                                     double mediaStart, double fps, bool dropFrame)
{
    ClipFrames frames;
    frames.rateName = fcpxRateNameForFPSDropFrame(fps, dropFrame);
    frames.clipTimecode = framesForSecondsFPSDropFrame(clipTimecode, fps, dropFrame);
    frames.timelineStart = framesForSecondsFPSDropFrame(timelineStart, fps, dropFrame);
    frames.mediaStart = framesForSecondsFPSDropFrame(mediaStart, fps, dropFrame);
    if (const auto start = stringForAttributeNameInNode("start", clipNode))
        frames.start = framesForSecondsFPSDropFrame(secondsFromFcpxTimeStr(*start), fps, dropFrame);
    if (const auto duration = stringForAttributeNameInNode("duration", clipNode))
        frames.duration = framesForSecondsFPSDropFrame(secondsFromFcpxTimeStr(*duration), fps, dropFrame);
    return frames;
}

void FCPXMLWriter::addKeywordRangesOfRowsToClipNode(const QList<NoteMatchData>& rows, xmlNodePtr clipNode,
                                                    const ClipRange& range, const ClipFrames& frames)
{
    const double fps = range.fps;
    const bool dropFrame = range.dropFrame;
    const QString& rateName = frames.rateName;
    const qint64 clipTimecodeFrames = frames.clipTimecode;
    const qint64 rangeStart = frames.timelineStart;
    // A logged moment lands where the media shows it: a trimmed asset-clip
    // starts later than its media, but still counts in the media's time.
    const qint64 mediaStart = frames.mediaStart;
    const qint64 rangeEnd = frames.duration ? rangeStart + *frames.duration : kNoEnd;

    for (const NoteMatchData& row : rows) {
        ++m_exportedVividodiCount;
        const qint64 in = framesOfMoment(row.startDate, fps, dropFrame);
        const qint64 out = framesOfMoment(row.endDate, fps, dropFrame);
        qint64 length = VellUtils::countFramesForRateStrFromStartFramesToEndFrames(rateName, in, out);
        qint64 position = in + (mediaStart - clipTimecodeFrames);
        if (position < rangeStart) {
            length -= rangeStart - position;
            position = rangeStart;
            if (length < 2)
                length = 1;
        }
        if (rangeEnd != kNoEnd && position >= rangeEnd - 1)
            position = rangeEnd - 1;
        if (rangeEnd != kNoEnd && length > rangeEnd - position)
            length = rangeEnd - position;
        // A note that starts and ends on one frame still marks that frame.
        if (length < 1)
            length = 1;

        const QString escaped = fcpxEscapedNoteStr(row.note);
        const char* name = "keyword";
        QString value = escaped;
        if (row.matchType == ClipLogMatches::Marker) {
            name = "marker";
            value = numberedMarkerText(m_markerPrefixInt, QLatin1StringView(" "), escaped);
            ++m_markerPrefixInt;
        }
        // Lowering never shortens a text, and a character that lowers to
        // more than one never lowers to plain letters alone: only a note of
        // a rating word's length can be one.
        const bool ratingLength = row.note.size() >= 6 && row.note.size() <= 9;
        const QString lower = ratingLength ? row.note.toLower() : QString();
        if (lower == QLatin1String("favorite") || lower == QLatin1String("favorites")) {
            name = "rating";
            value = QStringLiteral("favorite");
        } else if (lower == QLatin1String("reject") || lower == QLatin1String("rejects")) {
            name = "rating";
            value = QStringLiteral("reject");
        }
        xmlNodePtr node = addNewChildNodeNamedWithOrderedAttributesToParentNode(
            name,
            {{"start", fcpxStringForFramesFPSDropFrame(position, fps, dropFrame)},
             {"duration", fcpxStringForFramesFPSDropFrame(length, fps, dropFrame)},
             {"value", value}},
            nullptr);
        insertMarkerOrKeywordNodeToClipNode(node, clipNode);

        // Collected as the clip carries it, so its collection finds the clip.
        if (row.matchType != ClipLogMatches::Marker && !escaped.isEmpty()) {
            QStringList& list = keywordListForMatchType(*this, row.matchType);
            if (!list.contains(escaped))
                list.append(escaped);
        }
    }
}

void FCPXMLWriter::addMarkersForNoteIDsToParentNodeClipTimecodeTimelineStartFPSDropFrameSkipOutsideRange(
    const QList<qint64>& noteIDs, xmlNodePtr clipNode, double clipTimecode, double timelineStart, double fps,
    bool dropFrame, OutsideRange outsideRange)
{
    if (!clipNode || !myApp()->myShotNotes())
        return;
    addMarkersForNoteIDsToClipNodeOfFrames(
        noteIDs, clipNode, clipFramesFor(clipNode, clipTimecode, timelineStart, timelineStart, fps, dropFrame), fps,
        dropFrame, outsideRange);
}

void FCPXMLWriter::addMarkersForNoteIDsToClipNodeOfFrames(const QList<qint64>& noteIDs, xmlNodePtr clipNode,
                                                          const ClipFrames& frames, double fps, bool dropFrame,
                                                          OutsideRange outsideRange)
{
    ShotNotes* notes = myApp()->myShotNotes();
    if (!clipNode || !notes)
        return;
    const QString& rateName = frames.rateName;
    const qint64 rangeStart = frames.start.value_or(frames.mediaStart);
    const qint64 rangeEnd = frames.duration ? rangeStart + *frames.duration : kNoEnd;
    const qint64 shift = frames.mediaStart - frames.clipTimecode;
    TakeRates takeRates([this](qint64 takeID) { return keptTakeRow(takeID); });

    for (const qint64 noteID : noteIDs) {
        // During an export the note is read without opening it.
        std::optional<ShotNoteRow> held = notes->heldMarkerRowForNoteID(noteID);
        if (!held)
            notes->openWithIntegerID(noteID);
        const ShotNoteRow& note = held ? *held : notes->row();
        const TakeRate take = takeRates.rateOfTake(note.history_id);
        const auto atClipRate = [&](const QString& timecode) {
            return take.differsFrom(fps, dropFrame)
                       ? VellUtils::timecodeStrForStrOldFPSOldDropNewFPSNewDrop(timecode, take.fps, take.dropFrame, fps,
                                                                                dropFrame)
                       : timecode;
        };
        const qint64 position =
            VellUtils::countFramesForRateStrDropFrameFromInStr(rateName, dropFrame, atClipRate(note.timecode))
            + shift;
        if (position >= rangeEnd)
            continue;
        if (outsideRange == OutsideRange::Skip && position < rangeStart)
            continue;
        const qint64 at = std::max(position, rangeStart);
        qint64 length = 1;
        if (!note.timecodeOut.isEmpty()) {
            const qint64 out =
                VellUtils::countFramesForRateStrDropFrameFromInStr(rateName, dropFrame, atClipRate(note.timecodeOut))
                + shift;
            length = std::min(out, rangeEnd) - at;
            if (length < 2)
                length = 1;
        }
        const QString value =
            numberedMarkerText(m_markerPrefixInt, QLatin1StringView(": "), fcpxEscapedNoteStr(note.note));
        ++m_markerPrefixInt;
        xmlNodePtr marker = addNewChildNodeNamedWithOrderedAttributesToParentNode(
            "marker",
            {{"start", fcpxStringForFramesFPSDropFrame(at, fps, dropFrame)},
             {"duration", fcpxStringForFramesFPSDropFrame(length, fps, dropFrame)},
             {"value", value}},
            nullptr);
        insertMarkerOrKeywordNodeToClipNode(marker, clipNode);
    }
}

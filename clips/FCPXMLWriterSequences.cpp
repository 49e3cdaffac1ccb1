// Sequences of noted moments: after the clip event, one event per kind of
// timed note the user asked for, holding one project per keyword (or
// person) whose sequence plays the noted stretch of every clip.
//
// Implementation note: a sequence's spine is one running offset O over one
// time base D, the denominator of its rate's time texts. Every subclip
// length is written at the sequence rate and so shares D, which keeps the
// subclips back to back without gaps; the sequence's duration is O at the
// end. Rate, drop frame, time base and format come from the first entry
// that has a clip, so an entry left out ahead of it cannot leave the
// sequence without a time base or a format.

#include "FCPXMLWriter.h"

#include "AppServices.h"
#include "ClipLogMatches.h"
#include "ClipTags.h"
#include "Clips.h"
#include "FCPXMLTime.h"
#include "History.h"
#include "LocalizedStrings.h"
#include "Projects.h"
#include "ShotNotes.h"
#include "VividodiPrefs.h"
#include "XMLTreeStream.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace {

// A sequence starts at this rate until its first clip gives its own.
constexpr double kStartRate = 30;
// Rates closer than this are the same rate: they come from one stored value.
constexpr double kSameRate = 0.001;

qint64 integerSetting(const char* key)
{
    if (VividodiPrefs* prefs = myApp()->prefs())
        return prefs->integerForKey(QLatin1String(key));
    // Without the application's settings object, the stored settings as they stand.
    return VividodiPrefs().integerForKey(QLatin1String(key));
}

QString nameOf(xmlNodePtr node)
{
    return node ? QString::fromUtf8(reinterpret_cast<const char*>(node->name)) : QString();
}

bool isNamed(xmlNodePtr node, const char* name)
{
    return xmlStrcmp(node->name, BAD_CAST name) == 0;
}

xmlNodePtr childNamed(xmlNodePtr node, const char* name)
{
    for (xmlNodePtr n = xmlFirstElementChild(node); n; n = xmlNextElementSibling(n)) {
        if (isNamed(n, name))
            return n;
    }
    return nullptr;
}

// A time text, which is short ASCII without control characters, goes to
// the element as its bytes; replaceAttributeInNode gives any other text.
void setTimeAttribute(const char* name, const QString& time, xmlNodePtr node)
{
    std::array<char, 64> bytes;
    const bool plain = time.size() <= qsizetype(bytes.size()) && std::all_of(time.cbegin(), time.cend(), [](QChar c) {
                           return c.unicode() >= 0x20 && c.unicode() < 0x7F;
                       });
    if (!plain) {
        FCPXMLWriter::replaceAttributeInNode(QString::fromLatin1(name), time, node);
        return;
    }
    std::transform(time.cbegin(), time.cend(), bytes.begin(), [](QChar c) { return char(c.unicode()); });
    FCPXMLWriter::setTextAttribute(node, name, std::string_view(bytes.data(), size_t(time.size())));
}

// The parts of a time text in the form the writer spells times on a time
// base, "numerator/denominators" of plain digits; nothing for any other.
struct TimeFraction {
    qint64 numerator = 0;
    qint64 denominator = 0;
};

std::optional<TimeFraction> plainTimeFraction(const QString& text)
{
    // Eighteen digits always fit.
    constexpr qsizetype kMostDigits = 18;
    TimeFraction fraction;
    qsizetype at = 0;
    const auto readDigits = [&text, &at](qint64& value) {
        const qsizetype begin = at;
        for (; at < text.size() && at - begin < kMostDigits; ++at) {
            const char16_t c = text.at(at).unicode();
            if (c < u'0' || c > u'9')
                break;
            value = value * 10 + (c - u'0');
        }
        return at > begin;
    };
    if (!readDigits(fraction.numerator) || at == text.size() || text.at(at++) != QLatin1Char('/')
        || !readDigits(fraction.denominator) || at + 1 != text.size() || text.at(at) != QLatin1Char('s')
        || fraction.denominator == 0)
        return std::nullopt;
    return fraction;
}

// secondsFromFcpxTimeStr, read straight from the digits for the writer's own
// form: its quotient of the reduced parts is that of the parts themselves,
// as both are exact and divided with one rounding.
double secondsOfTime(const QString& text)
{
    if (const std::optional<TimeFraction> fraction = plainTimeFraction(text))
        return static_cast<double>(static_cast<long double>(fraction->numerator)
                                   / static_cast<long double>(fraction->denominator));
    return FCPXMLWriter::secondsFromFcpxTimeStr(text);
}

qint64 numeratorOfTime(const QString& text)
{
    if (const std::optional<TimeFraction> fraction = plainTimeFraction(text))
        return fraction->numerator;
    return FCPXMLWriter::numeratorFromFcpxTimeStr(text);
}

// A time on a time base, "numerator/denominators", as FCPXMLTime::fractionText
// spells it, into text.
std::string_view fractionText(qint64 numerator, qint64 denominator, std::array<char, 48>& text)
{
    char* at = std::to_chars(text.data(), text.data() + 20, numerator).ptr;
    *at++ = '/';
    at = std::to_chars(at, at + 20, denominator).ptr;
    *at++ = 's';
    return std::string_view(text.data(), size_t(at - text.data()));
}

// One entry of the material, read: which match, clip, stretch and note,
// and the match's type when the entry tells it.
struct Stretch {
    qint64 matchID = 0;
    qint64 clipID = 0;
    double start = 0;
    double end = 0;
    QString note;
    std::optional<qint64> matchType;
};

Stretch stretchForEntry(const FCPXMLWriter::SequenceMatchEntry& entry)
{
    if (const auto* person = std::get_if<PersonMatchData>(&entry))
        return {person->matchID, person->clip_id, person->a_startDate, person->a_endDate, person->note, {}};
    if (const auto* match = std::get_if<KeywordMatchData>(&entry)) {
        if (match->matchID < 1)
            return {};
        return {match->matchID, match->clip_id, match->startDate, match->endDate, match->note, match->matchType};
    }
    Stretch stretch;
    stretch.matchID = std::get<qint64>(entry);
    ClipLogMatches* matches = myApp()->myClipLogMatches();
    if (!matches || stretch.matchID < 1)
        return stretch;
    matches->openWithIntegerID(stretch.matchID);
    if (matches->pk() != stretch.matchID)
        return stretch;
    stretch.clipID = matches->clip_id();
    stretch.start = matches->startDate();
    stretch.end = matches->endDate();
    if (ShotNotes* notes = myApp()->myShotNotes())
        stretch.note = notes->valueFromColumnForRecordWithID(QStringLiteral("note"), matches->note_id()).toString();
    return stretch;
}

// The stretch of media an element plays, in its own time; end 0: unknown.
struct MediaRange {
    double start = 0;
    double end = 0;
};

MediaRange mediaRangeForNode(xmlNodePtr node, double startTC, bool hasAsset, double assetStart, double assetEnd)
{
    const QString kind = nameOf(node);
    if (kind == QLatin1String("asset-clip") && hasAsset)
        return {assetStart, assetEnd};
    if (kind != QLatin1String("clip"))
        return {startTC, 0};
    const QList<xmlNodePtr> media = FCPXMLWriter::findNodesWithQueryInNode(QStringLiteral("./video|./audio"), node);
    if (media.isEmpty())
        return {startTC, 0};
    MediaRange range;
    const auto offset = FCPXMLWriter::stringForAttributeNameInNode(QStringLiteral("offset"), media.first());
    range.start = offset ? secondsOfTime(*offset) : 0;
    const auto duration = FCPXMLWriter::stringForAttributeNameInNode(QStringLiteral("duration"), media.first());
    range.end = duration ? range.start + secondsOfTime(*duration) : 0;
    return range;
}

bool hasAdjustments(xmlNodePtr node)
{
    for (xmlNodePtr n = xmlFirstElementChild(node); n; n = xmlNextElementSibling(n)) {
        if (xmlStrncmp(n->name, BAD_CAST "adjust-", 7) == 0)
            return true;
    }
    return false;
}

} // namespace

// ---- The clips the sequences place ----

struct FCPXMLWriter::SequenceClip {
    qint64 clipID = 0;
    // From the clip's row.
    double fps = kStartRate;
    bool dropFrame = false;
    double startTC = 0;
    // Where the clip starts on the wall clock (clipStartForMatchDateStartTC).
    double clipStart = 0;
    QString formatID;
    bool multicam = false;
    // From the clip's asset row, when it has one.
    bool hasAsset = false;
    double assetStart = 0;
    double assetEnd = 0;
    QString assetAudioRate;
    // Its marker notes.
    QList<qint64> markerNotes;
    // Of any other than a multicam clip: its element's row and its place
    // on the event's timeline.
    qint64 elementRowID = 0;
    QString startOffset;
    // Of the clip's element at its start timecode, as first made: whether
    // it has one, the media it plays and whether it has adjustments a
    // sequence drops. A multicam clip's changes with its angle.
    bool hasElement = false;
    double mediaStart = 0;
    double mediaEnd = 0;
    bool adjusted = false;
    // Of an element whose start tag is spelt here: its row's own attributes,
    // which its placements are made without.
    bool attributesAsked = false;
    std::optional<KeptAttributes> elementAttributes;
    QString elementName;
    QVariantList elementChildren;
};

struct FCPXMLWriter::SequenceClips {
    // Node-based, so an answer stays where it is while others are added.
    std::unordered_map<qint64, std::optional<SequenceClip>> byClip;
    RowTextOrders orders;
};

// Keeps the clips for as long as it lives, unless an outer scope keeps them
// already. Clip and element rows do not change while sequences are built
// (only multicam angles, which nothing kept depends on).
class FCPXMLWriter::SequenceClipsScope
{
public:
    explicit SequenceClipsScope(FCPXMLWriter& writer)
        : m_writer(writer)
        , m_owns(!writer.m_sequenceClips)
    {
        if (m_owns)
            writer.m_sequenceClips = std::make_shared<SequenceClips>();
    }
    ~SequenceClipsScope()
    {
        if (m_owns) {
            m_writer.m_sequenceClips.reset();
            m_writer.m_assetTimes.clear();
        }
    }
    SequenceClipsScope(const SequenceClipsScope&) = delete;
    SequenceClipsScope& operator=(const SequenceClipsScope&) = delete;

private:
    FCPXMLWriter& m_writer;
    bool m_owns;
};

FCPXMLWriter::SequenceClip* FCPXMLWriter::sequenceClipForClipID(qint64 clipID)
{
    if (!m_sequenceClips)
        return nullptr;
    std::optional<SequenceClip>& kept = m_sequenceClips->byClip[clipID];
    if (kept)
        return &*kept;
    Clips* clips = myApp()->myClips();
    if (!clips)
        return nullptr;
    clips->openWithIntegerID(clipID);
    if (clips->pk() != clipID)
        return nullptr;
    SequenceClip clip;
    clip.clipID = clipID;
    clip.fps = clips->fps();
    clip.dropFrame = clips->dropFrame();
    clip.startTC = clips->startTC();
    clip.clipStart = ClipLogMatches::clipStartForMatchDateStartTC(clips->matchDate(), clip.startTC);
    clip.formatID = clips->format_id_str();
    clip.multicam = clips->multicamType() == Clips::MulticamClip;
    ClipTags* tags = myApp()->myClipTags();
    if (!clip.multicam) {
        // The clip's start timecode on the event's timeline (startOffsetForClip).
        clip.startOffset = fcpxStringForSecondsFPSDropFrame(clip.startTC, clip.fps, clip.dropFrame);
        clip.elementRowID = clipElementRowIDForClipID(clipID);
    }
    const qint64 assetID = tags ? tags->idForOldestTagParentID(QStringLiteral("asset"), clipID) : 0;
    if (assetID > 0) {
        AssetTimes asset = m_assetTimes.value(assetID);
        if (!m_assetTimes.contains(assetID)) {
            tags->openWithIntegerID(assetID);
            const QStringList read = attributesOfOpenElementRow(
                *tags, {QLatin1StringView("start"), QLatin1StringView("duration"), QLatin1StringView("audioRate")});
            asset = assetTimesOf(read.at(0), read.at(1), read.at(2));
        }
        clip.hasAsset = true;
        clip.assetStart = asset.start;
        clip.assetEnd = asset.end;
        clip.assetAudioRate = asset.audioRate;
    }
    if (ClipLogMatches* matches = myApp()->myClipLogMatches())
        clip.markerNotes = matches->noteIDsForClipIDMatchType(clipID, ClipLogMatches::Marker);
    kept = std::move(clip);
    return &*kept;
}

FCPXMLWriter::AssetTimes FCPXMLWriter::assetTimesOf(const QString& start, const QString& duration,
                                                     const QString& audioRate)
{
    AssetTimes times;
    times.start = secondsOfTime(start);
    times.end = duration.isEmpty() ? 0 : times.start + secondsOfTime(duration);
    times.audioRate = audioRate;
    return times;
}

// A multicam clip's element is made as its current angle shows it; any
// other clip's element is made as nodeForClipID makes it, from the row and
// offset kept, and tells on its first making what it plays.
xmlNodePtr FCPXMLWriter::newSequenceNodeForClip(SequenceClip& clip)
{
    if (clip.multicam)
        return nodeForClipID(clip.clipID);
    ClipTags* tags = myApp()->myClipTags();
    if (!clip.attributesAsked && tags && m_sequenceClips && writesRowsAsText()) {
        clip.attributesAsked = true;
        KeptAttributes kept;
        tags->openWithIntegerID(clip.elementRowID);
        // An asset's element would also take its media representation.
        if (tags->pk() == clip.elementRowID && tags->tag_name() != QLatin1String("asset")
            && keepAttributesOfOpenRow(*tags, kept, m_sequenceClips->orders)) {
            clip.elementAttributes = std::move(kept);
            clip.elementName = tags->tag_name();
            clip.elementChildren =
                tags->tagIDsForParentIDParentType(clip.elementRowID, QString::fromLatin1(ClipTags::kNestedRole));
        }
    }
    xmlNodePtr node = nullptr;
    if (clip.elementAttributes) {
        // The element and the rows below it, but for its own attributes.
        node = newElementNamed(clip.elementName);
        placeNewElement(node, QString(), nullptr);
        for (const QVariant& child : std::as_const(clip.elementChildren))
            addNewNodesForClipTagIDToParentNode(child.toLongLong(), node);
    } else {
        node = addNewNodesForClipTagIDToParentNode(clip.elementRowID, nullptr);
    }
    node = placedClipElement(node, clip.startOffset);
    if (!node || clip.hasElement)
        return node;
    clip.hasElement = true;
    const MediaRange media = mediaRangeForNode(node, clip.startTC, clip.hasAsset, clip.assetStart, clip.assetEnd);
    clip.mediaStart = media.start;
    clip.mediaEnd = media.end;
    clip.adjusted = hasAdjustments(node);
    return node;
}

void FCPXMLWriter::writeSequenceNodeTo(XMLTreeStream& stream, xmlNodePtr node, const SequenceClip& clip)
{
    if (clip.elementAttributes && !clip.multicam)
        writeElementWithKeptAttributesTo(stream, node, *clip.elementAttributes);
    else
        writeFinishedNodeTo(stream, node);
}

// ---- Which sequence events an export appends ----

FCPXMLWriter::ListTitles FCPXMLWriter::listTitlesForCurrentProject()
{
    ListTitles titles{NSLocalizedString(QStringLiteral("Locations")), NSLocalizedString(QStringLiteral("People")),
                      NSLocalizedString(QStringLiteral("Activities")), NSLocalizedString(QStringLiteral("Topics"))};
    History* history = myApp()->myHistory();
    VividodiPrefs* prefs = myApp()->prefs();
    if (integerSetting("sequenceEventTitles") != 1 || !history || !prefs || !history->myProjects())
        return titles;
    const qint64 projectID = history->idForProjectNamed(prefs->currentProjectNameStr());
    const QVariantMap groups = history->myProjects()->vividodiListGroupsDictForProjectID(projectID);
    const std::pair<const char*, QString*> lists[] = {
        {"L", &titles.locations}, {"P", &titles.people}, {"A", &titles.activities}, {"T", &titles.topics}};
    for (const auto& [key, title] : lists) {
        const QString own = groups.value(QLatin1String(key)).toString();
        if (!own.isEmpty())
            *title = own;
    }
    return titles;
}

void FCPXMLWriter::addSequenceEventsToLibraryNode(xmlNodePtr library, const QString& label)
{
    m_lowerThirdTitleDuration = integerSetting("lowerThirdsDuration");
    // A clip is placed in several sequences: what it needs is read once.
    const SequenceClipsScope keptClips(*this);
    const qint64 minimum = integerSetting("subclipsCount");
    const ListTitles lists = listTitlesForCurrentProject();
    const QString favorites = NSLocalizedString(QStringLiteral("Favorites"));

    struct Kind {
        const char* setting;
        SequenceForm form;
        qint64 noteType;
        QString name;
        QString caption;
    };
    const Kind kinds[] = {
        {"allFavoritesCbox", SequenceForm::Keyword, ClipLogMatches::Favorite, label + favorites, favorites},
        {"eachActivityCbox", SequenceForm::Keyword, ClipLogMatches::ListA, label + lists.activities, lists.activities},
        {"eachLocationCbox", SequenceForm::Keyword, ClipLogMatches::ListL, label + lists.locations, lists.locations},
        {"eachTopicCbox", SequenceForm::Keyword, ClipLogMatches::ListT, label + lists.topics, lists.topics},
        {"eachPersonCbox", SequenceForm::Keyword, ClipLogMatches::PersonList, label + lists.people, lists.people},
        {"eachPersonsActivityCbox", SequenceForm::Person, ClipLogMatches::ListA,
         QStringLiteral("%1%2-%3").arg(label, lists.people, lists.activities), lists.activities},
        {"eachPersonsTopicCbox", SequenceForm::Person, ClipLogMatches::ListT,
         QStringLiteral("%1%2-%3").arg(label, lists.people, lists.topics), lists.topics},
    };
    for (const Kind& kind : kinds) {
        if (integerSetting(kind.setting) != 1)
            continue;
        if (kind.form == SequenceForm::Keyword)
            addSequencesWithNameForNoteTypeTitleCaptionStrToParentNodeMinClipsCount(kind.name, kind.noteType,
                                                                                  kind.caption, library, minimum);
        else
            addPersonSequencesWithNameForNoteTypeTitleCaptionStrToParentNodeMinClipsCount(
                kind.name, kind.noteType, kind.caption, library, minimum);
    }
}

// ---- The event of one kind ----

namespace {

// One event holding a sequence per group (a keyword or a person); no event
// without groups.
template <typename EntriesForGroup>
void addEventOfSequences(FCPXMLWriter& writer, const QString& name, const QStringList& groups, qint64 noteType,
                         FCPXMLWriter::SequenceForm form, const QString& caption, xmlNodePtr parent,
                         EntriesForGroup entriesForGroup)
{
    if (groups.isEmpty())
        return;
    xmlNodePtr event = writer.addNewChildNodeNamedWithAttribsDictContentsToParentNode(
        QStringLiteral("event"), {{QStringLiteral("name"), name}}, QString(), parent);
    writer.startWrittenElement(event);
    for (const QString& group : groups)
        writer.addSequenceNamedForNoteTypeForPersonTitleCaptionStrMatchDataArrayToParentNode(
            group, noteType, form, caption, entriesForGroup(group), event);
    writer.endWrittenElement();
}

} // namespace

void FCPXMLWriter::addSequencesWithNameForNoteTypeTitleCaptionStrToParentNodeMinClipsCount(const QString& name,
                                                                                         qint64 noteType,
                                                                                         const QString& caption,
                                                                                         xmlNodePtr parent,
                                                                                         qint64 minClips)
{
    ClipLogMatches* matches = myApp()->myClipLogMatches();
    if (!matches || !parent)
        return;
    addEventOfSequences(*this, name, matches->keywordsForNoteTypeSubClipsMinimum(noteType, minClips), noteType,
                        SequenceForm::Keyword, caption, parent, [&](const QString& keyword) {
                            QList<SequenceMatchEntry> entries;
                            for (const KeywordMatchData& match :
                                 matches->matchDataForNoteTypeKeyword(noteType, keyword))
                                entries.append(match);
                            return entries;
                        });
}

void FCPXMLWriter::addPersonSequencesWithNameForNoteTypeTitleCaptionStrToParentNodeMinClipsCount(
    const QString& name, qint64 noteType, const QString& caption, xmlNodePtr parent, qint64 minClips)
{
    ClipLogMatches* matches = myApp()->myClipLogMatches();
    if (!matches || !parent)
        return;
    addEventOfSequences(*this, name, matches->peopleNamesForNoteTypeSubClipsMinimum(noteType, minClips), noteType,
                        SequenceForm::Person, caption, parent, [&](const QString& person) {
                            QList<SequenceMatchEntry> entries;
                            for (const PersonMatchData& stretch :
                                 matches->matchDataForNoteTypePersonName(noteType, person))
                                entries.append(stretch);
                            return entries;
                        });
}

// ---- One sequence ----

FCPXMLWriter::SubclipTiming FCPXMLWriter::subclipTimingFor(double stretchStart, double stretchEnd, double clipStart,
                                                           double mediaStart, double mediaEnd, double fps,
                                                           bool dropFrame)
{
    SubclipTiming timing;
    timing.inPoint = stretchStart - clipStart + mediaStart;
    timing.length = stretchEnd - stretchStart;
    // A stretch that runs past the media is cut at its end.
    if (mediaEnd > 0 && mediaEnd < timing.inPoint + timing.length)
        timing.length = std::max(0.0, mediaEnd - timing.inPoint);
    timing.start = fcpxStringForSecondsFPSDropFrame(timing.inPoint, fps, dropFrame);
    timing.duration = fcpxStringForSecondsFPSDropFrame(timing.length, fps, dropFrame);
    // Whole frames can still reach past the media's last frame.
    if (mediaEnd > 0 && fps > 0
        && secondsOfTime(timing.start) + secondsOfTime(timing.duration) > mediaEnd) {
        timing.length = std::max(0.0, timing.length - 1.0 / fps);
        timing.duration = fcpxStringForSecondsFPSDropFrame(timing.length, fps, dropFrame);
    }
    return timing;
}

namespace {

// One sequence while its subclips are placed: the running offset on the
// time base of the clip that gave the sequence its settings.
class SequenceBuilder
{
public:
    struct Options {
        QString name;
        qint64 noteType = 0;
        FCPXMLWriter::SequenceForm form = FCPXMLWriter::SequenceForm::Keyword;
        QString caption;
        bool lowerThirds = false;
        bool subTitles = false;
    };

    SequenceBuilder(FCPXMLWriter& writer, const Options& options, xmlNodePtr parent)
        : m_writer(writer)
        , m_options(options)
    {
        m_project = writer.addNewChildNodeNamedWithAttribsDictContentsToParentNode(
            QStringLiteral("project"), {{QStringLiteral("name"), FCPXMLWriter::fcpxEscapedNoteStr(options.name)}},
            QString(), parent);
        m_sequence = writer.addNewChildNodeNamedWithAttribsDictContentsToParentNode(
            QStringLiteral("sequence"),
            {{QStringLiteral("audioLayout"), QStringLiteral("stereo")},
             {QStringLiteral("audioRate"), QStringLiteral("48k")},
             {QStringLiteral("tcStart"), QStringLiteral("0s")}},
            QString(), m_project);
        m_spine = writer.addNewChildNodeNamedWithAttribsDictContentsToParentNode(QStringLiteral("spine"), {},
                                                                                 QString(), m_sequence);
        // The sequence's attributes are final only once every subclip is
        // placed: while the export writes as it builds, each subclip goes to
        // the spine's own text (three levels below the event) when placed.
        m_spineStream = writer.fragmentStreamBelow(3, m_spineText);
    }

    void placeEntry(qsizetype position, const FCPXMLWriter::SequenceMatchEntry& entry)
    {
        const Stretch stretch = stretchForEntry(entry);
        if (stretch.clipID < 1)
            return;
        FCPXMLWriter::SequenceClip* facts = m_writer.sequenceClipForClipID(stretch.clipID);
        if (!facts)
            return;
        if (m_timeBase == 0) {
            takeSettings(facts->fps, facts->dropFrame, facts->formatID);
            const QString& audioRate = facts->assetAudioRate;
            if (!audioRate.isEmpty())
                FCPXMLWriter::replaceAttributeInNode(
                    QStringLiteral("audioRate"), FCPXMLWriter::sequenceAudioRateStrForAssetAudioRateStr(audioRate),
                    m_sequence);
        }
        xmlNodePtr clip = m_writer.newSequenceNodeForClip(*facts);
        if (!clip)
            return;
        m_writer.addChildNodeToParentNode(clip, m_spine);

        const MediaRange media =
            facts->multicam
                ? mediaRangeForNode(clip, facts->startTC, facts->hasAsset, facts->assetStart, facts->assetEnd)
                : MediaRange{facts->mediaStart, facts->mediaEnd};
        const FCPXMLWriter::SubclipTiming timing = FCPXMLWriter::subclipTimingFor(
            stretch.start, stretch.end, facts->clipStart, media.start, media.end, m_rate, m_dropFrame);
        setTimeAttribute("start", timing.start, clip);
        std::array<char, 48> offset;
        FCPXMLWriter::setTextAttribute(clip, "offset", fractionText(m_offset, m_timeBase, offset));
        setTimeAttribute("duration", timing.duration, clip);
        m_offset += numeratorOfTime(timing.duration);

        if (std::fabs(facts->fps - m_rate) > kSameRate)
            m_writer.insertConformRateToClipNode(FCPXMLWriter::conformRateStringForFPS(facts->fps), clip);
        if (m_options.form == FCPXMLWriter::SequenceForm::Person && facts->multicam) {
            xmlNodePtr note = m_writer.addNewChildNodeNamedWithAttribsDictContentsToParentNode(
                QStringLiteral("note"), {}, stretch.note, nullptr);
            m_writer.insertChildNodeAtIndexInParentNode(note, 0, clip);
        } else {
            const QByteArray name = FCPXMLWriter::xmlSafeString(stretch.note).toUtf8();
            FCPXMLWriter::setTextAttribute(clip, "name", std::string_view(name.constData(), size_t(name.size())));
        }
        // The clip's marker notes that fall inside the subclip.
        if (!facts->markerNotes.isEmpty())
            m_writer.addMarkersForNoteIDsToParentNodeClipTimecodeTimelineStartFPSDropFrameSkipOutsideRange(
                facts->markerNotes, clip, facts->startTC, media.start, facts->fps, facts->dropFrame,
                FCPXMLWriter::OutsideRange::Skip);
        if (m_options.lowerThirds)
            addTitles(position, stretch, timing, clip);
        // Only the clip's own adjustments are dropped: nothing placed here is one.
        if (facts->adjusted)
            m_writer.removeIllegalNodesFromClipNode(clip);
        m_writer.moveMetadataToEndOfClipNode(clip);
        if (m_spineStream)
            m_writer.writeSequenceNodeTo(*m_spineStream, clip, *facts);
    }

    void finish()
    {
        // A sequence whose every entry was left out still needs a time base
        // and a format.
        if (m_timeBase == 0)
            takeSettings(kStartRate, false, QString());
        FCPXMLWriter::addAttributeToNode(QStringLiteral("duration"), timeText(m_offset), m_sequence);
    }

    // The project written out, its subclips after its start tags; then freed.
    void writeOut()
    {
        if (!m_spineStream) {
            m_writer.writeFinishedNode(m_project);
            return;
        }
        m_spineStream->finish();
        m_spineStream.reset();
        m_writer.startWrittenElement(m_project);
        m_writer.startWrittenElement(m_sequence);
        m_writer.startWrittenElement(m_spine);
        m_writer.writeFragment(m_spineText);
        m_writer.endWrittenElement();
        m_writer.endWrittenElement();
        m_writer.endWrittenElement();
        m_writer.discardWrittenNode(m_project);
        m_spineText.clear();
    }

private:
    QString timeText(qint64 numerator) const { return FCPXMLTime::fractionText(numerator, m_timeBase); }

    void takeSettings(double fps, bool dropFrame, const QString& clipFormatID)
    {
        m_rate = fps;
        m_dropFrame = dropFrame;
        m_timeBase = FCPXMLWriter::denomenatorFromFcpxTimeStr(
            FCPXMLWriter::fcpxStringForSecondsFPSDropFrame(0, m_rate, m_dropFrame));
        FCPXMLWriter::addAttributeToNode(QStringLiteral("tcFormat"),
                                         dropFrame ? QStringLiteral("DF") : QStringLiteral("NDF"), m_sequence);
        QString formatID = clipFormatID.isEmpty() ? m_writer.fallbackFormatIdStr() : clipFormatID;
        const QString sequenceFormat = m_writer.sequenceFormatIdsDict().value(formatID);
        if (!sequenceFormat.isEmpty())
            formatID = sequenceFormat;
        FCPXMLWriter::addAttributeToNode(QStringLiteral("format"), formatID, m_sequence);
    }

    // A person's sequence is titled once with the person; any other with
    // the people present, each once, on subclips of at least a second.
    void addTitles(qsizetype position, const Stretch& stretch, const FCPXMLWriter::SubclipTiming& timing,
                   xmlNodePtr clip)
    {
        const double titleDuration = double(m_writer.lowerThirdTitleDuration());
        if (m_options.form == FCPXMLWriter::SequenceForm::Person || m_options.noteType == ClipLogMatches::PersonList) {
            if (position != 0)
                return;
            const QString start =
                FCPXMLWriter::stringForAttributeNameInNode(QStringLiteral("start"), clip).value_or(QString());
            m_writer.addTitleNodeForTitleCaptionOffsetStrDurationStrToParentNode(
                m_options.name, m_options.subTitles ? m_options.caption : QString(),
                start.isEmpty() ? QStringLiteral("0s") : start,
                FCPXMLWriter::fcpxStringForSecondsFPSDropFrame(titleDuration, m_rate, m_dropFrame), clip);
            return;
        }
        if (timing.length < 1)
            return;
        ClipLogMatches* matches = myApp()->myClipLogMatches();
        QList<PersonTitleData> people;
        if (matches && stretch.matchType)
            people = matches->personTitleDataForMatchIDMatchType(stretch.matchID, *stretch.matchType);
        else if (matches)
            people = matches->personTitleDataForMatchID(stretch.matchID);
        for (const FCPXMLWriter::LowerThird& title : FCPXMLWriter::lowerThirdsForPeoplePresent(
                 people, stretch.start, timing.inPoint, timing.length, titleDuration, m_usedTitles))
            m_writer.addTitleNodeForTitleCaptionOffsetStrDurationStrToParentNode(
                title.text, m_options.subTitles ? stretch.note : QString(),
                FCPXMLWriter::fcpxStringForSecondsFPSDropFrame(title.begin, m_rate, m_dropFrame),
                FCPXMLWriter::fcpxStringForSecondsFPSDropFrame(title.length, m_rate, m_dropFrame), clip);
    }

    FCPXMLWriter& m_writer;
    Options m_options;
    xmlNodePtr m_project = nullptr;
    xmlNodePtr m_sequence = nullptr;
    xmlNodePtr m_spine = nullptr;
    double m_rate = kStartRate;
    bool m_dropFrame = false;
    qint64 m_offset = 0;
    qint64 m_timeBase = 0;
    QStringList m_usedTitles;
    QByteArray m_spineText;
    std::unique_ptr<XMLTreeStream> m_spineStream;
};

} // namespace

void FCPXMLWriter::addSequenceNamedForNoteTypeForPersonTitleCaptionStrMatchDataArrayToParentNode(
    const QString& name, qint64 noteType, SequenceForm form, const QString& caption,
    const QList<SequenceMatchEntry>& matchData, xmlNodePtr parent)
{
    if (!parent || matchData.isEmpty())
        return;
    ++m_exportedSequencesCount;
    m_lowerThirdTitlesCount = 0;
    const SequenceBuilder::Options options{name, noteType, form, caption, integerSetting("lowerThirdsCbox") == 1,
                                           integerSetting("lowerThirdsSubTitleCbox") == 1};
    m_switchMultiCamAngles = integerSetting("multiCamAngles") == 1;
    if (Clips* clips = myApp()->myClips())
        clips->resetAllMultiCamAngleIndexes();

    const SequenceClipsScope keptClips(*this);
    SequenceBuilder builder(*this, options, parent);
    for (qsizetype position = 0; position < matchData.size(); ++position)
        builder.placeEntry(position, matchData.at(position));
    builder.finish();
    builder.writeOut();
    freeCutNodesWhileWriting();
}

// The conform-rate belongs with the clip's timing, ahead of its adjustments
// and content and behind only its note; a second one would not be valid.
void FCPXMLWriter::insertConformRateToClipNode(const QString& srcFrameRate, xmlNodePtr clipNode)
{
    if (!clipNode || childNamed(clipNode, "conform-rate"))
        return;
    // Its two attributes in written order: srcFrameRate goes first.
    xmlNodePtr conform = newElementNamed(QStringLiteral("conform-rate"));
    const QByteArray rate = xmlSafeString(srcFrameRate).toUtf8();
    appendTextAttribute(conform, "srcFrameRate", std::string_view(rate.constData(), size_t(rate.size())));
    appendTextAttribute(conform, "scaleEnabled", "0");
    adopt(conform);
    xmlNodePtr first = xmlFirstElementChild(clipNode);
    insertChildNodeAtIndexInParentNode(conform, first && isNamed(first, "note") ? 1 : 0, clipNode);
}

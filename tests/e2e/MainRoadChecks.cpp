#include "MainRoadChecks.h"

#include "ClipLogMatches.h"
#include "LocalizedStrings.h"
#include "TestEnvironment.h"
#include "VellDAO.h"
#include "VellUtilsTimecode.h"

#include "../clips/WriterTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <limits>

namespace {

constexpr qint64 kNoEnd = std::numeric_limits<qint64>::max();

std::string text(const QString& value)
{
    return value.toStdString();
}

FCPXMLTime frameDurationOf(const ClipRate& rate)
{
    return FCPXMLTime::fromRational(rate.frameNumerator, rate.frameDenominator).value_or(FCPXMLTime::fromSeconds(1));
}

// Frames of a time at the rate; nothing unless it is a whole number of them.
std::optional<qint64> wholeFrames(const FCPXMLTime& time, const ClipRate& rate)
{
    const std::optional<FCPXMLTime> frames = time.dividedBy(frameDurationOf(rate));
    if (!frames || frames->denominator() != 1)
        return std::nullopt;
    return frames->numerator();
}

qint64 nearestFrames(const FCPXMLTime& time, const ClipRate& rate)
{
    const std::optional<FCPXMLTime> frames = time.dividedBy(frameDurationOf(rate));
    return frames ? static_cast<qint64>(std::llround(frames->seconds())) : 0;
}

// The log's texts that no imported document carries.
bool isFromTheLog(const RoadState& state, const QString& value)
{
    if (value.contains(state.log.production))
        return true;
    for (const PlannedTake& take : state.log.takes) {
        if (value == take.keywordNote)
            return true;
        for (const PlannedNote& note : take.notes) {
            if (value.contains(note.text))
                return true;
        }
    }
    for (const PlannedNote& note : state.log.timedNotes) {
        if (note.matchType != 5 && note.matchType != 6 && value.contains(note.text))
            return true;
    }
    return false;
}

// The written range of an annotation, in frames of the clip's rate.
struct FrameRange {
    qint64 start = 0;
    qint64 length = 0;

    bool operator==(const FrameRange&) const = default;
};

QString describe(const ExportedAnnotation& annotation, const ClipRate& rate)
{
    return QStringLiteral("%1 \"%2\" %3+%4")
        .arg(annotation.kind, annotation.value,
             annotation.start ? QString::number(nearestFrames(*annotation.start, rate)) : QStringLiteral("-"),
             annotation.duration ? QString::number(nearestFrames(*annotation.duration, rate)) : QStringLiteral("-"));
}

// Finds an annotation of the kind whose value passes the test at the range;
// reports what there is instead when none does.
// Ranges the writer works out itself lie on whole frames; a take's range
// is the clip's own, as the document gives it.
enum class Frames { Whole, AsTheClip };

bool expectAnnotation(const ExportedClip& element, const ClipRate& rate, const QString& kind,
                      const std::function<bool(const QString&)>& valueTest, const QString& wanted, const FrameRange& range,
                      Frames frames = Frames::Whole)
{
    QStringList candidates;
    for (const ExportedAnnotation& annotation : element.annotationsOfKind(kind)) {
        if (!valueTest(annotation.value))
            continue;
        if (frames == Frames::Whole) {
            EXPECT_TRUE(annotation.start && wholeFrames(*annotation.start, rate))
                << "not on a whole frame: " << text(describe(annotation, rate));
            EXPECT_TRUE(annotation.duration && wholeFrames(*annotation.duration, rate))
                << "not whole frames long: " << text(describe(annotation, rate));
        }
        if (annotation.start && annotation.duration && nearestFrames(*annotation.start, rate) == range.start
            && nearestFrames(*annotation.duration, rate) == range.length)
            return true;
        candidates << describe(annotation, rate);
    }
    ADD_FAILURE() << "no " << text(kind) << " " << text(wanted) << " at frame " << range.start << " for "
                  << range.length << " frames; found: " << text(candidates.join(QStringLiteral(", ")));
    return false;
}

// Where a clip element's own timeline starts and ends, in frames.
struct ElementRange {
    qint64 start = 0; // S
    qint64 end = kNoEnd; // E
    qint64 clipTimecode = 0; // T: the clip's start timecode
    // Where the media's first frame lies on that timeline: a trimmed
    // asset-clip starts later than its media but counts in its time.
    qint64 mediaStart = 0;
};

ElementRange elementRangeOf(const ExportedClip& element, const ClipFacts& clip, const ClipRate& rate,
                            const ExportedDocument& document)
{
    ElementRange range;
    range.clipTimecode = rate.labelForSecondsOfDay(clip.startTC).frames;
    if (element.start) {
        range.start = nearestFrames(*element.start, rate);
    } else if (element.tag == QLatin1String("clip")) {
        range.start = element.mediaOffset ? nearestFrames(*element.mediaOffset, rate) : 0;
    } else if (element.tag == QLatin1String("asset-clip")) {
        range.start = 0;
    } else {
        range.start = range.clipTimecode;
    }
    range.mediaStart = range.start;
    if (element.tag == QLatin1String("asset-clip")) {
        const QString assetStart = document.assets.value(element.key).value(QStringLiteral("start"));
        const std::optional<FCPXMLTime> start = FCPXMLTime::parse(assetStart);
        range.mediaStart = start ? nearestFrames(*start, rate) : 0;
        if (!element.start)
            range.start = range.mediaStart;
    }
    if (element.duration)
        range.end = range.start + nearestFrames(*element.duration, rate);
    return range;
}

// A timed note's range on the clip's timeline: the logged frames of the
// match's stretch, moved to where the media shows it, kept inside the element.
FrameRange timedNoteRange(const ExpectedNoteMatch& match, const ClipRate& rate, const ElementRange& element)
{
    const QDate day = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(match.start * 1000))).date();
    const double midnight = double(day.startOfDay().toMSecsSinceEpoch()) / 1000.0;
    const qint64 in = rate.labelForSecondsOfDay(match.start - midnight).frames;
    const qint64 out = rate.labelForSecondsOfDay(match.end - midnight).frames;
    FrameRange range{in + (element.mediaStart - element.clipTimecode), out - in};
    if (range.start < element.start) {
        range.length -= element.start - range.start;
        range.start = element.start;
        if (range.length < 2)
            range.length = 1;
    }
    if (element.end != kNoEnd) {
        if (range.start >= element.end - 1)
            range.start = element.end - 1;
        if (range.start + range.length > element.end)
            range.length = element.end - range.start;
    }
    // A stretch that begins and ends on one frame still marks that frame.
    if (range.length < 1)
        range.length = 1;
    return range;
}

// The marker number of a value "M001 ..." or "M001: ..."; 0 for none.
qint64 markerNumberOf(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^M(\\d{3})"));
    const QRegularExpressionMatch match = number.match(value);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

void checkTakeAnnotations(const RoadState& state, const ExpectedClipMatches& matches, const ExportedClip& element,
                          const ClipRate& rate, const ElementRange& range,
                          QList<qint64>& markerNumbers, RoadCounts& counts)
{
    const std::optional<FCPXMLTime> takeDuration = element.hasVideoChild ? element.mediaDuration : element.duration;
    const FrameRange takeRange{range.start, takeDuration ? nearestFrames(*takeDuration, rate) : 0};
    QSet<QString> scenes, takeNumbers, rolls, cameraModels, cams, addresses, titles;

    for (const int takeIndex : matches.takes) {
        const PlannedTake& take = state.log.takes.at(takeIndex);
        SCOPED_TRACE(text(take.uuid));
        scenes << take.scene;
        takeNumbers << take.take;
        rolls << take.roll;
        cameraModels << take.cameraModel;
        cams << take.cam;
        addresses << take.geoAddress;
        titles << take.title;

        const auto exactly = [](const QString& wanted) {
            return std::function<bool(const QString&)>([wanted](const QString& v) { return v == wanted; });
        };
        const auto endingWith = [](const QString& wanted) {
            return std::function<bool(const QString&)>(
                [wanted](const QString& v) { return v.endsWith(QStringLiteral(": ") + wanted); });
        };
        // The keyword note first in the list, then the enabled slate fields.
        const QString keyword = QStringLiteral("keyword");
        expectAnnotation(element, rate, keyword, exactly(take.keywordNote), take.keywordNote, takeRange, Frames::AsTheClip);
        const QString production = QStringLiteral("\u25C9 ") + state.log.production;
        expectAnnotation(element, rate, keyword, exactly(production), production, takeRange, Frames::AsTheClip);
        for (const QString& field : {take.scene, take.take, take.roll, take.soundRoll, take.fps})
            expectAnnotation(element, rate, keyword, endingWith(field), QStringLiteral(": ") + field, takeRange,
                             Frames::AsTheClip);
        expectAnnotation(element, rate, keyword, [](const QString& v) { return v.startsWith(QStringLiteral("\u2729 ")); },
                         QStringLiteral("circled take"), takeRange, Frames::AsTheClip);

        // The take's text notes become markers at their timecodes.
        for (const PlannedNote& note : take.notes) {
            const qint64 shift = range.mediaStart - range.clipTimecode;
            const qint64 position =
                VellUtils::frameNumberForTimecodeStrFPSDropFrame(note.timecode, rate.fps, rate.dropFrame) + shift;
            const QRegularExpression value(QStringLiteral("^M\\d{3}: %1$").arg(QRegularExpression::escape(note.text)));
            if (position >= range.end) {
                EXPECT_TRUE(std::none_of(element.annotations.cbegin(), element.annotations.cend(),
                                         [&](const ExportedAnnotation& a) { return value.match(a.value).hasMatch(); }))
                    << text(note.text) << " lies past the clip's end";
                continue;
            }
            const qint64 start = std::max(position, range.start);
            qint64 length = 1;
            if (!note.timecodeOut.isEmpty()) {
                const qint64 out =
                    VellUtils::frameNumberForTimecodeStrFPSDropFrame(note.timecodeOut, rate.fps, rate.dropFrame) + shift;
                length = std::min(out, range.end) - start;
                if (length < 2)
                    length = 1;
            }
            if (expectAnnotation(element, rate, QStringLiteral("marker"),
                                 [&](const QString& v) { return value.match(v).hasMatch(); }, note.text,
                                 FrameRange{start, length}))
                ++counts.markers;
        }
    }
    for (const ExportedAnnotation& annotation : element.annotationsOfKind(QStringLiteral("keyword"))) {
        if (annotation.start && nearestFrames(*annotation.start, rate) == takeRange.start && annotation.duration
            && nearestFrames(*annotation.duration, rate) == takeRange.length)
            ++counts.takeKeywords;
    }

    // Metadata and note of the takes: a later take's value replaces an earlier one's.
    const auto expectOneOf = [&](const char* key, const QSet<QString>& values) {
        const QString value = element.metadata.value(QString::fromLatin1(key));
        EXPECT_TRUE(values.contains(value)) << key << " is \"" << text(value) << "\"";
    };
    expectOneOf("com.apple.proapps.studio.reel", rolls);
    expectOneOf("com.apple.proapps.studio.scene", scenes);
    expectOneOf("com.apple.proapps.studio.shot", takeNumbers);
    expectOneOf("com.apple.proapps.mio.cameraName", cameraModels);
    expectOneOf("com.apple.proapps.studio.angle", cams);
    expectOneOf("com.apple.proapps.studio.metadataLocation", addresses);
    EXPECT_TRUE(titles.contains(element.note)) << "note \"" << text(element.note) << "\"";

    for (const ExportedAnnotation& annotation : element.annotationsOfKind(QStringLiteral("marker"))) {
        if (isFromTheLog(state, annotation.value))
            markerNumbers << markerNumberOf(annotation.value);
    }
}

void checkTimedNoteRanges(const RoadState& state, const ExpectedClipMatches& matches, const ExportedClip& element,
                          const ClipRate& rate, const ElementRange& range, QList<qint64>& markerNumbers,
                          RoadCounts& counts)
{
    for (const ExpectedNoteMatch& match : matches.notes) {
        const PlannedNote& note = state.log.timedNotes.at(match.note);
        SCOPED_TRACE(text(note.uuid));
        const FrameRange expected = timedNoteRange(match, rate, range);
        const QString lower = note.text.toLower();
        bool found = false;
        if (lower == QLatin1String("favorite") || lower == QLatin1String("favorites")) {
            found = expectAnnotation(element, rate, QStringLiteral("rating"),
                                     [](const QString& v) { return v == QLatin1String("favorite"); }, note.text, expected);
            counts.ratings += found ? 1 : 0;
        } else if (lower == QLatin1String("reject") || lower == QLatin1String("rejects")) {
            found = expectAnnotation(element, rate, QStringLiteral("rating"),
                                     [](const QString& v) { return v == QLatin1String("reject"); }, note.text, expected);
            counts.ratings += found ? 1 : 0;
        } else if (match.matchType == 7) {
            const QRegularExpression value(QStringLiteral("^M\\d{3} %1$").arg(QRegularExpression::escape(note.text)));
            found = expectAnnotation(element, rate, QStringLiteral("marker"),
                                     [&](const QString& v) { return value.match(v).hasMatch(); }, note.text, expected);
            counts.markers += found ? 1 : 0;
        } else {
            found = expectAnnotation(element, rate, QStringLiteral("keyword"),
                                     [&](const QString& v) { return v == note.text; }, note.text, expected);
        }
        counts.ranges += found ? 1 : 0;
    }
    if (markerNumbers.isEmpty()) {
        for (const ExportedAnnotation& annotation : element.annotationsOfKind(QStringLiteral("marker"))) {
            if (isFromTheLog(state, annotation.value))
                markerNumbers << markerNumberOf(annotation.value);
        }
    }
}

QHash<qint64, QString> identifiersByKey(ClipLogMatches& matches, const char* sql)
{
    QHash<qint64, QString> identifiers;
    matches.doQueryAndFetchResultsAs(QString::fromLatin1(sql), ResultRowsAsArrays);
    for (const QVariant& row : matches.myDao()->theResults())
        identifiers.insert(row.toList().value(0).toLongLong(), row.toList().value(1).toString());
    return identifiers;
}

QString stretchText(double start, double end, double origin)
{
    return QStringLiteral("%1-%2").arg(QString::number(start - origin, 'f', 2), QString::number(end - origin, 'f', 2));
}

} // namespace

int RoadState::clipForKey(const QString& key) const
{
    for (int i = 0; i < clips.size(); ++i) {
        if (!key.isEmpty() && clips.at(i).assetID == key)
            return i;
    }
    return -1;
}

QString RoadCounts::line(const QString& document, const QString& version) const
{
    return QStringLiteral("%1 (FCPXML %2): %3 clips (%4 written, %5 with a log), %6 matched by %7 takes and %8 notes; "
                          "%9 take keywords, %10 note ranges, %11 markers, %12 ratings; %13 sequence events, "
                          "%14 sequences, %15 subclips, %16 titles")
        .arg(document, version)
        .arg(clips)
        .arg(clipElements)
        .arg(plannedClips)
        .arg(matchedClips)
        .arg(takeMatches)
        .arg(noteMatches)
        .arg(takeKeywords)
        .arg(ranges)
        .arg(markers)
        .arg(ratings)
        .arg(sequenceEvents)
        .arg(sequences)
        .arg(subclips)
        .arg(titles);
}

namespace MainRoadChecks {

QHash<QString, int> eventClipElementsOf(const QString& documentPath)
{
    const QString xml = QFileInfo(documentPath).isDir() ? QDir(documentPath).filePath(QStringLiteral("Info.fcpxml"))
                                                        : documentPath;
    QString error;
    const std::optional<ExportedDocument> document = ExportedDocument::read(xml, &error);
    EXPECT_TRUE(document.has_value()) << text(error);
    QHash<QString, int> elements;
    if (document) {
        for (const ExportedEvent& event : document->events) {
            for (const ExportedClip& element : event.clips)
                ++elements[element.key];
        }
    }
    return elements;
}

void checkClipEvent(const RoadState& state, const ExportedDocument& document, const ExportedEvent& event,
                    RoadCounts& counts)
{
    QHash<int, int> written;
    for (const ExportedClip& element : event.clips) {
        const int clipIndex = state.clipForKey(element.key);
        if (clipIndex < 0)
            continue;
        ++written[clipIndex];
        const ClipFacts& clip = state.clips.at(clipIndex);
        const ExpectedClipMatches& matches = state.matches.at(clipIndex);
        const ClipRate rate = ClipRate::of(clip);
        SCOPED_TRACE(text(QStringLiteral("clip %1 (%2)").arg(clip.assetID, clip.mediaFilename)));

        const bool takePass = !clip.multicam && !matches.takes.isEmpty();
        const bool notePass = !takePass && !matches.notes.isEmpty();
        if (!takePass && !notePass) {
            for (const ExportedAnnotation& annotation : element.annotations)
                EXPECT_FALSE(isFromTheLog(state, annotation.value)) << "unmatched clip carries " << text(annotation.value);
            continue;
        }
        if (takePass && clip.audio) {
            // Sound clips keep their place but take nothing from the log.
            for (const ExportedAnnotation& annotation : element.annotations)
                EXPECT_FALSE(isFromTheLog(state, annotation.value)) << "sound clip carries " << text(annotation.value);
            continue;
        }

        const ElementRange range = elementRangeOf(element, clip, rate, document);
        QList<qint64> markerNumbers;
        if (takePass)
            checkTakeAnnotations(state, matches, element, rate, range, markerNumbers, counts);
        checkTimedNoteRanges(state, matches, element, rate, range, markerNumbers, counts);

        // One clip's markers are numbered from 1 without gaps.
        std::sort(markerNumbers.begin(), markerNumbers.end());
        for (int i = 0; i < markerNumbers.size(); ++i)
            EXPECT_EQ(markerNumbers.at(i), i + 1) << "marker numbers of the clip";
    }
    // A multicam clip is one mc-clip of its current angle.
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        const ClipFacts& clip = state.clips.at(it.key());
        const int elements = clip.multicam ? 1 : std::max(1, state.eventClipElements.value(clip.assetID));
        EXPECT_EQ(it.value(), elements) << "clip " << text(clip.assetID) << " written " << it.value() << " times";
    }
}

void checkCollections(const RoadState& state, const ExportedEvent& event)
{
    QSet<QString> collections;
    for (auto it = event.keywordCollections.cbegin(); it != event.keywordCollections.cend(); ++it) {
        for (const QString& name : it.value())
            collections << name;
    }
    const auto folder = [&](const QString& title) { return event.keywordCollections.value(title); };

    // Only the clips the event holds give their texts to the lists.
    QSet<int> written;
    for (const ExportedClip& element : event.clips) {
        const int clip = state.clipForKey(element.key);
        if (clip >= 0)
            written << clip;
    }
    bool anyTake = false;
    bool anyFavorite = false;
    bool anyReject = false;
    QHash<qint64, QSet<QString>> listTexts;
    for (const int i : written) {
        const ClipFacts& clip = state.clips.at(i);
        const ExpectedClipMatches& matches = state.matches.at(i);
        const bool takePass = !clip.multicam && !matches.takes.isEmpty();
        if (takePass && clip.audio)
            continue;
        anyTake = anyTake || takePass;
        for (const ExpectedNoteMatch& match : matches.notes) {
            const PlannedNote& note = state.log.timedNotes.at(match.note);
            if (match.matchType >= 1 && match.matchType <= 4)
                listTexts[match.matchType] << note.text;
            anyFavorite = anyFavorite || note.text.toLower() == QLatin1String("favorite");
            anyReject = anyReject || note.text.toLower() == QLatin1String("reject");
        }
    }
    const QHash<qint64, QString> listTitles{{1, NSLocalizedString(QStringLiteral("Locations"))},
                                            {2, NSLocalizedString(QStringLiteral("People"))},
                                            {3, NSLocalizedString(QStringLiteral("Activities"))},
                                            {4, NSLocalizedString(QStringLiteral("Topics"))}};
    for (auto it = listTexts.cbegin(); it != listTexts.cend(); ++it) {
        const QStringList inFolder = folder(listTitles.value(it.key()));
        for (const QString& name : it.value())
            EXPECT_TRUE(inFolder.contains(name)) << text(name) << " not collected under " << text(listTitles.value(it.key()));
    }
    if (anyTake) {
        for (const char* title : {"Slate", "Camera", "Project", "Sound"})
            EXPECT_FALSE(folder(NSLocalizedString(QString::fromLatin1(title))).isEmpty()) << "no " << title << " folder";
        // The list keeps the text as the take gives it, with its leading blank.
        const QStringList project = folder(NSLocalizedString(QStringLiteral("Project")));
        EXPECT_TRUE(std::any_of(project.cbegin(), project.cend(), [&](const QString& name) {
            return name.trimmed() == QStringLiteral("\u25C9 ") + state.log.production;
        })) << "production keyword not collected";
    }
    if (anyFavorite) {
        EXPECT_EQ(event.smartCollections.value(QStringLiteral("Favorites")), QStringLiteral("favorites"));
    }
    if (anyReject) {
        EXPECT_EQ(event.smartCollections.value(QStringLiteral("Rejected")), QStringLiteral("rejected"));
    }
}

void checkValidForItsVersion(const QString& documentPath, const QString& version, const QString& entry)
{
    const QString dtd = QDir(TestEnvironment::fcpxmlDtdFolder())
                            .filePath(QStringLiteral("Final_Cut_Pro_XML_DTD_version_%1.dtd").arg(version));
    if (QFileInfo::exists(dtd)) {
        EXPECT_EQ(dtdErrorsForVersion(documentPath, version), QString()) << text(version);
    } else {
        std::cout << "[ NOTE     ] " << text(entry) << ": no document type of version " << text(version)
                  << " to validate against\n";
    }
}

// The rebuilt match table against the matches the plan calls for, clip by
// clip.
void checkStoredMatches(const RoadState& state, ClipLogMatches& matches, RoadCounts& counts)
{
    const QHash<qint64, QString> takes = identifiersByKey(matches, "SELECT `pk`, `shot_uuid` FROM `shots`");
    const QHash<qint64, QString> notes = identifiersByKey(matches, "SELECT `pk`, `note_uuid` FROM `shotnotes`");
    QHash<qint64, int> clipIndexes;
    for (int i = 0; i < state.clips.size(); ++i)
        clipIndexes.insert(state.clips.at(i).pk, i);

    QMap<int, QStringList> stored;
    matches.doQueryAndFetchResultsAs(QStringLiteral("SELECT `clip_id`, `shot_id`, `note_id`, `matchType`, `startDate`, "
                                                    "`endDate` FROM `clip_log_matches`"),
                                     ResultRowsAsArrays);
    for (const QVariant& value : matches.myDao()->theResults()) {
        const QVariantList row = value.toList();
        const int clip = clipIndexes.value(row.value(0).toLongLong(), -1);
        ASSERT_GE(clip, 0) << "a match of an unknown clip";
        const double origin = state.clips.at(clip).matchDate;
        if (row.value(1).toLongLong() != 0)
            stored[clip] << QStringLiteral("take ") + takes.value(row.value(1).toLongLong());
        else
            stored[clip] << QStringLiteral("note %1 type %2 %3")
                                .arg(notes.value(row.value(2).toLongLong()))
                                .arg(row.value(3).toLongLong())
                                .arg(stretchText(row.value(4).toDouble(), row.value(5).toDouble(), origin));
    }
    for (int clip = 0; clip < state.clips.size(); ++clip) {
        const ExpectedClipMatches& expected = state.matches.at(clip);
        const double origin = state.clips.at(clip).matchDate;
        QStringList wanted;
        for (const int take : expected.takes)
            wanted << QStringLiteral("take ") + state.log.takes.at(take).uuid;
        for (const ExpectedNoteMatch& note : expected.notes)
            wanted << QStringLiteral("note %1 type %2 %3")
                          .arg(state.log.timedNotes.at(note.note).uuid)
                          .arg(note.matchType)
                          .arg(stretchText(note.start, note.end, origin));
        QStringList got = stored.value(clip);
        wanted.sort();
        got.sort();
        EXPECT_EQ(got, wanted) << "matches of clip " << text(state.clips.at(clip).assetID);
        counts.matchedClips += expected.any() ? 1 : 0;
        counts.takeMatches += expected.takes.size();
        counts.noteMatches += expected.notes.size();
    }
}

} // namespace MainRoadChecks

// The sequence events of the written document, checked against the matches
// of the planned log: which events and projects there are, what their
// subclips are named and how they follow each other, and the lower-third
// titles.

#include "MainRoadChecks.h"

#include "LocalizedStrings.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

std::string text(const QString& value)
{
    return value.toStdString();
}

// One piece of a sequence: a clip and a stretch of it with the text that
// names the subclip.
struct Stretch {
    // Index into the state's clip and match lists; -1 stands for no clip.
    int clip = -1;
    double start = 0;
    double end = 0;
    QString name;
};

// One sort of sequence event. `noteType` picks the matches whose stretches become subclips,
// `eventName` is the full event name with the document's label in front, and `caption` is what a
// person's title must carry as its caption.
struct SequenceKind {
    qint64 noteType = 0;
    // When true, there is one sequence per person, cut to where that person's matches overlap
    // matches of `noteType` on the same clip. When false, matches of `noteType` are grouped by
    // their own text.
    bool personForm = false;
    QString eventName;
    QString caption;
};

struct ExpectedSequence {
    QString name;
    QList<Stretch> stretches; // by stretch start
};

// A match flattened out of its clip's list, with the note's text looked up so that grouping by
// name needs no further access to the log.
struct MatchRow {
    int clip = -1;
    ExpectedNoteMatch match;
    QString text;
};

// Relies on `state.matches` having one entry per clip in clip order, and on `match.note` being an
// index into the log's timed notes. Rows come out by ascending clip, which later settles the order
// of stretches that start together.
QList<MatchRow> allMatchRows(const RoadState& state)
{
    QList<MatchRow> rows;
    for (int clip = 0; clip < state.matches.size(); ++clip) {
        for (const ExpectedNoteMatch& match : state.matches.at(clip).notes)
            rows << MatchRow{clip, match, state.log.timedNotes.at(match.note).text};
    }
    return rows;
}

// Builds what the export should hold for one kind. A name enters the map only together with a
// stretch, so no returned sequence is empty, and an empty result means that the kind gets no event
// at all. Sequences come back in name order because they are collected in a QMap.
QList<ExpectedSequence> expectedSequences(const QList<MatchRow>& rows, const SequenceKind& kind)
{
    QMap<QString, QList<Stretch>> byName;
    if (!kind.personForm) {
        for (const MatchRow& row : rows) {
            if (row.match.matchType == kind.noteType)
                byName[row.text] << Stretch{row.clip, row.match.start, row.match.end, row.text};
        }
    } else {
        // Holds pointers into `rows`, which is not changed while they are in use.
        QHash<int, QList<const MatchRow*>> others; // by clip
        for (const MatchRow& row : rows) {
            if (row.match.matchType == kind.noteType)
                others[row.clip] << &row;
        }
        for (const MatchRow& person : rows) {
            // Match type 2 is the one whose text is a person's name, as in `personsByClip`.
            if (person.match.matchType != 2)
                continue;
            for (const MatchRow* otherRow : others.value(person.clip)) {
                const MatchRow& other = *otherRow;
                // The two ends are treated differently. For a person at 10 to 20 s, a note at 5 to
                // 15 gives the stretch 10 to 15. A note starting at exactly 20 still counts, with
                // a stretch of no length, while one ending at exactly 10 does not.
                if (other.match.start <= person.match.end && other.match.end > person.match.start)
                    byName[person.text] << Stretch{other.clip, std::max(other.match.start, person.match.start),
                                                   std::min(other.match.end, person.match.end), other.text};
            }
        }
    }
    QList<ExpectedSequence> sequences;
    for (auto it = byName.begin(); it != byName.end(); ++it) {
        // The stable sort keeps stretches with equal starts in the order of the rows, so the
        // expected list is the same on every run.
        std::stable_sort(it.value().begin(), it.value().end(),
                         [](const Stretch& a, const Stretch& b) { return a.start < b.start; });
        sequences << ExpectedSequence{it.key(), it.value()};
    }
    return sequences;
}

using PersonsByClip = QHash<int, QSet<QString>>;

// A clip without people has no entry, so looking it up with `value()` gives an empty set. The same
// person matched twice on a clip counts once.
PersonsByClip personsByClip(const QList<MatchRow>& rows)
{
    PersonsByClip persons;
    for (const MatchRow& row : rows) {
        if (row.match.matchType == 2)
            persons[row.clip] << row.text;
    }
    return persons;
}

// A time the document leaves out is compared as a default-constructed one, the same value the
// running offset of a sequence starts from.
FCPXMLTime timeOr0(const std::optional<FCPXMLTime>& time)
{
    return time.value_or(FCPXMLTime());
}

// Every title uses the sequence's two text styles, which only the first
// title defines; none lasts longer than the title length of the settings,
// and the people present get at least a second.
void checkTitles(const ExportedSequence& project, qint64 sequenceNumber, bool personTitles, double lowerThirdSeconds,
                 double frame, RoadCounts& counts)
{
    // The ids carry the sequence's number in the whole document, such as seq3_ts1 for the third,
    // so the caller has to count sequences across events.
    const QString ts1 = QStringLiteral("seq%1_ts1").arg(sequenceNumber);
    const QString ts2 = QStringLiteral("seq%1_ts2").arg(sequenceNumber);
    qint64 definitions = 0;
    qint64 titles = 0;
    for (const ExportedClip& subclip : project.spine) {
        for (const ExportedTitle& title : subclip.titles) {
            SCOPED_TRACE(text(QStringLiteral("title %1").arg(title.text)));
            ++titles;
            EXPECT_EQ(title.ref, QStringLiteral("rBLTefx1"));
            EXPECT_EQ(title.lane, QStringLiteral("1"));
            EXPECT_EQ(title.styleRefs, QStringList({ts1, ts2}));
            if (!title.styleDefIDs.isEmpty()) {
                ++definitions;
                EXPECT_EQ(title.styleDefIDs, QStringList({ts1, ts2}));
            }
            const double length = timeOr0(title.duration).seconds();
            // One frame of slack allows for rounding to the frame grid. With a setting of 2 s at
            // 25 fps a title may last up to 2.04 s; a person's title needs at least 1.96 s, the
            // others at least 0.96 s.
            EXPECT_LE(length, lowerThirdSeconds + frame + 1e-9);
            if (personTitles)
                EXPECT_GE(length, lowerThirdSeconds - frame - 1e-9);
            else
                EXPECT_GE(length, 1 - frame - 1e-9);
        }
    }
    // Counted over the whole spine: a sequence with titles defines its styles exactly once, and
    // one without titles has no definition.
    EXPECT_EQ(definitions, titles > 0 ? 1 : 0) << "text-style definitions of " << text(project.projectName);
    counts.titles += titles;
}

// Where a subclip's media begins, in seconds of the clip's source.
double mediaStartOf(const ExportedClip& subclip, const ClipFacts& clip, const ExportedDocument& document)
{
    // An asset clip counts from its asset's `start` attribute; a missing or unreadable one falls
    // back to the default time. A clip with a media child counts from that child's offset instead.
    if (subclip.tag == QLatin1String("asset-clip") && document.assets.contains(subclip.key))
        return FCPXMLTime::parse(document.assets.value(subclip.key).value(QStringLiteral("start")))
            .value_or(FCPXMLTime())
            .seconds();
    if (subclip.tag == QLatin1String("clip") && subclip.hasMediaChild)
        return timeOr0(subclip.mediaOffset).seconds();
    // Other elements, mc-clips among them, count from the clip's own start timecode.
    return clip.startTC;
}

// Checks one written project against its expected sequence. The fatal assertions leave just this
// function, so the caller goes on with the next project.
void checkProject(const RoadState& state, const PersonsByClip& persons, const SequenceKind& kind,
                  const ExpectedSequence& expected, const ExportedSequence& project, const QSet<int>& written,
                  const ExportedDocument& document, qint64 sequenceNumber, RoadCounts& counts)
{
    SCOPED_TRACE(text(QStringLiteral("sequence %1").arg(project.projectName)));
    // A matched clip without an element in the clip event gives no subclip, so its stretches are
    // dropped before counts are compared.
    QList<Stretch> placed;
    for (const Stretch& stretch : expected.stretches) {
        if (written.contains(stretch.clip))
            placed << stretch;
    }
    // Has to be fatal: the loop below reads `placed` at the index of each spine element.
    ASSERT_EQ(project.spine.size(), placed.size()) << "subclips";
    counts.subclips += project.spine.size();
    // The sizes are equal here, so the spine is empty too and `first()` below would have nothing
    // to return.
    if (placed.isEmpty())
        return;

    // The first subclip's clip sets the frame rate and drop-frame flag that the whole sequence is
    // held to.
    const int firstClip = state.clipForKey(project.spine.first().key);
    ASSERT_GE(firstClip, 0) << "first subclip shows no clip of the store";
    const ClipFacts& sequenceClip = state.clips.at(firstClip);
    const ClipRate sequenceRate = ClipRate::of(sequenceClip);
    // Length of one frame in seconds, 0.04 at 25 fps; it is the tolerance for the comparisons in
    // seconds below.
    const double frame = double(sequenceRate.frameNumerator) / double(sequenceRate.frameDenominator);
    checkTitles(project, sequenceNumber, kind.personForm || kind.noteType == 2, double(state.lowerThirdSeconds), frame,
                counts);
    EXPECT_TRUE(document.formatIDs.contains(project.attributes.value(QStringLiteral("format"))))
        << "format " << text(project.attributes.value(QStringLiteral("format")));
    EXPECT_EQ(project.attributes.value(QStringLiteral("tcFormat")),
              sequenceClip.dropFrame ? QStringLiteral("DF") : QStringLiteral("NDF"));

    // Back to back: each subclip starts where the one before ended.
    FCPXMLTime running;
    QList<double> lengths;
    QList<double> stretchLengths;
    for (int k = 0; k < project.spine.size(); ++k) {
        const ExportedClip& subclip = project.spine.at(k);
        SCOPED_TRACE(k);
        EXPECT_EQ(timeOr0(subclip.offset), running) << "offset " << text(timeOr0(subclip.offset).toString());
        // Adds the duration as an exact fraction, so no rounding error builds up along the spine
        // and offsets can be compared for equality. After 2/1, a duration of 3/25 gives (2*25 +
        // 3*1) / (1*25) = 53/25. If the sum can't be represented, the old value stays.
        running = FCPXMLTime::fromRational(running.numerator() * timeOr0(subclip.duration).denominator()
                                               + timeOr0(subclip.duration).numerator() * running.denominator(),
                                           running.denominator() * timeOr0(subclip.duration).denominator())
                      .value_or(running);
        lengths << timeOr0(subclip.duration).seconds();
        // Index k merely gathers the lengths here. Both lists are sorted before they are compared,
        // so subclip k need not show stretch k.
        stretchLengths << placed.at(k).end - placed.at(k).start;

        const int clip = state.clipForKey(subclip.key);
        ASSERT_GE(clip, 0) << "subclip shows no clip of the store";
        // The margin absorbs floating-point noise yet keeps close rates such as 23.976 and 24
        // apart.
        const bool otherRate = std::fabs(state.clips.at(clip).fps - sequenceClip.fps) > 1e-6;
        EXPECT_EQ(subclip.hasConformRate, otherRate) << "conform-rate of a " << state.clips.at(clip).fps
                                                     << " fps clip in a " << sequenceClip.fps << " fps sequence";

        // The subclip begins where one of its clip's stretches begins.
        const ClipFacts& facts = state.clips.at(clip);
        const double mediaStart = mediaStartOf(subclip, facts, document);
        const double start = timeOr0(subclip.start).seconds();
        EXPECT_TRUE(std::any_of(placed.cbegin(), placed.cend(), [&](const Stretch& stretch) {
            // Turns the stretch's absolute time into a position in the source: taking off the day
            // and the start timecode leaves the distance into the clip, and the media start is
            // added back. A stretch 36010 s into the day, on a clip starting at 36000 s with media
            // from 0, begins at 10 s.
            const double inPoint = stretch.start - facts.matchDate - facts.startTC + mediaStart;
            return stretch.clip == clip && std::fabs(inPoint - start) <= frame + 1e-6;
        })) << "subclip starts at " << start << " s of " << text(facts.assetID) << ", at no stretch of it";

        QSet<QString> names;
        for (const Stretch& stretch : placed)
            names << stretch.name;
        // In the person form an mc-clip is looked up by its note, other elements by their name.
        // Any placed stretch's name will do, since the order is not compared.
        if (kind.personForm && subclip.tag == QLatin1String("mc-clip"))
            EXPECT_TRUE(names.contains(subclip.note)) << "note " << text(subclip.note);
        else
            EXPECT_TRUE(names.contains(subclip.name)) << "name " << text(subclip.name);

        for (const ExportedTitle& title : subclip.titles) {
            // Person titles follow other rules, which are checked once for the whole sequence
            // after this loop.
            if (kind.personForm || kind.noteType == 2)
                continue;
            // A title may list several people joined by a comma and a space; each of them must
            // have a match on this very clip.
            for (const QString& person : title.text.split(QStringLiteral(", ")))
                EXPECT_TRUE(persons.value(clip).contains(person))
                    << "title " << text(title.text) << " names nobody on the clip";
            EXPECT_EQ(title.caption, subclip.name);
        }
    }
    // After the loop `running` is the sum of the subclip durations, which must equal the
    // sequence's own duration exactly.
    EXPECT_EQ(FCPXMLTime::parse(project.attributes.value(QStringLiteral("duration"))).value_or(FCPXMLTime()), running)
        << "sequence duration";
    // Lengths are the stretches at the sequence's rate, cut only at the
    // media's end.
    std::sort(lengths.begin(), lengths.end());
    std::sort(stretchLengths.begin(), stretchLengths.end());
    // Comparing the k-th shortest of both lists works whatever the order: if each subclip is no
    // longer than its own stretch, this holds too. Lengths 5 and 2 against stretches 2 and 5
    // become 2 with 2 and 5 with 5. Shorter subclips pass.
    for (int k = 0; k < lengths.size(); ++k)
        EXPECT_LE(lengths.at(k), stretchLengths.at(k) + frame + 1e-6) << "subclip length";

    QList<ExportedTitle> titles;
    for (const ExportedClip& subclip : project.spine)
        titles << subclip.titles;
    if (kind.personForm || kind.noteType == 2) {
        // One title on the first subclip: the person, and the list as
        // caption; none when the first match has no clip element, which only
        // a sequence with such a match can tell.
        ASSERT_LE(titles.size(), 1) << "person titles";
        // With no stretch dropped, the first match is sure to have its clip element, so the title
        // is required and not just allowed.
        if (placed.size() == expected.stretches.size()) {
            EXPECT_EQ(titles.size(), 1) << "person titles";
        }
        if (titles.size() == 1) {
            ASSERT_EQ(project.spine.first().titles.size(), 1) << "the person's title is not on the first subclip";
            EXPECT_EQ(titles.first().text, project.projectName);
            EXPECT_EQ(titles.first().caption, kind.caption);
        }
    } else if (kind.noteType != 5) {
        // A planned clip has its person in every list stretch, long enough
        // for a title.
        const bool personPresent = std::any_of(placed.cbegin(), placed.cend(), [&](const Stretch& stretch) {
            return state.log.plannedClips.contains(stretch.clip) && !persons.value(stretch.clip).isEmpty();
        });
        // One title anywhere in the sequence is enough; the people on each subclip are not
        // demanded separately.
        if (personPresent) {
            EXPECT_FALSE(titles.isEmpty()) << "no lower third names the people present";
        }
    }
}

} // namespace

namespace MainRoadChecks {

// Works out the expected sequences of each kind from the matches, compares the event names, then
// the project names within each event, and hands projects with a known name to `checkProject`.
void checkSequenceEvents(const RoadState& state, const ExportedDocument& document, RoadCounts& counts)
{
    const QString people = NSLocalizedString(QStringLiteral("People"));
    const QString activities = NSLocalizedString(QStringLiteral("Activities"));
    const QString topics = NSLocalizedString(QStringLiteral("Topics"));
    const QString favorites = NSLocalizedString(QStringLiteral("Favorites"));
    // The order matters: events are compared as a list, so the document must hold them in this
    // order. The last two kinds reuse types 3 and 4 in the person form.
    const QList<SequenceKind> kinds{
        {5, false, state.label + favorites, favorites},
        {3, false, state.label + activities, activities},
        {1, false, state.label + NSLocalizedString(QStringLiteral("Locations")), NSLocalizedString(QStringLiteral("Locations"))},
        {4, false, state.label + topics, topics},
        {2, false, state.label + people, people},
        {3, true, state.label + people + QLatin1Char('-') + activities, activities},
        {4, true, state.label + people + QLatin1Char('-') + topics, topics},
    };

    ASSERT_FALSE(document.events.isEmpty());
    const ExportedEvent& clipEvent = document.events.first();
    // Clips that have an element in the first event; `checkProject` expects subclips for these
    // alone.
    QSet<int> written;
    for (const ExportedClip& element : clipEvent.clips) {
        const int clip = state.clipForKey(element.key);
        if (clip >= 0)
            written << clip;
    }

    const QList<MatchRow> rows = allMatchRows(state);
    const PersonsByClip persons = personsByClip(rows);
    QStringList expectedEvents;
    QList<QPair<SequenceKind, QList<ExpectedSequence>>> expected;
    for (const SequenceKind& kind : kinds) {
        const QList<ExpectedSequence> sequences = expectedSequences(rows, kind);
        // A kind without any match must have no event in the document, so it is left out of the
        // expected names.
        if (sequences.isEmpty())
            continue;
        expectedEvents << kind.eventName;
        expected << qMakePair(kind, sequences);
    }
    QStringList writtenEvents;
    // Starts at 1 because event 0 is the clip event.
    for (int i = 1; i < document.events.size(); ++i)
        writtenEvents << document.events.at(i).name;
    // Fatal because the loop below pairs expected kind i with document event i + 1, which needs
    // equal counts and the same order.
    ASSERT_EQ(writtenEvents, expectedEvents) << "sequence events";

    // Runs on across events, since the text-style ids are numbered that way: after a first event
    // with three projects, the second begins at seq4.
    qint64 sequenceNumber = 0;
    for (int i = 0; i < expected.size(); ++i) {
        const SequenceKind& kind = expected.at(i).first;
        const ExportedEvent& event = document.events.at(i + 1);
        SCOPED_TRACE(text(event.name));
        ++counts.sequenceEvents;
        QStringList wanted;
        for (const ExpectedSequence& sequence : expected.at(i).second)
            wanted << sequence.name;
        QStringList got;
        for (const ExportedSequence& project : event.projects)
            got << project.projectName;
        // Both lists are sorted, so the order of projects within an event is left open, while a
        // missing, extra or repeated name still shows.
        std::sort(wanted.begin(), wanted.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, wanted) << "projects";
        for (const ExportedSequence& project : event.projects) {
            // Counted before the name is looked up, so a project with an unexpected name does not
            // shift the numbers of those after it.
            ++sequenceNumber;
            ++counts.sequences;
            const auto match = std::find_if(expected.at(i).second.cbegin(), expected.at(i).second.cend(),
                                            [&](const ExpectedSequence& s) { return s.name == project.projectName; });
            // A project without an expected sequence has already failed the name comparison above,
            // and there is nothing to check it against.
            if (match != expected.at(i).second.cend())
                checkProject(state, persons, kind, *match, project, written, document, sequenceNumber, counts);
        }
    }
}

} // namespace MainRoadChecks

#include "TimedNoteSpans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

QList<qint64> keysOf(const QList<TimedNoteMatchRow>& notes)
{
    QList<qint64> keys;
    for (const TimedNoteMatchRow& note : notes)
        keys << note.pk;
    return keys;
}

// Every note tested one by one, earliest first and then by key.
QList<qint64> meetingOneByOne(QList<TimedNoteMatchRow> notes, double clipStart, double clipEnd)
{
    std::sort(notes.begin(), notes.end(), [](const TimedNoteMatchRow& a, const TimedNoteMatchRow& b) {
        return a.dateCreated < b.dateCreated || (a.dateCreated == b.dateCreated && a.pk < b.pk);
    });
    QList<qint64> keys;
    for (const TimedNoteMatchRow& note : notes) {
        if (TimedNoteSpans::noteMeetsClip(note, clipStart, clipEnd))
            keys << note.pk;
    }
    return keys;
}

} // namespace

TEST(TimedNoteSpans, NotesMeetAClipByTheirSpanOrAsOpenNotesOrPointMarkers)
{
    constexpr double kStart = 1000;
    constexpr double kEnd = 1060;
    struct Case {
        const char* name;
        double start;
        double end; // 0: no end
        const char* kind;
        bool meets;
    };
    const Case cases[] = {
        {"ends where the clip starts", 900, kStart, "tolvane_L", false},
        {"ends just after the clip starts", 900, kStart + 0.001, "tolvane_L", true},
        {"starts where the clip ends", kEnd, kEnd + 5, "tolvane_P", true},
        {"starts after the clip", kEnd + 0.001, kEnd + 5, "tolvane_P", false},
        {"runs across the whole clip", -1e6, 1e6, "tolvane_A", true},
        {"ends before it starts, inside the clip", kStart + 30, kStart + 10, "tolvane_T", true},
        {"open, started long before", 10, 0, "tolvane_A", true},
        {"open, starts after the clip", kEnd + 1, 0, "tolvane_A", false},
        {"point marker before the clip", kStart - 0.001, 0, "marker", false},
        {"point marker at the clip's start", kStart, 0, "marker", true},
        {"point marker at the clip's end", kEnd, 0, "tolvane_M", true},
        {"point marker after the clip", kEnd + 1, 0, "tolvane_M", false},
        {"marker with an end, from before the clip", kStart - 20, kStart + 1, "marker", true},
        {"undated: start 0, no end", 0, 0, "tolvane_L", false},
        {"undated: negative start, no end", -5, 0, "tolvane_A", false},
        {"undated: start minus infinity, no end", -INFINITY, 0, "tolvane_P", false},
        {"undated: start not a number, no end", NAN, 0, "tolvane_T", false},
        {"undated point marker at 0", 0, 0, "marker", false},
    };
    QList<TimedNoteMatchRow> notes;
    QList<qint64> expected;
    // Stored in reverse, so the answer's order is the spans' own.
    for (qsizetype i = std::size(cases) - 1; i >= 0; --i) {
        const Case& c = cases[i];
        notes.append({i + 1, c.start, c.end, QString::fromLatin1(c.kind)});
    }
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        const TimedNoteSpans one({notes.at(std::size(cases) - 1 - i)});
        EXPECT_EQ(one.notesMeetingClip(kStart, kEnd).size(), cases[i].meets ? 1 : 0);
    }
    const TimedNoteSpans all(notes);
    EXPECT_EQ(keysOf(all.notesMeetingClip(kStart, kEnd)), meetingOneByOne(notes, kStart, kEnd));
}

// The stretch searched never leaves out a note that meets the clip: random
// notes of every shape, shared starts included, against every note tested.
TEST(TimedNoteSpans, FindsWhatTestingEveryNoteFinds)
{
    constexpr double kMorning = 1.7734464e9; // moments of this era, where rounding is coarsest
    std::mt19937 random(20260314);
    const auto uniform = [&random](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    const char* kinds[] = {"tolvane_L", "tolvane_P", "marker", "tolvane_M", "text"};
    QList<TimedNoteMatchRow> notes;
    for (qint64 pk = 1; pk <= 600; ++pk) {
        // Whole seconds now and then, so that starts repeat and touch clip ends.
        const double start = kMorning + (pk % 7 == 0 ? std::floor(uniform(0, 100)) * 100 : uniform(0, 10000));
        const int shape = int(pk % 5);
        const double end = shape == 0 ? 0 : shape == 1 ? start - uniform(0, 50) : start + uniform(0, shape == 4 ? 3000 : 200);
        notes.append({pk, start, end, QString::fromLatin1(kinds[random() % std::size(kinds)])});
    }
    const TimedNoteSpans spans(notes);
    for (int i = 0; i < 400; ++i) {
        const double clipStart = kMorning + (i % 9 == 0 ? std::floor(uniform(0, 100)) * 100 : uniform(-500, 10500));
        const double clipEnd = clipStart + (i % 11 == 0 ? 0 : uniform(0, 400));
        SCOPED_TRACE(testing::Message() << "clip " << clipStart << " to " << clipEnd);
        ASSERT_EQ(keysOf(spans.notesMeetingClip(clipStart, clipEnd)), meetingOneByOne(notes, clipStart, clipEnd));
    }
}

#include "ClipLogMatches.h"

#include "HeldMatchTable.h"
#include "LocalizedStrings.h"
#include "MatchingFixture.h"

using namespace MatchingTest;

namespace {

// Match rows written directly, so each query is tested on exactly the rows
// it groups. Times are minutes after 10:00 of an arbitrary day.
class ClipLogMatchesExportTest : public MatchingTestBase
{
protected:
    static constexpr double kTen = 1773306000; // 2026-03-12 09:00 UTC

    static double minute(double m) { return kTen + m * 60; }

    qint64 addMatch(qint64 clip, qint64 shot, qint64 note, qint64 type, double startMinute, double endMinute)
    {
        ClipLogMatches& m = *app.matches;
        m.nuInstance();
        m.setClip_id(clip);
        m.setShot_id(shot);
        m.setNote_id(note);
        m.setMatchType(type);
        m.setStartDate(minute(startMinute));
        m.setEndDate(minute(endMinute));
        m.save();
        return m.pk();
    }

    // A note of the given text matched to a clip with a type.
    qint64 addNoteMatch(qint64 clip, qint64 type, const QString& text, double startMinute, double endMinute)
    {
        const qint64 note = addNote({.text = text, .start = minute(startMinute), .end = minute(endMinute)});
        return addMatch(clip, 0, note, type, startMinute, endMinute);
    }

    qint64 addClipAt(double matchDate, bool sound = false)
    {
        return addClip({.matchDate = matchDate, .mediaFilename = sound ? "Scene 1.wav" : "A001.mov"});
    }
};

TEST_F(ClipLogMatchesExportTest, ClipListsOfTheExport)
{
    const qint64 late = addClipAt(200);
    const qint64 early = addClipAt(100);
    const qint64 both = addClipAt(150);
    const qint64 hiddenSound = addClipAt(120, true);
    const qint64 take = addTake({});

    addMatch(late, take, 0, 0, 30, 31);
    addNoteMatch(early, 1, "Kitchen", 5, 6);
    addMatch(both, take, 0, 0, 10, 11);
    addNoteMatch(both, 1, "Kitchen", 12, 13);
    addNoteMatch(both, 2, "Ana", 14, 15);

    EXPECT_EQ(app.matches->allClipIDs(), (QList<qint64>{early, hiddenSound, both, late}));
    EXPECT_EQ(app.matches->clipIDsForShotsNotNotes(), (QList<qint64>{both, late}));
    EXPECT_EQ(app.matches->clipIDsForNotesNotShots(), (QList<qint64>{early, both}));
    EXPECT_EQ(app.matches->clipIDsForUnmatchedClips(), QList<qint64>{hiddenSound});

    EXPECT_EQ(app.matches->shotIDsForClipID(both), (QList<qint64>{take, 0}));
    EXPECT_EQ(app.matches->noteIDsForClipID(both).size(), 3);
    EXPECT_EQ(app.matches->noteIDsForClipID(both).first(), 0);
    EXPECT_EQ(app.matches->noteIDsForClipIDMatchType(both, 2).size(), 1);
    EXPECT_TRUE(app.matches->noteIDsForClipIDMatchType(late, 1).isEmpty());
    EXPECT_EQ(app.matches->noteTextForMatchedClipID(both), (QStringList{"Ana", "Kitchen"}));
    EXPECT_EQ(app.matches->noteTextForMatchedClipID(0), (QStringList{"Ana", "Kitchen"}));
    EXPECT_TRUE(app.matches->noteTextForMatchedClipID(late).isEmpty());
}

TEST_F(ClipLogMatchesExportTest, NoteDataOfAClipByTypeThenStart)
{
    const qint64 clip = addClipAt(100);
    addMatch(clip, addTake({}), 0, 0, 0, 10);
    addNoteMatch(clip, 7, "Bang", 1, 10);
    addNoteMatch(clip, 1, "Hall", 6, 8);
    addNoteMatch(clip, 1, "Kitchen", 2, 5);

    const QList<NoteMatchData> data = app.matches->noteDataForClipID(clip);
    ASSERT_EQ(data.size(), 3);
    EXPECT_EQ(data[0].note, "Kitchen");
    EXPECT_EQ(data[0].matchType, 1);
    EXPECT_EQ(data[0].startDate, minute(2));
    EXPECT_EQ(data[0].endDate, minute(5));
    EXPECT_EQ(data[1].note, "Hall");
    EXPECT_EQ(data[2].note, "Bang");
    EXPECT_EQ(data[2].matchType, 7);
}

// Three Kitchen notes matched to one, one and two clips count four; the
// same word in lower case is a keyword of its own.
TEST_F(ClipLogMatchesExportTest, KeywordGroupsAndTheirMinimumCounts)
{
    const qint64 a = addClipAt(100);
    const qint64 b = addClipAt(200);
    addNoteMatch(a, 1, "Kitchen", 0, 1);
    addNoteMatch(b, 1, "Kitchen", 2, 3);
    const qint64 twice = addNote({.text = "Kitchen"});
    addMatch(a, 0, twice, 1, 4, 5);
    addMatch(b, 0, twice, 1, 4, 5);
    addNoteMatch(a, 1, "kitchen", 6, 7);
    addNoteMatch(a, 3, "Kitchen", 8, 9); // another list

    struct Case {
        qint64 minimum;
        QStringList keywords;
    };
    const Case cases[] = {
        {0, {"Kitchen", "kitchen"}},
        {1, {"Kitchen", "kitchen"}},
        {2, {"Kitchen"}},
        {4, {"Kitchen"}},
        {5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimum);
        EXPECT_EQ(app.matches->keywordsForNoteTypeSubClipsMinimum(1, c.minimum), c.keywords);
        EXPECT_EQ(app.matches->countSequencesForNoteTypeSubClipsMinimum(1, c.minimum), c.keywords.size());
        EXPECT_EQ(app.matches->toolTipTextForNoteTypeSubClipsMinimum(1, c.minimum), c.keywords.join('\n'));
    }
    EXPECT_EQ(app.matches->matchIDsForNoteTypeKeyword(1, "Kitchen").size(), 4);
    EXPECT_EQ(app.matches->matchIDsForNoteTypeKeyword(3, "Kitchen").size(), 1);
}

TEST_F(ClipLogMatchesExportTest, FavoritesMakeOneSequence)
{
    const qint64 clip = addClipAt(100);
    EXPECT_EQ(app.matches->toolTipTextForNoteTypeSubClipsMinimum(5, 0), QString());
    addNoteMatch(clip, 5, "Good", 0, 1);
    addNoteMatch(clip, 5, "Good", 2, 3);
    addNoteMatch(clip, 5, "Great", 4, 5);
    const QString tip = QStringLiteral("3 ") + NSLocalizedString(QStringLiteral("Favorites"));
    for (qint64 minimum = 0; minimum <= 4; ++minimum) {
        SCOPED_TRACE(minimum);
        EXPECT_EQ(app.matches->countSequencesForNoteTypeSubClipsMinimum(5, minimum), minimum <= 3 ? 1 : 0);
        EXPECT_EQ(app.matches->toolTipTextForNoteTypeSubClipsMinimum(5, minimum), tip);
    }
    EXPECT_EQ(tip, "3 Favorites");
}

TEST_F(ClipLogMatchesExportTest, KeywordWithAQuoteIsFoundAsItStands)
{
    const qint64 clip = addClipAt(100);
    const qint64 match = addNoteMatch(clip, 4, "Ana's kitchen", 0, 1);
    addNoteMatch(clip, 4, "Ana", 2, 3);
    EXPECT_EQ(app.matches->matchIDsForNoteTypeKeyword(4, "Ana's kitchen"), QList<qint64>{match});
    EXPECT_TRUE(app.matches->matchIDsForNoteTypeKeyword(4, "Ana' OR '1'='1").isEmpty());
}

// A person from 10:00 to 10:05 and activities on the same clip: which pair
// with the person, and the stretch they run together.
TEST_F(ClipLogMatchesExportTest, PersonPairsOverlapTheirPerson)
{
    const qint64 clip = addClipAt(100);
    const qint64 other = addClipAt(200);
    addNoteMatch(clip, 2, "Ana", 0, 5);
    struct Case {
        const char* name;
        qint64 clip;
        double start;
        double end;
        bool pairs;
        double stretchStart;
        double stretchEnd;
    };
    const Case cases[] = {
        {"overlaps the end", clip, 4, 10, true, 4, 5},
        {"starts where the person ends", clip, 5, 8, true, 5, 5},
        {"inside", clip, 1, 2, true, 1, 2},
        {"ends where the person starts", clip, -3, 0, false, 0, 0},
        {"on another clip", other, 1, 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 activity = addNoteMatch(c.clip, 3, "Running", c.start, c.end);
        const QList<PersonMatchData> pairs = app.matches->matchDataForNoteTypePersonName(3, "Ana");
        ASSERT_EQ(pairs.size(), c.pairs ? 1 : 0);
        if (c.pairs) {
            EXPECT_EQ(pairs[0].noteText, "Ana");
            EXPECT_EQ(pairs[0].note, "Running");
            EXPECT_EQ(pairs[0].matchID, activity);
            EXPECT_EQ(pairs[0].clip_id, clip);
            EXPECT_EQ(pairs[0].a_startDate, minute(c.stretchStart));
            EXPECT_EQ(pairs[0].a_endDate, minute(c.stretchEnd));
        }
        app.matches->deleteRecordWithID(activity);
    }
}

TEST_F(ClipLogMatchesExportTest, PersonGroupsAndTheirMinimumCounts)
{
    const qint64 a = addClipAt(100);
    const qint64 b = addClipAt(200);
    addNoteMatch(a, 2, "Ana", 0, 10);
    addNoteMatch(b, 2, "Ana", 0, 10);
    addNoteMatch(a, 2, "Ben", 0, 10);
    addNoteMatch(a, 3, "Running", 1, 2);
    addNoteMatch(b, 3, "Jumping", 3, 4);
    addNoteMatch(b, 3, "Resting", 20, 30); // after Ana left

    struct Case {
        qint64 minimum;
        QStringList people;
    };
    const Case cases[] = {{0, {"Ana", "Ben"}}, {1, {"Ana", "Ben"}}, {2, {"Ana"}}, {3, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimum);
        EXPECT_EQ(app.matches->peopleNamesForNoteTypeSubClipsMinimum(3, c.minimum), c.people);
        EXPECT_EQ(app.matches->countPersonSequencesForNoteTypeSubClipsMinimum(3, c.minimum), c.people.size());
        EXPECT_EQ(app.matches->personToolTipTextForNoteTypeSubClipsMinimum(3, c.minimum), c.people.join('\n'));
    }
    EXPECT_TRUE(app.matches->peopleNamesForNoteTypeSubClipsMinimum(4, 0).isEmpty());
}

// Twelve persons overlap one match: the ten earliest, ties by name.
TEST_F(ClipLogMatchesExportTest, PersonTitlesOfAMatch)
{
    const qint64 clip = addClipAt(100);
    const qint64 match = addNoteMatch(clip, 1, "Kitchen", 2, 20);
    const char* names[] = {"Lia", "Kai", "Jon", "Ida", "Hal", "Gus", "Fay", "Eve", "Dan", "Cy", "Bo", "Al"};
    for (int i = 0; i < 12; ++i)
        addNoteMatch(clip, 2, QString::fromLatin1(names[i]), i < 4 ? 0 : i, 30);
    addNoteMatch(clip, 2, "Gone", 0, 1); // left before the match started
    addNoteMatch(addClipAt(200), 2, "Elsewhere", 0, 30);
    addNoteMatch(clip, 2, "Lia", 1, 30); // Lia twice: her earliest start counts

    const QList<PersonTitleData> titles = app.matches->personTitleDataForMatchID(match);
    QStringList order;
    for (const PersonTitleData& t : titles)
        order << QStringLiteral("%1@%2").arg(t.personName).arg((t.personStartDate - kTen) / 60);
    EXPECT_EQ(order, (QStringList{"Ida@2", "Jon@2", "Kai@2", "Lia@2", "Hal@4", "Gus@5", "Fay@6", "Eve@7", "Dan@8",
                                  "Cy@9"}));
    EXPECT_TRUE(app.matches->personTitleDataForMatchID(999).isEmpty());
}

// What a keyword sequence reads of its matches, and the people of a match
// asked with its type, are what the plain questions answer, whether answers
// are held or not: matches of another type, people of another clip, a match
// without people, keywords the statement spells otherwise (a quote, a null
// spelling, which finds the empty notes) and a note that is not text.
TEST_F(ClipLogMatchesExportTest, KeywordMatchDataAndPeopleOfATypeAreThePlainAnswers)
{
    const qint64 clip = addClipAt(100);
    const qint64 other = addClipAt(200);
    addNoteMatch(clip, 2, "Ana", 0, 10);
    addNoteMatch(clip, 2, "Ben", 5, 30);
    addNoteMatch(other, 2, "Cleo", 0, 30);
    const QList<qint64> kitchen = {addNoteMatch(clip, 1, "Kitchen", 6, 8), addNoteMatch(other, 1, "Kitchen", 1, 2),
                                   addNoteMatch(clip, 1, "Kitchen", 20, 25)};
    const qint64 rowing = addNoteMatch(clip, 3, "Rowing", 2, 6);
    const qint64 alone = addNoteMatch(addClipAt(300), 3, "Rowing", 0, 1);
    addNoteMatch(clip, 1, "Ana's", 3, 4);
    addNoteMatch(clip, 1, "Caf\u00e9", 4, 5);
    addNoteMatch(clip, 1, "NULL", 5, 6);
    const qint64 empty = addNoteMatch(other, 1, "", 6, 7);
    const qint64 blob = addNoteMatch(other, 1, "Kitchen", 0, 1);
    exec(QStringLiteral("UPDATE `shotnotes` SET `note` = CAST('Kitchen' AS BLOB) WHERE `pk` = "
                        "(SELECT `note_id` FROM `clip_log_matches` WHERE `pk` = %1)")
             .arg(blob));
    EXPECT_EQ(app.matches->matchIDsForNoteTypeKeyword(1, "Kitchen"),
              (QList<qint64>{kitchen[1], kitchen[0], kitchen[2]}));

    const std::pair<qint64, QString> keywords[] = {{1, "Kitchen"}, {3, "Rowing"}, {3, "Kitchen"}, {1, "Ana's"},
                                                   {1, "Caf\u00e9"}, {1, "NULL"}, {1, ""}, {1, "None"}};
    const QList<std::pair<qint64, qint64>> typed = {
        {kitchen[0], 1}, {kitchen[1], 1}, {kitchen[2], 1}, {rowing, 3}, {alone, 3}};
    const auto answers = [&] {
        QStringList lines;
        for (const auto& [type, keyword] : keywords) {
            QList<qint64> ids;
            for (const KeywordMatchData& match : app.matches->matchDataForNoteTypeKeyword(type, keyword)) {
                ids << match.matchID;
                lines << QStringLiteral("%1 %2: %3 %4 %5 %6 %7 %8")
                             .arg(type)
                             .arg(keyword)
                             .arg(match.matchType)
                             .arg(match.matchID)
                             .arg(match.clip_id)
                             .arg((match.startDate - kTen) / 60)
                             .arg((match.endDate - kTen) / 60)
                             .arg(match.note);
            }
            EXPECT_EQ(ids, app.matches->matchIDsForNoteTypeKeyword(type, keyword)) << keyword.toStdString();
        }
        for (const auto& [match, type] : typed) {
            for (const PersonTitleData& person : app.matches->personTitleDataForMatchIDMatchType(match, type))
                lines << QStringLiteral("%1 person %2@%3")
                             .arg(match)
                             .arg(person.personName)
                             .arg((person.personStartDate - kTen) / 60);
        }
        return lines;
    };
    const QStringList plain = answers();
    EXPECT_TRUE(plain.contains(QStringLiteral("%1 person Ana@6").arg(kitchen[0])));
    EXPECT_TRUE(plain.contains(QStringLiteral("%1 person Cleo@1").arg(kitchen[1])));
    EXPECT_TRUE(plain.contains(QStringLiteral("1 NULL: 1 %1 %2 6 7 ").arg(empty).arg(other)))
        << plain.join('\n').toStdString();

    ASSERT_TRUE(app.matches->beginReadSnapshot());
    ASSERT_TRUE(app.matches->holdAnswersForReading());
    EXPECT_EQ(answers(), plain);
    EXPECT_TRUE(app.matches->holdsAnswersForReading());
    app.matches->releaseAnswersForReading();
    app.matches->endReadSnapshot();
}

// Every per-clip and per-match question answers the same while answers are
// held, whether the table can be held whole (texts and numbers only) or not:
// starts that tie, a take on a clip twice, equal texts of two notes, texts
// that sort by their bytes, a note that is gone, people that touch a match
// at either end, come twice or are more than ten.
TEST_F(ClipLogMatchesExportTest, HeldAnswersAreThePlainAnswers)
{
    const qint64 a = addClipAt(100);
    const qint64 b = addClipAt(200);
    const qint64 c = addClipAt(300);
    const qint64 first = addTake({});
    const qint64 second = addTake({});
    addMatch(a, second, 0, 0, 0, 10);
    addMatch(a, first, 0, 0, 0, 10);
    addMatch(b, second, 0, 0, 5, 6);
    addMatch(b, first, 0, 0, 8, 9);
    addMatch(b, first, 0, 0, 3, 4);
    addNoteMatch(a, 1, "Kitchen", 2, 3);
    addNoteMatch(b, 1, "Kitchen", 2, 3);
    addNoteMatch(b, 1, "kitchen", 1, 2);
    addNoteMatch(a, 1, "Caf\u00e9", 4, 5);
    addNoteMatch(a, 1, "Cafe", 4, 5);
    addNoteMatch(a, 1, "", 6, 7);
    addNoteMatch(c, 3, "Kitchen", 0, 1);
    addMatch(a, 0, 99999, 1, 1, 2); // its note is gone
    addNoteMatch(a, 7, "Bang", 3, 3);
    addNoteMatch(a, 2, "Dee", 0, 2);   // ends where Kitchen starts
    addNoteMatch(a, 2, "Ana", 0, 1);
    addNoteMatch(a, 2, "Ben", 3, 9);   // starts where Kitchen ends
    addNoteMatch(a, 2, "Ana", 1, 20);  // Ana twice
    const char* names[] = {"Lia", "Kai", "Jon", "Ida", "Hal", "Gus", "Fay", "Eve", "Dan", "Cy", "Bo", "Al"};
    for (int i = 0; i < 12; ++i)
        addNoteMatch(c, 2, QString::fromLatin1(names[i]), i < 4 ? 0 : i / 2, 30);
    const qint64 hall = addNoteMatch(c, 1, "Hall", 2, 8);

    // Each match with its type, as the sequences ask for its people.
    QList<qint64> matchIDs;
    QList<qint64> matchTypes;
    for (const QVariant& id : values(QStringLiteral("SELECT `pk` FROM `clip_log_matches` ORDER BY `pk`")))
        matchIDs << id.toLongLong();
    for (const QVariant& type : values(QStringLiteral("SELECT `matchType` FROM `clip_log_matches` ORDER BY `pk`")))
        matchTypes << type.toLongLong();
    const auto answers = [&] {
        QStringList lines;
        const auto ids = [](const QList<qint64>& list) {
            QStringList texts;
            for (qint64 id : list)
                texts << QString::number(id);
            return texts.join(QLatin1Char(','));
        };
        lines << ids(app.matches->clipIDsForShotsNotNotes()) << ids(app.matches->clipIDsForNotesNotShots());
        for (qint64 clip : {a, b, c, qint64(999)}) {
            lines << ids(app.matches->shotIDsForClipID(clip)) << ids(app.matches->noteIDsForClipID(clip));
            for (qint64 type : {1, 2, 3, 7})
                lines << ids(app.matches->noteIDsForClipIDMatchType(clip, type));
            for (const NoteMatchData& note : app.matches->noteDataForClipID(clip))
                lines << QStringLiteral("%1 %2-%3 %4").arg(note.matchType).arg((note.startDate - kTen) / 60).arg((note.endDate - kTen) / 60).arg(note.note);
        }
        for (qint64 type : {1, 3})
            for (qint64 minimum : {0, 2})
                lines << app.matches->keywordsForNoteTypeSubClipsMinimum(type, minimum).join(QLatin1Char('|'));
        for (const char* text : {"Kitchen", "kitchen", "Caf\u00e9", "", "Hall", "None"}) {
            const QString keyword = QString::fromUtf8(text);
            for (const KeywordMatchData& match : app.matches->matchDataForNoteTypeKeyword(1, keyword))
                lines << QStringLiteral("%1: %2 %3 %4-%5 %6")
                             .arg(keyword).arg(match.matchID).arg(match.clip_id)
                             .arg((match.startDate - kTen) / 60).arg((match.endDate - kTen) / 60).arg(match.note);
        }
        for (qsizetype i = 0; i < matchIDs.size(); ++i) {
            const qint64 match = matchIDs[i];
            for (const PersonTitleData& person : app.matches->personTitleDataForMatchID(match))
                lines << QStringLiteral("%1 %2@%3").arg(match).arg(person.personName).arg((person.personStartDate - kTen) / 60);
            for (const PersonTitleData& person : app.matches->personTitleDataForMatchIDMatchType(match, matchTypes[i]))
                lines << QStringLiteral("%1 typed %2@%3").arg(match).arg(person.personName).arg((person.personStartDate - kTen) / 60);
        }
        return lines;
    };
    const QStringList plain = answers();

    const qint64 lastNote = values(QStringLiteral("SELECT MAX(`note_id`) FROM `clip_log_matches` WHERE "
                                                  "`note_id` < 99999")).value(0).toLongLong();
    struct Case {
        const char* name;
        QString change;
        QString undo;
        bool held;
    };
    const Case cases[] = {
        {"texts and numbers", QStringLiteral("SELECT 1"), QStringLiteral("SELECT 1"), true},
        {"a date that is null",
         QStringLiteral("UPDATE `clip_log_matches` SET `endDate` = NULL WHERE `pk` = %1").arg(matchIDs.last()),
         QStringLiteral("UPDATE `clip_log_matches` SET `endDate` = %1 WHERE `pk` = %2")
             .arg(MatchingTest::sqlNumber(minute(8))).arg(matchIDs.last()),
         false},
        {"a note that is a blob",
         QStringLiteral("UPDATE `shotnotes` SET `note` = CAST(`note` AS BLOB) WHERE `pk` = %1").arg(lastNote),
         QStringLiteral("UPDATE `shotnotes` SET `note` = CAST(`note` AS TEXT) WHERE `pk` = %1").arg(lastNote), false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        exec(row.change);
        const QStringList expected = answers();
        ASSERT_TRUE(app.matches->beginReadSnapshot());
        EXPECT_EQ(HeldMatchTable::read(*app.matches->myDao()).has_value(), row.held);
        ASSERT_TRUE(app.matches->holdAnswersForReading());
        EXPECT_EQ(answers().join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
        EXPECT_TRUE(app.matches->holdsAnswersForReading());
        app.matches->releaseAnswersForReading();
        app.matches->endReadSnapshot();
        exec(row.undo);
    }
    EXPECT_EQ(answers(), plain);
    EXPECT_EQ(app.matches->personTitleDataForMatchID(hall).size(), 10);
    EXPECT_EQ(app.matches->shotIDsForClipID(b), (QList<qint64>{0, first, second}));
}

// A table read elsewhere stands in for the held answers' own read only in
// the state it was read in: after a write through the connection the
// answers read the table again. An empty table makes the difference show.
TEST_F(ClipLogMatchesExportTest, AnOfferedTableIsTakenOnlyInTheStateItWasReadIn)
{
    const qint64 clip = addClipAt(100);
    addMatch(clip, addTake({}), 0, 0, 0, 10);
    const struct {
        const char* name;
        bool writeAfterReading;
        QList<qint64> expected;
    } cases[] = {
        {"the same state", false, {}},
        {"a write since", true, {clip}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(app.matches->beginReadSnapshot());
        const std::optional<VellDAO::ReadStamp> readAt = app.matches->myDao()->readStamp();
        ASSERT_TRUE(readAt);
        if (row.writeAfterReading)
            exec("UPDATE `clip_log_matches` SET `endDate` = `endDate`");
        ASSERT_TRUE(app.matches->holdAnswersForReading());
        app.matches->offerHeldTable(HeldMatchTable({}, {}), *readAt);
        EXPECT_EQ(app.matches->clipIDsForShotsNotNotes(), row.expected);
        app.matches->releaseAnswersForReading();
        app.matches->endReadSnapshot();
    }
}

} // namespace

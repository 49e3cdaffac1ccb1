// The gateway's search layer on the small log: the sort list, the condition
// from slate values, the lists, productions and counts a search finds, and
// circle marks. A search text is only ever a value: quotes, LIKE wildcards
// and SQL words in it find exactly the takes that hold them.

#include "LocalizedStrings.h"
#include "ScriptLogTestSupport.h"

#include <algorithm>

namespace {

// Two builders turn search values into SQL text plus a list of values, and the gateway runs that
// pair against a small log. The builder tests compare text and values without touching a table;
// the others call buildSmallLog() first, since their expected ids and counts come from that log,
// then pass a SearchClause to history(). Lists are compared in order where a sort is being tested
// and through sorted() where only membership counts. The constant here is a key: it goes through
// NSLocalizedString before it is used as the name that selects every production.
const QString kAll = QStringLiteral("AllProjects");

// Takes the list by value, so the caller's copy keeps its order. Used on both sides of a
// comparison when the query promises which ids it finds but not their sequence.
QList<qint64> sorted(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Fills in the scene alone. The day has to be kNoShootDay, because 0 is a real shoot day and would
// add a condition of its own. A scene matches when the text occurs anywhere in it, so "12" also
// finds 12A.
SearchClause sceneSearch(const QString& scene)
{
    return History::buildWhereClauseFromSlateRollSoundRollSceneTakeUnitShootDay({}, {}, {}, scene, {}, {},
                                                                               History::kNoShootDay);
}

// Unlike the scene, the slate is compared with =, so "100" has to be the whole slate.
SearchClause slateSearch(const QString& slate)
{
    return History::buildWhereClauseFromSlateRollSoundRollSceneTakeUnitShootDay(slate, {}, {}, {}, {}, {},
                                                                               History::kNoShootDay);
}

} // namespace

// Column names and directions cannot be bound like values; they become part of the ORDER BY text,
// so the builder has to pick them from what it knows and drop the rest.
TEST(SearchBuilders, SortListStartsWithTheProductionAndNamesOnlyTakeColumns)
{
    // Take and roll expand into a chain of tie-breakers that all follow the requested direction,
    // while unit yields one term. ABS() makes the database order by number, so 10 comes after 9
    // even if the column holds text. The production term stays ascending whatever is asked for.
    const struct {
        const char* name;
        QString field, direction, sort;
    } cases[] = {
        {"take descending", "take", "DESC",
         "p.`production` ASC, ABS(s.`take`) DESC, ABS(s.`scene`) DESC, s.`scriptPrefixScene` DESC, ABS(s.`roll`) DESC, "
         "ABS(s.`sound_roll`) DESC"},
        {"roll", "roll", "ASC",
         "p.`production` ASC, ABS(s.`roll`) ASC, ABS(s.`scene`) ASC, s.`scriptPrefixScene` ASC, ABS(s.`take`) ASC"},
        {"empty direction", "take", "", "p.`production` ASC"},
        {"empty field", "", "DESC", "p.`production` ASC"},
        {"another take column", "unit", "desc", "p.`production` ASC, s.`unit` DESC"},
        {"an unknown direction sorts ascending", "unit", "DESC; DROP TABLE shots", "p.`production` ASC, s.`unit` ASC"},
        {"no take column", "production` ASC; DROP TABLE shots; --", "ASC", "p.`production` ASC"},
        {"a camera column", "cam_letter", "ASC", "p.`production` ASC"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // An empty direction and an unknown one differ: the empty one drops the field's sort
        // altogether, the unknown one keeps the field and falls back to ASC. Lower-case "desc" is
        // accepted and written as DESC.
        EXPECT_EQ(History::buildSortStrForFieldSortDirection(row.field, row.direction), row.sort);
    }
}

// The text holds a question mark where a value belongs, and the values follow in the same order.
// The two must stay in step, since binding goes by position.
TEST(SearchBuilders, ConditionFromSlateValuesBindsEveryValue)
{
    const struct {
        const char* name;
        QString slate, roll, soundRoll, scene, take, unit;
        qint64 day;
        QString text;
        QVariantList values;
    } cases[] = {
        {"nothing", {}, {}, {}, {}, {}, {}, History::kNoShootDay, {}, {}},
        {"scene alone", {}, {}, {}, "12'A", {}, {}, History::kNoShootDay, "s.`scene` LIKE ? ESCAPE '\\'", {"%12'A%"}},
        {"wildcards stand for themselves", {}, {}, {}, "5%_\\", {}, {}, History::kNoShootDay,
         "s.`scene` LIKE ? ESCAPE '\\'", {"%5\\%\\_\\\\%"}},
        {"shoot day 0 counts", {}, {}, {}, {}, {}, {}, 0, "s.`shootDay` = ?", {qint64(0)}},
        {"sound-roll list", {}, {}, "S01,S 02", {}, {}, {}, History::kNoShootDay,
         "s.`sound_roll` IN (SELECT `value` FROM json_each(?))", {R"(["S01","S 02"])"}},
        {"every value in order", "1'0", "A001", "S01", "12", "3", "Main", 4,
         "s.`slate` = ? AND s.`roll` = ? AND s.`sound_roll` = ? AND s.`scene` LIKE ? ESCAPE '\\' AND s.`take` = ? "
         "AND s.`unit` = ? AND s.`shootDay` = ?",
         {"1'0", "A001", "S01", "%12%", "3", "Main", qint64(4)}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const SearchClause clause = History::buildWhereClauseFromSlateRollSoundRollSceneTakeUnitShootDay(
            row.slate, row.roll, row.soundRoll, row.scene, row.take, row.unit, row.day);
        EXPECT_EQ(clause.text(), row.text);
        // Stops the test when the counts differ, because the loop below indexes both lists by the
        // expected size.
        ASSERT_EQ(clause.values().size(), row.values.size());
        // Both sides are compared as text, so shoot day 4 is checked as "4" whatever type the
        // variant holds.
        for (qsizetype i = 0; i < row.values.size(); ++i)
            EXPECT_EQ(clause.values()[i].toString(), row.values[i].toString());
    }
}

TEST_F(ScriptLogTest, ASearchTextFindsExactlyTheTakesThatHoldIt)
{
    const SmallLog log = buildSmallLog();
    // These two takes bring the log from 11 to 13, the total checked at the end. The second scene
    // is 9\b once C++ has read the literal.
    const qint64 keywords = addTakeRow({log.other, "DROP TABLE shots; --", "1", "", "", "", 5, 5000, 0, 0, "x"});
    const qint64 backslash = addTakeRow({log.other, "9\\b", "1", "", "", "", 5, 5100});
    // The percent row is the telling one: it finds two takes, whereas an unescaped % would match
    // any scene that is not NULL. The injection rows find nothing because no scene contains that
    // text.
    const struct {
        const char* name;
        QString scene;
        QList<qint64> ids;
    } cases[] = {
        {"plain", "12", {log.t1, log.t2, log.t3, log.t4, log.o1}},
        {"letters in any case", "12a", {log.t3, log.t4}},
        {"quote", "'", {log.nullCells}},
        {"name with a quote", "O'Brien", {log.nullCells}},
        {"percent", "%", {log.nullCells, log.o2}},
        {"underscore", "_", {log.nullCells}},
        {"percent and underscore", "5%_", {log.nullCells}},
        {"backslash", "\\", {backslash}},
        {"SQL words", "DROP TABLE shots; --", {keywords}},
        {"injection with a quote", "' OR '1'='1", {}},
        {"injection with a wildcard", "%' OR 1=1 --", {}},
        {"nothing like it", "99", {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(sorted(history().documentsInProjectSearchClauseSortBySortDirection(
                      NSLocalizedString(kAll), sceneSearch(row.scene), QStringLiteral("take"), QStringLiteral("ASC"))),
                  sorted(row.ids));
    }
    // The table is still there, whole.
    EXPECT_EQ(history().countAllShots(), 13);

    // Searching one production takes the alias off the condition's text,
    // never off a value: "Bus." stays "Bus.".
    EXPECT_EQ(history().documentsInProjectSearchClauseSortBySortDirection(QStringLiteral("It's Other"),
                                                                          slateSearch(QStringLiteral("Bus.")),
                                                                          QString(), QString()),
              (QList<qint64>{log.o2}));
    // The same search through the per-production call gives a nested list, even when a single
    // production is asked for.
    EXPECT_EQ(history().shotsForProjectsInArraySearchClauseSortBySortDirection({QStringLiteral("It's Other")},
                                                                               slateSearch(QStringLiteral("Bus.")),
                                                                               QStringLiteral("slate"),
                                                                               QStringLiteral("ASC")),
              (QList<QList<qint64>>{{log.o2}}));
}

TEST_F(ScriptLogTest, DocumentListsOfOneOrEveryProduction)
{
    const SmallLog log = buildSmallLog();
    addProject(QStringLiteral("Empty"));
    // A default clause carries no condition, so it restricts nothing.
    const SearchClause none;

    // Every production: production first, then by take; the multi-camera
    // master once, though it has two camera rows; no empty production.
    const QList<qint64> all = history().documentsInProjectSearchClauseSortBySortDirection(
        NSLocalizedString(kAll), slateSearch(QStringLiteral("100")), QStringLiteral("take"), QStringLiteral("DESC"));
    // DESC turns round the takes within a production only: t2 precedes t1, yet the take of "It's
    // Other" still comes last because the production term is ascending.
    EXPECT_EQ(all, (QList<qint64>{log.t2, log.t1, log.o1}));
    // An empty production name acts like the localized name for all of them.
    const QList<qint64> everything = history().documentsInProjectSearchClauseSortBySortDirection(
        QString(), none, QStringLiteral("scene"), QStringLiteral("ASC"));
    EXPECT_EQ(everything.size(), 11);
    EXPECT_EQ(everything.count(log.master), 1);
    // Nine takes of "Feature" come first, so from index 9 on only the two of "It's Other" remain.
    EXPECT_EQ(everything.mid(9), (QList<qint64>{log.o2, log.o1}));

    const struct {
        const char* name;
        QString project;
        SearchClause clause;
        QString field, direction;
        QList<qint64> ids;
    } cases[] = {
        {"one production by take", "Feature", sceneSearch(QStringLiteral("12A")), "take", "DESC", {log.t4, log.t3}},
        {"by another take column", "Feature", slateSearch(QStringLiteral("103")), "cam", "DESC",
         {log.master, log.camB, log.camA}},
        {"shoot day of the search", "Feature",
         History::buildWhereClauseFromSlateRollSoundRollSceneTakeUnitShootDay({}, {}, "S03", {}, {}, {}, 3), "take",
         "ASC", {log.wildTrack, log.t4}},
        {"sound-roll list", "Feature",
         History::buildWhereClauseFromSlateRollSoundRollSceneTakeUnitShootDay({}, {}, "S02,S03", {}, {}, {},
                                                                              History::kNoShootDay),
         "take", "ASC", {log.wildTrack, log.t3, log.t4}},
        {"no production of that name", "Nothing", none, "take", "ASC", {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The order is part of the result here, so the ids are compared unsorted. An unknown name
        // gives an empty list, unlike the empty name, which means every production.
        EXPECT_EQ(history().documentsInProjectSearchClauseSortBySortDirection(row.project, row.clause, row.field,
                                                                              row.direction),
                  row.ids);
    }
    // Without a sort field one production's list has no order of its own.
    EXPECT_EQ(sorted(history().documentsInProjectSearchClauseSortBySortDirection(QStringLiteral("It's Other"), none,
                                                                                 QString(), QStringLiteral("ASC"))),
              (QList<qint64>{log.o1, log.o2}));
}

TEST_F(ScriptLogTest, PerProductionListsAndProductionNames)
{
    const SmallLog log = buildSmallLog();
    // No names still give one inner list, an empty one, so the outer list is not empty.
    EXPECT_EQ(history().shotsForProjectsInArraySearchClauseSortBySortDirection({}, SearchClause(), {}, {}),
              (QList<QList<qint64>>{{}}));
    // The outer list follows the order of the names passed in, not the alphabet. The unknown name
    // keeps its place with an empty list, so index i of the result belongs to name i.
    EXPECT_EQ(history().shotsForProjectsInArraySearchClauseSortBySortDirection(
                  {QStringLiteral("It's Other"), QStringLiteral("Nothing"), QStringLiteral("Feature")},
                  slateSearch(QStringLiteral("100")), QStringLiteral("take"), QStringLiteral("DESC")),
              (QList<QList<qint64>>{{log.o1}, {}, {log.t2, log.t1}}));

    const QString all = NSLocalizedString(kAll);
    // A title is returned when the production holds a matching take, which is why "It's Other"
    // drops out for O'Brien even when it is the production asked for.
    const struct {
        const char* name;
        QString project;
        SearchClause clause;
        QStringList titles;
    } cases[] = {
        {"every production", all, SearchClause(), {"Feature", "It's Other"}},
        {"scene in both", all, sceneSearch(QStringLiteral("12")), {"Feature", "It's Other"}},
        {"scene in one", all, sceneSearch(QStringLiteral("O'Brien")), {"Feature"}},
        {"one production", "It's Other", sceneSearch(QStringLiteral("%")), {"It's Other"}},
        {"one production without it", "It's Other", sceneSearch(QStringLiteral("O'Brien")), {}},
        {"no production of that name", "Nothing", SearchClause(), {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(history().titlesForProjectSearchClause(row.project, row.clause), row.titles);
    }
}

TEST_F(ScriptLogTest, CountsUnderASearch)
{
    buildSmallLog();
    addProject(QStringLiteral("Empty"));
    const QStringList feature{QStringLiteral("Feature")};
    const QStringList both{QStringLiteral("Feature"), QStringLiteral("It's Other")};
    // These counts work on camera rows, unlike the document lists, which give the master once.
    // Hence 9 + 1 = 10 for "Feature", and 12 with the two takes of "It's Other". Scene 12 matches
    // t1 to t4 and o1, so 5, of which t2 and t4 are circled. The quote matches a single take
    // without a circle, so 1 and 0.
    const struct {
        const char* name;
        QStringList projects;
        SearchClause clause;
        qint64 takes, circled;
    } cases[] = {
        // Nine takes; the master counts once per camera row.
        {"one production", feature, SearchClause(), 10, 2},
        {"two productions", both, SearchClause(), 12, 2},
        {"a production without takes", {QStringLiteral("Empty")}, SearchClause(), 0, 0},
        {"a search", both, sceneSearch(QStringLiteral("12")), 5, 2},
        {"a search for a circled set-up", feature, sceneSearch(QStringLiteral("12A")), 2, 1},
        {"a search finding nothing", both, sceneSearch(QStringLiteral("'")), 1, 0},
        {"no productions", {}, SearchClause(), 0, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(history().countShotsForProjectInArraySearchClause(row.projects, row.clause), row.takes);
        EXPECT_EQ(history().countCircledShotsForProjectInArraySearchClause(row.projects, row.clause), row.circled);
    }
}

TEST_F(ScriptLogTest, CircleMarksForASearchOrAList)
{
    const SmallLog log = buildSmallLog();
    // Reads the table directly instead of asking the gateway, so the marks are checked by a
    // separate route. The ids come in pk order, and the expected lists must be written in that
    // order too.
    const auto circledIDs = [this] {
        QList<qint64> ids;
        for (const QString& id : db.column(QStringLiteral("SELECT pk FROM shots WHERE circledTake = 1 ORDER BY pk")))
            ids << id.toLongLong();
        return ids;
    };
    // The starting point for the whole test: each later step builds on the marks left by the one
    // before.
    ASSERT_EQ(circledIDs(), (QList<qint64>{log.t2, log.t4}));

    // Scene 12 also occurs in "Feature", but t1 and t3 stay unmarked because the update is held to
    // the named production.
    history().circleTakesForProjectInArraySearchClause(true, {QStringLiteral("It's Other")},
                                                       sceneSearch(QStringLiteral("12")));
    EXPECT_EQ(circledIDs(), (QList<qint64>{log.t2, log.t4, log.o1}));
    // Clears t2 only. o1 has slate 100 as well and keeps its mark, being in the other production.
    history().circleTakesForProjectInArraySearchClause(false, {QStringLiteral("Feature")},
                                                       slateSearch(QStringLiteral("100")));
    EXPECT_EQ(circledIDs(), (QList<qint64>{log.t4, log.o1}));
    // A value that holds the alias text reaches the table unchanged.
    history().circleTakesForProjectInArraySearchClause(true, {QStringLiteral("It's Other")},
                                                       slateSearch(QStringLiteral("Bus.")));
    EXPECT_EQ(circledIDs(), (QList<qint64>{log.t4, log.o1, log.o2}));

    // Ids may be numbers or text in the same list. Marking adds to the circles already set and
    // does not replace them.
    history().circleTakesForIDsInArray(true, {log.t1, QString::number(log.t3)});
    EXPECT_EQ(circledIDs(), (QList<qint64>{log.t1, log.t3, log.t4, log.o1, log.o2}));
    // An empty list has to change nothing. If it cleared everything, t1, t3 and t4 would be
    // missing from the check after the next call.
    history().circleTakesForIDsInArray(false, {});
    history().circleTakesForIDsInArray(false, {log.o1, log.o2});
    EXPECT_EQ(circledIDs(), (QList<qint64>{log.t1, log.t3, log.t4}));
}

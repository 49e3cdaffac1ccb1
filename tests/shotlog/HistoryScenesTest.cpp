// The gateway's scene, script-page and set-up queries on the small log.

#include "HistoryQuerySupport.h"
#include "LocalizedStrings.h"
#include "ScopedZoneAndLocale.h"
#include "ScriptLogTestSupport.h"

#include <algorithm>

namespace {

// The pages of a set-up arrive as one comma list. Sorting the pieces lets a test compare which
// pages are in it without relying on their order.
QStringList sortedPieces(const QString& commaList)
{
    QStringList pieces = commaList.split(QLatin1Char(','));
    pieces.sort();
    return pieces;
}

} // namespace

// Empty elements vanish, but a piece that is no number becomes 0 and stays. "3, ,5,,x" therefore
// gives 3, 5, 0, and "7b" gives 7 because reading stops at the letter.
TEST(ShootDayListText, ReadsTrimmedIntegersAndDropsEmptyElements)
{
    const struct {
        const char* name;
        const char* text;
        QList<qint64> days;
    } cases[] = {
        {"blanks, empty and a letter", "3, ,5,,x", {3, 5, 0}},
        {"empty", "", {}},
        {"padded", " 12 ", {12}},
        {"negative and trailing letters", "-2,7b", {-2, 7}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HistoryQuerySupport::shootDaysFromListText(QString::fromUtf8(row.text)), row.days);
    }
}

// A set-up is identified by scene, prefix, shoot day and project together. Each case without a
// result changes one of the four while the others match logged takes.
TEST_F(ScriptLogTest, TakesOfASetUpByTakeNumber)
{
    const SmallLog log = buildSmallLog();
    const struct {
        const char* name;
        QString scene, prefix;
        qint64 day, project;
        QList<qint64> ids;
    } cases[] = {
        {"scene 12", "12", "", 3, log.feature, {log.t1, log.t2}},
        {"take 1 before take 10", "12A", "", 3, log.feature, {log.t3, log.t4}},
        {"NULL prefix as no prefix, quote in the scene", "O'Brien 5%_", "", 4, log.feature, {log.nullCells}},
        {"other production", "12", "", 3, log.other, {log.o1}},
        {"prefix", "7", "WT", 3, log.feature, {log.wildTrack}},
        {"wrong prefix", "7", "", 3, log.feature, {}},
        {"other day", "12", "", 4, log.feature, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // An empty prefix finds takes whose prefix is NULL but not those with a prefix: scene 7 is
        // found with WT and not without it.
        EXPECT_EQ(history().shotIDsForScenePrefixShootDayProjectID(row.scene, row.prefix, row.day, row.project),
                  row.ids);
    }
    // The page narrows the set-up further: of the two takes of 12A one is on page 6. Scene 12 has
    // takes that day but none on that page, so the next lookup is empty.
    EXPECT_EQ(history().shotIDsForScenePrefixScriptPageShootDayProjectID(QStringLiteral("12A"), QString(),
                                                                         QStringLiteral("6"), 3, log.feature),
              (QList<qint64>{log.t4}));
    EXPECT_TRUE(history()
                    .shotIDsForScenePrefixScriptPageShootDayProjectID(QStringLiteral("12"), QString(),
                                                                      QStringLiteral("6"), 3, log.feature)
                    .isEmpty());

    // Root and set-up are joined to the scene name, "12" and "A" to "12A". The root may not be
    // empty, though "" and "12A" would spell the same scene, and project id 0 finds nothing here.
    const struct {
        const char* name;
        QString root, setup;
        qint64 project, day;
        bool logged;
    } logged[] = {
        {"root 12 and set-up A is scene 12A", "12", "A", log.feature, 3, true},
        {"root alone", "12", "", log.feature, 3, true},
        {"set-up never shot", "12", "B", log.feature, 3, false},
        {"other day", "12", "A", log.feature, 4, false},
        {"no project", "12", "A", 0, 3, false},
        {"no scene root", "", "12A", log.feature, 3, false},
    };
    for (const auto& row : logged) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(history().hasLoggedShotsForScriptSceneSetupProjectIDShootDay(row.root, row.setup, row.project,
                                                                                row.day),
                  row.logged);
    }
}

// The newest take comes first, with its pk, a readable name and the circled flag. The production
// is given by name.
TEST_F(ScriptLogTest, RecentTakesOfAScene)
{
    // The expected names, such as "Scene 12, Take 2", are English, so the language must not depend
    // on the machine.
    ScopedZoneAndLocale english("UTC", QStringLiteral("en_US"));
    const SmallLog log = buildSmallLog();
    const QString feature = QStringLiteral("Feature");

    const QVariantList scene12 =
        history().recentTakesForSceneForProjectNamedCircledOnly(QStringLiteral("12"), feature, false);
    ASSERT_EQ(scene12.size(), 2);
    EXPECT_EQ(scene12[0].toMap().value(QStringLiteral("pk")).toLongLong(), log.t2);
    EXPECT_EQ(scene12[0].toMap().value(QStringLiteral("guiName")).toString(), QStringLiteral("Scene 12, Take 2"));
    EXPECT_EQ(scene12[0].toMap().value(QStringLiteral("circledTake")).toLongLong(), 1);
    EXPECT_EQ(scene12[1].toMap().value(QStringLiteral("pk")).toLongLong(), log.t1);

    // A NULL prefix leaves the name whole.
    const QVariantList quoted =
        history().recentTakesForSceneForProjectNamedCircledOnly(QStringLiteral("O'Brien 5%_"), feature, false);
    ASSERT_EQ(quoted.size(), 1);
    EXPECT_EQ(quoted[0].toMap().value(QStringLiteral("guiName")).toString(),
              QStringLiteral("Scene O'Brien 5%_, Take 1"));
    // The scene is looked up without its prefix, while the name in the result shows it: scene 7
    // with prefix WT reads "WT7".
    const QVariantList wildTrack =
        history().recentTakesForSceneForProjectNamedCircledOnly(QStringLiteral("7"), feature, false);
    ASSERT_EQ(wildTrack.size(), 1);
    EXPECT_EQ(wildTrack[0].toMap().value(QStringLiteral("guiName")).toString(), QStringLiteral("Scene WT7, Take 1"));

    const QVariantList circled =
        history().recentTakesForSceneForProjectNamedCircledOnly(QStringLiteral("12"), feature, true);
    ASSERT_EQ(circled.size(), 1);
    // The circled list carries the pk and nothing else. Comparing the whole map makes an added key
    // fail as well.
    EXPECT_EQ(circled[0].toMap(), (QVariantMap{{QStringLiteral("pk"), log.t2}}));

    // Without a scene: the ten newest takes of the production.
    for (int i = 0; i < 3; ++i)
        addTakeRow({log.feature, "30", "1", "", "30", "", 5, 3000.0 + i});
    // The three new takes are dated 3000 to 3002 and lead the list. The limit of ten cuts it off
    // at the third take of the small log, so the two older takes of scene 12 drop out.
    const QVariantList newest = history().recentTakesForSceneForProjectNamedCircledOnly(QString(), feature, false);
    ASSERT_EQ(newest.size(), 10);
    EXPECT_EQ(newest.first().toMap().value(QStringLiteral("guiName")).toString(), QStringLiteral("Scene 30, Take 1"));
    EXPECT_EQ(newest.last().toMap().value(QStringLiteral("pk")).toLongLong(), log.t3);
    EXPECT_EQ(history().recentTakesForSceneForProjectNamedCircledOnly(QString(), feature, true).size(), 2);

    // Neither an unknown nor an empty production name widens the search to the whole log; both
    // give nothing.
    EXPECT_TRUE(history().recentTakesForSceneForProjectNamedCircledOnly(QStringLiteral("12"), QStringLiteral("None"),
                                                                        false)
                    .isEmpty());
    EXPECT_TRUE(history().recentTakesForSceneForProjectNamedCircledOnly(QStringLiteral("12"), QString(), false).isEmpty());
}

// The production name does not limit these lists. Day 3 gives seven rows with "Feature" as well as
// with an empty name, and takes of the other production stand among them.
TEST_F(ScriptLogTest, RecentScenesOfAShootDayComeFromEveryProduction)
{
    const SmallLog log = buildSmallLog();
    const QVariantList rows =
        history().recentScenesAndTakesForProjectNamedShootDayLimit(QStringLiteral("Feature"), 3, 100);
    QList<qint64> order;
    for (const QVariant& id : history().recentShotIDsForProjectNamedShootDayLimit(QString(), 3, 100))
        order << id.toList().first().toLongLong();
    // Newest first over both productions: the other production's two takes fall between the second
    // and the first take of scene 12.
    EXPECT_EQ(order, (QList<qint64>{log.wildTrack, log.t4, log.t3, log.t2, log.o2, log.o1, log.t1}));
    ASSERT_EQ(rows.size(), 7);
    // A row is a list by position, with scene, take and prefix, so callers rely on the order of
    // its values.
    EXPECT_EQ(rows[0].toList(), (QVariantList{QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("WT")}));

    const QVariantList limited = history().recentShotIDsForProjectNamedShootDayLimit(QString(), 3, 2);
    ASSERT_EQ(limited.size(), 2);
    // Here the pk comes first, then scene, take and prefix, and last the scene root: "12" for
    // scene "12A". Limit 2 keeps the wild track and this take.
    EXPECT_EQ(limited[1].toList(), (QVariantList{log.t4, QStringLiteral("12A"), QStringLiteral("10"), QString(),
                                                 QStringLiteral("12")}));
}

// The prefix argument has no effect: a value that no take carries still brings back both scenes of
// root 12.
TEST_F(ScriptLogTest, SetUpsOfASceneRoot)
{
    const SmallLog log = buildSmallLog();
    QStringList fullScenes;
    for (const QVariant& row : history().uniqueScenesForScriptScenePrefixShootDayProjectID(QStringLiteral("12"),
                                                                                             QStringLiteral("ignored"),
                                                                                             3, log.feature))
        fullScenes << row.toMap().value(QStringLiteral("fullScene")).toString();
    EXPECT_EQ(fullScenes, (QStringList{QStringLiteral("12"), QStringLiteral("12A")}));
}

TEST_F(ScriptLogTest, ShootDayMomentsSkipScenesLeftOutOfTheReport)
{
    const SmallLog log = buildSmallLog();
    // Without the companion's scene table there is no such take.
    EXPECT_EQ(history().createdDoubleForShotAfterCreateDoubleShootDayProjectID(1000, 3, log.feature), 0);

    // From here on the lookup has scenes to join. The takes exist before as well, but without the
    // scene table the answer is 0.
    createScriptTables();
    // Scene root 12 is kept and the wild track's scene is marked as omitted. The takes of 12A are
    // covered by the row for root 12, so no row of their own is needed.
    db.exec(QStringLiteral("INSERT INTO script_scenes (project_id, shootDay, sceneRoot, prefix, omitFromProgReport) "
                           "VALUES (%1, 3, '12', NULL, 0), (%1, 3, '7', 'WT', 1)")
                .arg(log.feature));
    // The next moment must be strictly later than the one given, or stepping from take to take
    // would stay on the same one: from 1100 it goes to 1200.
    const struct {
        const char* name;
        double after;
        double next;
    } cases[] = {
        {"the next take", 1000, 1100},
        {"a take exactly at the moment is not after it", 1100, 1200},
        {"just before a take", 1099.999, 1100},
        {"the wild track's scene is left out", 1300, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(history().createdDoubleForShotAfterCreateDoubleShootDayProjectID(row.after, 3, log.feature), row.next);
    }

    // Opens the take that follows the given moment by the same rule. After 1100 that is the first
    // take of 12A.
    history().openShotForShootDayAfterCreateDateProjectID(3, 1100, log.feature);
    EXPECT_EQ(history().pk(), log.t3);
    history().openShotForShootDayAfterCreateDateProjectID(3, 1300, log.feature);
    // When no take follows, the record ends up with pk 0 and does not keep the take opened before,
    // so callers can tell by the pk.
    EXPECT_EQ(history().pk(), 0);

    // The last moment of a day does count the omitted scene: 1400 is the wild track, which the
    // search for the next take skipped.
    EXPECT_EQ(history().createdDoubleForLastShotOnShootDayProjectID(3, log.feature), 1400);
    EXPECT_EQ(history().createdDoubleForLastShotOnShootDayProjectID(9, log.feature), 0);
}

// Days arrive as comma text in these queries. Some of the page lists include takes without a page,
// others leave them out.
TEST_F(ScriptLogTest, ScriptPagesOfAProductionAndItsDays)
{
    const SmallLog log = buildSmallLog();
    const QString feature = QStringLiteral("Feature");
    // A NULL page and an empty one are one page: none.
    EXPECT_EQ(history().uniqueScriptPagesInProject(feature),
              (QStringList{QString(), QStringLiteral("5"), QStringLiteral("5A"), QStringLiteral("6")}));
    // The blank element is dropped and the letter reads as day 0, which adds no page. Day 3 alone
    // yields the whole list.
    EXPECT_EQ(history().uniqueScriptPagesForShootDaysStrInProject(QStringLiteral("3, ,x"), feature),
              (QStringList{QString(), QStringLiteral("5"), QStringLiteral("5A"), QStringLiteral("6")}));
    // A list without a usable day gives no pages; it does not mean every day.
    EXPECT_TRUE(history().uniqueScriptPagesForShootDaysStrInProject(QStringLiteral(" , "), feature).isEmpty());
    EXPECT_EQ(history().uniqueShootDaysForScriptPageStrInProject(QStringLiteral("5"), feature), (QList<qint64>{3}));
    EXPECT_EQ(history().uniqueShootDaysForScriptPageStrInProject(QStringLiteral("5"), QStringLiteral("It's Other")),
              (QList<qint64>{3}));

    // Takes without a page are left out here, so three rows remain where the plain list has four
    // entries.
    const QVariantList counts = history().scriptPagesWithCountsForShootDaysStrInProject(QStringLiteral("3,4"), feature);
    ASSERT_EQ(counts.size(), 3);
    const auto pageRow = [](const QString& page, qint64 setups, qint64 takes) {
        return QVariantMap{{QStringLiteral("page"), page},
                           {QStringLiteral("setupCount"), setups},
                           {QStringLiteral("takeCount"), takes}};
    };
    // Page 5 has both takes of scene 12, which form one set-up. The two takes of 12A are split
    // over 5A and 6, so that set-up is counted once on each page.
    EXPECT_EQ(counts[0].toMap(), pageRow(QStringLiteral("5"), 1, 2));
    EXPECT_EQ(counts[1].toMap(), pageRow(QStringLiteral("5A"), 1, 1));
    EXPECT_EQ(counts[2].toMap(), pageRow(QStringLiteral("6"), 1, 1));

    // 12A was logged on pages 5A and 6.
    for (const QString& days : {QString(), QStringLiteral("3"), QStringLiteral("2, 3")}) {
        SCOPED_TRACE(days.toStdString());
        // An empty day text selects the query over the whole project, the other two the query by
        // days. All three must agree, because day 3 holds the split and adding day 2 changes
        // nothing.
        const QVariantList split = days.isEmpty()
            ? history().pageAssignmentInconsistenciesForProjectID(log.feature)
            : history().pageAssignmentInconsistenciesForProjectIDShootDaysStr(log.feature, days);
        // A set-up is reported when its takes lie on more than one page. Scene 12 has two takes on
        // page 5 and does not appear.
        ASSERT_EQ(split.size(), 1);
        const QVariantMap row = split.first().toMap();
        EXPECT_EQ(row.value(QStringLiteral("setup")).toString(), QStringLiteral("12A"));
        EXPECT_EQ(sortedPieces(row.value(QStringLiteral("pages")).toString()),
                  (QStringList{QStringLiteral("5A"), QStringLiteral("6")}));
        EXPECT_EQ(row.value(QStringLiteral("pageCount")).toLongLong(), 2);
        EXPECT_EQ(row.value(QStringLiteral("takeCount")).toLongLong(), 2);
    }
    EXPECT_TRUE(history().pageAssignmentInconsistenciesForProjectIDShootDaysStr(log.feature, QStringLiteral("4")).isEmpty());
    EXPECT_TRUE(history().pageAssignmentInconsistenciesForProjectID(log.other).isEmpty());
}

// The established page is the one with the most takes of the scene; on a tie the page with the
// newest take wins.
TEST_F(ScriptLogTest, EstablishedPageAndSettingAPage)
{
    const qint64 project = addProject(QStringLiteral("Pages"));
    const qint64 other = addProject(QStringLiteral("Elsewhere"));
    // Pages A and B have two takes each; B has the newest take.
    addTakeRow({project, "30'x", "1", "", "30", "A", 1, 100});
    addTakeRow({project, "30'x", "2", "", "30", "A", 1, 200});
    addTakeRow({project, "30'x", "3", "", "30", "B", 1, 150});
    addTakeRow({project, "30'x", "4", "", "30", "B", 1, 300});
    // A take of the same scene in another project, on page A and newer than the rest. If it
    // counted, A would lead with three takes to two and B could not win below.
    const qint64 elsewhere = addTakeRow({other, "30'x", "1", "", "30", "A", 1, 400});
    EXPECT_EQ(history().establishedScriptPageForScenePrefixProjectID(QStringLiteral("30'x"), QString(), project),
              QStringLiteral("B"));
    // The oldest take of all gives page A three takes against two. The number decides before the
    // date, so A wins although B still has the newest take.
    addTakeRow({project, "30'x", "5", "", "30", "A", 1, 50});
    EXPECT_EQ(history().establishedScriptPageForScenePrefixProjectID(QStringLiteral("30'x"), QString(), project),
              QStringLiteral("A"));
    EXPECT_EQ(history().establishedScriptPageForScenePrefixProjectID(QStringLiteral("31"), QString(), project), QString());

    // The new page comes first, then the scene. It replaces both pages on all five takes of the
    // project, and the quotes in page and scene check that they are passed as data.
    history().setScriptPageForScenePrefixProjectID(QStringLiteral("9'b"), QStringLiteral("30'x"), QString(), project);
    EXPECT_EQ(history().uniqueScriptPagesInProject(QStringLiteral("Pages")), (QStringList{QStringLiteral("9'b")}));
    // The other project has the same scene and prefix and must keep its page.
    EXPECT_EQ(db.value(QStringLiteral("SELECT scriptPageStr FROM shots WHERE pk = %1").arg(elsewhere)),
              QStringLiteral("A"));
}

// The older set-up count goes by cameras: a set-up counts once per distinct camera, and once if it
// has no camera rows.
TEST_F(ScriptLogTest, WildTrackAndSetUpCounts)
{
    const SmallLog log = buildSmallLog();
    const QString feature = QStringLiteral("Feature");
    // 12A shot with cameras A, B and C; 12 with camera A; the wild track without rows.
    addCameraRow(log.feature, log.t3, 3, "A");
    addCameraRow(log.feature, log.t3, 3, "B");
    // The cameras of 12A are spread over two takes and A appears on both. Counted per set-up that
    // makes three, not four.
    addCameraRow(log.feature, log.t4, 3, "C");
    addCameraRow(log.feature, log.t4, 3, "A");
    // With the flag set, the days before the given one count and the day itself does not: before
    // day 4 takes in day 3, before day 3 finds nothing. Without it the given day alone counts. The
    // sums are split by set-up, so day 3 is scene 12 with 1, 12A with 3 and the wild track with 1.
    const struct {
        const char* name;
        bool before;
        qint64 day;
        qint64 wildTracks, deprecatedSetups;
    } cases[] = {
        {"on day 3", false, 3, 1, 1 + 3 + 1},
        {"before day 4", true, 4, 1, 1 + 3 + 1},
        {"before day 3", true, 3, 0, 0},
        // The quoted scene without rows and the master with cameras A and B.
        {"on day 4", false, 4, 0, 1 + 2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(history().countWildTracksPriorToShootDayInProject(row.before, row.day, feature), row.wildTracks);
        EXPECT_EQ(history().deprecatedCountSetupsPriorToShootDayInProject(row.before, row.day, feature),
                  row.deprecatedSetups);
        // The count without "deprecated" in its name answers 0 in all four cases, although the
        // same takes and camera rows bring the other one up to 5. The two cannot stand in for each
        // other.
        EXPECT_EQ(history().countSetupsPriorToShootDayInProject(row.before, row.day, feature), 0);
    }
}

// Before a shared-project merge: match scores and candidates, the incoming
// productions, the pre-checks, and the preparation of the shared data file
// (folds, shoot-day scales, breakdown scenes the local project has).

#include "WorkspacesTestSupport.h"

#include "DatabaseFixtures.h"
#include "LogCapture.h"

namespace {

// Sets up a local main database and a handmade shared data file, runs one preparation step of the
// merge at a time, and reads the outcome from both sides. Scoring, tokens and candidates only
// answer questions, while the scale, fold and breakdown steps rewrite the file itself. Those three
// run with the file attached under the alias AttachedDB, and the tests detach it before reading it
// back. Rows of the two sides are tied together by project_uuid and shot_uuid, since their pk
// numbers are unrelated. Main database and file outlive a single case of a table, so loops that
// refill them clear them first.
const QString kSharedData = QStringLiteral("sharedData.sql");

// Main database rows are set with exec() and read with mainValues(); the file is written with
// writeSharedData() and read with sharedValues(). SetUp leaves no file behind, so a test that
// calls a step needing one has to write it first.
class SharedProjectMatchingTest : public WorkspacesTestBase
{
protected:
    void SetUp() override
    {
        WorkspacesTestBase::SetUp();
        // A test that wants one of these tables in the main database creates it itself, so its
        // columns and rows are known. IF EXISTS lets the drop pass when the table was never there.
        for (const char* table : {"script_scenes", "script_breakdown_scenes", "script_breakdown_elements",
                                  "script_breakdown_shootdays"})
            exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
        // writeSharedData() uses plain CREATE TABLE statements, which would fail on a file that
        // already holds these tables.
        QFile::remove(sharedPath());
        m_workspaces = makeWorkspaces();
    }

    QStringList sharedValues(const QString& sql) { return valuesInFile(sharedPath(), sql); }

    static QString sharedPath() { return VellDAO::defaultPathForDatabase(kSharedData); }

    // A shared data file made by SQL: projects, takes, and whatever else a test adds.
    static void writeSharedData(const QByteArray& sql)
    {
        // Holds just the columns the steps under test work with. The breakdown tables are not
        // among them; a test that needs those adds its own CREATE TABLE to the SQL it passes in.
        // Keys count up as rows go in, so ORDER BY pk gives back the order of insertion.
        const QByteArray tables =
            "CREATE TABLE projects (pk integer PRIMARY KEY AUTOINCREMENT, production varchar(63), episode varchar(63), "
            "project_uuid varchar(37), project_name varchar(63), pdfScriptName varchar(63), shootDayScale integer);"
            "CREATE TABLE shots (pk integer PRIMARY KEY AUTOINCREMENT, project_id integer, project_uuid varchar(37), "
            "shot_uuid varchar(37), shootDay integer, scriptPageStr varchar(7), scriptPageNumber integer, "
            "scriptPageID varchar(37), dateCreated double);"
            "CREATE TABLE script_scenes (pk integer PRIMARY KEY AUTOINCREMENT, project_id integer, project_uuid "
            "varchar(37), shootDay integer, sceneRoot varchar(7), prefix varchar(7));"
            "CREATE TABLE workspace (pk integer PRIMARY KEY AUTOINCREMENT, uuid varchar(37), creatorName varchar(63));";
        // The tables go first, so the caller's INSERT statements find them. The joined byte array
        // lives until the call returns, which keeps the constData() pointer valid.
        DatabaseFixtures::makeDatabase(sharedPath(), (tables + sql).constData());
    }

    // One object serves the whole test, so a resolution map set on it stays in force until the
    // next setMatchResolutionMap() call.
    std::unique_ptr<Workspaces> m_workspaces;
};

// Equal words alone give 50, and an equal episode number on top gives 100. Two different episode
// numbers give 0, even with equal words and the same script file. An equal script file under
// different names gives 30, whatever the case of its letters. With "Big Show Live" against "Big
// Show", two of three words agree, and 50 * 2 / 3 rounded down is the expected 33.
TEST_F(SharedProjectMatchingTest, ScoresCompareWordsEpisodesAndScripts)
{
    const struct {
        const char* production;
        const char* episode;
        const char* pdf;
        const char* otherProduction;
        const char* otherPdf;
        int score;
    } cases[] = {
        {"Big Show Ep 12", "", "", "Big Show Episode 12", "", 100},
        {"Big Show Ep 12", "", "", "Big Show #12", "", 100},
        {"Big Show", "Ep 12", "", "Big Show Episode 12", "", 100},
        {"Big Show Ep 12", "", "", "Big Show Ep 13", "", 0},
        {"Big Show Ep 12", "", "script.pdf", "Big Show Ep 13", "script.pdf", 0},
        {"Morning Shoot 10:30 am", "", "", "Morning Shoot", "", 50},
        {"Sleepy Hollow", "", "", "Sleepy Hollow", "", 50},
        {"Harbour Lights", "", "Draft.PDF", "Night Market", "draft.pdf", 30},
        {"Big Show Live", "", "", "Big Show", "", 33},
        {"Harbour Lights", "", "", "Night Market", "", 0},
        {"Episode 105", "", "", "Ep 105", "", 50},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.production) + " / " + row.otherProduction);
        // The fifth argument, the other side's episode, is empty in each case, so an episode
        // number on that side has to be found in the production name. On the first side it may
        // come from either: "Big Show" with "Ep 12" scores like "Big Show Ep 12".
        EXPECT_EQ(Workspaces::cv_matchScoreForProductionEpisodePdfVsProductionEpisodePdf(
                      QLatin1String(row.production), QLatin1String(row.episode), QLatin1String(row.pdf),
                      QLatin1String(row.otherProduction), QString(), QLatin1String(row.otherPdf)),
                  row.score);
    }
}

// The episode token comes from the episode text ("Episode 7" gives 7) or from the name ("ep#12"
// gives 12, a closing 2024 gives 2024). The core words are lower case and lack the token, clock
// times and the word "the", while "at" stays. "Call 10:305" yields no token, yet its digits are
// not a core word either.
TEST_F(SharedProjectMatchingTest, TokensLeaveOutTimesMarksAndEpisodeWords)
{
    const struct {
        const char* production;
        const char* episode;
        const char* token;
        QStringList core;
    } cases[] = {
        {"Sleepy Hollow", "", "", {"sle", "hollow"}},
        {"The Big Show at 10:30 p.m.", "", "", {"big", "show", "at"}},
        {"Finale ep#12", "", "12", {"finale"}},
        {"Shoot 2024", "", "2024", {"shoot"}},
        {"Call 10:305", "", "", {"call"}},
        {"Night", "Episode 7", "7", {"night"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.production);
        // The token has to be worked out first, because the core words depend on it: "Shoot 2024"
        // with the token 2024 leaves just "shoot".
        const QString token = Workspaces::cv_episodeTokenForProductionEpisode(QLatin1String(row.production),
                                                                             QLatin1String(row.episode));
        EXPECT_EQ(token, QLatin1String(row.token));
        EXPECT_EQ(Workspaces::cv_coreTokensForProductionEpisodeToken(QLatin1String(row.production), token), row.core);
    }
    // A pattern with an unclosed group is not a valid regular expression. The text must then come
    // back unchanged, not emptied or replaced.
    EXPECT_EQ(Workspaces::cv_replaceRegexInWith(QStringLiteral("(unclosed"), QStringLiteral("text"), QStringLiteral("x")),
              QStringLiteral("text"));
}

// Sets identifier and name only. Episode and script name keep their defaults, so the candidates
// below are found by identifier or by name.
IncomingSharedProject incoming(const char* uuid, const char* production)
{
    IncomingSharedProject project;
    project.project_uuid = QLatin1String(uuid);
    project.production = QLatin1String(production);
    return project;
}

// For one incoming production, which local projects are offered, best first.
TEST_F(SharedProjectMatchingTest, CandidatesForEachSituation)
{
    // Four local projects that share words on purpose. For the incoming "Big Show Episode 12", U-2
    // has the same words and episode (100), U-1 the same words and no episode (50), and U-4 is
    // episode 13, scores 0 and must not be offered.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO projects (production, project_uuid) VALUES ('Big Show', 'U-1'), "
                                    "('Big Show Ep 12', 'U-2'), ('Cooking Hour', 'U-3'), ('Big Show Ep 13', 'U-4')")));
    // These takes have a project_uuid but no project_id, so the take count and last date checked
    // at the end can only be found through the identifier. The dates differ to show that the later
    // one is reported.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO shots (project_uuid, shot_uuid, dateCreated) VALUES "
                                    "('U-3', 'S-1', 1700000000), ('U-3', 'S-2', 1700000500)")));
    const struct {
        const char* name;
        // Inside this struct the member has the same name as the helper function; the initialisers
        // further down call the function.
        IncomingSharedProject incoming;
        QStringList candidates; // "uuid:score" plus "!" for the same identifier
    } cases[] = {
        {"same identifier", incoming("U-3", "Something Else"), {"U-3:100!"}},
        {"same name, other identifier", incoming("X", "Cooking Hour"), {"U-3:50"}},
        {"no match", incoming("X", "Weather Report"), {}},
        {"two candidates", incoming("X", "Big Show Episode 12"), {"U-2:100", "U-1:50"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each candidate becomes one string, such as "U-3:100!", so a single comparison checks
        // which projects are offered, their order, their scores and the identifier flag.
        QStringList answered;
        for (const SharedProjectMatchCandidate& candidate : m_workspaces->matchCandidatesForIncomingProject(row.incoming))
            answered << candidate.project_uuid + QLatin1Char(':') + QString::number(candidate.score)
                    + (candidate.isExactUUID ? QStringLiteral("!") : QString());
        EXPECT_EQ(answered, row.candidates);
    }
    // The empty name leaves the identifier as the only way to match. value(0) returns a default
    // candidate if the list is empty, so a miss shows up as failed expectations and not as an
    // access out of range.
    const SharedProjectMatchCandidate cooking =
        m_workspaces->matchCandidatesForIncomingProject(incoming("U-3", "")).value(0);
    EXPECT_EQ(cooking.shotCount, 2);
    EXPECT_DOUBLE_EQ(cooking.lastShotDate, 1700000500);
}

// Goes from reading the file's metadata through the page check to the refresh of existing takes,
// all on the same three takes, so the later expectations build on what the earlier refresh left.
TEST_F(SharedProjectMatchingTest, IncomingProductionsAndThePagePreCheck)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO projects (production, project_uuid) VALUES ('Big Show', 'U-1')")));
    // One take for each situation: S-1 has a page that differs from the sender's, S-2 has the same
    // page on both sides, and S-3 has no page yet.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO shots (project_uuid, shot_uuid, scriptPageStr, scriptPageNumber) VALUES "
                                    "('U-1', 'S-1', '12A', 12), ('U-1', 'S-2', '14', 14), ('U-1', 'S-3', '', 0)")));
    // "Another" is inserted second but expected first, which shows that the list is sorted by name
    // and not by pk. Its NULL script name must read as empty text. The creator name has blanks
    // before it and a line break after it, to be trimmed.
    writeSharedData("INSERT INTO projects (production, episode, project_uuid, pdfScriptName) VALUES "
                    "('Big Show', NULL, 'U-1', 'big.pdf'), ('Another', 'Ep 2', 'U-9', NULL);"
                    "INSERT INTO shots (project_uuid, shot_uuid, scriptPageStr, scriptPageNumber, scriptPageID) VALUES "
                    "('U-1', 'S-1', '12B', 13, 'PG-13'), ('U-1', 'S-2', '14', 14, ''), ('U-1', 'S-3', '9', 9, ''),"
                    "('U-9', 'S-9', '', 0, '');"
                    "INSERT INTO script_scenes (project_uuid, shootDay, sceneRoot) VALUES ('U-1', 1, '12'), ('U-1', 1, '14');"
                    "INSERT INTO workspace (uuid, creatorName) VALUES ('ws-cv-x', '  Bo O''Hara\n');");

    const QList<IncomingSharedProject> incoming = m_workspaces->incomingSharedProjectsMetadata();
    ASSERT_EQ(incoming.size(), 2);
    EXPECT_EQ(incoming.at(0).production, QStringLiteral("Another"));
    EXPECT_EQ(incoming.at(0).episode, QStringLiteral("Ep 2"));
    EXPECT_EQ(incoming.at(0).pdfScriptName, QString());
    // Scenes and takes are counted per production: the file holds four takes in all, and three of
    // them belong to U-1.
    EXPECT_EQ(incoming.at(1).sceneCount, 2);
    EXPECT_EQ(incoming.at(1).shotCount, 3);

    // Only a take with a page on both sides, and a different one.
    const SharedPagesPreCheck check = m_workspaces->cv_takesWithDifferentPagesForSharedProjects({QStringLiteral("Big Show")});
    // S-1 is 12A here and 12B in the file, so it counts. S-2 is 14 on both sides and S-3 has no
    // local page, so neither does.
    EXPECT_EQ(check.count, 1);
    EXPECT_EQ(check.sender, QStringLiteral("Bo O'Hara"));

    // The merge takes the sender's page only when asked to, and only once.
    // An empty local page is filled from the sender's text either way.
    const QString pages = QStringLiteral("SELECT scriptPageStr || ':' || scriptPageNumber || ':' || IFNULL(scriptPageID, '') "
                                         "FROM shots ORDER BY shot_uuid");
    // The sender's pages have not been asked for yet, so S-1 keeps 12A and 12. Its missing page
    // identifier is still filled with PG-13. For S-3 the text 9 comes over, while the local page
    // number 0 stays 0.
    m_workspaces->cv_mergeRefreshExistingShotsForProjectUUIDs({QStringLiteral("U-1")});
    EXPECT_EQ(mainValues(pages), (QStringList{"12A:12:PG-13", "14:14:", "9:0:"}));
    // The switch is static and so belongs to all Workspaces objects, not to this one. The refresh
    // that uses it turns it off again, so a later merge does not take over the sender's pages
    // unasked.
    Workspaces::cv_setMergeUsesSenderPages(true);
    m_workspaces->cv_mergeRefreshExistingShotsForProjectUUIDs({QStringLiteral("U-1")});
    EXPECT_FALSE(Workspaces::mergeUsesSenderPages());
    // Only S-1 changes in the second run, to 12B and 13. S-3 got its text in the first run, and
    // its number is still 0.
    EXPECT_EQ(mainValues(pages), (QStringList{"12B:13:PG-13", "14:14:", "9:0:"}));
}

// The shoot days of an incoming production come to the local project's
// scale, or the local project switches to a decimal scale when the
// incoming days are not whole.
TEST_F(SharedProjectMatchingTest, ShootDayScalesAreAligned)
{
    // A scale of 10 stores a day times ten: 20 is day 2 and 35 is day 3.5. Scales 0 and 1 both
    // stand for whole days. The days 10, 20 and 30 can go down to 1, 2 and 3 without loss, but 35
    // cannot, so there the local project has to move up to scale 10. From scale 10 to 100, 15
    // becomes 150.
    const struct {
        const char* name;
        int localScale;
        int incomingScale;
        QStringList incomingDays;
        // Names of the local projects that must change scale. A list that is not empty also tells
        // the loop to expect the local take day multiplied.
        QStringList localNeedingSwitch;
        QStringList incomingAfter; // take days in the file
        const char* incomingScaleAfter;
        QStringList localAfter; // local take days
    } cases[] = {
        {"decimal days that are not whole", 0, 10, {"10", "20", "35"}, {"Show"}, {"10", "20", "35"}, "10", {"20"}},
        {"whole days stored at scale 10", 0, 10, {"10", "20", "30"}, {}, {"1", "2", "3"}, "1", {"2"}},
        {"local scale 10, incoming whole", 10, 0, {"1", "2"}, {}, {"10", "20"}, "10", {"2"}},
        {"both whole", 0, 0, {"1", "2"}, {}, {"1", "2"}, "0", {"2"}},
        {"scales 10 and 100", 100, 10, {"15"}, {}, {"150"}, "100", {"2"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // SetUp runs once for the whole table of cases, so the rows of the previous case are still
        // there. The project is inserted with the fixed pk 1, which would clash with the old row.
        exec(QStringLiteral("DELETE FROM projects"));
        exec(QStringLiteral("DELETE FROM shots"));
        QFile::remove(sharedPath());
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO projects (pk, production, project_uuid, shootDayScale) VALUES "
                                        "(1, 'Show', 'U-1', %1)").arg(row.localScale)));
        // The local take has the stored value 2 in each case, so any rescaling of the local side
        // is visible.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO shots (project_id, project_uuid, shot_uuid, shootDay) VALUES "
                                        "(1, 'U-1', 'S-L', 2)")));
        QByteArray sql = QStringLiteral("INSERT INTO projects (production, project_uuid, shootDayScale) VALUES "
                                        "('Show', 'U-1', %1);").arg(row.incomingScale).toUtf8();
        // arg() fills both %1 marks with the day, so each take gets an identifier of its own, such
        // as S-35 with shoot day 35.
        for (const QString& day : row.incomingDays)
            sql += QStringLiteral("INSERT INTO shots (project_uuid, shot_uuid, shootDay) VALUES ('U-1', 'S-%1', %1);")
                       .arg(day)
                       .toUtf8();
        writeSharedData(sql);

        // Asked before the alignment, while both sides still have the scales of the case; the
        // alignment rewrites them.
        EXPECT_EQ(m_workspaces->cv_localProjectNamesNeedingDecimalSwitchForSharedProjects({QStringLiteral("Show")}),
                  row.localNeedingSwitch);
        ASSERT_TRUE(m_workspaces->attachDatabaseWithFilename(kSharedData));
        // Rewrites the days in the attached file and, where a switch is needed, the local
        // project's days as well.
        m_workspaces->cv_alignIncomingShootDayScalesInAttachedSharedDBForProjectNames({QStringLiteral("Show")});
        m_workspaces->detachExternalDatabaseAlias(QStringLiteral("AttachedDB"));

        EXPECT_EQ(sharedValues(QStringLiteral("SELECT shootDay FROM shots ORDER BY pk")), row.incomingAfter);
        EXPECT_EQ(sharedValues(QStringLiteral("SELECT IFNULL(shootDayScale, 0) FROM projects")),
                  QStringList{QLatin1String(row.incomingScaleAfter)});
        // With a switch to scale 10, local day 2 must be stored as 2 * 10 = 20.
        const bool switched = !row.localNeedingSwitch.isEmpty();
        EXPECT_EQ(mainValues(QStringLiteral("SELECT shootDay FROM shots")),
                  switched ? QStringList{"20"} : row.localAfter);
    }
}

// Going from whole days to scale 10 turns 2 into 20. For 4000 the product 40000 is cut to 32765,
// one below 32766, so a capped day cannot be taken for that marker value, which itself passes
// through unscaled.
TEST_F(SharedProjectMatchingTest, BreakdownDaysAreCappedAndMarkersKept)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO projects (production, project_uuid, shootDayScale) VALUES ('Show', 'U-1', 10)")));
    // The file's project has no shootDayScale, and that NULL has to be treated as whole days for
    // the factor of ten to apply.
    writeSharedData("INSERT INTO projects (production, project_uuid) VALUES ('Show', 'U-1');"
                    "CREATE TABLE script_breakdown_shootdays (pk integer PRIMARY KEY AUTOINCREMENT, project_id integer, "
                    "project_uuid varchar(37), scene_uuid varchar(37), shootDay integer);"
                    "INSERT INTO script_breakdown_shootdays (project_uuid, shootDay) VALUES ('U-1', 2), ('U-1', 4000), "
                    "('U-1', 32766);");
    ASSERT_TRUE(m_workspaces->attachDatabaseWithFilename(kSharedData));
    m_workspaces->cv_alignIncomingShootDayScalesInAttachedSharedDBForProjectNames({QStringLiteral("Show")});
    m_workspaces->detachExternalDatabaseAlias(QStringLiteral("AttachedDB"));
    EXPECT_EQ(sharedValues(QStringLiteral("SELECT shootDay FROM script_breakdown_shootdays ORDER BY pk")),
              (QStringList{"20", "32765", "32766"}));
}

// A fold rewrites the folded production's rows to the local identifier;
// other answers change nothing.
TEST_F(SharedProjectMatchingTest, MatchResolutionsFoldOnlyIntoLocalProjects)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO projects (production, project_uuid) VALUES ('Local Show', 'U-LOCAL')")));
    const struct {
        const char* name;
        // Maps the production name in the file to the answer for it: the identifier of a local
        // project to fold into, or "new" to import it on its own.
        QMap<QString, QString> map;
        // In sorted order, as the query returns them. U-LOCAL comes before U-OTHER, so the first
        // entry tells the checks below whether the case expects a fold.
        QStringList uuidsAfter; // of the file's takes
    } cases[] = {
        {"fold into the local project", {{QStringLiteral("Their Show"), QStringLiteral("U-LOCAL")}}, {"U-LOCAL", "U-OTHER"}},
        {"import as new", {{QStringLiteral("Their Show"), QStringLiteral("new")}}, {"U-OTHER", "U-THEIRS"}},
        {"production not in the file", {{QStringLiteral("Nobody"), QStringLiteral("U-LOCAL")}}, {"U-OTHER", "U-THEIRS"}},
        {"no such local project", {{QStringLiteral("Their Show"), QStringLiteral("U-GONE")}}, {"U-OTHER", "U-THEIRS"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QFile::remove(sharedPath());
        writeSharedData("INSERT INTO projects (production, project_uuid) VALUES ('Their Show', 'U-THEIRS'), ('Other', 'U-OTHER');"
                        "INSERT INTO shots (project_uuid, shot_uuid) VALUES ('U-THEIRS', 'S-1'), ('U-OTHER', 'S-2');"
                        "INSERT INTO script_scenes (project_uuid, shootDay, sceneRoot) VALUES ('U-THEIRS', 1, '1');");
        // The map has to be set before the resolutions are applied, and it replaces the one from
        // the previous case.
        m_workspaces->setMatchResolutionMap(row.map);
        ASSERT_TRUE(m_workspaces->attachDatabaseWithFilename(kSharedData));
        m_workspaces->cv_applyMatchResolutionsInAttachedSharedDB();
        m_workspaces->detachExternalDatabaseAlias(QStringLiteral("AttachedDB"));
        EXPECT_EQ(sharedValues(QStringLiteral("SELECT project_uuid FROM shots ORDER BY project_uuid")), row.uuidsAfter);
        // Scene rows must move together with the takes; otherwise the file would hold takes under
        // U-LOCAL and their scenes under U-THEIRS.
        EXPECT_EQ(sharedValues(QStringLiteral("SELECT project_uuid FROM script_scenes")), QStringList{row.uuidsAfter.first() == QLatin1String("U-LOCAL") ? "U-LOCAL" : "U-THEIRS"});

        // The merge drops the folded production's own project row, so the local row stays as it is.
        m_workspaces->cv_dropFoldedIncomingProjectsRowsForMerge();
        // The production that was not folded keeps its project row, since the import still needs
        // it to create the project.
        EXPECT_EQ(sharedValues(QStringLiteral("SELECT COUNT(*) FROM projects WHERE production = 'Their Show'")),
                  QStringList{row.uuidsAfter.first() == QLatin1String("U-LOCAL") ? "0" : "1"});
    }
}

// An incoming scene is a duplicate when scene and act equal those of a local scene but its
// identifier differs. SC-A2 is scene 12 of act 2 like SC-LOCAL and goes, SC-A3 is in act 3 and
// stays, and SC-LOCAL stays because it is the same scene on both sides.
TEST_F(SharedProjectMatchingTest, BreakdownScenesTheLocalProjectHasAreDropped)
{
    const QByteArray tables = "CREATE TABLE script_breakdown_scenes (pk integer PRIMARY KEY AUTOINCREMENT, project_id "
                              "integer, project_uuid varchar(37), scene_uuid varchar(37), scene varchar(7), act varchar(7));"
                              "CREATE TABLE script_breakdown_elements (pk integer PRIMARY KEY AUTOINCREMENT, project_uuid "
                              "varchar(37), scene_uuid varchar(37), element text);"
                              "CREATE TABLE script_breakdown_shootdays (pk integer PRIMARY KEY AUTOINCREMENT, project_uuid "
                              "varchar(37), scene_uuid varchar(37), shootDay integer);";
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO projects (pk, production, project_uuid) VALUES (1, 'Show', 'U-1')")));
    // The statements run one at a time on the main database. Cutting at semicolons works because
    // none occurs inside a statement, and SkipEmptyParts drops the empty piece after the last one.
    for (const QString& statement : QString::fromLatin1(tables).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        ASSERT_TRUE(exec(statement));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO script_breakdown_scenes (project_id, project_uuid, scene_uuid, scene, act) "
                                    "VALUES (1, 'U-1', 'SC-LOCAL', '12', '2')")));
    // SC-A2 also gets an element and a shoot day, to show that rows hanging on a dropped scene
    // leave with it.
    writeSharedData(tables
                    + "INSERT INTO projects (production, project_uuid) VALUES ('Show', 'U-1');"
                      "INSERT INTO script_breakdown_scenes (project_uuid, scene_uuid, scene, act) VALUES "
                      "('U-1', 'SC-A2', '12', '2'), ('U-1', 'SC-A3', '12', '3'), ('U-1', 'SC-LOCAL', '12', '2');"
                      "INSERT INTO script_breakdown_elements (project_uuid, scene_uuid, element) VALUES ('U-1', 'SC-A2', 'x'), "
                      "('U-1', 'SC-A3', 'y');"
                      "INSERT INTO script_breakdown_shootdays (project_uuid, scene_uuid, shootDay) VALUES ('U-1', 'SC-A2', 1);");

    ASSERT_TRUE(m_workspaces->attachDatabaseWithFilename(kSharedData));
    m_workspaces->cv_dropDuplicateIncomingBreakdownScenesForProjectUUIDs({QStringLiteral("U-1")});
    m_workspaces->detachExternalDatabaseAlias(QStringLiteral("AttachedDB"));

    EXPECT_EQ(sharedValues(QStringLiteral("SELECT scene_uuid FROM script_breakdown_scenes ORDER BY scene_uuid")),
              (QStringList{"SC-A3", "SC-LOCAL"}));
    // Only the element of SC-A3 is left; x belonged to the dropped SC-A2, as did the single shoot
    // day.
    EXPECT_EQ(sharedValues(QStringLiteral("SELECT element FROM script_breakdown_elements")), QStringList{"y"});
    EXPECT_EQ(sharedValues(QStringLiteral("SELECT COUNT(*) FROM script_breakdown_shootdays")), QStringList{"0"});
}

} // namespace

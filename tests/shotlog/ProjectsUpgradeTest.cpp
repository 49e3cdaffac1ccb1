// The upgrade of a project table: later columns, identities, upper-case
// names, names with no-break spaces and proposed abbreviations.

#include "LogCapture.h"
#include "Projects.h"
#include "ShotLogTestApp.h"
#include "UpgradeTestSupport.h"

#include <gtest/gtest.h>

using UpgradeTestSupport::createStatementBefore;
using UpgradeTestSupport::makeFile;

namespace {

// U+00A0 is stored in UTF-8 as the bytes C2 A0, the pair the hex query in
// NameOfOnlyNoBreakSpacesBecomesNoName looks for.
const QString kNoBreak = QString(QChar(0x00A0));
const QString kNarrowNoBreak = QString(QChar(0x202F));

// A companion file with a current project table and a bare take table; each
// project gets the number of top-level takes given.
class ProjectsUpgradeTest : public ::testing::Test
{
protected:
    // Googletest runs this before each test. The take-count test also calls it once per case, so
    // path then points at newly made tables and no project of the previous case can collide with
    // the next.
    void SetUp() override
    {
        path = makeFile({Projects::createTableStatement(QStringLiteral("projects")),
                         QStringLiteral("CREATE TABLE shots (pk integer PRIMARY KEY AUTOINCREMENT, project_id integer, "
                                        "mastershot_id integer)")});
    }

    // Returns the pk of the new project. Apart from the name under test the row is complete:
    // project_name is the upper-case production, the uuid is 16 hex digits, and the default "AB"
    // keeps the abbreviation pass from asking for an upgrade. A test that wants that pass hands in
    // an empty or blank abbreviation.
    qint64 addProject(const QString& production, int takes, const QString& abbrev = QStringLiteral("AB"))
    {
        SqlFile file(path);
        // The three texts go into one arg() call, which replaces all places at once; chained calls
        // would read a "%2" inside a name as a place to fill.
        EXPECT_TRUE(file.exec(QStringLiteral("INSERT INTO projects (production, project_name, project_uuid, "
                                             "projectAbbrev, episode) VALUES ('%1', '%2', lower(hex(randomblob(8))), '%3', '')")
                                  .arg(quoted(production), quoted(production.toUpper()), quoted(abbrev))));
        const qint64 id = file.value(QStringLiteral("SELECT max(pk) FROM projects")).toLongLong();
        for (int i = 0; i < takes; ++i)
            file.exec(QStringLiteral("INSERT INTO shots (project_id, mastershot_id) VALUES (%1, 0)").arg(id));
        return id;
    }

    // Doubles single quotes for an SQL literal: "Grey's" becomes "Grey''s". The text is taken by
    // value because replace() changes it in place.
    static QString quoted(QString text) { return text.replace(QLatin1Char('\''), QStringLiteral("''")); }

    // Reads the file through its own SqlFile, so a test sees what was stored and not what the
    // record still holds. Comparing the result with QString() accepts a null and an empty text
    // alike. The name goes into the SQL as it is and has to be a column name.
    QString column(const char* name, qint64 id)
    {
        return SqlFile(path).value(QStringLiteral("SELECT %1 FROM projects WHERE pk = %2").arg(QLatin1String(name)).arg(id));
    }

    ShotLogTestApp app;
    QString path;
};

} // namespace

TEST_F(ProjectsUpgradeTest, OldTableGainsColumnsIdentitiesNamesAndAbbreviations)
{
    // The table starts without its later columns and holds a plain name, a name with an episode
    // and a row without a name.
    const QString old = makeFile({createStatementBefore(Projects::createTableStatement(QStringLiteral("projects")),
                                                        QStringLiteral("timecodeFontName")),
                                  QStringLiteral("INSERT INTO projects (production, episode) VALUES ('Lord of the "
                                                 "Rings', ''), ('Hafen', '2'), ('', '')")},
                                 QStringLiteral("old.sql"));
    auto projects = VellActiveRecord::makeWithDatabasePath<Projects>(old);
    LogCapture log;
    EXPECT_TRUE(projects->needsDataUpgrade());
    EXPECT_TRUE(log.lines().isEmpty()) << "missing columns answer without a log line";
    projects->upgradeAllData();

    SqlFile file(old);
    EXPECT_EQ(file.columnNames(QStringLiteral("projects")).size(), Projects::kColumnCount);
    // 36 is the length of a UUID with its four hyphens and no braces. The row without a name gets
    // one too.
    EXPECT_EQ(file.column(QStringLiteral("SELECT count(*) FROM projects WHERE length(project_uuid) = 36")),
              QStringList{QStringLiteral("3")});
    // Four words give their initials, LOTR. Episode 2 is folded into the name as "Hafen #2" but
    // stays out of the abbreviation. In SQL a NULL operand makes the whole concatenation NULL, so
    // "|||0" also shows that the nameless row holds empty texts.
    EXPECT_EQ(file.column(QStringLiteral("SELECT production || '|' || project_name || '|' || projectAbbrev || '|' || "
                                         "scriptFormat FROM projects ORDER BY pk")),
              (QStringList{QStringLiteral("Lord of the Rings|LORD OF THE RINGS|LOTR|0"),
                           QStringLiteral("Hafen #2|HAFEN #2|Hafen|0"), QStringLiteral("|||0")}));
    // Only the project without a name is left, for the take table's upgrade to name.
    EXPECT_TRUE(projects->needsDataUpgrade());
    file.exec(QStringLiteral("UPDATE projects SET production = 'Named', project_name = 'NAMED', projectAbbrev = "
                             "'N' WHERE production = ''"));
    EXPECT_FALSE(projects->needsDataUpgrade());
}

TEST_F(ProjectsUpgradeTest, NoBreakSpaceNamesAreHealedByTakeCount)
{
    // The two names differ only in case once the no-break space is a plain one, so they collide.
    // With 12 takes against 3 the healed project keeps the name and the other is renamed, in the
    // healed spelling. With 3 against 12, or 5 against 5, the healed one takes the suffix and the
    // other keeps its own lower-case spelling.
    struct Case {
        const char* name;
        int noBreakTakes;
        int plainTakes;
        const char* healed;
        const char* other;
    } const cases[] = {
        {"more takes keep the name", 12, 3, "Mark Show", "Mark Show (2)"},
        {"fewer takes take the suffix", 3, 12, "Mark Show (2)", "mark show"},
        {"equal counts take the suffix", 5, 5, "Mark Show (2)", "mark show"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SetUp();
        const qint64 healed = addProject(QStringLiteral("Mark") + kNoBreak + QStringLiteral("Show"), row.noBreakTakes);
        const qint64 other = addProject(QStringLiteral("mark show"), row.plainTakes);
        auto projects = VellActiveRecord::makeWithDatabasePath<Projects>(path);
        ASSERT_TRUE(projects->needsDataUpgrade());
        // The result counts healed names, not changed rows: it is 1 even in the first case, where
        // the other project is renamed as well.
        EXPECT_EQ(projects->cv_healNonBreakingSpaceNames(), 1);
        EXPECT_EQ(column("production", healed), QString::fromUtf8(row.healed));
        EXPECT_EQ(column("production", other), QString::fromUtf8(row.other));
        EXPECT_EQ(column("project_name", healed), QString::fromUtf8(row.healed).toUpper());
        // Healing alone is enough here, because addProject filled in the identity and the
        // abbreviation.
        EXPECT_FALSE(projects->needsDataUpgrade());
    }
}

TEST_F(ProjectsUpgradeTest, HealingSkipsTakenSuffixesAndFoldsTheEpisode)
{
    addProject(QStringLiteral("Base"), 4);
    addProject(QStringLiteral("Base (2)"), 0);
    // "Base" keeps its name with 4 takes against 1, and "Base (2)" is in use, so the next free
    // suffix is 3. This name has the narrow space at its end, which covers the second character
    // and the trimming.
    const qint64 suffixed = addProject(QStringLiteral("Base") + kNarrowNoBreak, 1);
    const qint64 episode = addProject(QStringLiteral("Show") + kNoBreak, 0);
    SqlFile(path).exec(QStringLiteral("UPDATE projects SET episode = '4' WHERE pk = %1").arg(episode));

    auto projects = VellActiveRecord::makeWithDatabasePath<Projects>(path);
    projects->upgradeAllData();
    EXPECT_EQ(column("production", suffixed), QStringLiteral("Base (3)"));
    EXPECT_EQ(column("production", episode), QStringLiteral("Show #4"));
    EXPECT_FALSE(projects->needsDataUpgrade());
}

TEST_F(ProjectsUpgradeTest, NameOfOnlyNoBreakSpacesBecomesNoName)
{
    // With or without an abbreviation the row ends without a name, which the
    // take table's upgrade names; it no longer asks to be healed.
    const qint64 withAbbrev = addProject(kNoBreak + kNarrowNoBreak, 0, QStringLiteral("XY"));
    // A null QString fills its place with nothing, so the stored abbreviation is an empty text and
    // not NULL.
    const qint64 without = addProject(kNoBreak, 0, QString());
    auto projects = VellActiveRecord::makeWithDatabasePath<Projects>(path);
    projects->upgradeAllData();
    EXPECT_EQ(column("production", withAbbrev), QString());
    EXPECT_EQ(column("production", without), QString());
    EXPECT_EQ(SqlFile(path).value(QStringLiteral("SELECT count(*) FROM projects WHERE instr(hex(production), 'C2A0') "
                                                 "OR instr(hex(project_name), 'C2A0')")),
              QStringLiteral("0"));
}

TEST_F(ProjectsUpgradeTest, AbbreviationPassVisitsEveryRowWithoutOne)
{
    // Three spaces count as no abbreviation. The proposal drops the apostrophe and the space of
    // the name.
    const qint64 blankAbbrev = addProject(QStringLiteral("Grey's Anatomy"), 0, QStringLiteral("   "));
    const qint64 first = addProject(QStringLiteral("Twin"), 0, QString());
    // Two projects of the same name get the same proposal; the pass does not make abbreviations
    // unique.
    const qint64 second = addProject(QStringLiteral("Twin"), 0, QString());
    const qint64 kept = addProject(QStringLiteral("Kept"), 0, QStringLiteral("KP"));
    const qint64 noProposal = addProject(QStringLiteral("!!!"), 0, QString());
    auto projects = VellActiveRecord::makeWithDatabasePath<Projects>(path);
    ASSERT_TRUE(projects->needsDataUpgrade());
    projects->upgradeAllData();
    EXPECT_EQ(column("projectAbbrev", blankAbbrev), QStringLiteral("GreysAnatomy"));
    EXPECT_EQ(column("projectAbbrev", first), QStringLiteral("Twin"));
    EXPECT_EQ(column("projectAbbrev", second), QStringLiteral("Twin"));
    EXPECT_EQ(column("projectAbbrev", kept), QStringLiteral("KP"));
    EXPECT_EQ(column("projectAbbrev", noProposal), QString());
    // A name without a proposal does not keep asking for one.
    EXPECT_FALSE(projects->needsDataUpgrade());
}

TEST_F(ProjectsUpgradeTest, HealingACompanionFileLeavesTheMainDatabaseAlone)
{
    auto mainProjects = VellActiveRecord::make<Projects>();
    mainProjects->nuInstance();
    mainProjects->setProduction(QStringLiteral("mark show"));
    mainProjects->save();
    const qint64 mainID = mainProjects->pk();

    // The colliding project of the file is renamed through a second record
    // on the same file.
    const qint64 healed = addProject(QStringLiteral("Mark") + kNoBreak + QStringLiteral("Show"), 3);
    // With 3 takes against 1 this project has to give way, so the upgrade writes to a row other
    // than the one it heals. That write must also go to the companion file; the last check would
    // show it if it changed the main database's "mark show".
    const qint64 other = addProject(QStringLiteral("mark show"), 1);
    auto projects = VellActiveRecord::makeWithDatabasePath<Projects>(path);
    projects->upgradeAllData();
    EXPECT_EQ(column("production", healed), QStringLiteral("Mark Show"));
    EXPECT_EQ(column("production", other), QStringLiteral("Mark Show (2)"));
    EXPECT_EQ(SqlFile(mainDatabasePath()).value(QStringLiteral("SELECT production FROM projects WHERE pk = %1").arg(mainID)),
              QStringLiteral("mark show"));
}

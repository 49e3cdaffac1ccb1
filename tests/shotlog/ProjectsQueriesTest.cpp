// The project queries the application asks of the project record.

#include "LocalizedStrings.h"
#include "Projects.h"
#include "ShotLogTestApp.h"

#include <gtest/gtest.h>

namespace {

// Seeds six projects and five takes under fixed keys, so the expected numbers below can be traced
// to single rows. gtest builds a new fixture object for each test. A test that changes rows has to
// work out its later counts from its own changes.
class ProjectsQueriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        projects = VellActiveRecord::make<Projects>();
        SqlFile file(mainDatabasePath());
        // Two projects share the name Show, one name is empty, one is a single blank and one holds
        // an apostrophe, doubled as SQL requires. A failed ASSERT in SetUp makes gtest skip the
        // test body, so no query runs on half the data.
        ASSERT_TRUE(file.exec(QStringLiteral(
            "INSERT INTO projects (pk, production, project_uuid, historyEmailAddress, pdfScriptName) VALUES "
            "(1, 'Show', 'U1', 'a@x, b@y', 'one.pdf'), (2, 'Show', 'U2', '', ''), (3, 'Alpha', 'U3', 'c@z', ''), "
            "(4, '', 'U4', '', ''), (5, ' ', 'U5', '', ''), (6, 'It''s', 'U6', '', 'two.pdf')")));
        // Project 1: a master with two camera takes and one single take; project 3: one take.
        ASSERT_TRUE(file.exec(QStringLiteral(
            "INSERT INTO shots (pk, project_id, mastershot_id, dateCreated) VALUES (1, 1, 0, 300), (2, 1, 1, 300), "
            "(3, 1, 1, 300), (4, 1, 0, 100), (5, 3, 0, 200)")));
    }

    // Flattens a result column for comparison with a plain string list; a null value turns into an
    // empty text.
    static QStringList texts(const QVariantList& values)
    {
        QStringList list;
        for (const QVariant& value : values)
            list << value.toString();
        return list;
    }

    // Declared before the record, so it is constructed first and destroyed last.
    ShotLogTestApp app;
    std::unique_ptr<Projects> projects;
};

} // namespace

TEST_F(ProjectsQueriesTest, LookupsByNameAndIdentifier)
{
    EXPECT_EQ(projects->idForProjectNamed(QStringLiteral("Alpha")), 3);
    // The match is case-sensitive, and 0 is the answer for no match.
    EXPECT_EQ(projects->idForProjectNamed(QStringLiteral("alpha")), 0);
    // A null name finds nothing, although project 4 is stored with an empty name.
    EXPECT_EQ(projects->idForProjectNamed(QString()), 0);
    EXPECT_EQ(projects->idForProjectNamed(QStringLiteral("It's")), 6);
    EXPECT_EQ(projects->idForProjectUUID(QStringLiteral("U3")), 3);
    EXPECT_EQ(projects->stringForFieldNamedInProjectNamed(QStringLiteral("project_uuid"), QStringLiteral("Alpha"))
                  .toString(),
              QStringLiteral("U3"));
    // An unknown column gives an empty value rather than a failure.
    EXPECT_EQ(projects->stringForFieldNamedInProjectNamed(QStringLiteral("no_such"), QStringLiteral("Alpha")).toString(),
              QString());
    QStringList uuids = texts(projects->uuidsForProjectNamesInArray({QStringLiteral("Show"), QStringLiteral("It's")}));
    // Sorted before comparing, so the test does not depend on the order of the rows. Show
    // contributes two identifiers because both projects of that name match.
    uuids.sort();
    EXPECT_EQ(uuids, (QStringList{QStringLiteral("U1"), QStringLiteral("U2"), QStringLiteral("U6")}));
    // Project 2 also matches Show, but its empty script name is left out.
    QStringList scripts = texts(projects->scriptNamesForProjectNamesInArray({QStringLiteral("Show"), QStringLiteral("It's")}));
    scripts.sort();
    EXPECT_EQ(scripts, (QStringList{QStringLiteral("one.pdf"), QStringLiteral("two.pdf")}));
    // The localized AllProjects title stands for the whole table, including the projects with an
    // empty or blank name.
    EXPECT_EQ(projects->recordsForProjectNamed(NSLocalizedString(QStringLiteral("AllProjects"))).size(), 6);
    EXPECT_EQ(projects->recordsForProjectNamed(QStringLiteral("Show")).size(), 2);
}

TEST_F(ProjectsQueriesTest, ListsAndCounts)
{
    // The shared name appears once and the empty one is missing, but the single blank counts as a
    // title and sorts first.
    EXPECT_EQ(texts(projects->allTitles()), (QStringList{QStringLiteral(" "), QStringLiteral("Alpha"),
                                                         QStringLiteral("It's"), QStringLiteral("Show")}));
    EXPECT_EQ(projects->allIDs().size(), 4);
    // One fewer than the titles above: Alpha, It's and Show are counted, the blank name is not.
    EXPECT_EQ(projects->countProjects(), 3);
    // Project 1 has four takes, but 2 and 3 belong to master 1, which leaves 1 and 4.
    EXPECT_EQ(projects->countShotsForProjectWithID(1), 2);
    // ID 0 counts across projects: takes 1, 4 and 5.
    EXPECT_EQ(projects->countShotsForProjectWithID(0), 3);

    // An entry is itself a list, with the name at index 1.
    const QVariantList byDate = projects->titlesForListSortBy(QStringLiteral("dateCreated"));
    QStringList names;
    for (const QVariant& row : byDate)
        names << row.toList().value(1).toString();
    // A project without takes sorts first; the rest follow their takes' dates.
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names.first(), QStringLiteral("It's"));
    // The condition is written against the alias p, so callers have to use it too. Leaving out
    // project 1 still leaves a Show, from project 2.
    const QVariantList descending =
        projects->titlesForListWhereSortByDirection(QStringLiteral("WHERE p.`pk` > 1"), QStringLiteral("production"),
                                                    QStringLiteral("DESC"));
    ASSERT_EQ(descending.size(), 3);
    EXPECT_EQ(descending.first().toList().value(1).toString(), QStringLiteral("Show"));
    // A sort key that is no column cannot reach the statement.
    EXPECT_EQ(projects->titlesForListSortBy(QStringLiteral("pk; DROP TABLE projects")).size(), 4);
    // The record's own count takes in the six rows, with the doubled, empty and blank names that
    // the lists treat differently.
    EXPECT_EQ(projects->count(), 6u);
}

TEST_F(ProjectsQueriesTest, TextStatisticsAndChanges)
{
    EXPECT_EQ(Projects::countEmailAddressesInString(QStringLiteral("a@x, b@y")), 2);
    EXPECT_EQ(Projects::countEmailAddressesInString(QString()), 0);
    EXPECT_EQ(projects->countEmailAddressesForFieldNameInProjectNamed(QStringLiteral("historyEmailAddress"),
                                                                      QStringLiteral("Alpha")),
              1);
    // Two addresses from project 1 and one from project 3; the empty fields add nothing.
    EXPECT_EQ(projects->countEmailAddressesFromAllProjectsForFieldName(QStringLiteral("historyEmailAddress")), 3);

    projects->pdfWasDeletedForScriptName(QStringLiteral("one.pdf"));
    EXPECT_EQ(projects->stringForFieldNamedInProjectNamed(QStringLiteral("pdfScriptName"), QStringLiteral("Alpha"))
                  .toString(),
              QString());
    // Answers the number of rows changed: project 6 is the one listed, and it holds the old script
    // name.
    EXPECT_EQ(projects->cv_repointScriptNameToScriptNameForProjectUUIDs(QStringLiteral("two.pdf"),
                                                                       QStringLiteral("three.pdf"),
                                                                       {QStringLiteral("U6")}),
              1);
    // Read through a separate SqlFile, so the stored row is checked and not a value kept in the
    // record.
    EXPECT_EQ(SqlFile(mainDatabasePath()).value(QStringLiteral("SELECT pdfScriptName FROM projects WHERE pk = 6")),
              QStringLiteral("three.pdf"));

    // The sync takes its project from the open record, so the record has to be opened first. Take
    // 5 is the one take of project 3.
    projects->openWithIntegerID(3);
    projects->syncEpisodeToShotsWithEpisode(QStringLiteral("E7"));
    EXPECT_EQ(SqlFile(mainDatabasePath()).value(QStringLiteral("SELECT episode FROM shots WHERE pk = 5")),
              QStringLiteral("E7"));

    // Zero and negative IDs delete nothing, although 0 stands for every project when takes are
    // counted.
    projects->deleteForProjectID(0);
    projects->deleteForProjectID(-3);
    EXPECT_EQ(projects->count(), 6u);
    projects->deleteProjectNamed(QStringLiteral("Alpha"));
    EXPECT_EQ(projects->count(), 5u);
    // Deleting the project removes its own row and leaves its take behind, still carrying
    // project_id 3.
    EXPECT_EQ(SqlFile(mainDatabasePath()).value(QStringLiteral("SELECT count(*) FROM shots WHERE project_id = 3")),
              QStringLiteral("1"));
}

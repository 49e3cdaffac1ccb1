// The problems of SQLite's integrity check, and those rebuilding indexes repairs.

#include "IntegrityFindings.h"

#include <gtest/gtest.h>

namespace {

TEST(IntegrityFindingsTest, ProblemsAndTheIndexesThatRepairThem)
{
    const struct {
        const char* name;
        QStringList rows;
        QStringList problems;
        std::optional<QStringList> indexes;
    } cases[] = {
        {"a sound file", {QStringLiteral("ok")}, {}, std::nullopt},
        // The page problems come in one row under the database's name.
        {"a damaged page",
         {QStringLiteral("*** in database main ***\nTree 7 page 7 cell 0: invalid page number 1111\nPage 9 is never used")},
         {QStringLiteral("Tree 7 page 7 cell 0: invalid page number 1111"), QStringLiteral("Page 9 is never used")},
         std::nullopt},
        {"an index missing rows",
         {QStringLiteral("row 2 missing from index shots_project_uuid"), QStringLiteral("row 3 missing from index shots_project_uuid"),
          QStringLiteral("wrong # of entries in index shots_project_uuid")},
         {QStringLiteral("row 2 missing from index shots_project_uuid"), QStringLiteral("row 3 missing from index shots_project_uuid"),
          QStringLiteral("wrong # of entries in index shots_project_uuid")},
         QStringList{QStringLiteral("shots_project_uuid")}},
        {"an index and a page",
         {QStringLiteral("row 2 missing from index shots_roll"), QStringLiteral("*** in database main ***\nPage 9 is never used")},
         {QStringLiteral("row 2 missing from index shots_roll"), QStringLiteral("Page 9 is never used")},
         std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const QStringList problems = IntegrityFindings::problemsOf(row.rows);
        EXPECT_EQ(problems, row.problems);
        EXPECT_EQ(IntegrityFindings::indexesRepairing(problems), row.indexes);
    }
}

} // namespace

// The shared data file: chosen productions with all their rows and the
// settings, made from the main database, and read back by the project import.

#include "WorkspacesTestSupport.h"

#include "LogCapture.h"

#include <QFileInfo>

namespace {

using Log = CompanionLogBuilder;

const QString kHarbour = QStringLiteral("Harbour Lights");
const QString kNightMarket = QStringLiteral("Night Market");

class SharedDataTest : public WorkspacesTestBase
{
protected:
    void SetUp() override
    {
        WorkspacesTestBase::SetUp();
        // The standard log in the main database, with a sound channel and a
        // camera row for every take, and a note whose take is gone.
        const ProjectImportCounts counts = makeWorkspaces()->importProjectsFromDatabaseAtPath({}, writeLog(Log::twoProductions()));
        ASSERT_EQ(counts.project_count, 2);
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO sound_channels (shot_id, channel, shot_uuid, source) "
                                        "SELECT pk, 1, shot_uuid, 'Boom' FROM shots")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO script_cameras (project_id, shot_id, project_uuid, shot_uuid, cam_letter) "
                                        "SELECT project_id, pk, project_uuid, shot_uuid, 'A' FROM shots")));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO shotnotes (history_id, shot_uuid, note_uuid, kind, note) VALUES "
                                        "(9999, 'TAKE-GONE', 'NOTE-STRAY', 'text', 'stray')")));
    }

    QStringList sharedValues(const QString& sql) { return valuesInFile(sharedPath(), sql); }

    static QString sharedPath() { return VellDAO::defaultPathForDatabase(QStringLiteral("sharedData.sql")); }

};

const QString kTakesByProduction = QStringLiteral(
    "SELECT p.production || ':' || s.shot_uuid || ':' || IFNULL(s.mastershot_uuid, '') || ':' || s.timecodeIn "
    "FROM shots s JOIN projects p ON p.pk = s.project_id ORDER BY s.shot_uuid");
const QString kNotesByTake = QStringLiteral(
    "SELECT n.note_uuid || ':' || s.shot_uuid || ':' || n.note FROM shotnotes n JOIN shots s ON s.pk = n.history_id "
    "ORDER BY n.note_uuid");

// Which rows of the main database a shared data file of the chosen
// productions holds.
TEST_F(SharedDataTest, HoldsTheChosenProductionsWithAllTheirRows)
{
    const struct {
        const char* name;
        QStringList titles;
        QStringList projects;
        int takes;
    } cases[] = {
        {"one production", {kHarbour}, {kHarbour}, 6},
        {"both", {kHarbour, kNightMarket}, {kHarbour, kNightMarket}, 8},
        {"a name no production has", {QStringLiteral("Nobody's Show")}, {}, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto workspaces = makeWorkspaces();
        ASSERT_TRUE(workspaces->createSharedDataForProjectTitlesCreatorName(row.titles, QStringLiteral("Bo O'Hara")));

        EXPECT_EQ(sharedValues(QStringLiteral("SELECT production FROM projects ORDER BY production")), row.projects);
        EXPECT_EQ(sharedValues(QStringLiteral("SELECT COUNT(*) FROM shots")), QStringList{QString::number(row.takes)});
        // Rows keep their numbers and links: the same joins hold in the file.
        QStringList expectedTakes;
        for (const QString& take : mainValues(kTakesByProduction)) {
            if (row.titles.contains(take.section(QLatin1Char(':'), 0, 0)))
                expectedTakes << take;
        }
        EXPECT_EQ(sharedValues(kTakesByProduction), expectedTakes);
        EXPECT_EQ(sharedValues(QStringLiteral("SELECT COUNT(*) FROM sound_channels")), QStringList{QString::number(row.takes)});
        EXPECT_EQ(sharedValues(QStringLiteral("SELECT COUNT(*) FROM script_cameras")), QStringList{QString::number(row.takes)});
        // A note comes with its take; the stray note never.
        EXPECT_EQ(sharedValues(QStringLiteral("SELECT COUNT(*) FROM shotnotes WHERE note_uuid = 'NOTE-STRAY'")),
                  QStringList{"0"});
        // The sender and the settings; the settings tables in full.
        EXPECT_EQ(sharedValues(QStringLiteral("SELECT name || '|' || source || '|' || creatorName FROM workspace")),
                  QStringList{QStringLiteral("Shared Data|local|Bo O'Hara")});
        EXPECT_EQ(sharedValues(QStringLiteral("SELECT COUNT(*) FROM settings WHERE category = 'emailto'")), QStringList{"1"});
        EXPECT_EQ(sharedValues(QStringLiteral("SELECT COUNT(*) FROM textfields")),
                  mainValues(QStringLiteral("SELECT COUNT(*) FROM textfields")));
        // The registry row made for it is gone again.
        EXPECT_EQ(count(QStringLiteral("workspaces")), 0);
    }
}

TEST_F(SharedDataTest, TwoLocalProjectsOfTheChosenNameBothComeAlong)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO projects (production, project_uuid) VALUES ('Night Market', 'PROJ-TWIN')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO shots (project_id, project_uuid, shot_uuid, timecodeIn) SELECT pk, "
                                    "'PROJ-TWIN', 'TAKE-TWIN', '01:00:00:00' FROM projects WHERE project_uuid = 'PROJ-TWIN'")));

    ASSERT_TRUE(makeWorkspaces()->createSharedDataForProjectTitlesCreatorName({kNightMarket}, QString()));

    EXPECT_EQ(sharedValues(QStringLiteral("SELECT project_uuid FROM projects ORDER BY project_uuid")),
              (QStringList{QLatin1String(Log::kNightMarketProjectUUID), QStringLiteral("PROJ-TWIN")}));
    EXPECT_EQ(sharedValues(QStringLiteral("SELECT COUNT(*) FROM shots")), QStringList{"3"});
}

// The file made from one production, opened again by the project import
// into a main database that has lost that production: everything comes
// back, linked as before; a second file replaces the first.
TEST_F(SharedDataTest, TheFileIsOpenedAgainByTheProjectImport)
{
    const QStringList takesBefore = mainValues(kTakesByProduction);
    const QStringList notesBefore = mainValues(kNotesByTake);
    ASSERT_TRUE(makeWorkspaces()->createSharedDataForProjectTitlesCreatorName({kNightMarket}, QString()));
    ASSERT_TRUE(makeWorkspaces()->createSharedDataForProjectTitlesCreatorName({kHarbour}, QString()));
    EXPECT_EQ(sharedValues(QStringLiteral("SELECT production FROM projects")), QStringList{kHarbour});

    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM shotnotes WHERE history_id IN (SELECT s.pk FROM shots s JOIN projects "
                                    "p ON p.pk = s.project_id WHERE p.production = 'Harbour Lights')")));
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM shots WHERE project_uuid = '%1'").arg(QLatin1String(Log::kHarbourProjectUUID))));
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM projects WHERE production = 'Harbour Lights'")));

    const ProjectImportCounts counts = makeWorkspaces()->importProjectsFromDatabaseAtPath({kHarbour}, sharedPath());
    EXPECT_EQ(counts.project_count, 1);
    EXPECT_EQ(counts.shot_count, 6);
    EXPECT_EQ(counts.notes_count, 4);
    EXPECT_EQ(mainValues(kTakesByProduction), takesBefore);
    EXPECT_EQ(mainValues(kNotesByTake), notesBefore);
    EXPECT_TRUE(QFileInfo::exists(sharedPath()));
}

} // namespace

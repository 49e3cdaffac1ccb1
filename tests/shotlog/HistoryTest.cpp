// The shot log gateway: its companions, loading a take with its project and
// saving a take into a project.

#include "History.h"
#include "LocalizedStrings.h"
#include "Projects.h"
#include "ShotLogTestApp.h"
#include "SoundChannels.h"
#include "TestEnvironment.h"
#include "VellDAO.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// Each test gets its own app object. The tests count on starting without takes or projects: one
// opens takes 1 to 3 by literal id, another expects exactly one project at the end.
class HistoryTest : public ::testing::Test
{
protected:
    ShotLogTestApp app;
};

} // namespace

// Sharing is checked by pointer, because a companion is a record with a current position: moving
// it through one gateway moves it for the others on the same database.
TEST_F(HistoryTest, InstancesOnTheMainDatabaseShareTheLongLivedCompanions)
{
    History* longLived = app.makeLongLivedHistory();
    ASSERT_NE(longLived->myProjects(), nullptr);
    ASSERT_NE(longLived->mySoundChannels(), nullptr);
    ASSERT_NE(longLived->myDateFormatter(), nullptr);
    ASSERT_NE(longLived->myShortDateFormatter(), nullptr);

    auto second = VellActiveRecord::make<History>();
    EXPECT_EQ(second->myProjects(), longLived->myProjects());
    EXPECT_EQ(second->mySoundChannels(), longLived->mySoundChannels());
    EXPECT_EQ(second->myDateFormatter(), longLived->myDateFormatter());
    EXPECT_EQ(second->myShortDateFormatter(), longLived->myShortDateFormatter());

    const QString path = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("companion.sql"));
    // A gateway on another database needs companions of its own. With the shared ones, its project
    // lookups would go to the main database.
    auto other = VellActiveRecord::makeWithDatabasePath<History>(path);
    EXPECT_NE(other->myProjects(), longLived->myProjects());
    EXPECT_EQ(other->myProjects()->myDatabasePath(), path);
    EXPECT_EQ(other->mySoundChannels()->myDatabasePath(), path);
    SqlFile file(path);
    // Making the gateway is enough to create both tables in the new file. A column added to either
    // table must also be counted in its kColumnCount.
    EXPECT_EQ(file.columnNames(QStringLiteral("projects")).size(), Projects::kColumnCount);
    EXPECT_EQ(file.columnNames(QStringLiteral("sound_channels")).size(), SoundChannels::kColumnCount);
}

// Opening a take also positions the shared project record, so code that holds that record sees it
// change. The three takes cover a valid project, no project and a project that does not exist.
TEST_F(HistoryTest, LoadingATakeOpensItsProject)
{
    History* history = app.makeLongLivedHistory();
    Projects* projects = history->myProjects();
    projects->nuInstance();
    projects->setProduction(QStringLiteral("Feature"));
    projects->setTimeCodeColorName(QStringLiteral("Red"));
    projects->save();
    const qint64 projectID = projects->pk();
    const QString projectUUID = projects->project_uuid();

    SqlFile file(mainDatabasePath());
    // Plain SQL bypasses the gateway, which allows an outdated project_uuid and a dangling project
    // id to be stored. In the empty table the rows get the pks 1, 2 and 3, used below.
    ASSERT_TRUE(file.exec(QStringLiteral("INSERT INTO shots (project_id, project_uuid, scene) VALUES (%1, 'stale', "
                                         "'1'), (0, '', '2'), (9999, 'gone', '3')")
                              .arg(projectID)));
    // Empties the shared record, so that finding it on the project later proves that opening the
    // take moved it.
    projects->nuInstance();

    auto reader = VellActiveRecord::make<History>();
    reader->openWithIntegerID(1);
    EXPECT_EQ(reader->production(), QStringLiteral("Feature"));
    EXPECT_EQ(reader->timeCodeColorName(), QStringLiteral("Red"));
    // The uuid comes from the project row and replaces the stored text 'stale'.
    EXPECT_EQ(reader->project_uuid(), projectUUID);
    EXPECT_EQ(projects->pk(), projectID); // the shared record moved with it

    // With project id 0 no project is looked up, so the shared record keeps its position while the
    // reader's production is empty.
    reader->openWithIntegerID(2);
    EXPECT_EQ(reader->production(), QString());
    EXPECT_EQ(projects->pk(), projectID); // left where it was

    // Id 9999 is looked up and not found: the shared record ends with pk 0, and the stored uuid
    // 'gone' is dropped.
    reader->openWithIntegerID(3);
    EXPECT_EQ(reader->production(), QString());
    EXPECT_EQ(reader->project_uuid(), QString());
    EXPECT_EQ(projects->pk(), 0);
}

// The first save creates the project, and later ones must find it again by its localized name
// instead of adding another.
TEST_F(HistoryTest, SavingATakeWithoutProjectFilesItUnderUntitled)
{
    History* history = app.makeLongLivedHistory();
    SqlFile file(mainDatabasePath());
    const QString untitled = NSLocalizedString(QStringLiteral("Untitled"));

    history->nuInstance();
    history->save();
    const qint64 projectID = history->project_id();
    ASSERT_GT(projectID, 0);
    EXPECT_EQ(history->production(), untitled);
    EXPECT_EQ(history->project_uuid(), history->myProjects()->project_uuid());
    EXPECT_EQ(file.value(QStringLiteral("SELECT production FROM projects WHERE pk = %1").arg(projectID)), untitled);

    history->nuInstance();
    history->save();
    EXPECT_EQ(history->project_id(), projectID);
    // Still one project after two saves without a project.
    EXPECT_EQ(file.value(QStringLiteral("SELECT count(*) FROM projects")), QStringLiteral("1"));

    // A take that names its project by id takes the project's name.
    history->nuInstance();
    history->setProject_id(projectID);
    history->save();
    EXPECT_EQ(history->production(), untitled);
}

TEST_F(HistoryTest, TableTextsAndSlateFieldNames)
{
    History* history = app.makeLongLivedHistory();
    EXPECT_EQ(history->myTableNameAndAlias(), QStringLiteral("`shots` s"));
    // The join starts from projects, so a project without takes still yields a row, with NULL in
    // the take columns.
    EXPECT_TRUE(history->joinedTableName().startsWith(QStringLiteral("`projects` p LEFT JOIN `shots` s")));
    EXPECT_EQ(history->historyFieldForTextField(QStringLiteral("LookID")), QStringLiteral("cdl_id"));
    // Field names are matched by exact case, and an unknown name gives an empty string.
    EXPECT_EQ(history->historyFieldForTextField(QStringLiteral("lookid")), QString());
    // A slate field added to or removed from the dictionary changes this number, which then has to
    // be updated here.
    EXPECT_EQ(history->textFieldsDict().size(), 45);
    EXPECT_TRUE(history->hasHistoryFieldForTextField(QStringLiteral("shootingDay")));
}

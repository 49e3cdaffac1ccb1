// The registry table's set-up and the attachment of a second database file.

#include "WorkspacesTestSupport.h"

#include "DatabaseFixtures.h"
#include "LogCapture.h"

#include <sqlite3.h>

namespace {

class WorkspacesTest : public WorkspacesTestBase
{
protected:
    QStringList columnsOfRegistry()
    {
        QStringList names;
        for (const QVariantMap& row : rows(QStringLiteral("PRAGMA table_info('workspaces')")))
            names << row.value(QStringLiteral("name")).toString();
        return names;
    }

    // A database file holding one table `marker` with one row naming the file.
    static void makeMarkedDatabase(const QString& path, const char* mark)
    {
        const QByteArray sql = QByteArrayLiteral("CREATE TABLE marker (what text); INSERT INTO marker VALUES ('")
            + mark + QByteArrayLiteral("');");
        DatabaseFixtures::makeDatabase(path, sql.constData());
    }

    static QString attachedMark(Workspaces& workspaces)
    {
        workspaces.doQueryAndFetchResultsAs(QStringLiteral("SELECT what FROM AttachedDB.marker"), ResultSingleColumnValues);
        return workspaces.myDao()->theResults().value(0).toString();
    }

    static bool isAttached(Workspaces& workspaces)
    {
        workspaces.doQueryAndFetchResultsAs(QStringLiteral("SELECT name FROM pragma_database_list"), ResultSingleColumnValues);
        return workspaces.myDao()->theResults().contains(QStringLiteral("AttachedDB"));
    }
};

const QStringList kRegistryColumns = {QStringLiteral("pk"),     QStringLiteral("createDate"),
                                      QStringLiteral("uuid"),   QStringLiteral("name"),
                                      QStringLiteral("source"), QStringLiteral("cvcShareCode"),
                                      QStringLiteral("creatorName")};

TEST_F(WorkspacesTest, EveryObjectLeavesOneRegistryTableWithItsThreeIndexes)
{
    auto first = makeWorkspaces();
    auto second = makeWorkspaces();

    EXPECT_EQ(columnsOfRegistry(), kRegistryColumns);
    QStringList indexes;
    for (const QVariantMap& row :
         rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'workspaces' ORDER BY name")))
        indexes << row.value(QStringLiteral("name")).toString();
    EXPECT_EQ(indexes, (QStringList{QStringLiteral("workspaces_name"), QStringLiteral("workspaces_source"),
                                    QStringLiteral("workspaces_uuid")}));
}

TEST_F(WorkspacesTest, OlderRegistryGainsTheLaterColumns)
{
    ASSERT_TRUE(exec(QStringLiteral("DROP TABLE workspaces")));
    ASSERT_TRUE(exec(QStringLiteral("CREATE TABLE workspaces (pk integer PRIMARY KEY AUTOINCREMENT, createDate double, "
                                    "uuid varchar(37), name varchar(63), source varchar(31))")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO workspaces (uuid, name, source) VALUES ('ws-cv-OLD', 'Old', 'local')")));

    auto workspaces = makeWorkspaces();

    EXPECT_EQ(columnsOfRegistry(), kRegistryColumns);
    EXPECT_EQ(workspaces->idForWorkspaceUUID(QStringLiteral("ws-cv-OLD")), 1);
}

TEST_F(WorkspacesTest, AttachesRegisteredWorkspaceFilesAndTheSharedDataFileByName)
{
    const QString uuid = QStringLiteral("ws-cv-0A1B2C3D-4E5F-4061-8273-8495A6B7C8D9");
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO workspaces (uuid, name, source) VALUES ('%1', 'Mine', 'local'), "
                                    "('ws-cv-ABC', 'Odd', 'cvcloud'), ('ws-cv-GONE', 'Gone', 'local')")
                         .arg(uuid)));
    makeMarkedDatabase(VellDAO::defaultPathForDatabase(uuid + QStringLiteral(".sql")), "workspace");
    // A row whose uuid is no workspace uuid names no file, even when one of that name lies there.
    makeMarkedDatabase(VellDAO::defaultPathForDatabase(QStringLiteral("ws-cv-ABC.sql")), "odd");
    makeMarkedDatabase(VellDAO::defaultPathForDatabase(QStringLiteral("sharedData.sql")), "shared");
    auto workspaces = makeWorkspaces();
    EXPECT_EQ(workspaces->idForWorkspaceUUID(uuid), workspaces->idForWorkspaceUUID(uuid + QStringLiteral(".sql")));

    const struct {
        QString fileName;
        const char* mark; // empty: refused
    } cases[] = {
        {uuid, "workspace"},
        {uuid + QStringLiteral(".sql"), "workspace"},
        {QStringLiteral("sharedData.sql"), "shared"},
        {QStringLiteral("ws-cv-ABC.sql"), ""},
        {QStringLiteral("ws-cv-GONE.sql"), ""},
        {QStringLiteral("ws-cv-NOPE.sql"), ""},
        {QStringLiteral("../CorvantideVividodi/") + uuid + QStringLiteral(".sql"), ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.fileName.toStdString());
        LogCapture log;
        const bool attached = workspaces->attachDatabaseWithFilename(row.fileName);
        EXPECT_EQ(attached, *row.mark != '\0');
        if (attached) {
            EXPECT_EQ(attachedMark(*workspaces), QLatin1String(row.mark));
        }
        workspaces->detachExternalDatabaseAlias(QStringLiteral("AttachedDB"));
        EXPECT_FALSE(isAttached(*workspaces));
    }
    LogCapture log;
    workspaces->attachDatabaseWithFilename(QStringLiteral("ws-cv-NOPE"));
    EXPECT_TRUE(log.contains(QStringLiteral("No ID found for Filename: 'ws-cv-NOPE.sql'")));
}

TEST_F(WorkspacesTest, AttachesTheBundlesDefaultWorkspaceFromTheResources)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO workspaces (uuid, name, source) VALUES ('userdata', 'Default', 'bundle')")));
    auto workspaces = makeWorkspaces();
    {
        LogCapture quiet;
        // Without the resource there is nothing to attach: not even an empty database.
        DatabaseFixtures::ResourcesFolderGuard empty(TestEnvironment::makeTempFolder(QStringLiteral("no-resources")));
        EXPECT_FALSE(workspaces->attachDatabaseWithFilename(QStringLiteral("userdata.sql")));
        EXPECT_FALSE(isAttached(*workspaces));
    }

    const QString resources = TestEnvironment::makeTempFolder(QStringLiteral("resources"));
    makeMarkedDatabase(resources + QStringLiteral("/userdata.sql"), "bundle");
    DatabaseFixtures::ResourcesFolderGuard guard(resources);
    ASSERT_TRUE(workspaces->attachDatabaseWithFilename(QStringLiteral("userdata")));
    EXPECT_EQ(attachedMark(*workspaces), QStringLiteral("bundle"));
    workspaces->detachExternalDatabaseAlias(QStringLiteral("AttachedDB"));
}

TEST_F(WorkspacesTest, AttachmentLockKeepsTheCurrentAttachment)
{
    const QString first = companionPath(QStringLiteral("first.sql"));
    const QString second = companionPath(QStringLiteral("second.sql"));
    makeMarkedDatabase(first, "first");
    makeMarkedDatabase(second, "second");
    auto workspaces = makeWorkspaces();
    ASSERT_TRUE(workspaces->attachDatabaseAtPath(first));

    Workspaces::setAttachmentLocked(true);
    EXPECT_FALSE(workspaces->attachDatabaseAtPath(second));
    workspaces->detachExternalDatabaseAlias(QStringLiteral("AttachedDB"));
    EXPECT_EQ(attachedMark(*workspaces), QStringLiteral("first"));
    Workspaces::setAttachmentLocked(false);

    workspaces->detachExternalDatabaseAlias(QStringLiteral("AttachedDB"));
    EXPECT_FALSE(isAttached(*workspaces));
}

TEST_F(WorkspacesTest, AttachedFilesAreReadWithTheDefensiveSettings)
{
    const QString path = companionPath(QStringLiteral("marked.sql"));
    makeMarkedDatabase(path, "x");
    auto workspaces = makeWorkspaces();
    ASSERT_TRUE(workspaces->attachDatabaseAtPath(path));

    int defensive = -1;
    int trustedSchema = -1;
    {
        auto lock = workspaces->myDao()->lock();
        sqlite3_db_config(workspaces->myDao()->handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
        sqlite3_db_config(workspaces->myDao()->handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trustedSchema);
    }
    EXPECT_EQ(defensive, 1);
    EXPECT_EQ(trustedSchema, 0);
    workspaces->detachExternalDatabaseAlias(QStringLiteral("AttachedDB"));
}

TEST_F(WorkspacesTest, RelinkFilterLimitsTheProjectRelinkToItsProjects)
{
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO projects (production, project_uuid) VALUES ('One', 'P-1'), ('Two', 'P-2')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO shots (project_id, project_uuid, shot_uuid) "
                                    "VALUES ('99', 'P-1', 'S-1'), ('99', 'P-2', 'S-2')")));
    auto workspaces = makeWorkspaces();

    Workspaces::setRelinkProjectUUIDs({QStringLiteral("P-2")});
    workspaces->updateProjectIDinTableNamed(QStringLiteral("shots"));
    Workspaces::setRelinkProjectUUIDs({});

    EXPECT_EQ(value(QStringLiteral("SELECT project_id FROM shots WHERE shot_uuid = 'S-1'")).toLongLong(), 99);
    EXPECT_EQ(value(QStringLiteral("SELECT project_id FROM shots WHERE shot_uuid = 'S-2'")),
              value(QStringLiteral("SELECT pk FROM projects WHERE project_uuid = 'P-2'")));
}

} // namespace

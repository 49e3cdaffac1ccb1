#include "VellActiveRecord.h"

#include "RecordsTestSupport.h"

#include "LogCapture.h"
#include "TestEnvironment.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using RecordsTest::Takes;

namespace {

class NoteRows : public VellActiveRecord
{
public:
    void wakeFromInit() override
    {
        VellActiveRecord::wakeFromInit();
        wakeTable(QStringLiteral("project_rows"),
                  QStringLiteral("CREATE TABLE IF NOT EXISTS project_rows (pk integer PRIMARY KEY AUTOINCREMENT, "
                                 "project_id integer, project_uuid text)"));
        doQuery(QStringLiteral("CREATE TABLE IF NOT EXISTS projects (pk integer PRIMARY KEY AUTOINCREMENT, "
                               "production text, project_uuid text)"));
    }
};

QVariantList column(VellActiveRecord& record, const QString& sql)
{
    record.doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    return record.myDao()->theResults();
}

} // namespace

TEST(VellActiveRecordDefaults, DefaultRecordsAreCopiedFromTheResourceDatabase)
{
    const QString resources = TestEnvironment::makeTempFolder("resources");
    const QString resourceDb = resources + "/divorore_zuza.zud";
    RecordsTest::makeDatabase(resourceDb,
                            "CREATE TABLE takes (pk integer PRIMARY KEY AUTOINCREMENT, userSort integer, name varchar(255), "
                            "timecodeOut varchar(32), rating double, circled boolean, note text, markerNumber integer, "
                            "timecode varchar(32), ratio real);"
                            "INSERT INTO takes (pk, userSort, name, circled, note) VALUES "
                            "(3, 2, 'Three', 0, ''), (5, 0, 'Five', 0, ''), (9, 1, 'Nine', 1, 'it''s');");
    RecordsTest::ResourcesFolderGuard guard(resources);

    const QString userPath = TestEnvironment::makeTempFolder() + "/user.zud";
    auto takes = VellActiveRecord::makeWithDatabasePath<Takes>(userPath);
    ASSERT_EQ(takes->count(), 0u);

    takes->importAllRecordsFromBundle();
    EXPECT_EQ(takes->myDao()->databasePath(), userPath) << "ends on the record's own database";
    EXPECT_EQ(takes->getIDs(), QVariantList({3LL, 5LL, 9LL}));
    takes->open(9);
    EXPECT_EQ(takes->name, "Nine");
    EXPECT_EQ(takes->userSort(), 1);
    EXPECT_TRUE(takes->circled);
    EXPECT_EQ(takes->note, "it's");
    takes->open(3);
    EXPECT_EQ(takes->userSort(), 2);
    EXPECT_EQ(takes->countBundleRecords(), 3u);
    EXPECT_EQ(takes->count(), 3u);

    // A table with rows is not imported again.
    takes->deleteRecordWithID(5);
    takes->importAllRecordsFromBundle();
    EXPECT_EQ(takes->getIDs(), QVariantList({3LL, 9LL}));

    // Only defaults above the user's highest key arrive later.
    RecordsTest::makeDatabase(resourceDb, "INSERT INTO takes (pk, userSort, name) VALUES (4, 7, 'Four'), (12, 8, 'Twelve');");
    takes->importNewRecordsFromBundle();
    EXPECT_EQ(takes->getIDs(), QVariantList({3LL, 9LL, 12LL}));
    takes->open(12);
    EXPECT_EQ(takes->name, "Twelve");

    // Rows whose key value no default holds go; rows without a value stay.
    ASSERT_TRUE(takes->doQuery("INSERT INTO takes (pk, name) VALUES (20, 'Stray'), (21, '')"));
    takes->deleteRecordsNotInBundleForKeyField("name");
    EXPECT_EQ(takes->getIDs(), QVariantList({3LL, 9LL, 12LL, 21LL}));

    // An empty table takes no "new" defaults.
    auto empty = VellActiveRecord::makeWithDatabasePath<Takes>(TestEnvironment::makeTempFolder() + "/empty.zud");
    empty->importNewRecordsFromBundle();
    EXPECT_EQ(empty->count(), 0u);
}

TEST(VellActiveRecordDefaults, UniqueValuesCountUpFromATrailingNumber)
{
    auto takes = VellActiveRecord::make<Takes>();
    for (const char* name : {"Scene", "Scene 1", "Day 10", "Name 4", "Take #4"}) {
        takes->nuInstance();
        takes->name = name;
        takes->save();
    }
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"Slate", "Slate"}, {"Scene", "Scene 2"}, {"Day 9", "Day 11"}, {"Shot#2", "Shot#3"},
        {"12", " 13"},      {"Name 3", "Name 5"}, {"Take #3", "Take #5"}, {"Scene 1", "Scene 2"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(takes->uniqueValueStrForFieldIgnoreRecordID(row.input, "name", 0), row.expected);
    }
    // The row being renamed does not count against itself.
    EXPECT_EQ(takes->uniqueValueStrForFieldIgnoreRecordID("Scene", "name", 1), "Scene");
    EXPECT_TRUE(takes->isUniqueValueStrForFieldInTableIgnoreRecordID("scene", "name", "takes", 0));

    // Production names compare without letter case.
    auto notes = VellActiveRecord::make<NoteRows>();
    ASSERT_TRUE(notes->doQuery("INSERT INTO projects (production) VALUES ('Project')"));
    EXPECT_FALSE(notes->isUniqueValueStrForFieldInTableIgnoreRecordID("project", "production", "projects", 0));
    EXPECT_FALSE(notes->isUniqueValueStrForFieldInTableIgnoreRecordID("project", "production", "projects", 99));
    EXPECT_TRUE(notes->isUniqueValueStrForFieldInTableIgnoreRecordID("project", "production", "projects", 1));

    EXPECT_EQ(takes->idForFirstRecordWithValueInColumn("Day 10", "name"), 3);
    EXPECT_EQ(takes->idForLastRecordWithValueInColumn("it's", "name"), 0);
    EXPECT_EQ(takes->idForFirstRecordWithValueInColumn("", "name"), 0);
}

TEST(VellActiveRecordDefaults, InListTexts)
{
    const struct {
        const char* name;
        QVariantList input;
        QString delimited;
        QString quoted;
    } cases[] = {
        {"texts", {QString("a"), QString("b's")}, "'a', 'b''s'", "'a', 'b''s'"},
        {"numbers and text", {1LL, 2.5, QString("x")}, "'1', '2.5', 'x'", "'1', '2.5', 'x'"},
        {"empty list", {}, "''", ""},
        {"only a null spelling", {QString("NULL")}, "''", "''"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VellActiveRecord::delimitedStringForDataInArray(row.input), row.delimited);
        EXPECT_EQ(VellActiveRecord::quoteDelimitedStringForComponentsInArray(row.input), row.quoted);
    }
    EXPECT_EQ(VellActiveRecord::tickDelimitedStringForComponentsInArray({QString("pk"), QString("name")}), "`pk`, `name`");

    // The texts work as IN lists.
    auto takes = VellActiveRecord::make<Takes>();
    ASSERT_TRUE(takes->doQuery("INSERT INTO takes (name) VALUES ('a'), ('b''s'), ('c')"));
    const QString list = VellActiveRecord::delimitedStringForDataInArray({QString("a"), QString("b's")});
    EXPECT_EQ(takes->countForQuery("SELECT COUNT(*) FROM takes WHERE name IN (" + list + ")"), 2);
}

TEST(VellActiveRecordDefaults, ListOrder)
{
    auto takes = VellActiveRecord::make<Takes>();
    EXPECT_EQ(takes->nextUserSort(), 0);
    ASSERT_TRUE(takes->doQuery("INSERT INTO takes (pk, userSort) VALUES (5, NULL)"));
    EXPECT_EQ(takes->nextUserSort(), 1);
    ASSERT_TRUE(takes->doQuery("INSERT INTO takes (pk, userSort) VALUES (3, 7), (9, 2)"));
    EXPECT_EQ(takes->nextUserSort(), 8);

    // Rows of any shape name their key.
    takes->rebuildUserSortsFromArray({5LL, QVariantList{3LL, 7LL}, QVariantMap{{"pk", 9LL}}});
    EXPECT_EQ(column(*takes, "SELECT pk FROM takes ORDER BY userSort"), QVariantList({5LL, 3LL, 9LL}));
    EXPECT_EQ(column(*takes, "SELECT userSort FROM takes ORDER BY userSort"), QVariantList({0LL, 1LL, 2LL}));
}

TEST(VellActiveRecordDefaults, UUIDFillsTouchOnlyEmptyValues)
{
    auto notes = VellActiveRecord::make<NoteRows>();
    ASSERT_TRUE(notes->doQuery("INSERT INTO projects (pk, production, project_uuid) VALUES (1, 'One', 'UUID-1'), "
                               "(2, 'Two', 'UUID-2')"));
    ASSERT_TRUE(notes->doQuery("INSERT INTO project_rows (pk, project_id, project_uuid) VALUES "
                               "(1, 1, 'UUID-1'), (2, 1, ''), (3, 2, NULL), (4, 7, ''), (5, 7, 'ORPHAN'), (6, 2, 'OWN'), (7, 0, '')"));
    notes->populateRelatedProjectUUID();
    const QVariantList filled = column(*notes, "SELECT IFNULL(project_uuid, 'null') FROM project_rows ORDER BY pk");
    EXPECT_EQ(filled, QVariantList({"UUID-1", "UUID-1", "UUID-2", "", "ORPHAN", "OWN", ""}));

    ASSERT_TRUE(notes->doQuery("INSERT INTO projects (pk, production, project_uuid) VALUES (3, 'Three', ''), (4, 'Four', NULL)"));
    notes->populateUUIDfieldNamedInTableNamed("project_uuid", "projects");
    const QVariantList uuids = column(*notes, "SELECT project_uuid FROM projects ORDER BY pk");
    ASSERT_EQ(uuids.size(), 4);
    EXPECT_EQ(uuids.at(0), "UUID-1");
    EXPECT_EQ(uuids.at(1), "UUID-2");
    const QRegularExpression pattern("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    EXPECT_TRUE(pattern.match(uuids.at(2).toString()).hasMatch()) << uuids.at(2).toString().toStdString();
    EXPECT_TRUE(pattern.match(uuids.at(3).toString()).hasMatch()) << uuids.at(3).toString().toStdString();
    EXPECT_NE(uuids.at(2), uuids.at(3));
}

namespace {

class CameraRows : public VellActiveRecord
{
public:
    qint64 projectID = 0;
    QString projectUUID;
    QString letter;

    void wakeFromInit() override
    {
        VellActiveRecord::wakeFromInit();
        wakeTable(QStringLiteral("clone_rows"),
                  QStringLiteral("CREATE TABLE IF NOT EXISTS clone_rows (pk integer PRIMARY KEY AUTOINCREMENT, "
                                 "project_id integer, project_uuid text, letter text)"));
    }
    void nuInstance() override
    {
        VellActiveRecord::nuInstance();
        projectID = 0;
        projectUUID.clear();
        letter.clear();
    }
    void loadFieldMembers() override
    {
        nuInstance();
        const QVariantList row = currentRow();
        setPk(integerAt(row, 0));
        projectID = integerAt(row, 1);
        projectUUID = stringAt(row, 2);
        letter = stringAt(row, 3);
    }
    void useProjectIDUUID(qint64 id, const QString& uuid) override
    {
        projectID = id;
        projectUUID = uuid;
    }
    void save() override
    {
        saveRowValues({"project_id", "project_uuid", "letter"}, {projectID, projectUUID, letter});
    }
};

} // namespace

TEST(VellActiveRecordDefaults, CloneCopiesAProjectsRowsToAnother)
{
    auto cameras = VellActiveRecord::make<CameraRows>();
    ASSERT_TRUE(cameras->doQuery("INSERT INTO clone_rows (project_id, project_uuid, letter) VALUES "
                                 "(1, 'P1', 'A'), (1, 'P1', 'B'), (3, 'P3', 'C')"));
    cameras->cloneRecordsWithSourceProjectIDDestProjectIDDestProjectUUID(1, 2, "P2");
    EXPECT_EQ(column(*cameras, "SELECT letter || project_id || project_uuid FROM clone_rows ORDER BY pk"),
              QVariantList({"A1P1", "B1P1", "C3P3", "A2P2", "B2P2"}));

    // Same project, a missing key or identity: nothing.
    cameras->cloneRecordsWithSourceProjectIDDestProjectIDDestProjectUUID(1, 1, "P1");
    cameras->cloneRecordsWithSourceProjectIDDestProjectIDDestProjectUUID(1, 0, "P0");
    cameras->cloneRecordsWithSourceProjectIDDestProjectIDDestProjectUUID(1, 4, "");
    EXPECT_EQ(cameras->count(), 5u);
}

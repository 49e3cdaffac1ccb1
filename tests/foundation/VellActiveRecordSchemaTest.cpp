/*
 * Checks how a record looks after the layout and the health of its SQLite table: columns added to
 * an older table, indexes, key lists, deletions, and damage that is found and perhaps repaired.
 * Where the starting state matters, the file is prepared with RecordsTest::makeDatabase before a
 * record opens it, so the record meets a layout or a fault it did not produce. Takes stands for a
 * class with its own table, PlainRecord for one that leaves the file as prepared. Within a test
 * the steps build on one another, since they work on the same file and often the same record.
 */
#include "VellActiveRecord.h"

#include "RecordsTestSupport.h"

#include "LogCapture.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

using RecordsTest::Takes;

namespace {

// A record on any file that creates nothing itself.
class PlainRecord : public VellActiveRecord
{
public:
    void wakeFromInit() override
    {
        VellActiveRecord::wakeFromInit();
        // The empty second argument is where a table class passes its CREATE TABLE statement.
        // Without one, the damage tests see the file exactly as they prepared it.
        wakeTable(QStringLiteral("shots"), QString(), ConnectionSettings::SQLiteDefaults);
    }
};

} // namespace

TEST(VellActiveRecordSchema, OlderNarrowerTableGainsColumnsWithFills)
{
    const QString path = TestEnvironment::makeTempFolder() + "/old.zud";
    // Two calls on one path: the first lays down the old table, the second puts rows into it. The
    // rows must exist before the record opens the file, or the fills would have nothing to work
    // on.
    RecordsTest::makeDatabase(path, RecordsTest::oldestTakesLayout());
    RecordsTest::makeDatabase(path, "INSERT INTO takes (userSort, name, timecodeOut) VALUES (0, 'A', '01:00:00:00'), "
                                  "(1, 'B', NULL)");

    auto takes = VellActiveRecord::makeWithDatabasePath<Takes>(path);
    // The columns are already in place when the factory returns; the test has not called addFields
    // itself yet.
    EXPECT_TRUE(takes->addFieldsAnswer);
    EXPECT_EQ(takes->fieldNamesArray(),
              QStringList({"pk", "userSort", "name", "timecodeOut", "rating", "circled", "note", "markerNumber",
                           "timecode", "ratio"}))
        << "timecode must be added although timecodeOut contains its name";
    const QList<QStringList> types = takes->fieldNamesTypesArrayForTableNamedDatabaseAlias("takes", "");
    // Columns count from pk at 0, so index 8 is timecode, behind markerNumber at 7.
    EXPECT_EQ(types.at(8), QStringList({"timecode", "varchar(32)"}));

    // Text columns fill with '', number and flag columns with 0, others stay NULL.
    EXPECT_EQ(takes->countForQuery("SELECT COUNT(*) FROM takes WHERE note = '' AND timecode = '' AND "
                                   "markerNumber = 0 AND circled = 0 AND rating = 0 AND ratio IS NULL"),
              2);
    // B was inserted second and has key 2. Its timecodeOut was NULL from the start and is still
    // NULL, because that column existed already and was not among the pairs handed over for
    // filling.
    takes->open(2);
    EXPECT_EQ(takes->name, "B");
    EXPECT_EQ(takes->countForQuery("SELECT COUNT(*) FROM takes WHERE timecodeOut IS NULL"), 1)
        << "only the columns of the listed pairs are filled";

    // Again: nothing to add (names compare without case), NULLs written since are repaired.
    ASSERT_TRUE(takes->doQuery("UPDATE takes SET note = NULL, timecodeOut = NULL"));
    // The answer is false because no column is new, yet the fill still runs for the listed names.
    // Both rows had NULL in note and timecodeOut, and both read '' two lines down. The entry
    // "short" carries no type and is passed over, so the table stays at 10 columns.
    EXPECT_FALSE(takes->addFields({{"NOTE", "text"}, {"timecodeOut", "varchar(32)"}, {"short"}}));
    EXPECT_EQ(takes->fieldNamesArray().size(), 10);
    EXPECT_EQ(takes->countForQuery("SELECT COUNT(*) FROM takes WHERE NOTE = '' AND timecodeOut = ''"), 2);

    EXPECT_FALSE(takes->addFields({}));
    EXPECT_FALSE(takes->addFieldsToTableInDatabaseAlias({{"x", "text"}}, "missing", ""));
    // Unlike addFields, needToAddFields compares names by exact case: "Note" counts as missing
    // although note exists.
    EXPECT_TRUE(takes->needToAddFields({"Note"}));
    EXPECT_FALSE(takes->needToAddFields({"note", "pk"}));
    EXPECT_FALSE(takes->needToAddFields({}));
}

TEST(VellActiveRecordSchema, IndexesCountsKeysAndDeletes)
{
    auto takes = VellActiveRecord::make<Takes>();
    EXPECT_TRUE(takes->addIndexToTableForFieldNamed("takes", "name,timecode"));
    // Asking again for an existing index still answers true. The index name joins the table and
    // the listed columns with underscores, giving takes_name_timecode.
    EXPECT_TRUE(takes->addIndexToTableForFieldNamed("takes", "name,timecode"));
    EXPECT_TRUE(takes->arrayOfDatabaseIndexes().contains(QVariant(QString("takes_name_timecode"))));

    for (const char* name : {"c", "a", "b"}) {
        takes->nuInstance();
        takes->name = name;
        takes->save();
    }
    EXPECT_EQ(takes->count(), 3u);
    EXPECT_EQ(takes->countForTableNamed("takes"), 3u);
    EXPECT_EQ(takes->countForQuery("SELECT pk FROM takes WHERE pk < 3"), 0) << "two rows answer 0";
    EXPECT_EQ(takes->getIDs(), QVariantList({1LL, 2LL, 3LL}));
    // The names were saved in the order c, a, b, so c has key 1, a key 2 and b key 3. Descending
    // by name that is c, b, a, hence 1, 3, 2.
    EXPECT_EQ(takes->allRecordIDsOrderedBySortDescending("name", true), QVariantList({1LL, 3LL, 2LL}));
    EXPECT_TRUE(takes->schemaForTableNamed("takes").startsWith("CREATE TABLE takes"));
    EXPECT_EQ(takes->schemaForTableNamed("nothing"), "");

    takes->nuInstance();
    takes->deleteRecord(); // pk 0: nothing
    EXPECT_EQ(takes->count(), 3u);
    // deleteRecord works on the loaded row, so key 2 has to be opened first. The variant with an
    // ID needs no loaded row.
    takes->open(2);
    takes->deleteRecord();
    takes->deleteRecordWithIDVacuum(3, true);
    EXPECT_EQ(takes->getIDs(), QVariantList({1LL}));
    takes->deleteAll();
    EXPECT_EQ(takes->count(), 0u);
    takes->deleteTableNamed("takes");
    EXPECT_FALSE(takes->hasExistingTableNamed("takes"));
}

TEST(VellActiveRecordSchema, DamagedIndexIsFoundAndRepairedByReindexing)
{
    const QString path = TestEnvironment::makeTempFolder() + "/damaged.zud";
    // An index built partial, whose schema text then loses its WHERE clause:
    // the index misses the entries the full definition calls for.
    RecordsTest::makeDatabase(path, "CREATE TABLE shots (pk integer PRIMARY KEY AUTOINCREMENT, scene text);"
                                  "INSERT INTO shots (scene) VALUES ('1'), ('2'), ('3'), ('4');"
                                  "CREATE INDEX shots_scene ON shots(scene) WHERE scene > '2';");
    // With writable_schema on, the stored text can be changed without touching the index itself.
    // The record opened below reads the new text and finds two entries where it calls for four.
    RecordsTest::makeDatabase(path, "PRAGMA writable_schema=ON;"
                                  "UPDATE sqlite_master SET sql = 'CREATE INDEX shots_scene ON shots(scene)' "
                                  "WHERE name = 'shots_scene';");

    auto record = VellActiveRecord::makeWithDatabasePath<PlainRecord>(path);
    LogCapture log;
    EXPECT_TRUE(record->isDatabaseDamaged());
    EXPECT_TRUE(log.contains("integrity_check = '"));
    // The answer tells whether damage remains after the attempt, so false means the repair worked.
    // The plain check after it must then agree, and the count shows that no row was lost on the
    // way.
    EXPECT_FALSE(record->isDatabaseDamagedAfterRepairAttempt());
    EXPECT_FALSE(record->isDatabaseDamaged());
    EXPECT_EQ(record->countForQuery("SELECT COUNT(*) FROM shots"), 4);
}

TEST(VellActiveRecordSchema, FileThatIsNotADatabaseIsDamaged)
{
    const QString path = TestEnvironment::makeTempFolder() + "/notadb.zud";
    {
        // The inner scope closes the file, and so writes its content out, before the record opens
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    LogCapture log;
    auto record = VellActiveRecord::makeWithDatabasePath<PlainRecord>(path);
    EXPECT_TRUE(record->isDatabaseDamaged());
    EXPECT_TRUE(record->isDatabaseDamagedAfterRepairAttempt());

    // The counterpart: a file in order must answer false to both questions, or the two checks
    // above would prove nothing.
    const QString soundPath = TestEnvironment::makeTempFolder() + "/sound.zud";
    RecordsTest::makeDatabase(soundPath, "CREATE TABLE shots (pk integer PRIMARY KEY, scene text);"
                                       "CREATE INDEX shots_scene ON shots(scene);");
    auto sound = VellActiveRecord::makeWithDatabasePath<PlainRecord>(soundPath);
    EXPECT_FALSE(sound->isDatabaseDamaged());
    EXPECT_FALSE(sound->isDatabaseDamagedAfterRepairAttempt());
}

TEST(VellActiveRecordSchema, DamageBeyondIndexesIsNotReindexed)
{
    const QString path = TestEnvironment::makeTempFolder() + "/broken.zud";
    // A NOT NULL column holding NULL: damage a rebuilt index cannot repair.
    RecordsTest::makeDatabase(path, "CREATE TABLE shots (pk integer PRIMARY KEY, scene text);"
                                  "INSERT INTO shots (scene) VALUES (NULL);");
    RecordsTest::makeDatabase(path, "PRAGMA writable_schema=ON;"
                                  "UPDATE sqlite_master SET sql = 'CREATE TABLE shots (pk integer PRIMARY KEY, scene text NOT NULL)' "
                                  "WHERE name = 'shots';");
    auto record = VellActiveRecord::makeWithDatabasePath<PlainRecord>(path);
    LogCapture log;
    EXPECT_TRUE(record->isDatabaseDamaged());
    // Still damaged: the NULL sits in the table row itself, which the attempt leaves as it is.
    EXPECT_TRUE(record->isDatabaseDamagedAfterRepairAttempt());
}

TEST(VellActiveRecordSchema, DeletingAFileRemovesOnlyAnEmptiedFolder)
{
    auto takes = VellActiveRecord::make<Takes>();
    const QString shared = TestEnvironment::makeTempFolder("shared");
    const QString alone = TestEnvironment::makeTempFolder("alone");
    for (const QString& path : {shared + "/a.txt", shared + "/b.txt", alone + "/a.txt"}) {
        QFile file(path);
        // Opening for writing creates the empty file, and the QFile closes it at the end of each
        // pass, before the deletions start.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The folder shared still holds b.txt and has to stay. The folder alone loses its last file
    // below and goes with it.
    takes->deleteFileAtURL(QUrl::fromLocalFile(shared + "/a.txt"));
    EXPECT_FALSE(QFile::exists(shared + "/a.txt"));
    EXPECT_TRUE(QFile::exists(shared + "/b.txt"));
    takes->deleteFileAtURL(QUrl::fromLocalFile(alone + "/a.txt"));
    EXPECT_FALSE(QFileInfo::exists(alone));
}

#include "VellActiveRecord.h"

#include "RecordsTestSupport.h"

#include "LogCapture.h"
#include "NotificationCenter.h"
#include "TestEnvironment.h"
#include "VellDAO.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using RecordsTest::Takes;

namespace {

QVariant cell(VellActiveRecord& record, const QString& sql)
{
    record.doQueryAndFetchResultsAs(sql, ResultRowsAsArrays);
    const QVariantList& rows = record.myDao()->theResults();
    return rows.isEmpty() ? QVariant() : rows.first().toList().value(0);
}

// Asks SQLite itself whether the cell is NULL. A NULL read as a value arrives as empty text, so
// looking at the loaded field could not tell it from a stored ''.
bool isNullCell(VellActiveRecord& record, const QString& column, qint64 pk)
{
    return cell(record, QStringLiteral("SELECT `%1` IS NULL FROM takes WHERE pk = %2").arg(column).arg(pk)).toLongLong() == 1;
}

} // namespace

TEST(VellActiveRecord, SetUpRunsTheTableClassHooksAndCreatesItsTable)
{
    auto takes = VellActiveRecord::make<Takes>();
    EXPECT_TRUE(takes->isInitialised());
    EXPECT_EQ(takes->myTableName(), "takes");
    EXPECT_EQ(takes->myDatabaseName(), "divorore_zuza.zud");
    EXPECT_TRUE(takes->isDatabaseInAppSupport());
    // The default file has to be the main database, because the restore notices and
    // isDatabaseInAppSupport depend on which file a record is on.
    EXPECT_EQ(takes->myDao()->databasePath(), RecordsTest::mainDatabasePath());
    EXPECT_TRUE(takes->hasExistingTableNamed("takes"));
    EXPECT_EQ(cell(*takes, "PRAGMA journal_mode").toString(), "wal");

    // Another file: named after the file, not on the main database.
    const QString other = TestEnvironment::makeTempFolder() + "/companion.sql";
    auto elsewhere = VellActiveRecord::makeWithDatabasePath<Takes>(other);
    EXPECT_EQ(elsewhere->myDatabaseName(), "companion.sql");
    EXPECT_FALSE(elsewhere->isDatabaseInAppSupport());
    // Neither the file nor its table existed before: opening at a new path creates both.
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(elsewhere->hasExistingTableNamed("takes"));
}

TEST(VellActiveRecord, SavesLoadsAndUpdatesTheCurrentRow)
{
    auto takes = VellActiveRecord::make<Takes>();
    takes->nuInstance();
    // The quote tests the writing of text, and the marker number below exceeds 32 bits, so a
    // narrowing on the way in or out would show.
    takes->name = "Scene 4's take";
    takes->timecodeOut = "01:00:10:00";
    takes->rating = 2.5;
    takes->circled = true;
    takes->note = "NULL"; // a null spelling is stored as the empty string
    takes->markerNumber = 5000000000LL;
    takes->setUserSort(3);
    takes->save();
    // The save of a new row hands the key back to the record. The rest of the test relies on this
    // row having key 1.
    ASSERT_EQ(takes->pk(), 1);

    // A second record on its own connection reads the row, so the values come from the database
    // and not from the fields just set.
    auto reader = VellActiveRecord::make<Takes>();
    reader->open(1);
    EXPECT_EQ(reader->pk(), 1);
    EXPECT_EQ(reader->userSort(), 3);
    EXPECT_EQ(reader->name, "Scene 4's take");
    EXPECT_EQ(reader->timecodeOut, "01:00:10:00");
    EXPECT_DOUBLE_EQ(reader->rating, 2.5);
    EXPECT_TRUE(reader->circled);
    EXPECT_EQ(reader->note, "");
    EXPECT_EQ(reader->markerNumber, 5000000000LL);

    // A loaded row saves in place.
    reader->name = "Scene 5";
    reader->save();
    EXPECT_EQ(reader->pk(), 1);
    EXPECT_EQ(reader->count(), 1u);
    // openWhere takes the whole clause, including the word WHERE.
    takes->openWhere("WHERE `name` = 'Scene 5'");
    EXPECT_EQ(takes->pk(), 1);

    // A key that does not exist resets the record; its save inserts anew.
    reader->open(999);
    // Key 0 marks a record without a stored row. Were the old key 1 kept here, the save below
    // would overwrite the first row instead of adding a second.
    EXPECT_EQ(reader->pk(), 0);
    EXPECT_EQ(reader->name, "");
    EXPECT_FALSE(reader->circled);
    reader->name = "Scene 6";
    reader->save();
    EXPECT_EQ(reader->pk(), 2);

    EXPECT_EQ(takes->valueFromColumnForRecordWithID("name", 2).toString(), "Scene 6");
    // Key 0 and an empty column name read as empty text.
    EXPECT_EQ(takes->valueFromColumnForRecordWithID("name", 0).toString(), "");
    EXPECT_EQ(takes->valueFromColumnForRecordWithID("", 2).toString(), "");
}

TEST(VellActiveRecord, FailedInsertKeepsPkZero)
{
    auto takes = VellActiveRecord::make<Takes>();
    takes->nuInstance();
    takes->name = "Unique";
    takes->save();
    ASSERT_EQ(takes->pk(), 1);

    auto twin = VellActiveRecord::make<Takes>();
    twin->nuInstance();
    twin->name = "Unique"; // violates UNIQUE
    LogCapture log;
    twin->save();
    // The row with key 1 already holds this name, so the insert fails. With that key adopted, a
    // later save of twin would overwrite the other record's row.
    EXPECT_EQ(twin->pk(), 0) << "a failed insert must not adopt another row's id";
    EXPECT_EQ(twin->count(), 1u);
}

TEST(VellActiveRecord, SingleColumnWritersAlsoFillNullCells)
{
    auto takes = VellActiveRecord::make<Takes>();
    ASSERT_TRUE(takes->doQuery("INSERT INTO takes (pk, name) VALUES (7, 'x')"));
    // The cells are set to NULL explicitly, so the test does not depend on the defaults of the
    // columns.
    ASSERT_TRUE(takes->doQuery("UPDATE takes SET note = NULL, markerNumber = NULL, circled = NULL, rating = NULL WHERE pk = 7"));
    ASSERT_TRUE(isNullCell(*takes, "note", 7));

    // The writers address the row by its key; no row has been loaded into the record at this
    // point. open(7) afterwards fetches what they stored.
    takes->saveStringToTableFieldForRecordWithID("it's", "note", 7);
    takes->saveIntegerToTableFieldForRecordWithID(42, "markerNumber", 7);
    takes->saveBooleanToTableFieldForRecordWithID(true, "circled", 7);
    takes->saveDoubleToTableFieldForRecordWithID(1.25, "rating", 7);
    takes->open(7);
    EXPECT_EQ(takes->note, "it's");
    EXPECT_EQ(takes->markerNumber, 42);
    EXPECT_TRUE(takes->circled);
    EXPECT_DOUBLE_EQ(takes->rating, 1.25);

    // Writes over existing values, and through the overload naming the table.
    takes->saveStringToTableFieldForRecordWithID("NULL", "takes", "note", 7);
    takes->saveIntegerToTableFieldForRecordWithID(0, "markerNumber", 7);
    // The number is stored rounded at its sixth decimal: 0.1234567 becomes 0.123457.
    takes->saveDoubleToTableFieldForRecordWithID(0.1234567, "rating", 7);
    takes->open(7);
    EXPECT_EQ(takes->note, "");
    // Needed beside the comparison above, because a NULL would also load as an empty note.
    EXPECT_FALSE(isNullCell(*takes, "note", 7));
    EXPECT_EQ(takes->markerNumber, 0);
    EXPECT_DOUBLE_EQ(takes->rating, 0.123457);

    // The new key comes first, then the present one: row 7 becomes row 8.
    takes->saveNewIDForRecordWithID(8, 7);
    EXPECT_EQ(takes->countForQuery("SELECT COUNT(*) FROM takes WHERE pk = 8"), 1);
}

TEST(VellActiveRecord, EscapesOnlyTextAndDropsNullSpellings)
{
    // The null spellings match the whole text and its exact case, which is why "NULL" vanishes and
    // "null" stays. A value that is not text gives an empty string, so 12 does not turn into "12".
    const struct {
        const char* name;
        QVariant input;
        QString expected;
    } cases[] = {
        {"plain", QString("Scene"), "Scene"},
        {"one quote", QString("it's"), "it''s"},
        {"two quotes", QString("''"), "''''"},
        {"null text", QString("NULL"), ""},
        {"nil", QString("nil"), ""},
        {"(null)", QString("(null)"), ""},
        {"<null>", QString("<null>"), ""},
        {"<nil>", QString("<nil>"), ""},
        {"lower-case null is text", QString("null"), "null"},
        {"number", QVariant(12), ""},
        {"invalid", QVariant(), ""},
        {"zero character", QString("a") + QChar(0) + QString("b"), "ab"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VellActiveRecord::escape_str(row.input), row.expected);
    }
    EXPECT_TRUE(VellActiveRecord::boolFromNumber(QString("1")));
    EXPECT_FALSE(VellActiveRecord::boolFromNumber(QString("")));
    EXPECT_EQ(VellActiveRecord::stringFromBoolean(true), "1");
    const QString uuid = VellActiveRecord::stringWithNewUUID();
    // The form of a random UUID in capitals: the third group starts with 4 for the version, the
    // fourth with 8, 9, A or B for the variant.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$")
                    .match(uuid)
                    .hasMatch())
        << uuid.toStdString();
}

TEST(VellActiveRecord, RestoreNotificationsCloseAndReopenMainConnections)
{
    auto first = VellActiveRecord::make<Takes>();
    auto second = VellActiveRecord::make<Takes>();
    // A record on a different file, to show that the restore notices leave such connections open.
    const QString otherPath = TestEnvironment::makeTempFolder() + "/other.zud";
    auto other = VellActiveRecord::makeWithDatabasePath<Takes>(otherPath);
    first->nuInstance();
    first->name = "kept";
    first->save();

    // Without a preceding close, the reopen notice changes nothing.
    NotificationCenter::defaultCenter().postNotificationName("reRizivRestoreDidEnd");
    EXPECT_TRUE(first->myDao()->isOpen());

    // The file is about to be replaced, so both main connections must be closed when this call
    // returns. The checks follow directly, without an event loop in between.
    NotificationCenter::defaultCenter().postNotificationName("reRizivRestoreWillBegin");
    EXPECT_FALSE(first->myDao()->isOpen());
    EXPECT_FALSE(second->myDao()->isOpen());
    EXPECT_TRUE(other->myDao()->isOpen());
    // Checkpointed: the write-ahead log holds nothing the main file lacks.
    const QFileInfo wal(RecordsTest::mainDatabasePath() + "-wal");
    EXPECT_TRUE(!wal.exists() || wal.size() == 0);
    {
        LogCapture log;
        // While closed, a count answers 0. The row itself is still in the file, as the count of 1
        // after reopening shows.
        EXPECT_EQ(first->count(), 0u);
    }

    NotificationCenter::defaultCenter().postNotificationName("reRizivRestoreDidEnd");
    EXPECT_TRUE(first->myDao()->isOpen());
    EXPECT_TRUE(second->myDao()->isOpen());
    EXPECT_EQ(second->count(), 1u);
    // The journal mode is asked again because the connection is a new one and has gone through its
    // set-up anew.
    EXPECT_EQ(cell(*second, "PRAGMA journal_mode").toString(), "wal");

    // A destroyed record stops observing.
    second.reset();
    NotificationCenter::defaultCenter().postNotificationName("reRizivRestoreWillBegin");
    NotificationCenter::defaultCenter().postNotificationName("reRizivRestoreDidEnd");
    EXPECT_EQ(first->count(), 1u);
}

// Rows an import refills one by one: a write-ahead log without a disk sync
// per commit, on this connection only, and again after a restore's reopen.
TEST(VellActiveRecord, RebuildableDataKeepsItsConnectionSettingsAcrossARestore)
{
    // A table class with nothing but a key, whose one difference from Takes that matters here is
    // the settings value passed to wakeTable.
    class ImportedRows : public VellActiveRecord
    {
    public:
        void wakeFromInit() override
        {
            VellActiveRecord::wakeFromInit();
            wakeTable(QStringLiteral("imported_rows"),
                      QStringLiteral("CREATE TABLE IF NOT EXISTS imported_rows (pk integer PRIMARY KEY AUTOINCREMENT)"),
                      ConnectionSettings::RebuildableData);
        }
    };
    constexpr qint64 kNormal = 1;
    constexpr qint64 kFull = 2;
    auto rows = VellActiveRecord::make<ImportedRows>();
    auto takes = VellActiveRecord::make<Takes>();
    EXPECT_EQ(cell(*rows, "PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(cell(*rows, "PRAGMA synchronous").toLongLong(), kNormal);
    // Both records are on the same file, yet takes keeps full syncing: the setting belongs to a
    // connection, not to the file.
    EXPECT_EQ(cell(*takes, "PRAGMA synchronous").toLongLong(), kFull);

    NotificationCenter::defaultCenter().postNotificationName("reRizivRestoreWillBegin");
    NotificationCenter::defaultCenter().postNotificationName("reRizivRestoreDidEnd");
    ASSERT_TRUE(rows->myDao()->isOpen());
    // SQLite does not keep synchronous in the file, so the reopened connection would fall back to
    // its default unless the record applied its settings again.
    EXPECT_EQ(cell(*rows, "PRAGMA synchronous").toLongLong(), kNormal);
    EXPECT_TRUE(rows->doQuery("INSERT INTO imported_rows DEFAULT VALUES"));
    EXPECT_EQ(rows->count(), 1u);
}

TEST(VellActiveRecord, BatchThatFailsHalfWayLeavesNothing)
{
    auto takes = VellActiveRecord::make<Takes>();
    LogCapture log;

    ASSERT_TRUE(takes->beginTransaction());
    EXPECT_TRUE(takes->doQuery("INSERT INTO takes (name) VALUES ('a')"));
    EXPECT_FALSE(takes->doQuery("INSERT INTO takes (name) VALUES ('a')")); // UNIQUE
    // This insert would succeed on its own. It is refused because the batch has already failed, so
    // nothing that follows a failure can slip in.
    EXPECT_FALSE(takes->doQuery("INSERT INTO takes (name) VALUES ('c')"));
    // Ending a failed batch undoes it and answers false, so the first 'a' is gone too and the
    // count is 0.
    EXPECT_FALSE(takes->endTransaction());
    EXPECT_EQ(takes->count(), 0u);

    // The write lock is released: another connection writes at once.
    auto other = VellActiveRecord::make<Takes>();
    EXPECT_TRUE(other->doQuery("INSERT INTO takes (name) VALUES ('b')"));
    EXPECT_EQ(takes->count(), 1u);

    // Nested batches commit once, at the outermost end.
    ASSERT_TRUE(takes->beginTransaction());
    // The second begin opens no transaction of its own. The first end below still leaves the
    // record in a transaction, and the second end commits.
    ASSERT_TRUE(takes->beginTransaction());
    EXPECT_TRUE(takes->doQuery("INSERT INTO takes (name) VALUES ('d')"));
    EXPECT_TRUE(takes->endTransaction());
    EXPECT_TRUE(takes->isInTransaction());
    EXPECT_TRUE(takes->endTransaction());
    // The other connection sees 'b' and 'd', which proves that the outermost end committed.
    EXPECT_EQ(other->count(), 2u);
}

TEST(VellActiveRecord, BatchWhoseBeginFailsWritesNothing)
{
    auto takes = VellActiveRecord::make<Takes>();
    LogCapture log;
    // A transaction already open on the connection makes BEGIN fail.
    ASSERT_TRUE(takes->myDao()->doQuery("BEGIN"));
    EXPECT_FALSE(takes->beginTransaction());
    // After a failed begin, writes are refused until the matching end. A caller that ignores the
    // answer of beginTransaction thus does not write half a batch row by row.
    EXPECT_FALSE(takes->doQuery("INSERT INTO takes (name) VALUES ('a')"));
    // The end must be called even though the begin failed: it answers false and makes the record
    // usable again, as the insert of 'b' shows.
    EXPECT_FALSE(takes->endTransaction());
    EXPECT_FALSE(takes->isInTransaction());
    EXPECT_EQ(takes->count(), 0u);
    EXPECT_TRUE(takes->doQuery("INSERT INTO takes (name) VALUES ('b')"));
    auto other = VellActiveRecord::make<Takes>();
    // Seen from a second connection, so 'b' is committed and not caught in the BEGIN sent at the
    // start.
    EXPECT_EQ(other->count(), 1u);
}

// Rows are written with bound values that spell what the literals did: each
// value keeps the type its column gives it, and a statement compiled once
// serves every row, also after the connection was closed and opened again.
TEST(VellActiveRecord, BoundRowWritesStoreWhatLiteralsStored)
{
    auto takes = VellActiveRecord::make<Takes>();
    // The three rows have names "it's 0" to "it's 2", ratings 0.0, 0.1 and 0.2, and markers 0, -1
    // and -2. The explicit length 3 keeps the zero character inside the note, which is stored as
    // "ab"; the third note, "nil", is stored empty.
    for (int i = 0; i < 3; ++i) {
        takes->nuInstance();
        takes->name = QStringLiteral("it's %1").arg(i);
        takes->rating = 0.1 * i;
        takes->circled = i == 1;
        takes->note = i == 2 ? QStringLiteral("nil") : QString::fromUtf8("a\0b", 3);
        takes->markerNumber = -i;
        takes->save();
        ASSERT_EQ(takes->pk(), i + 1);
    }
    // A compiled statement belongs to the connection it was made on. After the reopening the
    // record must compile it again, and the save below would fail with a stale one.
    takes->closeMyDatabase();
    ASSERT_TRUE(takes->openMyDatabase());
    takes->open(2);
    takes->name = QStringLiteral("moved");
    takes->save();

    // A rating of 0.0 must still be a real and a flag an integer, whatever type the value was
    // bound with.
    EXPECT_EQ(cell(*takes, "SELECT group_concat(typeof(rating) || ',' || typeof(circled) || ',' || typeof(markerNumber) "
                           "|| ',' || typeof(note), ';') FROM takes")
                  .toString(),
              "real,integer,integer,text;real,integer,integer,text;real,integer,integer,text");
    // The inner query fixes the order of the rows before they are joined. In the third row the two
    // bars side by side are the empty note.
    EXPECT_EQ(cell(*takes, "SELECT group_concat(name || '|' || note || '|' || rating || '|' || markerNumber, ';') FROM "
                           "(SELECT * FROM takes ORDER BY pk)")
                  .toString(),
              "it's 0|ab|0.0|0;moved|ab|0.1|-1;it's 2||0.2|-2");
}

// Records that share a connection share its transaction: a batch of one
// covers the other's writes, and a batch begun inside a read snapshot is a
// savepoint that undoes only its own statements when one fails.
TEST(VellActiveRecord, SharedConnectionsAndSnapshotsHoldOneTransaction)
{
    auto takes = VellActiveRecord::make<Takes>();
    auto other = VellActiveRecord::make<Takes>();
    // From here on both records use one VellDAO object, so whatever one begins or ends applies to
    // the other.
    other->shareConnectionOf(*takes);
    EXPECT_EQ(other->myDao(), takes->myDao());
    LogCapture log;

    ASSERT_TRUE(takes->beginTransaction());
    EXPECT_TRUE(other->doQuery("INSERT INTO takes (name) VALUES ('a')"));
    // Fails because of the row other wrote one line above. Ending the batch then takes that row
    // away as well, although other never began a batch.
    EXPECT_FALSE(takes->doQuery("INSERT INTO takes (name) VALUES ('a')")); // UNIQUE
    EXPECT_FALSE(takes->endTransaction());
    EXPECT_EQ(other->count(), 0u);

    ASSERT_TRUE(takes->beginReadSnapshot());
    EXPECT_FALSE(other->beginReadSnapshot()); // one transaction at a time
    // Written inside the snapshot but before the batch, so the undoing of the batch below must not
    // reach it.
    EXPECT_TRUE(other->doQuery("INSERT INTO takes (name) VALUES ('kept')"));
    // Inside the snapshot this begin is accepted, where a second snapshot was refused. The failed
    // batch loses its first 'b' too, and the next batch starts afresh and keeps 'c'.
    ASSERT_TRUE(other->beginTransaction());
    EXPECT_TRUE(other->doQuery("INSERT INTO takes (name) VALUES ('b')"));
    EXPECT_FALSE(other->doQuery("INSERT INTO takes (name) VALUES ('b')"));
    EXPECT_FALSE(other->endTransaction());
    ASSERT_TRUE(other->beginTransaction());
    EXPECT_TRUE(other->doQuery("INSERT INTO takes (name) VALUES ('c')"));
    EXPECT_TRUE(other->endTransaction());
    // Ending the snapshot commits what survived: reader, on its own connection, finds 'kept' and
    // 'c'.
    EXPECT_TRUE(takes->endReadSnapshot());

    auto reader = VellActiveRecord::make<Takes>();
    EXPECT_EQ(cell(*reader, "SELECT group_concat(name, ',') FROM (SELECT name FROM takes ORDER BY pk)").toString(),
              "kept,c");
    // Nothing is left open: a batch of its own commits again.
    ASSERT_TRUE(takes->beginTransaction());
    EXPECT_TRUE(takes->doQuery("INSERT INTO takes (name) VALUES ('d')"));
    EXPECT_TRUE(takes->endTransaction());
    // The rows are 'kept', 'c' and 'd'.
    EXPECT_EQ(reader->count(), 3u);
}

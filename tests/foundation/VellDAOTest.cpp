/*
 * Checks the thin layer over SQLite: running statements, the shapes and types of results, opening
 * files by path, by name, from the resources or from outside, and the log of changing statements.
 * Results stay in the VellDAO object and are fetched with theResults after the call, so the order
 * of calls decides what a test sees. Failures answer false and leave a message, which LogCapture
 * collects for checking. Later tests put several connections on one file, also across threads, to
 * check locking, reads alongside an open connection and schema changes made elsewhere.
 */
#include "VellDAO.h"

#include "ActionsDelegate.h"
#include "DatabaseFixtures.h"
#include "LogCapture.h"
#include "ReadAlongside.h"
#include "StandardFolders.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVariantMap>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

using DatabaseFixtures::makeDatabase;
using DatabaseFixtures::ResourcesFolderGuard;

// Stands in for the application when the query log asks for an account. It gives the same account
// for any action and records the names of the actions in order, so a test can check what was asked
// and how often.
class AccountDelegate : public ActionsDelegate
{
public:
    explicit AccountDelegate(QString account) : m_account(std::move(account)) {}
    // Part of the interface that must be implemented; these tests expect nothing from it.
    void doActionNamedWithObject(const QString&, const QVariant&) override {}
    QVariant objectForAction(const QString& actionName) override
    {
        asked << actionName;
        return m_account;
    }
    QStringList asked;

private:
    QString m_account;
};

// Gives each test a new folder with a table of three rows. Row 2 has NULL in r, and b is NULL
// throughout, since the insert leaves it out. The UNIQUE name is what the constraint test
// violates.
class VellDAOTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestEnvironment::makeTempFolder(QStringLiteral("dao"));
        path = folder + QStringLiteral("/test.db");
        // An assertion that fails here skips the test body, which would make no sense without the
        // table.
        ASSERT_TRUE(dao.openDatabaseAtPath(path));
        ASSERT_TRUE(dao.doQuery(QStringLiteral("CREATE TABLE t (pk INTEGER PRIMARY KEY, name TEXT UNIQUE, n INTEGER, r REAL, b BLOB)")));
        ASSERT_TRUE(dao.doQuery(QStringLiteral("INSERT INTO t (pk, name, n, r) VALUES (1, 'one', 1, 1.5), (2, 'two', 2, NULL), (3, 'three', 3, -0.25)")));
    }

    // Runs a query and returns its rows. A failing query is reported with its text but does not
    // stop the test, so the caller then compares whatever rows there are.
    QVariantList fetch(const QString& sql, qint64 shape)
    {
        EXPECT_TRUE(dao.doQueryAndFetchResultsAs(sql, shape)) << sql.toStdString();
        return dao.theResults();
    }

    QString folder;
    QString path;
    VellDAO dao;
};

} // namespace

TEST_F(VellDAOTest, ResultShapes)
{
    // Values stand in the order of the columns, and integers arrive as qint64 whatever their size.
    EXPECT_EQ(fetch(QStringLiteral("SELECT pk, name FROM t WHERE pk < 3 ORDER BY pk"), ResultRowsAsArrays),
              QVariantList({QVariantList({qint64(1), QStringLiteral("one")}), QVariantList({qint64(2), QStringLiteral("two")})}));

    const QVariantList dictionaries = fetch(QStringLiteral("SELECT pk, name, r FROM t WHERE pk = 2"), ResultRowsAsDictionaries);
    ASSERT_EQ(dictionaries.size(), 1);
    const QVariantMap row = dictionaries.first().toMap();
    EXPECT_EQ(row.value(QStringLiteral("pk")), QVariant(qint64(2)));
    EXPECT_EQ(row.value(QStringLiteral("name")), QVariant(QStringLiteral("two")));
    // The NULL in r is present under its key as empty text; it is neither left out nor an invalid
    // value.
    EXPECT_EQ(row.value(QStringLiteral("r")), QVariant(QStringLiteral("")));

    EXPECT_EQ(fetch(QStringLiteral("SELECT name FROM t ORDER BY pk"), ResultSingleColumnValues),
              QVariantList({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));

    // Any other shape yields an empty list per row.
    EXPECT_EQ(fetch(QStringLiteral("SELECT name FROM t"), 7), QVariantList(3, QVariant(QVariantList())));
}

TEST_F(VellDAOTest, DictionaryKeysLoseBackticksAndTheLaterDuplicateWins)
{
    const QVariantList rows = fetch(QStringLiteral("SELECT COUNT(`pk`) FROM t"), ResultRowsAsDictionaries);
    ASSERT_EQ(rows.size(), 1);
    // SQLite names the column after the expression as written, backticks included. The key comes
    // without them, so callers look it up as COUNT(pk).
    EXPECT_EQ(rows.first().toMap(), QVariantMap({{QStringLiteral("COUNT(pk)"), qint64(3)}}));

    const QVariantList duplicate = fetch(QStringLiteral("SELECT 'first' AS x, 'second' AS x"), ResultRowsAsDictionaries);
    EXPECT_EQ(duplicate.first().toMap(), QVariantMap({{QStringLiteral("x"), QStringLiteral("second")}}));
}

TEST_F(VellDAOTest, DecodesEachStorageClass)
{
    struct Case {
        const char* name;
        const char* expression;
        QVariant expected;
    };
    // 4294967297 is 2^32 + 1 and -9007199254740993 is -(2^53 + 1): the first would break in 32
    // bits, the second when passed through a double. Byte FF does not occur in UTF-8, and C3 must
    // be followed by a continuation byte, which 28 is not. Such a value becomes empty as a whole;
    // the readable 61 before FF is not kept.
    const Case cases[] = {
        {"64-bit integer", "4294967297", QVariant(qint64(4294967297LL))},
        {"negative integer", "-9007199254740993", QVariant(qint64(-9007199254740993LL))},
        {"real", "2.5", QVariant(2.5)},
        {"text", "'caf\xc3\xa9'", QVariant(QStringLiteral("caf\u00e9"))},
        {"text cut at zero", "'ab' || char(0) || 'cd'", QVariant(QStringLiteral("ab"))},
        {"text not UTF-8", "CAST(X'61FF' AS TEXT)", QVariant(QStringLiteral(""))},
        {"blob as UTF-8", "X'414243'", QVariant(QStringLiteral("ABC"))},
        {"blob cut at zero", "X'41004243'", QVariant(QStringLiteral("A"))},
        {"blob not UTF-8", "X'C328'", QVariant(QStringLiteral(""))},
        {"empty blob", "X''", QVariant(QStringLiteral(""))},
        {"null", "NULL", QVariant(QStringLiteral(""))},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const QVariantList values = fetch(QStringLiteral("SELECT %1").arg(QString::fromUtf8(row.expression)), ResultSingleColumnValues);
        ASSERT_EQ(values.size(), 1);
        EXPECT_EQ(values.first(), row.expected);
        // Empty text, not a null value, even where the cell was NULL. This line catches what a
        // comparison of the text alone might let pass.
        EXPECT_FALSE(values.first().isNull());
    }
}

TEST_F(VellDAOTest, BoundValuesKeepTheirTypeAndNeverBecomeSql)
{
    // The type column is the storage class SQLite reports. A bool is stored as integer 1. A null
    // QString still counts as text, while an invalid QVariant is bound as NULL and reads back as
    // empty text.
    const struct {
        const char* name;
        QVariant value;
        const char* type;
        QVariant readBack;
    } cases[] = {
        {"integer", QVariant(qint64(4294967297LL)), "integer", QVariant(qint64(4294967297LL))},
        {"int", QVariant(7), "integer", QVariant(qint64(7))},
        {"bool", QVariant(true), "integer", QVariant(qint64(1))},
        {"double", QVariant(-0.25), "real", QVariant(-0.25)},
        {"text with quotes and SQL", QVariant(QStringLiteral("x'); DROP TABLE t; --")), "text",
         QVariant(QStringLiteral("x'); DROP TABLE t; --"))},
        {"empty text", QVariant(QString()), "text", QVariant(QStringLiteral(""))},
        {"invalid value", QVariant(), "null", QVariant(QStringLiteral(""))},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The value is bound twice: typeof shows how it arrived in SQLite, the second column how
        // it is read back.
        ASSERT_TRUE(dao.doQueryWithValuesAndFetchResultsAs(QStringLiteral("SELECT typeof(?), ?"), {row.value, row.value},
                                                           ResultRowsAsArrays));
        EXPECT_EQ(dao.theResults(), QVariantList({QVariantList({QString::fromLatin1(row.type), row.readBack})}));
    }
    // The quote needs no doubling here, since a bound value is not part of the statement text.
    ASSERT_TRUE(dao.doQueryWithValuesAndFetchResultsAs(QStringLiteral("UPDATE t SET name = ? WHERE pk = ?"),
                                                       {QStringLiteral("it's"), 2}, ResultRowsAsArrays));
    EXPECT_EQ(fetch(QStringLiteral("SELECT name FROM t WHERE pk = 2"), ResultSingleColumnValues),
              QVariantList({QStringLiteral("it's")}));

    // A count of values that does not fit the text runs nothing.
    EXPECT_FALSE(dao.doQueryWithValuesAndFetchResultsAs(QStringLiteral("UPDATE t SET name = ? WHERE pk = ?"),
                                                        {QStringLiteral("lost")}, ResultRowsAsArrays));
    EXPECT_FALSE(dao.doQueryWithValuesAndFetchResultsAs(QStringLiteral("SELECT name FROM t"), {1}, ResultRowsAsArrays));
    EXPECT_EQ(fetch(QStringLiteral("SELECT COUNT(*) FROM t WHERE name = 'lost'"), ResultSingleColumnValues),
              QVariantList({qint64(0)}));
}

TEST_F(VellDAOTest, StatementsThatReturnNothing)
{
    EXPECT_TRUE(fetch(QStringLiteral("SELECT name FROM t WHERE pk = 99"), ResultRowsAsArrays).isEmpty());
    // An UPDATE that matches no row is a success. Callers cannot tell from the answer whether
    // anything changed.
    EXPECT_TRUE(dao.doQueryAndFetchResultsAs(QStringLiteral("UPDATE t SET name = 'x' WHERE pk = 99"), ResultRowsAsArrays));
    EXPECT_TRUE(dao.theResults().isEmpty());

    // More than one column in the single-value shape adds nothing.
    EXPECT_TRUE(fetch(QStringLiteral("SELECT pk, name FROM t"), ResultSingleColumnValues).isEmpty());
}

TEST_F(VellDAOTest, EmptyTextAndMissingConnectionAnswerFalse)
{
    LogCapture log;
    // Empty text is refused with its own message before SQLite is involved.
    EXPECT_FALSE(dao.doQueryAndFetchResultsAs(QString(), ResultRowsAsArrays));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR [str_sql length] == 0")));
    EXPECT_TRUE(dao.theResults().isEmpty());

    VellDAO unopened;
    EXPECT_FALSE(unopened.doQuery(QStringLiteral("SELECT 1")));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR fDBLink is NULL")));
    // Without a connection there is no last key, and 0 stands for that.
    EXPECT_EQ(unopened.lastInsertID(), 0u);
}

TEST_F(VellDAOTest, AConstraintViolationAnswersFalseAndStoresNothing)
{
    LogCapture log;
    // Key 4 is free, so it is the name 'one' alone that makes the insert fail. The count of 3 at
    // the end confirms that nothing was stored.
    EXPECT_FALSE(dao.doQueryAndFetchResultsAs(QStringLiteral("INSERT INTO t (pk, name) VALUES (4, 'one')"), ResultRowsAsArrays));
    EXPECT_TRUE(dao.theResults().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("UNIQUE constraint failed: t.name")));
    EXPECT_EQ(fetch(QStringLiteral("SELECT COUNT(*) FROM t"), ResultSingleColumnValues), QVariantList({qint64(3)}));
}

TEST_F(VellDAOTest, RowsReadBeforeAFailingStepStay)
{
    // abs() of the smallest integer raises an overflow error on the third row.
    LogCapture log;
    // The smallest 64-bit integer is written as a subtraction, because SQLite would read its
    // digits as one literal too large for an integer and make it a real. Rows 1 and 2 return their
    // key and the third fails.
    EXPECT_FALSE(dao.doQueryAndFetchResultsAs(
        QStringLiteral("SELECT CASE WHEN pk < 3 THEN pk ELSE abs(-9223372036854775807 - 1) END FROM t ORDER BY pk"),
        ResultSingleColumnValues));
    // The call answered false, yet both rows read before the error are there. A caller must
    // therefore check the answer and not just whether there are results.
    EXPECT_EQ(dao.theResults(), QVariantList({qint64(1), qint64(2)}));
    EXPECT_TRUE(log.contains(QStringLiteral("integer overflow")));
}

TEST_F(VellDAOTest, OnlyTheFirstOfSeveralStatementsRuns)
{
    // SQLite compiles the text up to the first semicolon. The call answers true although the
    // second DELETE did not run, and row 2 is still there.
    EXPECT_TRUE(dao.doQuery(QStringLiteral("DELETE FROM t WHERE pk = 1; DELETE FROM t WHERE pk = 2")));
    EXPECT_EQ(fetch(QStringLiteral("SELECT pk FROM t ORDER BY pk"), ResultSingleColumnValues), QVariantList({qint64(2), qint64(3)}));
}

TEST_F(VellDAOTest, PlainQueryKeepsOrReplacesTheResults)
{
    // Leaves three results and the single-column shape behind, and the calls below depend on both.
    fetch(QStringLiteral("SELECT name FROM t ORDER BY pk"), ResultSingleColumnValues);
    LogCapture log;
    // Compiling fails before the list is emptied, so the three earlier results survive.
    EXPECT_FALSE(dao.doQuery(QStringLiteral("SELEKT nonsense")));
    EXPECT_TRUE(log.contains(QStringLiteral("Prepare-error #1")));
    EXPECT_TRUE(log.contains(QStringLiteral("str_sql = 'SELEKT nonsense'")));
    EXPECT_EQ(dao.theResults().size(), 3);

    // A comment compiles without an error but yields no statement. That too answers false and
    // keeps the results.
    EXPECT_FALSE(dao.doQuery(QStringLiteral("  -- only a comment")));
    EXPECT_TRUE(log.contains(QStringLiteral("theStatement is NULL")));
    EXPECT_EQ(dao.theResults().size(), 3);

    // A preparable statement empties the list and collects in the shape last set.
    EXPECT_TRUE(dao.doQuery(QStringLiteral("SELECT pk FROM t WHERE pk = 3")));
    // A plain value and not a list per row, because the shape from the first fetch is still in
    // force.
    EXPECT_EQ(dao.theResults(), QVariantList({qint64(3)}));
    EXPECT_EQ(dao.fetchTotalFound(), 1);
    dao.emptyResultsArray();
    EXPECT_EQ(dao.fetchTotalFound(), 0);
}

TEST_F(VellDAOTest, LastInsertIDFollowsTheConnection)
{
    ASSERT_TRUE(dao.doQuery(QStringLiteral("INSERT INTO t (name) VALUES ('four')")));
    // The highest key was 3, so the new row gets 4. After closing, the same question answers 0.
    EXPECT_EQ(dao.lastInsertID(), 4u);
    dao.closeDatabaseAfterQuery();
    EXPECT_EQ(dao.lastInsertID(), 0u);
}

TEST_F(VellDAOTest, ReopeningAfterCloseDatabaseAfterQueryButNotAfterCloseDatabase)
{
    // This close is a pause: the path is kept, so the file can be opened again without naming it.
    dao.closeDatabaseAfterQuery();
    EXPECT_FALSE(dao.isOpen());
    EXPECT_EQ(dao.databasePath(), path);
    EXPECT_TRUE(dao.openDatabaseForQuery());
    EXPECT_TRUE(dao.openAsWriteable());
    EXPECT_EQ(fetch(QStringLiteral("SELECT COUNT(*) FROM t"), ResultSingleColumnValues), QVariantList({qint64(3)}));

    // This close is final: the path is forgotten, and both ways of reopening answer false.
    dao.closeDatabase();
    EXPECT_TRUE(dao.databasePath().isEmpty());
    EXPECT_FALSE(dao.openAsWriteable());
    EXPECT_FALSE(dao.openDatabaseForQuery());
    EXPECT_FALSE(dao.isOpen());
}

TEST_F(VellDAOTest, AFailedOpenLeavesNoConnection)
{
    LogCapture log;
    // SQLite creates a missing file but not the folders above it, so this path cannot be opened.
    EXPECT_FALSE(dao.openDatabaseAtPath(folder + QStringLiteral("/no/such/folder/x.db")));
    EXPECT_FALSE(dao.isOpen());
    EXPECT_TRUE(log.contains(QStringLiteral("Open-error")));
    // After the failed open, a query behaves as on an object that was never opened.
    EXPECT_FALSE(dao.doQuery(QStringLiteral("SELECT 1")));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR fDBLink is NULL")));
}

TEST_F(VellDAOTest, EveryConnectionRunsWithoutTrustedSchema)
{
    // With trusted_schema off, SQLite limits which functions and virtual tables the views,
    // triggers and other parts of a schema may use. Defensive mode is a separate setting and stays
    // off for the program's own files.
    EXPECT_EQ(fetch(QStringLiteral("PRAGMA trusted_schema"), ResultSingleColumnValues), QVariantList({qint64(0)}));
    EXPECT_FALSE(dao.isDefensive());
}

TEST(VellDAOEscape, DoublesQuotesAndDropsZeroCharacters)
{
    struct Case {
        const char* name;
        QString input;
        QString expected;
    };
    // Words such as "(null)" pass through here, while VellActiveRecord::escape_str drops them.
    const Case cases[] = {
        {"null", QString(), QStringLiteral("")},
        {"plain", QStringLiteral("take 1"), QStringLiteral("take 1")},
        {"quotes", QStringLiteral("it's 'x'"), QStringLiteral("it''s ''x''")},
        {"zero character", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("ab")},
        {"placeholder words stay", QStringLiteral("(null)"), QStringLiteral("(null)")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VellDAO::escape_str(row.input), row.expected);
        // A null QString comes back as an empty one that is not null.
        EXPECT_FALSE(VellDAO::escape_str(row.input).isNull());
    }
}

TEST_F(VellDAOTest, EscapedTextRoundTrips)
{
    const QString awkward = QStringLiteral("O'Brien's \"take\"; DROP TABLE t; --");
    // Once its quotes are doubled, the text stays inside the literal. Without that, the quote
    // after O would end the literal and the rest would be read as SQL.
    ASSERT_TRUE(dao.doQuery(QStringLiteral("INSERT INTO t (name) VALUES ('%1')").arg(VellDAO::escape_str(awkward))));
    EXPECT_EQ(fetch(QStringLiteral("SELECT name FROM t WHERE pk = %1").arg(dao.lastInsertID()), ResultSingleColumnValues),
              QVariantList({awkward}));
}

TEST(VellDAOFolders, DataAndQueryLogFoldersLieInApplicationSupport)
{
    const QString support = StandardFolders::applicationSupport();
    EXPECT_EQ(VellDAO::defaultDataFolder(), support + QStringLiteral("/CorvantideVividodi"));
    EXPECT_TRUE(QFileInfo(VellDAO::defaultDataFolder()).isDir());
    EXPECT_EQ(VellDAO::defaultPathForDatabase(QStringLiteral("a.db")), support + QStringLiteral("/CorvantideVividodi/a.db"));

    // The folder is removed first, so its existence below shows that asking for the path creates
    // it.
    QDir(support + QStringLiteral("/RERizivUpSync")).removeRecursively();
    VellDAO dao;
    EXPECT_EQ(dao.cvcQueryLogFilePath(), support + QStringLiteral("/RERizivUpSync"));
    EXPECT_TRUE(QFileInfo(dao.cvcQueryLogFilePath()).isDir());
    EXPECT_TRUE(dao.cvcQueryLogAccountName().isEmpty());
}

TEST_F(VellDAOTest, WholeFileOperations)
{
    EXPECT_TRUE(dao.tableDoesExistInDatabase(QStringLiteral("t"), QStringLiteral("test.db")));
    // The name contains quotes that would make the condition true for any table if it went into
    // the query unescaped.
    EXPECT_FALSE(dao.tableDoesExistInDatabase(QStringLiteral("missing' OR '1'='1"), QStringLiteral("test.db")));

    // With its connection closed the object opens the file for the question only.
    dao.closeDatabaseAfterQuery();
    EXPECT_TRUE(dao.tableDoesExistInDatabase(QStringLiteral("t"), QStringLiteral("test.db")));
    EXPECT_FALSE(dao.isOpen());
    EXPECT_EQ(dao.databasePath(), path);

    VellDAO other;
    // A bare file name is resolved against the default data folder.
    ASSERT_TRUE(other.openDatabase(QStringLiteral("scratch.db")));
    ASSERT_TRUE(other.doQuery(QStringLiteral("CREATE TABLE s (x)")));
    other.closeDatabase();
    EXPECT_TRUE(other.databaseDoesExist(QStringLiteral("scratch.db")));
    EXPECT_TRUE(other.tableDoesExistInDatabase(QStringLiteral("s"), QStringLiteral("scratch.db")));
    // A leftover journal, made by hand. Deleting the database must take it along, since SQLite
    // could otherwise apply it to a new file of the same name.
    QFile(VellDAO::defaultPathForDatabase(QStringLiteral("scratch.db-journal"))).open(QIODevice::WriteOnly);
    EXPECT_TRUE(other.deleteDatabase(QStringLiteral("scratch.db")));
    EXPECT_FALSE(other.databaseDoesExist(QStringLiteral("scratch.db")));
    EXPECT_FALSE(QFileInfo::exists(VellDAO::defaultPathForDatabase(QStringLiteral("scratch.db-journal"))));
    EXPECT_FALSE(other.tableDoesExistInDatabase(QStringLiteral("s"), QStringLiteral("scratch.db")));
    // Deleting a file that is already gone also answers true.
    EXPECT_TRUE(other.deleteDatabase(QStringLiteral("scratch.db")));
}

// ---------------------------------------------------------------------------
// Installation and resource databases

class VellDAOResourceTest : public ::testing::Test
{
protected:
    // Builds a resources folder with one read-only database and an empty target folder, so that
    // installing and opening can be watched without the real resources.
    void SetUp() override
    {
        resources = TestEnvironment::makeTempFolder(QStringLiteral("resources"));
        // Journal mode DELETE keeps the database in one file. A write-ahead log would need side
        // files next to it, which the tests on folder contents would notice.
        makeDatabase(resources + QStringLiteral("/fixture.db"),
                     "PRAGMA journal_mode=DELETE; CREATE TABLE seeds (pk INTEGER PRIMARY KEY, label TEXT);"
                     "INSERT INTO seeds (label) VALUES ('alpha'), ('beta');");
        // Installed resources may be read-only; the installed copy must not be.
        QFile::setPermissions(resources + QStringLiteral("/fixture.db"), QFileDevice::ReadOwner | QFileDevice::ReadUser);
        // Held as a member, so it lasts until the test is over.
        guard = std::make_unique<ResourcesFolderGuard>(resources);
        target = TestEnvironment::makeTempFolder(QStringLiteral("target"));
    }

    QString resources;
    QString target;
    std::unique_ptr<ResourcesFolderGuard> guard;
};

TEST_F(VellDAOResourceTest, AMissingDatabaseNamedAfterAResourceIsInstalledFromIt)
{
    const QString path = target + QStringLiteral("/fixture.db");
    LogCapture log;
    VellDAO dao;
    ASSERT_TRUE(dao.openDatabaseAtPath(path));
    // The message names the source, which shows that the file came from the prepared resources
    // folder.
    EXPECT_TRUE(log.contains(QStringLiteral("VellDAO::installDatabase() path to localized database: ") + resources + QStringLiteral("/fixture.db")));
    EXPECT_EQ(dao.databaseName(), QStringLiteral("fixture.db"));
    ASSERT_TRUE(dao.doQueryAndFetchResultsAs(QStringLiteral("SELECT label FROM seeds ORDER BY pk"), ResultSingleColumnValues));
    EXPECT_EQ(dao.theResults(), QVariantList({QStringLiteral("alpha"), QStringLiteral("beta")}));
    // The source is read-only, so this insert works only if the copy was made writable.
    EXPECT_TRUE(dao.doQuery(QStringLiteral("INSERT INTO seeds (label) VALUES ('gamma')")));
    EXPECT_TRUE(QFileInfo(path).isWritable());
    // Nothing but the database remains: no temporary file from the copying and no journal.
    EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList({QStringLiteral("fixture.db")}));

    // An existing file is never replaced by the resource.
    VellDAO again;
    ASSERT_TRUE(again.openDatabaseAtPath(path));
    ASSERT_TRUE(again.doQueryAndFetchResultsAs(QStringLiteral("SELECT COUNT(*) FROM seeds"), ResultSingleColumnValues));
    // Alpha, beta and the gamma added above. A fresh copy would have given 2.
    EXPECT_EQ(again.theResults(), QVariantList({qint64(3)}));

    // By file name alone the data folder is the destination.
    VellDAO byName;
    ASSERT_TRUE(byName.openDatabase(QStringLiteral("fixture.db")));
    EXPECT_EQ(byName.databasePath(), VellDAO::defaultPathForDatabase(QStringLiteral("fixture.db")));
    EXPECT_TRUE(byName.tableDoesExistInDatabase(QStringLiteral("seeds"), QStringLiteral("fixture.db")));
}

TEST_F(VellDAOResourceTest, AMissingDatabaseWithAnyOtherNameIsCreatedEmpty)
{
    const QString path = target + QStringLiteral("/fresh.db");
    VellDAO dao;
    ASSERT_TRUE(dao.openDatabaseAtPath(path));
    EXPECT_TRUE(QFileInfo::exists(path));
    // No entry in sqlite_master means no table, index or view: the file was created, not copied.
    ASSERT_TRUE(dao.doQueryAndFetchResultsAs(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), ResultSingleColumnValues));
    EXPECT_EQ(dao.theResults(), QVariantList({qint64(0)}));
}

TEST_F(VellDAOResourceTest, ResourceDatabasesOpenReadOnly)
{
    VellDAO dao;
    ASSERT_TRUE(dao.openDatabaseInBundle(QStringLiteral("fixture.db")));
    // An open resource reports that it cannot be made writable, and the refused INSERT further
    // down confirms it.
    EXPECT_FALSE(dao.openAsWriteable());
    EXPECT_EQ(dao.databaseName(), QStringLiteral("fixture.db"));
    EXPECT_EQ(dao.databasePath(), resources + QStringLiteral("/fixture.db"));
    ASSERT_TRUE(dao.doQueryAndFetchResultsAs(QStringLiteral("SELECT label FROM seeds WHERE pk = 2"), ResultSingleColumnValues));
    EXPECT_EQ(dao.theResults(), QVariantList({QStringLiteral("beta")}));

    LogCapture log;
    EXPECT_FALSE(dao.doQuery(QStringLiteral("INSERT INTO seeds (label) VALUES ('gamma')")));
    EXPECT_TRUE(log.contains(QStringLiteral("readonly")));
    // Neither the reading nor the refused write left a side file next to the resource.
    EXPECT_EQ(QDir(resources).entryList(QDir::Files), QStringList({QStringLiteral("fixture.db")}));

    // Reopened after a pause it is still the read-only resource.
    dao.closeDatabaseAfterQuery();
    // The object has to remember the way it was opened, not just the path; opening by path alone
    // would allow the DELETE.
    ASSERT_TRUE(dao.openDatabaseForQuery());
    EXPECT_FALSE(dao.doQuery(QStringLiteral("DELETE FROM seeds")));
}

TEST_F(VellDAOResourceTest, AMissingResourceLeavesNoConnection)
{
    VellDAO dao;
    // A missing resource is not created empty, in contrast to a missing file opened by path. The
    // object keeps no path either.
    EXPECT_FALSE(dao.openDatabaseInBundle(QStringLiteral("absent.db")));
    EXPECT_FALSE(dao.isOpen());
    EXPECT_TRUE(dao.databasePath().isEmpty());
    LogCapture log;
    EXPECT_FALSE(dao.doQuery(QStringLiteral("SELECT 1")));
    EXPECT_TRUE(log.contains(QStringLiteral("ERROR fDBLink is NULL")));
}

TEST(VellDAOBuiltResources, TheDefaultDatabaseOpensFromTheResources)
{
    VellDAO dao;
    ASSERT_TRUE(dao.openDatabaseInBundle(QString::fromLatin1(VellDAO::kMainDatabaseName)));
    ASSERT_TRUE(dao.doQueryAndFetchResultsAs(QStringLiteral("PRAGMA user_version"), ResultSingleColumnValues));
    EXPECT_EQ(dao.theResults().size(), 1);
}

// ---------------------------------------------------------------------------
// Files from outside

TEST_F(VellDAOTest, OutsideFilesOpenDefensively)
{
    const QString outside = folder + QStringLiteral("/companion.sql");
    makeDatabase(outside, "CREATE TABLE shots (pk INTEGER PRIMARY KEY, scene TEXT); INSERT INTO shots (scene) VALUES ('1A');");

    VellDAO guarded;
    ASSERT_TRUE(guarded.openOutsideDatabaseAtPath(outside));
    EXPECT_TRUE(guarded.isDefensive());
    EXPECT_EQ(guarded.databaseName(), QStringLiteral("companion.sql"));
    ASSERT_TRUE(guarded.doQueryAndFetchResultsAs(QStringLiteral("SELECT scene FROM shots"), ResultSingleColumnValues));
    EXPECT_EQ(guarded.theResults(), QVariantList({QStringLiteral("1A")}));
    int defensive = -1;
    // Passing -1 asks for the setting without changing it, so the answer comes from SQLite and not
    // from the object's own flag.
    sqlite3_db_config(guarded.handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    EXPECT_EQ(defensive, 1);

    // Defensive mode refuses to rewrite the schema text even with writable_schema on.
    const QString rewrite = QStringLiteral("UPDATE sqlite_master SET sql = sql WHERE name = '%1'");
    EXPECT_TRUE(guarded.doQuery(QStringLiteral("PRAGMA writable_schema = ON")));
    EXPECT_FALSE(guarded.doQuery(rewrite.arg(QStringLiteral("shots"))));
    // The same two statements pass on the ordinary connection, which shows that it is the
    // defensive mode that refuses them.
    EXPECT_TRUE(dao.doQuery(QStringLiteral("PRAGMA writable_schema = ON")));
    EXPECT_TRUE(dao.doQuery(rewrite.arg(QStringLiteral("t"))));

    // Reopening keeps the defensive settings.
    guarded.closeDatabaseAfterQuery();
    ASSERT_TRUE(guarded.openDatabaseForQuery());
    // The setting belongs to the connection and is lost on closing, so it has to be made again for
    // the new handle.
    sqlite3_db_config(guarded.handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    EXPECT_EQ(defensive, 1);
}

TEST_F(VellDAOTest, OutsideFilesThatAreNotDatabasesOrMissingFailToOpen)
{
    const QString text = folder + QStringLiteral("/notes.cvlog");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
    file.close();

    LogCapture log;
    VellDAO guarded;
    // SQLite alone would open such a file and complain at the first access. The false answer here
    // means that the content is read during the opening.
    EXPECT_FALSE(guarded.openOutsideDatabaseAtPath(text));
    EXPECT_FALSE(guarded.isOpen());
    EXPECT_TRUE(log.contains(QStringLiteral("file is not a database")));

    const QString missing = folder + QStringLiteral("/missing.cvlog");
    EXPECT_FALSE(guarded.openOutsideDatabaseAtPath(missing));
    // A missing outside file is not created, unlike one opened with openDatabaseAtPath.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// ---------------------------------------------------------------------------
// Several connections to one file

TEST_F(VellDAOTest, TwoConnectionsWritingAtOnceLoseNothing)
{
    constexpr int kInsertsPerThread = 400;
    ASSERT_TRUE(dao.doQuery(QStringLiteral("CREATE TABLE log (pk INTEGER PRIMARY KEY, writer INTEGER, n INTEGER)")));

    // Both threads count into this, hence the atomic. The main thread judges the sum after both
    // have been joined.
    std::atomic<int> failures{0};
    auto writer = [&](int id) {
        // A connection per thread: what is tested is the locking between connections, not one
        // connection shared by threads.
        VellDAO connection;
        if (!connection.openDatabaseAtPath(path)) {
            ++failures;
            return;
        }
        for (int i = 0; i < kInsertsPerThread; ++i) {
            if (!connection.doQuery(QStringLiteral("INSERT INTO log (writer, n) VALUES (%1, %2)").arg(id).arg(i)))
                ++failures;
            // Reads in between keep both lock kinds in play.
            if (i % 50 == 0 && !connection.doQueryAndFetchResultsAs(QStringLiteral("SELECT COUNT(*) FROM log"), ResultSingleColumnValues))
                ++failures;
        }
    };
    std::thread first(writer, 1);
    std::thread second(writer, 2);
    first.join();
    second.join();

    EXPECT_EQ(failures.load(), 0);
    // Counting distinct n per writer finds a lost row as well as a repeated one: each writer must
    // show 400.
    EXPECT_EQ(fetch(QStringLiteral("SELECT writer, COUNT(DISTINCT n) FROM log GROUP BY writer ORDER BY writer"), ResultRowsAsArrays),
              QVariantList({QVariantList({qint64(1), qint64(kInsertsPerThread)}), QVariantList({qint64(2), qint64(kInsertsPerThread)})}));
}

TEST_F(VellDAOTest, AWriterWaitsForAnotherConnectionsTransaction)
{
    VellDAO other;
    ASSERT_TRUE(other.openDatabaseAtPath(path));
    // Takes the lock at once, before the thread starts, so the insert below is certain to meet it.
    ASSERT_TRUE(other.doQuery(QStringLiteral("BEGIN EXCLUSIVE TRANSACTION")));
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.doQuery(QStringLiteral("COMMIT"));
    });
    // Runs while the lock is held and has to wait about 300 ms for the COMMIT. Without a waiting
    // time on the connection it would fail at once as busy.
    const bool inserted = dao.doQuery(QStringLiteral("INSERT INTO t (name) VALUES ('waited')"));
    // Joined before anything is checked, since the thread uses other and must be finished before
    // that goes away.
    release.join();
    EXPECT_TRUE(inserted);
    EXPECT_EQ(fetch(QStringLiteral("SELECT COUNT(*) FROM t WHERE name = 'waited'"), ResultSingleColumnValues), QVariantList({qint64(1)}));
}

// A read on a connection of its own, on another thread, sees what this
// connection has committed and nothing of a transaction it still holds; the
// file is not offered for one while that transaction runs. A read that
// cannot be made there answers false, for the caller to read as usual.
TEST_F(VellDAOTest, AReadAlongsideSeesTheCommittedRowsFromAnotherThread)
{
    const QString file = dao.fileForReadingAlongside();
    // Compared in canonical form, because the path of a temporary folder may contain symbolic
    // links that one side has resolved.
    ASSERT_EQ(QFileInfo(file).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    // Runs the query on a new thread and waits for it, which makes the captured references valid
    // throughout. A failed read gives nullopt, so it cannot be confused with a table without rows.
    const auto namesReadAlongside = [&](const QString& sql) {
        QStringList names;
        bool read = false;
        std::thread([&] {
            read = ReadAlongside::stepRowsOfQuery(file, sql, [&](sqlite3_stmt* statement) {
                names << VellDAO::textOfColumnBytes(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                                    sqlite3_column_bytes(statement, 0));
            });
        }).join();
        return read ? std::optional(names) : std::nullopt;
    };
    const QString namesSql = QStringLiteral("SELECT name FROM t ORDER BY pk");
    const QStringList committed = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    EXPECT_EQ(namesReadAlongside(namesSql), committed);

    // IMMEDIATE takes the write lock at once. The object then offers no file, since a read
    // elsewhere would miss the row it has just written.
    ASSERT_TRUE(dao.doQuery(QStringLiteral("BEGIN IMMEDIATE")));
    ASSERT_TRUE(dao.doQuery(QStringLiteral("INSERT INTO t (name) VALUES ('four')")));
    EXPECT_TRUE(dao.fileForReadingAlongside().isEmpty());
    // Uses the path fetched earlier, so the read can still be made: it succeeds beside the open
    // transaction and finds the three old names.
    EXPECT_EQ(namesReadAlongside(namesSql), committed);
    ASSERT_TRUE(dao.doQuery(QStringLiteral("COMMIT")));
    EXPECT_EQ(namesReadAlongside(namesSql), committed + QStringList{QStringLiteral("four")});

    EXPECT_EQ(namesReadAlongside(QStringLiteral("SELECT name FROM missing")), std::nullopt);
    const auto nothing = [](sqlite3_stmt*) {};
    EXPECT_FALSE(ReadAlongside::stepRowsOfQuery(folder + QStringLiteral("/missing.db"), namesSql, nothing));
    // Reading alongside must not create a file that is not there.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/missing.db")));

    VellDAO inMemory;
    ASSERT_TRUE(inMemory.openDatabaseAtPath(QStringLiteral(":memory:")));
    // A database in memory has no file that a second connection could open.
    EXPECT_TRUE(inMemory.fileForReadingAlongside().isEmpty());
}

// Reads alongside are taken only in the state of the transaction begun
// after them: a commit from elsewhere in between, or no transaction at all,
// leaves them unused for the caller to read as usual; none is started while
// the connection is inside a transaction already.
TEST_F(VellDAOTest, ReadsAlongsideAreTakenOnlyInTheStateOfTheTransactionAfterThem)
{
    VellDAO other;
    ASSERT_TRUE(other.openDatabaseAtPath(path));
    // Makes a read that stores the row count in the given variable. It keeps a reference, so the
    // variable must outlive the read.
    const auto countRead = [](qint64& count) {
        return [&count](const ReadAlongside::StepRows& step) {
            return step(QStringLiteral("SELECT COUNT(*) FROM t"),
                        [&count](sqlite3_stmt* statement) { count = sqlite3_column_int64(statement, 0); });
        };
    };
    // The reads count when nothing was committed in between and a transaction has begun; the other
    // two rows each break one of these conditions. A single row commits, which also matters
    // because the name 'between' is unique.
    const struct {
        const char* name;
        bool commitInBetween;
        bool beginTransaction;
        bool taken;
    } cases[] = {
        {"the same state", false, true, true},
        {"a commit elsewhere in between", true, true, false},
        {"no transaction", false, false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        qint64 first = -1;
        qint64 second = -1;
        std::optional<VellDAO::ReadStamp> stamp;
        std::vector<bool> read;
        {
            // The order is the point: reads start first, then the transaction begins, then the
            // state is compared, and last the reads are collected. The scope ends their work
            // before the counts are used.
            ReadsAlongside alongside(dao);
            alongside.start(countRead(first));
            alongside.start(countRead(second));
            if (row.commitInBetween) {
                ASSERT_TRUE(other.doQuery(QStringLiteral("INSERT INTO t (name) VALUES ('between')")));
            }
            if (row.beginTransaction) {
                ASSERT_TRUE(dao.doQuery(QStringLiteral("BEGIN DEFERRED TRANSACTION")));
            }
            stamp = alongside.confirmSameState();
            read = alongside.waitForReads();
        }
        EXPECT_EQ(stamp.has_value(), row.taken);
        // One entry per started read. Both share the verdict on the state, so neither is taken
        // when it has changed.
        EXPECT_EQ(read, std::vector<bool>({row.taken, row.taken}));
        const QVariantList count = fetch(QStringLiteral("SELECT COUNT(*) FROM t"), ResultSingleColumnValues);
        if (row.taken) {
            // Still inside the transaction, so the state cannot have moved since it was confirmed.
            // That is also why the ordinary count must equal both counts read alongside.
            EXPECT_EQ(stamp, dao.readStamp());
            EXPECT_EQ(QVariantList({first}), count);
            EXPECT_EQ(QVariantList({second}), count);
        }
        if (row.beginTransaction) {
            // Ends the transaction so that the next case starts outside one, as starting reads
            // requires.
            ASSERT_TRUE(dao.doQuery(QStringLiteral("COMMIT")));
        }
    }

    ASSERT_TRUE(dao.doQuery(QStringLiteral("BEGIN DEFERRED TRANSACTION")));
    ReadsAlongside inTransaction(dao);
    bool started = false;
    inTransaction.start([&started](const ReadAlongside::StepRows&) { return started = true; });
    EXPECT_FALSE(inTransaction.confirmSameState());
    // Empty, where the cases above had two entries of false: here no read was started, so the
    // function was not called and started stays false.
    EXPECT_TRUE(inTransaction.waitForReads().empty());
    EXPECT_FALSE(started);
    ASSERT_TRUE(dao.doQuery(QStringLiteral("COMMIT")));
}

// ---------------------------------------------------------------------------
// Query log

TEST(VellDAOQueryLog, WritesNothingWithoutAnAccount)
{
    VellDAO dao;
    ASSERT_TRUE(dao.openDatabase(QString::fromLatin1(VellDAO::kMainDatabaseName)));
    ActionsDelegate* quiet = nullptr;
    AccountDelegate none{QString()};
    // Two ways of having no account: no delegate at all, and a delegate that answers with an empty
    // name.
    for (ActionsDelegate* delegate : {quiet, static_cast<ActionsDelegate*>(&none)}) {
        dao.setActionsDelegate(delegate);
        ASSERT_TRUE(dao.doQuery(QStringLiteral("CREATE TABLE IF NOT EXISTS q (x)")));
        ASSERT_TRUE(dao.doQuery(QStringLiteral("INSERT INTO q VALUES (1)")));
    }
    // Two statements ran with this delegate, yet the account was asked for once.
    EXPECT_EQ(none.asked, QStringList({QStringLiteral("cvcQueryLoggingAccountName")}));
    EXPECT_TRUE(QDir(dao.cvcQueryLogFilePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(VellDAOQueryLog, AppendsChangingStatementsOnTheMainDatabaseForAnAccount)
{
    VellDAO dao;
    ASSERT_TRUE(dao.openDatabase(QString::fromLatin1(VellDAO::kMainDatabaseName)));
    AccountDelegate account{QStringLiteral("editor")};
    dao.setActionsDelegate(&account);
    // Three of the seven are logged. CREATE and SELECT are passed over, and so is the insert in
    // lower case, since the leading word is matched in capitals.
    const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS q (x)"),
        QStringLiteral("INSERT INTO `q` VALUES ('it''s')"),
        QStringLiteral("UPDATE q SET x = 2"),
        QStringLiteral("SELECT * FROM q"),
        QStringLiteral("insert into q values (3)"),
        QStringLiteral("DELETE FROM q WHERE x = 5"),
        QStringLiteral("INSERT INTO q SELECT abs(-9223372036854775807 - 1)"), // fails while stepping: not logged
    };
    for (const QString& sql : statements)
        dao.doQuery(sql);

    // The log lies in a folder named after the account.
    QFile file(dao.cvcQueryLogFilePath() + QStringLiteral("/editor/queries.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // The statement is logged as it was given, with its backticks and doubled quote, behind a
    // comment that holds the time.
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral(" UTC */ INSERT INTO `q` VALUES ('it''s')")));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral(" UTC */ UPDATE q SET x = 2")));
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral(" UTC */ DELETE FROM q WHERE x = 5")));
    // Date and time with four digits after the second, written as an SQL comment so that the line
    // remains a valid statement.
    EXPECT_TRUE(lines.at(0).contains(QRegularExpression(QStringLiteral("^/\\* \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{4} UTC \\*/"))));
}

TEST(VellDAOQueryLog, SkipsOtherFilesAttachedTablesAndUnsafeAccountNames)
{
    struct Case {
        const char* name;
        QString databaseFile;
        QString account;
        QString statement;
    };
    const QString main = QString::fromLatin1(VellDAO::kMainDatabaseName);
    // Each row changes one thing against a statement that would be logged: the file, the table's
    // database, or the account name.
    const Case cases[] = {
        {"another database", QStringLiteral("other.db"), QStringLiteral("editor"), QStringLiteral("INSERT INTO q VALUES (1)")},
        {"attached table", main, QStringLiteral("editor"), QStringLiteral("INSERT INTO AttachedDB.q VALUES (1)")},
        {"account as a path", main, QStringLiteral("../escape"), QStringLiteral("INSERT INTO q VALUES (1)")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Clears what an earlier case or test has logged, so that an empty folder says something
        // about this case.
        QDir(StandardFolders::applicationSupport() + QStringLiteral("/RERizivUpSync")).removeRecursively();
        VellDAO dao;
        ASSERT_TRUE(dao.openDatabase(row.databaseFile));
        ASSERT_TRUE(dao.doQuery(QStringLiteral("ATTACH DATABASE ':memory:' AS AttachedDB")));
        ASSERT_TRUE(dao.doQuery(QStringLiteral("CREATE TABLE IF NOT EXISTS AttachedDB.q (x)")));
        // Both databases get a table q, so each statement succeeds and a missing log entry cannot
        // be due to a failure. A plain q means the one in main.
        ASSERT_TRUE(dao.doQuery(QStringLiteral("CREATE TABLE IF NOT EXISTS main.q (x)")));
        AccountDelegate account{row.account};
        dao.setActionsDelegate(&account);
        ASSERT_TRUE(dao.doQuery(row.statement));
        EXPECT_TRUE(QDir(dao.cvcQueryLogFilePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        // Taken as a path, "../escape" would lead out of the log folder to this place beside it.
        EXPECT_FALSE(QFileInfo::exists(StandardFolders::applicationSupport() + QStringLiteral("/escape")));
    }
}

TEST_F(VellDAOTest, ASelectSeesColumnsAnotherConnectionAdded)
{
    ASSERT_TRUE(dao.doQuery(QStringLiteral("CREATE TABLE wide (pk INTEGER PRIMARY KEY, a TEXT)")));
    ASSERT_TRUE(dao.doQuery(QStringLiteral("INSERT INTO wide (a) VALUES ('x')")));
    // Runs the query once while the table has two columns, so that a compiled statement could be
    // kept from it.
    ASSERT_TRUE(dao.doQueryAndFetchResultsAs(QStringLiteral("SELECT * FROM wide"), ResultRowsAsArrays));

    VellDAO other;
    ASSERT_TRUE(other.openDatabaseAtPath(path));
    ASSERT_TRUE(other.doQuery(QStringLiteral("ALTER TABLE wide ADD COLUMN b TEXT")));
    ASSERT_TRUE(other.doQuery(QStringLiteral("UPDATE wide SET b = 'y'")));

    // The same text again, now with three columns. SQLite recompiles an outdated statement when it
    // is stepped, so a column count taken before that step would drop b.
    EXPECT_EQ(fetch(QStringLiteral("SELECT * FROM wide"), ResultRowsAsArrays),
              QVariantList({QVariantList({qint64(1), QStringLiteral("x"), QStringLiteral("y")})}));
}

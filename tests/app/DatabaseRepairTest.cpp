// The repair of a damaged main database: the rebuild with the sqlite3
// program on damaged copies made by overwriting a page, stand-in programs
// that fail in each way the real one can, and the whole application's damage
// test after an activation (offscreen, on a virtual clock).

#include "AppHarness.h"
#include "DatabaseFixtures.h"
#include "DatabaseRepair.h"
#include "HistoryUtilsFiles.h"
#include "LocalizedStrings.h"
#include "TestEnvironment.h"
#include "TextFields.h"
#include "VellDAO.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Makes rows 1 to 2000, each name holding 60 random hex digits. That is well over 100 kB in the
// table and again in the index, so both root pages lead to many others and damaging one cuts off
// the whole tree. The DROP lets the script run again on a database that already has the table.
const char* const kProbeSql =
    "DROP TABLE IF EXISTS probe;"
    "CREATE TABLE probe(id INTEGER PRIMARY KEY, name TEXT);"
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000)"
    " INSERT INTO probe SELECT x, printf('take %d ', x) || hex(randomblob(30)) FROM c;"
    "CREATE INDEX probe_name ON probe(name);";

// Runs one query on a connection of its own and returns the first column. A file that does not
// open yields a single marker row, so it can't be taken for a query without results.
QVariantList column(const QString& path, const QString& sql)
{
    VellDAO dao;
    if (!dao.openOutsideDatabaseAtPath(path))
        return {QStringLiteral("<does not open>")};
    dao.doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    QVariantList rows = dao.theResults();
    dao.closeDatabase();
    return rows;
}

// SQLite answers a sound file with the single row "ok" and a damaged one with a row for each
// problem. A lone problem comes back as its own text, so callers should compare with "ok" and not
// with "damaged".
QString integrity(const QString& path)
{
    const QVariantList rows = column(path, QStringLiteral("PRAGMA integrity_check"));
    return rows.size() == 1 ? rows.first().toString() : QStringLiteral("damaged");
}

// Overwrites the b-tree header of the named table's or index's root page,
// as a failing disk would.
void damageRootPageOf(const QString& path, const QString& name)
{
    // The page number and size are looked up while the file can still be read, before anything is
    // overwritten.
    const QVariantList root = column(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(name));
    const QVariantList pageSize = column(path, QStringLiteral("PRAGMA page_size"));
    // A fatal assertion leaves just this helper, not the test that called it.
    ASSERT_EQ(root.size(), 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // SQLite numbers pages from 1: root page 5 with 4096-byte pages starts at byte 16384. The
    // eight bytes written there cover the page type, for which 0xff is not a valid value, and
    // leave the file's length as it was.
    file.seek((root.first().toLongLong() - 1) * pageSize.first().toLongLong());
    file.write(QByteArray(8, '\xff'));
}

// Makes a shell script that takes the place of the sqlite3 program and returns its path. It is
// closed before use, since Linux refuses to execute a file that is still open for writing.
QString writeTool(const QString& folder, const QString& name, const QByteArray& body)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

QStringList trashedNames()
{
    // Hidden files are included so that one trashed under a dotted name is counted too. The trash
    // is shared by the cases, so tests compare counts before and after.
    return QDir(HistoryUtils::trashPath() + QStringLiteral("/files")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Items of the folder other than the database and its own companions.
QStringList leftovers(const QString& folder)
{
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Just the exact name is passed over, so a dump, a half-built database or a journal left
        // in the folder is reported.
        if (name != QLatin1String("db.sqlite"))
            found << name;
    }
    return found;
}

TEST(DatabaseRepairTest, ADumpIsCompleteWhenItsEndHoldsCommit)
{
    // Two limits are probed. A dump of exactly 16 characters is refused even though it ends in
    // COMMIT, and a COMMIT followed by a 27-character statement lies too far from the end to
    // count. Letter case makes no difference.
    const struct {
        const char* name;
        QByteArray dump;
        bool complete;
    } cases[] = {
        {"ends with COMMIT", "BEGIN TRANSACTION;\nCREATE TABLE t(a);\nCOMMIT;\n", true},
        {"lower case", "BEGIN TRANSACTION;\nCREATE TABLE t(a);\ncommit;\n", true},
        {"16 characters only", "BEGIN;\nCOMMIT;\n\n", false},
        {"ended by errors", "BEGIN TRANSACTION;\nCREATE TABLE t(a);\nROLLBACK; -- due to errors\n", false},
        {"COMMIT earlier only", "BEGIN;\nCOMMIT;\nCREATE TABLE ttttttttt(a);\n", false},
        {"empty", "", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DatabaseRepair::isCompleteDump(row.dump), row.complete);
    }
}

TEST(DatabaseRepairTest, DamagedCopiesAndFailingPrograms)
{
    const QString tools = TestEnvironment::makeTempFolder(QStringLiteral("tools"));
    const QString real = DatabaseRepair::defaultToolPath();
    ASSERT_TRUE(QFileInfo(real).isExecutable()) << "the sqlite3 program is part of the set-up";
    // A dump reads the table and not its index, so a broken index loses no rows, while a broken
    // table cuts the dump short. The scripts tell the two calls apart by their second argument,
    // .dump. "badsql" prints a dump that passes the completeness test, then lets the real program
    // fail on a missing table. "hang" dumps properly and sleeps in the rebuild; exec puts the
    // sleep in the shell's place, so ending the process ends the sleep.
    const struct {
        const char* name;
        const char* damaged; // the root page overwritten, or none
        QString tool;
        bool repaired;
        qsizetype rowsAfter; // -1: no database in place
    } cases[] = {
        {"an index page overwritten: the dump is whole", "probe_name", real, true, 2000},
        {"a table page overwritten: the dump ends in errors", "probe", real, false, -1},
        {"the program crashes", "probe_name", writeTool(tools, QStringLiteral("crash"), "kill -SEGV $$\n"), false, -1},
        {"the dump is whole but a statement fails in the rebuild", "probe_name",
         writeTool(tools, QStringLiteral("badsql"),
                   "if [ \"$2\" = .dump ]; then printf 'BEGIN TRANSACTION;\\nCREATE TABLE t(a);\\n"
                   "INSERT INTO nowhere VALUES(1);\\nCOMMIT;\\n'; exit 0; fi\nexec " + real.toUtf8() + " \"$@\"\n"),
         false, -1},
        {"the rebuild does not end", "probe_name",
         writeTool(tools, QStringLiteral("hang"),
                   "if [ \"$2\" = .dump ]; then exec " + real.toUtf8() + " \"$@\"; fi\nexec sleep 30\n"),
         false, -1},
        {"the program is missing", "probe_name", tools + QStringLiteral("/none"), false, -1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Each case gets a fresh folder, so files left by one can't be blamed on another.
        const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("repair"));
        const QString path = QDir(folder).filePath(QStringLiteral("db.sqlite"));
        DatabaseFixtures::makeDatabase(path, kProbeSql);
        damageRootPageOf(path, QString::fromLatin1(row.damaged));
        // Makes sure the overwrite did its damage; otherwise a repair of a sound file would be
        // measured.
        ASSERT_NE(integrity(path), QStringLiteral("ok"));
        const QStringList trashedBefore = trashedNames();

        DatabaseRepair repair(folder, QStringLiteral("db.sqlite"), row.tool);
        // Far below the 30 s that the "hang" script sleeps, yet it must leave the real program
        // time to rebuild 2000 rows.
        repair.setRebuildTimeoutMs(1500);
        const DatabaseRepair::Outcome outcome = repair.run();

        EXPECT_EQ(outcome.repaired, row.repaired) << outcome.failure.toStdString();
        EXPECT_EQ(outcome.messageKey, row.repaired ? "DataWasRepaired" : "DataNotRepaired");
        EXPECT_TRUE(leftovers(folder).isEmpty()) << leftovers(folder).join(u' ').toStdString();
        // The damaged file is in the trash beside any earlier one, whatever happened.
        EXPECT_EQ(trashedNames().size(), trashedBefore.size() + 1);
        EXPECT_FALSE(outcome.keptDamagedPath.isEmpty());
        // After a failed repair nothing stands at the path, neither the damaged file nor a partial
        // rebuild. Putting a fresh database there is not run()'s part; the application test below
        // expects one.
        if (row.rowsAfter < 0) {
            EXPECT_FALSE(QFileInfo::exists(path));
        } else {
            EXPECT_EQ(integrity(path), QStringLiteral("ok"));
            EXPECT_EQ(column(path, QStringLiteral("SELECT count(*) FROM probe")).value(0).toLongLong(), row.rowsAfter);
            // The index is back although its pages were unreadable: the dump carries its CREATE
            // INDEX statement, and the rebuild makes it anew from the rows.
            EXPECT_EQ(column(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")),
                      QVariantList{QStringLiteral("probe_name")});
        }
    }
}

// The application: a damaged main database is found 3 s after an
// activation, rebuilt under the progress sheet, and the user is told.
class RepairInTheApplicationTest : public ::testing::Test
{
protected:
    QString mainDatabase() const { return HistoryUtils::dataFolderPath() + QStringLiteral("/divorore_zuza.zud"); }

    // A first run makes the main database; between runs a probe table goes
    // in and one of its pages is overwritten.
    void launchOnDamagedDatabase(const char* damaged)
    {
        h.launchAndSettle();
        h.restart();
        // The probe has to be in place before the damage, which finds its page by name in the
        // schema.
        DatabaseFixtures::makeDatabase(mainDatabase(), kProbeSql);
        damageRootPageOf(mainDatabase(), QString::fromLatin1(damaged));
        h.launchAndSettle();
    }

    void activateAndRunTheRepair()
    {
        // The delays are stepped through in their order: damage test, start of the repair,
        // completion. The clock is virtual, so no real time is spent waiting for them.
        h.app().applicationDidBecomeActive();
        h.clock().advance(VividodiAppDelegate::kDamageTestDelay);
        h.clock().advance(VividodiAppDelegate::kRepairStartDelay);
        h.clock().advance(VividodiAppDelegate::kRepairCompletionDelay);
    }

    AppHarness h;
};

TEST_F(RepairInTheApplicationTest, WhatTheUserIsToldAndWhatIsOnDisk)
{
    const struct {
        const char* name;
        const char* damaged;
        const char* message;
        bool probeKept;
    } cases[] = {
        {"an index page", "probe_name", "DataWasRepaired", true},
        {"a table page", "probe", "DataNotRepaired", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // Counted before the launch, so that the damaged file is the one item added by the end of
        // the case.
        const qsizetype trashedBefore = trashedNames().size();
        launchOnDamagedDatabase(row.damaged);
        // The steps of activateAndRunTheRepair() are written out here because the state between
        // them is checked: the sheet must be up before the repair itself starts.
        h.app().applicationDidBecomeActive();
        h.clock().advance(VividodiAppDelegate::kDamageTestDelay);
        EXPECT_TRUE(h.app().repairingDatabase());
        EXPECT_TRUE(h.app().mainWindowHasSheet()) << "the progress sheet shows while the tool runs";
        h.clock().advance(VividodiAppDelegate::kRepairStartDelay);
        h.clock().advance(VividodiAppDelegate::kRepairCompletionDelay);

        // Fatal, because the alert is dereferenced in the next lines.
        ASSERT_NE(h.app().myAlert(), nullptr);
        EXPECT_EQ(h.app().myAlert()->title, NSLocalizedString(QStringLiteral("DataRepair")));
        EXPECT_EQ(h.app().myAlert()->message, NSLocalizedString(QString::fromLatin1(row.message)));
        // The repair counts as under way until the user has answered this alert, so the flag is
        // checked after the answer.
        ASSERT_TRUE(h.alerts().answer(AlertPresenter::kFirstButtonResponse));
        EXPECT_FALSE(h.app().repairingDatabase());
        EXPECT_FALSE(QFileInfo::exists(HistoryUtils::dataFolderPath() + QStringLiteral("/repaired.sql")));
        EXPECT_EQ(trashedNames().size(), trashedBefore + 1);
        // Either way the program goes on with a sound database: the rebuilt
        // one, or a fresh one installed in place of the damaged file.
        EXPECT_EQ(integrity(mainDatabase()), QStringLiteral("ok"));
        // A rebuilt database still has the probe table, giving 1; a fresh one has never had it,
        // giving 0. This tells the two sound outcomes apart.
        EXPECT_EQ(column(mainDatabase(), QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'probe'")).value(0).toInt(),
                  row.probeKept ? 1 : 0);
        EXPECT_FALSE(h.app().myTextFields()->isDatabaseDamaged());
        // The harness is shared by both cases, so this run is ended before the next case launches.
        h.restart();
    }
}

TEST_F(RepairInTheApplicationTest, ASoundDatabaseIsNeverDumpedAndTestedOnce)
{
    const QString tools = TestEnvironment::makeTempFolder(QStringLiteral("tools"));
    const QString calls = tools + QStringLiteral("/calls");
    h.launchAndSettle();
    // Any call of this tool appends its arguments to the file, so the file's absence at the end
    // shows that the tool was not run at all.
    h.app().setDatabaseRepairTool(writeTool(tools, QStringLiteral("record"), "echo \"$@\" >> " + calls.toUtf8() + "\n"));
    // Each activation is carried through all three delays, so a repair wrongly begun by any of
    // them would have had time to reach the tool or raise an alert.
    for (int activation = 0; activation < 3; ++activation)
        activateAndRunTheRepair();
    EXPECT_FALSE(QFileInfo::exists(calls));
    EXPECT_EQ(h.app().myAlert(), nullptr);
    EXPECT_FALSE(h.app().mainWindowHasSheet());
}

} // namespace

// The import of chosen productions from a companion log into the main database.

#include "CompanionDatabaseCopy.h"
#include "SqliteHandles.h"
#include "WorkspacesTestSupport.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace {

using Log = CompanionLogBuilder;

// The lookups below go by identifier, not by row number, because the tests check that links were
// rewritten to whatever row numbers the main database gave out. Seeding is a separate call, so a
// test that counts whole tables can start without local rows.
class ProjectImportTest : public WorkspacesTestBase
{
protected:
    // A production of the user's own, so the main database's row numbers
    // differ from the file's.
    void seedLocalProject()
    {
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO projects (production, project_name, project_uuid) "
                                        "VALUES ('Local Show', 'Local Show', 'PROJ-LOCAL')")));
        // The row number is read back instead of assumed, since the takes below store it as their
        // project_id. The project must therefore be inserted first.
        const qint64 project = value(QStringLiteral("SELECT pk FROM projects WHERE project_uuid = 'PROJ-LOCAL'")).toLongLong();
        for (const char* uuid : {"TAKE-LOCAL-1", "TAKE-LOCAL-2", "TAKE-LOCAL-3"}) {
            ASSERT_TRUE(exec(QStringLiteral("INSERT INTO shots (project_id, project_uuid, shot_uuid, cam, fps) "
                                            "VALUES ('%1', 'PROJ-LOCAL', '%2', 'A', '24')")
                                 .arg(QString::number(project), QLatin1String(uuid))));
        }
        // One note is made per take by selecting from shots, so this must run after the takes are
        // in. The take TAKE-LOCAL-1 gets NOTE-TAKE-LOCAL-1, with the take's pk as history_id.
        // There is no WHERE, so takes inserted before the seeding would get a note too.
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO shotnotes (history_id, shot_uuid, note_uuid, kind, note) "
                                        "SELECT pk, shot_uuid, 'NOTE-' || shot_uuid, 'text', 'local' FROM shots")));
    }

    // Gives 0 when no project has the identifier, because an empty result converts to 0. Tests use
    // that 0 to show that a production was not imported.
    qint64 projectKey(const QString& uuid)
    {
        return value(QStringLiteral("SELECT pk FROM projects WHERE project_uuid = '%1'").arg(uuid)).toLongLong();
    }
    qint64 takeKey(const QString& uuid)
    {
        return value(QStringLiteral("SELECT pk FROM shots WHERE shot_uuid = '%1'").arg(uuid)).toLongLong();
    }
    // The row as column name to value. Without a match, value(0) falls back to an empty map, and
    // each column read from it then gives an empty string or 0 instead of stopping the test.
    QVariantMap take(const QString& uuid)
    {
        return rows(QStringLiteral("SELECT * FROM shots WHERE shot_uuid = '%1'").arg(uuid)).value(0);
    }
    // Works as take() does; tests call isEmpty() on the result to show that a note did not arrive.
    QVariantMap note(const QString& uuid)
    {
        return rows(QStringLiteral("SELECT * FROM shotnotes WHERE note_uuid = '%1'").arg(uuid)).value(0);
    }
};

// The expectations are not fatal, so one call reports each count that differs. The numbers are
// rows the import added, in the order productions, takes, notes.
void expectCounts(const ProjectImportCounts& counts, qint64 projects, qint64 shots, qint64 notes)
{
    EXPECT_EQ(counts.project_count, projects);
    EXPECT_EQ(counts.shot_count, shots);
    EXPECT_EQ(counts.notes_count, notes);
}

// Runs statements on a written log, as a file of another make may differ.
void execOnFile(const QString& path, const QString& sql)
{
    sqlite3* raw = nullptr;
    // Opened without the create flag, so a mistyped path makes the statements fail instead of
    // leaving a new empty database behind.
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const ConnectionPtr file(raw);
    char* error = nullptr;
    // sqlite3_exec accepts several statements separated by semicolons and stops at the first that
    // fails, which the callers below use. The error text is allocated by SQLite, so it is freed
    // only after it has been streamed into the message; freeing null does nothing.
    EXPECT_EQ(sqlite3_exec(file.get(), sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
}

// Declares the file's column to compare its texts without regard to case.
void declareWithoutCase(const QString& path, const QString& table, const QString& column)
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    QString create;
    {
        // The block limits the reading connection to the lookup, so that it is gone before
        // execOnFile opens the same file for writing. The statement is declared after the
        // connection and is thus destroyed before it, the order SQLite needs for closing.
        const ConnectionPtr file(raw);
        sqlite3_stmt* rawStatement = nullptr;
        const QByteArray sql = QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(table).toUtf8();
        sqlite3_prepare_v2(file.get(), sql.constData(), -1, &rawStatement, nullptr);
        const StatementPtr statement(rawStatement);
        if (statement && sqlite3_step(rawStatement) == SQLITE_ROW)
            create = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rawStatement, 0)));
    }
    // The pattern finds the column after an opening bracket or a comma, together with its type and
    // an optional length, and appends the collation: ", shot_uuid varchar(36)" would become ",
    // shot_uuid varchar(36) COLLATE NOCASE". The replacement works on a copy because the original
    // text is compared with the result next.
    const QString declared = QString(create).replace(
        QRegularExpression(QStringLiteral("([(,]\\s*%1\\s+\\w+(\\(\\d+\\))?)").arg(column)), QStringLiteral("\\1 COLLATE NOCASE"));
    // Stops when the pattern matched nothing, and also when the table was not found, as both texts
    // are then empty. The assertion leaves this helper only; the calling test goes on and records
    // the failure.
    ASSERT_NE(declared, create) << create.toStdString();
    // SQLite has no ALTER TABLE for a column's collation, so the stored CREATE text is rewritten.
    // The column's index goes first, because its entries were sorted under the old comparison and
    // would no longer fit. Quotes in the text are doubled for the SQL literal, and the
    // three-argument arg() fills the places in one pass, so a percent sign in the inserted text is
    // not taken for a place.
    execOnFile(path, QStringLiteral("DROP INDEX IF EXISTS %1_%2; PRAGMA writable_schema = ON; "
                                    "UPDATE sqlite_master SET sql = '%3' WHERE name = '%1'; PRAGMA writable_schema = OFF")
                         .arg(table, column, QString(declared).replace(QLatin1Char('\''), QStringLiteral("''"))));
}

TEST_F(ProjectImportTest, ImportsEveryNamedProductionAndRelinksItToTheMainDatabasesRows)
{
    seedLocalProject();
    Log log = Log::twoProductions();
    const QString path = writeLog(log);

    // An empty list of names chooses every production in the file.
    const ProjectImportCounts counts = makeWorkspaces()->importProjectsFromDatabaseAtPath({}, path);

    // Two productions, eight takes; the note whose take is not in the file stays behind.
    expectCounts(counts, 2, 8, 5);
    EXPECT_FALSE(counts.failed()) << counts.failure.toStdString();
    EXPECT_TRUE(note(QLatin1String(Log::kNoteWithoutTake)).isEmpty());

    const qint64 harbour = projectKey(QLatin1String(Log::kHarbourProjectUUID));
    const qint64 nightMarket = projectKey(QLatin1String(Log::kNightMarketProjectUUID));
    // The local project was there first, so an imported one must get a row number above 1. This
    // also stops the test if the production is missing, where the key would be 0.
    ASSERT_GT(harbour, 1);
    for (const Log::Take& fileTake : log.takes()) {
        SCOPED_TRACE(fileTake.uuid.toStdString());
        const QVariantMap row = take(fileTake.uuid);
        // The expected link is derived from the identifier in the file and then compared with the
        // main database's row number, so a project_id copied unchanged from the file would show up
        // here.
        const qint64 expectedProject = fileTake.project_uuid == QLatin1String(Log::kHarbourProjectUUID) ? harbour : nightMarket;
        EXPECT_EQ(row.value(QStringLiteral("project_id")).toLongLong(), expectedProject);
        EXPECT_EQ(row.value(QStringLiteral("timecodeIn")).toString(), fileTake.timecodeIn);
    }
    // Both camera takes must point at the row their master received in this database, which is
    // known only after the import.
    const qint64 master = takeKey(QLatin1String(Log::kHarbourMaster));
    EXPECT_EQ(take(QLatin1String(Log::kHarbourCameraA)).value(QStringLiteral("mastershot_id")).toLongLong(), master);
    EXPECT_EQ(take(QLatin1String(Log::kHarbourCameraB)).value(QStringLiteral("mastershot_id")).toLongLong(), master);
    for (const Log::Note& fileNote : log.notes()) {
        if (fileNote.uuid == QLatin1String(Log::kNoteWithoutTake))
            continue;
        SCOPED_TRACE(fileNote.uuid.toStdString());
        const QVariantMap row = note(fileNote.uuid);
        // The note's history_id has to lead to the take that its shot_uuid names, looked up in the
        // main database.
        EXPECT_EQ(row.value(QStringLiteral("history_id")).toLongLong(), takeKey(fileNote.shot_uuid));
        EXPECT_EQ(row.value(QStringLiteral("kind")).toString(), fileNote.kind);
    }
    // The timed list notes keep their moments.
    const Log::Note& location = log.note(QLatin1String(Log::kLocationNote));
    EXPECT_DOUBLE_EQ(note(location.uuid).value(QStringLiteral("dateOut")).toDouble(),
                     Log::momentOf(location.day, location.timecodeOut, QStringLiteral("25"), false));

    // The user's own rows are untouched.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM shots s JOIN projects p ON s.project_id = p.pk "
                                   "WHERE p.project_uuid = 'PROJ-LOCAL'")).toLongLong(), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM shotnotes n JOIN shots s ON n.history_id = s.pk "
                                   "WHERE s.project_uuid = 'PROJ-LOCAL'")).toLongLong(), 3);
}

TEST_F(ProjectImportTest, SecondImportOfTheSameFileAddsNothing)
{
    const QString path = writeLog(Log::twoProductions());
    expectCounts(makeWorkspaces()->importProjectsFromDatabaseAtPath({}, path), 2, 8, 5);

    // Takes the main database already holds are not a failure to import them.
    const ProjectImportCounts again = makeWorkspaces()->importProjectsFromDatabaseAtPath({}, path);
    // Counts of zero alone would also fit an import that replaced or doubled rows without
    // reporting it, so the table totals are checked as well. No local project is seeded here,
    // which is why they equal the file's 2, 8 and 5.
    expectCounts(again, 0, 0, 0);
    EXPECT_FALSE(again.failed()) << again.failure.toStdString();
    EXPECT_EQ(count(QStringLiteral("projects")), 2);
    EXPECT_EQ(count(QStringLiteral("shots")), 8);
    EXPECT_EQ(count(QStringLiteral("shotnotes")), 5);
}

TEST_F(ProjectImportTest, LeavesTheCompanionFileAndItsWriteAheadLogByteForByte)
{
    // The newest rows are only in the "-wal" file: the import must see them
    // without merging them into the user's file.
    const QString path = writeLog(Log::twoProductions(), QStringLiteral("userdata.sql"),
                                  Log::Journal::WriteAheadLogUnmerged);
    const QString wal = path + QStringLiteral("-wal");
    // Without a separate write-ahead log the comparisons below would prove nothing, so the test
    // stops here if the builder left none.
    ASSERT_TRUE(QFileInfo::exists(wal));
    const QByteArray fileBefore = digestOf(path);
    const QByteArray walBefore = digestOf(wal);
    // The folder listing catches what the digests cannot: a "-shm" or journal file that appeared
    // beside the log because it was opened in place.
    const QStringList folderBefore = QDir(m_folder).entryList(QDir::Files);

    auto workspaces = makeWorkspaces();
    // Listing the names and importing both open the log, so both run between the two sets of
    // digests.
    EXPECT_EQ(workspaces->projectNamesForDatabaseAtPath(path).size(), 2);
    expectCounts(workspaces->importProjectsFromDatabaseAtPath({}, path), 2, 8, 5);

    EXPECT_EQ(digestOf(path), fileBefore);
    EXPECT_EQ(digestOf(wal), walBefore);
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files), folderBefore);
    EXPECT_TRUE(dataFolderEntriesStartingWith(QStringLiteral("companion-import")).isEmpty());
}

// A program ended while a log's private copy was open leaves the copy; the
// next start removes such copies and nothing else.
TEST_F(ProjectImportTest, CopiesLeftByAProgramEndedByForceGoAtTheNextStart)
{
    const QDir data(VellDAO::defaultDataFolder());
    const auto makeFolder = [&data](const QString& name) {
        // mkpath creates the outer folder as well as the inner one. With a subfolder and a file
        // inside, a removal that handles only empty folders would fail.
        EXPECT_TRUE(data.mkpath(name + QStringLiteral("/inner")));
        QFile file(data.filePath(name + QStringLiteral("/Day 1.cvlog")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("log");
    };
    // Only this name has the prefix followed by six characters. "companion-import-mine" has the
    // prefix but four characters after it, and "Imports" lacks the prefix, so both must survive.
    makeFolder(QStringLiteral("companion-import-dTRQq5"));
    makeFolder(QStringLiteral("companion-import-mine"));
    makeFolder(QStringLiteral("Imports"));
    // A link of that form leads elsewhere: the link may go, never what it leads to.
    const QString elsewhere = TestEnvironment::makeTempFolder(QStringLiteral("elsewhere"));
    QFile kept(elsewhere + QStringLiteral("/kept.cvlog"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    ASSERT_TRUE(QFile::link(elsewhere, data.filePath(QStringLiteral("companion-import-Lnk123"))));

    // The returned list names what was removed. It holds the one real folder, so the link,
    // although its name has the right form, must not be reported.
    EXPECT_EQ(CompanionDatabaseCopy::removeLeftovers(), QStringList{data.filePath(QStringLiteral("companion-import-dTRQq5"))});

    // The listing comes in name order, with "Lnk123" before "mine". It expects the link itself to
    // be still there, so a change that removes such links has to change this list too.
    EXPECT_EQ(dataFolderEntriesStartingWith(QStringLiteral("companion-import")),
              (QStringList{QStringLiteral("companion-import-Lnk123"), QStringLiteral("companion-import-mine")}));
    EXPECT_TRUE(QFileInfo::exists(data.filePath(QStringLiteral("Imports/Day 1.cvlog"))));
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/kept.cvlog")));
}

TEST_F(ProjectImportTest, ImportsOnlyTheChosenProductionsWithTheirOwnNotes)
{
    const QString path = writeLog(Log::twoProductions());

    // The choice splits the file without overlap: Night Market brings 1 production, 2 takes and 1
    // note here, and Harbour brings 1, 6 and 4 in the next test, which together make the 2, 8 and
    // 5 of a full import.
    const ProjectImportCounts counts =
        makeWorkspaces()->importProjectsFromDatabaseAtPath({Log::kNightMarketProduction}, path);

    expectCounts(counts, 1, 2, 1);
    EXPECT_EQ(projectKey(QLatin1String(Log::kHarbourProjectUUID)), 0);
    EXPECT_TRUE(note(QLatin1String(Log::kLocationNote)).isEmpty());
    // A partial import must relink too: the note points at the row its take received here.
    EXPECT_EQ(note(QLatin1String(Log::kNightMarketNote)).value(QStringLiteral("history_id")).toLongLong(),
              takeKey(QLatin1String(Log::kNightMarketTake2)));
}

TEST_F(ProjectImportTest, ChoosesByTheStoredNameAndStoresProjectNamesWithPlainSpaces)
{
    const QString path = writeLog(Log::twoProductions());

    // The name passed in is the one the file stores, while the strings expected below are those of
    // the main database. Choosing has to happen on the stored form, before any spaces are changed.
    expectCounts(makeWorkspaces()->importProjectsFromDatabaseAtPath({Log::kHarbourProduction}, path), 1, 6, 4);

    const QVariantMap project =
        rows(QStringLiteral("SELECT production, project_name FROM projects WHERE project_uuid = '%1'")
                 .arg(QLatin1String(Log::kHarbourProjectUUID)))
            .value(0);
    EXPECT_EQ(project.value(QStringLiteral("production")).toString(), QStringLiteral("Harbour Lights"));
    EXPECT_EQ(project.value(QStringLiteral("project_name")).toString(), QStringLiteral("Harbour Lights Unit A"));
    // Only project names are normalised; note texts keep their characters.
    EXPECT_EQ(note(QLatin1String(Log::kLocationNote)).value(QStringLiteral("note")).toString(),
              QStringLiteral("Pier") + QChar(0x00A0) + QStringLiteral("4"));
}

TEST_F(ProjectImportTest, KnownProjectGetsOnlyNewTakesAndANameTwinBecomesASecondProject)
{
    // Same identifier as the file's Harbour production, under another name.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO projects (production, project_uuid) VALUES ('Harbour (mine)', '%1')")
                         .arg(QLatin1String(Log::kHarbourProjectUUID))));
    // Same name as the file's Night Market production, another identifier.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO projects (production, project_uuid) VALUES ('Night Market', 'PROJ-OTHER')")));
    // Read before the import, so that the checks below can tell whether the file's takes joined
    // this existing row or a new one.
    const qint64 mine = projectKey(QLatin1String(Log::kHarbourProjectUUID));
    Log log = Log::twoProductions();
    const QString path = writeLog(log);

    // Productions are matched by identifier. Harbour is already known and adds no project, while
    // Night Market's identifier is new and adds one despite the equal name. All 8 takes and 5
    // notes are new in either case.
    expectCounts(makeWorkspaces()->importProjectsFromDatabaseAtPath({}, path), 1, 8, 5);

    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM projects WHERE production = 'Night Market'")).toLongLong(), 2);
    // Matching by identifier must not overwrite what the user called the production.
    EXPECT_EQ(value(QStringLiteral("SELECT production FROM projects WHERE pk = '%1'").arg(mine)).toString(),
              QStringLiteral("Harbour (mine)"));
    EXPECT_EQ(take(QLatin1String(Log::kHarbourTake1)).value(QStringLiteral("project_id")).toLongLong(), mine);

    // A later log of the same production brings one more take, and only that.
    log.addTake(QStringLiteral("TAKE-H-12-3"), QLatin1String(Log::kHarbourProjectUUID)).timecodeIn =
        QStringLiteral("10:04:00:00");
    const QString later = writeLog(log, QStringLiteral("Day 2.cvlog"));
    // The production is chosen by its name in the file, although the main database knows it as
    // "Harbour (mine)". The takes and notes imported before are skipped, which leaves 0, 1 and 0.
    expectCounts(makeWorkspaces()->importProjectsFromDatabaseAtPath({Log::kHarbourProduction}, later), 0, 1, 0);
    EXPECT_EQ(take(QStringLiteral("TAKE-H-12-3")).value(QStringLiteral("project_id")).toLongLong(), mine);
}

TEST_F(ProjectImportTest, RelinksLeaveUnknownMastersEmptyAndRowsWithoutIdentifiersAlone)
{
    // A take of the user's with a project but no identifier keeps its project.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO projects (production, project_uuid) VALUES ('Old Show', 'PROJ-OLD')")));
    const qint64 old = projectKey(QStringLiteral("PROJ-OLD"));
    // The project_id is set but the project_uuid is empty. A relink that looked up the project of
    // every take by identifier would find none for this row and lose its link. The note below is
    // set up the same way for history_id.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO shots (project_id, project_uuid, shot_uuid) VALUES ('%1', '', 'TAKE-OLD')")
                         .arg(old)));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO shotnotes (history_id, shot_uuid, note_uuid) VALUES ('%1', '', 'NOTE-OLD')")
                         .arg(takeKey(QStringLiteral("TAKE-OLD")))));
    Log log = Log::twoProductions();
    // No take in the file or in the main database has this identifier, so there is no row the link
    // could point to.
    log.take(QLatin1String(Log::kHarbourCameraB)).mastershot_uuid = QStringLiteral("TAKE-NOWHERE");
    const QString path = writeLog(log);

    makeWorkspaces()->importProjectsFromDatabaseAtPath({}, path);

    // The link must end up empty instead of keeping a row number from the file, which could belong
    // to an unrelated take here. Read as text, null and an empty string both pass.
    EXPECT_EQ(take(QLatin1String(Log::kHarbourCameraB)).value(QStringLiteral("mastershot_id")).toString(), QString());
    EXPECT_EQ(take(QStringLiteral("TAKE-OLD")).value(QStringLiteral("project_id")).toLongLong(), old);
    EXPECT_EQ(note(QStringLiteral("NOTE-OLD")).value(QStringLiteral("history_id")).toLongLong(),
              takeKey(QStringLiteral("TAKE-OLD")));
}

TEST_F(ProjectImportTest, CopiesTheColumnsBothTablesHave)
{
    Log log = Log::twoProductions();
    // The two tables are made to differ in both directions: the file lacks a column the main
    // database has, and brings one the main database does not know. The value for the extra column
    // makes sure there is something to leave out.
    log.omitColumn(QStringLiteral("shots"), QStringLiteral("timecodeOut"));
    log.addColumn(QStringLiteral("shots"), QStringLiteral("phoneOnlyColumn"), QStringLiteral("text"));
    log.take(QLatin1String(Log::kHarbourTake1)).more.insert(QStringLiteral("phoneOnlyColumn"), QStringLiteral("x"));
    const QString path = writeLog(log);

    expectCounts(makeWorkspaces()->importProjectsFromDatabaseAtPath({}, path), 2, 8, 5);

    const QVariantMap row = take(QLatin1String(Log::kHarbourTake1));
    // The column missing from the file stays empty, while its neighbour timecodeIn shows that the
    // shared columns were still copied to the right places.
    EXPECT_EQ(row.value(QStringLiteral("timecodeOut")).toString(), QString());
    EXPECT_EQ(row.value(QStringLiteral("timecodeIn")).toString(), QStringLiteral("10:00:00:00"));
    // The row comes from SELECT *, so a missing key means that the main table was not given the
    // file's extra column.
    EXPECT_FALSE(row.contains(QStringLiteral("phoneOnlyColumn")));
}

TEST_F(ProjectImportTest, FileThatIsNotALogImportsNothingAndKeepsTheMainDatabase)
{
    seedLocalProject();
    const qint64 takesBefore = count(QStringLiteral("shots"));
    QFile junk(companionPath(QStringLiteral("broken.cvlog")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file is of a plausible size but has no SQLite header. SQLite reads a file only when it
    // is first needed, so opening it may succeed and the error come with the first statement. The
    // file is closed before the import so that the bytes are written out.
    junk.write(QByteArray(4096, 'x'));
    junk.close();

    // One object serves the whole test, so that the query for attached databases below runs after
    // the failed imports on the same object and can find one they left attached.
    auto workspaces = makeWorkspaces();
    const ProjectImportCounts junkImport = workspaces->importProjectsFromDatabaseAtPath({}, junk.fileName());
    expectCounts(junkImport, 0, 0, 0);
    EXPECT_TRUE(junkImport.failure.contains(QStringLiteral("“broken.cvlog” is not a companion log database")))
        << junkImport.failure.toStdString();
    const ProjectImportCounts missing =
        workspaces->importProjectsFromDatabaseAtPath({}, companionPath(QStringLiteral("missing.cvlog")));
    expectCounts(missing, 0, 0, 0);
    EXPECT_TRUE(missing.failure.contains(QStringLiteral("“missing.cvlog” could not be found"))) << missing.failure.toStdString();
    EXPECT_TRUE(workspaces->projectNamesForDatabaseAtPath(junk.fileName()).isEmpty());

    EXPECT_EQ(count(QStringLiteral("shots")), takesBefore);
    workspaces->doQueryAndFetchResultsAs(QStringLiteral("SELECT name FROM pragma_database_list"), ResultSingleColumnValues);
    EXPECT_FALSE(workspaces->myDao()->theResults().contains(QStringLiteral("AttachedDB")));
    EXPECT_TRUE(dataFolderEntriesStartingWith(QStringLiteral("companion-import")).isEmpty());
}

TEST_F(ProjectImportTest, PathsAndNamesWithQuotesReachTheStatementsAsValues)
{
    // The quote would end an SQL literal early and the rest would run as a statement of its own if
    // the path were pasted into the SQL. The file name and the production name below carry quotes
    // too.
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("it's'; DROP TABLE shots; --"));
    Log log = Log::twoProductions();
    const QString quoted = QStringLiteral("Bob's \"Boat\"");
    log.addProject(QStringLiteral("PROJ-QUOTE"), quoted);
    log.addTake(QStringLiteral("TAKE-Q-1"), QStringLiteral("PROJ-QUOTE"));
    const QString path = folder + QStringLiteral("/it's.cvlog");
    // Written with writeTo because the file has to lie in the quoted folder.
    ASSERT_TRUE(log.writeTo(path));

    auto workspaces = makeWorkspaces();
    EXPECT_TRUE(workspaces->projectNamesForDatabaseAtPath(path).contains(quoted));
    // The choice by name has to match the quoted production exactly: 1 production with its 1 take
    // and no notes, and nothing of the other two.
    expectCounts(workspaces->importProjectsFromDatabaseAtPath({quoted}, path), 1, 1, 0);
    EXPECT_EQ(take(QStringLiteral("TAKE-Q-1")).value(QStringLiteral("project_id")).toLongLong(),
              projectKey(QStringLiteral("PROJ-QUOTE")));
}

// A log the import cannot take whole is refused whole: the main database
// keeps exactly what it held (its own rows, counters and indexes), the
// user's file keeps every byte, and the one message names the file and what
// was wrong with it.
TEST_F(ProjectImportTest, LogThatCannotBeImportedWholeChangesNothingAndSaysWhy)
{
    seedLocalProject();
    // changeLog alters the contents before the file is written, and changeFile alters the finished
    // file, as damage to a page can only be done there. Each entry of messageWords must occur
    // somewhere in the failure text, in no particular order.
    struct Case {
        const char* name;
        std::function<void(Log&)> changeLog;
        std::function<void(const QString& path)> changeFile;
        const char* mainDatabaseSQL; // run before the import, undone after it; "" for none
        QStringList messageWords;
    };
    // Takes arguments of any type and number, so the same lambda fits both function members and
    // they can be called without a check for empty.
    const auto none = [](auto&&...) {};
    const Case cases[] = {
        {"a damaged take page", none, [](const QString& path) { EXPECT_TRUE(Log::damageTablePage(path, QStringLiteral("shots"))); },
         "", {QStringLiteral("is damaged"), QStringLiteral("takes"), QStringLiteral("“shots”")}},
        // Every row the import takes copies well; only the check of the whole file finds the damage.
        {"a damaged page of a table the import does not read", none,
         [](const QString& path) {
             // The table is added to the finished log and then damaged, so the tables that the
             // import copies stay whole.
             execOnFile(path, QStringLiteral("CREATE TABLE spare (line TEXT); INSERT INTO spare VALUES ('kept')"));
             EXPECT_TRUE(Log::damageTablePage(path, QStringLiteral("spare")));
         },
         "", {QStringLiteral("is damaged")}},
        {"no takes table", [](Log& log) { log.omitTable(QStringLiteral("shots")); }, none, "",
         {QStringLiteral("has no table of takes"), QStringLiteral("“shots”")}},
        {"takes without their identifier", [](Log& log) { log.omitColumn(QStringLiteral("shots"), QStringLiteral("shot_uuid")); },
         none, "", {QStringLiteral("takes"), QStringLiteral("“shot_uuid”")}},
        {"notes without their take's identifier",
         [](Log& log) { log.omitColumn(QStringLiteral("shotnotes"), QStringLiteral("shot_uuid")); }, none, "",
         {QStringLiteral("notes"), QStringLiteral("“shot_uuid”")}},
        {"a value longer than any field of a log",
         [](Log& log) { log.take(QLatin1String(Log::kHarbourTake1)).more.insert(QStringLiteral("roll"), QString(5'000'000, u'R')); },
         none, "", {QStringLiteral("takes"), QStringLiteral("“shots”"), QStringLiteral("“roll”")}},
        // The check's words, not the copy's, tell what is wrong.
        {"a value longer than any field and a damaged page",
         [](Log& log) { log.take(QLatin1String(Log::kHarbourTake1)).more.insert(QStringLiteral("roll"), QString(5'000'000, u'R')); },
         [](const QString& path) {
             execOnFile(path, QStringLiteral("CREATE TABLE spare (line TEXT); INSERT INTO spare VALUES ('kept')"));
             EXPECT_TRUE(Log::damageTablePage(path, QStringLiteral("spare")));
         },
         "", {QStringLiteral("is damaged")}},
        // After the productions and takes went in, a statement fails.
        {"a statement failing midway", none, none,
         "CREATE TRIGGER refuse_notes BEFORE INSERT ON shotnotes BEGIN SELECT RAISE(ABORT, 'notes are locked'); END",
         {QStringLiteral("notes"), QStringLiteral("notes are locked")}},
        // Every statement succeeds, yet not one take arrives.
        {"takes that never arrive", none, none,
         "CREATE TRIGGER drop_takes BEFORE INSERT ON shots BEGIN SELECT RAISE(IGNORE); END",
         {QStringLiteral("holds 8 takes"), QStringLiteral("none of them could be imported")}},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log log = Log::twoProductions();
        c.changeLog(log);
        // Each case gets its own file name, so the check of the message below shows that it names
        // this file and not an earlier one.
        const QString fileName = QStringLiteral("Refused %1.cvlog").arg(++number);
        const QString path = writeLog(log, fileName);
        c.changeFile(path);
        const QString mainDatabaseSQL = QString::fromLatin1(c.mainDatabaseSQL);
        if (!mainDatabaseSQL.isEmpty()) {
            ASSERT_TRUE(exec(mainDatabaseSQL));
        }
        // Taken after the case's own SQL has run, so the trigger belongs to the state that must be
        // kept. The file's digest likewise comes after changeFile, since the deliberate damage is
        // not the import's doing.
        const QStringList dumpBefore = dumpOfMainDatabase();
        const QByteArray fileBefore = digestOf(path);

        const ProjectImportCounts counts = makeWorkspaces()->importProjectsFromDatabaseAtPath({}, path);

        // The counts must be zero even where productions and takes went in before a later
        // statement failed, because those rows are rolled back with the rest.
        expectCounts(counts, 0, 0, 0);
        ASSERT_TRUE(counts.failed());
        EXPECT_TRUE(counts.failure.contains(QStringLiteral("“%1”").arg(fileName))) << counts.failure.toStdString();
        for (const QString& word : c.messageWords)
            EXPECT_TRUE(counts.failure.contains(word)) << counts.failure.toStdString() << " lacks " << word.toStdString();
        EXPECT_FALSE(counts.failure.contains(QStringLiteral("()"))) << "a detail is never empty";
        EXPECT_EQ(dumpOfMainDatabase(), dumpBefore);
        EXPECT_EQ(digestOf(path), fileBefore);
        EXPECT_TRUE(dataFolderEntriesStartingWith(QStringLiteral("companion-import")).isEmpty());
        if (!mainDatabaseSQL.isEmpty()) {
            // The trigger's name is the third word of its SQL, section 2 counted from 0: "CREATE
            // TRIGGER refuse_notes BEFORE" gives "refuse_notes". New cases must keep that form,
            // with single spaces, or the trigger stays and disturbs the cases after it.
            ASSERT_TRUE(exec(QStringLiteral("DROP TRIGGER %1").arg(mainDatabaseSQL.section(QLatin1Char(' '), 2, 2))));
        }
    }
    // The same main database takes a sound log afterwards.
    expectCounts(makeWorkspaces()->importProjectsFromDatabaseAtPath({}, writeLog(Log::twoProductions())), 2, 8, 5);
}

// An index that misses rows, while its table is whole, finds only some of
// the rows: it is rebuilt in the import's own copy and every row arrives;
// the user's file keeps every byte.
TEST_F(ProjectImportTest, IndexesThatMissRowsAreRebuiltInTheCopyAndEveryRowArrives)
{
    const struct {
        const char* name;
        const char* index;
    } cases[] = {
        {"takes by production", "shots_project_uuid"},
        {"productions by name", "projects_production"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeLog(Log::twoProductions(), QStringLiteral("%1.cvlog").arg(QLatin1String(c.index)));
        // The entries are removed from the index only, and the rows stay in the table. A search
        // through this index would then miss rows that a scan of the table finds, so the counts
        // below would fall short without the rebuild.
        ASSERT_TRUE(Log::dropIndexEntries(path, QLatin1String(c.index), QStringLiteral("rowid < 2")));
        const QByteArray fileBefore = digestOf(path);

        const ProjectImportCounts counts = makeWorkspaces()->importProjectsFromDatabaseAtPath({}, path);

        EXPECT_FALSE(counts.failed()) << counts.failure.toStdString();
        expectCounts(counts, 2, 8, 5);
        EXPECT_EQ(digestOf(path), fileBefore);
        EXPECT_TRUE(dataFolderEntriesStartingWith(QStringLiteral("companion-import")).isEmpty());
        // The tables are emptied because the next case imports the same identifiers, and rows
        // already present would be skipped and counted as 0.
        for (const char* table : {"shotnotes", "shots", "projects"})
            ASSERT_TRUE(exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
    }
}

// A take logged twice in one file (and a note and a production likewise)
// arrives once, as the file first has it, and its notes arrive once each.
TEST_F(ProjectImportTest, RowsRepeatedInTheFileArriveOnceAsFirstLogged)
{
    Log log = Log::twoProductions();
    // The twin is a copy by value, so changing it leaves the first row alone. It is appended,
    // which puts it after the original in the file, and its different name shows which of the two
    // was imported.
    Log::Project projectTwin = log.projects().first();
    projectTwin.project_name = QStringLiteral("Second copy");
    log.projects().append(projectTwin);
    // The first of these takes carries notes. Its twin tests that notes are not multiplied along
    // with the take, and the later timecode of 11:00 against 10:00 tells the two apart.
    for (const char* uuid : {Log::kHarbourListCarrier, Log::kHarbourTake1}) {
        Log::Take twin = log.take(QLatin1String(uuid));
        twin.timecodeIn = QStringLiteral("11:00:00:00");
        log.takes().append(twin);
    }
    Log::Note noteTwin = log.note(QLatin1String(Log::kPeopleNote));
    noteTwin.note = QStringLiteral("Ana, second copy");
    log.notes().append(noteTwin);
    const QString path = writeLog(log);

    // The file now holds 3 project rows, 10 takes and 6 notes, yet the counts stay those of the
    // plain log.
    expectCounts(makeWorkspaces()->importProjectsFromDatabaseAtPath({}, path), 2, 8, 5);

    EXPECT_EQ(take(QLatin1String(Log::kHarbourListCarrier)).value(QStringLiteral("timecodeIn")).toString(),
              QStringLiteral("10:00:00:00"));
    EXPECT_EQ(note(QLatin1String(Log::kPeopleNote)).value(QStringLiteral("note")).toString(), QStringLiteral("Ana"));
    EXPECT_EQ(value(QStringLiteral("SELECT project_name FROM projects WHERE project_uuid = '%1'")
                        .arg(QLatin1String(Log::kHarbourProjectUUID))).toString(),
              QStringLiteral("Harbour Lights Unit A"));
    // A join of the notes with both copies of the take would deliver each note twice, so the
    // number of notes on the surviving take is checked directly.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM shotnotes WHERE history_id = '%1'")
                        .arg(takeKey(QLatin1String(Log::kHarbourListCarrier)))).toLongLong(),
              3);
}

// Which takes are one take twice, and which notes belong to a chosen take,
// is answered as the file's own columns compare: a column declared without
// regard to case matches its other spellings, and bytes that spell a name
// are not that name.
TEST_F(ProjectImportTest, RowsAreMatchedAsTheFilesColumnsCompareThem)
{
    // The last two members are the takes and notes expected to arrive; the productions are 2 in
    // each case.
    struct Case {
        const char* name;
        std::function<void(Log&)> changeLog;
        std::function<void(const QString& path)> changeFile;
        qint64 takes;
        qint64 notes;
    };
    const QString lowerTake = QString::fromLatin1(Log::kHarbourTake1).toLower();
    const QString harbour = QLatin1String(Log::kHarbourProjectUUID);
    // The plain log gives 8 takes and 5 notes. Where case is ignored, the lower-case take is a
    // repeat and the count stays 8. A BLOB never equals a TEXT in SQLite, even with the same
    // bytes, so the second case has a ninth take. In the third, the added note finds its take
    // through the column's own comparison and makes 6 notes.
    const Case cases[] = {
        {"a take whose name differs only in case, in a file that ignores case",
         [&](Log& log) { log.addTake(lowerTake, harbour); },
         [](const QString& path) { declareWithoutCase(path, QStringLiteral("shots"), QStringLiteral("shot_uuid")); }, 8, 5},
        {"a take named by bytes that spell another take's name",
         [&](Log& log) { log.addTake(QStringLiteral("TAKE-AS-BYTES"), harbour); },
         [](const QString& path) {
             // The take is first written under an ordinary name and then renamed in the file, so
             // that exactly one row is turned into bytes while the real take of that name stays
             // text.
             execOnFile(path, QStringLiteral("UPDATE shots SET shot_uuid = CAST('%1' AS BLOB) WHERE shot_uuid = 'TAKE-AS-BYTES'")
                                  .arg(QLatin1String(Log::kHarbourTake1)));
         },
         9, 5},
        {"a note naming its take in other case, in a file that ignores case",
         [&](Log& log) { log.addNote(QStringLiteral("NOTE-LOWER-CASE"), lowerTake); },
         [](const QString& path) { declareWithoutCase(path, QStringLiteral("shotnotes"), QStringLiteral("shot_uuid")); }, 8, 6},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied at the start of each round, since takes kept from the round before would be
        // skipped as known and the expected totals would not be reached.
        for (const char* table : {"projects", "shots", "shotnotes"})
            ASSERT_TRUE(exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
        Log log = Log::twoProductions();
        c.changeLog(log);
        const QString path = writeLog(log, QStringLiteral("Compared %1.cvlog").arg(++number));
        // Runs after the log is written and before the import, because the collation and the byte
        // value are set in the finished file.
        c.changeFile(path);
        expectCounts(makeWorkspaces()->importProjectsFromDatabaseAtPath({}, path), 2, c.takes, c.notes);
    }
}

} // namespace

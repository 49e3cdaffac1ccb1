// The workspace registry: workspaces made, attached, listed, renamed and
// removed; validation against the data folder; a file's own row.

#include "WorkspacesTestSupport.h"

#include "DatabaseFixtures.h"
#include "LogCapture.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// Checks that the registry table in the main database and the ws-cv files in the data folder stay
// in step. Tests change one side, by a call, a hand-written row or a hand-made file, then let the
// registry act and compare both. A workspace is tied to its file by its uuid: the file is named
// after it with ".sql" added, and the file's own workspace row repeats it. This constant is such a
// uuid, without the ending, for a file that the registry did not make itself.
const QString kOtherUUID = QStringLiteral("ws-cv-5D6E7F80-91A2-4B3C-8D4E-5F60718293A4");

// The helpers look at the two sides separately: registry() lists the rows of the table,
// workspaceFiles() the files on disk. writeForeignWorkspaceFile() makes a file without any row for
// it, the state the registry meets when a workspace arrives from elsewhere.
class WorkspacesRegistryTest : public WorkspacesTestBase
{
protected:
    // Both sides must start empty together. A file left over from another test would be registered
    // by the next validation, and a row left over would show up in the lists.
    void SetUp() override
    {
        WorkspacesTestBase::SetUp();
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM workspaces")));
        QDir folder(VellDAO::defaultDataFolder());
        // Folders are listed as well as files, because the validation test makes one called
        // ws-cv-sub. QDir::remove deletes files only, so folders need the recursive call.
        for (const QString& entry : folder.entryList({QStringLiteral("ws-cv-*")}, QDir::AllEntries | QDir::NoDotAndDotDot))
            QFileInfo(folder.filePath(entry)).isDir() ? QDir(folder.filePath(entry)).removeRecursively()
                                                       : folder.remove(entry);
    }

    // The registry as "name/source" texts in list order.
    QStringList registry(Workspaces& workspaces)
    {
        QStringList listed;
        // The order comes from the registry itself, so comparing the result also checks the
        // sorting. Each row is then read by its key with plain SQL, which shows the stored name
        // and not one adapted for display.
        for (qint64 id : workspaces.workspaceIDsArray()) {
            const QVariantMap row =
                rows(QStringLiteral("SELECT name, source FROM workspaces WHERE pk = %1").arg(id)).value(0);
            listed << row.value(QStringLiteral("name")).toString() + QLatin1Char('/')
                    + row.value(QStringLiteral("source")).toString();
        }
        return listed;
    }

    static QStringList workspaceFiles()
    {
        // Only the prefix is matched here, so a file with a malformed name such as
        // ws-cv-notauuid.sql is counted too. Folders are not.
        return QDir(VellDAO::defaultDataFolder()).entryList({QStringLiteral("ws-cv-*")}, QDir::Files);
    }

    // A workspace file as another machine made it: a `workspace` table of
    // the first layout (without share code and creator) holding its row.
    static void writeForeignWorkspaceFile(const QString& path, const QString& uuid, const char* name)
    {
        // Five columns, counting pk. The half second in createDate shows later whether the date is
        // carried over as a double without rounding. The name is put between quotes as it is, so
        // callers must not pass one with an apostrophe.
        const QByteArray sql = QStringLiteral("CREATE TABLE workspace (pk integer PRIMARY KEY AUTOINCREMENT, createDate "
                                              "double, uuid varchar(37), name varchar(63), source varchar(31)); "
                                              "INSERT INTO workspace (createDate, uuid, name, source) VALUES "
                                              "(1700000000.5, '%1', '%2', 'cvcloud');")
                                   .arg(uuid, QLatin1String(name))
                                   .toUtf8();
        DatabaseFixtures::makeDatabase(path, sql.constData());
    }
};

// One workspace through its life, step by step: what the registry lists
// and which workspace files lie in the data folder after each step.
TEST_F(WorkspacesRegistryTest, AWorkspaceIsMadeAttachedListedRenamedAndRemoved)
{
    // One registry object goes through all the steps, as each step builds on the state left by the
    // one before. The steps cannot be reordered or run alone.
    auto workspaces = makeWorkspaces();
    qint64 made = 0;
    QString madeUUID;
    // The actions take made and madeUUID by reference because the whole table is built before the
    // first step runs; copies would still hold 0 and an empty text in the later steps. The fatal
    // checks inside an action leave that action only, and the loop goes on.
    const struct {
        const char* step;
        std::function<void()> action;
        QStringList listed;
        int files;
    } steps[] = {
        {"validate an empty registry", [&] { workspaces->validateWorkspaces(); }, {"Default/bundle"}, 0},
        {"make a workspace",
         [&] {
             ASSERT_TRUE(workspaces->createWithNameSourceCreatorName(QStringLiteral("Features"), QStringLiteral("local"),
                                                                     QStringLiteral("Ana O'Neil")));
             // After the call the object stands on the new record, so its key and uuid can be read
             // straight away. The later steps need them.
             made = workspaces->pk();
             madeUUID = workspaces->uuid();
         },
         {"Default/bundle", "Features/local"},
         1},
        {"attach it by its uuid",
         [&] {
             // The bare uuid is enough; the file is found from it and attached under the alias
             // AttachedDB.
             ASSERT_TRUE(workspaces->attachDatabaseWithFilename(madeUUID));
             workspaces->doQueryAndFetchResultsAs(
                 QStringLiteral("SELECT uuid || '|' || name || '|' || creatorName FROM AttachedDB.workspace"),
                 ResultSingleColumnValues);
             // One text checks three columns of the file's own row. The apostrophe in the
             // creator's name must come through as a single character, neither doubled nor cutting
             // the statement short.
             EXPECT_EQ(workspaces->myDao()->theResults(),
                       QVariantList{madeUUID + QStringLiteral("|Features|Ana O'Neil")});
             // An alias can stand for one database at a time in SQLite, so it is given back before
             // anything else is attached under it.
             workspaces->detachExternalDatabaseAlias(QStringLiteral("AttachedDB"));
         },
         {"Default/bundle", "Features/local"},
         1},
        {"rename it",
         [&] {
             // Opening the row first makes save() an update. The unchanged pk below shows that no
             // second row was added for the new name.
             workspaces->open(made);
             workspaces->setName(QStringLiteral("Features 2"));
             workspaces->save();
             EXPECT_EQ(workspaces->pk(), made);
             EXPECT_EQ(workspaces->nameForWorkspaceID(made), QStringLiteral("Features 2"));
         },
         {"Default/bundle", "Features 2/local"},
         1},
        {"validate again", [&] { workspaces->validateWorkspaces(); }, {"Default/bundle", "Features 2/local"}, 1},
        {"remove it", [&] { workspaces->deleteRecordWithID(made); }, {"Default/bundle"}, 0},
    };
    // The editable workspaces are expected to equal the files in number after every step, since
    // the default row has no file and is not editable. The validation after the renaming must keep
    // the new name, and removing by id must take the file away together with the row.
    for (const auto& row : steps) {
        SCOPED_TRACE(row.step);
        row.action();
        EXPECT_EQ(registry(*workspaces), row.listed);
        EXPECT_EQ(workspaceFiles().size(), row.files);
        EXPECT_EQ(workspaces->countEditableWorkspaces(), row.files);
    }
    // The workspace has been removed by now, so the answer cannot depend on its row or its file.
    EXPECT_TRUE(Workspaces::isWorkspaceUUID(madeUUID));
}

TEST_F(WorkspacesRegistryTest, AMadeWorkspaceHoldsTheSettingsTablesAndValues)
{
    auto workspaces = makeWorkspaces();
    ASSERT_TRUE(workspaces->createWithNameSourceCreatorName(QStringLiteral("A"), QStringLiteral("local"), QString()));
    // Kept in a variable because the next call moves the object on to workspace B, and filepath()
    // then gives the path of that one.
    const QString firstPath = workspaces->filepath();
    ASSERT_TRUE(workspaces->createWithNameSourceCreatorName(QStringLiteral("B"), QStringLiteral("local"), QString()));
    EXPECT_NE(workspaces->filepath(), firstPath);
    EXPECT_EQ(workspaces->pathsForWorkspaceFiles().size(), 2);

    VellDAO file;
    // The file is opened by its path on a separate connection, so the counts come from what is
    // really on disk and not through the registry.
    ASSERT_TRUE(file.openDatabaseAtPath(firstPath));
    // A table name cannot be a bound parameter in SQL, so it is put into the text; the names used
    // here are fixed ones. A query without a result counts as 0.
    const auto countIn = [&](VellDAO& dao, const char* table) {
        dao.doQueryAndFetchResultsAs(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)),
                                     ResultSingleColumnValues);
        return dao.theResults().value(0).toLongLong();
    };
    for (const char* table : {"textfields", "historyfields", "filename_styles", "filename_elements"}) {
        SCOPED_TRACE(table);
        // Needed next to the comparison below: two empty or unreadable tables would both count 0
        // and pass as equal.
        EXPECT_GT(countIn(file, table), 0);
        EXPECT_EQ(countIn(file, table), countIn(m_main, table));
    }
    // A lower bound, because the exact number depends on the defaults at that moment. A data key
    // without a value is stored without a row, so 310 of the 311 keys is the least to expect when
    // cvcKnownPeersData is not set.
    EXPECT_GE(countIn(file, "settings"), 310);
    // The main table's indexes come along.
    file.doQueryAndFetchResultsAs(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                                                 "tbl_name = 'textfields'"),
                                  ResultSingleColumnValues);
    EXPECT_GE(file.theResults().value(0).toLongLong(), 5);
}

// Validation against the data folder: which rows stay, which files are
// registered, and what is refused.
TEST_F(WorkspacesRegistryTest, ValidationFollowsTheDataFolderAndRefusesOtherNames)
{
    const QString folder = VellDAO::defaultDataFolder();
    // The one file here that is right in every respect: well-formed name, directly in the data
    // folder, and the same uuid in its own row. The others below each break one of these
    // conditions.
    writeForeignWorkspaceFile(folder + QLatin1Char('/') + kOtherUUID + QStringLiteral(".sql"), kOtherUUID, "From Bo");
    // Not workspace files, whatever they hold.
    writeForeignWorkspaceFile(folder + QStringLiteral("/ws-cv-notauuid.sql"), QStringLiteral("ws-cv-notauuid"), "Bad");
    // The uuid is well formed, so the subfolder is the only reason for this file to be left out.
    const QString other = QStringLiteral("ws-cv-6D6E7F80-91A2-4B3C-8D4E-5F60718293A4");
    QDir(folder).mkpath(QStringLiteral("ws-cv-sub"));
    writeForeignWorkspaceFile(folder + QStringLiteral("/ws-cv-sub/") + other + QStringLiteral(".sql"), other, "Nested");
    // A file whose own row carries another uuid.
    const QString third = QStringLiteral("ws-cv-7D6E7F80-91A2-4B3C-8D4E-5F60718293A4");
    // The name says third while the row says kOtherUUID. Were the row believed, this file would
    // compete with the valid one for the same registry entry.
    writeForeignWorkspaceFile(folder + QLatin1Char('/') + third + QStringLiteral(".sql"), kOtherUUID, "Mislabelled");
    // Rows whose file is gone, or whose uuid names no file at all.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO workspaces (uuid, name, source) VALUES "
                                    "('ws-cv-8D6E7F80-91A2-4B3C-8D4E-5F60718293A4', 'Gone', 'local'), "
                                    "('../divorore_zuza', 'Escape', 'cvcloud')")));

    auto workspaces = makeWorkspaces();
    {
        // The capture sits in its own block so that it ends with the validation and does not cover
        // the checks that follow.
        LogCapture quiet;
        workspaces->validateWorkspaces();
    }
    // Of four files and two hand-written rows, one file is left, next to the default row that
    // validation adds. The source cvcloud is taken over from the file's row.
    EXPECT_EQ(registry(*workspaces), (QStringList{QStringLiteral("Default/bundle"), QStringLiteral("From Bo/cvcloud")}));
    const QVariantMap registered =
        rows(QStringLiteral("SELECT * FROM workspaces WHERE uuid = '%1'").arg(kOtherUUID)).value(0);
    // The date is the one stored in the file, not the time at which it was registered.
    EXPECT_DOUBLE_EQ(registered.value(QStringLiteral("createDate")).toDouble(), 1700000000.5);
    // The file's own table gained the later columns.
    VellDAO file;
    ASSERT_TRUE(file.openDatabaseAtPath(folder + QLatin1Char('/') + kOtherUUID + QStringLiteral(".sql")));
    file.doQueryAndFetchResultsAs(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('workspace')"),
                                  ResultSingleColumnValues);
    EXPECT_EQ(file.theResults().value(0).toLongLong(), 7);
    // The main database itself is untouched by the row that pointed at it.
    EXPECT_TRUE(QFileInfo::exists(VellDAO::defaultPathForDatabase(QLatin1String(VellDAO::kMainDatabaseName))));

    // A second validation must find nothing to do. If it did not recognise the file it had
    // registered, the list would grow with every run.
    const QStringList before = registry(*workspaces);
    workspaces->validateWorkspaces();
    EXPECT_EQ(registry(*workspaces), before);

    LogCapture log;
    // Goes past the folder scan and hands over the nested file directly, so the refusal has to
    // come from the adding call as well.
    workspaces->addRecordForFilename(QStringLiteral("ws-cv-sub/") + other);
    EXPECT_EQ(registry(*workspaces), before);
}

TEST_F(WorkspacesRegistryTest, RowsSaveInPlaceAndTheDefaultRowIsNotEditable)
{
    auto workspaces = makeWorkspaces();
    // Only name and source are filled in. The checks after save() show that it supplies the uuid
    // and the creation date itself.
    workspaces->nuInstance();
    workspaces->setName(QStringLiteral("New"));
    workspaces->setSource(QStringLiteral("local"));
    // The clock is read in whole seconds, so one second is taken off to keep the lower bound clear
    // of rounding.
    const double before = static_cast<double>(QDateTime::currentSecsSinceEpoch()) - 1;
    workspaces->save();
    EXPECT_GT(workspaces->pk(), 0);
    EXPECT_TRUE(Workspaces::isWorkspaceUUID(workspaces->uuid()));
    EXPECT_GE(workspaces->createDate(), before);
    EXPECT_TRUE(workspaces->canEditWorkspaceID(workspaces->pk()));
    // The file name is worked out from the uuid alone; no file has been made for this row, which
    // is why the validation below drops it.
    EXPECT_EQ(workspaces->filenameForWorkspaceID(workspaces->pk()), workspaces->uuid() + QStringLiteral(".sql"));

    workspaces->validateWorkspaces(); // no file: the row goes, the default row comes
    const qint64 defaultRow = workspaces->idForWorkspaceUUID(QStringLiteral("userdata"));
    ASSERT_GT(defaultRow, 0);
    // The registry column holds just "Default", as the list in the first test shows. This call
    // returns a longer name for the default row, so the two must not be compared with each other.
    EXPECT_EQ(workspaces->nameForWorkspaceID(defaultRow), QStringLiteral("Default Settings"));
    EXPECT_TRUE(workspaces->isBundleWorkspaceWithID(defaultRow));
    EXPECT_FALSE(workspaces->canEditWorkspaceID(defaultRow));
    // The default set is no workspace file of the data folder, so it has neither a path here nor a
    // place in the list of files below, although it can be attached.
    EXPECT_EQ(workspaces->filepath(), QString());
    EXPECT_EQ(workspaces->pathsForWorkspaceFiles(), QStringList());
    // The default set is attached from the resources.
    ASSERT_TRUE(workspaces->attachDatabaseWithFilename(QStringLiteral("userdata")));
    workspaces->detachExternalDatabaseAlias(QStringLiteral("AttachedDB"));
}

TEST_F(WorkspacesRegistryTest, AShareCodeGoesIntoTheRegistryAndTheFilesOwnRow)
{
    const QString path = VellDAO::defaultPathForDatabase(kOtherUUID + QStringLiteral(".sql"));
    writeForeignWorkspaceFile(path, kOtherUUID, "From Bo");
    auto workspaces = makeWorkspaces();
    // Registers this one file without a full validation, so no default row is needed or added for
    // the test.
    workspaces->addRecordForFilename(kOtherUUID);
    const qint64 id = workspaces->idForWorkspaceUUID(kOtherUUID);
    ASSERT_GT(id, 0);
    // The file was registered as cvcloud, while the share code is looked up for locally owned
    // workspaces. The source is therefore changed in the registry, and only there; the file's row
    // still says cvcloud at this point.
    exec(QStringLiteral("UPDATE workspaces SET source = 'local' WHERE pk = %1").arg(id));

    // The name is passed with its ending here and without it further down. The apostrophe in the
    // code has to survive both writing and the lookup by share code.
    workspaces->saveCVCshareCodeCreatorNameForWorkspaceNamed(QStringLiteral("K7-'Q"), QStringLiteral("Bo"),
                                                             kOtherUUID + QStringLiteral(".sql"));
    EXPECT_EQ(workspaces->cvcShareCodeForLocallyOwnedWorkspaceWithID(id), QStringLiteral("K7-'Q"));
    EXPECT_EQ(workspaces->idForWorkspaceWithShareCode(QStringLiteral("K7-'Q")), id);
    VellDAO file;
    ASSERT_TRUE(file.openDatabaseAtPath(path));
    file.doQueryAndFetchResultsAs(QStringLiteral("SELECT cvcShareCode, creatorName, source FROM workspace"),
                                  ResultRowsAsArrays);
    // The file started in the first layout, without the columns for code and creator, so these
    // have been added by now. Its source has turned from cvcloud to local, which shows that the
    // registry's source is written into the file along with the code.
    EXPECT_EQ(file.theResults().value(0).toList(),
              (QVariantList{QStringLiteral("K7-'Q"), QStringLiteral("Bo"), QStringLiteral("local")}));

    // Without a share code, or for a name without a row, nothing changes.
    workspaces->saveCVCshareCodeCreatorNameForWorkspaceNamed(QString(), QStringLiteral("X"), kOtherUUID);
    workspaces->saveCVCshareCodeCreatorNameForWorkspaceNamed(QStringLiteral("Z"), QStringLiteral("X"),
                                                             QStringLiteral("ws-cv-none"));
    // Still the first code: neither the call with an empty code nor the one with an unknown name
    // has overwritten it.
    EXPECT_EQ(workspaces->cvcShareCodeForLocallyOwnedWorkspaceWithID(id), QStringLiteral("K7-'Q"));
}

TEST_F(WorkspacesRegistryTest, RemovingARowRemovesOnlyItsOwnWorkspaceFile)
{
    // A row whose uuid points outside the data folder: the row goes, the file stays.
    const QString outside = TestEnvironment::makeTempFolder(QStringLiteral("outside")) + QStringLiteral("/victim.sql");
    DatabaseFixtures::makeDatabase(outside, "CREATE TABLE t (x);");
    // The last four characters, ".sql", are cut off because a registry uuid stands without the
    // ending. What remains is a relative path that, with the ending added, would lead from the
    // data folder to the outside file.
    const QString relative = QDir(VellDAO::defaultDataFolder()).relativeFilePath(outside).chopped(4);
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO workspaces (uuid, name, source) VALUES ('%1', 'Escape', 'cvcloud')")
                         .arg(relative)));
    auto workspaces = makeWorkspaces();
    // The row is deleted without a validation before it. validateWorkspaces() would drop a row
    // like this by itself, and the delete would have nothing left to show.
    const qint64 id = workspaces->idForWorkspaceUUID(relative);
    ASSERT_GT(id, 0);

    workspaces->deleteRecordWithID(id);
    // A lookup that finds no row gives 0, which no real row has as its key.
    EXPECT_EQ(workspaces->idForWorkspaceUUID(relative), 0);
    EXPECT_TRUE(QFileInfo::exists(outside));

    // Deleting by uuid leaves the file.
    writeForeignWorkspaceFile(VellDAO::defaultPathForDatabase(kOtherUUID + QStringLiteral(".sql")), kOtherUUID, "Kept");
    workspaces->addRecordForFilename(kOtherUUID);
    // Differs from deleteRecordWithID, which takes the workspace file along. With the file still
    // in the folder, a later validation would register it again.
    workspaces->deleteRecordWithUUID(kOtherUUID);
    EXPECT_EQ(workspaces->idForWorkspaceUUID(kOtherUUID), 0);
    EXPECT_EQ(workspaceFiles(), QStringList{kOtherUUID + QStringLiteral(".sql")});
}

} // namespace

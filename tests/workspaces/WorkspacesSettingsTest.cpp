// Settings tables between the main database and a workspace file: copies
// and merges across tables whose columns differ, and the load of chosen
// categories back into the main database.

#include "WorkspacesTestSupport.h"

#include "LogCapture.h"
#include "UserDefaults.h"

#include <QDir>

namespace {

using DeleteDest = Workspaces::DeleteDest;

// The same identifier serves twice: makeWorkspaceFile writes it bare into the workspaces table,
// and with ".sql" added it names the file. saveMainAsWorkspace joins a uuid and the extension in
// the same way, so the two spellings must stay in step.
const QString kFileUUID = QStringLiteral("ws-cv-2A3B4C5D-6E7F-4081-92A3-B4C5D6E7F809");
const QString kFile = kFileUUID + QStringLiteral(".sql");

// Each test works from two ends. m_main and the exec and mainValues helpers reach the main
// database, while m_file opens the workspace file directly to prepare it and look into it. The
// Workspaces object under test is given only file names, so a test can compare both sides after a
// call without asking the object itself.
class WorkspacesSettingsTest : public WorkspacesTestBase
{
protected:
    void SetUp() override
    {
        WorkspacesTestBase::SetUp();
        // No registration may be left over, since makeWorkspaceFile inserts a row with the same
        // fixed uuid each time it runs.
        ASSERT_TRUE(exec(QStringLiteral("DELETE FROM workspaces")));
        // Tables a test makes for itself.
        for (const char* table : {"themes", "snips", "snip_categories"})
            exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table)));
        // The result is ignored because the file need not exist yet. A file left from an earlier
        // test would otherwise bring its tables along, and the plain CREATE TABLE statements would
        // fail on them.
        QFile::remove(VellDAO::defaultPathForDatabase(kFile));
        m_workspaces = makeWorkspaces();
    }

    // A registered workspace file made from the template, with the given SQL run in it.
    void makeWorkspaceFile(const QString& sql)
    {
        // The template has to be in place under the new name before m_file opens that path. The
        // helper returns void because the ASSERT macros of GoogleTest can only be used in
        // functions that do.
        ASSERT_TRUE(m_main.installDatabaseWithName(QStringLiteral("ws.sql"), kFile));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO workspaces (uuid, name, source) VALUES ('%1', 'Test', 'local')")
                             .arg(kFileUUID)));
        ASSERT_TRUE(m_file.openDatabaseAtPath(VellDAO::defaultPathForDatabase(kFile)));
        // The split knows nothing about SQL quoting, so the text passed in must not hold a
        // semicolon inside a string. An empty string runs no statement and leaves the file as the
        // template made it; the trim below also drops pieces of bare white space, such as those
        // after a last semicolon.
        for (const QString& statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!statement.trimmed().isEmpty()) {
                ASSERT_TRUE(m_file.doQuery(statement)) << statement.toStdString();
            }
        }
    }

    // A workspace made from the main database as it is now.
    void saveMainAsWorkspace()
    {
        // The uuid is read only after the creation, because the name of the file to open is built
        // from it.
        ASSERT_TRUE(m_workspaces->createWithNameSourceCreatorName(QStringLiteral("Saved"), QStringLiteral("local"),
                                                                  QStringLiteral("Ana")));
        m_savedFile = m_workspaces->uuid() + QStringLiteral(".sql");
        ASSERT_TRUE(m_file.openDatabaseAtPath(VellDAO::defaultPathForDatabase(m_savedFile)));
    }

    // Gives the columns in table order as one string, for example "pk integer, themeName text".
    // Only names and types are in it, so a changed default or constraint does not show up in a
    // comparison. A table that does not exist gives an empty string.
    QString schemaOf(VellDAO& dao, const QString& table)
    {
        dao.doQueryAndFetchResultsAs(QStringLiteral("SELECT group_concat(name || ' ' || type, ', ') FROM "
                                                    "pragma_table_info('%1')")
                                         .arg(table),
                                     ResultSingleColumnValues);
        return dao.theResults().value(0).toString();
    }

    // Used for both databases, so the two sides have the same layout and differ only in their
    // rows. snips.category_id holds the pk of a row in snip_categories, but no foreign key is
    // declared, so SQLite itself would not object to a snippet without a group.
    void createSnippetTables(VellDAO& dao)
    {
        ASSERT_TRUE(dao.doQuery(QStringLiteral("CREATE TABLE IF NOT EXISTS snip_categories (pk integer PRIMARY KEY "
                                               "AUTOINCREMENT UNIQUE, userSort integer, name varchar(15), userEdit "
                                               "integer, hidden integer, hexcolor varchar(7))")));
        ASSERT_TRUE(dao.doQuery(QStringLiteral("CREATE TABLE IF NOT EXISTS snips (pk integer PRIMARY KEY AUTOINCREMENT "
                                               "UNIQUE, userSort integer, category_id integer, abbrev varchar(15), "
                                               "phrase text, userEdit integer, hexcolor varchar(7), preroll double, "
                                               "stopafter double)")));
    }

    std::unique_ptr<Workspaces> m_workspaces;
    // A connection of the test's own to the workspace file, apart from what Workspaces does with
    // that file.
    VellDAO m_file;
    // Kept with its ".sql" ending, as loadWithUUIDCategoriesOnComplete is called with the file
    // name.
    QString m_savedFile;
};

// The copy names the columns both tables have: a column only one side has
// is left out, a renamed one counts as one missing and one extra. The
// table read from keeps its layout and its rows.
TEST_F(WorkspacesSettingsTest, CopiesAndMergesTakeTheColumnsBothTablesHave)
{
    // The main table starts with Noon:white, the file with Noon and Dusk, coloured red and blue
    // where it has a color column. A copy replaces the rows, so Noon turns red, or loses its color
    // if the file has none. A merge only adds names that are new, so Noon stays white and Dusk
    // comes in, with blue or with nothing.
    const struct {
        const char* name;
        const char* mainTable;
        const char* fileTable;
        const char* copiedIn;  // main rows "key:value" after the file's rows came in
        const char* mergedIn;  // after a merge by key instead
    } cases[] = {
        {"same columns", "themeName text, color text", "themeName text, color text", "Dusk:blue,Noon:red",
         "Dusk:blue,Noon:white"},
        {"file has an extra column", "themeName text, color text", "themeName text, color text, glow integer",
         "Dusk:blue,Noon:red", "Dusk:blue,Noon:white"},
        {"file lacks a column", "themeName text, color text", "themeName text", "Dusk:,Noon:", "Dusk:,Noon:white"},
        {"file renamed a column", "themeName text, color text", "themeName text, colour text", "Dusk:,Noon:",
         "Dusk:,Noon:white"},
    };
    // SetUp ran once for the whole test, so each round has to clear the table, the file and its
    // registration itself.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        exec(QStringLiteral("DROP TABLE IF EXISTS themes"));
        QFile::remove(VellDAO::defaultPathForDatabase(kFile));
        exec(QStringLiteral("DELETE FROM workspaces"));
        m_file.closeDatabase();
        ASSERT_TRUE(exec(QStringLiteral("CREATE TABLE themes (pk integer PRIMARY KEY AUTOINCREMENT, %1)")
                             .arg(QLatin1String(row.mainTable))));
        ASSERT_TRUE(exec(QStringLiteral("INSERT INTO themes (pk, themeName, color) VALUES (1, 'Noon', 'white')")));
        // "colour" does not contain "color", so the renamed column counts as missing here and
        // stays unfilled in the file.
        const bool fileHasColor = QByteArray(row.fileTable).contains("color");
        // The three last arguments grow or shrink the INSERT together. With a color column it
        // reads (pk, themeName, color) VALUES (1, 'Noon', 'red'), (2, 'Dusk', 'blue'); without
        // one, (pk, themeName) VALUES (1, 'Noon'), (2, 'Dusk').
        makeWorkspaceFile(QStringLiteral("CREATE TABLE themes (pk integer PRIMARY KEY AUTOINCREMENT, %1);"
                                         "INSERT INTO themes (pk, themeName%2) VALUES (1, 'Noon'%3), (2, 'Dusk'%4)")
                              .arg(QLatin1String(row.fileTable),
                                   fileHasColor ? QStringLiteral(", color") : QString(),
                                   fileHasColor ? QStringLiteral(", 'red'") : QString(),
                                   fileHasColor ? QStringLiteral(", 'blue'") : QString()));
        const QString fileSchema = schemaOf(m_file, QStringLiteral("themes"));
        // Taken after the file is filled and before the first call, so that any later write to the
        // file by the merge or the copy changes it.
        const QByteArray fileDigest = digestOf(VellDAO::defaultPathForDatabase(kFile));
        const QString mainSchema = schemaOf(m_main, QStringLiteral("themes"));
        // In SQL, joining text with NULL gives NULL. Without IFNULL a theme that came in without a
        // color would lose its name too, instead of reading "Dusk:".
        const QString keyValue = QStringLiteral("SELECT themeName || ':' || IFNULL(color, '') FROM themes ORDER BY themeName");

        // The merge has to come before the copy: it needs the main table's own white Noon to show
        // that an existing key is left alone. The copy afterwards replaces whatever the merge
        // left, so its expected result does not depend on it.
        m_workspaces->mergeDataFromDBTableNameKeyFieldName(kFile, QStringLiteral("themes"), QStringLiteral("themeName"));
        EXPECT_EQ(mainValues(keyValue).join(QLatin1Char(',')), QLatin1String(row.mergedIn));

        // The arguments after the table are the source, the destination and the condition. The
        // empty condition takes the whole table, and DeleteDest::Yes clears the old rows first,
        // without which the white Noon would still be there.
        EXPECT_TRUE(m_workspaces->importRecordsForTableFromDBToDBWhereDeleteDest(
            QStringLiteral("themes"), kFile, QLatin1String(VellDAO::kMainDatabaseName), QString(), DeleteDest::Yes));
        EXPECT_EQ(mainValues(keyValue).join(QLatin1Char(',')), QLatin1String(row.copiedIn));
        // Rows keep their numbers.
        EXPECT_EQ(mainValues(QStringLiteral("SELECT pk FROM themes ORDER BY pk")), (QStringList{"1", "2"}));

        EXPECT_EQ(schemaOf(m_main, QStringLiteral("themes")), mainSchema);
        EXPECT_EQ(schemaOf(m_file, QStringLiteral("themes")), fileSchema);
        // The test's own connection is closed before the file on disk is measured again.
        m_file.closeDatabase();
        EXPECT_EQ(digestOf(VellDAO::defaultPathForDatabase(kFile)), fileDigest);
    }
}

// Out of the main database the file is the destination: it gains the
// columns it lacks, keeps its extra ones empty, and the main table is
// neither changed nor rebuilt.
TEST_F(WorkspacesSettingsTest, CopyingOutGivesTheFileTheMainTablesColumns)
{
    // The file's table lacks category and has legacy, which the main table does not know, so both
    // kinds of difference meet in one copy. The template must not contain filename_styles itself,
    // or this statement would fail.
    makeWorkspaceFile(QStringLiteral("CREATE TABLE filename_styles (pk integer PRIMARY KEY AUTOINCREMENT, name "
                                     "varchar(31), legacy text)"));
    const QString mainSchema = schemaOf(m_main, QStringLiteral("filename_styles"));
    // Since category is part of the joined text, the comparison below holds only if the file
    // gained that column and its values, not just the pk and the name.
    const QStringList mainRows = mainValues(QStringLiteral("SELECT pk || ':' || category || ':' || name FROM "
                                                           "filename_styles ORDER BY pk"));

    ASSERT_TRUE(m_workspaces->importRecordsForTableFromDBToDBWhereDeleteDest(
        QStringLiteral("filename_styles"), QLatin1String(VellDAO::kMainDatabaseName), kFile, QString(), DeleteDest::Yes));

    EXPECT_EQ(valuesOf(m_file, QStringLiteral("SELECT pk || ':' || category || ':' || name FROM filename_styles ORDER BY pk")),
              mainRows);
    // Counts the rows where legacy was filled; zero means the column is still there, as the query
    // would fail without it, and that nothing was put into it.
    EXPECT_EQ(valuesOf(m_file, QStringLiteral("SELECT COUNT(*) FROM filename_styles WHERE legacy IS NOT NULL")),
              QStringList{"0"});
    EXPECT_EQ(schemaOf(m_main, QStringLiteral("filename_styles")), mainSchema);
}

// A copied row keeps its number unless a row that stays has it; a copy
// that fails leaves the main table as it was.
TEST_F(WorkspacesSettingsTest, ReplacingCopyKeepsNumbersWhereFreeAndIsAllOrNothing)
{
    const QString rowsOfCatalogue = QStringLiteral("SELECT guiname || ':' || filename FROM historyfields ORDER BY pk");
    ASSERT_TRUE(exec(QStringLiteral("DELETE FROM historyfields")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO historyfields (pk, userSort, filename, guiname, enabled) VALUES "
                                    "(1, 0, 'k_Scene', 'k', 1), (2, 0, 'h_Old', 'h', 1), (3, 0, 'p_Tab', 'p', 1)")));
    // An AUTOINCREMENT table remembers the highest number it ever gave out, and DELETE does not
    // lower it. Without this reset the next free number would depend on the rows that were there
    // before, and the 5 expected below could be something higher.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 3 WHERE name = 'historyfields'")));
    makeWorkspaceFile(QStringLiteral("CREATE TABLE historyfields (pk integer PRIMARY KEY AUTOINCREMENT, userSort "
                                     "integer, filename varchar(127), guiname varchar(63), enabled integer);"
                                     "INSERT INTO historyfields VALUES (3, 1, 'k_Take', 'k', 1), (4, 0, 'h_New', 'h', 1),"
                                     "(5, 0, 'p_Other', 'p', 1)"));

    // The condition limits both sides. In the main table rows 1 (k) and 2 (h) go and row 3 (p)
    // stays; from the file rows 3 (k) and 4 (h) are taken and row 5 (p) is passed over.
    ASSERT_TRUE(m_workspaces->importRecordsForTableFromDBToDBWhereDeleteDest(
        QStringLiteral("historyfields"), kFile, QLatin1String(VellDAO::kMainDatabaseName),
        QStringLiteral("WHERE `guiname` IN ('h', 'k')"), DeleteDest::Yes));
    // The local tab row keeps 3; the file's row 3 takes the next number
    // after the file's row 4 kept its own.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT pk || '=' || guiname || ':' || filename FROM historyfields ORDER BY pk")),
              (QStringList{"3=p:p_Tab", "4=h:h_New", "5=k:k_Take"}));

    // The state to be kept is the result of the first copy, not the rows the test began with.
    const QStringList before = mainValues(rowsOfCatalogue);
    LogCapture quiet;
    // The backticks make SQLite read the name strictly as a column, so the condition is an error
    // and not a comparison that matches nothing. The old rows must survive even though
    // DeleteDest::Yes asks for them to be removed.
    EXPECT_FALSE(m_workspaces->importRecordsForTableFromDBToDBWhereDeleteDest(
        QStringLiteral("historyfields"), kFile, QLatin1String(VellDAO::kMainDatabaseName),
        QStringLiteral("WHERE `nosuchcolumn` = 1"), DeleteDest::Yes));
    EXPECT_EQ(mainValues(rowsOfCatalogue), before);
}

// Saving the main database's settings as a workspace and loading chosen
// categories of it back after the main tables changed.
TEST_F(WorkspacesSettingsTest, LoadingCategoriesBringsBackExactlyTheirRows)
{
    // The table is made before the workspace is saved but stays empty, so the theme inserted later
    // exists only in the main database.
    ASSERT_TRUE(exec(QStringLiteral("CREATE TABLE themes (pk integer PRIMARY KEY AUTOINCREMENT, themeName text)")));
    // One row for each of three letters, so that the load can be seen to replace one and leave the
    // other two.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO historyfields (userSort, filename, guiname, enabled) VALUES "
                                    "(50, 'h_Saved', 'h', 1), (51, 'p_Saved', 'p', 1), (52, 's_Saved', 's', 1)")));
    UserDefaults::standardUserDefaults().setIntegerForKey(5, QStringLiteral("historyUndoMaxDepth"));
    // Everything set up to here goes into the workspace; the changes that follow happen only in
    // the main database. Moving this call would alter what the load can bring back.
    saveMainAsWorkspace();
    // The underscore in a LIKE pattern stands for any one character, so the pattern finds the
    // three rows ending in "Saved". The later query has a further % at its end in order to find
    // the renamed rows as well.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE historyfields SET filename = filename || '_changed' WHERE filename LIKE '%_Saved'")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO themes (themeName) VALUES ('Local')")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE textfields SET label = 'Changed' WHERE name = 'Scene'")));
    UserDefaults::standardUserDefaults().setIntegerForKey(9, QStringLiteral("historyUndoMaxDepth"));

    bool completed = false;
    m_workspaces->loadWithUUIDCategoriesOnComplete(m_savedFile,
                                                   {QStringLiteral("history"), QStringLiteral("appearance"),
                                                    QStringLiteral("labels")},
                                                   [&] { completed = true; });

    // Checked straight after the call, so the completion has to run before
    // loadWithUUIDCategoriesOnComplete returns.
    EXPECT_TRUE(completed);
    // History replaces the letters h, k, r and t; tabs (p) and timecode (s) keep the changes.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT filename FROM historyfields WHERE filename LIKE '%_Saved%' ORDER BY filename")),
              (QStringList{"h_Saved", "p_Saved_changed", "s_Saved_changed"}));
    // The k rows are replaced along with the h rows; this makes sure that they came back and were
    // not merely deleted.
    EXPECT_GT(mainValues(QStringLiteral("SELECT COUNT(*) FROM historyfields WHERE guiname = 'k'")).value(0).toInt(), 0);
    // The file holds no theme, so the local one stays.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT themeName FROM themes")), QStringList{"Local"});
    EXPECT_EQ(mainValues(QStringLiteral("SELECT label FROM textfields WHERE name = 'Scene'")), QStringList{"Scene"});
    // The load also carries user defaults: 5 was stored when the workspace was saved, and it
    // replaces the 9 set afterwards.
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(QStringLiteral("historyUndoMaxDepth")), 5);

    // Nothing asked for: only the completion runs.
    completed = false;
    // The flag was set back to false just before, as it is still true from the first load and
    // would prove nothing.
    m_workspaces->loadWithUUIDCategoriesOnComplete(m_savedFile, {}, [&] { completed = true; });
    EXPECT_TRUE(completed);
}

// Groups are matched by name, because their numbers differ: Weather is 1 in the main database and
// 7 in the file. The merge runs first and the replacement works on its result, so the order of the
// two loads matters to the expected rows.
TEST_F(WorkspacesSettingsTest, SnippetsAreReplacedOrMergedIntoGroupsOfTheSameName)
{
    createSnippetTables(m_main);
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO snip_categories (pk, userSort, name) VALUES (1, 0, 'Weather'), (2, 1, 'Crew')")));
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO snips (userSort, category_id, phrase) VALUES (0, 1, 'Rain'), (1, 2, 'Grip')")));
    // No SQL is needed yet, but the call has to come first: it opens m_file, in which the next
    // line creates the tables.
    makeWorkspaceFile(QString());
    createSnippetTables(m_file);
    ASSERT_TRUE(m_file.doQuery(QStringLiteral("INSERT INTO snip_categories (pk, userSort, name) VALUES (7, 0, 'Weather'), "
                                              "(8, 1, 'Animals')")));
    ASSERT_TRUE(m_file.doQuery(QStringLiteral("INSERT INTO snips (userSort, category_id, abbrev, phrase) VALUES "
                                              "(0, 7, 'rn', 'Rain'), (1, 7, 'sn', 'Snow'), (0, 8, 'dg', 'Dog')")));
    // The inner join shows a snippet only if its category_id belongs to an existing group. A
    // snippet brought in with the file's number 7 instead of the local 1 would therefore be
    // missing from the list.
    const QString snippets = QStringLiteral("SELECT c.name || ':' || s.phrase || ':' || s.userSort FROM snips s JOIN "
                                            "snip_categories c ON c.pk = s.category_id ORDER BY c.name, s.phrase");

    // No completion is given here, so the load must also manage with an empty callback. Snow has
    // userSort 1 in the file but gets 99999 in the merge, which puts it behind Rain at 0.
    m_workspaces->loadWithUUIDCategoriesOnComplete(kFile, {QStringLiteral("snippets_merge")}, {});
    // Snow joins the local Weather group at the end; Rain is there already; Animals has no local group.
    EXPECT_EQ(mainValues(snippets), (QStringList{"Crew:Grip:1", "Weather:Rain:0", "Weather:Snow:99999"}));

    m_workspaces->loadWithUUIDCategoriesOnComplete(kFile, {QStringLiteral("snippets")}, {});
    // Crew and its snippet are gone, Animals has arrived with its group, and Snow has the file's
    // userSort 1 again in place of the 99999 from the merge.
    EXPECT_EQ(mainValues(snippets), (QStringList{"Animals:Dog:0", "Weather:Rain:0", "Weather:Snow:1"}));
}

TEST_F(WorkspacesSettingsTest, MergingFilenameStylesAddsStylesNewByNameWithTheirElements)
{
    // The main database may hold styles of its own, so the test counts the increase and not a
    // fixed total.
    const qint64 stylesBefore = count(QStringLiteral("filename_styles"));
    // The file offers one style whose name the main database has, Sequential, and one that is new.
    // The new name contains quotation marks, doubled here for SQL, so the merge has to carry them
    // through its own statements unharmed. Its category is written "Camera" and is expected to
    // arrive as "camera".
    makeWorkspaceFile(QStringLiteral(
        "CREATE TABLE filename_styles (pk integer PRIMARY KEY AUTOINCREMENT, category varchar(31), name varchar(31), readonly boolean);"
        "CREATE TABLE filename_elements (pk integer PRIMARY KEY AUTOINCREMENT, userSort integer, style_id integer, kind "
        "integer, padlength integer, padstring varchar(7), data varchar(31), readonly boolean);"
        "INSERT INTO filename_styles VALUES (1, 'camera', 'Sequential', 1), (40, 'Camera', 'Reel ''n'' Clip', 0);"
        "INSERT INTO filename_elements (userSort, style_id, kind, padlength, padstring, data, readonly) VALUES "
        "(0, 40, 0, 0, '0', 'R', 0), (1, 40, 1, 3, '0', '1', 0), (0, 1, 0, 0, '0', 'Z', 0)"));

    m_workspaces->mergeFilenameInputStylesFromDB(kFile);

    EXPECT_EQ(count(QStringLiteral("filename_styles")), stylesBefore + 1);
    const QVariantMap added = rows(QStringLiteral("SELECT * FROM filename_styles WHERE name = 'Reel ''n'' Clip'")).value(0);
    EXPECT_EQ(added.value(QStringLiteral("category")).toString(), QStringLiteral("camera"));
    // The elements are looked up by the number the new style got in the main database, which need
    // not be the file's 40. They are found only if the merge gave them that new style_id.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT data || ':' || padlength FROM filename_elements WHERE style_id = %1 "
                                        "ORDER BY userSort")
                             .arg(added.value(QStringLiteral("pk")).toLongLong())),
              (QStringList{"R:0", "1:3"}));
    // The local style of the same name keeps its own elements.
    EXPECT_EQ(mainValues(QStringLiteral("SELECT COUNT(*) FROM filename_elements WHERE data = 'Z'")), QStringList{"0"});
}

// Input styles: a plain field takes the file's style, a list field its
// style and lists; a field whose style cannot be edited keeps its own.
TEST_F(WorkspacesSettingsTest, InputStylesFollowTheFile)
{
    makeWorkspaceFile(QString());
    // The template gets the table first and then a copy of the main rows, so that the two sides
    // differ only in the fields changed below. The table is new and empty, so there is nothing to
    // delete.
    m_workspaces->addTablesFromArrayToAttachedDatabaseNamed({QStringLiteral("textfields")}, kFile);
    ASSERT_TRUE(m_workspaces->importRecordsForTableFromDBToDBWhereDeleteDest(
        QStringLiteral("textfields"), QLatin1String(VellDAO::kMainDatabaseName), kFile, QString(), DeleteDest::No));
    ASSERT_TRUE(m_file.doQuery(QStringLiteral("UPDATE textfields SET input_style = '123' WHERE name = 'Scene'")));
    // The two lists run in parallel, with entries divided by a bar: Ana goes with 1 and Bo with 2.
    ASSERT_TRUE(m_file.doQuery(QStringLiteral("UPDATE textfields SET input_style = 'L_', textList = 'Ana|Bo', "
                                              "valuesList = '1|2' WHERE name = 'Director'")));
    // The file offers a list style for Production but also marks the style as not editable, so the
    // main database is expected to keep ABC.
    ASSERT_TRUE(m_file.doQuery(QStringLiteral("UPDATE textfields SET input_style = 'L_', canEditStyle = 0 WHERE name = 'Production'")));
    const QString styles = QStringLiteral("SELECT name || ':' || input_style || ':' || IFNULL(textList, '') FROM "
                                          "textfields WHERE name IN ('Scene', 'Director', 'Production') ORDER BY name");

    // Composed file-name fields: one takes the file's style with its composed value; one that has the style
    // already composes its value again; one whose style the file does not name keeps its own.
    ASSERT_TRUE(m_file.doQuery(QStringLiteral("UPDATE textfields SET input_style = 'F_Sequential' WHERE name IN "
                                              "('Filename', 'SoundFileOne')")));
    // These changes are made after the rows were copied to the file, so they exist only in the
    // main database. The subtext T:002 and the outdated text do not agree, which shows whether the
    // value is composed again.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE textfields SET input_style = 'F_Sequential', fieldsubtext = 'T:002', "
                                    "fieldtext = 'stale' WHERE name = 'SoundFileOne'")));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE textfields SET input_style = 'ABC', fieldtext = 'own' WHERE name = 'SoundFileTwo'")));
    // The file names a list style here and not one beginning with F_, so the main field keeps both
    // its style and its text.
    ASSERT_TRUE(m_file.doQuery(QStringLiteral("UPDATE textfields SET input_style = 'L_' WHERE name = 'SoundFileTwo'")));
    const QString composed = QStringLiteral("SELECT name || ':' || input_style || ':' || IFNULL(fieldsubtext, '') || ':' || "
                                            "IFNULL(fieldtext, '') FROM textfields WHERE name IN ('Filename', "
                                            "'SoundFileOne', 'SoundFileTwo') ORDER BY name");

    m_workspaces->importInputStylesFromDB(kFile);

    EXPECT_EQ(mainValues(styles), (QStringList{"Director:L_:Ana|Bo", "Production:ABC:", "Scene:123:"}));
    // The composed text is the subtext with its parts joined without the colons: A:001 gives A001
    // and T:002 gives T002. SoundFileOne keeps its own parts and does not take the A:001 that
    // Filename starts with.
    EXPECT_EQ(mainValues(composed), (QStringList{"Filename:F_Sequential:A:001:A001", "SoundFileOne:F_Sequential:T:002:T002",
                                                 "SoundFileTwo:ABC::own"}));
}

// Field values from a file never overwrite the user's own fields; the
// production fields only when the current production is not a local one.
TEST_F(WorkspacesSettingsTest, FieldValuesLeaveTheUsersOwnFields)
{
    const struct {
        const char* name;
        bool localProduction;
        const char* expectedProduction;
    } cases[] = {
        {"current production is local", true, "Local Show"},
        {"current production unknown here", false, "Their Show"},
    };
    // One file serves both cases, as the loop changes only the main database before each import.
    makeWorkspaceFile(QString());
    m_workspaces->addTablesFromArrayToAttachedDatabaseNamed({QStringLiteral("textfields")}, kFile);
    ASSERT_TRUE(m_workspaces->importRecordsForTableFromDBToDBWhereDeleteDest(
        QStringLiteral("textfields"), QLatin1String(VellDAO::kMainDatabaseName), kFile, QString(), DeleteDest::No));
    ASSERT_TRUE(m_file.doQuery(QStringLiteral("UPDATE textfields SET fieldtext = 'Their ' || name")));
    // Has to follow the general update, which would otherwise set this field to "Their
    // Production".
    ASSERT_TRUE(m_file.doQuery(QStringLiteral("UPDATE textfields SET fieldtext = 'Their Show' WHERE name = 'Production'")));
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The projects table decides the case: the production counts as local when a row there
        // carries the name held in the Production field. With the table empty, the same name is
        // unknown.
        exec(QStringLiteral("DELETE FROM projects"));
        if (row.localProduction) {
            ASSERT_TRUE(exec(QStringLiteral("INSERT INTO projects (production, project_uuid) VALUES ('Local Show', 'P-L')")));
        }
        // Set again in each round, because the import of the previous one has already replaced
        // Scene.
        ASSERT_TRUE(exec(QStringLiteral("UPDATE textfields SET fieldtext = 'Mine' WHERE name IN ('UserName', 'Scene')")));
        ASSERT_TRUE(exec(QStringLiteral("UPDATE textfields SET fieldtext = 'Local Show' WHERE name = 'Production'")));

        m_workspaces->importTextFieldDataFromDB(kFile);

        // UserName stays in both cases and Scene is taken in both; only Production depends on the
        // projects table.
        EXPECT_EQ(mainValues(QStringLiteral("SELECT fieldtext FROM textfields WHERE name = 'UserName'")), QStringList{"Mine"});
        EXPECT_EQ(mainValues(QStringLiteral("SELECT fieldtext FROM textfields WHERE name = 'Scene'")),
                  QStringList{"Their Scene"});
        EXPECT_EQ(mainValues(QStringLiteral("SELECT fieldtext FROM textfields WHERE name = 'Production'")),
                  QStringList{QLatin1String(row.expectedProduction)});
    }
}

} // namespace

// The settings table of a workspace file: writing the current settings and
// loading chosen categories of them back into the user defaults.

#include "WorkspacesTestSupport.h"

#include "DatabaseFixtures.h"
#include "LogCapture.h"
#include "ScopedZoneAndLocale.h"
#include "UserDefaults.h"
#include "WorkspaceSettings.h"

#include <QSet>

namespace {

// A well-formed workspace file name of the data folder.
const QString kWorkspaceFile = QStringLiteral("ws-cv-1F0D2C3B-4A5E-4F60-8172-93A4B5C6D7E8.sql");

// Fixture that gives each test a fresh workspace file and short ways into it. Settings travel
// between two stores: the user defaults, which the tests set and read through defaults(), and the
// settings table of the file, which openFile() opens and storedRows() reads back. A test fills one
// side, calls a save or a load, and checks the other side. The defaults are one shared object, so
// a test sets or removes the keys it depends on before it acts.
class WorkspaceSettingsTest : public WorkspacesTestBase
{
protected:
    // The base class is set up first because the install runs through m_main. The old file is
    // removed before the new one is put in place, so rows saved by one test cannot turn up in the
    // counts of the next. Removing a file that is not there just returns false, which is fine
    // here.
    void SetUp() override
    {
        WorkspacesTestBase::SetUp();
        // A workspace file starts as the template, as making a workspace installs it.
        QFile::remove(VellDAO::defaultPathForDatabase(kWorkspaceFile));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its file.
        ASSERT_TRUE(m_main.installDatabaseWithName(QStringLiteral("ws.sql"), kWorkspaceFile));
        ASSERT_TRUE(QFileInfo::exists(VellDAO::defaultPathForDatabase(kWorkspaceFile)));
    }

    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    // Each call makes a new record object with its own load of the file, owned by the caller. The
    // check is an EXPECT because the fatal ASSERT macros work only in functions that return void;
    // the object is therefore returned even when the load failed.
    static std::unique_ptr<WorkspaceSettings> openFile(const QString& fileName = kWorkspaceFile)
    {
        auto settings = VellActiveRecord::make<WorkspaceSettings>();
        EXPECT_TRUE(settings->loadDatabaseNamed(fileName)) << fileName.toStdString();
        return settings;
    }

    // Rows of the file's table as name -> [category, type, data].
    static QMap<QString, QStringList> storedRows(WorkspaceSettings& settings)
    {
        // The column order of this query fixes the indexes used below: 0 is the name and key of
        // the map, 1 to 3 become the list. A change to one must be made to the other.
        settings.doQueryAndFetchResultsAs(QStringLiteral("SELECT name, category, type, data FROM settings"),
                                          ResultRowsAsArrays);
        QMap<QString, QStringList> stored;
        // Two rows with the same name end up as one map entry, the later one winning. The size of
        // the map counts names, not rows, so a test for doubled rows has to count in SQL as well.
        for (const QVariant& value : settings.myDao()->theResults()) {
            const QVariantList row = value.toList();
            stored.insert(row.value(0).toString(),
                          {row.value(1).toString(), row.value(2).toString(), row.value(3).toString()});
        }
        return stored;
    }

    // Puts one row into the table by hand, including categories, types and data that a save would
    // not write. The fatal check at the end leaves only this helper, not the calling test, but it
    // still marks the test as failed.
    static void insertRow(WorkspaceSettings& settings, const QString& category, const QString& name,
                          const QString& type, const QString& data)
    {
        // Starts a new record, so that save() inserts a row instead of changing the one handled
        // before.
        settings.nuInstance();
        settings.setCategory(category);
        settings.setName(name);
        settings.setType(type);
        settings.setData(data);
        settings.save();
        ASSERT_GT(settings.pk(), 0);
    }
};

TEST_F(WorkspaceSettingsTest, TheKeyListHoldsEachKeyOnceWithAKnownType)
{
    const QList<WorkspaceSettings::SavedSetting>& keys = WorkspaceSettings::savedSettings();
    // Names already seen. The lookup comes before the insert, so the second appearance of a name
    // is the one reported.
    QSet<QString> names;
    for (const WorkspaceSettings::SavedSetting& key : keys) {
        EXPECT_FALSE(names.contains(key.name)) << key.name.toStdString();
        names.insert(key.name);
        EXPECT_TRUE((QStringList{QStringLiteral("bool"), QStringLiteral("int"), QStringLiteral("float"),
                                 QStringLiteral("double"), QStringLiteral("str"), QStringLiteral("data")})
                        .contains(key.type));
    }
    // The row counts in the other tests follow from this number. A sharedData save with peers data
    // set gives 311 + 1 for historyEmailAddress = 312; a workspace save without peers data gives
    // 311 - 1 = 310. Whoever adds or drops a key has to adjust all of them.
    EXPECT_EQ(keys.size(), 311);
    EXPECT_FALSE(names.contains(QStringLiteral("zipPassword")));
}

// Each type is written as its text and read back as the same value; the
// settings of the running application are changed in between.
TEST_F(WorkspaceSettingsTest, EveryTypeSurvivesASaveAndALoad)
{
    // Eight bytes: two control bytes, five letters and 0xff, which cannot occur in UTF-8. Bytes
    // like these would be damaged if they were stored as plain text, so the test shows that the
    // base64 step is needed. The length is given explicitly and must match the literal.
    const QByteArray peers("\x01\x02peers\xff", 8);
    defaults().setBoolForKey(true, QStringLiteral("hideGhostedDigits"));
    defaults().setIntegerForKey(42, QStringLiteral("historyUndoMaxDepth"));
    // 1.25 and -0.5 are exact in binary and fit into six decimals, so writing them as text and
    // reading them back loses nothing.
    defaults().setFloatForKey(1.25f, QStringLiteral("flasherDuration"));
    defaults().setDoubleForKey(-0.5, QStringLiteral("hostSyncDriftSeconds"));
    // The quotes inside the font name would end an SQL text early if the value were put into the
    // statement unescaped.
    defaults().setObjectForKey(QStringLiteral("Menlo 'Bold'"), QStringLiteral("fontName"));
    defaults().setObjectForKey(peers, QStringLiteral("cvcKnownPeersData"));
    defaults().setObjectForKey(QStringLiteral("editor@example.org"), QStringLiteral("historyEmailAddress"));
    defaults().removeObjectForKey(QStringLiteral("clapperTopCaption"));

    auto settings = openFile();
    // This context also stores historyEmailAddress, under the category emailto. The workspace
    // context used in the next test leaves it out.
    settings->savePrefsForContext(QStringLiteral("sharedData"));
    const QMap<QString, QStringList> stored = storedRows(*settings);

    const struct {
        const char* key;
        QStringList row; // category, type, data
    } written[] = {
        {"hideGhostedDigits", {"appearance", "bool", "1"}},
        {"historyUndoMaxDepth", {"history", "int", "42"}},
        {"flasherDuration", {"appearance", "float", "1.250000"}},
        {"hostSyncDriftSeconds", {"timecode", "double", "-0.500000"}},
        {"fontName", {"appearance", "str", "Menlo 'Bold'"}},
        {"cvcKnownPeersData", {"timecode", "data", QString::fromLatin1(peers.toBase64())}},
        {"historyEmailAddress", {"emailto", "str", "editor@example.org"}},
        // A text that is not set is stored empty.
        {"clapperTopCaption", {"appearance", "str", ""}},
    };
    for (const auto& row : written) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(stored.value(QLatin1String(row.key)), row.row);
    }
    // Rows not named in the table above are covered by this total only.
    EXPECT_EQ(stored.size(), 312);

    // Every key checked after the load now gets a value different from the saved one, or is
    // removed. Without this step a load that did nothing would pass. clapperTopCaption goes the
    // other way: it was unset at the save and holds a text now.
    defaults().setBoolForKey(false, QStringLiteral("hideGhostedDigits"));
    defaults().setIntegerForKey(7, QStringLiteral("historyUndoMaxDepth"));
    defaults().setFloatForKey(9.0f, QStringLiteral("flasherDuration"));
    defaults().setDoubleForKey(3.0, QStringLiteral("hostSyncDriftSeconds"));
    defaults().setObjectForKey(QStringLiteral("Courier"), QStringLiteral("fontName"));
    defaults().removeObjectForKey(QStringLiteral("cvcKnownPeersData"));
    defaults().setObjectForKey(QStringLiteral("set"), QStringLiteral("clapperTopCaption"));

    // A second object does the load, so the values have to come from the file and not from
    // anything the saving object still holds. The category emailto is not asked for.
    openFile()->loadSettingsForCategories(
        {QStringLiteral("appearance"), QStringLiteral("history"), QStringLiteral("timecode")});

    EXPECT_TRUE(defaults().boolForKey(QStringLiteral("hideGhostedDigits")));
    EXPECT_EQ(defaults().integerForKey(QStringLiteral("historyUndoMaxDepth")), 42);
    EXPECT_FLOAT_EQ(defaults().floatForKey(QStringLiteral("flasherDuration")), 1.25f);
    EXPECT_DOUBLE_EQ(defaults().doubleForKey(QStringLiteral("hostSyncDriftSeconds")), -0.5);
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("fontName")), QStringLiteral("Menlo 'Bold'"));
    EXPECT_EQ(defaults().dataForKey(QStringLiteral("cvcKnownPeersData")), peers);
    EXPECT_EQ(defaults().stringForKey(QStringLiteral("clapperTopCaption")), QString());
    // An empty text and a missing key both read as an empty string, so the line above cannot tell
    // them apart. This one shows that the load stored an empty value and did not remove the key.
    EXPECT_TRUE(defaults().hasPersistentValueForKey(QStringLiteral("clapperTopCaption")));
}

TEST_F(WorkspaceSettingsTest, SavingAgainReplacesTheRowsAndAKeyWithoutDataHasNone)
{
    // Removed here explicitly, because the shared defaults may still hold the peers data of
    // another test and the count would then be 311.
    defaults().removeObjectForKey(QStringLiteral("cvcKnownPeersData"));
    auto settings = openFile();
    settings->savePrefsForContext(QStringLiteral("workspace"));
    // The second save meets a full table. If it added rows instead of replacing them, the table
    // would hold 620.
    settings->savePrefsForContext(QStringLiteral("workspace"));

    const QMap<QString, QStringList> stored = storedRows(*settings);
    EXPECT_EQ(stored.size(), 310);
    // A data key without a value gets no row at all, unlike a text key, which is stored empty.
    EXPECT_FALSE(stored.contains(QStringLiteral("cvcKnownPeersData")));
    EXPECT_FALSE(stored.contains(QStringLiteral("historyEmailAddress")));
    // Counts the rows themselves. The map above would still have 310 entries if each name were
    // stored twice.
    EXPECT_EQ(settings->countForQuery(QStringLiteral("SELECT COUNT(*) FROM settings")), 310);
}

// What a load applies, by the categories asked for and the rows stored.
TEST_F(WorkspaceSettingsTest, LoadAppliesTheChosenCategoriesAndOnlyKeysAWorkspaceKeeps)
{
    // Each case stores a single row and asks for some categories. Three outcomes are told apart:
    // the stored text when the row was applied, "Before" when fontName was left alone, and "-"
    // when the key has no value. A request for "appearance_merge" reaches rows of "appearance",
    // and a request for "appearance" also reaches rows under the older name "appear".
    const struct {
        const char* name;
        QStringList categories;
        const char* category; // of the stored row
        const char* key;
        const char* type;
        const char* data;
        const char* expected; // the key's text afterwards; "-" when absent
    } cases[] = {
        {"merge word loads its category", {"appearance_merge", "timecode"}, "appearance", "fontName", "str", "Futura", "Futura"},
        {"second word loads too", {"appearance_merge", "timecode"}, "timecode", "chatTextSize", "int", "3", "3"},
        {"older category name", {"appearance"}, "appear", "textColorName", "str", "Red", "Red"},
        {"category not asked for", {"history"}, "appearance", "fontName", "str", "Futura", "Before"},
        {"no categories at all", {}, "appearance", "fontName", "str", "Futura", "Before"},
        {"zip password never", {"behavior"}, "behavior", "zipPassword", "str", "secret", "-"},
        {"stopwatch notes never", {"behavior"}, "behavior", "stopwatchInNotes", "bool", "1", "-"},
        {"key no workspace keeps", {"behavior"}, "behavior", "watchFolderPath", "str", "/tmp/elsewhere", "-"},
        {"unknown type skipped", {"appearance"}, "appearance", "fontName", "color", "Futura", "Before"},
        {"data that does not decode removes", {"timecode"}, "timecode", "cvcKnownPeersData", "data", "*not base64*", "-"},
        {"boolean from its number", {"appearance"}, "appearance", "hideGhostedDigits", "bool", "2", "1"},
        {"integer from its leading digits", {"timecode"}, "timecode", "chatTextSize", "int", "12pt", "12"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The cases share the defaults, so a value loaded by one case would otherwise be taken for
        // the result of a later one.
        for (const char* key : {"fontName", "chatTextSize", "textColorName", "zipPassword", "stopwatchInNotes",
                                "watchFolderPath", "hideGhostedDigits"})
            defaults().removeObjectForKey(QLatin1String(key));
        // Known starting values for the two keys where being untouched and being removed must look
        // different. For the undecodable data case the peers value has to be there first, or its
        // absence afterwards would prove nothing.
        defaults().setObjectForKey(QStringLiteral("Before"), QStringLiteral("fontName"));
        defaults().setObjectForKey(QByteArrayLiteral("peers"), QStringLiteral("cvcKnownPeersData"));

        auto settings = openFile();
        // Clears the template's rows and the row of the case before, since all cases work on the
        // same file. The row inserted next is then the only one the load can find.
        settings->deleteAll();
        insertRow(*settings, QLatin1String(row.category), QLatin1String(row.key), QLatin1String(row.type),
                  QLatin1String(row.data));
        LogCapture quiet;
        settings->loadSettingsForCategories(row.categories);

        const QString key = QLatin1String(row.key);
        // Absence is tested on the variant, because stringForKey would return the same empty
        // string for a missing key and for one set to an empty text.
        if (QLatin1String(row.expected) == QLatin1String("-"))
            EXPECT_FALSE(defaults().objectForKey(key).isValid());
        else
            EXPECT_EQ(defaults().stringForKey(key), QLatin1String(row.expected));
    }
}

TEST_F(WorkspaceSettingsTest, NumbersAreWrittenAndReadWithAPointUnderAnyLocale)
{
    // German number format has a decimal comma. Written by the locale, 2.5 would become
    // "2,500000", and a workspace file could not be read the same way on a machine with other
    // settings.
    ScopedZoneAndLocale german("Europe/Berlin", QStringLiteral("de_DE"));
    defaults().setFloatForKey(2.5f, QStringLiteral("creditsDuration"));
    auto settings = openFile();
    settings->savePrefsForContext(QStringLiteral("workspace"));
    // Index 2 is the data column in the [category, type, data] list. If the row were missing,
    // value() would give an empty text and the check would fail without a crash.
    EXPECT_EQ(storedRows(*settings).value(QStringLiteral("creditsDuration")).value(2), QStringLiteral("2.500000"));

    // Set to zero so that the 2.5 checked below can only have come from the file.
    defaults().setFloatForKey(0.0f, QStringLiteral("creditsDuration"));
    settings->loadSettingsForCategories({QStringLiteral("behavior")});
    EXPECT_FLOAT_EQ(defaults().floatForKey(QStringLiteral("creditsDuration")), 2.5f);
}

TEST_F(WorkspaceSettingsTest, OpensOnlyWorkspaceFilesAndNeverWritesTheMainDatabase)
{
    LogCapture quiet;
    auto settings = VellActiveRecord::make<WorkspaceSettings>();
    // Four ways for a name to be wrong: a well-formed name that climbs out of the data folder, the
    // right prefix without a UUID, no prefix, and no name at all.
    for (const char* refused : {"../ws-cv-1F0D2C3B-4A5E-4F60-8172-93A4B5C6D7E8.sql", "ws-cv-nope.sql", "notes.sql", ""}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(settings->loadDatabaseNamed(QLatin1String(refused)));
    }
    // A workspace file that is not there is not made up empty.
    EXPECT_FALSE(settings->loadDatabaseNamed(QStringLiteral("ws-cv-00000000-0000-0000-0000-000000000000.sql")));
    // SQLite by default creates a database file that it is asked to open, so the refusal above is
    // not enough; the folder must also have stayed as it was.
    EXPECT_FALSE(QFileInfo::exists(VellDAO::defaultPathForDatabase(QStringLiteral("ws-cv-00000000-0000-0000-0000-000000000000.sql"))));
    // The name without its ending is the same file.
    EXPECT_TRUE(settings->loadDatabaseNamed(kWorkspaceFile.chopped(4)));
    // The ending is added back on loading, so the object reports the full file name whichever form
    // was passed in.
    EXPECT_EQ(settings->myDatabaseName(), kWorkspaceFile);

    // The main database's name opens its read-only resource copy: no table, no rows.
    auto onMain = VellActiveRecord::make<WorkspaceSettings>();
    EXPECT_FALSE(onMain->loadDatabaseNamed(QStringLiteral("divorore_zuza.zud")));
    // Called although the load was refused. The save has to do nothing then, and the next line
    // shows that no settings table has appeared in the main database.
    onMain->savePrefsForContext(QStringLiteral("workspace"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'settings'")).toLongLong(), 0);
}

} // namespace

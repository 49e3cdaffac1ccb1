/*
 * Checks how a historyfields table is set up, upgraded and cleaned. Opening a HistoryFields object
 * already changes the table: it adds legend and sync rows, and the tab rows when they are missing.
 * upgradeAllData then removes duplicates and dropped keys, copies missing keyword rows from the
 * default records and carries old settings over. Several tests therefore open a second object on
 * the same data, or run the upgrade twice, and require that nothing more changes. The helpers
 * supply the start-up deletions, a sorted text list of the keyword rows and an old table layout.
 */
#include "HistoryFields.h"

#include "CatalogueTestSupport.h"

#include "LogCapture.h"
#include "UserDefaults.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace CatalogueTest;

namespace {

// What the application does to its long-lived catalogue at start-up.
void applyStartUpFlagsAndDeletions(HistoryFields& fields)
{
    fields.setHasSoundPlugin(true);
    fields.setHasMultiCamPlugin(true);
    fields.setHasVividodi(true);
    // Deletes the tab rows the object's set-up provided; a later object opened on the same table
    // adds them again.
    fields.deleteRecordsInCategory(QStringLiteral("Tabs"));
    fields.deleteRecordsInFilenameArray(
        {QStringLiteral("k_Duration"), QStringLiteral("k_SoundMicType"), QStringLiteral("k_SoundSource")});
}

QStringList keywordRowsWithCategories(HistoryFields& fields)
{
    // Key and category joined as one text and sorted by key, so two tables compare equal even when
    // pk, position or switch differ.
    return strings(fields, QStringLiteral("SELECT `filename` || ' ' || `category` FROM `historyfields` "
                                          "WHERE `guiname` = 'k' ORDER BY `filename`"));
}

// The old layout: no category column, duplicates, keys of the old naming and
// rows that later releases dropped.
const char* kOldCatalogue =
    "CREATE TABLE historyfields (pk integer PRIMARY KEY AUTOINCREMENT, userSort integer, filename varchar(127), "
    "guiname varchar(63), enabled integer);"
    "INSERT INTO historyfields (userSort, filename, guiname, enabled) VALUES "
    "(0, 'k_Scene', 'k', 0), (1, 'k_Take', 'k', 1), (1, 'k_Take', 'k', 1), (1, 'k_Take', 'k', 1), "
    "(2, 'k_SceneSlateText', 'k', 1), (3, 's_LookID', 's', 1), (4, 's_LookData', 's', 1), (5, 'w_Date', 'w', 1), "
    "(6, 't_Roll', 't', 0), (7, 't_Timecode', 't', 1), (9, 'h_Scene', 'h', 1), (9, 'h_Scene', 'h', 1);";

} // namespace

TEST(HistoryFields, FreshInstallIsAFixedPointOfTheUpgradeTest)
{
    auto fields = VellActiveRecord::make<HistoryFields>();
    EXPECT_FALSE(fields->needsDataUpgrade());
    // Taken before the deletions, to show at the end that the table returns to the same number of
    // rows.
    const QStringList before = dump(*fields, QStringLiteral("historyfields"));

    applyStartUpFlagsAndDeletions(*fields);
    // The object that deleted the tab rows doesn't restore them itself; that happens when another
    // object is set up.
    EXPECT_TRUE(fields->sortedAllTabsArray().isEmpty());

    // The data upgrader tests with an object of its own, whose set-up brings
    // the tab rows back.
    auto upgraderView = VellActiveRecord::make<HistoryFields>();
    EXPECT_FALSE(upgraderView->needsDataUpgrade());
    EXPECT_EQ(strings(*upgraderView, "SELECT filename FROM historyfields WHERE category = 'Tabs' ORDER BY userSort"),
              HistoryFields::tabFieldNames());
    upgraderView->upgradeAllData();
    // The upgrade must neither add nor refile a keyword row of an already current table.
    EXPECT_EQ(keywordRowsWithCategories(*upgraderView), keywordRowsWithCategories(*fields));
    // Compares only the number of rows, since the tab rows were deleted and inserted anew.
    EXPECT_EQ(dump(*upgraderView, QStringLiteral("historyfields")).size(), before.size());
}

TEST(HistoryFields, DefaultRecordsHoldEveryKeywordTheExportWrites)
{
    const QStringList exported = {
        "k_Keywords",     "k_MarkerNotes",   "k_FalseTakeStr",   "k_CircledTakeStr",   "k_VideoQuality",
        "k_AudioQuality", "k_Production",    "k_Director",       "k_Dp",               "k_Cam",
        "k_Slate",        "k_Roll",          "k_Scene",          "k_Take",             "k_Title",
        "k_Data1",        "k_Data2",         "k_Data3",          "k_Data4",            "k_Data5",
        "k_Data6",        "k_Interior",      "k_Exterior",       "k_Night",            "k_MOS",
        "k_UserBits",     "k_GeoCity",       "k_GeoState",       "k_Date",             "k_Fps",
        "k_Resolution",   "k_ISO_Speed",     "k_Aperture",       "k_ShutterSpeed",     "k_WhiteBalance",
        "k_LensText",     "k_FocalLength",   "k_CameraHeight",   "k_CameraAngle",      "k_DistanceTo",
        "k_Filters",      "k_episode",       "k_producer",       "k_client",           "k_cameraFormat",
        "k_SoundRoll",    "k_SoundFolder",   "k_soundRecorderNames", "k_soundMedia",   "k_soundFileType",
        "k_soundSampleRate", "k_soundBitDepth", "k_soundToneLevel",
    };
    // Reads the bundled database directly, because setting up a HistoryFields object can add rows
    // and hide a gap in the defaults.
    VellDAO defaults;
    ASSERT_TRUE(defaults.openDatabaseInBundle(QString::fromLatin1(VellDAO::kMainDatabaseName)));
    ASSERT_TRUE(defaults.doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `filename`, `guiname`, `category`, `userSort` FROM `historyfields`"), ResultRowsAsArrays));
    QHash<QString, QString> categoryOfKey;
    QSet<qint64> positions;
    for (const QVariant& element : defaults.theResults()) {
        // The indexes follow the SELECT: 0 key, 1 context, 2 category, 3 position.
        const QVariantList row = element.toList();
        EXPECT_EQ(row.at(1).toString(), "k") << row.at(0).toString().toStdString();
        categoryOfKey.insert(row.at(0).toString(), row.at(2).toString());
        positions.insert(row.at(3).toLongLong());
    }
    // The set drops repeated values, so a position used twice would make it smaller than the row
    // count.
    EXPECT_EQ(positions.size(), defaults.theResults().size()) << "positions are unique";
    const QSet<QString> categories = {"Slate", "Camera", "Project", "Sound"};
    for (const QString& key : exported) {
        SCOPED_TRACE(key.toStdString());
        // Ends the test at the first missing key; the trace names which one.
        ASSERT_TRUE(categoryOfKey.contains(key));
        EXPECT_TRUE(categories.contains(categoryOfKey.value(key)));
    }
    // If a default row carried one of these keys, start-up would delete it and the upgrade test
    // would then find it missing.
    for (const char* deletedAtStartUp : {"k_Duration", "k_SoundMicType", "k_SoundSource"})
        EXPECT_FALSE(categoryOfKey.contains(QString::fromLatin1(deletedAtStartUp)));
}

TEST(HistoryFields, SetUpOfAnEmptyTableSeedsTabLegendAndSyncRows)
{
    auto fields = VellActiveRecord::makeWithDatabasePath<HistoryFields>(freshDatabasePath());
    QStringList expectedTabs;
    // Each expected text is position, key, category and switch, with the position equal to the
    // index in tabFieldNames.
    for (int i = 0; i < HistoryFields::tabFieldNames().size(); ++i)
        expectedTabs << QStringLiteral("%1 %2 Tabs 1").arg(i).arg(HistoryFields::tabFieldNames().at(i));
    EXPECT_EQ(strings(*fields, "SELECT userSort || ' ' || filename || ' ' || category || ' ' || enabled "
                               "FROM historyfields WHERE guiname = 'p' ORDER BY pk"),
              expectedTabs);
    // Five names get a v row and a u row each. All ten are switched off and share position 999, so
    // only the order by pk shows how they were inserted.
    EXPECT_EQ(strings(*fields, "SELECT filename || ' ' || userSort || ' ' || enabled || ' ' || category "
                               "FROM historyfields WHERE guiname IN ('u', 'v') ORDER BY pk"),
              QStringList({"v_CameraLegend 999 0 Script", "u_CameraLegend 999 0 Script", "v_Date 999 0 Script",
                           "u_Date 999 0 Script", "v_Time 999 0 Script", "u_Time 999 0 Script",
                           "v_CameraLetter 999 0 Script", "u_CameraLetter 999 0 Script", "v_CameraRoll 999 0 Script",
                           "u_CameraRoll 999 0 Script"}));
    // The three sync names also come in pairs, x before w, and both rows of a pair share one
    // position.
    EXPECT_EQ(strings(*fields, "SELECT filename || ' ' || userSort FROM historyfields WHERE guiname IN ('w', 'x') ORDER BY pk"),
              QStringList({"x_ScriptPrefixScene 17", "w_ScriptPrefixScene 17", "x_ScriptScene 18", "w_ScriptScene 18",
                           "x_ScriptSetup 19", "w_ScriptSetup 19"}));
    EXPECT_TRUE(fields->needsDataUpgrade()) << "the default records hold keyword rows this table lacks";
}

TEST(HistoryFields, TabRowsComeBackOnlyWhenAMarkerTabIsMissing)
{
    const QString path = freshDatabasePath();
    // These four tab rows are enough for set-up to regard the tabs as present, so it doesn't add
    // the others.
    makeDatabase(path, "CREATE TABLE historyfields (pk integer PRIMARY KEY AUTOINCREMENT, userSort integer, "
                       "filename varchar(127), guiname varchar(63), enabled integer, category varchar(15));"
                       "INSERT INTO historyfields (userSort, filename, guiname, enabled, category) VALUES "
                       "(0, 'p_DataSlate', 'p', 1, 'Tabs'), (1, 'p_VideoStream', 'p', 1, 'Tabs'), "
                       "(2, 'p_ScriptDept', 'p', 1, 'Tabs'), (3, 'p_Vividodi', 'p', 1, 'Tabs'), "
                       "(4, 'k_Scene', 'k', 1, 'Slate');");
    {
        // The block ends this object's life before the table is opened again, since the second
        // set-up is what brings the rows back.
        auto fields = VellActiveRecord::makeWithDatabasePath<HistoryFields>(path);
        EXPECT_FALSE(fields->recordExistsForFieldName("p_Help"));
        fields->deleteRecordsInCategory("Tabs");
    }
    auto fields = VellActiveRecord::makeWithDatabasePath<HistoryFields>(path);
    // With all tab rows gone, the whole list is inserted, not just the four that were there at
    // first.
    EXPECT_EQ(strings(*fields, "SELECT filename FROM historyfields WHERE category = 'Tabs' ORDER BY userSort"),
              HistoryFields::tabFieldNames());
    EXPECT_EQ(column(*fields, "SELECT MIN(userSort) FROM historyfields WHERE category = 'Tabs'").value(0).toLongLong(),
              1000)
        << "after every existing row (the sync rows sit at 999)";
}

TEST(HistoryFields, SaveGivesANewRowTheNextPositionAndKeepsAStoredOne)
{
    auto fields = VellActiveRecord::makeWithDatabasePath<HistoryFields>(freshDatabasePath());
    fields->nuInstance();
    fields->setFilename("k_Scene");
    fields->setGuiname("k");
    fields->setCategory("Slate");
    fields->setEnabled(true);
    // Has no effect on a new row: save replaces it with the next free position.
    fields->setUserSort(5);
    fields->save();
    ASSERT_GT(fields->pk(), 0);
    const qint64 scenePk = fields->pk();
    // The legend rows seeded at set-up hold 999, the highest position, so the new row gets 1000
    // and not 5.
    EXPECT_EQ(fields->valueFromColumnForRecordWithID("userSort", scenePk).toLongLong(), 1000);

    fields->open(scenePk);
    EXPECT_EQ(fields->filename(), "k_Scene");
    EXPECT_EQ(fields->category(), "Slate");
    EXPECT_TRUE(fields->enabled());
    // For a stored row save keeps the given position, so a user's reordering isn't overwritten.
    fields->setUserSort(3);
    fields->setEnabled(false);
    fields->save();
    EXPECT_EQ(fields->valueFromColumnForRecordWithID("userSort", scenePk).toLongLong(), 3);
    EXPECT_FALSE(fields->isEnabledFieldName("k_Scene"));
}

TEST(HistoryFields, OldCatalogueUpgradesToTheFreshInstallFixedPoint)
{
    // An old-style setting that the upgrade turns into the switch of t_Roll. The old table has
    // t_Roll off and t_Timecode on, so both must flip: one because its setting is on, the other
    // because its setting is absent.
    UserDefaults::standardUserDefaults().setObjectForKey(QStringLiteral("1"), QStringLiteral("camRollInSoundReports"));
    const QString path = freshDatabasePath();
    makeDatabase(path, kOldCatalogue);
    auto old = VellActiveRecord::makeWithDatabasePath<HistoryFields>(path);
    // Asked before the upgrade, while the table still has the old layout and content; otherwise
    // the rest of the test would prove nothing.
    ASSERT_TRUE(old->needsFieldsUpgrade());
    ASSERT_TRUE(old->needsDataUpgrade());

    old->upgradeAllData();
    EXPECT_FALSE(old->needsDataUpgrade());
    auto fresh = VellActiveRecord::make<HistoryFields>();
    QStringList expected = keywordRowsWithCategories(*fresh);
    // Only key and category are compared, because the switches belong to the user and may differ
    // from a fresh install.
    EXPECT_EQ(keywordRowsWithCategories(*old), expected) << "every keyword row, filed as on a fresh install";
    EXPECT_EQ(old->countDupeRecords(), 0);
    for (const char* gone : {"s_LookID", "s_LookData", "w_Date", "k_SceneSlateText"})
        EXPECT_FALSE(old->recordExistsForFieldName(QString::fromLatin1(gone))) << gone;
    EXPECT_FALSE(old->isEnabledFieldName("k_Scene")) << "the user's switch survives";
    EXPECT_TRUE(old->isEnabledFieldName("t_Roll"));
    EXPECT_FALSE(old->isEnabledFieldName("t_Timecode")) << "a missing old setting switches it off";
    // The setting is removed once it has been carried over, so a later upgrade can't apply it
    // again.
    EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey("camRollInSoundReports").isNull());
    EXPECT_EQ(old->sortedAllTabsArray().size(), 8) << "all 13 tab rows, five of them hidden by the flags";

    // A full dump, so even a changed position or switch in the second run would show up.
    const QStringList upgraded = dump(*old, QStringLiteral("historyfields"));
    old->upgradeAllData();
    EXPECT_EQ(dump(*old, QStringLiteral("historyfields")), upgraded) << "a second upgrade changes nothing";
    // Opening runs the set-up again, which must find its rows present and add none.
    auto reopened = VellActiveRecord::makeWithDatabasePath<HistoryFields>(path);
    EXPECT_FALSE(reopened->needsDataUpgrade());
    EXPECT_EQ(dump(*reopened, QStringLiteral("historyfields")), upgraded);
}

TEST(HistoryFields, DuplicateRemovalThatCannotDeleteEndsAndKeepsEveryRow)
{
    const QString path = freshDatabasePath();
    makeDatabase(path, kOldCatalogue);
    // Adds a trigger to the existing file that makes every DELETE on the table fail, so the
    // removal of duplicates can make no progress.
    makeDatabase(path, "CREATE TRIGGER keep_rows BEFORE DELETE ON historyfields "
                       "BEGIN SELECT RAISE(ABORT, 'rows are kept'); END;");
    auto fields = VellActiveRecord::makeWithDatabasePath<HistoryFields>(path);
    const qint64 duplicated = fields->countDupeRecords();
    // The count is of keys with copies, not of surplus rows: k_Take (three rows) and h_Scene (two
    // rows) give 2, though three rows are surplus.
    ASSERT_EQ(duplicated, 2);

    LogCapture log;
    // This call has to return even though duplicates remain; a loop that ran until none were left
    // would never end here.
    fields->upgradeAllData();
    EXPECT_EQ(fields->countDupeRecords(), duplicated);
    EXPECT_EQ(column(*fields, "SELECT COUNT(*) FROM historyfields WHERE filename = 'k_Take'").value(0).toLongLong(), 3);
    // The failed removal stays visible, so the upgrade will be asked for again.
    EXPECT_TRUE(fields->needsDataUpgrade());
}

TEST(HistoryFields, ThreeCopiesOfAKeyLeaveOne)
{
    const QString path = freshDatabasePath();
    makeDatabase(path, kOldCatalogue);
    auto fields = VellActiveRecord::makeWithDatabasePath<HistoryFields>(path);
    // The copy with the lowest pk is the one to keep. k_Take was inserted as rows 2, 3 and 4, so
    // row 2 survives.
    const QVariantList firstTake = column(*fields, "SELECT MIN(pk) FROM historyfields WHERE filename = 'k_Take'");
    // Calls the removal by itself, without the other upgrade steps.
    fields->deleteDupeRecords();
    EXPECT_EQ(fields->countDupeRecords(), 0);
    EXPECT_EQ(column(*fields, "SELECT pk FROM historyfields WHERE filename = 'k_Take'"), firstTake);
}

TEST(HistoryFields, UpgradeWithoutADefaultTableStillRunsItsOtherSteps)
{
    // Puts a database without a historyfields table in place of the default one, so the upgrade
    // has no rows to copy.
    const QString resources = TestEnvironment::makeTempFolder("resources");
    makeDatabase(resources + "/divorore_zuza.zud", "CREATE TABLE other (pk integer PRIMARY KEY);");
    ResourcesFolderGuard guard(resources);
    const QString path = freshDatabasePath();
    makeDatabase(path, kOldCatalogue);
    auto fields = VellActiveRecord::makeWithDatabasePath<HistoryFields>(path);
    // Read after set-up, so the seeded tab, legend and sync rows are included. The cast makes the
    // subtraction below signed.
    const qint64 before = static_cast<qint64>(fields->count());

    fields->upgradeAllData();
    EXPECT_EQ(fields->countDupeRecords(), 0);
    EXPECT_FALSE(fields->recordExistsForFieldName("w_Date"));
    EXPECT_FALSE(fields->recordExistsForFieldName("k_Keywords")) << "nothing to copy";
    // Two surplus k_Take rows and one h_Scene; then s_LookID, s_LookData and w_Date; then
    // k_SceneSlateText. That makes seven rows fewer.
    EXPECT_EQ(static_cast<qint64>(fields->count()), before - 3 - 3 - 1) << "duplicates, dropped keys, old naming";
    // With no default rows to compare against, no keyword can count as missing, so the upgrade
    // isn't asked for endlessly.
    EXPECT_FALSE(fields->needsDataUpgrade());
}

TEST(HistoryFields, HiddenRowFilterFollowsTheFlags)
{
    auto fields = VellActiveRecord::makeWithDatabasePath<HistoryFields>(freshDatabasePath());
    // The text begins with AND because it is appended to an existing condition. With no flag set
    // it names seven keys; other contexts get an empty text.
    EXPECT_EQ(fields->andWhereStrForContext("p"),
              "AND `filename` <> 'p_Chat' AND `filename` <> 'p_ScriptDept' AND `filename` <> 'p_Vividodi' "
              "AND `filename` <> 'p_SoundDept' AND `filename` <> 'p_MultiCam' "
              "AND `filename` <> 'p_Lens' AND `filename` <> 'p_Look'");
    EXPECT_EQ(fields->andWhereStrForContext("k"), "");
    // Five of the 13 tab rows are hidden, which leaves eight. They stay in the table and reappear
    // when their flags are set.
    EXPECT_EQ(fields->sortedAllTabsArray(),
              QStringList({"p_Slate", "p_DataSlate", "p_Camera", "p_VideoStream", "p_History", "p_Settings", "p_Help",
                           "p_MusicVideo"}));

    fields->setHasLTCin(true);
    fields->setHasScriptPlugin(true);
    fields->setHasVividodi(true);
    fields->setHasSoundPlugin(true);
    fields->setHasMultiCamPlugin(true);
    fields->setHasOstrade(true);
    EXPECT_EQ(fields->andWhereStrForContext("p"), "");
    EXPECT_EQ(fields->sortedAllTabsArray(), HistoryFields::tabFieldNames());
}

TEST(HistoryFields, DeletionsWithEmptyArgumentsDeleteNothing)
{
    auto fields = VellActiveRecord::make<HistoryFields>();
    // The baseline for each check below; rows are counted so that an accidental wide delete shows
    // at once.
    const quint64 rows = fields->count();
    fields->deleteRecordsInFilenameArray({});
    fields->deleteRecordsInCategory("");
    fields->ensureSyntheticFieldNameContextCategory("", "v", "Script");
    EXPECT_EQ(fields->count(), rows);

    // The third key matches no row and contains an apostrophe, which must not stop the other two
    // from being deleted.
    fields->deleteRecordsInFilenameArray({"k_Scene", "k_Take", "no'such"});
    EXPECT_EQ(fields->count(), rows - 2);
    // Renaming changes the key in place, so the row count drops by one only after the delete that
    // follows, from two below the baseline to three.
    fields->changeFilenameFromTo("k_Slate", "k_SlateNumber");
    EXPECT_TRUE(fields->recordExistsForFieldName("k_SlateNumber"));
    fields->deleteForFilename("k_SlateNumber");
    EXPECT_EQ(fields->count(), rows - 3);
}

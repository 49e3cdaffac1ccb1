/*
 * Checks what HistoryFields reads from and writes to its table: ordered key lists, switches for
 * one key or a whole category, the tab list and the text form used for syncing. Some tests open
 * the default catalogue, others an empty table or the seven rows of smallCatalogue, where pk,
 * position and switch are known in advance. Lists fetched by separate calls have to agree in
 * order, because callers may pair them by index. Rows are ordered by userSort, and rows of equal
 * position by pk.
 */
#include "HistoryFields.h"

#include "CatalogueTestSupport.h"

#include <gtest/gtest.h>

using namespace CatalogueTest;

namespace {

using Rows = HistoryFields::Rows;
using SoundRows = HistoryFields::SoundRows;
using ScriptRows = HistoryFields::ScriptRows;

// A small catalogue: keyword rows of two categories, two of them at the same
// position, a sound row and the tab rows of the set-up.
std::unique_ptr<HistoryFields> smallCatalogue()
{
    // A new path for each call, so a test that writes to its catalogue can't affect another.
    const QString path = freshDatabasePath();
    // The keys are given explicitly because later checks name rows by pk. Rows 3, 4 and 5 share
    // position 1, so their order shows how ties are settled. Row 7 belongs to context h and must
    // stay out of the k lists.
    makeDatabase(path, "CREATE TABLE historyfields (pk integer PRIMARY KEY AUTOINCREMENT, userSort integer, "
                       "filename varchar(127), guiname varchar(63), enabled integer, category varchar(15));"
                       "INSERT INTO historyfields (pk, userSort, filename, guiname, enabled, category) VALUES "
                       "(1, 2, 'k_Take', 'k', 1, 'Slate'), (2, 0, 'k_Scene', 'k', 1, 'Slate'), "
                       "(3, 1, 'k_Fps', 'k', 0, 'Camera'), (4, 1, 'k_LensText', 'k', 1, 'Camera'), "
                       "(5, 1, 'k_Aperture', 'k', 0, 'Camera'), (6, 3, 'k_SoundRoll', 'k', 0, 'Sound'), "
                       "(7, 0, 'h_Scene', 'h', 1, 'Slate');");
    return VellActiveRecord::makeWithDatabasePath<HistoryFields>(path);
}

QStringList keysOf(const QList<CatalogueEnableRow>& rows)
{
    QStringList keys;
    for (const CatalogueEnableRow& row : rows)
        keys << row.filename;
    return keys;
}

} // namespace

TEST(HistoryFieldsQueries, EnabledKeywordFieldsOfAFreshInstallInCatalogueOrder)
{
    auto fields = VellActiveRecord::make<HistoryFields>();
    // KeywordFieldRow pairs a key with its category. The order is part of the check, with the
    // Slate rows ahead of the two Sound rows.
    const QList<KeywordFieldRow> expected = {
        {"k_Keywords", "Slate"},   {"k_MarkerNotes", "Slate"}, {"k_CircledTakeStr", "Slate"},
        {"k_FalseTakeStr", "Slate"}, {"k_VideoQuality", "Slate"}, {"k_Scene", "Slate"},
        {"k_Take", "Slate"},       {"k_Slate", "Slate"},       {"k_Roll", "Slate"},
        {"k_Cam", "Slate"},        {"k_Date", "Slate"},        {"k_Interior", "Slate"},
        {"k_Exterior", "Slate"},   {"k_Night", "Slate"},       {"k_MOS", "Slate"},
        {"k_AudioQuality", "Sound"}, {"k_SoundRoll", "Sound"},
    };
    EXPECT_EQ(fields->sortedKeywordsWithCategories(), expected);
    EXPECT_TRUE(fields->isEnabledFieldName("k_Keywords"));
    EXPECT_FALSE(fields->isEnabledFieldName("k_Fps"));
    // An empty or unknown key counts as switched off; neither is an error.
    EXPECT_FALSE(fields->isEnabledFieldName(""));
    EXPECT_FALSE(fields->isEnabledFieldName("k_NoSuchField"));
}

TEST(HistoryFieldsQueries, EnablingOneFieldAndAWholeCategory)
{
    auto fields = VellActiveRecord::make<HistoryFields>();
    fields->enableForFilename(true, "k_Fps");
    EXPECT_TRUE(fields->isEnabledFieldName("k_Fps"));
    // k_Resolution is a neighbour of k_Fps that nobody touched, so this shows the write was
    // limited to one key.
    EXPECT_FALSE(fields->isEnabledFieldName("k_Resolution"));

    fields->enableForAllRecordsInContextCategory(true, "k", "Camera");
    EXPECT_TRUE(fields->areAllEnabledForContextCategoryIncludeSoundIncludeScript("k", "Camera", SoundRows::Include,
                                                                                 ScriptRows::Include));
    EXPECT_FALSE(fields->areAllEnabledForContextCategoryIncludeSoundIncludeScript("k", "Project", SoundRows::Include,
                                                                                  ScriptRows::Include));
    EXPECT_FALSE(fields->isEnabledFieldName("k_producer")) << "other categories stay as they were";

    fields->enableForAllRecordsInContextCategory(false, "k", "Camera");
    // Rows::All is needed here: with EnabledOnly the list would be empty after the switch-off and
    // the loop would check nothing.
    for (const QString& key : fields->sortedFilenamesArrayForContextCategoryEnabledOnlyIncludeSoundIncludeScript(
             "k", "Camera", Rows::All, SoundRows::Include, ScriptRows::Include))
        EXPECT_FALSE(fields->isEnabledFieldName(key)) << key.toStdString();
    EXPECT_TRUE(fields->isEnabledFieldName("k_Scene"));
}

TEST(HistoryFieldsQueries, SwitchingTheTabsOffKeepsTheSettingsTab)
{
    auto fields = VellActiveRecord::makeWithDatabasePath<HistoryFields>(freshDatabasePath());
    // Tabs whose flag is off are left out of the tab lists, so these are set before the full list
    // is compared.
    fields->setHasLTCin(true);
    fields->setHasScriptPlugin(true);
    fields->setHasVividodi(true);
    fields->setHasSoundPlugin(true);
    fields->setHasMultiCamPlugin(true);

    fields->enableForAllRecordsInContextCategory(false, "p", "Tabs");
    // The category-wide switch-off spares p_Settings, so one tab stays enabled.
    EXPECT_EQ(fields->sortedEnabledTabsArray(), QStringList({"p_Settings"}));
    fields->enableForAllRecordsInContextCategory(true, "p", "Tabs");
    EXPECT_EQ(fields->sortedEnabledTabsArray(), HistoryFields::tabFieldNames());
}

TEST(HistoryFieldsQueries, ListsPairedByPositionAgreeOnRowsOfEqualPosition)
{
    auto fields = smallCatalogue();
    const QStringList keys = fields->sortedFilenamesArrayForContextCategoryEnabledOnlyIncludeSoundIncludeScript(
        "k", "", Rows::All, SoundRows::Include, ScriptRows::Include);
    // By position: k_Scene 0, then k_Fps, k_LensText and k_Aperture at 1 in pk order 3, 4, 5, then
    // k_Take 2 and k_SoundRoll 3. The empty category stands for all categories of the context.
    EXPECT_EQ(keys, QStringList({"k_Scene", "k_Fps", "k_LensText", "k_Aperture", "k_Take", "k_SoundRoll"}));
    EXPECT_EQ(keysOf(fields->sortedArrayForContextCategory("k", "")), keys);
    // The same order as the keys above, given as pks: 2, 3, 4, 5, 1, 6.
    EXPECT_EQ(fields->sortedIDsArrayForContextCategory("k", ""), QVariantList({2LL, 3LL, 4LL, 5LL, 1LL, 6LL}));

    const QList<CatalogueEnableRow> camera = fields->sortedArrayForContextCategory("k", "Camera");
    EXPECT_EQ(camera, QList<CatalogueEnableRow>({{false, "k_Fps"}, {true, "k_LensText"}, {false, "k_Aperture"}}));
    // Unlike the category, an empty context is no wildcard and finds nothing.
    EXPECT_TRUE(fields->sortedArrayForContextCategory("", "Camera").isEmpty());
}

TEST(HistoryFieldsQueries, KeyListArgumentsSelectRows)
{
    auto fields = smallCatalogue();
    struct Case {
        const char* name;
        QString category;
        Rows rows;
        SoundRows sound;
        QStringList expected;
    } cases[] = {
        {"enabled only", "", Rows::EnabledOnly, SoundRows::Include, {"k_Scene", "k_LensText", "k_Take"}},
        {"without sound", "", Rows::All, SoundRows::Exclude, {"k_Scene", "k_Fps", "k_LensText", "k_Aperture", "k_Take"}},
        {"one category", "Slate", Rows::All, SoundRows::Include, {"k_Scene", "k_Take"}},
        {"sound category excluded", "Sound", Rows::All, SoundRows::Exclude, {}},
        {"unknown category", "O'Brien", Rows::All, SoundRows::Include, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments narrow the list together: asking for the Sound category while excluding
        // sound rows leaves nothing, and the apostrophe in O'Brien must not break the query.
        EXPECT_EQ(fields->sortedFilenamesArrayForContextCategoryEnabledOnlyIncludeSoundIncludeScript(
                      "k", c.category, c.rows, c.sound, ScriptRows::Include),
                  c.expected);
    }
    // Enabled k rows are k_Take, k_Scene and k_LensText; h_Scene is enabled too but belongs to
    // another context.
    EXPECT_EQ(fields->countHistoryFieldsForContextEnabledOnly("k", Rows::EnabledOnly), 3);
    EXPECT_EQ(fields->categoryNamesForContextIncludeSoundIncludeScript("k", SoundRows::Include, ScriptRows::Include),
              QStringList({"Camera", "Slate", "Sound"}));
    // The last argument reverses the alphabetical order, and Sound drops out because its rows are
    // excluded.
    EXPECT_EQ(fields->categoryNamesForContextIncludeSoundIncludeScriptSortDescending("k", SoundRows::Exclude,
                                                                                     ScriptRows::Include, true),
              QStringList({"Slate", "Camera"}));
    EXPECT_FALSE(fields->areAllEnabledForContextCategoryIncludeSoundIncludeScript("z", "", SoundRows::Include,
                                                                                  ScriptRows::Include))
        << "a context without rows";
}

TEST(HistoryFieldsQueries, SyncTextRoundTrip)
{
    auto fields = smallCatalogue();
    // Each part is a switch digit followed by a key, and its place in the text becomes the
    // position. So k_Take, first, gets 0 and on; k_Scene, second, gets 1 and off.
    fields->saveSyncFieldsFromWiFiDataStr("1k_Take|0k_Scene");
    EXPECT_EQ(fields->valueFromColumnForRecordWithID("userSort", 1).toLongLong(), 0);
    EXPECT_EQ(fields->valueFromColumnForRecordWithID("userSort", 2).toLongLong(), 1);
    EXPECT_TRUE(fields->isEnabledFieldName("k_Take"));
    EXPECT_FALSE(fields->isEnabledFieldName("k_Scene"));
    // Keys that the text didn't name keep their switch and position. k_Scene now shares position 1
    // with three others and comes first among them by its pk of 2.
    EXPECT_EQ(fields->creditFieldsDataStrForContext("k"), "1k_Take|0k_Scene|0k_Fps|1k_LensText|0k_Aperture|0k_SoundRoll");
    EXPECT_EQ(fields->creditFieldsDataStrForContext("q"), "");

    // An empty text must leave the table as it is instead of switching everything off.
    fields->saveSyncFieldsFromWiFiDataStr("");
    EXPECT_TRUE(fields->isEnabledFieldName("k_Take"));

    // h_Scene takes over the switch and position of k_Scene, which the sync text set to off and 1.
    fields->copyValuesForContextToContext("k", "h");
    EXPECT_FALSE(fields->isEnabledFieldName("h_Scene"));
    EXPECT_EQ(fields->valueFromColumnForRecordWithID("userSort", 7).toLongLong(), 1);
    EXPECT_FALSE(fields->recordExistsForFieldName("h_Take")) << "missing rows are not made";
}

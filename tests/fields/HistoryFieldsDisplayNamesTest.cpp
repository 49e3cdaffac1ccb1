/*
 * Checks the names HistoryFields gives to catalogue keys, both singly and as a list for the export
 * sheet. The first test runs a table of keys through displayNameForKey and builds the expected
 * texts from the same labels object, so it doesn't depend on the wording of the labels. The second
 * test fetches the names and the rows of a category separately and compares them index by index.
 */
#include "HistoryFields.h"
#include "TextFields.h"

#include "CatalogueTestSupport.h"

#include "LocalizedStrings.h"

#include <gtest/gtest.h>

using namespace CatalogueTest;

TEST(HistoryFieldsDisplayNames, NamesByRule)
{
    auto labels = VellActiveRecord::make<TextFields>();
    // Kept in a variable because the k_scriptEpisode case and the closing check both depend on it.
    const QString episodeLabel = labels->labelForFieldNamed("scriptEpisode");
    // With an empty Scene label, the joined Scene cases could pass without showing that the label
    // was looked up.
    ASSERT_FALSE(labels->labelForFieldNamed("Scene").isEmpty());
    struct Case {
        const char* key;
        QString expected;
    } cases[] = {
        {"k_Scene", labels->rawLabelForFieldNamed("Scene").toUpper()},
        {"h_Scene", labels->rawLabelForFieldNamed("Scene")},
        {"k_SlateSceneTake", labels->labelForFieldNamed("Slate") + " + " + labels->labelForFieldNamed("Scene") + " + "
                                 + labels->labelForFieldNamed("Take")},
        {"k_SceneTake", labels->labelForFieldNamed("Scene") + " + " + labels->labelForFieldNamed("Take")},
        {"k_VideoQuality", NSLocalizedString("VideoQuality") + " (" + NSLocalizedString("Rating") + QStringLiteral(" ★’s)")},
        {"k_Keywords", NSLocalizedString("KeywordNotes")},
        {"k_Interior", NSLocalizedString("Indicator_INT")},
        {"k_scriptEpisode", episodeLabel.isEmpty() ? QString() : episodeLabel + " (" + NSLocalizedString("Episode") + ")"},
        {"p_Slate", NSLocalizedString("Corvantide")},
        {"p_Help", NSLocalizedString("Help")},
        {"t_Rating", NSLocalizedString("Rating")},
        {"g_ScriptDept", NSLocalizedString("ScriptDept")},
        {"k_NoSuchField", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(HistoryFields::displayNameForKey(c.key, *labels), c.expected);
    }
    // An empty label would make the k_scriptEpisode case expect an empty name, so it would pass
    // without reaching the bracketed qualifier.
    EXPECT_FALSE(episodeLabel.isEmpty()) << "the qualifier case above needs a labelled field";
}

TEST(HistoryFieldsDisplayNames, ExportSheetListsPairByPosition)
{
    auto fields = VellActiveRecord::make<HistoryFields>();
    // A row without a name and a row sharing another's position keep both
    // lists aligned.
    fields->doQuery("INSERT INTO historyfields (userSort, filename, guiname, enabled, category) "
                    "VALUES (5, 'k_NoSuchField', 'k', 1, 'Slate')");
    // The inserted row is filed under Slate, so that pass covers the unnamed row and the other
    // three the plain case.
    for (const char* category : {"Slate", "Camera", "Project", "Sound"}) {
        SCOPED_TRACE(category);
        const QStringList names = fields->sortedGUInamesArrayForContextCategoryEnabledOnlyIncludeSoundIncludeScript(
            "k", category, HistoryFields::Rows::All, HistoryFields::SoundRows::Include,
            HistoryFields::ScriptRows::Include);
        const QList<CatalogueEnableRow> rows = fields->sortedArrayForContextCategory("k", category);
        // Stops here on uneven lists, because the loop below reads both with at(i), which must
        // stay within range.
        ASSERT_EQ(names.size(), rows.size());
        // An empty category would skip the loop and pass with nothing compared.
        ASSERT_FALSE(rows.isEmpty());
        auto labels = VellActiveRecord::make<TextFields>();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(rows.at(i).filename.toStdString());
            EXPECT_EQ(names.at(i), HistoryFields::displayNameForKey(rows.at(i).filename, *labels));
            // Every seeded keyword gets a check box title.
            EXPECT_EQ(names.at(i).isEmpty(), rows.at(i).filename == "k_NoSuchField");
        }
    }
    EXPECT_TRUE(fields->sortedGUInamesArrayForContextCategoryEnabledOnlyIncludeSoundIncludeScript(
                          "k", "Nothing", HistoryFields::Rows::All, HistoryFields::SoundRows::Include,
                          HistoryFields::ScriptRows::Include)
                    .isEmpty());
}

/*
 * Checks how filename styles and their ordered elements are stored, looked up, deleted, upgraded
 * and reset. A style row owns elements through style_id, and userSort gives their order within the
 * style. Some tests work on the installed main database, others on a new file in a temporary
 * folder that they fill with addStyle and addElement. Results are mostly read back with SQL, so
 * that they show what was saved and not what the record still holds. Upgrades are followed by
 * rebuildAllUserSorts before positions are compared.
 */
#include "FilenameElements.h"
#include "FilenameStyles.h"

#include "CatalogueTestSupport.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

using namespace CatalogueTest;

namespace {

// Looks like a plain space in printed text but is a different character, so the expected strings
// use this constant.
const QString kNoBreakSpace = QString(QChar(0x00A0));

// Stores a new style and returns its key. Without nuInstance the setters would change the row the
// record already holds. A name that exists in the category is not refused, which the tests on
// duplicates rely on.
qint64 addStyle(FilenameStyles& styles, const QString& category, const QString& name)
{
    styles.nuInstance();
    styles.setCategory(category);
    styles.setName(name);
    styles.save();
    return styles.pk();
}

// Appends an element to a style and leaves the record on it, so the caller can read pk and
// userSort afterwards. No position is passed, since save assigns it. Save may also change the data
// and the readonly flag given here.
void addElement(FilenameElements& element, qint64 styleID, qint64 kind, const QString& data, bool readonly = false)
{
    element.nuInstance();
    element.setStyle_id(styleID);
    element.setKind(kind);
    element.setData(data);
    element.setReadonly(readonly);
    element.save();
}

// One line per element, as position, kind, data and readonly: "2 0 1230 1". Empty data leaves two
// spaces in a row, as in "3 0  0". Elements with equal positions come in key order, so the result
// is stable even before renumbering.
QStringList elementsOfStyle(FilenameStyles& styles, qint64 styleID)
{
    return strings(*styles.myFilenameElements(),
                   QStringLiteral("SELECT userSort || ' ' || kind || ' ' || data || ' ' || readonly FROM filename_elements "
                                  "WHERE style_id = '%1' ORDER BY userSort, pk")
                       .arg(styleID));
}

} // namespace

TEST(FilenameStyles, FreshInstallHoldsTheSequentialStylesAndNeedsNoUpgrade)
{
    auto styles = VellActiveRecord::make<FilenameStyles>();
    EXPECT_FALSE(styles->needsDataUpgrade());
    struct Case {
        QString name;
        // The lookup ignores the case of the category and an F_ before the name, while the stored
        // category is lower case.
        QString category;
    } cases[] = {{"F_Sequential", "Camera"}, {"Sequential", "camera"}, {"F_Sequential", "SOUND"}};
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + " " + c.category).toStdString());
        const qint64 id = styles->idForNameInCategory(c.name, c.category);
        ASSERT_GT(id, 0);
        styles->open(id);
        EXPECT_EQ(styles->category(), c.category.toLower());
        EXPECT_TRUE(styles->readonly());
        EXPECT_EQ(styles->myFilenameElements()->elementsForStyleID(id).size(), 2);
    }
    // Zero is the answer for a name that is not found.
    EXPECT_EQ(styles->idForNameInCategory("Sequential", "video"), 0);
    EXPECT_EQ(styles->stylesForCategory("Sound").size(), 2);
    // An empty category does not restrict the list, so it gives more styles than sound alone.
    EXPECT_EQ(styles->stylesForCategory("").size(), 3);
}

TEST(FilenameStyles, NamesRepeatedInACategoryAnswerAndDeleteEveryCopy)
{
    auto styles = VellActiveRecord::makeWithDatabasePath<FilenameStyles>(freshDatabasePath());
    FilenameElements& elements = *styles->myFilenameElements();
    const qint64 first = addStyle(*styles, "camera", "Dailies");
    const qint64 second = addStyle(*styles, "camera", "Dailies");
    const qint64 other = addStyle(*styles, "sound", "Dailies");
    for (qint64 style : {first, second, other})
        addElement(elements, style, FilenameElements::TextElement, "X");

    // The lookup can name only one copy, but the deletion below must remove both.
    EXPECT_EQ(styles->idForNameInCategory("F_Dailies", "Camera"), first) << "the first of two copies";
    styles->deleteStyleNamedInCategory("No Such Style", "camera");
    EXPECT_EQ(styles->count(), 3u);

    styles->deleteStyleNamedInCategory("F_Dailies", "Camera");
    EXPECT_EQ(styles->idForNameInCategory("Dailies", "camera"), 0);
    EXPECT_EQ(styles->idForNameInCategory("Dailies", "sound"), other);
    // The elements of both deleted copies went with them; only the one of the sound style with the
    // same name is left.
    EXPECT_EQ(column(elements, "SELECT style_id FROM filename_elements"), QVariantList({other}));
}

TEST(FilenameStyles, ElementSaveEnforcesKindAndSeparatorRules)
{
    auto styles = VellActiveRecord::makeWithDatabasePath<FilenameStyles>(freshDatabasePath());
    FilenameElements& element = *styles->myFilenameElements();
    const qint64 style = addStyle(*styles, "camera", "Rules");
    // The flags passed here are deliberately opposite to what is stored: a data field becomes
    // readonly and a counter does not. Text keeps its flag but loses the colon, so 12:30 is saved
    // as 1230.
    addElement(element, style, FilenameElements::DataFieldElement, "Scene", false);
    addElement(element, style, FilenameElements::CounterElement, "1", true);
    addElement(element, style, FilenameElements::TextElement, "12:30", true);
    element.nuInstance();
    element.setStyle_id(style);
    // A colon is not accepted as padding either; 0 is stored in its place. Kind and data are left
    // unset, which gives a text element without text.
    element.setPadstring(":");
    element.setPadlength(2);
    element.save();
    EXPECT_EQ(elementsOfStyle(*styles, style),
              QStringList({"0 2 Scene 1", "1 1 1 0", "2 0 1230 1", "3 0  0"}));
    EXPECT_EQ(column(element, "SELECT padstring FROM filename_elements WHERE userSort = 3"), QVariantList({"0"}));
    // Two of the four rows have readonly 0, the counter and the empty text.
    EXPECT_EQ(element.elementsForEditingWithStyleID(style).size(), 2);

    // The index counts from 0 within the style, so 2 is the third element. An index past the end
    // leaves a blank record with pk 0 and the default padding, not the element opened before.
    element.openElementAtIndexForStyleID(2, style);
    EXPECT_EQ(element.data(), "1230");
    element.openElementAtIndexForStyleID(9, style);
    EXPECT_EQ(element.pk(), 0);
    EXPECT_EQ(element.padstring(), "0");
    EXPECT_EQ(element.data(), "");
}

TEST(FilenameStyles, NewElementPositionsAndRenumbering)
{
    auto styles = VellActiveRecord::makeWithDatabasePath<FilenameStyles>(freshDatabasePath());
    FilenameElements& element = *styles->myFilenameElements();
    const qint64 filler = addStyle(*styles, "camera", "Filler");
    addElement(element, filler, FilenameElements::TextElement, "a");
    EXPECT_EQ(element.userSort(), 0) << "the first element of an empty table";
    // Starts at 1 because the first element is already stored; the filler style ends up with 20.
    for (int i = 1; i < 20; ++i)
        addElement(element, filler, FilenameElements::TextElement, "a");

    const qint64 style = addStyle(*styles, "camera", "Late");
    addElement(element, style, FilenameElements::TextElement, "x");
    const qint64 firstPk = element.pk();
    addElement(element, style, FilenameElements::TextElement, "y");
    // Positions of a new style do not start at 0: after 20 filler rows, x gets 21 and y gets 22.
    // Only their order counts until they are renumbered.
    EXPECT_EQ(elementsOfStyle(*styles, style), QStringList({"21 0 x 0", "22 0 y 0"}));

    // Saving a stored element keeps the position the record holds.
    element.open(firstPk);
    // Puts x on the position that y already has, so renumbering must also settle a tie.
    element.setUserSort(22);
    element.save();
    EXPECT_EQ(element.valueFromColumnForRecordWithID("userSort", firstPk).toLongLong(), 22);

    styles->rebuildAllUserSorts();
    // Both stood at 22; x has the lower key and comes first, and numbering restarts at 0 for each
    // style.
    EXPECT_EQ(elementsOfStyle(*styles, style), QStringList({"0 0 x 0", "1 0 y 0"}));
    // The filler style was the first row of a new database, so its key is 1. Twenty distinct
    // positions show that none of its elements share one.
    EXPECT_EQ(strings(element, "SELECT DISTINCT userSort FROM filename_elements WHERE style_id = '1' ORDER BY userSort").size(),
              20);
}

TEST(FilenameStyles, UpgradeBuildsTheSoundFolderStyleOnce)
{
    auto styles = VellActiveRecord::make<FilenameStyles>();
    const qint64 builtIn = styles->idForNameInCategory(FilenameStyles::kSoundDevicesFolderStyleName, "sound");
    ASSERT_GT(builtIn, 0);
    // A damaged copy: a plain space where the fixed separator belongs, and a
    // second copy of the same name.
    styles->myFilenameElements()->doQuery(
        QStringLiteral("UPDATE filename_elements SET data = ' ' WHERE style_id = '%1' AND userSort = 1").arg(builtIn));
    addStyle(*styles, "sound", FilenameStyles::kSoundDevicesFolderStyleName);
    // The damage must call for this one style to be rebuilt, not for the full upgrade, so that the
    // partial path is the one tested.
    ASSERT_TRUE(styles->needsSoundDevicesFolderStyle());
    ASSERT_FALSE(styles->needsFullDataUpgrade());

    styles->upgradeAllData();
    styles->rebuildAllUserSorts();
    EXPECT_FALSE(styles->needsDataUpgrade());
    EXPECT_EQ(strings(*styles, "SELECT pk FROM filename_styles WHERE name = 'Sound Devices Folder (T/M/B)'").size(), 1);
    // The key is looked up again because the style is stored anew: the old key has no elements
    // left, as checked below.
    const qint64 rebuilt = styles->idForNameInCategory(FilenameStyles::kSoundDevicesFolderStyleName, "sound");
    EXPECT_EQ(elementsOfStyle(*styles, rebuilt),
              QStringList({"0 0 Top 0", "1 0 " + kNoBreakSpace + " 1", "2 0 Mid 0", "3 0 " + kNoBreakSpace + " 1",
                           "4 0 Bot 0"}));
    EXPECT_TRUE(column(*styles, QStringLiteral("SELECT pk FROM filename_elements WHERE style_id = '%1'").arg(builtIn))
                    .isEmpty());
    // Sequential is refused even for video, where the lookup finds no such style, so a free
    // category does not make that name available.
    EXPECT_FALSE(styles->isUniqueNameInCategoryToID("Sequential", "video", 0));
    EXPECT_FALSE(styles->isUniqueNameInCategoryToID("Keyboard", "camera", 0));
    EXPECT_TRUE(styles->isUniqueNameInCategoryToID("Dailies", "camera", 0));
}

TEST(FilenameStyles, EmptyTablesAreFilledFromTheDefaultRecords)
{
    auto styles = VellActiveRecord::makeWithDatabasePath<FilenameStyles>(freshDatabasePath());
    ASSERT_TRUE(styles->needsFullDataUpgrade());
    styles->upgradeAllData();
    styles->rebuildAllUserSorts();
    EXPECT_FALSE(styles->needsDataUpgrade());
    auto installed = VellActiveRecord::make<FilenameStyles>();
    // The dumps include the keys, so the filled tables must match the installed ones in pk and
    // style_id as well as in content.
    EXPECT_EQ(dump(*styles, "filename_styles"), dump(*installed, "filename_styles"));
    EXPECT_EQ(dump(*styles, "filename_elements"), dump(*installed, "filename_elements"));
}

TEST(FilenameStyles, ResetWithoutReadableDefaultsKeepsTheStyles)
{
    const QString resources = TestEnvironment::makeTempFolder("resources");
    // This source of defaults has a styles table without rows and no elements table, so it offers
    // nothing to copy.
    makeDatabase(resources + "/divorore_zuza.zud",
                 "CREATE TABLE filename_styles (pk integer PRIMARY KEY AUTOINCREMENT, category varchar(31), "
                 "name varchar(31), readonly boolean);");
    ResourcesFolderGuard guard(resources);
    auto styles = VellActiveRecord::makeWithDatabasePath<FilenameStyles>(freshDatabasePath());
    const qint64 style = addStyle(*styles, "camera", "Mine");
    // A style without a single element already counts as needing the full upgrade, which is what
    // makes upgradeAllData below meet the unusable defaults as well.
    ASSERT_TRUE(styles->needsFullDataUpgrade()) << "no element yet";

    // Has to exist before the reset, or the message would not be captured.
    LogCapture log;
    EXPECT_FALSE(styles->resetToDefaults());
    EXPECT_TRUE(log.contains("the styles are kept"));
    EXPECT_EQ(styles->idForNameInCategory("Mine", "camera"), style);
    styles->upgradeAllData();
    // The same key shows that the user's row survived and was not created again.
    EXPECT_EQ(styles->idForNameInCategory("Mine", "camera"), style);
}

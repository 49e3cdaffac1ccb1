/*
 * Checks how scene names are split into a root and a setup number under several input styles, and
 * how scene lists are expanded, sorted and written back as ranges. The style text decides where a
 * name is cut, so the same name can give different results under two styles. Lists hold scene
 * numbers as texts, with "0" inside the list for "CO" in the written form.
 */
#include "VellUtilsScenes.h"

#include "ScopedZoneAndLocale.h"

#include <gtest/gtest.h>

using namespace VellUtils;

TEST(Scenes, RootsAndSetupsForEachInputStyle)
{
    // A number after the style's separator gives the setup plus one, so 12/3 is setup 4. Letters
    // count like spreadsheet columns, again plus one: AZ is 26 + 26 + 1 = 53 and BA is 52 + 1 + 1
    // = 54. Three letters are too many and give 1.
    const struct {
        const char* scene;
        const char* style;
        const char* root;
        int setup;
    } rows[] = {
        {"12/3", "123/123", "12", 4},
        {"12", "123/123", "12", 1},
        {"12A/0", "123/123", "12", 1},
        {"12.3", "123.123", "12", 4},
        {"12-3", "123-123", "12", 4},
        {"12/3", "123-123", "123", 1},
        {"CO5", "123/123", "5", 1},
        {"12", "123abc", "12", 1},
        {"12A", "123ABC", "12", 2},
        {"12B", "123abc", "12", 3},
        {"12Z", "123abc", "12", 27},
        {"12aa", "123abc", "12", 28},
        {"12AZ", "123abc", "12", 53},
        {"12BA", "123abc", "12", 54},
        {"12ABC", "123abc", "12", 1},
        {"CO5", "123abc", "CO", 1},
        {"COA", "123abc", "CO", 2},
        {"B12C", "123abc", "12", 4},
        {"FT3A", "123abc", "3", 2},
        {"A12", "SitCom2", "A", 1},
        {"AB", "SitCom2", "A", 3},
        {"", "SitCom2", "", 1},
        {"AB1", "SitCom", "AB", 1},
        {"AFGB", "SitCom", "AB", 1},
        {"CO2", "SitCom", "CO", 1},
        {"XYZ", "123", "", 1},
        {"A12B", "plain", "12", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.scene) + " in " + row.style);
        EXPECT_EQ(rootForSceneWithInputStyle(QString::fromLatin1(row.scene), QString::fromLatin1(row.style)),
                  QString::fromLatin1(row.root));
        EXPECT_EQ(getSetupForSceneWithInputStyle(QString::fromLatin1(row.scene), QString::fromLatin1(row.style)), row.setup);
    }
}

TEST(Scenes, ListsReadAndWrite)
{
    // Reversed ranges are turned round, repeats and empty pieces dropped. The range 1-5000 is not
    // expanded and keeps only its ends.
    const struct {
        const char* text;
        QStringList scenes;
    } rows[] = {
        {"1-3,7,3", {"1", "2", "3", "7"}},
        {"5-1", {"1", "2", "3", "4", "5"}},
        {"1-5000", {"1", "5000"}},
        {"CO,2-3", {"0", "2", "3"}},
        {",,4--5,-", {"4", "5"}},
        {"", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(arrayForForScenesListText(QString::fromLatin1(row.text)), row.scenes);
    }

    // Order is by number, so 9 comes before 10, and two neighbours already form a range.
    const struct {
        QStringList scenes;
        const char* text;
    } writeRows[] = {
        {{"1", "2", "3", "5"}, "1-3,5"},
        {{"1", "3", "4"}, "1,3-4"},
        {{"1", "2", "4", "6"}, "1-2,4,6"},
        {{"10", "9", "2"}, "2,9-10"},
        {{"0", "1", "2"}, "CO-2"},
        {{"7"}, "7"},
        {{}, ""},
    };
    for (const auto& row : writeRows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(stringForScenesInArray(row.scenes), QString::fromLatin1(row.text));
    }
    // CO becomes 0, joins 1 to 3 as one run and is written as CO again.
    EXPECT_EQ(stringForScenesListText(QStringLiteral("7,1-3,CO")), QStringLiteral("CO-3,7"));
}

TEST(Scenes, SitCom2Lists)
{
    EXPECT_EQ(arrayForForSitCom2ScenesListText(QStringLiteral("A")), QStringList());
    // Each letter is a scene of its own, and the result is sorted.
    EXPECT_EQ(arrayForForSitCom2ScenesListText(QStringLiteral("CBA")), QStringList({"A", "B", "C"}));
    // I, O and S are left out, along with separators and repeats.
    EXPECT_EQ(stringForSitCom2ScenesListText(QStringLiteral("C, B, I, O, S, C")), QStringLiteral("BC"));
    QStringList list{"A"};
    addUniqueStrToArray(QStringLiteral("A"), list);
    addUniqueStrToArray(QStringLiteral("B"), list);
    EXPECT_EQ(list, QStringList({"A", "B"}));
}

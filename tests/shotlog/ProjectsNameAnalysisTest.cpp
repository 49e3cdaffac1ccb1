// Production names taken apart: abbreviations, episode numbers and title
// prefixes.

#include "Projects.h"
#include "ShotLogTestApp.h"

#include <gtest/gtest.h>

namespace {

// Spelled by its code point because U+00A0 looks the same as an ordinary blank in an editor, and a
// literal one could be swapped unnoticed.
const QString kNoBreak = QString(QChar(0x00A0));

} // namespace

TEST(ProductionNameAnalysis, SuggestedAbbreviations)
{
    // The rows pin down how the words are chosen. "The Office" loses its article, while "The Crown
    // Season 2" drops the number and becomes the initials TCS. "Pilot" and what follows it go,
    // unless it is the whole name. "GreysAnatomy" just fits into 12 characters; "Extraordinarily
    // Longtitle" is cut there.
    struct Case {
        // Held as UTF-8 bytes, hence the fromUtf8 calls below. The literal with the cedilla is
        // split in two because a hex escape takes in as many hex digits as follow, so the letter a
        // would otherwise become part of it.
        const char* production;
        const char* expected;
    } const cases[] = {
        {"The Office", "Office"},
        {"Grey's Anatomy", "GreysAnatomy"},
        {"Lord of the Rings", "LOTR"},
        {"The Crown Season 2", "TCS"},
        {"Breaking Bad Pilot", "BreakingBad"},
        {"Breaking Bad Pilot Reshoot", "BreakingBad"},
        {"Pilot", "Pilot"},
        {"A", "A"},
        {"Show #12", "Show"},
        {"10-11", "10-11"},
        {"1/2", "12"},
        {"The Extraordinarily Long Title", "TELT"},
        {"Extraordinarily Longtitle", "Extraordinar"},
        {"\xC3\x87" "a Va", "\xC3\x87" "aVa"},
        {"Of The And", "OTA"},
        {"Part2 Final", "PartFinal"},
        {"2024-05-01 Shoot", "Shoot"},
        {"!!!", ""},
        {"", ""},
    };
    for (const auto& row : cases) {
        // Names the row in a failure message; EXPECT lets the remaining rows run after a mismatch.
        SCOPED_TRACE(row.production);
        EXPECT_EQ(Projects::suggestedAbbrevFromProduction(QString::fromUtf8(row.production)),
                  QString::fromUtf8(row.expected));
    }
    // No-break spaces separate words like any blank.
    EXPECT_EQ(Projects::suggestedAbbrevFromProduction(QStringLiteral("Mark") + kNoBreak + QStringLiteral("Show")),
              QStringLiteral("MarkShow"));
}

TEST(ProductionNameAnalysis, SanitisedAbbreviationKeepsLettersDigitsDashesAndSpaces)
{
    // The two marks vanish without leaving a gap, so d and e end up side by side, while the dash
    // and the inner blank stay.
    EXPECT_EQ(Projects::sanitizedAbbrev(QStringLiteral("  ab-c d!?e  ")), QStringLiteral("ab-c de"));
    EXPECT_EQ(Projects::sanitizedAbbrev(QStringLiteral("ABCDEFGHIJKLMNOP")), QStringLiteral("ABCDEFGHIJKL"));
    // Cut at 12 characters, then trimmed: a blank at the cut goes.
    EXPECT_EQ(Projects::sanitizedAbbrev(QStringLiteral("ABCDEFGHIJK LM")), QStringLiteral("ABCDEFGHIJK"));
}

TEST(ProductionNameAnalysis, SignificantWordsKeepOrderAndCase)
{
    // Words without a letter (4, #2 and 1-2) drop out, and Part2 keeps its letters. "The" stays
    // here, although the suggested abbreviation of "The Office" leaves it out.
    EXPECT_EQ(Projects::significantWordsFromProduction(QStringLiteral("The Night Shift Ep 4 #2 1-2 Part2")),
              (QStringList{QStringLiteral("The"), QStringLiteral("Night"), QStringLiteral("Shift"),
                           QStringLiteral("Ep"), QStringLiteral("Part")}));
}

TEST(ProductionNameAnalysis, EpisodeNumbersAndTitlePrefixes)
{
    // The two methods need not agree. In "Show 2 Part B" the 2 is found as the episode, yet the
    // name stays whole because the digits do not end it. A name of digits alone, such as 2024, has
    // no episode and is not emptied. Removing the digits leaves a # before them in place.
    struct Case {
        const char* production;
        const char* episode;
        const char* withoutEpisode;
    } const episodes[] = {
        {"Show Ep #12", "12", "Show Ep #"},
        {"Show episode 3", "3", "Show episode"},
        {"Show 2 Part B", "2", "Show 2 Part B"},
        {"Show Episode 12", "12", "Show Episode"},
        {"2024", "", "2024"},
        {"  Show 7  ", "7", "Show"},
        {"Show", "", "Show"},
    };
    for (const auto& row : episodes) {
        SCOPED_TRACE(row.production);
        EXPECT_EQ(Projects::trailingEpisodeDigitsFromProduction(QString::fromUtf8(row.production)),
                  QString::fromUtf8(row.episode));
        EXPECT_EQ(Projects::productionNameWithoutTrailingEpisode(QString::fromUtf8(row.production)),
                  QString::fromUtf8(row.withoutEpisode));
    }

    // An episode the prefix already ends with is not added again, as in "Show 3" and "SH3". With
    // no abbreviation given one is derived from the name, so Lord of the Rings with " 2 " gives
    // "LOTR 2", the episode trimmed. "!!!" yields no abbreviation and falls back to the name.
    struct Prefix {
        const char* production;
        const char* abbrev;
        const char* episode;
        bool useAbbrev;
        const char* expected;
    } const prefixes[] = {
        {"Show", "", "3", false, "Show 3"},
        {"Show 3", "", "3", false, "Show 3"},
        {"Show", "SH3", "3", true, "SH3"},
        {"Lord of the Rings", "", " 2 ", true, "LOTR 2"},
        {"Lord of the Rings Ep 5", "", "", false, "Lord of the Rings Ep 5"},
        {"!!!", "", "", true, "!!!"},
    };
    for (const auto& row : prefixes) {
        SCOPED_TRACE(row.production);
        EXPECT_EQ(Projects::titlePrefixForProductionAbbrevEpisodeUseAbbrev(
                      QString::fromUtf8(row.production), QString::fromUtf8(row.abbrev),
                      QString::fromUtf8(row.episode), row.useAbbrev),
                  QString::fromUtf8(row.expected));
    }
}

TEST(ProductionNameAnalysis, TitlePrefixOfAStoredProject)
{
    ShotLogTestApp app;
    auto projects = VellActiveRecord::make<Projects>();
    projects->nuInstance();
    projects->setProduction(QStringLiteral("Night Shift"));
    projects->setEpisode(QStringLiteral("4"));
    projects->setProjectAbbrev(QStringLiteral("NS"));
    projects->save(); // stored as "Night Shift #4"
    const qint64 id = projects->pk();
    // The lookups below need a real row, so the test stops here if the save gave no key.
    ASSERT_GT(id, 0);

    // The abbreviation gets the episode after a blank. The full name already ends in 4, so it
    // comes back as stored.
    EXPECT_EQ(Projects::titlePrefixForProjectIDUseAbbrev(id, true), QStringLiteral("NS 4"));
    EXPECT_EQ(Projects::titlePrefixForProjectIDUseAbbrev(id, false), QStringLiteral("Night Shift #4"));
    EXPECT_EQ(Projects::titlePrefixForProjectIDUseAbbrev(id + 1, true), QString());
    EXPECT_EQ(Projects::titlePrefixForProjectIDUseAbbrev(0, true), QString());
    EXPECT_EQ(Projects::titlePrefixForProjectNamedUseAbbrev(QStringLiteral("Night Shift #4"), true),
              QStringLiteral("NS 4"));
    // A name without a project is handed back unchanged, whereas an unknown ID above gives an
    // empty text.
    EXPECT_EQ(Projects::titlePrefixForProjectNamedUseAbbrev(QStringLiteral("Elsewhere"), true),
              QStringLiteral("Elsewhere"));
    EXPECT_EQ(Projects::titlePrefixForProjectNamedUseAbbrev(QString(), true), QString());
}

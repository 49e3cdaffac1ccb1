// What each cell of the log and clip lists shows for the stored values of
// its row.

#include "MainListCells.h"

#include "AppServices.h"
#include "LocalizedStrings.h"

#include <gtest/gtest.h>

using namespace MainListCells;

namespace {

LogCellValues take()
{
    LogCellValues row;
    row.exists = row.isShot = row.hasTake = true;
    return row;
}

LogCellValues note(const char* kind, bool hasTake = true)
{
    LogCellValues row;
    row.exists = true;
    row.kind = QString::fromLatin1(kind);
    row.hasTake = hasTake;
    return row;
}

TEST(MainListCells, KindTexts)
{
    const struct {
        const char* name;
        LogCellValues row;
        QString expected;
    } rows[] = {
        {"take", take(), NSLocalizedString(QStringLiteral("Shot"))},
        {"location", note("tolvane_L"), NSLocalizedString(QStringLiteral("Location"))},
        {"people", note("tolvane_P"), NSLocalizedString(QStringLiteral("People"))},
        {"activity", note("tolvane_A"), NSLocalizedString(QStringLiteral("Activity"))},
        {"topic", note("tolvane_T"), NSLocalizedString(QStringLiteral("Topic"))},
        {"timed marker", note("tolvane_M"), NSLocalizedString(QStringLiteral("MarkerNote"))},
        {"marker", note("marker"), NSLocalizedString(QStringLiteral("MarkerNote"))},
        {"favourite or reject", note("tolvane_F"),
         NSLocalizedString(QStringLiteral("Fav")) + QLatin1Char('/') + NSLocalizedString(QStringLiteral("Reject"))},
        {"mixer", note("mixer"), NSLocalizedString(QStringLiteral("MixerNote"))},
        {"camera", note("camera"), NSLocalizedString(QStringLiteral("CameraNote"))},
        {"keywords", note("keywords"), NSLocalizedString(QStringLiteral("Keywords"))},
        {"text", note("text"), NSLocalizedString(QStringLiteral("ShotNote"))},
        {"reel", note("tolvane_R"), NSLocalizedString(QStringLiteral("ShotNote"))},
        {"voice", note("voice"), NSLocalizedString(QStringLiteral("ShotNote"))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(logKindText(row.row), row.expected);
    }
    // The tables hold texts, not keys.
    EXPECT_NE(NSLocalizedString(QStringLiteral("MixerNote")), QStringLiteral("MixerNote"));
}

TEST(MainListCells, ContentTimecodeAndRateTexts)
{
    EXPECT_EQ(loggedContentText(QStringLiteral("Boom\nin shot")), QStringLiteral("Boom in shot"));
    EXPECT_EQ(loggedContentText(QStringLiteral("\n  Pier 4 \n")), QStringLiteral("Pier 4"));
    EXPECT_EQ(loggedContentText(QStringLiteral(" \n ")), QStringLiteral("-"));
    EXPECT_EQ(loggedContentText(QString()), QStringLiteral("-"));

    const struct {
        const char* name;
        QString timecode;
        bool drop;
        QString expected;
    } timecodes[] = {
        {"colons", QStringLiteral("10:00:10:00"), false, QStringLiteral("10:00:10:00")},
        {"digits only", QStringLiteral("10001000"), false, QStringLiteral("10:00:10:00")},
        {"drop frame puts a semicolon", QStringLiteral("10:02:00:00"), true, QStringLiteral("10:02:00;00")},
        {"a note of no take reads without drop", QStringLiteral("10:02:00;00"), false, QStringLiteral("10:02:00:00")},
        {"empty", QString(), true, QStringLiteral("-")},
    };
    for (const auto& row : timecodes) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(logTimecodeText(row.timecode, row.drop), row.expected);
    }

    const struct {
        const char* name;
        QString fps;
        bool drop;
        QString expected;
    } rates[] = {
        {"25", QStringLiteral("25"), false, QStringLiteral("25")},
        {"23.976", QStringLiteral("23.976"), false, QStringLiteral("23.976")},
        {"29.97 drop", QStringLiteral("29.97"), true, QStringLiteral("29DF")},
        {"59.94 drop", QStringLiteral("59.94"), true, QStringLiteral("59DF")},
        {"0 shows as 30", QStringLiteral("0"), false, QStringLiteral("30")},
        {"no take shows 30", QString(), false, QStringLiteral("30")},
        {"a rate with a suffix reads its number", QStringLiteral("24p"), false, QStringLiteral("24")},
    };
    for (const auto& row : rates) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(logFpsText(row.fps, row.drop), row.expected);
    }
    EXPECT_EQ(clipFpsText(29.97, true), QStringLiteral("29DF"));
    EXPECT_EQ(clipFpsText(25, false), QStringLiteral("25"));
    EXPECT_EQ(clipTimecodeText(36000, 25, false), QStringLiteral("10:00:00:00"));
    EXPECT_EQ(clipTimecodeText(36000.4, 25, false), QStringLiteral("10:00:00:10"));
}

TEST(MainListCells, MatchTexts)
{
    LogCellValues matchedTake = take();
    matchedTake.matchCount = 3;
    LogCellValues timed = note("tolvane_P");
    timed.matchCount = 2;
    LogCellValues transcript = note("transcript");
    LogCellValues textOnMatchedTake = note("text");
    textOnMatchedTake.takeMatchCount = 1;
    LogCellValues textOnUnmatchedTake = note("text");
    LogCellValues textWithoutTake = note("text", false);
    textWithoutTake.takeMatchCount = 4; // no take: its count is never read

    const struct {
        const char* name;
        LogCellValues row;
        QString expected;
    } rows[] = {
        {"take", matchedTake, QStringLiteral("3")},
        {"unmatched take", take(), QStringLiteral("0")},
        {"timed note counts itself", timed, QStringLiteral("2")},
        {"transcript counts itself", transcript, QStringLiteral("0")},
        {"text note of a matched take", textOnMatchedTake, QStringLiteral("+")},
        {"text note of an unmatched take", textOnUnmatchedTake, QStringLiteral("-")},
        {"text note without a take", textWithoutTake, QStringLiteral("-")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(logMatchText(row.row), row.expected);
    }
}

TEST(MainListCells, SwatchesAndIcons)
{
    const struct {
        const char* name;
        QString color;
        std::optional<QColor> expected;
    } swatches[] = {
        {"none", QString(), std::nullopt},
        {"white shows none", QStringLiteral("FFFFFF"), std::nullopt},
        {"red", QStringLiteral("FF0000"), QColor(255, 0, 0)},
        {"three digits doubled", QStringLiteral("F00"), QColor(255, 0, 0)},
        {"with a hash", QStringLiteral("#00FF00"), QColor(0, 255, 0)},
        {"four characters", QStringLiteral("FFFF"), std::nullopt},
        {"not hexadecimal", QStringLiteral("GG0000"), std::nullopt},
    };
    for (const auto& row : swatches) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(swatchColor(row.color), row.expected);
    }

    EXPECT_EQ(clipKindIconName(1, false, false), QStringLiteral("multicam_icon"));
    EXPECT_EQ(clipKindIconName(1, true, true), QStringLiteral("multicam_icon_white"));
    EXPECT_EQ(clipKindIconName(0, true, false), QStringLiteral("audioclip_icon"));
    EXPECT_EQ(clipKindIconName(2, false, true), QStringLiteral("filmclip_icon_white"));
}

TEST(MainListCells, DatesShowARangeOnlyAcrossDays)
{
    const double morning = double(QDate(2026, 3, 14).startOfDay().toSecsSinceEpoch());
    const QString day = myApp()->stringFromDateDouble(morning);
    const QString next = myApp()->stringFromDateDouble(morning + 86400);
    ASSERT_NE(day, next);
    EXPECT_EQ(datesText(morning + 36000, morning + 36030), day);
    EXPECT_EQ(datesText(morning + 86340, morning + 86460), QStringLiteral("%1 - %2").arg(day, next));
    EXPECT_EQ(datesText(morning + 36000, 0), day);
    EXPECT_EQ(datesText(0, morning), QString());
}

} // namespace

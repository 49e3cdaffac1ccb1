/*
 * Checks the VellUtils conversions between timecode text, frame numbers and real seconds, with and
 * without drop frame. The round-trip tests pass tables of text and frame number to
 * expectRoundTrip, which goes from text to frame, to seconds and back to text, and works out the
 * expected seconds itself from an exact num/den rate. The remaining tests cover rounding, the wrap
 * at midnight, unusable input, rate names and user bits. No test leaves state behind for another,
 * so their order does not matter.
 */
#include "VellUtilsTimecode.h"

#include "ScopedZoneAndLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace VellUtils;

namespace {

// fps is the rounded rate handed to the tested functions, while nominal is how many frame numbers
// a timecode second holds. For 29.97 these are 30 numbers at 30000/1001 frames per second, so a
// timecode second lasts 1.001 real seconds.
struct RateCase {
    double fps;
    bool drop;
    qint64 nominal;
    // Real time runs at num/den frames per second.
    qint64 num;
    qint64 den;
};

const RateCase kRates[] = {
    {23.976, false, 24, 24000, 1001},
    {24, false, 24, 24, 1},
    {25, false, 25, 25, 1},
    {29.97, false, 30, 30000, 1001},
    {30, false, 30, 30, 1},
    {47.952, false, 48, 48000, 1001},
    {48, false, 48, 48, 1},
    {50, false, 50, 50, 1},
    {59.94, false, 60, 60000, 1001},
    {60, false, 60, 60, 1},
};

// The drop flag changes only the last separator, so tc(0, 1, 0, 2, true) gives 00:01:00;02. The
// fields are not checked, so a caller must avoid dropped numbers itself.
QString tc(int h, int m, int s, int f, bool drop = false)
{
    return QStringLiteral("%1:%2:%3%4%5")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'))
        .arg(drop ? QLatin1Char(';') : QLatin1Char(':'))
        .arg(f, 2, 10, QLatin1Char('0'));
}

// Frames in one timecode day: 86400 nominal seconds, less the dropped
// numbers of 1296 minutes with drop frame.
qint64 framesPerTimecodeDay(const RateCase& rate)
{
    // Two numbers go at nominal 30 and four at 60. Of the 1440 minutes in a day, every tenth keeps
    // its numbers, which leaves 1296: 2592000 - 2592 = 2589408 frames at 29.97 drop.
    const qint64 dropped = rate.drop ? rate.nominal / 15 : 0;
    return 86400 * rate.nominal - 1296 * dropped;
}

void expectRoundTrip(const RateCase& rate, const QString& text, qint64 frame)
{
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(frameNumberForTimecodeStrFPSDropFrame(text, rate.fps, rate.drop), frame);
    // The text reads to the real time of its frame at the exact rate...
    const double real = double(frame) * double(rate.den) / double(rate.num);
    // Frame 1800 at 29.97 has to read as 1800 * 1001 / 30000 = 60.06 seconds. Dividing by 29.97
    // itself gives about 60.06006 and fails the comparison.
    const double read = secondsFromStringFPSDropFrame(text, rate.fps, rate.drop);
    EXPECT_DOUBLE_EQ(read, real);
    // ...which prints as the very text, also one timecode day later.
    EXPECT_EQ(stringFromTimeWithColonsFPSDropFrame(read, true, rate.fps, rate.drop), text);
    // The day is measured in real seconds and is not 86400 at the NTSC rates: 86486.4 for 29.97
    // non-drop, 86399.9136 for drop frame. Adding a plain 86400 there would land on another frame.
    const double day = double(framesPerTimecodeDay(rate)) * double(rate.den) / double(rate.num);
    EXPECT_EQ(stringFromTimeWithColonsFPSDropFrame(real + day, true, rate.fps, rate.drop), text);
    // Re-expressed at the rate as a float column holds it (23.976 there is
    // not 23.976 here), so read and written once more: unchanged.
    EXPECT_EQ(timecodeStrForStrOldFPSOldDropNewFPSNewDrop(text, rate.fps, rate.drop,
                                                          double(float(rate.fps)), rate.drop), text);
}

} // namespace

// Without skipped numbers a frame is whole seconds times nominal plus the frame field. The rows
// sit on both sides of the minute and ten-minute edges and on the last frame of the day, where a
// wrong carry would show.
TEST(Timecode, NonDropRoundTripsAtEveryRate)
{
    for (const RateCase& rate : kRates) {
        SCOPED_TRACE(rate.fps);
        const int n = int(rate.nominal);
        const struct {
            QString text;
            qint64 frame;
        } rows[] = {
            {tc(0, 0, 0, 0), 0},
            {tc(0, 0, 0, 1), 1},
            {tc(0, 0, 59, n - 1), 60 * n - 1},
            {tc(0, 1, 0, 0), 60 * n},
            {tc(0, 9, 59, n - 1), 600 * n - 1},
            {tc(0, 10, 0, 0), 600 * n},
            {tc(1, 0, 0, 0), 3600 * n},
            {tc(10, 0, 0, 0), 36000LL * n},
            {tc(10, 0, 0, 1), 36000LL * n + 1},
            {tc(10, 0, 0, n - 1), 36000LL * n + n - 1},
            {tc(12, 34, 56, n / 2), (12 * 3600 + 34 * 60 + 56) * qint64(n) + n / 2},
            {tc(23, 58, 33, 0), (23 * 3600 + 58 * 60 + 33) * qint64(n)},
            {tc(23, 59, 0, 0), (23 * 3600 + 59 * 60) * qint64(n)},
            {tc(23, 59, 59, n - 1), 86400LL * n - 1},
        };
        for (const auto& row : rows)
            expectRoundTrip(rate, row.text, row.frame);
    }
}

// At 29.97 the numbers 00 and 01 are skipped at the start of each minute except every tenth. So
// 00:01:00;02 is 1802 - 2 = 1800, directly after 00:00:59;29, and 00:10:00;00 has nine skips
// behind it: 18000 - 18 = 17982. At 59.94 four numbers go, so 00:01:00;04 is 3604 - 4 = 3600.
TEST(Timecode, DropFrameRoundTripsAtTheMinuteAndTenMinuteBoundaries)
{
    const RateCase df2997{29.97, true, 30, 30000, 1001};
    const RateCase df5994{59.94, true, 60, 60000, 1001};
    const struct {
        RateCase rate;
        QString text;
        qint64 frame;
    } rows[] = {
        {df2997, tc(0, 0, 0, 0, true), 0},
        {df2997, tc(0, 0, 59, 29, true), 1799},
        {df2997, tc(0, 1, 0, 2, true), 1800},
        {df2997, tc(0, 9, 59, 29, true), 17981},
        {df2997, tc(0, 10, 0, 0, true), 17982},
        {df2997, tc(0, 10, 0, 1, true), 17983},
        {df2997, tc(0, 10, 59, 29, true), 19781},
        {df2997, tc(0, 11, 0, 2, true), 19782},
        {df2997, tc(1, 0, 0, 0, true), 107892},
        {df2997, tc(10, 0, 0, 0, true), 1078920},
        {df2997, tc(10, 0, 0, 2, true), 1078922},
        {df2997, tc(10, 1, 0, 2, true), 1080720},
        {df2997, tc(23, 58, 59, 29, true), 2587609},
        {df2997, tc(23, 59, 0, 2, true), 2587610},
        {df2997, tc(23, 59, 59, 29, true), 2589407},
        {df5994, tc(0, 0, 59, 59, true), 3599},
        {df5994, tc(0, 1, 0, 4, true), 3600},
        {df5994, tc(0, 10, 0, 0, true), 35964},
        {df5994, tc(1, 0, 0, 0, true), 215784},
        {df5994, tc(10, 0, 0, 2, true), 2157842},
        {df5994, tc(23, 59, 0, 4, true), 5175220},
        {df5994, tc(23, 59, 59, 59, true), 5178815},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rate.fps);
        expectRoundTrip(row.rate, row.text, row.frame);
    }
    // The full day wraps to the start, and 00/01 of a dropped minute never show.
    EXPECT_EQ(dropframeStringFromTimeForRateWithColons(2589408.0 * 1001 / 30000, 29.97, true), tc(0, 0, 0, 0, true));
    EXPECT_EQ(frameNumberForDropFrameStrForRate(QStringLiteral("00:10:00;00"), 29.97), 17982);
}

// The rows expect seconds to be rounded to the nearest frame before they are split into fields, so
// that a rounded-up frame carries: 0.98 s is 24.5 frames at 25, becomes 25 and prints as
// 00:00:01:00.
TEST(Timecode, SecondsToTextRulesAndSeparators)
{
    // 3603.6 * 30000 / 1001 is 108000, a non-drop hour, while 3600 s gives about 107892.1, the
    // drop frame hour. -1.001 s is -30 frames, counted back from 2592000 to 23:59:59:00.
    const struct {
        const char* name;
        double seconds;
        bool colons;
        double fps;
        bool drop;
        const char* expected;
    } rows[] = {
        {"29.97 non-drop hour", 3603.6, true, 29.97, false, "01:00:00:00"},
        {"29.97 drop hour", 3600.0, true, 29.97, true, "01:00:00;00"},
        {"whole day wraps to zero", 86400, true, 25, false, "00:00:00:00"},
        {"half frame past midnight rounds up", 86400.5, true, 25, false, "00:00:00:13"},
        {"the last half frame of a second is the next second", 0.98, true, 25, false, "00:00:01:00"},
        {"and the last of the day the next day's start", 86399.99, true, 25, false, "00:00:00:00"},
        {"the frame before it stays", 0.97, true, 25, false, "00:00:00:24"},
        {"a rounding error short of a second", 60.06, true, 29.97, false, "00:01:00:00"},
        {"a non-drop NTSC day is 86486.4 real seconds", 86486.4 + 60.06, true, 29.97, false, "00:01:00:00"},
        {"before midnight counts from the day's end", -1.001, true, 29.97, false, "23:59:59:00"},
        {"drop frame wraps by its own day", 86399.9136 + 1.001, true, 29.97, true, "00:00:01;00"},
        {"compact form", 3723.5, false, 25, false, "01020313"},
        {"compact drop form", 3600.0, false, 29.97, true, "01000000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stringFromTimeWithColonsFPSDropFrame(row.seconds, row.colons, row.fps, row.drop),
                  QString::fromLatin1(row.expected));
    }
}

TEST(Timecode, UnusableRatesAndSecondsGiveZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 1e300 is in the list because it is finite and positive, yet a frame count made from it fits
    // no integer, and such a conversion is undefined in C++.
    for (double fps : {0.0, -25.0, nan, inf, 1e300}) {
        SCOPED_TRACE(fps);
        EXPECT_EQ(stringFromTimeWithColonsFPSDropFrame(10, true, fps, false), QStringLiteral("00:00:00:00"));
        EXPECT_EQ(stringFromTimeWithColonsFPSDropFrame(10, true, fps, true), QStringLiteral("00:00:00;00"));
        EXPECT_EQ(dropframeStringFromTimeForRateWithColons(10, fps, false), QStringLiteral("00000000"));
        EXPECT_EQ(frameNumberForTimecodeStrFPSDropFrame(QStringLiteral("01:00:00:00"), fps, false), 0);
        EXPECT_EQ(secondsFromStringFPSDropFrame(QStringLiteral("01:00:00:00"), fps, false), 0);
    }
    for (double seconds : {nan, inf, -inf}) {
        EXPECT_EQ(stringFromTimeWithColonsFPSDropFrame(seconds, true, 25, false), QStringLiteral("00:00:00:00"));
        EXPECT_EQ(stringFromTimeWithColonsFPSDropFrame(seconds, true, 29.97, true), QStringLiteral("00:00:00;00"));
    }
    // For a huge but finite time only the shape is fixed, the 11 characters of four two-digit
    // fields and three separators. Which frame it lands on is left open.
    EXPECT_EQ(stringFromTimeWithColonsFPSDropFrame(1e300, true, 25, false).size(), 11);
    // A text that is not eight digits counts nothing.
    EXPECT_EQ(frameNumberForTimecodeStrFPSDropFrame(QStringLiteral("1:00:00:00"), 25, false), 0);
    EXPECT_EQ(secondsFromStringFPSDropFrame(QStringLiteral("1:00:00:00"), 25, false), 0);
}

// Normalising keeps the first eight digits, fills up with zeros on the right and sets the
// separators anew. So 1234 becomes hours and minutes, not seconds and frames, and a fifth field is
// cut off.
TEST(Timecode, NormalisesTextAndReexpressesAtAnotherRate)
{
    EXPECT_EQ(stringFromTimecodeStringWithColonsDropFrame(QStringLiteral("1234"), true, false), QStringLiteral("12:34:00:00"));
    EXPECT_EQ(stringFromTimecodeStringWithColonsDropFrame(QStringLiteral("1234"), true, true), QStringLiteral("12:34:00;00"));
    EXPECT_EQ(stringFromTimecodeStringWithColonsDropFrame(QString(), true, false), QStringLiteral("00:00:00:00"));
    EXPECT_EQ(stringFromTimecodeStringWithColonsDropFrame(QStringLiteral("01:02:03;04:99"), false, false), QStringLiteral("01020304"));

    // Unchanged rate and flag: the very text, normalised or not.
    EXPECT_EQ(timecodeStrForStrOldFPSOldDropNewFPSNewDrop(QStringLiteral("1:2"), 25, false, 25, false), QStringLiteral("1:2"));
    EXPECT_EQ(timecodeStrForStrOldFPSOldDropNewFPSNewDrop(QStringLiteral("01:00:00;00"), 29.97, true, 25, false),
              QStringLiteral("01:00:00:00"));
    EXPECT_EQ(timecodeStrForStrOldFPSOldDropNewFPSNewDrop(QStringLiteral("00:00:01:00"), 25, false, 50, false),
              QStringLiteral("00:00:01:00"));

    // An out before the in belongs to the next day: one second up to midnight and one after it
    // make 2.0.
    EXPECT_DOUBLE_EQ(durationForInStrOutStrFPSDropFrame(QStringLiteral("23:59:59:00"), QStringLiteral("00:00:01:00"), 25, false), 2.0);
    EXPECT_EQ(durationForInStrOutStrFPSDropFrame(QString(), QStringLiteral("00:00:01:00"), 25, false), 0);
    // Of these three cases only non-drop 29.97 is stretched, by 1001/1000, so 100 counted seconds
    // last 100.1 real ones.
    EXPECT_DOUBLE_EQ(adjustedSecondsForFPSDropFrame(100, 29.97, false), 100.1);
    EXPECT_DOUBLE_EQ(adjustedSecondsForFPSDropFrame(100, 29.97, true), 100);
    EXPECT_DOUBLE_EQ(adjustedSecondsForFPSDropFrame(100, 25, false), 100);
}

// The out frame itself is not counted, so 00:00:10:00 to 00:00:12:05 at 25 is 2 * 25 + 5 = 55. An
// out before the in gains one timecode day.
TEST(Timecode, FrameCountsIncludingTheWrapPastMidnight)
{
    // From 00:00:59;00 to 00:01:00;02 the labels lie 32 apart, but two of them are skipped, which
    // leaves 30 frames. In the last row the out is empty and the result is the in's own number,
    // 36000 * 60 = 2160000.
    const struct {
        const char* rate;
        bool drop;
        const char* in;
        const char* out;
        qint64 frames;
    } rows[] = {
        {"25", false, "00:00:10:00", "00:00:12:05", 55},
        {"25", false, "23:59:59:00", "00:00:01:00", 50},
        {"2398", false, "23:59:59:00", "00:00:01:00", 48},
        {"23.976", false, "01:00:00:00", "01:00:01:00", 24},
        {"30DF", true, "23:59:59;00", "00:00:01;00", 60},
        {"2997", true, "00:00:59;00", "00:01:00;02", 30},
        {"2997", true, "23:59:59;00", "00:00:01;00", 60},
        {"5994", true, "23:59:59;00", "00:00:01;00", 120},
        {"60", false, "10:00:00:00", "", 2160000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.rate) + " " + row.in + " " + row.out);
        EXPECT_EQ(countFramesForRateStrDropFrameFromInStrToOutStr(QString::fromLatin1(row.rate), row.drop,
                                                                  QString::fromLatin1(row.in), QString::fromLatin1(row.out)),
                  row.frames);
    }
    // A day at 25 has 2160000 frames, so 100 to 50 is 2160000 - 100 + 50. An end of 0 is not
    // wrapped and gives the start number back.
    EXPECT_EQ(countFramesForRateStrFromStartFramesToEndFrames(QStringLiteral("25"), 100, 50), 2159950);
    EXPECT_EQ(countFramesForRateStrFromStartFramesToEndFrames(QStringLiteral("25"), 100, 0), 100);

    // The writer's chain: drop frame only for the 29.97 and 59.94 families.
    EXPECT_EQ(countFramesForRateStrDropFrameFromInStr(QStringLiteral("2997"), true, QStringLiteral("00:10:00;00")), 17982);
    EXPECT_EQ(countFramesForRateStrDropFrameFromInStr(QStringLiteral("30DF"), true, QStringLiteral("00:10:00;00")), 18000);
    EXPECT_EQ(countFramesForRateStrDropFrameFromInStr(QStringLiteral("25"), false, QStringLiteral("00:00:01")), 0);
    EXPECT_EQ(countFramesForRateStrDropFrameFromInStr(QStringLiteral("25"), false, QString()), 0);
    // The drop flag is false, yet the expected value is 107892, which equals 3600 * 29.97, and not
    // the 108000 of a plain non-drop count.
    EXPECT_EQ(countPreludeFramesForRateStrDropFrameFromInStr(QStringLiteral("29.97"), false, QStringLiteral("01:00:00:00")), 107892);
    EXPECT_EQ(countPreludeFramesForRateStrDropFrameFromInStr(QStringLiteral("25"), false, QStringLiteral("01:00:00:00")), 90000);
}

TEST(Timecode, RateTextsAndNamesInBothDirections)
{
    const struct {
        double fps;
        bool drop;
        const char* text;
        const char* fcpx;
        double readBack;
        double nominal;
    } rows[] = {
        {23.976, false, "23.976", "2398", 23.976, 24},
        {24, false, "24", "24", 24, 24},
        {25, false, "25", "25", 25, 25},
        {29.97, false, "29.97", "2997", 29.97, 30},
        {29.97, true, "29DF", "2997", 29.97, 30},
        {30, false, "30", "30", 30, 30},
        {30, true, "30DF", "30DF", 30, 30},
        {47.952, false, "47.952", "47.952", 47.952, 48},
        {48, false, "48", "48", 48, 48},
        {50, false, "50", "50", 50, 50},
        {59.94, false, "59.94", "5994", 59.94, 60},
        {59.94, true, "59DF", "59DF", 59.94, 60},
        {60, false, "60", "60", 60, 60},
        {12.5, false, "12.50", "12.50", 12.5, 13},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const QString text = stringForFPSDropFrame(row.fps, row.drop);
        EXPECT_EQ(text, QString::fromLatin1(row.text));
        EXPECT_EQ(fcpxStringForFPSDropFrame(row.fps, row.drop), QString::fromLatin1(row.fcpx));
        EXPECT_DOUBLE_EQ(fpsForRateString(text), row.readBack);
        EXPECT_DOUBLE_EQ(fcpxFrameRateForFrameRateDouble(row.fps), row.nominal);
    }
    EXPECT_EQ(stringForFPS(29.97), QStringLiteral("29.97"));
    for (const char* name : {"2398", "2997", "5994"})
        EXPECT_DOUBLE_EQ(fpsForRateString(QString::fromLatin1(name)), fpsForRateString(QString::fromLatin1(name).left(2) + QStringLiteral(".9")));
    EXPECT_DOUBLE_EQ(fpsForRateString(QString()), 0);
    // Rates given a hundredfold are scaled down before rounding: 5994 is 59.94 and so 60.
    EXPECT_DOUBLE_EQ(fcpxFrameRateForFrameRateDouble(2500), 25);
    EXPECT_DOUBLE_EQ(fcpxFrameRateForFrameRateDouble(5994), 60);
}

// Cleaning removes separators, turns the letter O into a zero and answers resetStr with eight
// zeros. Formatting cleans too and then joins pairs with dashes, but ABC, too short for four
// pairs, comes back as it went in.
TEST(Timecode, UserBits)
{
    EXPECT_EQ(cleanedUserBitsString(QStringLiteral("resetStr")), QStringLiteral("00000000"));
    EXPECT_EQ(cleanedUserBitsString(QStringLiteral("1O-2_3:4;5")), QStringLiteral("102345"));
    EXPECT_EQ(formattedUserBitsString(QStringLiteral("AB:CD;EF-O1")), QStringLiteral("AB-CD-EF-01"));
    EXPECT_EQ(formattedUserBitsString(QStringLiteral("ABC")), QStringLiteral("ABC"));
}

#include "FCPXMLParser.h"
#include "FCPXMLTime.h"
#include "FCPXMLWriter.h"
#include "FinalCutFormats.h"
#include "VellUtilsTimecode.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

TEST(FCPXMLWriterTimes, WritesSecondsOfTheDayOnWholeFrames)
{
    struct Row {
        const char* name;
        double seconds;
        double fps;
        bool dropFrame;
        qint64 frames;
        const char* text;
    };
    const Row rows[] = {
        {"one hour at 25", 3600.0, 25, false, 90000, "90000000/25000s"},
        {"beyond one day wraps", 86400.0 + 3600.0, 25, false, 90000, "90000000/25000s"},
        {"29.97 non-drop hour", 3603.6, 29.97, false, 108000, "108108000/30000s"},
        {"29.97 drop-frame hour", 3600.0, 29.97, true, 107892, "107999892/30000s"},
        {"59.94 drop-frame hour", 3600.0, 59.94, true, 215784, "215999784/60000s"},
        {"23.976", 1.001, 23.976, false, 24, "24024/24000s"},
        {"zero", 0.0, 24, false, 0, "0/24000s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FCPXMLWriter::framesForSecondsFPSDropFrame(row.seconds, row.fps, row.dropFrame), row.frames);
        EXPECT_EQ(FCPXMLWriter::fcpxStringForSecondsFPSDropFrame(row.seconds, row.fps, row.dropFrame),
                  QString::fromLatin1(row.text));
    }
}

// A time read from a document and written back at the clip's rate gives the
// very text it came from, for every rate the system names.
TEST(FCPXMLWriterTimes, TimesReadAndWrittenAgainKeepTheirFrame)
{
    struct Row {
        double fps;
        bool dropFrame;
        const char* rateName;
    };
    const Row rows[] = {
        {23.976, false, "2398"}, {24, false, "24"},    {25, false, "25"},    {29.97, false, "2997"},
        {29.97, true, "2997"},   {30, false, "30"},    {50, false, "50"},    {59.94, false, "5994"},
        {59.94, true, "59DF"},   {59.98, false, "59.98"}, {60, false, "60"}, {30, true, "30DF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rateName);
        const QString rateName = QString::fromLatin1(row.rateName);
        const FCPXMLTime frame = FinalCutFormats::frameTimeBaseForRateStr(rateName).duration();
        for (const qint64 frames : {qint64(0), qint64(1), qint64(29), qint64(1799), qint64(107700), qint64(2000000)}) {
            SCOPED_TRACE(frames);
            const QString text = FinalCutFormats::durationStrForFrameCountFPS(double(frames), rateName);
            const double seconds = FCPXMLParser::secondsForFcpXmlTimeStr(text);
            const QString written = FCPXMLWriter::fcpxStringForSecondsFPSDropFrame(seconds, row.fps, row.dropFrame);
            const auto parsed = FCPXMLTime::parse(written);
            ASSERT_TRUE(parsed.has_value());
            const auto framesWritten = parsed->dividedBy(frame);
            ASSERT_TRUE(framesWritten.has_value());
            EXPECT_EQ(framesWritten->denominator(), 1) << "not on a whole frame";
            // 30 fps drop frame counts real seconds at 30 while its frame
            // lasts 1001/30000 s, so only its frames are whole.
            if (rateName != QLatin1String("30DF")) {
                EXPECT_EQ(written, text);
            }
        }
    }
}

// Frames counted from seconds are exactly those of the timecode text the
// seconds print as, read back at the rate's name: every rate the writer
// meets, both counts, awkward seconds and a dense sweep of each day.
TEST(FCPXMLWriterTimes, FramesFromSecondsEqualTheirTimecodeTextsCount)
{
    const auto throughText = [](double seconds, double fps, bool dropFrame) {
        const QString timecode = VellUtils::stringFromTimeWithColonsFPSDropFrame(seconds, true, fps, dropFrame);
        return VellUtils::countFramesForRateStrDropFrameFromInStr(VellUtils::fcpxStringForFPSDropFrame(fps, dropFrame),
                                                                  dropFrame, timecode);
    };
    struct Rate {
        double fps;
        bool dropFrame;
    };
    const Rate rates[] = {
        {23.976, false}, {24000.0 / 1001.0, false}, {24, false}, {25, false}, {25, true}, {29.97, false},
        {29.97, true}, {30000.0 / 1001.0, true}, {30, false}, {30, true}, {47.96, false}, {48, false},
        {50, false}, {59.94, false}, {59.94, true}, {60, false}, {60, true}, {12.5, false}, {29.995, true},
        {59.98, false}, {120, false}, {0.6, true}, {0, false}, {-25, false},
    };
    const double day = 86400.0;
    const double awkward[] = {
        0, -0.0, 1e-9, -1e-9, 0.5 / 25, 1.001, 59.94, 60.06, 599.4, 600.6, 3599.9999, 3603.6, 43200.5,
        day - 1e-6, day, day + 1e-6, day * 1.001, day * 1.001 - 0.01, -1, -day - 0.5, 1e15, -1e15, 1e300,
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::denorm_min(),
    };
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> anyMoment(-day, 2 * day);
    for (const Rate& rate : rates) {
        SCOPED_TRACE(testing::Message() << rate.fps << (rate.dropFrame ? " DF" : " NDF"));
        std::vector<double> seconds(std::begin(awkward), std::end(awkward));
        // Either side of frame edges and half frames, across the day.
        const double frame = rate.fps > 0 ? 1.0 / rate.fps : 1.0;
        for (double at = 0; at < day * 1.002; at += 4999.7 * frame) {
            for (const double nudge : {-1e-9, 0.0, 1e-9, frame / 2, frame / 2 + 1e-7})
                seconds.push_back(at + nudge);
        }
        for (int i = 0; i < 2000; ++i)
            seconds.push_back(anyMoment(random));
        for (const double value : seconds) {
            ASSERT_EQ(FCPXMLWriter::framesForSecondsFPSDropFrame(value, rate.fps, rate.dropFrame),
                      throughText(value, rate.fps, rate.dropFrame))
                << "at " << qPrintable(QString::number(value, 'g', 17)) << " s";
        }
    }
}

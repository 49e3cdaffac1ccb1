#include "FCPXMLParser.h"
#include "FCPXMLTime.h"
#include "FCPXMLWriter.h"
#include "FinalCutFormats.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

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

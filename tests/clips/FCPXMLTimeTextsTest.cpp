#include "FCPXMLParser.h"
#include "FCPXMLTime.h"
#include "FCPXMLWriter.h"
#include "FinalCutFormats.h"
#include "TestEnvironment.h"
#include "VellUtilsDates.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QXmlStreamReader>

#include "TestPrinters.h"

#include <gtest/gtest.h>

TEST(FCPXMLParserTimes, ReadsTimeTextsAsSeconds)
{
    struct Row {
        const char* text;
        double seconds;
    };
    const Row rows[] = {
        {"3600s", 3600.005},
        {"1001/30000s", 1001.0 / 30000.0},
        {"1s", 1.0},
        {"0s", 0.0},
        {"1.5s", 1.505},
        {"107807700/30000s", 107807700.0 / 30000.0 + 0.005},
        {"5184000000/60000s", 86400.005}, // beyond 32 bits
        {"1/2/3s", 0.0},
        {"", 0.0},
        {"abc", 0.0},
        // A zero or negative denominator has no value: read as nothing.
        {"5/0s", 0.0},
        {"5/-2s", 0.0},
        {"5/xs", 0.0},
        // Every "s" goes, wherever it stands.
        {"5s/2s", 2.505},
        {"s5/2", 2.505},
        {"5/2ss", 2.505},
        {"1/2s/3", 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_DOUBLE_EQ(FCPXMLParser::secondsForFcpXmlTimeStr(QString::fromLatin1(row.text)), row.seconds);
    }
}

// A time text read from its UTF-8 is the very same double as read from its
// text, both where the bytes are read directly and where they are not.
TEST(FCPXMLParserTimes, ReadsTimeUtf8ExactlyAsTheText)
{
    const char* const texts[] = {
        "3600s", "1001/30000s", "1s", "0s", "0/5s", "7/3", "100/2500s", "72001000/2500s", "1.5s", "1/2/3s", "", "s",
        "/5s", "5/s", "5/0s", "5/-2s", "+5/2s", " 5/2s", "5s/2s", "5/2ss", "007/0003s",
        "999999999999999999/7s",    // 18 digits, the most read directly
        "9999999999999999999/7s",   // 19 digits, beyond 64 bits
        "123456789012345678/999999999999999999s",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FCPXMLParser::secondsForFcpXmlTimeUtf8(QByteArrayView(text)),
                  FCPXMLParser::secondsForFcpXmlTimeStr(QString::fromLatin1(text)));
    }
}

// The direct reading of the editing application's modification dates gives
// the moment the general date reading gives; every other text is left to it.
TEST(FCPXMLParserTimes, ReadsPlainModDatesAsTheGeneralDateReadingDoes)
{
    struct Row {
        const char* text;
        bool direct;
    };
    const Row rows[] = {
        {"2025-01-06 19:00:00 +0000", true},
        {"2024-05-17 18:17:39 +0800", true},
        {"2024-03-31 02:30:00 -0530", true},
        {"2024-02-29 23:59:59 +1400", true},
        {"1969-12-31 23:59:59 -1200", true},
        {"1970-01-01 00:00:00 +0000", true},
        {"0001-01-01 00:00:00 +0000", true},
        {"9999-12-31 23:59:59 -0000", true},
        // Left to the general reading.
        {"2023-02-29 10:00:00 +0000", false}, // no such day
        {"2024-05-17 18:17:60 +0000", false}, // a leap second
        {"2024-05-17 24:00:00 +0000", false},
        {"2024-05-17 18:17:39 +1500", false},
        {"2024-05-17 18:17:39 +0060", false},
        {"0000-01-01 00:00:00 +0000", false},
        {"2024-05-17 18:17:39", false},
        {"2024-05-17T18:17:39 +0800", false},
        {"2024-05-17 6:17:39 PM +0800", false},
        {"2024-05-17 18:17:39 +08:00", false},
        {" 2024-05-17 18:17:39 +0800", false},
        {"2024-05-17 18:17:39 +0800 ", false},
        {"2024-05-17 18:17:39 *0800", false},
        {"２０２４-05-17 18:17:39 +0800", false},
        {"", false},
    };
    for (const Row& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        SCOPED_TRACE(row.text);
        const std::optional<double> direct = FCPXMLParser::secondsForPlainModDate(text);
        ASSERT_EQ(direct.has_value(), row.direct);
        if (!direct)
            continue;
        const QDateTime general = VellUtils::dateForUnformattedString(text);
        ASSERT_TRUE(general.isValid());
        EXPECT_EQ(*direct, double(general.toMSecsSinceEpoch()) / 1000.0);
    }
}

TEST(FCPXMLParserTimes, ReadsFrameDurationsAsRates)
{
    struct Row {
        const char* text;
        double fps;
    };
    const Row rows[] = {
        {"1001/24000s", 23.976},
        {"15015/360000s", 23.976},
        {"1001/30000s", 29.97},
        {"1001/60000s", 59.98},
        {"100/2500s", 25.0},
        {"1/25s", 25.0},
        {"200/5000s", 25.0},
        {"1/24s", 24.0},
        {"100/3000s", 30.0},
        {"1001/48000s", 48000.0 / 1001.0},
        {"1/120s", 120.0},
        {"24s", 30.0},
        {"0/24s", 30.0},
        {"24/0s", 30.0},
        {"-1/24s", 30.0},
        {"", 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_DOUBLE_EQ(FCPXMLParser::fpsForFrameDurationStr(QString::fromLatin1(row.text)), row.fps);
    }
}

// Every frame duration that real exported documents carry reads as its
// rate, whichever fraction it is written as.
TEST(FCPXMLParserTimes, ReadsEveryFrameDurationOfTheSampleDocuments)
{
    const QString samples = TestEnvironment::fcpxmlSamplesFolder();

    // Rates by the exact length of one frame.
    const QMap<QString, double> rateForFrame = {
        {QStringLiteral("1001/24000s"), 23.976},
        {QStringLiteral("1/24s"), 24.0},
        {QStringLiteral("1/25s"), 25.0},
        {QStringLiteral("1001/30000s"), 29.97},
        {QStringLiteral("1/30s"), 30.0},
        {QStringLiteral("1/50s"), 50.0},
        {QStringLiteral("1001/60000s"), 59.98},
        {QStringLiteral("1/60s"), 60.0},
    };

    QMap<QString, QStringList> textsForFrame;
    int documents = 0;
    QDirIterator it(samples, {QStringLiteral("*.fcpxml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++documents;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString text = xml.attributes().value(QLatin1String("frameDuration")).toString();
            if (text.isEmpty())
                continue;
            SCOPED_TRACE((path + QLatin1Char(' ') + text).toStdString());
            const auto frame = FCPXMLTime::parse(text);
            ASSERT_TRUE(frame.has_value());
            ASSERT_TRUE(rateForFrame.contains(frame->toString())) << "unexpected frame " << frame->toString().toStdString();
            EXPECT_DOUBLE_EQ(FCPXMLParser::fpsForFrameDurationStr(text), rateForFrame.value(frame->toString()));
            textsForFrame[frame->toString()].append(text);
        }
        EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    }
    EXPECT_GT(documents, 0);
    // The samples write 23.976 and 25 in more than one way.
    EXPECT_GT(textsForFrame.value(QStringLiteral("1001/24000s")).size(), 1);
    EXPECT_TRUE(textsForFrame.value(QStringLiteral("1001/24000s")).contains(QStringLiteral("15015/360000s")));
    EXPECT_TRUE(textsForFrame.value(QStringLiteral("1/25s")).contains(QStringLiteral("200/5000s")));
}

TEST(FinalCutFormats, WritesFrameCountsOnTheRatesTimeBase)
{
    struct Row {
        double frames;
        const char* rate;
        const char* text;
    };
    const Row rows[] = {
        {48, "2398", "48048/24000s"},
        {48, "23.976", "48048/24000s"},
        {48, "24", "48000/24000s"},
        {48, "25", "48000/25000s"},
        {48, "2997", "48048/30000s"},
        {48, "29DF", "48048/30000s"},
        {48, "30DF", "48048/30000s"},
        {48, "30", "48000/30000s"},
        {48, "50", "48000/50000s"},
        {48, "5994", "48048/60000s"},
        {48, "59DF", "48048/60000s"},
        {48, "59.98", "48048/60000s"},
        {48, "60", "48000/60000s"},
        // A fraction of a frame is rounded to a whole tick.
        {1.25, "2398", "1251/24000s"},
        {0, "25", "0/25000s"},
        // Rates the document declares as 1001/48000s, 1/100s and 1/120s.
        {48, "47.952", "48048/48000s"},
        {48, "100", "48000/100000s"},
        {48, "120", "48000/120000s"},
        // A day at 59.94 drop frame: beyond 32 bits.
        {5178816, "59DF", "5183994816/60000s"},
        // No usable rate: 30 frames per second rather than a zero denominator.
        {48, "", "48000/30000s"},
        {48, "0", "48000/30000s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.rate) + " " + std::to_string(row.frames));
        EXPECT_EQ(FinalCutFormats::durationStrForFrameCountFPS(row.frames, QString::fromLatin1(row.rate)),
                  QString::fromLatin1(row.text));
    }
}

// Every rate name writes whole frames that read back as the same time, and
// one frame reads back as the rate it was written for.
TEST(FinalCutFormats, TimeTextsRoundTripForEveryRateName)
{
    struct Row {
        const char* rate;
        double fps;
    };
    const Row rows[] = {
        {"2398", 23.976}, {"24", 24}, {"25", 25}, {"2997", 29.97}, {"29DF", 29.97}, {"30", 30},
        {"30DF", 29.97},  {"50", 50}, {"5994", 59.98}, {"59DF", 59.98}, {"60", 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rate);
        const QString rate = QString::fromLatin1(row.rate);
        const FCPXMLTime frame = FinalCutFormats::frameTimeBaseForRateStr(rate).duration();
        EXPECT_DOUBLE_EQ(FCPXMLParser::fpsForFrameDurationStr(FinalCutFormats::durationStrForFrameCountFPS(1, rate)), row.fps);
        for (const qint64 frames : {qint64(0), qint64(1), qint64(107700), qint64(86399) * 60}) {
            SCOPED_TRACE(frames);
            const QString text = FinalCutFormats::durationStrForFrameCountFPS(double(frames), rate);
            const auto parsed = FCPXMLTime::parse(text);
            ASSERT_TRUE(parsed.has_value());
            EXPECT_EQ(*parsed, frame.multipliedBy(frames).value());
            EXPECT_EQ(parsed->dividedBy(frame), FCPXMLTime::fromSeconds(frames));
            EXPECT_DOUBLE_EQ(FCPXMLWriter::secondsFromFcpxTimeStr(text), frame.multipliedBy(frames)->seconds());
            EXPECT_EQ(FCPXMLWriter::denomenatorFromFcpxTimeStr(text), FinalCutFormats::frameTimeBaseForRateStr(rate).denominator);
        }
    }
}

TEST(FinalCutFormats, WritesOnTheAudioTimeBaseWithASampleRate)
{
    EXPECT_EQ(FinalCutFormats::durationStrForFrameCountFPSSoundRate(48, QStringLiteral("25"), QStringLiteral("48000")),
              QStringLiteral("92160/48000s"));
    EXPECT_EQ(FinalCutFormats::durationStrForFrameCountFPSSoundRate(1, QStringLiteral("2997"), QStringLiteral("48 khz")),
              QStringLiteral("1601/48000s"));
}

TEST(FinalCutFormats, SmallFormatHelpers)
{
    using namespace FinalCutFormats;
    EXPECT_EQ(mediaFilenameForFilenameSuffix(QString(), QStringLiteral("mov")), QString());
    EXPECT_EQ(mediaFilenameForFilenameSuffix(QStringLiteral("A001.mxf"), QStringLiteral("mov")), QStringLiteral("A001.mxf"));
    EXPECT_EQ(mediaFilenameForFilenameSuffix(QStringLiteral("A001"), QStringLiteral("mov")), QStringLiteral("A001.mov"));

    EXPECT_EQ(frameCountForDurationStr(QStringLiteral("0s")), 0);
    EXPECT_EQ(frameCountForDurationStr(QStringLiteral("48048/24000s")), 2);
    EXPECT_EQ(frameCountForDurationStr(QStringLiteral("5s")), 0);
    EXPECT_EQ(frameCountForDurationStr(QStringLiteral("5/0s")), 0);

    EXPECT_EQ(fpsForCorvantideFPS(QStringLiteral("23.976")), QStringLiteral("2398"));
    EXPECT_EQ(fpsForCorvantideFPS(QStringLiteral("29DF")), QStringLiteral("2997"));
    EXPECT_EQ(fpsForCorvantideFPS(QStringLiteral("59.94")), QStringLiteral("5994"));
    EXPECT_EQ(fpsForCorvantideFPS(QStringLiteral("25")), QStringLiteral("25"));

    EXPECT_EQ(widthForResolution(QStringLiteral("1920x1080")), 1920);
    EXPECT_EQ(widthForResolution(QStringLiteral("1920")), 0);
    EXPECT_EQ(heightForResolution(QStringLiteral("1920x1080i")), 1080);
    EXPECT_EQ(heightForResolution(QStringLiteral("3840x2160p")), 2160);
    EXPECT_EQ(heightForResolution(QString()), 0);
}

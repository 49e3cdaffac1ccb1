/*
 * Table-driven checks of the text and format conversions that go into written FCPXML, plus the
 * parser's version comparison. Time texts, audio rates and conform rates are static conversions
 * from one value to another. Sequence formats also depend on the version set on the writer, so
 * those tests first build a writer at a chosen version and then hand it a clip format map. The
 * tests share no state; each loop traces its row so a failure names the input.
 */
#include "FCPXMLParser.h"
#include "FCPXMLWriter.h"

#include "TestPrinters.h"

#include <gtest/gtest.h>

namespace {

// The map has neither a name nor a colorSpace, the two attributes that rule out a companion
// format. An empty frameDuration is stored as a present but empty value, not left out.
QVariantMap format(const char* frameDuration, const char* width, const char* height)
{
    return {{QStringLiteral("id"), QStringLiteral("r1")},
            {QStringLiteral("frameDuration"), QString::fromLatin1(frameDuration)},
            {QStringLiteral("width"), QString::fromLatin1(width)},
            {QStringLiteral("height"), QString::fromLatin1(height)}};
}

FCPXMLWriter writerAtVersion(const char* version)
{
    FCPXMLWriter writer;
    writer.setFcpxmlVersionStr(QString::fromLatin1(version));
    return writer;
}

} // namespace

TEST(FCPXMLWriterTimes, SplitsTimeTexts)
{
    struct Row {
        const char* text;
        double seconds;
        qint64 numerator;
        qint64 denominator;
    };
    // Numerator and denominator are read only from a text with exactly one slash; otherwise both
    // are 0, even where the seconds are valid, as in "1.5s". A zero denominator gives 0 seconds
    // but keeps its numerator of 5. The numerator 5184000000 does not fit in 32 bits, and
    // 5184000000 / 60000 is 86400, one day.
    const Row rows[] = {
        {"1001/30000s", 1001.0 / 30000.0, 1001, 30000},
        {"3600s", 3600.0, 0, 0},
        {"5/0s", 0.0, 5, 0},
        {"1.5s", 1.5, 0, 0},
        {"5184000000/60000s", 86400.0, 5184000000LL, 60000},
        {"", 0.0, 0, 0},
        {"1/2/3s", 1.0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const QString text = QString::fromLatin1(row.text);
        EXPECT_DOUBLE_EQ(FCPXMLWriter::secondsFromFcpxTimeStr(text), row.seconds);
        EXPECT_EQ(FCPXMLWriter::numeratorFromFcpxTimeStr(text), row.numerator);
        EXPECT_EQ(FCPXMLWriter::denomenatorFromFcpxTimeStr(text), row.denominator);
    }
}

TEST(FCPXMLWriterFormats, GivesNamelessFormatsAStandardSequenceFormatBeforeColourSpaces)
{
    const FCPXMLWriter old = writerAtVersion("1.6");
    struct Row {
        const char* name;
        QVariantMap clipFormat;
        const char* formatName; // nullptr: no sequence format
        const char* width;
        const char* height;
    };
    // Rates are matched by value, not by text: 100/2500s is 2500 / 100 = 25 fps, hence 1080p25.
    // The last two columns are the standard format's size, so a clip 1440 wide expects 1920.
    const Row rows[] = {
        {"1080p 29.97", format("1001/30000s", "1920", "1080"), "FFVideoFormat1080p2997", "1920", "1080"},
        {"1440 wide counts as 1080p", format("100/2500s", "1440", "1080"), "FFVideoFormat1080p25", "1920", "1080"},
        {"720p 59.94", format("1001/60000s", "1280", "720"), "FFVideoFormat720p5994", "1280", "720"},
        {"UHD 23.976", format("1001/24000s", "3840", "2160"), "FFVideoFormat3840x2160p2398", "3840", "2160"},
        {"48 fps has no standard format", format("100/4800s", "1920", "1080"), nullptr, nullptr, nullptr},
        {"portrait", format("1001/30000s", "1080", "1920"), nullptr, nullptr, nullptr},
        {"larger than UHD", format("1001/30000s", "4096", "2160"), nullptr, nullptr, nullptr},
        {"no frame duration", format("", "1920", "1080"), nullptr, nullptr, nullptr},
        {"whole seconds frame duration", format("1s", "1920", "1080"), nullptr, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto attribs = old.sequenceFormatAttribsForClipFormatAttribsNewID(row.clipFormat, QStringLiteral("r1qzseq"));
        if (!row.formatName) {
            EXPECT_FALSE(attribs.has_value());
            continue;
        }
        // Has to be an ASSERT, since the lines below dereference the optional.
        ASSERT_TRUE(attribs.has_value());
        EXPECT_EQ(attribs->value(QStringLiteral("id")).toString(), QStringLiteral("r1qzseq"));
        EXPECT_EQ(attribs->value(QStringLiteral("name")).toString(), QString::fromLatin1(row.formatName));
        EXPECT_EQ(attribs->value(QStringLiteral("frameDuration")), row.clipFormat.value(QStringLiteral("frameDuration")));
        EXPECT_EQ(attribs->value(QStringLiteral("width")).toString(), QString::fromLatin1(row.width));
        EXPECT_EQ(attribs->value(QStringLiteral("height")).toString(), QString::fromLatin1(row.height));
        // Five attributes and no more: at 1.6 no colorSpace may slip in.
        EXPECT_EQ(attribs->size(), 5);
    }
}

TEST(FCPXMLWriterFormats, CopiesTheClipFormatWithAColourSpaceFromVersionOnePointSeven)
{
    QVariantMap clipFormat = format("1001/30000s", "1920", "1080");
    // An attribute the writer has no need to know, to show that the whole map is copied.
    clipFormat.insert(QStringLiteral("fieldOrder"), QStringLiteral("upper first"));
    // Read as a decimal, 1.10 would fall below 1.7 and lose the colour space.
    for (const char* version : {"1.7", "1.8", "1.10"}) {
        SCOPED_TRACE(version);
        const auto attribs = writerAtVersion(version).sequenceFormatAttribsForClipFormatAttribsNewID(clipFormat, QStringLiteral("r1qzseq"));
        ASSERT_TRUE(attribs.has_value());
        // insert replaces the value of an existing key, so the copy differs from the clip format
        // only in its id and the added colorSpace.
        QVariantMap expected = clipFormat;
        expected.insert(QStringLiteral("id"), QStringLiteral("r1qzseq"));
        expected.insert(QStringLiteral("colorSpace"), QStringLiteral("1-1-1 (Rec. 709)"));
        EXPECT_EQ(*attribs, expected);
    }

    // A named format or one with a colour space needs no companion.
    const FCPXMLWriter writer = writerAtVersion("1.8");
    QVariantMap named = clipFormat;
    named.insert(QStringLiteral("name"), QStringLiteral("FFVideoFormat1080p2997"));
    EXPECT_FALSE(writer.sequenceFormatAttribsForClipFormatAttribsNewID(named, QStringLiteral("x")).has_value());
    // Asked at 1.6, where this size and rate would otherwise yield FFVideoFormat1080p2997, so the
    // colour space alone accounts for the empty result.
    QVariantMap coloured = clipFormat;
    coloured.insert(QStringLiteral("colorSpace"), QStringLiteral("1-1-1 (Rec. 709)"));
    EXPECT_FALSE(writerAtVersion("1.6").sequenceFormatAttribsForClipFormatAttribsNewID(coloured, QStringLiteral("x")).has_value());
}

TEST(FCPXMLWriterFormats, SequenceAudioAndConformRates)
{
    // Rates outside the list, and an empty text, fall back to 48k.
    const std::pair<const char*, const char*> audio[] = {
        {"32k", "32k"}, {"44.1k", "44.1k"}, {"48k", "48k"}, {"88.2k", "88.2k"}, {"96k", "96k"},
        {"176.4k", "176.4k"}, {"192k", "192k"}, {"16k", "48k"}, {"", "48k"},
    };
    for (const auto& [asset, sequence] : audio) {
        SCOPED_TRACE(asset);
        EXPECT_EQ(FCPXMLWriter::sequenceAudioRateStrForAssetAudioRateStr(QString::fromLatin1(asset)), QString::fromLatin1(sequence));
    }

    // Picking the nearest rate would not do: 59.98 lies 0.02 from 60 but 0.04 from 59.94, and must
    // still give "59.94". A rate far from all the others, such as 100, falls back to "30".
    const std::pair<double, const char*> conform[] = {
        {23.976, "23.98"}, {24, "24"}, {25, "25"}, {29.97, "29.97"}, {30, "30"}, {47.952, "47.95"},
        {48, "48"}, {50, "50"}, {59.94, "59.94"}, {60, "60"}, {100, "30"},
        // 59.94 clips carry the rate 59.98 as the clip store keeps it, in single precision.
        {double(59.98f), "59.94"},
    };
    for (const auto& [fps, text] : conform) {
        SCOPED_TRACE(fps);
        EXPECT_EQ(FCPXMLWriter::conformRateStringForFPS(fps), QString::fromLatin1(text));
    }
}

TEST(FCPXMLParserVersion, ComparesVersionsByTheValueOfTheirNumbers)
{
    struct Row {
        const char* version;
        const char* minimum;
        bool atLeast;
    };
    // Parts compare as whole numbers: 10 beats 9 in "1.10", and "1.05" equals 1.5 because 05 is 5.
    // A further part, as in "1.5.1", still satisfies "1.5". Texts that are empty or start with a
    // letter never reach the minimum.
    const Row rows[] = {
        {"1.10", "1.9", true}, {"1.9", "1.10", false}, {"1.5.1", "1.5", true}, {"1.5", "1.5", true},
        {"1.4", "1.5", false}, {"2.0", "1.7", true},   {"", "1.5", false},     {"v1.8", "1.5", false},
        {"1.05", "1.5", true},
    };
    for (const Row& row : rows) {
        // The std::string makes the + a concatenation; two plain char pointers cannot be added.
        SCOPED_TRACE(std::string(row.version) + " >= " + row.minimum);
        EXPECT_EQ(FCPXMLParser::isFCPXMLVersionAtLeast(QString::fromLatin1(row.version), QString::fromLatin1(row.minimum)),
                  row.atLeast);
    }
}

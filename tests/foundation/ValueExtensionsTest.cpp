#include "ColorHex.h"
#include "DataMD5.h"
#include "WebStrings.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

TEST(ColorHex, ReadsThreeAndSixDigitTexts)
{
    struct Row {
        const char* name;
        QString hex;
        QString expected;
    };
    const Row rows[] = {
        {"white", QStringLiteral("#FFFFFF"), QStringLiteral("#FFFFFF")},
        {"black short", QStringLiteral("000"), QStringLiteral("#000000")},
        {"short doubles", QStringLiteral("FA0"), QStringLiteral("#FFAA00")},
        {"hashes anywhere", QStringLiteral("#FF#F798"), QStringLiteral("#FFF798")},
        {"lower case", QStringLiteral("fff798"), QStringLiteral("#FFF798")},
        {"leading digit of a bad pair counts", QStringLiteral("1G2233"), QStringLiteral("#012233")},
        {"unreadable pair shifts the rest", QStringLiteral("GG2233"), QStringLiteral("#223300")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QColor color = ColorHex::colorWithHex(row.hex);
        EXPECT_EQ(ColorHex::hexColor(color), row.expected);
        EXPECT_EQ(color.alphaF(), 1.0f);
    }
}

TEST(ColorHex, WrongLengthGivesTheFallbackAndALogLine)
{
    LogCapture log;
    EXPECT_EQ(ColorHex::colorWithHex(QStringLiteral("#12345")), ColorHex::kFallbackColor);
    EXPECT_EQ(ColorHex::colorWithHex(QString()), ColorHex::kFallbackColor);
    EXPECT_TRUE(log.contains(QStringLiteral("Hex color not three or six characters excluding hash")));
}

TEST(ColorHex, WritesComponentsCutNotRounded)
{
    EXPECT_EQ(ColorHex::hexColor(QColor::fromRgbF(0.999f, 0.0f, 1.0f)), QStringLiteral("#FE00FF"));
    EXPECT_EQ(ColorHex::hexColor(ColorHex::cvColorForRedGreenBlue(18, 52, 86)), QStringLiteral("#123456"));
    const QColor translucent = ColorHex::cvColorForRedGreenBlueAlpha(255, 0, 0, 0.5);
    EXPECT_NEAR(translucent.alphaF(), 0.5, 0.001);
    EXPECT_EQ(ColorHex::hexColor(QColor::fromHsv(0, 255, 255)), QStringLiteral("#FF0000"));
}

TEST(WebStrings, PercentEncodingRoundTrips)
{
    const QString text = QStringLiteral("a b&c=d/é?#%");
    const QString encoded = WebStrings::urlEncodeUsingEncoding(text);
    EXPECT_EQ(encoded, QStringLiteral("a%20b&c=d/%C3%A9?%23%25"));
    EXPECT_EQ(WebStrings::urlDecodeUsingEncoding(encoded), text);
    EXPECT_FALSE(WebStrings::urlDecodeUsingEncoding(QStringLiteral("%C3")).has_value());
    EXPECT_FALSE(WebStrings::urlDecodeUsingEncoding(QStringLiteral("%zz")).has_value());
    EXPECT_FALSE(WebStrings::urlDecodeUsingEncoding(QStringLiteral("50%")).has_value());
    // Characters left unescaped, beyond the basic plane too, come back as they are.
    const QString unescaped = QStringLiteral("file:///Media/Tag 1 \U0001F3AC é/A%20001.mov");
    EXPECT_EQ(WebStrings::urlDecodeUsingEncoding(unescaped), QStringLiteral("file:///Media/Tag 1 \U0001F3AC é/A 001.mov"));
}

TEST(WebStrings, StripsTagsAndDecodesReferences)
{
    struct Row {
        const char* name;
        QString input;
        QString expected;
    };
    const Row stripped[] = {
        {"nested and adjacent", QStringLiteral("<p><b>bold</b><i>it</i></p>"), QStringLiteral("boldit")},
        {"a match runs from the first <", QStringLiteral("a<<b>i>z"), QStringLiteral("ai>z")},
        {"lone angle stays", QStringLiteral("a < b"), QStringLiteral("a < b")},
    };
    for (const Row& row : stripped) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WebStrings::stringByStrippingHTMLFromString(row.input), row.expected);
    }
    const Row decoded[] = {
        {"named around a tag", QStringLiteral("&lt;b&gt;"), QStringLiteral("<b>")},
        {"decimal and hexadecimal", QStringLiteral("&#65;&#x41;"), QStringLiteral("AA")},
        {"doubly escaped euro", QStringLiteral("&amp;#8364;"), QStringLiteral("€")},
        {"doubly escaped dash", QStringLiteral("&amp;#8212;"), QStringLiteral("——")},
        {"beyond 16 bits", QStringLiteral("&#127916;"), QStringLiteral("🎬")},
        {"unknown name kept", QStringLiteral("AT&T &foo; &"), QStringLiteral("AT&T &foo; &")},
        {"unterminated number kept", QStringLiteral("&#65 x"), QStringLiteral("&#65 x")},
        {"quot", QStringLiteral("&quot;a&quot;"), QStringLiteral("\"a\"")},
    };
    for (const Row& row : decoded) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WebStrings::stringByDecodingHTMLEntitiesInString(row.input), row.expected);
    }
    EXPECT_EQ(WebStrings::stringByStrippingHTMLAndDecodingEntitiesFromString(QStringLiteral("<b>5 &lt; 6</b>")),
              QStringLiteral("5 < 6"));
}

TEST(DataMD5, KnownDigests)
{
    EXPECT_EQ(DataMD5::MD5(QByteArray()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(DataMD5::MD5(QByteArrayLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
}

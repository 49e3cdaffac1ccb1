/*
 * Checks the string helpers behind exported reports: escaping for each output format, shortening,
 * HTML fragments and generated identifiers. Most tests hold a table of named rows and compare
 * result with expectation in a loop, with SCOPED_TRACE naming the row that fails. The helpers are
 * called as plain functions, without any setup, so the rows can be reordered or extended freely.
 */
#include "HistoryUtilsEncoders.h"

#include "HtmlEntities.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// In the tables of this type, input holds the finished result of a call and not its argument,
// which lets one table mix different functions. The calls run while the table is being built,
// before any row name is traced.
struct Case {
    const char* name;
    QString input;
    QString expected;
};

} // namespace

TEST(HistoryUtilsEncoders, EncodedStringForFormat)
{
    // Here input is the raw argument, since a single function is called for every row and the
    // format picks the encoder.
    struct FormatCase {
        const char* name;
        QString format;
        QString input;
        QString expected;
    };
    // The csv row shows each replacement at once: outer blanks and the last newline are trimmed,
    // the comma becomes a semicolon, straight quotes become curly ones, and the inner newline
    // becomes a pilcrow, so one record stays on one line. In html the clapper emoji, two UTF-16
    // units, must come out as the single number 127916. The xml row loses its 0x01 because XML 1.0
    // does not allow that character even when escaped.
    const FormatCase cases[] = {
        {"(null) is empty", QStringLiteral("html"), QStringLiteral("(null)"), QString()},
        {"empty", QStringLiteral("csv"), QString(), QString()},
        {"html markup and accents", QStringLiteral("html"), QStringLiteral("<b>Café & \"Tom's\"</b>"),
         QStringLiteral("&lt;b&gt;Caf&eacute; &amp; &quot;Tom&#39;s&quot;&lt;/b&gt;")},
        {"html without a name", QStringLiteral("emailhtml"), QStringLiteral("→ 🎬"), QStringLiteral("&#8594; &#127916;")},
        {"xml escapes and drops control characters", QStringLiteral("xml"),
         QStringLiteral("a<b>&\"c'\x01"), QStringLiteral("a&lt;b&gt;&amp;&quot;c&apos;")},
        {"fcpxml degree", QStringLiteral("fcpxml"), QStringLiteral("5°"), QStringLiteral("5&#176;")},
        {"redcinex is xml", QStringLiteral("redcinex"), QStringLiteral("a&b"), QStringLiteral("a&amp;b")},
        {"csv", QStringLiteral("csv"), QStringLiteral("  a,b \"q\" it's\nnext\n"),
         QStringLiteral("a;b ”q” it’s¶next")},
        {"csvnotes", QStringLiteral("csvnotes"), QStringLiteral("x,y"), QStringLiteral("x;y")},
        {"markdown", QStringLiteral("markdown"), QStringLiteral("a|b `c` d\\e\nf"),
         QStringLiteral("a\\|b \\`c\\` d\\\\e f")},
        {"other formats unchanged", QStringLiteral("txt"), QStringLiteral("a,b<c>"), QStringLiteral("a,b<c>")},
    };
    for (const FormatCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HistoryUtils::encodedStringForFormat(row.input, row.format), row.expected);
    }
    EXPECT_EQ(HistoryUtils::xmlEncodedString(QStringLiteral("<")), QStringLiteral("&lt;"));
    EXPECT_EQ(HistoryUtils::htmlEncodedString(QStringLiteral("<")), QStringLiteral("&lt;"));
    // The lookup works from name to character and takes the bare name, without ampersand or
    // semicolon.
    EXPECT_EQ(HtmlEntities::codePointForName(QStringLiteral("euro")), U'\u20AC');
}

TEST(HistoryUtilsEncoders, SmallEscapers)
{
    // A CSS escape may run to six hex digits, so the space after 00e9 ends it before a following
    // letter or digit can join in. The mail link encodes é as its two UTF-8 bytes, C3 A9. In the
    // second file name, brackets become parentheses, the bar becomes a space, the plus an
    // ampersand, repeated spaces shrink to one, and percent signs, question mark and newline
    // disappear. A name without a dot has no base name, so the result is empty and not the whole
    // name.
    const Case escapes[] = {
        {"js", HistoryUtils::jsEscapedString(QStringLiteral("aé€")), QStringLiteral("a\\u00e9\\u20ac")},
        {"css", HistoryUtils::cssEscapedString(QStringLiteral("aé")), QStringLiteral("a\\00e9 ")},
        {"drop frame", HistoryUtils::avidTimecodeStringFromStringDropFrame(QStringLiteral("01:00:00:00"), true),
         QStringLiteral("01;00;00;00")},
        {"non drop", HistoryUtils::avidTimecodeStringFromStringDropFrame(QStringLiteral("01:00:00;00"), false),
         QStringLiteral("01:00:00:00")},
        {"mail link", HistoryUtils::emailEscapeString(QStringLiteral("Day 1: a&b/c?d=é ~x_y.z-")),
         QStringLiteral("Day%201%3A%20a%26b%2Fc%3Fd%3D%C3%A9%20~x_y.z-")},
        {"file name", HistoryUtils::stringByEscapingFilename(QStringLiteral("a/b:c*d")), QStringLiteral("a-bcd")},
        {"file name brackets and spaces", HistoryUtils::stringByEscapingFilename(QStringLiteral("[A]  <b>|c+d%%e?\n")),
         QStringLiteral("(A) (b) c&de")},
        {"base name", HistoryUtils::baseStringForFileName(QStringLiteral("clip.v2.mov")), QStringLiteral("clip.v2")},
        {"base name without dot", HistoryUtils::baseStringForFileName(QStringLiteral("clip")), QString()},
    };
    for (const Case& row : escapes) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.input, row.expected);
    }
}

TEST(HistoryUtilsEncoders, TruncationKeepsWholeCharacters)
{
    // "é" composed is one unit and two when decomposed; the flag is a pair
    // of regional indicators, four units that must not be split.
    const QString composed = QStringLiteral("ééé");
    const QString flag = QStringLiteral("ab🇩🇪");
    // The limit is compared with the decomposed length: ééé is three units as written but six
    // decomposed, so a limit of 4 does shorten it. For the flag, two letters and four units make
    // six; a limit of 5 falls inside the flag, which is dropped whole to leave "ab". A text
    // exactly as long as its limit is unchanged.
    const Case cases[] = {
        {"short enough", HistoryUtils::stringByTruncatingUnicodeStrToLen(QStringLiteral("abc"), 3), QStringLiteral("abc")},
        {"plain cut", HistoryUtils::stringByTruncatingUnicodeStrToLen(QStringLiteral("abcdef"), 4), QStringLiteral("abcd")},
        {"decomposed length counts", HistoryUtils::stringByTruncatingUnicodeStrToLen(composed, 4), QStringLiteral("é")},
        {"no split inside a cluster", HistoryUtils::stringByTruncatingUnicodeStrToLen(flag, 5), QStringLiteral("ab")},
        {"zero", HistoryUtils::stringByTruncatingUnicodeStrToLen(composed, 0), QString()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.input, row.expected);
    }
}

TEST(HistoryUtilsEncoders, HtmlPieces)
{
    // Ratings are capped at five stars, so 7 gives the same string as 5.
    EXPECT_EQ(HistoryUtils::htmlStarsStringWithCount(7), QStringLiteral("&#x2605;").repeated(5));
    EXPECT_EQ(HistoryUtils::htmlStarsStringWithCount(0), QString());
    EXPECT_EQ(HistoryUtils::htmlStarsStringWithCountPrefixStr(2, QStringLiteral("Take")),
              QStringLiteral("Take &#x2605;&#x2605;"));
    EXPECT_EQ(HistoryUtils::htmlEndTag(), QStringLiteral("</body></html>"));
    EXPECT_TRUE(HistoryUtils::htmlHeaderString().contains(QStringLiteral("-//W3C//DTD HTML 4.01//EN")));

    const QString css = HistoryUtils::htmlStyleSheet();
    // The sheet consists of two style elements, and the class checks below accept a name found in
    // either.
    EXPECT_EQ(css.count(QStringLiteral("<style")), 2);
    for (const char* cls : {".table_bordered", ".colhead", ".notehead", ".noteylite", ".noteydark", ".notetdark",
                            ".circled", ".corvantidelink", ".no-print", ".fillDown", ".fd", ".inlineRowImageNote"})
        EXPECT_TRUE(css.contains(QLatin1String(cls))) << cls;

    const QString footer = HistoryUtils::htmlFooterStringWithAppName(QStringLiteral("Vividodi & Co"));
    EXPECT_TRUE(footer.startsWith(QStringLiteral("<div id=\"footer\" style=\"padding:10px;\">")));
    // The ampersand in the application name must be escaped, because the name is placed into
    // markup.
    EXPECT_TRUE(footer.contains(QStringLiteral(">Vividodi &amp; Co</a>")));
    EXPECT_TRUE(footer.contains(HistoryUtils::bundleVersionStr()));
    EXPECT_TRUE(footer.contains(QStringLiteral("<span class=\"no-print\">&bull; ")));
    EXPECT_TRUE(footer.contains(QStringLiteral(">Firefox</a>")));
    // A leftover %1 would mean that a template placeholder was never filled.
    EXPECT_FALSE(footer.contains(QStringLiteral("%1")));

    const QString note = QStringLiteral("&lt;b&gt;Bold&lt;/b&gt;&lt;br&gt;&lt;i&gt;it&lt;/i&gt;");
    // Note text arrives with its tags written as entities; unescaping restores them as real tags.
    EXPECT_EQ(HistoryUtils::stringByUnescapingSimpleHTML(note), QStringLiteral("<b>Bold</b><br><i>it</i>"));
    // Stripping turns a line break tag into a newline and removes the other tags, keeping their
    // text.
    EXPECT_EQ(HistoryUtils::stringByStrippingSimpleHTML(QStringLiteral("<b>Bold</b><br><u>u</u>")),
              QStringLiteral("Bold\nu"));
    // Only recognised tags count, so angle brackets around an unknown name are treated as ordinary
    // text.
    EXPECT_TRUE(HistoryUtils::hasSimpleHTMLinStr(QStringLiteral("a<p>")));
    EXPECT_FALSE(HistoryUtils::hasSimpleHTMLinStr(QStringLiteral("a<x>")));
}

TEST(HistoryUtilsEncoders, Identifiers)
{
    // Case is ignored and the first letter decides: "Bcd" gives B, the second letter, hence 02. Up
    // to three letters are accepted, while four letters, a digit or nothing give an empty name.
    // Index 26 is refused although MultiCam26 exists, so an index is not the same as the number in
    // the name.
    const Case cases[] = {
        {"a", HistoryUtils::multiCamFieldNameForCamLetter(QStringLiteral("a")), QStringLiteral("MultiCam01")},
        {"Z", HistoryUtils::multiCamFieldNameForCamLetter(QStringLiteral("Z")), QStringLiteral("MultiCam26")},
        {"three letters", HistoryUtils::multiCamFieldNameForCamLetter(QStringLiteral("Bcd")), QStringLiteral("MultiCam02")},
        {"empty", HistoryUtils::multiCamFieldNameForCamLetter(QString()), QString()},
        {"too long", HistoryUtils::multiCamFieldNameForCamLetter(QStringLiteral("ABCD")), QString()},
        {"digit", HistoryUtils::multiCamFieldNameForCamLetter(QStringLiteral("1")), QString()},
        {"index 26", HistoryUtils::multiCamFieldNameForIndex(26), QString()},
        {"index -1", HistoryUtils::multiCamFieldNameForIndex(-1), QString()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.input, row.expected);
    }
    // Upper case without braces is required; the default text form of QUuid has lower case and
    // braces and would fail here.
    static const QRegularExpression kUuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const QString uuid = HistoryUtils::stringWithNewUUID();
    EXPECT_TRUE(kUuid.match(uuid).hasMatch()) << uuid.toStdString();
    EXPECT_NE(uuid, HistoryUtils::stringWithNewUUID());
}

// Stepping slate values by input style: numbers, letter suffixes, sitcom
// scene letters, degrees, feet and inches, eighths, and values that stay.

#include "TextFieldsFixture.h"

#include <QSet>

namespace {

// One row of the table below: value stepped by amount under code must give expected. A value that
// cannot step is expected back unchanged, not as an empty string. The texts are UTF-8, which
// matters for the degree sign and for "Café".
struct StepCase {
    const char* name;
    const char* code; // nullptr: no input style given
    const char* value;
    qint64 amount;
    const char* expected;
};

} // namespace

TEST_F(TextFieldsFixture, StepsValuesByInputStyle)
{
    // Limits differ by style. A plain number that would fall below zero stays as it was (12 - 13
    // gives 12), while feet and inches stop at zero: 2' 3" is 27 inches, so -30 gives 0' 0".
    // Otherwise the total is carried: 5' 6" is 66 inches, +14 makes 80, which is 6' 8". Eighths
    // count the same way: 2 7/8 is 23 eighths, and one more makes 24, written as 3. For SitCom an
    // amount of 0 counts as a step back, so D gives C.
    const StepCase cases[] = {
        // First number in the text, padded to its own width.
        {"take", "123", "7", 1, "8"},
        {"leading zeros kept", "123", "A007", 1, "A008"},
        {"zeros give way to a longer number", "123", "0999", 1, "1000"},
        {"a longer number stays longer", "123", "99", 1, "100"},
        {"down keeps the width", "123", "10", -1, "09"},
        {"number inside words", "123", "Take 9", 1, "Take 10"},
        {"only the first number", "123", "R1AB02", 1, "R2AB02"},
        {"non-ASCII around the number", "123", "Szene 9 – Café", 1, "Szene 10 – Café"},
        {"below zero stays", "123", "12", -13, "12"},
        {"no digit stays", "123", "wild", 1, "wild"},
        {"too long to step exactly stays", "123", "123456789012345678901", 1, "123456789012345678901"},
        {"missing code counts as 123", nullptr, "41", 1, "42"},
        {"free text steps its first number", "ABC", "Lens 35mm f2", 1, "Lens 36mm f2"},
        {"camera letter code steps a number", "CAM", "A1", 1, "A2"},
        {"snippet code steps a number", "S_", "note 4", 2, "note 6"},
        // The number after the last separator.
        {"second number", "123-123", "12-7", 1, "12-8"},
        {"second number padded", "123-123", "12-09", 1, "12-10"},
        {"no separator steps the number", "123-123", "127", 1, "128"},
        {"separator last stays", "123-123", "12-", 1, "12-"},
        {"second number below zero stays", "123-123", "12-0", -1, "12-0"},
        {"slash", "123/123", "3/4", 1, "3/5"},
        {"point", "123.123", "1.9", 1, "1.10"},
        // Degrees.
        {"degrees", "123°", "180°", 1, "181°"},
        {"degrees not below zero", "123°", "0°", -1, "0°"},
        {"degree sign added", "123°", "45", 1, "46°"},
        // Feet and inches.
        {"inches carry into feet", "123 ft/in", "5' 11\"", 1, "6' 0\""},
        {"a foot is borrowed", "123 ft/in", "6' 0\"", -1, "5' 11\""},
        {"zero does not go below", "123 ft/in", "0' 0\"", -1, "0' 0\""},
        {"no marks step from zero", "123 ft/in", "tall", 1, "0' 1\""},
        {"feet without inches", "123 ft/in", "5'", 1, "5' 1\""},
        {"large step up", "123 ft/in", "5' 6\"", 14, "6' 8\""},
        {"large step down borrows enough feet", "123 ft/in", "3' 3\"", -30, "0' 9\""},
        {"large step down stops at zero", "123 ft/in", "2' 3\"", -30, "0' 0\""},
        // Eighths.
        {"eighths to a whole", "1/8", "2 7/8", 1, "3"},
        {"eighths from a whole", "1/8", "3", 1, "3 1/8"},
        {"eighths down to zero", "1/8", "1/8", -1, "0"},
        {"eighths not below zero", "1/8", "0", -1, "0"},
        // Sitcom scene letters, round at both ends.
        {"sitcom", "SitCom", "C", 1, "D"},
        {"sitcom wraps forward", "SitCom", "Y", 1, "CO"},
        {"sitcom wraps back", "SitCom", "CO", -1, "Y"},
        {"sitcom amount 0 goes back", "SitCom", "D", 0, "C"},
        {"sitcom letter not in list", "SitCom", "Q", 1, "Q"},
        {"sitcom compares case", "SitCom", "c", 1, "c"},
        {"sitcom2 skips I", "SitCom2", "H", 1, "J"},
        {"sitcom2 wraps forward", "SitCom2", "Z", 1, "A"},
        {"sitcom2 wraps back", "SitCom2", "A", -1, "Z"},
        {"sitcom2 letter not in list", "SitCom2", "O", 1, "O"},
        {"sitcom2 longer value steps its suffix", "SitCom2", "HA", 1, "HB"},
        {"sitcom2 suffix z", "SitCom2", "Hz", 1, "HAA"},
        // Letter suffixes: z, aa, ab ... az, ba ... zz, then a.
        {"suffix", "123abc", "12a", 1, "12b"},
        {"suffix z", "123abc", "12z", 1, "12aa"},
        {"suffix az", "123abc", "12az", 1, "12ba"},
        {"suffix zz wraps", "123abc", "12zz", 1, "12a"},
        {"suffix down", "123abc", "12b", -1, "12a"},
        {"suffix aa down", "123abc", "12aa", -1, "12z"},
        {"suffix ba down", "123abc", "12ba", -1, "12az"},
        {"single a does not go down", "123abc", "12a", -1, "12a"},
        {"lower-case code lowers", "123abc", "12A", 1, "12b"},
        {"no letter steps the number", "123abc", "12", 1, "13"},
        {"letters only", "123abc", "abc", 1, "abd"},
        {"leading letter steps the number", "123abc", "A12", 1, "a13"},
        {"upper-case code", "123ABC", "12A", 1, "12B"},
        {"leading letter, upper-case code", "123ABC", "A12", 1, "A13"},
        {"upper-case code uppers", "123ABC", "12b", 1, "12C"},
        {"skips i", "123abc -io", "12h", 1, "12j"},
        {"skips i down", "123abc -io", "12j", -1, "12h"},
        {"skips O", "123ABC -IO", "12N", 1, "12P"},
        // Codes that do not step.
        {"metric", "123 metric", "12", 1, "12"},
        {"only begins 1/8", "1/8 x", "12", 1, "12"},
        {"only begins FILE", "FILEX", "A001", 1, "A001"},
        {"only begins SitCom2", "SitCom2x", "A", 1, "A"},
        {"empty value", "123", "", 1, ""},
    };
    // The rows are independent: each passes its own value in, and the check is an EXPECT, so one
    // failing row does not hide those after it.
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A row without a code passes a null QString, which must step like "123": 41 becomes 42.
        const QString code = c.code ? QString::fromUtf8(c.code) : QString();
        EXPECT_EQ(m_fields->stringByIncrementingStringByWithInputStyleForFieldName(
                      QString::fromUtf8(c.value), c.amount, code, QStringLiteral("Take")),
                  QString::fromUtf8(c.expected));
    }
}

// Walks the whole round of letter suffixes once forward and once back, which also covers the
// carries that the table above only samples.
TEST_F(TextFieldsFixture, StepsTheSuffixesInOrder)
{
    // a ... z, aa ... az, ba ... zz, and back to a.
    QString value = QStringLiteral("7a");
    // The start value is entry 0, so entry n holds the value after n steps.
    QStringList seen{value};
    // There are 26 one-letter and 26 * 26 = 676 two-letter suffixes, so 702 steps lead once round
    // and leave 703 entries in the list.
    for (int i = 0; i < 26 + 26 * 26; ++i) {
        value = m_fields->stringByIncrementingStringByWithInputStyleForFieldName(value, 1, QStringLiteral("123abc"),
                                                                                 QStringLiteral("Scene"));
        seen << value;
    }
    // Entries 0 to 25 carry a to z. The two-letter suffixes start at 26 with aa, and each first
    // letter takes 26 entries, so ba comes at 26 + 26 = 52.
    EXPECT_EQ(seen.at(25), QStringLiteral("7z"));
    EXPECT_EQ(seen.at(26), QStringLiteral("7aa"));
    EXPECT_EQ(seen.at(52), QStringLiteral("7ba"));
    // Entry 701 is the last before the round closes; the step after it drops back to a single
    // letter.
    EXPECT_EQ(seen.at(26 + 26 * 26 - 1), QStringLiteral("7zz"));
    EXPECT_EQ(seen.last(), QStringLiteral("7a"));
    // Every value of the round is new, and stepping down walks it back.
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end() - 1).size(), seen.size() - 1);
    // Starts at 7zz, entry 701, and leaves out the final 7a, because a single a does not step down
    // to zz. The last pass has i = 1 and checks 7b against 7a.
    for (qsizetype i = seen.size() - 2; i > 0; --i) {
        SCOPED_TRACE(seen.at(i).toStdString());
        EXPECT_EQ(m_fields->stringByIncrementingStringByWithInputStyleForFieldName(
                      seen.at(i), -1, QStringLiteral("123abc"), QStringLiteral("Scene")),
                  seen.at(i - 1));
    }
}

// Unlike the styles in the table, file-name codes work on what the field has stored: a step
// returns the new name and also writes it back, so the field name passed in matters here.
TEST_F(TextFieldsFixture, StepsComposedFileNamesInTheirField)
{
    // The camera style "Sequential": the text "A" and a counter shown with three digits.
    m_fields->saveFilenameStyleInputStyleForFieldNamed(QStringLiteral("F_Sequential"), QStringLiteral("Filename"));
    // An ASSERT, because the cases below count on from this stored name.
    ASSERT_EQ(stored(QStringLiteral("fieldtext"), QStringLiteral("Filename")), QStringLiteral("A001"));
    struct Case {
        const char* code;
        qint64 amount;
        const char* expected;
    };
    // The order of the cases matters, as each one continues from the name the last one stored: 1 +
    // 1 = 2, 2 + 2 = 4, 4 - 1 = 3. The last would reach 3 - 9 = -6 and stops at 0 instead, still
    // shown with three digits.
    for (const Case& c : {Case{"F_Sequential", 1, "A002"}, Case{"FILE", 2, "A004"}, Case{"F_Sequential", -1, "A003"},
                          Case{"F_Sequential", -9, "A000"}}) {
        SCOPED_TRACE(c.code);
        // The value passed in does not matter: the field's own parts step.
        EXPECT_EQ(m_fields->stringByIncrementingStringByWithInputStyleForFieldName(
                      QStringLiteral("ignored"), c.amount, QString::fromLatin1(c.code), QStringLiteral("Filename")),
                  QString::fromLatin1(c.expected));
        // The returned name and the stored one must agree, or the next case would start from a
        // different counter.
        EXPECT_EQ(stored(QStringLiteral("fieldtext"), QStringLiteral("Filename")), QString::fromLatin1(c.expected));
    }
    // The parts are kept beside the composed name, the text and the counter divided by a colon, so
    // the counter here has stopped at 000 too.
    EXPECT_EQ(stored(QStringLiteral("fieldsubtext"), QStringLiteral("Filename")), QStringLiteral("A:000"));

    // A script-camera field steps only the camera being worked on.
    m_fields->saveFilenameStyleInputStyleForFieldNamed(QStringLiteral("F_Sequential"),
                                                       QStringLiteral("ScriptCameraFilename"));
    // The current camera is set to 2 in the preference and, on the next line, in the
    // scriptCameraIndex field, both before the step.
    m_prefs.setScriptCameraScrollIndex(2);
    m_fields->saveTextForFieldNamed(QStringLiteral("2"), QStringLiteral("scriptCameraIndex"));
    EXPECT_EQ(m_fields->stringByIncrementingStringByWithInputStyleForFieldName(
                  QStringLiteral("A001"), 1, QStringLiteral("F_Sequential"), QStringLiteral("ScriptCameraFilename")),
              QStringLiteral("A002"));
    // The one stored text holds the names of 26 cameras joined by "<^>". The step returns only the
    // current camera's name, so the others have to be checked in the stored text.
    const QStringList cameras = stored(QStringLiteral("fieldtext"), QStringLiteral("ScriptCameraFilename")).split(QStringLiteral("<^>"));
    // Stops the test if the list is short, since at(2) below needs a third entry.
    ASSERT_EQ(cameras.size(), 26);
    EXPECT_EQ(cameras.count(QStringLiteral("A001")), 25);
    // Camera indexes count from 0, so index 2 is the third entry.
    EXPECT_EQ(cameras.at(2), QStringLiteral("A002"));
    // TearDown does not reset this preference, so the test does it here.
    m_prefs.setScriptCameraScrollIndex(0);
}

// These functions are static and need neither a table nor the fixture. Where they cannot step they
// return nullopt, unlike the full method above, which hands the value back.
TEST(TextFieldsSteps, SmallStepsOnTheirOwn)
{
    using Range = TextFields::TextRange;
    EXPECT_EQ(TextFields::incrementNumericValueByInRangeInString(1, Range{}, QStringLiteral("12")), std::nullopt);
    // Position 3 lies past the end of a text of two characters.
    EXPECT_EQ(TextFields::incrementNumericValueByInRangeInString(1, Range{3, 0}, QStringLiteral("12")), std::nullopt);
    // The range covers only the first 0 of "0070", yet the whole run of digits steps: 70 + 5 = 75,
    // padded to the old width of four, with the letters on both sides kept.
    EXPECT_EQ(TextFields::incrementNumericValueByInRangeInString(5, Range{2, 1}, QStringLiteral("AB0070CD")),
              QStringLiteral("AB0075CD"));
    EXPECT_EQ(TextFields::incrementNumericValueByInRangeInString(-8, Range{2, 1}, QStringLiteral("AB0070CD")),
              QStringLiteral("AB0062CD"));

    EXPECT_EQ(TextFields::incrementAlphaCharBy(QLatin1Char('a'), 1), QStringLiteral("b"));
    EXPECT_EQ(TextFields::incrementAlphaCharBy(QLatin1Char('b'), -1), QStringLiteral("a"));
    // The character code wraps at 16 bits.
    EXPECT_EQ(TextFields::incrementAlphaCharBy(QChar(0xFFFF), 1), QString(QChar(0)));

    const QStringList list = {QStringLiteral("X"), QStringLiteral("Y")};
    // The list is a ring. In a list of two, five steps end where one step does, so Y goes forward
    // to X and X goes back to Y.
    EXPECT_EQ(TextFields::incrementSitComRootByUsingScenesArray(QStringLiteral("Y"), 5, list), QStringLiteral("X"));
    EXPECT_EQ(TextFields::incrementSitComRootByUsingScenesArray(QStringLiteral("X"), -5, list), QStringLiteral("Y"));
    // The comparison is case-sensitive, so "x" is not found in the list.
    EXPECT_EQ(TextFields::incrementSitComRootByUsingScenesArray(QStringLiteral("x"), 1, list), std::nullopt);
}

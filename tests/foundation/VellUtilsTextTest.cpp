/*
 * Checks the text and number helpers: parsing, padding, stripping, spelling doubles, units,
 * sorting, JSON and error logging. Most tests compare with literal results, often as tables of
 * input and output whose rows show the edge cases. The number and JSON tests instead take Qt's own
 * output as the reference, because the helpers have faster paths of their own that must give the
 * same result. Where a result could depend on the locale, a ScopedZoneAndLocale at the start of
 * the test fixes it for that scope.
 */
#include "VellUtilsText.h"

#include "LocalizedStrings.h"
#include "LogCapture.h"
#include "ScopedZoneAndLocale.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace VellUtils;

TEST(TextHelpers, NumbersAtTheStartOfTextsIgnoreTheLocale)
{
    // German writes the decimal sign as a comma, so a parser that followed the locale would read
    // "1,5" below as 1.5. The expected 1 shows that reading stops at the comma.
    const ScopedZoneAndLocale german("UTC", QStringLiteral("de_DE"));
    EXPECT_DOUBLE_EQ(doubleValue(QStringLiteral("  29.97fps")), 29.97);
    EXPECT_DOUBLE_EQ(doubleValue(QStringLiteral("-1.5e3x")), -1500);
    EXPECT_DOUBLE_EQ(doubleValue(QStringLiteral("30DF")), 30);
    EXPECT_DOUBLE_EQ(doubleValue(QStringLiteral("1,5")), 1);
    EXPECT_DOUBLE_EQ(doubleValue(QStringLiteral(".5")), 0.5);
    EXPECT_DOUBLE_EQ(doubleValue(QStringLiteral("abc")), 0);
    EXPECT_EQ(integerValue(QStringLiteral(" +42 takes")), 42);
    // A number too large for an int is held at the largest int instead of wrapping round.
    EXPECT_EQ(intValue(QStringLiteral("99999999999")), 2147483647);
    EXPECT_EQ(intValue(QString()), 0);
}

// Stored values are written with this text, and rows bind reals as its
// bytes: both must spell every double as Qt's own shortest form does, in
// every magnitude, in whichever form Qt picks, and in the locale's face.
TEST(TextHelpers, ShortestNumberTextsAreSpelledAsQtSpellsThem)
{
    const ScopedZoneAndLocale german("UTC", QStringLiteral("de_DE"));
    const auto qtText = [](double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); };
    // Compares texts and not values, so NaN, which is unequal to itself, and the sign of -0.0 can
    // be checked too. It also returns the outcome, so that the long loops below can stop at the
    // first failing value instead of reporting thousands.
    const auto expectQtSpelling = [&](double value) {
        const QString expected = qtText(value);
        EXPECT_EQ(shortestNumberText(value), expected);
        EXPECT_EQ(shortestNumberBytes(value), expected.toLatin1());
        // The buffer starts with a byte of its own to show that the function appends and does not
        // overwrite.
        QByteArray appended("x");
        appendShortestNumberBytes(appended, value);
        EXPECT_EQ(appended, "x" + expected.toLatin1());
        return shortestNumberText(value) == expected && shortestNumberBytes(value) == expected.toLatin1()
            && appended == "x" + expected.toLatin1();
    };
    // Values near the points where Qt changes between plain and exponent form, together with the
    // smallest and largest doubles, infinities and NaN.
    for (const double value : {0.0, -0.0, 1.0, -1.5, 0.1, 29.97, 23.976, 59.94, 1e-5, 1.5e-4, 0.00042, 0.0042, 1e4, 1e5,
                               12345e3, 123456e4, 1200000.0, 1e15, 9.99e14, 1e16, 1e21, 1.2e21, 1e22, 1e100, 1.5e-100,
                               1e-300, -2.5e-7, 5e-324, 1736150400.405, 1765980000.123456, 99600000000000016.0,
                               std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        expectQtSpelling(value);
    }
    // Every magnitude and length of digits, moments, and any bit pattern.
    std::mt19937_64 random(7);
    for (int exponent = -30; exponent <= 30; ++exponent) {
        for (int digits = 1; digits <= 17; ++digits) {
            // Gives a whole number with the wanted count of digits, which the next line scales to
            // the wanted magnitude. With exponent 3 and two digits, 47 becomes 47 * 10^2 = 4700.
            const double mantissa = std::floor(std::uniform_real_distribution<double>(1, 10)(random) * std::pow(10, digits - 1));
            const double value = mantissa * std::pow(10, exponent - digits + 1);
            ASSERT_TRUE(expectQtSpelling(value) && expectQtSpelling(-value)) << value;
        }
    }
    for (int i = 0; i < 100000; ++i) {
        const quint64 bits = random();
        double anyValue = 0;
        // Copying the bytes turns any 64-bit pattern into a double without breaking the aliasing
        // rules; NaN and infinity can come up here as well.
        std::memcpy(&anyValue, &bits, sizeof anyValue);
        // Seconds since 1970 between late 2023 and early 2027, with a fraction.
        const double moment = 1.7e9 + std::uniform_real_distribution<double>(0, 1e8)(random);
        // A whole number up to a million, scaled by a power of ten from -30 to 29, so that short
        // digit strings occur at many magnitudes.
        const double scaled =
            std::round(std::uniform_real_distribution<double>(1, 1e6)(random)) * std::pow(10.0, int(random() % 60) - 30);
        for (const double value : {anyValue, moment, scaled})
            ASSERT_TRUE(expectQtSpelling(value)) << bits;
    }
}

TEST(TextHelpers, JoiningPaddingAndStripping)
{
    // The first argument goes last: "B" is appended to "A". The separator is written only when
    // both texts have content.
    EXPECT_EQ(stringByAppendingStringToStrWithSeparator(QStringLiteral("B"), QStringLiteral("A"), QStringLiteral(", ")), QStringLiteral("A, B"));
    EXPECT_EQ(stringByAppendingStringToStrWithSeparator(QStringLiteral("B"), QString(), QStringLiteral(", ")), QStringLiteral("B"));
    EXPECT_EQ(stringByAppendingStringToStrWithSeparator(QString(), QStringLiteral("A"), QStringLiteral(", ")), QStringLiteral("A"));

    // A match at the first position counts.
    EXPECT_TRUE(stringContainsString(QStringLiteral(" x"), QStringLiteral(" ")));
    EXPECT_TRUE(stringContainsString(QStringLiteral("a@b.c"), QStringLiteral("@")));
    // An empty search text is never found, unlike in QString::contains.
    EXPECT_FALSE(stringContainsString(QStringLiteral("abc"), QString()));
    EXPECT_TRUE(stringHasSubstring(QStringLiteral("abc"), QStringLiteral("bc")));

    EXPECT_EQ(lowercaseCapitalizedString(QStringLiteral("hELLO")), QStringLiteral("Hello"));
    EXPECT_EQ(stringByReplacingNonBreakingSpacesInString(QStringLiteral("a\u00A0b\u202Fc")), QStringLiteral("a b c"));
    EXPECT_EQ(prefixStringWithLeadingZeroesToLength(QStringLiteral("7"), 3), QStringLiteral("007"));
    // An empty text stays empty and is not filled up to "000".
    EXPECT_EQ(prefixStringWithLeadingZeroesToLength(QString(), 3), QString());
    // Without a fill character, spaces are used.
    EXPECT_EQ(prefixStringWithLeadingCharStrToLength(QStringLiteral("7"), QString(), 3), QStringLiteral("  7"));
    EXPECT_EQ(prefixStringWithLeadingZeroesToLength(QStringLiteral("1234"), 3), QStringLiteral("1234"));
    EXPECT_EQ(stringByTrimmingLeadingCharStrFromString(QStringLiteral("0"), QStringLiteral("0070")), QStringLiteral("70"));
    // A text made up of the stripped character alone becomes empty; no last zero is kept.
    EXPECT_EQ(stringByTrimmingLeadingCharStrFromString(QStringLiteral("0"), QStringLiteral("000")), QString());
    // The text to strip has to be a single character; with two the input comes back unchanged.
    EXPECT_EQ(stringByTrimmingLeadingCharStrFromString(QStringLiteral("00"), QStringLiteral("0070")), QStringLiteral("0070"));

    // Zeros are removed only behind a decimal point, and the point goes with them when nothing is
    // left after it. Whole numbers such as 100 keep theirs.
    const struct {
        const char* in;
        const char* out;
    } zeroRows[] = {{"2.500", "2.5"}, {"3.000", "3"}, {"10", "10"}, {"100", "100"}, {"0.0", "0"}};
    for (const auto& row : zeroRows)
        EXPECT_EQ(stringByStrippingTrailingZeroesFromString(QString::fromLatin1(row.in)), QString::fromLatin1(row.out));

    // The inverted set holds everything except digits, so stripping it leaves just the digits.
    EXPECT_EQ(stringByStrippingCharactersInSetFromString(CharacterSet::decimalDigits().inverted(), QStringLiteral("Sc 12A")), QStringLiteral("12"));
    EXPECT_EQ(stringByStrippingCharactersInSetFromString(CharacterSet::fromCharacters(QStringLiteral(":;")), QStringLiteral("01:02;03")), QStringLiteral("010203"));
    // The pieces are removed wherever they occur: without "ab" the text is "cd", and without "c"
    // it is "d".
    EXPECT_EQ(stringByStrippingCharactersInArrayFromString({QStringLiteral("ab"), QStringLiteral("c")}, QStringLiteral("abcabd")), QStringLiteral("d"));
    // Matches do not overlap: five letters hold two pairs and one left over.
    EXPECT_EQ(countSubstringsInString(QStringLiteral("aa"), QStringLiteral("aaaaa")), 2);
    EXPECT_EQ(countSubstringsInString(QString(), QStringLiteral("aaaaa")), 0);
    // The prefix is optional, and reading stops at the first character that is no hex digit: 0x1F
    // is 31.
    EXPECT_EQ(stringFromHexString(QStringLiteral("0x1F zz")), QStringLiteral("31"));
    EXPECT_EQ(stringFromHexString(QStringLiteral("ff")), QStringLiteral("255"));
    EXPECT_EQ(stringFromHexString(QStringLiteral("zz")), QStringLiteral("0"));
    EXPECT_EQ(stringForStringWithMaxLen(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(letterspacedString(QStringLiteral("ABC")), QStringLiteral("A B C"));
}

TEST(TextHelpers, PlainAsciiSpokenFormsAndBase64)
{
    EXPECT_EQ(stringByStrippingAccentsAndDiacriticsFromString(QStringLiteral("Crème brûlée • “Ça” Straße 5°")),
              QStringLiteral("Creme brulee * \"Ca\" Strasse 5'"));
    // A character without an ASCII form becomes one question mark, so the text keeps its length
    // here.
    EXPECT_EQ(stringByStrippingAccentsAndDiacriticsFromString(QStringLiteral("日本")), QStringLiteral("??"));

    // The expected words come from the same string table, so the test holds in any language.
    EXPECT_EQ(stringWithNatoPhoneticReplacementsForString(true, QStringLiteral("ab")),
              NSLocalizedString(QStringLiteral("NatoPhoeneticWordForLetterA")) + NSLocalizedString(QStringLiteral("NatoPhoeneticWordForLetterB")));
    // Four-digit numbers are split into pairs to be spoken, and the trailing space is part of the
    // result.
    EXPECT_EQ(stringWithPhoneticReplacementsForResolutonString(QStringLiteral("1920x1080p")), QStringLiteral("19 20 by 10 80 p "));

    // UTF-16 little-endian with its byte-order mark: FF FE 41 00.
    EXPECT_EQ(base64StringForString(QStringLiteral("A")), QStringLiteral("//5BAA=="));

    // Language names are given in the application's language, so it has to be English for the
    // names below.
    const ScopedZoneAndLocale english("UTC", QStringLiteral("en_US"));
    EXPECT_EQ(nameForLanguageCode(QStringLiteral("de-CH")), QStringLiteral("German (Switzerland)"));
    // A code without a hyphen is split into language and region as well.
    EXPECT_EQ(nameForLanguageCode(QStringLiteral("enGB")), QStringLiteral("English (United Kingdom)"));
    EXPECT_EQ(nameForLanguageCode(QStringLiteral("fr")), QStringLiteral("French"));
    EXPECT_EQ(nameForLanguageCode(QStringLiteral("com.apple.speech.personalvoice.x")), QString());
}

TEST(TextHelpers, FeetInchesAndEighths)
{
    // The fraction of a foot is multiplied by 12 and rounded: 0.84 * 12 = 10.08 gives 10 inches.
    // For 5.99 it is 11.88, which rounds to 12 and carries into the feet, and zero inches are not
    // written.
    const struct {
        double feet;
        int decimals;
        const char* text;
    } feetRows[] = {{6.0, 0, "6'"}, {5.75, 0, "5' 9\""}, {5.84, 0, "5' 10\""}, {5.99, 0, "6'"}, {5.8, 1, "5' 9.6\""}};
    for (const auto& row : feetRows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(footInchStringForFloatWithInchDecCount(row.feet, row.decimals), QString::fromLatin1(row.text));
    }
    EXPECT_DOUBLE_EQ(feetFromMeters(1), 3.2808399);
    EXPECT_DOUBLE_EQ(metersFromFeet(3.2808399), 1);
    EXPECT_EQ(footInchStringWithInchDecCountFromMeterString(0, QStringLiteral("2")), QStringLiteral("6' 7\""));
    // The trip back is not exact: 2 m was rounded to 6' 7" above, and 79 inches are 2.0066 m,
    // written as 2.01.
    EXPECT_EQ(meterStringWithDecCountFromFootInchString(2, QStringLiteral("6' 7\"")), QStringLiteral("2.01"));
    // A number without foot or inch marks is taken as inches: 12 inches are 0.3048 m. The final
    // zero of 0.30 is dropped.
    EXPECT_EQ(meterStringWithDecCountFromFootInchString(2, QStringLiteral("12")), QStringLiteral("0.3"));
    EXPECT_EQ(meterStringWithDecCountFromFootInchString(2, QString()), QStringLiteral("0"));

    // The sign covers the fraction too, so "-1 1/8" is -1.125. In the last row 9/8 is no valid
    // fraction and only the 4 counts.
    const struct {
        const char* text;
        double value;
    } eighthRows[] = {{"3 5/8", 3.625}, {"5/8", 0.625}, {"-1 1/8", -1.125}, {"2.5", 2.5}, {"4 9/8", 4}};
    for (const auto& row : eighthRows) {
        SCOPED_TRACE(row.text);
        EXPECT_DOUBLE_EQ(floatForEightsStr(QString::fromLatin1(row.text)), row.value);
    }
    EXPECT_EQ(stringForEightsFloat(3.625), QStringLiteral("3 5/8"));
    // Eighths are not reduced: a half stays 4/8.
    EXPECT_EQ(stringForEightsFloat(0.5), QStringLiteral("4/8"));
    EXPECT_EQ(stringForEightsFloat(-2), QStringLiteral("-2"));
    // Without a whole part the minus moves to the fraction, so it is not lost with the zero.
    EXPECT_EQ(stringForEightsFloat(-0.125), QStringLiteral("-1/8"));
    EXPECT_DOUBLE_EQ(eightsFloatForFloat(1.1), 1.125);
    // Rounding goes away from zero to the next eighth: 2.3 * 8 = 18.4 becomes 19, and 19 / 8 is
    // 2.375. The nearest eighth would be 2.25.
    EXPECT_DOUBLE_EQ(eightsFloatForFloat(-2.3), -2.375);
    EXPECT_DOUBLE_EQ(eightsFloatForFloat(0.8), 0.875);
    // This value lies above 7/8 and is returned as it is, not raised to 1.
    EXPECT_DOUBLE_EQ(eightsFloatForFloat(0.995), 0.995);
    EXPECT_DOUBLE_EQ(eightsFloatForFloat(4), 4);

    // The precision is an upper limit: unused decimals are left out, while the zeros of 100 stay.
    EXPECT_EQ(stringForDoublePrecision(2.5, 3), QStringLiteral("2.5"));
    EXPECT_EQ(stringForDoublePrecision(0.25, 3), QStringLiteral("0.25"));
    EXPECT_EQ(stringForDoublePrecision(100, 2), QStringLiteral("100"));
    EXPECT_EQ(stringForDoublePrecision(0.0001, 2), QStringLiteral("0"));
    EXPECT_EQ(stringForDoublePrecision(0, 2), QStringLiteral("0"));
    // The next multiple upwards is taken, although 5 is nearer to 7 than 10 is.
    EXPECT_EQ(roundIntegerToNearestMultiple(7, 5), 10);
    EXPECT_EQ(roundIntegerToNearestMultiple(10, 5), 10);
    // A multiple of 0 leaves the number unchanged.
    EXPECT_EQ(roundIntegerToNearestMultiple(7, 0), 7);
    EXPECT_EQ(binaryStringWithInteger(5), QStringLiteral("101"));
    // Leading zeros are not written, so for 0 nothing remains.
    EXPECT_EQ(binaryStringWithInteger(0), QString());
}

TEST(TextHelpers, Sorting)
{
    // Whole numbers and reals in one list are ordered by value, whatever their type.
    QVariantList numbers{10, 9, 1.5};
    sortMutableArray(numbers);
    EXPECT_EQ(numbers, QVariantList({1.5, 9, 10}));

    QVariantList texts{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("c")};
    sortMutableArray(texts);
    EXPECT_EQ(texts, QVariantList({QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));

    // Runs of digits compare as numbers; plain text order would put "Take 10" before "Take 9".
    QStringList names{QStringLiteral("Take 10"), QStringLiteral("Take 9"), QStringLiteral("Take 1")};
    numericallySortMutableArrayOfStrings(names);
    EXPECT_EQ(names, QStringList({"Take 1", "Take 9", "Take 10"}));

    QVariantList rows{QVariantMap{{"n", "b10"}}, QVariantMap{{"n", "b9"}}, QVariantMap{{"n", "a"}}};
    sortDictArrayByKeyAscending(rows, QStringLiteral("n"), true);
    EXPECT_EQ(rows.first().toMap().value("n").toString(), QStringLiteral("a"));
    EXPECT_EQ(rows.last().toMap().value("n").toString(), QStringLiteral("b10"));
    sortDictArrayByKeyAscending(rows, QStringLiteral("n"), false);
    EXPECT_EQ(rows.first().toMap().value("n").toString(), QStringLiteral("b10"));

    // A repeated element appears once in the result. Its order is not part of the check.
    const QVariantList both = intersectArrayWithArray({1, 2, 2, 3}, {2, 3, 4});
    EXPECT_EQ(both.size(), 2);
    EXPECT_TRUE(both.contains(2) && both.contains(3));
    // The integer 3 matches the real 3.0, because numbers are compared by value.
    EXPECT_EQ(indexOfNumberInArrayOfNumbers(3, {1, 2.0, 3.0}), 2);
    EXPECT_EQ(indexOfNumberInArrayOfNumbers(7, {1, 2}), -1);
}

TEST(TextHelpers, JsonObjectsOnly)
{
    const QVariantMap groups{{"L", "Locations"}, {"P", "People"}, {"n", 3}};
    const QString json = jsonStringForDict(groups);
    EXPECT_EQ(json, QStringLiteral("{\"L\":\"Locations\",\"P\":\"People\",\"n\":3}"));
    EXPECT_EQ(dictFromJsonString(json), groups);
    EXPECT_EQ(dictFromJsonString(QStringLiteral("\n  ") + json + QStringLiteral("  \n")), groups);
    // An empty dictionary gives an empty text and not "{}".
    EXPECT_EQ(jsonStringForDict(QVariantMap()), QString());

    // Whatever is not a JSON object reads as an empty map, so a caller cannot tell broken input
    // from an empty object.
    for (const char* notAnObject : {"", "   \n", "[1,2]", "\"text\"", "42", "{broken", "null"}) {
        SCOPED_TRACE(notAnObject);
        EXPECT_TRUE(dictFromJsonString(QString::fromLatin1(notAnObject)).isEmpty());
    }
}

// Stored attributes are read by a direct path for compact objects of texts;
// every text, escaped or not, must come back as the JSON parser reads it,
// and whatever that path does not take must still reach the parser.
TEST(TextHelpers, JsonTextObjectsReadAsTheParserReadsThem)
{
    // The reference reading: Qt's parser on the trimmed text, with an empty map for anything but
    // an object.
    const auto parsed = [](const QString& text) {
        const QJsonDocument document = QJsonDocument::fromJson(text.trimmed().toUtf8());
        return document.isObject() ? document.object().toVariantMap() : QVariantMap();
    };
    const QString written = jsonStringForDict({{QStringLiteral("name"), QStringLiteral("A001 \u201Cwide\u201D")},
                                               {QStringLiteral("quote\"back\\slash"), QStringLiteral("tab\tline\nend/")},
                                               {QStringLiteral("ctl"), QString(QChar(0x01)) + QChar(0x7F) + QChar(0xE9)},
                                               {QStringLiteral("empty"), QString()},
                                               {QStringLiteral("emoji"), QStringLiteral("\U0001F3AC")}});
    // No expected values are listed, since the parser decides what each text means. The rows cover
    // escapes, lone surrogates, repeated keys, spaces, nested values and several kinds of broken
    // input.
    const QStringList texts = {
        written,
        QStringLiteral("{}"),
        QStringLiteral(R"({"a":"\u0041\u00e9\u20AC","b":"\/\b\f\r"})"),
        QStringLiteral(R"({"pair":"\ud83c\udfac","lone":"\ud83c"})"),
        QStringLiteral(R"({"nul":"a\u0000b"})"),
        QStringLiteral(R"({"a":"1","a":"2"})"),
        QStringLiteral(R"({ "a" : "spaced" })"),
        QStringLiteral(R"({"n":12.5,"t":true,"z":null,"o":{"x":"y"},"l":["q"]})"),
        QStringLiteral(R"({"a":"unterminated)"),
        QStringLiteral(R"({"a":"bad \x escape"})"),
        QStringLiteral(R"({"a":"short \u12"})"),
        QStringLiteral(R"({"a":"b"} trailing)"),
        QStringLiteral(R"({"a":"b",})"),
        QStringLiteral("{\"raw\":\"line\nbreak\"}"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(dictFromJsonString(text), parsed(text));
    }
    // Checked against a literal as well, so that writer and reader cannot agree on the same wrong
    // escaping.
    EXPECT_EQ(dictFromJsonString(written).value(QStringLiteral("quote\"back\\slash")).toString(),
              QStringLiteral("tab\tline\nend/"));
}

// Attribute dictionaries are written without the JSON document; the text
// must be the document's own, byte for byte, for every character.
TEST(TextHelpers, TextDictionariesAreWrittenAsTheJsonDocumentWritesThem)
{
    const auto documentJson = [](const QVariantMap& dictionary) {
        return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(dictionary)).toJson(QJsonDocument::Compact));
    };
    // Takes in the control characters from 0 on, which JSON allows inside a text only in escaped
    // form.
    QString everyAscii;
    for (char16_t u = 0; u < 0x80; ++u)
        everyAscii += QChar(u);
    // The order matters: the entries that need no JSON document have to stay in front, since
    // plainCount splits the list by position. A new plain entry goes before the emoji row and
    // raises the count.
    const QList<QVariantMap> dictionaries = {
        {{QStringLiteral("name"), QStringLiteral("A001C001")}, {QStringLiteral("duration"), QStringLiteral("1001/30000s")}},
        {{QStringLiteral("value"), everyAscii}},
        {{QStringLiteral("quote\"and\\slash"), QStringLiteral("tab\there\r\n\b\f\x01\x1f\x7f")}},
        {{QStringLiteral("src"), QStringLiteral("file:///Volumes/Médias/Säule 2/クリップ.mov")}},
        {{QStringLiteral("note"), QString(QChar(0x80)) + QChar(0x9F) + QChar(0xFFFD) + QChar(0xFFFF)}},
        {{QStringLiteral("empty"), QString()}, {QString(), QStringLiteral("no name")}},
        // Written through the document: surrogates, keys beyond ASCII, non-texts.
        {{QStringLiteral("emoji"), QStringLiteral("take \U0001F3AC")}},
        {{QStringLiteral("src"), QStringLiteral("file:///Volumes/Media/Harbour Lights/Day 01/take \U0001F3AC.mov")}},
        {{QStringLiteral("Zeit"), QStringLiteral("1")}, {QStringLiteral("Ähre"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("3")}},
        {{QStringLiteral("count"), 3}, {QStringLiteral("name"), QStringLiteral("n")}},
    };
    // The dictionaries before those written through the document.
    const qsizetype plainCount = 6;
    for (qsizetype at = 0; at < dictionaries.size(); ++at) {
        const QVariantMap& dictionary = dictionaries[at];
        SCOPED_TRACE(documentJson(dictionary).toStdString());
        EXPECT_EQ(jsonStringForDict(dictionary), documentJson(dictionary));
        // The expected map also passes through QJsonObject, so both sides have undergone the same
        // changes of type.
        EXPECT_EQ(dictFromJsonString(jsonStringForDict(dictionary)), QJsonDocument(QJsonObject::fromVariantMap(dictionary)).object().toVariantMap());
        // The same texts as sorted pairs: the same text, or none where only
        // the document writes it.
        QList<QPair<QString, QString>> pairs;
        // A QVariantMap is walked in key order, which gives the sorted pairs that the function
        // takes.
        for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
            if (it.value().typeId() == QMetaType::QString)
                pairs.append({it.key(), it.value().toString()});
        }
        // A value that is no text was left out of the pairs, so their JSON could not match; such a
        // dictionary is skipped here.
        if (pairs.size() != dictionary.size())
            continue;
        const std::optional<QString> fromPairs = plainJsonStringForTexts(pairs);
        // A missing value is a regular answer, telling the caller to use the document instead. It
        // is expected exactly from index 6 on.
        ASSERT_EQ(fromPairs.has_value(), at < plainCount);
        if (fromPairs) {
            EXPECT_EQ(*fromPairs, documentJson(dictionary));
        }
    }
}

TEST(TextHelpers, LogsErrorDetails)
{
    LogCapture log;
    logError({QVariantMap{{"reason", "disk full"}}, {}});
    // The outer details are empty and two nested ones follow. Looking for "two" shows that logging
    // goes on past the first of them.
    logError({QVariantMap(), {QVariantMap{{"field", "one"}}, QVariantMap{{"field", "two"}}}});
    EXPECT_TRUE(log.contains(QStringLiteral("disk full")));
    EXPECT_TRUE(log.contains(QStringLiteral("DetailedError:")));
    EXPECT_TRUE(log.contains(QStringLiteral("two")));
}

/*
 * Turns text into numbers and numbers into text, reshapes text for display and for speech, and
 * sorts and searches small lists. Number reading goes through one scanner that cuts out the
 * leading number for std::from_chars; the length and eighths conversions build on it. The
 * shortest-form writers share one quick path and fall back to Qt where spellings differ. The sorts
 * work in place on the caller's list and are stable, so equal entries keep their order. Nothing is
 * kept between calls.
 */
#include "VellUtilsText.h"

#include "LocalizedStrings.h"
#include "Log.h"
#include "TextServices.h"

#include <QDebug>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

namespace VellUtils {

namespace {

// The leading number of a text in ASCII, for std::from_chars (which never
// looks at the C locale).
std::string leadingNumberText(const QString& text, bool allowFraction)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    std::string out;
    // A plus sign is skipped but not copied, because std::from_chars does not accept one.
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        if (text.at(i) == QLatin1Char('-'))
            out += '-';
        ++i;
    }
    // Takes ASCII digits only and tells whether there were any, which is how ".", "-" and an
    // unfinished exponent are recognised.
    auto takeDigits = [&] {
        bool any = false;
        while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
            out += char(text.at(i).unicode());
            ++i;
            any = true;
        }
        return any;
    };
    bool digits = takeDigits();
    if (allowFraction) {
        if (i < text.size() && text.at(i) == QLatin1Char('.')) {
            out += '.';
            ++i;
            // takeDigits must stand first in the condition: the other way round, digits before the
            // point would skip the call and "2.5" would read as 2.
            digits = takeDigits() || digits;
        }
        if (digits && i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
            const qsizetype mark = i;
            const size_t outMark = out.size();
            out += 'e';
            ++i;
            if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
                out += char(text.at(i).unicode());
                ++i;
            }
            // An e without digits after it belongs to the text that follows, so it is taken back:
            // "12em" gives "12".
            if (!takeDigits()) {
                i = mark;
                out.resize(outMark);
            }
        }
    }
    // A sign or a point alone gives the empty text, which the callers read as 0.
    return digits ? out : std::string();
}

} // namespace

namespace {

// Below 1e15 the standard library's shortest form is spelled as Qt's;
// above, Qt pads digits with zeros, and Qt writes no sign on a zero. The
// length written to text, or 0 where Qt's own spelling is needed.
std::ptrdiff_t quickShortestNumber(double value, char (&text)[32])
{
    // The negated comparison also sends NaN to Qt, since any comparison with NaN is false.
    if (value == 0 || !(std::fabs(value) < 1e15))
        return 0;
    const std::to_chars_result written = std::to_chars(std::begin(text), std::end(text), value);
    return written.ec == std::errc() ? written.ptr - text : 0;
}

} // namespace

QString shortestNumberText(double value)
{
    char text[32];
    if (const std::ptrdiff_t length = quickShortestNumber(value, text))
        return QString::fromLatin1(text, length);
    // Reached for zero, for NaN and for magnitudes from 1e15 up, where the quick path answered 0.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray shortestNumberBytes(double value)
{
    char text[32];
    if (const std::ptrdiff_t length = quickShortestNumber(value, text))
        return QByteArray(text, length);
    return QString::number(value, 'g', QLocale::FloatingPointShortest).toLatin1();
}

// Spells a number as shortestNumberBytes does, but the quick path appends straight from the stack
// buffer without a temporary QByteArray.
void appendShortestNumberBytes(QByteArray& bytes, double value)
{
    char text[32];
    if (const std::ptrdiff_t length = quickShortestNumber(value, text))
        bytes.append(text, length);
    else
        bytes.append(shortestNumberBytes(value));
}

// Reads the number a text starts with and ignores the rest: "12.5 mm" gives 12.5. Text without a
// leading number gives 0, so the caller cannot tell it from a real zero.
double doubleValue(const QString& text)
{
    const std::string number = leadingNumberText(text, true);
    if (number.empty())
        return 0;
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return number.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    return result.ec == std::errc() ? value : 0;
}

// Stops at the first character that is no digit, a point included: "12.9" gives 12 and "-7A" gives
// -7. Numbers too large for 64 bits stop at the limit on their side.
qint64 integerValue(const QString& text)
{
    const std::string number = leadingNumberText(text, false);
    if (number.empty())
        return 0;
    qint64 value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        return number.front() == '-' ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return result.ec == std::errc() ? value : 0;
}

// Narrows by clamping, since a plain cast would wrap: "3000000000" gives 2147483647.
int intValue(const QString& text)
{
    const qint64 value = integerValue(text);
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(value);
}

// The first argument ends up last: "b" and "a" with the separator ", " give "a, b". An empty side
// drops the separator too.
QString stringByAppendingStringToStrWithSeparator(const QString& string, const QString& toStr, const QString& separator)
{
    if (string.isEmpty())
        return toStr;
    if (toStr.isEmpty())
        return string;
    return toStr + separator + string;
}

namespace {

// Bool counts as a number. sortMutableArray asks this of the first entry only, to choose how the
// whole list is compared.
bool isNumberVariant(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Format 'f' keeps large values free of an exponent. The callers here pass whole values, so no
// rounding takes place.
QString wholeNumberText(double value)
{
    return QString::number(value, 'f', 0);
}

} // namespace

bool stringHasSubstring(const QString& text, const QString& part)
{
    // QString::contains finds an empty part in every text; here an empty part is not found.
    return !part.isEmpty() && text.contains(part);
}

bool stringContainsString(const QString& text, const QString& part)
{
    return !part.isEmpty() && text.contains(part);
}

QString lowercaseCapitalizedString(const QString& text)
{
    if (text.isEmpty())
        return text;
    // A character stored as a surrogate pair is kept whole, since half of it could not be changed
    // to upper case.
    const qsizetype firstLength = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(firstLength).toUpper() + text.mid(firstLength).toLower();
}

QString stringByReplacingNonBreakingSpacesInString(const QString& text)
{
    if (text.isNull())
        return text;
    // Covers the no-break space and its narrow form, each replaced one for one, so positions in
    // the text stay valid.
    QString out = text;
    out.replace(QChar(0x00A0), QLatin1Char(' '));
    out.replace(QChar(0x202F), QLatin1Char(' '));
    return out;
}

QString prefixStringWithLeadingZeroesToLength(const QString& text, int length)
{
    return prefixStringWithLeadingCharStrToLength(text, QStringLiteral("0"), length);
}

QString prefixStringWithLeadingCharStrToLength(const QString& text, const QString& padText, int length)
{
    // Empty text stays empty instead of turning into a row of padding, and longer text is not cut.
    // "7" padded with "0" to length 3 gives "007".
    if (text.isEmpty() || text.size() >= length)
        return text;
    // Only the first character of padText is used; without one the padding is spaces.
    const QChar pad = padText.isEmpty() ? QLatin1Char(' ') : padText.at(0);
    return QString(length - text.size(), pad) + text;
}

QString stringByTrimmingLeadingCharStrFromString(const QString& padText, const QString& text)
{
    // Padding of any other length than one leaves the text unchanged. Text made of nothing but the
    // padding becomes empty: "0" taken from "000" gives "".
    if (padText.size() != 1)
        return text;
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == padText.at(0))
        ++i;
    return text.mid(i);
}

QString stringByStrippingTrailingZeroesFromString(const QString& text)
{
    // Without a point the zeros are part of the value, so "100" stays as it is.
    if (!text.contains(QLatin1Char('.')))
        return text;
    QString out = text;
    // Zeros go before the point, so that "2.00" passes through "2." and ends as "2".
    while (out.endsWith(QLatin1Char('0')))
        out.chop(1);
    if (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out;
}

QString stringByStrippingCharactersInSetFromString(const CharacterSet& set, const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Goes by code points, so a character beyond the 16-bit range is tested and copied as one.
    for (const uint codePoint : text.toUcs4()) {
        if (!set.contains(char32_t(codePoint)))
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1);
    }
    return out;
}

QString stringByStrippingCharactersInArrayFromString(const QStringList& parts, const QString& text)
{
    QString out = text;
    // Each part is removed from what the earlier ones left, so order matters: "b" then "ac"
    // empties "abc", while "ac" then "b" leaves "ac".
    for (const QString& part : parts) {
        if (!part.isEmpty())
            out.remove(part);
    }
    return out;
}

QString stringByStrippingAccentsAndDiacriticsFromString(const QString& text)
{
    QString out = text;
    // These characters are replaced before the transliteration, so their plain forms are settled
    // here and not by TextServices.
    out.replace(QChar(0x2022), QLatin1Char('*'));
    for (const char16_t quote : {u'\u00B0', u'\u2019', u'\u2018'})
        out.replace(QChar(quote), QLatin1Char('\''));
    for (const char16_t quote : {u'\u201C', u'\u201D'})
        out.replace(QChar(quote), QLatin1Char('"'));
    return TextServices::foldingDiacritics(TextServices::asciiTransliteration(out), QStringLiteral("en_US"));
}

QString nameForLanguageCode(const QString& code)
{
    // A voice identifier with this prefix is no language code and gives the empty text.
    if (code.startsWith(QLatin1String("com.apple.speech.personalvoice.")))
        return QString();
    QString language;
    QString region;
    const qsizetype dash = code.indexOf(QLatin1Char('-'));
    if (dash >= 0) {
        language = code.left(dash);
        region = code.mid(dash + 1, 2);
    } else if (code.size() == 4) {
        // Four characters without a dash are language and region run together: "enUS" splits into
        // "en" and "US".
        language = code.left(2);
        region = code.right(2);
    } else {
        language = code;
    }
    QString languageName = TextServices::displayNameForLanguage(language);
    // An empty name leads to a second lookup in the system locale; the region below does the same
    // and at last falls back to its bare code.
    if (languageName.isEmpty())
        languageName = TextServices::displayNameForLanguage(language, TextServices::systemLocaleName());
    if (region.isEmpty())
        return languageName;
    QString regionName = TextServices::displayNameForRegion(region);
    if (regionName.isEmpty())
        regionName = TextServices::displayNameForRegion(region, TextServices::systemLocaleName());
    if (regionName.isEmpty())
        regionName = region;
    // 28 characters fit as they are; from 29 on, the first 28 are kept and the dots added.
    if (regionName.size() >= 29)
        regionName = regionName.left(28) + QStringLiteral("...");
    return languageName + QStringLiteral(" (") + regionName + QLatin1Char(')');
}

QString letterspacedString(const QString& text)
{
    QStringList letters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair counts as one letter, since a space between its halves would break the
        // character.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        letters << text.mid(i, length);
        i += length - 1;
    }
    return letters.join(QLatin1Char(' '));
}

QString stringWithNatoPhoneticReplacementsForString(bool nato, const QString& text)
{
    const QString baseKey = nato ? QStringLiteral("NatoPhoeneticWordForLetter") : QStringLiteral("PhoeneticWordForLetter");
    QString out = text.toUpper();
    // Each round works on the result of the earlier ones. A capital inside a replacement word is
    // therefore replaced again if its letter comes later in the alphabet.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        out = stringByReplacingOccurrencesOfStringInStringUsingPhoneticBaseString(QString(QLatin1Char(letter)), out, baseKey);
    return out;
}

QString stringByReplacingOccurrencesOfStringInStringUsingPhoneticBaseString(const QString& letter, const QString& text,
                                                                            const QString& baseKey)
{
    if (letter.isEmpty())
        return text;
    QString out = text;
    // The word is looked up under the key and letter joined, such as "PhoeneticWordForLetterA".
    return out.replace(letter, NSLocalizedString(baseKey + letter));
}

QString stringWithPhoneticReplacementsForResolutonString(const QString& text)
{
    static const char* const kReplacements[][2] = {
        {"X", " by "}, {"_", " "}, {"P", " p "}, {"I", " i "}, {"2:1", "2 to 1"},
        {"480", "4 80"}, {"486", "4 86"}, {"576", "5 76"}, {"640", "6 40"}, {"720", "7 20"},
        {"854", "8 54"}, {"864", "8 64"}, {"960", "9 60"}, {"1024", "10 24"}, {"1080", "10 80"},
        {"1152", "11 52"}, {"1280", "12 80"}, {"1440", "14 40"}, {"1556", "15 56"}, {"1620", "16 20"},
        {"1920", "19 20"}, {"1998", "19 98"}, {"2048", "2 0 48"}, {"2160", "21 60"}, {"2304", "23 0 4"},
        {"2560", "25 60"}, {"2700", "27 hundred"}, {"2880", "28 80"}, {"3072", "3 0 72"}, {"3112", "3 1 1 2"},
        {"3600", "36 hundred"}, {"3840", "38 40"}, {"4000", "4 thousand"}, {"4096", "4 0 96"}, {"4320", "43 20"},
        {"4800", "48 hundred"}, {"5120", "51 20"}, {"6000", "6 thousand"}, {"7000", "7 thousand"}, {"7680", "76 80"},
        {"10000", "100 thousand"}, {"HD", "h d"},
    };
    // The text is in capitals while the table's replacements hold only digits and small letters,
    // so later letter keys do not hit inserted words. "1920x1080" becomes "1920 by 1080", then
    // "1920 by 10 80", then "19 20 by 10 80".
    QString out = text.toUpper();
    for (const auto& pair : kReplacements)
        out.replace(QLatin1String(pair[0]), QLatin1String(pair[1]));
    out.replace(QLatin1String("WS"), NSLocalizedString(QStringLiteral("Wide")));
    out.replace(QLatin1String("WD"), NSLocalizedString(QStringLiteral("WideDouble")));
    return out;
}

QString base64StringForString(const QString& text)
{
    // The encoded bytes are UTF-16 with the low byte first, led by the byte order mark FF FE.
    // Writing each byte by hand keeps that order on any machine: "A" gives FF FE 41 00.
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return QString::fromLatin1(bytes.toBase64());
}

int countSubstringsInString(const QString& part, const QString& text)
{
    // An empty part would match at every place without moving from forward, and the loop below
    // would not end.
    if (part.isEmpty() || text.isEmpty())
        return 0;
    int count = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(part, from)) >= 0) {
        ++count;
        // Steps over the whole match, so overlapping ones are not counted: "aa" occurs once in
        // "aaa".
        from += part.size();
    }
    return count;
}

// Answers the value in decimal: "0x1F" gives "31". Reading stops at the first character that is no
// hex digit, and text without any gives "0".
QString stringFromHexString(const QString& text)
{
    auto hexDigit = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    };
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    // The prefix is skipped only when a hex digit follows it.
    if (text.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0 && i + 2 < text.size()
        && hexDigit(text.at(i + 2)) >= 0)
        i += 2;
    quint64 value = 0;
    bool overflow = false;
    for (; i < text.size() && hexDigit(text.at(i)) >= 0; ++i) {
        // Checked before the shift: a value above this limit has bits in its top four places,
        // which the shift would lose. The result then stays at the largest 64-bit number.
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            overflow = true;
        value = (value << 4) | quint64(hexDigit(text.at(i)));
    }
    return QString::number(overflow ? std::numeric_limits<quint64>::max() : value);
}

QString stringForStringWithMaxLen(const QString& text, int maxLength)
{
    // QString::left answers the whole text for a negative length, so such lengths are caught
    // first.
    return maxLength <= 0 ? QString() : text.left(maxLength);
}

double feetFromMeters(double meters)
{
    return meters * kFeetPerMeter;
}

// Divides by the factor feetFromMeters multiplies by, so the two undo each other apart from
// rounding.
double metersFromFeet(double feet)
{
    return feet / kFeetPerMeter;
}

QString footInchStringForFloatWithInchDecCount(double feet, int inchDecimals)
{
    // Rounding to hundredths of a foot comes first, and the inches are taken from those two
    // digits: 5.5 becomes "5.50", then 5 feet and 0.50 * 12 = 6 inches.
    const QString text = QString::number(feet, 'f', 2);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const double whole = doubleValue(point < 0 ? text : text.left(point + 1));
    const double inches = point < 0 ? 0 : doubleValue(text.mid(point)) * 12;
    if (!(inches > 0))
        return wholeNumberText(whole) + QLatin1Char('\'');
    const QString inchText = stringByStrippingTrailingZeroesFromString(QString::number(inches, 'f', std::max(0, inchDecimals)));
    // Rounding can fill up the foot: 1.99 leaves 0.99 * 12 = 11.88 inches, which without decimals
    // reads "12", so the answer is 2 feet.
    if (inchText == QLatin1String("12"))
        return wholeNumberText(whole + 1) + QLatin1Char('\'');
    // Inches can also round away: 5.01 leaves 0.12, which reads "0" without decimals, so only the
    // feet are written.
    if (inchText.isEmpty() || inchText == QLatin1String("0"))
        return wholeNumberText(whole) + QLatin1Char('\'');
    return wholeNumberText(whole) + QStringLiteral("' ") + inchText + QLatin1Char('"');
}

QString footInchStringWithInchDecCountFromMeterString(int inchDecimals, const QString& meterText)
{
    return footInchStringForFloatWithInchDecCount(feetFromMeters(doubleValue(meterText)), inchDecimals);
}

QString meterStringWithDecCountFromFootInchString(int decimals, const QString& footInchText)
{
    if (footInchText.isEmpty())
        return QStringLiteral("0");
    const qsizetype mark = footInchText.indexOf(QLatin1Char('\''));
    const CharacterSet notNumber = CharacterSet::fromCharacters(QStringLiteral("0123456789.")).inverted();
    // Without a foot mark the whole text counts as inches: "18" is 18 / 12 = 1.5 feet. With one,
    // 5' 6" is 5 + 6 / 12 = 5.5 feet. The marks themselves are stripped with everything else that
    // is no digit or point.
    const QString feetText = mark < 0 ? QString() : stringByStrippingCharactersInSetFromString(notNumber, footInchText.left(mark));
    const QString inchText = stringByStrippingCharactersInSetFromString(notNumber, mark < 0 ? footInchText : footInchText.mid(mark));
    const double meters = metersFromFeet(doubleValue(feetText) + doubleValue(inchText) / 12);
    return stringByStrippingTrailingZeroesFromString(QString::number(meters, 'f', std::max(0, decimals)));
}

double floatForEightsStr(const QString& text)
{
    QString rest = text;
    // The sign is set aside so that the fraction adds to the size of the number: "-1 1/8" is -(1 +
    // 0.125), not -1 + 0.125.
    const bool negative = rest.startsWith(QLatin1Char('-'));
    if (negative)
        rest.remove(0, 1);
    double value;
    if (rest.endsWith(QLatin1String("/8"))) {
        // The whole part needs a space after it: "2 3/8" gives 2 + 0.375, and "3/8" alone starts
        // from 0.
        const qsizetype space = rest.indexOf(QLatin1Char(' '));
        value = space < 0 ? 0 : doubleValue(rest.left(space));
        for (int k = 1; k <= 7; ++k) {
            if (rest.endsWith(QStringLiteral("%1/8").arg(k))) {
                value += k / 8.0;
                break;
            }
        }
    } else {
        value = doubleValue(rest);
    }
    return negative ? -value : value;
}

// Expects a value that already lies on an eighth. Fractions are not reduced: 2.375 gives "2 3/8"
// and -0.5 gives "-4/8".
QString stringForEightsFloat(double value)
{
    const double magnitude = std::fabs(value);
    const double whole = std::trunc(magnitude);
    const double fraction = magnitude - whole;
    QString text;
    if (fraction == 0) {
        text = wholeNumberText(whole);
    } else {
        QString fractionText;
        for (int k = 1; k <= 7; ++k) {
            // An exact comparison works because eighths have an exact binary form.
            if (fraction == k / 8.0)
                fractionText = QStringLiteral("%1/8").arg(k);
        }
        text = whole == 0 ? fractionText : wholeNumberText(whole) + QLatin1Char(' ') + fractionText;
    }
    return value < 0 ? QLatin1Char('-') + text : text;
}

double eightsFloatForFloat(double value)
{
    // Works on the size and puts the sign back at the end, so negative values mirror positive
    // ones: -2.3 gives -2.375.
    const double magnitude = std::fabs(value);
    const double whole = std::trunc(magnitude);
    double fraction = magnitude - whole;
    if (fraction == 0)
        return value;
    // Up to 0.75 the fraction rounds up to the next eighth: 0.3 * 8 = 2.4, up to 3, is 0.375.
    // Above that, up to 0.99, it becomes 0.875 even where this is downward, so 2.9 gives 2.875 and
    // not 3.
    if (fraction <= 0.75)
        fraction = std::ceil(fraction * 8) / 8;
    else if (fraction <= 0.99)
        fraction = 0.875;
    const double result = whole + fraction;
    return value < 0 ? -result : result;
}

QString stringForDoublePrecision(double value, int precision)
{
    if (value == 0)
        return QStringLiteral("0");
    QString text = QString::number(value, 'f', std::max(0, precision));
    while (text.startsWith(QLatin1Char('0')))
        text.remove(0, 1);
    // Zeros at the end are dropped only behind a point; "100" must keep them.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    // 0.4 without decimals is written "0" and has lost its only digit by now.
    if (text.isEmpty())
        return QStringLiteral("0");
    // Gives back the zero stripped above. With two decimals, 0.5 goes from "0.50" to ".5" to
    // "0.5", and 0.001 from "0.00" to "." to "0." to "0".
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.isEmpty() ? QStringLiteral("0") : text;
}

qint64 roundIntegerToNearestMultiple(qint64 value, qint64 multiple)
{
    // The test for 0 must come first, since the remainder by 0 is undefined.
    if (multiple == 0 || value % multiple == 0)
        return value;
    // For positive arguments this goes up to the next multiple, however near the lower one is: 11
    // and 5 give 11 + 5 - 1 = 15.
    return value + multiple - value % multiple;
}

QString binaryStringWithInteger(qint64 value)
{
    // Zero gives the empty text, not "0".
    if (value == 0)
        return QString();
    // The cast writes a negative number as its 64-bit two's complement, so -1 is 64 ones.
    return QString::number(quint64(value), 2);
}

void sortMutableArray(QVariantList& list)
{
    if (list.size() < 2)
        return;
    if (isNumberVariant(list.first())) {
        sortMutableArrayOfNumbers(list);
        return;
    }
    std::stable_sort(list.begin(), list.end(), [](const QVariant& a, const QVariant& b) {
        return TextServices::localizedCaseInsensitiveCompare(a.toString(), b.toString()) < 0;
    });
}

void sortMutableArray(QStringList& list)
{
    if (list.size() < 2)
        return;
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return TextServices::localizedCaseInsensitiveCompare(a, b) < 0;
    });
}

void sortMutableArrayOfNumbers(QVariantList& list)
{
    std::stable_sort(list.begin(), list.end(), [](const QVariant& a, const QVariant& b) {
        // Numbers are compared as doubles, so neighbouring integers beyond 2^53 can count as equal
        // and keep their order. An entry that does not convert counts as 0.
        return a.toDouble() < b.toDouble();
    });
}

void numericallySortMutableArrayOfStrings(QStringList& list)
{
    // A digit in a single entry is enough to have the whole list compared numerically.
    const bool anyDigit = std::any_of(list.cbegin(), list.cend(), [](const QString& text) {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    });
    if (!anyDigit) {
        sortMutableArray(list);
        return;
    }
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return TextServices::numericCompare(a, b) < 0;
    });
}

void sortDictArrayByKeyAscending(QVariantList& dictionaries, const QString& key, bool ascending)
{
    if (dictionaries.size() < 2)
        return;
    // A missing key compares as empty text. Both directions use a strict comparison, as
    // std::stable_sort requires, so ties keep their order in either one; descending is not simply
    // ascending reversed.
    std::stable_sort(dictionaries.begin(), dictionaries.end(), [&](const QVariant& a, const QVariant& b) {
        const int order = TextServices::numericCompare(a.toMap().value(key).toString(), b.toMap().value(key).toString());
        return ascending ? order < 0 : order > 0;
    });
}

QVariantList intersectArrayWithArray(const QVariantList& first, const QVariantList& second)
{
    QVariantList out;
    // The order is that of the first list and each value appears once: 3, 1, 3, 2 with 2, 3 gives
    // 3, 2.
    for (const QVariant& value : first) {
        if (second.contains(value) && !out.contains(value))
            out << value;
    }
    return out;
}

qsizetype indexOfNumberInArrayOfNumbers(qint64 number, const QVariantList& numbers)
{
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        // An entry that does not convert reads as 0 and so matches a search for 0.
        if (numbers.at(i).toLongLong() == number)
            return i;
    }
    return -1;
}


void logError(const ErrorInfo& error)
{
    auto describe = [](const QVariantMap& info) {
        QString text;
        // The QDebug object is a temporary that ends with this statement, so its output is
        // complete in text before the return.
        QDebug(&text).noquote() << info;
        return text;
    };
    if (error.detailedErrors.isEmpty()) {
        VELL_LOG(QStringLiteral("  %1").arg(describe(error.userInfo)));
        return;
    }
    // When there are detailed errors, they are logged in place of the outer userInfo.
    for (const QVariantMap& detail : error.detailedErrors)
        VELL_LOG(QStringLiteral("  DetailedError: %1").arg(describe(detail)));
}

// Empty text passes; a NUL character does not.
bool isPlainAsciiText(const QString& text)
{
    // Four 16-bit units are tested at once. Taking 1 from each turns a zero unit into 0xFFFF, with
    // its top bit set, while 0x0041 becomes 0x0040 and stays clear. kBeyondAscii covers the bits
    // that a unit below 0x80 leaves empty.
    constexpr quint64 kLow = 0x0001000100010001ull;
    constexpr quint64 kHigh = 0x8000800080008000ull;
    constexpr quint64 kBeyondAscii = 0xFF80FF80FF80FF80ull;
    const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype at = 0;
    for (; at + 4 <= size; at += 4) {
        quint64 word;
        // std::memcpy reads the word without asking for 8-byte alignment of the text.
        std::memcpy(&word, units + at, sizeof word);
        // Of units below 0x80, a zero one is the only one that borrows.
        if ((word & kBeyondAscii) != 0 || ((word - kLow) & ~word & kHigh) != 0)
            return false;
    }
    // The last one to three units do not fill a word and are tested singly by the same rule.
    for (; at < size; ++at) {
        if (units[at] == 0 || units[at] >= 0x80)
            return false;
    }
    return true;
}

} // namespace VellUtils

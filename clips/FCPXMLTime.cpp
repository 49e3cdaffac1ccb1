#include "FCPXMLTime.h"

#include <limits>
#include <utility>

namespace {

// Products of two 64-bit values need 128 bits; GCC and Clang both offer it.
__extension__ typedef __int128 Wide;

constexpr Wide kMax64 = std::numeric_limits<qint64>::max();
constexpr Wide kMin64 = std::numeric_limits<qint64>::min();
// Digits beyond this cannot be part of a 64-bit value anyway.
constexpr Wide kDigitLimit = Wide(1) << 100;

Wide absWide(Wide v)
{
    return v < 0 ? -v : v;
}

Wide gcdWide(Wide a, Wide b)
{
    a = absWide(a);
    b = absWide(b);
    while (b != 0) {
        const Wide rest = a % b;
        a = b;
        b = rest;
    }
    return a;
}

// Reduced, with a positive denominator; nothing for a zero denominator or a
// result outside 64 bits.
std::optional<std::pair<qint64, qint64>> reduced(Wide numerator, Wide denominator)
{
    if (denominator == 0)
        return std::nullopt;
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const Wide divisor = gcdWide(numerator, denominator);
    if (divisor > 1) {
        numerator /= divisor;
        denominator /= divisor;
    }
    if (numerator > kMax64 || numerator < kMin64 || denominator > kMax64)
        return std::nullopt;
    return std::pair(static_cast<qint64>(numerator), static_cast<qint64>(denominator));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

struct Decimal {
    Wide numerator = 0;
    Wide denominator = 1;
    qsizetype length = 0; // characters read
    bool overflow = false;
};

// A sign, digits and an optional fraction at the start of the text; length 0
// when there are no digits.
Decimal readDecimal(QStringView text, bool allowSign)
{
    Decimal result;
    qsizetype i = 0;
    bool negative = false;
    if (allowSign && i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool anyDigit = false;
    bool inFraction = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.') && !inFraction) {
            inFraction = true;
            continue;
        }
        if (!isDigit(c))
            break;
        anyDigit = true;
        if (result.numerator >= kDigitLimit || result.denominator >= kDigitLimit) {
            result.overflow = true;
            continue;
        }
        result.numerator = result.numerator * 10 + (c.unicode() - '0');
        if (inFraction)
            result.denominator *= 10;
    }
    if (!anyDigit)
        return Decimal();
    // A lone trailing "." belongs to the number, as in "5.s".
    result.length = i;
    if (negative)
        result.numerator = -result.numerator;
    return result;
}

qsizetype skipBlanks(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

} // namespace

std::optional<FCPXMLTime> FCPXMLTime::fromRational(qint64 numerator, qint64 denominator)
{
    if (denominator <= 0)
        return std::nullopt;
    const auto parts = reduced(numerator, denominator);
    if (!parts)
        return std::nullopt;
    return FCPXMLTime(parts->first, parts->second);
}

FCPXMLTime FCPXMLTime::fromSeconds(qint64 seconds)
{
    return FCPXMLTime(seconds, 1);
}

std::optional<FCPXMLTime> FCPXMLTime::parse(QStringView text)
{
    if (text.endsWith(QLatin1Char('s')))
        text.chop(1);
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    const QStringView numeratorText = slash < 0 ? text : text.left(slash);
    const Decimal number = readDecimal(numeratorText, true);
    if (number.length == 0 || number.length != numeratorText.size() || number.overflow)
        return std::nullopt;
    Wide denominator = number.denominator;
    Wide numerator = number.numerator;
    if (slash >= 0) {
        const QStringView denominatorText = text.mid(slash + 1);
        const Decimal divisor = readDecimal(denominatorText, false);
        if (divisor.length == 0 || divisor.length != denominatorText.size() || divisor.overflow
            || divisor.denominator != 1 || divisor.numerator <= 0)
            return std::nullopt;
        denominator *= divisor.numerator;
    }
    const auto parts = reduced(numerator, denominator);
    if (!parts)
        return std::nullopt;
    return FCPXMLTime(parts->first, parts->second);
}

FCPXMLTime FCPXMLTime::leadingNumber(QStringView text)
{
    const Decimal number = readDecimal(text.mid(skipBlanks(text)), true);
    if (number.length == 0 || number.overflow)
        return FCPXMLTime();
    const auto parts = reduced(number.numerator, number.denominator);
    return parts ? FCPXMLTime(parts->first, parts->second) : FCPXMLTime();
}

qint64 FCPXMLTime::leadingInteger(QStringView text)
{
    text = text.mid(skipBlanks(text));
    qsizetype end = 0;
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')))
        ++end;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    bool ok = false;
    const qint64 value = text.left(end).toLongLong(&ok);
    return ok ? value : 0;
}

QString FCPXMLTime::fractionText(qint64 numerator, qint64 denominator)
{
    return QString::number(numerator) + QLatin1Char('/') + QString::number(denominator) + QLatin1Char('s');
}

double FCPXMLTime::seconds() const
{
    return static_cast<double>(static_cast<long double>(m_numerator) / static_cast<long double>(m_denominator));
}

std::optional<FCPXMLTime> FCPXMLTime::multipliedBy(qint64 count) const
{
    const auto parts = reduced(Wide(m_numerator) * count, m_denominator);
    if (!parts)
        return std::nullopt;
    return FCPXMLTime(parts->first, parts->second);
}

std::optional<FCPXMLTime> FCPXMLTime::dividedBy(const FCPXMLTime& divisor) const
{
    if (divisor.isZero())
        return std::nullopt;
    const auto parts = reduced(Wide(m_numerator) * divisor.m_denominator, Wide(m_denominator) * divisor.m_numerator);
    if (!parts)
        return std::nullopt;
    return FCPXMLTime(parts->first, parts->second);
}

QString FCPXMLTime::toString() const
{
    if (m_denominator == 1)
        return QString::number(m_numerator) + QLatin1Char('s');
    return fractionText(m_numerator, m_denominator);
}

std::strong_ordering operator<=>(const FCPXMLTime& a, const FCPXMLTime& b)
{
    const Wide left = Wide(a.m_numerator) * b.m_denominator;
    const Wide right = Wide(b.m_numerator) * a.m_denominator;
    if (left < right)
        return std::strong_ordering::less;
    if (left > right)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

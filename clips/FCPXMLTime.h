#pragma once

// A time or frame duration as FCPXML writes it: an exact rational number of
// seconds ("1001/30000s", "5s"). NTSC frame durations such as 1001/30000 have
// no exact binary fraction, so times are kept as 64-bit numerator and
// denominator instead of a double: a day counted on the 1/60000 time base is
// 5,184,000,000 ticks, beyond 32 bits.
//
// Values are always reduced with a positive denominator, so two values are
// equal exactly when their fields are; ordering cross-multiplies in 128 bits
// and never overflows. The same duration written as different fractions
// (15015/360000s and 1001/24000s) is therefore one value.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <compare>
#include <optional>

class FCPXMLTime
{
public:
    constexpr FCPXMLTime() = default;

    // numerator/denominator seconds, reduced; nothing for a denominator of 0
    // or less.
    static std::optional<FCPXMLTime> fromRational(qint64 numerator, qint64 denominator);
    static FCPXMLTime fromSeconds(qint64 seconds);

    // A whole FCPXML time text: an optional "-", a whole or decimal number,
    // optionally "/" and a whole denominator above 0, optionally a trailing
    // "s" ("1001/30000s", "3600s", "1.5s"). Nothing for any other text or
    // for a value that does not fit 64 bits.
    static std::optional<FCPXMLTime> parse(QStringView text);

    // The decimal number at the start of a text (blanks and a sign allowed,
    // digits with an optional fraction), as older texts are read; 0 when the
    // text does not begin with one.
    static FCPXMLTime leadingNumber(QStringView text);

    // The whole number at the start of a text (blanks and a sign allowed); 0
    // when there is none or it does not fit 64 bits.
    static qint64 leadingInteger(QStringView text);

    // The fraction text "numerator/denominators" exactly as given, on the
    // caller's time base (FCPXML writes times on the frame's denominator).
    static QString fractionText(qint64 numerator, qint64 denominator);

    qint64 numerator() const { return m_numerator; }
    qint64 denominator() const { return m_denominator; }
    double seconds() const;
    bool isZero() const { return m_numerator == 0; }

    // count × this; nothing when the result does not fit 64 bits.
    std::optional<FCPXMLTime> multipliedBy(qint64 count) const;
    // this ÷ divisor; nothing for a zero divisor or an overflow.
    std::optional<FCPXMLTime> dividedBy(const FCPXMLTime& divisor) const;

    // Reduced form: "n/ds", or "ns" for whole seconds.
    QString toString() const;

    friend bool operator==(const FCPXMLTime& a, const FCPXMLTime& b) = default;
    friend std::strong_ordering operator<=>(const FCPXMLTime& a, const FCPXMLTime& b);

private:
    constexpr FCPXMLTime(qint64 numerator, qint64 denominator)
        : m_numerator(numerator)
        , m_denominator(denominator)
    {
    }
    qint64 m_numerator = 0;
    qint64 m_denominator = 1;
};

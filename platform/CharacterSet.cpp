/*
 * Builds sets of code points as predicates: each factory wraps a test in a function object, and
 * contains runs it. A set holds copies of what its test needs, so combined or inverted sets
 * outlive the ones they came from.
 */
#include "CharacterSet.h"

#include <QChar>
#include <QList>

#include <utility>

CharacterSet::CharacterSet(std::function<bool(char32_t)> test)
    : m_test(std::move(test))
{
}

CharacterSet CharacterSet::fromCharacters(const QString& characters)
{
    // Split by code point, so a character stored as a surrogate pair matches as one.
    const QList<uint> codePoints = characters.toUcs4();
    return CharacterSet([codePoints](char32_t c) { return codePoints.contains(uint(c)); });
}

CharacterSet CharacterSet::whitespace()
{
    // Spaces and tabs, without line breaks.
    return CharacterSet([](char32_t c) {
        // Tab is a control character, not a Separator_Space, so it is named separately.
        return c == U'\t' || QChar::category(c) == QChar::Separator_Space;
    });
}

CharacterSet CharacterSet::newlines()
{
    return CharacterSet([](char32_t c) {
        return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
    });
}

CharacterSet CharacterSet::whitespaceAndNewlines()
{
    const CharacterSet spaces = whitespace();
    const CharacterSet breaks = newlines();
    return CharacterSet([spaces, breaks](char32_t c) { return spaces.contains(c) || breaks.contains(c); });
}

CharacterSet CharacterSet::decimalDigits()
{
    return CharacterSet([](char32_t c) { return QChar::category(c) == QChar::Number_DecimalDigit; });
}

CharacterSet CharacterSet::letters()
{
    // Marks count so that a decomposed letter, such as e followed by U+0301, passes whole.
    return CharacterSet([](char32_t c) { return QChar::isLetter(c) || QChar::isMark(c); });
}

CharacterSet CharacterSet::alphanumerics()
{
    return CharacterSet([](char32_t c) { return QChar::isLetterOrNumber(c) || QChar::isMark(c); });
}

CharacterSet CharacterSet::punctuation()
{
    return CharacterSet([](char32_t c) { return QChar::isPunct(c); });
}

CharacterSet CharacterSet::inverted() const
{
    const auto test = m_test;
    return CharacterSet([test](char32_t c) { return !test(c); });
}

bool CharacterSet::contains(char32_t codePoint) const
{
    // An empty function means that nothing is contained; calling it would throw.
    return m_test && m_test(codePoint);
}

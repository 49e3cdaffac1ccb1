#pragma once

// A set of Unicode characters, for stripping and trimming texts: a list of
// characters, a Unicode category family, or the inverse of either.

#include <QString>

#include <functional>

class CharacterSet
{
public:
    static CharacterSet fromCharacters(const QString& characters);
    static CharacterSet whitespace();
    static CharacterSet whitespaceAndNewlines();
    static CharacterSet newlines();
    static CharacterSet decimalDigits();
    static CharacterSet letters();
    static CharacterSet alphanumerics();
    static CharacterSet punctuation();

    CharacterSet inverted() const;
    bool contains(char32_t codePoint) const;

private:
    explicit CharacterSet(std::function<bool(char32_t)> test);
    std::function<bool(char32_t)> m_test;
};

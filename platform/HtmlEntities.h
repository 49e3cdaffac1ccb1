#pragma once

// HTML character references for text placed into HTML documents: the markup
// characters and everything outside ASCII written as references, by name
// where HTML 4 has one (so reports stay readable as source), else as a
// decimal reference of the whole code point.

#include <QString>

namespace HtmlEntities {

// "&", "<", ">", the double quote, "'" and every non-ASCII character as a
// reference; a character beyond the BMP is one reference of its code point.
QString encode(const QString& text);

// The HTML 4 entity name of a code point ("eacute" for U+00E9); empty when
// HTML 4 has none.
QString nameForCodePoint(char32_t codePoint);

// The code point of an HTML 4 entity name; 0 when there is none.
char32_t codePointForName(const QString& name);

} // namespace HtmlEntities

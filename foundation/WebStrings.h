#pragma once

// Texts for and from the web: percent-encoding for URL queries, and the
// removal of HTML tags and character references from replies.

#include <QString>

#include <optional>

namespace WebStrings {

// Every character outside the URL-query-allowed set as %XX of its UTF-8 bytes.
QString urlEncodeUsingEncoding(const QString& text);
// Every percent escape decoded; nullopt when the bytes are not valid UTF-8.
std::optional<QString> urlDecodeUsingEncoding(const QString& text);

// Every "<...>" tag removed; a lone "<" stays.
QString stringByStrippingHTMLFromString(const QString& text);
// Numeric references and &amp; &quot; &lt; &gt; decoded, then the
// references left over from doubly escaped text.
QString stringByDecodingHTMLEntitiesInString(const QString& text);
QString stringByStrippingHTMLAndDecodingEntitiesFromString(const QString& text);

} // namespace WebStrings

#include "WebStrings.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace WebStrings {

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

void appendCodePoint(QString& text, quint64 code)
{
    // A reference to nothing a text can hold reads as the replacement character.
    const bool valid = code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    const char32_t codePoint = valid ? static_cast<char32_t>(code) : U'\uFFFD';
    text += QString::fromUcs4(&codePoint, 1);
}

// Reads one character reference at text[start] == '&'. On success appends
// the character and answers the index after the reference; otherwise
// appends what was read, the "&" included, so a stray "&" stays as typed.
qsizetype decodeReference(const QString& text, qsizetype start, QString& out)
{
    static const struct {
        const char* reference;
        char16_t character;
    } kNamed[] = {{"&amp;", u'&'}, {"&quot;", u'"'}, {"&lt;", u'<'}, {"&gt;", u'>'}};
    for (const auto& named : kNamed) {
        const QLatin1String reference(named.reference);
        if (QStringView(text).mid(start).startsWith(reference)) {
            out += QChar(named.character);
            return start + reference.size();
        }
    }
    qsizetype i = start + 1;
    if (i >= text.size() || text.at(i) != u'#') {
        out += QLatin1Char('&');
        return start + 1;
    }
    ++i;
    const bool hex = i < text.size() && (text.at(i) == u'x' || text.at(i) == u'X');
    if (hex)
        ++i;
    const int base = hex ? 16 : 10;
    quint64 code = 0;
    const qsizetype firstDigit = i;
    for (; i < text.size(); ++i) {
        const int digit = hexValue(text.at(i));
        if (digit < 0 || digit >= base)
            break;
        code = std::min<quint64>(code * base + static_cast<quint64>(digit), 0x110000);
    }
    if (i == firstDigit || i >= text.size() || text.at(i) != u';') {
        out += QStringView(text).mid(start, i - start);
        return i;
    }
    appendCodePoint(out, code);
    return i + 1;
}

} // namespace

QString urlEncodeUsingEncoding(const QString& text)
{
    // The URL-query-allowed set: letters, digits and "-._~!$&'()*+,;=:@/?".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!$&'()*+,;=:@/?")));
}

std::optional<QString> urlDecodeUsingEncoding(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'%') {
            // A run up to the next escape is encoded whole, so a character
            // written as two UTF-16 units (an emoji in a name) stays one.
            qsizetype end = i + 1;
            while (end < text.size() && text.at(end) != u'%')
                ++end;
            bytes += QStringView(text).sliced(i, end - i).toUtf8();
            i = end - 1;
            continue;
        }
        const int high = i + 1 < text.size() ? hexValue(text.at(i + 1)) : -1;
        const int low = i + 2 < text.size() ? hexValue(text.at(i + 2)) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return decoded;
}

QString stringByStrippingHTMLFromString(const QString& text)
{
    static const QRegularExpression kTag(QStringLiteral("<[^>]+>"));
    QString stripped = text;
    // Removing every tag of one pass leaves the same text as removing the
    // first tag and searching again from the start, without going over the
    // text once per tag; the loop removes tags that a removal joined.
    while (stripped.contains(kTag))
        stripped.remove(kTag);
    return stripped;
}

QString stringByDecodingHTMLEntitiesInString(const QString& text)
{
    QString decoded;
    decoded.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf(QLatin1Char('&'), i);
        if (amp < 0) {
            decoded += QStringView(text).mid(i);
            break;
        }
        decoded += QStringView(text).mid(i, amp - i);
        i = decodeReference(text, amp, decoded);
    }
    // References that the pass above produced from doubly escaped text.
    static const struct {
        const char* reference;
        const char16_t* replacement;
    } kLeftovers[] = {
        {"&#37;", u"%"},       {"&#124;", u"|"},  {"&#160;", u" "},  {"&#8211;", u"-"},
        {"&#8212;", u"\u2014\u2014"},             {"&#8216;", u"'"}, {"&#8217;", u"'"},
        {"&#8218;", u","},     {"&#8220;", u"\""}, {"&#8221;", u"\""}, {"&#8230;", u"..."},
        {"&#38;", u"&"},       {"&#39;", u"'"},   {"&#8364;", u"\u20AC"}, {"&#8594;", u"\u2192"},
    };
    for (const auto& leftover : kLeftovers)
        decoded.replace(QLatin1String(leftover.reference), QString::fromUtf16(leftover.replacement));
    return decoded;
}

QString stringByStrippingHTMLAndDecodingEntitiesFromString(const QString& text)
{
    return stringByDecodingHTMLEntitiesInString(stringByStrippingHTMLFromString(text));
}

} // namespace WebStrings

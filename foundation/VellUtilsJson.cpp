// Dictionaries of texts as compact JSON objects, written and read without
// QJsonDocument where the text is plain, as the stored attribute texts are.

#include "VellUtilsText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <iterator>
#include <optional>

namespace VellUtils {

namespace {

// Keys of plain ASCII sort alike in the dictionary and in a JSON object, and
// texts without surrogates need no care beyond JSON's own escapes.
bool isPlainKey(const QString& key)
{
    return std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isShortEscape(char16_t u)
{
    return u == u'"' || u == u'\\' || u == u'\b' || u == u'\f' || u == u'\n' || u == u'\r' || u == u'\t';
}

// All ones for a character a JSON string cannot hold as it stands (one to
// escape, or a surrogate), else none: found without a branch, so that the
// compiler can look at several characters at a time.
quint16 specialJsonMask(quint16 u)
{
    const auto mask = [](bool test) { return quint16(-quint16(test)); };
    return mask(u < 0x20) | mask(u == u'"') | mask(u == u'\\') | mask((u & 0xF800) == 0xD800);
}

// Whether a text is written as a JSON string as it stands: most texts are.
bool isVerbatimJsonText(const QString& text)
{
    const quint16* units = reinterpret_cast<const quint16*>(text.constData());
    quint16 special = 0;
    for (qsizetype at = 0; at < text.size(); ++at)
        special |= specialJsonMask(units[at]);
    return special == 0;
}

// The length of a text written as a JSON string, quotes included; -1 for a
// text holding a surrogate.
qsizetype plainJsonStringLength(const QString& text)
{
    if (isVerbatimJsonText(text))
        return text.size() + 2;
    qsizetype length = text.size() + 2;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u != u'"' && u != u'\\') {
            if (u >= 0xD800 && u <= 0xDFFF)
                return -1;
            continue;
        }
        length += isShortEscape(u) ? 1 : 5;
    }
    return length;
}

// Writes a text as a JSON string at out, as plainJsonStringLength counted
// it; answers the place after it.
char16_t* writeJsonString(char16_t* out, const QString& text)
{
    static const char kHexDigits[] = "0123456789abcdef";
    *out++ = u'"';
    if (isVerbatimJsonText(text)) {
        std::copy_n(reinterpret_cast<const char16_t*>(text.constData()), text.size(), out);
        out += text.size();
        *out++ = u'"';
        return out;
    }
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u != u'"' && u != u'\\') {
            *out++ = u;
            continue;
        }
        *out++ = u'\\';
        switch (u) {
        case u'"': *out++ = u'"'; break;
        case u'\\': *out++ = u'\\'; break;
        case u'\b': *out++ = u'b'; break;
        case u'\f': *out++ = u'f'; break;
        case u'\n': *out++ = u'n'; break;
        case u'\r': *out++ = u'r'; break;
        case u'\t': *out++ = u't'; break;
        default:
            *out++ = u'u';
            *out++ = u'0';
            *out++ = u'0';
            *out++ = char16_t(kHexDigits[u >> 4]);
            *out++ = char16_t(kHexDigits[u & 0xf]);
        }
    }
    *out++ = u'"';
    return out;
}

// Copies a text's characters to out and adds to special, in each test's
// mask, any that a verbatim JSON string cannot hold as they stand, and any
// that lie in notWanted's bits; answers the place after them.
char16_t* copyNotingSpecial(char16_t* out, const QString& text, quint16& special, quint16 notWanted)
{
    const quint16* units = reinterpret_cast<const quint16*>(text.constData());
    quint16 found = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const quint16 u = units[at];
        out[at] = char16_t(u);
        found |= specialJsonMask(u) | (u & notWanted);
    }
    special |= found;
    return out + text.size();
}

// The compact JSON of pairs none of which needs an escape, with names of
// ASCII alone, in one pass that copies and looks at once; nothing when one
// does not.
template <class Iterator, class KeyOf, class TextOf>
std::optional<QString> verbatimJsonOfPairs(Iterator begin, Iterator end, KeyOf keyOf, TextOf textOf)
{
    // "{", then per pair two quoted texts, a colon and a comma or "}".
    qsizetype size = 1;
    for (auto it = begin; it != end; ++it) {
        const QString* value = textOf(it);
        if (value == nullptr)
            return std::nullopt;
        size += keyOf(it).size() + value->size() + 6;
    }
    QString json(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(json.data());
    quint16 special = 0;
    *out++ = u'{';
    for (auto it = begin; it != end; ++it) {
        if (it != begin)
            *out++ = u',';
        *out++ = u'"';
        out = copyNotingSpecial(out, keyOf(it), special, 0xFF80);
        *out++ = u'"';
        *out++ = u':';
        *out++ = u'"';
        out = copyNotingSpecial(out, *textOf(it), special, 0);
        *out++ = u'"';
    }
    *out = u'}';
    if (special != 0)
        return std::nullopt;
    return json;
}

// The compact JSON of name and text pairs in name order, written
// directly: element attributes are stored this way by the ten thousand.
// Answers nothing for pairs it cannot write exactly as the JSON document
// would. keyOf and textOf give a pair's name and text.
template <class Iterator, class KeyOf, class TextOf>
std::optional<QString> plainJsonOfPairs(Iterator begin, Iterator end, KeyOf keyOf, TextOf textOf)
{
    if (begin == end)
        return QStringLiteral("{}");
    if (std::optional<QString> verbatim = verbatimJsonOfPairs(begin, end, keyOf, textOf))
        return verbatim;
    qsizetype size = 1;
    for (auto it = begin; it != end; ++it) {
        const QString* value = textOf(it);
        if (value == nullptr || !isPlainKey(keyOf(it)))
            return std::nullopt;
        const qsizetype valueLength = plainJsonStringLength(*value);
        if (valueLength < 0)
            return std::nullopt;
        size += plainJsonStringLength(keyOf(it)) + valueLength + 2;
    }
    QString json(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(json.data());
    *out++ = u'{';
    for (auto it = begin; it != end; ++it) {
        if (it != begin)
            *out++ = u',';
        out = writeJsonString(out, keyOf(it));
        *out++ = u':';
        out = writeJsonString(out, *textOf(it));
    }
    *out = u'}';
    return json;
}

std::optional<QString> plainJsonStringForDict(const QVariantMap& dictionary)
{
    return plainJsonOfPairs(
        dictionary.cbegin(), dictionary.cend(), [](QVariantMap::const_iterator it) -> const QString& { return it.key(); },
        [](QVariantMap::const_iterator it) -> const QString* {
            return it.value().typeId() == QMetaType::QString ? static_cast<const QString*>(it.value().constData())
                                                             : nullptr;
        });
}

} // namespace

std::optional<QString> plainJsonStringForTexts(const QList<QPair<QString, QString>>& sortedPairs)
{
    if (sortedPairs.isEmpty())
        return QString();
    using Iterator = QList<QPair<QString, QString>>::const_iterator;
    return plainJsonOfPairs(
        sortedPairs.cbegin(), sortedPairs.cend(), [](Iterator it) -> const QString& { return it->first; },
        [](Iterator it) -> const QString* { return &it->second; });
}

QString jsonStringForDict(const QVariantMap& dictionary)
{
    if (dictionary.isEmpty())
        return QString();
    if (std::optional<QString> json = plainJsonStringForDict(dictionary))
        return *json;
    const QJsonObject object = QJsonObject::fromVariantMap(dictionary);
    if (object.isEmpty())
        return QString();
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

namespace {

// The stored attributes of an element are one compact object of texts, as
// jsonStringForDict writes it. That form is read here directly; anything
// else (other values, white space, a repeated key, a surrogate, a NUL)
// answers nothing and goes to the JSON parser, so both give one result.
std::optional<QVariantMap> flatTextObject(const QString& text)
{
    const QChar* at = text.constData();
    const QChar* const end = at + text.size();
    const auto readText = [&at, end](QString& into) {
        if (at == end || *at != u'"')
            return false;
        ++at;
        const QChar* runStart = at;
        for (;;) {
            if (at == end)
                return false;
            const char16_t c = at->unicode();
            if (c == u'"') {
                into.append(runStart, at - runStart);
                ++at;
                return true;
            }
            if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF))
                return false;
            if (c != u'\\') {
                ++at;
                continue;
            }
            into.append(runStart, at - runStart);
            if (++at == end)
                return false;
            switch (at->unicode()) {
            case u'"': into.append(u'"'); break;
            case u'\\': into.append(u'\\'); break;
            case u'/': into.append(u'/'); break;
            case u'b': into.append(u'\b'); break;
            case u'f': into.append(u'\f'); break;
            case u'n': into.append(u'\n'); break;
            case u'r': into.append(u'\r'); break;
            case u't': into.append(u'\t'); break;
            case u'u': {
                if (end - at < 5)
                    return false;
                char16_t unit = 0;
                for (int i = 1; i <= 4; ++i) {
                    const char16_t h = at[i].unicode();
                    const int digit = h >= u'0' && h <= u'9'   ? h - u'0'
                                      : h >= u'a' && h <= u'f' ? h - u'a' + 10
                                      : h >= u'A' && h <= u'F' ? h - u'A' + 10
                                                               : -1;
                    if (digit < 0)
                        return false;
                    unit = char16_t(unit * 16 + digit);
                }
                if (unit == 0 || (unit >= 0xD800 && unit <= 0xDFFF))
                    return false;
                into.append(QChar(unit));
                at += 4;
                break;
            }
            default:
                return false;
            }
            ++at;
            runStart = at;
        }
    };

    QVariantMap map;
    if (at == end || *at != u'{')
        return std::nullopt;
    ++at;
    if (at != end && *at == u'}')
        return ++at == end ? std::optional(map) : std::nullopt;
    for (;;) {
        QString key;
        QString value;
        if (!readText(key) || at == end || *at != u':')
            return std::nullopt;
        ++at;
        if (!readText(value) || map.contains(key))
            return std::nullopt;
        map.insert(key, value);
        if (at == end)
            return std::nullopt;
        if (*at == u'}')
            return ++at == end ? std::optional(map) : std::nullopt;
        if (*at != u',')
            return std::nullopt;
        ++at;
    }
}

} // namespace

QVariantMap dictFromJsonString(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QVariantMap();
    if (std::optional<QVariantMap> flat = flatTextObject(trimmed))
        return *std::move(flat);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    // Only an object answers; an array or a plain value is no dictionary.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return QVariantMap();
    return document.object().toVariantMap();
}

} // namespace VellUtils

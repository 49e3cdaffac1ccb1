// The element rows' stored attribute texts, read as they lie: the compact
// JSON objects of plain texts that nearly every row keeps, without a
// dictionary.

#include "FCPXMLWriter.h"

#include "ClipTags.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Eight bytes at a time: a stored text is nearly all plain ASCII, so the
// byte-by-byte checks below run only at bytes that may be something else.
// Each test answers non-zero when some byte of the word is of its kind; the
// lowest byte flagged is always one (flags above it may be false).
static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");
constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t wordAt(const void* at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

std::uint64_t hasByteBelow(std::uint64_t word, unsigned char limit)
{
    return (word - kEachByte * limit) & ~word & kHighBits;
}

std::uint64_t hasByte(std::uint64_t word, unsigned char byte)
{
    return hasByteBelow(word ^ (kEachByte * byte), 1);
}

std::uint64_t hasControlOrNotASCII(std::uint64_t word)
{
    return hasByteBelow(word, 0x20) | (word & kHighBits);
}

// A byte that ends a value or that the byte-by-byte reading must look at.
std::uint64_t hasValueStop(std::uint64_t word)
{
    return hasByteBelow(word, 0x20) | hasByte(word, '"') | hasByte(word, '\\');
}

// ... and for a name, which is plain ASCII without spaces.
std::uint64_t hasNameStop(std::uint64_t word)
{
    return hasByteBelow(word, ' ' + 1) | (word & kHighBits) | hasByte(word, '"') | hasByte(word, '\\');
}

// The place of the first byte flagged.
int firstFlagged(std::uint64_t flags)
{
    return std::countr_zero(flags) / 8;
}

// Whether the bytes are well-formed UTF-8 of characters XML allows in text
// as they are: no control character but tab, line feed and carriage
// return, and neither U+FFFE nor U+FFFF (surrogates cannot be encoded).
bool isCleanXmlUtf8(const unsigned char* at, const unsigned char* end)
{
    while (at < end) {
        if (end - at >= 8) {
            const std::uint64_t flagged = hasControlOrNotASCII(wordAt(at));
            if (!flagged) {
                at += 8;
                continue;
            }
            at += firstFlagged(flagged);
        }
        const unsigned char c = *at;
        if (c < 0x80) {
            if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)
                return false;
            ++at;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - at < length || at[1] < low || at[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (at[i] < 0x80 || at[i] > 0xBF)
                return false;
        }
        if (c == 0xEF && at[1] == 0xBF && (at[2] == 0xBE || at[2] == 0xBF))
            return false;
        at += length;
    }
    return true;
}

} // namespace

// Any text but the simple form goes to the JSON reading of the dictionary.
bool FCPXMLWriter::readStoredAttributes(std::string_view json, std::vector<StoredAttribute>& pairs)
{
    pairs.clear();
    const char* at = json.data();
    const char* const end = at + json.size();
    if (json.size() < 2 || *at != '{' || end[-1] != '}')
        return false;
    if (!isCleanXmlUtf8(reinterpret_cast<const unsigned char*>(at), reinterpret_cast<const unsigned char*>(end)))
        return false;
    ++at;
    if (at + 1 == end)
        return true;
    const auto readText = [&at, end](bool isName, std::string_view& text) {
        if (at == end || *at != '"')
            return false;
        const char* const begin = ++at;
        for (;;) {
            if (end - at >= 8) {
                const std::uint64_t word = wordAt(at);
                const std::uint64_t stops = isName ? hasNameStop(word) : hasValueStop(word);
                if (!stops) {
                    at += 8;
                    continue;
                }
                at += firstFlagged(stops);
            }
            if (at == end || *at == '"')
                break;
            const auto c = static_cast<unsigned char>(*at);
            if (c == '\\' || c < 0x20 || (isName && (c >= 0x80 || c == ' ')))
                return false;
            ++at;
        }
        if (at == end || (isName && at == begin))
            return false;
        text = std::string_view(begin, size_t(at - begin));
        ++at;
        return true;
    };
    for (;;) {
        StoredAttribute pair;
        if (!readText(true, pair.name) || at == end || *at++ != ':' || !readText(false, pair.value) || at == end)
            return false;
        pairs.push_back(pair);
        if (*at == '}') {
            if (++at != end)
                return false;
            break;
        }
        if (*at++ != ',')
            return false;
    }
    const auto inOrder = [](const StoredAttribute& a, const StoredAttribute& b) { return a.name < b.name; };
    // A stored text is written from a dictionary, so its names mostly come
    // in order already, each once.
    if (std::adjacent_find(pairs.cbegin(), pairs.cend(), [&inOrder](const StoredAttribute& a, const StoredAttribute& b) {
            return !inOrder(a, b);
        }) == pairs.cend())
        return true;
    std::sort(pairs.begin(), pairs.end(), inOrder);
    const auto repeated = std::adjacent_find(pairs.cbegin(), pairs.cend(),
                                             [](const StoredAttribute& a, const StoredAttribute& b) { return a.name == b.name; });
    return repeated == pairs.cend();
}

QStringList FCPXMLWriter::attributesOfOpenElementRow(const ClipTags& tags,
                                                     std::initializer_list<QLatin1StringView> names)
{
    QStringList values;
    values.reserve(qsizetype(names.size()));
    thread_local std::vector<StoredAttribute> pairs;
    const QByteArray& stored = tags.storedAttribsText();
    if (!readStoredAttributes(std::string_view(stored.constData(), size_t(stored.size())), pairs)) {
        const QVariantMap attribs = tags.attribsDict();
        for (const QLatin1StringView name : names)
            values.append(attribs.value(name).toString());
        return values;
    }
    for (const QLatin1StringView name : names) {
        const std::string_view wanted(name.data(), size_t(name.size()));
        const auto found = std::lower_bound(pairs.cbegin(), pairs.cend(), wanted, [](const StoredAttribute& pair,
                                                                                      std::string_view key) {
            return pair.name < key;
        });
        if (found == pairs.cend() || found->name != wanted)
            values.append(QString());
        else
            values.append(QString::fromUtf8(found->value.data(), qsizetype(found->value.size())));
    }
    return values;
}

QString FCPXMLWriter::attributeOfOpenElementRow(const ClipTags& tags, QLatin1StringView name)
{
    return attributesOfOpenElementRow(tags, {name}).constFirst();
}

namespace {

// The text node of an attribute's value, made as libxml2 makes it but for a
// short value, kept inside the node where libxml2 keeps a short text
// itself: its two unused link fields, which every libxml2 function that
// frees or changes text knows of.
xmlNodePtr newValueText(xmlDocPtr doc, std::string_view value)
{
    xmlNodePtr text = nullptr;
    constexpr size_t kInside = sizeof(text->properties) + sizeof(text->nsDef);
    if (value.size() >= kInside)
        return xmlNewDocTextLen(doc, reinterpret_cast<const xmlChar*>(value.data()), int(value.size()));
    text = xmlNewDocText(doc, nullptr);
    if (text) {
        auto* inside = reinterpret_cast<xmlChar*>(&text->properties);
        std::memcpy(inside, value.data(), value.size());
        inside[value.size()] = 0;
        text->content = inside;
    }
    return text;
}

void takeValueText(xmlAttrPtr attribute, xmlNodePtr text)
{
    if (!text)
        return;
    text->parent = reinterpret_cast<xmlNodePtr>(attribute);
    attribute->children = text;
    attribute->last = text;
}

} // namespace

void FCPXMLWriter::appendTextAttribute(xmlNodePtr element, const char* name, std::string_view value)
{
    // Made without a value, an attribute is not looked up among the
    // declared identifiers, which the writer's document has none of.
    if (xmlAttrPtr attribute = xmlNewProp(element, BAD_CAST name, nullptr))
        takeValueText(attribute, newValueText(element->doc, value));
}

void FCPXMLWriter::setTextAttribute(xmlNodePtr element, const char* name, std::string_view value)
{
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        if (attribute->ns || std::strcmp(reinterpret_cast<const char*>(attribute->name), name) != 0)
            continue;
        if (attribute->atype == XML_ATTRIBUTE_ID) {
            // libxml2 keeps the identifiers it knows of in step itself.
            xmlSetProp(element, BAD_CAST name, BAD_CAST std::string(value).c_str());
            return;
        }
        xmlFreeNodeList(attribute->children);
        attribute->children = nullptr;
        attribute->last = nullptr;
        takeValueText(attribute, newValueText(element->doc, value));
        return;
    }
    appendTextAttribute(element, name, value);
}

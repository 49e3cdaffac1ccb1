/*
 * Makes childless nodes whose attribute values sit in reusable chunks outside the libxml2 tree.
 * newElement takes the name from the document's dictionary where it can, copies the values into
 * chunk memory and hangs them on _private. heldBy recognises such nodes by a mark, and both
 * attributeOf and giveAttributesBelow go through it. clear only rewinds the chunks, so the
 * _private of a surviving element would point at memory about to be overwritten.
 */
#include "XMLLeafElements.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Marks the held values of an element as made here.
const char kMark = 0;

constexpr std::size_t kChunkSize = 64 * 1024;

} // namespace

char* XMLLeafElements::allocate(std::size_t size, std::size_t alignment)
{
    for (;;) {
        if (m_chunk < m_chunks.size()) {
            // Rounds up to a multiple of alignment: 13 bytes used at alignment 8 gives offset 16.
            const std::size_t at = (m_used + alignment - 1) / alignment * alignment;
            if (at + size <= m_chunkSizes[m_chunk]) {
                m_used = at + size;
                return m_chunks[m_chunk].get() + at;
            }
            if (m_chunk + 1 < m_chunks.size()) {
                ++m_chunk;
                m_used = 0;
                continue;
            }
        }
        // A request larger than kChunkSize gets a chunk to fit. The loop then goes round again and
        // places it at offset 0.
        const std::size_t chunkSize = std::max(kChunkSize, size + alignment);
        m_chunks.push_back(std::make_unique<char[]>(chunkSize));
        m_chunkSizes.push_back(chunkSize);
        m_chunk = m_chunks.size() - 1;
        m_used = 0;
    }
}

const xmlChar* XMLLeafElements::dictionaryName(xmlDocPtr doc, const char* name)
{
    if (!doc || !doc->dict)
        return nullptr;
    // Held names belong to one dictionary, so a different one empties the cache.
    if (m_namesDictionary != doc->dict) {
        m_names.clear();
        m_namesDictionary = doc->dict;
    }
    for (const DictionaryName& known : m_names) {
        // Compares addresses, not spelling; the same name at another address just gains a second
        // entry.
        if (known.name == name)
            return known.held;
    }
    const xmlChar* held = xmlDictLookup(doc->dict, BAD_CAST name, -1);
    if (held)
        m_names.push_back({name, held});
    return held;
}

xmlNodePtr XMLLeafElements::newElement(xmlDocPtr doc, const char* name, const Attribute* attributes, int count)
{
    if (count < 0 || count > kMostAttributes)
        return nullptr;
    // A name of the dictionary is the node's without a copy, and is not
    // freed with it.
    const xmlChar* held = dictionaryName(doc, name);
    xmlNodePtr node = held ? xmlNewDocNodeEatName(doc, nullptr, const_cast<xmlChar*>(held), nullptr)
                           : xmlNewDocNode(doc, nullptr, BAD_CAST name, nullptr);
    if (!node)
        return nullptr;
    auto* values = reinterpret_cast<Held*>(allocate(sizeof(Held), alignof(Held)));
    values->mark = &kMark;
    values->count = count;
    for (int i = 0; i < count; ++i) {
        const std::string_view value = attributes[i].value;
        char* bytes = value.empty() ? nullptr : allocate(value.size(), 1);
        if (bytes)
            std::memcpy(bytes, value.data(), value.size());
        values->attributes[i] = {attributes[i].name, std::string_view(bytes, value.size())};
    }
    node->_private = values;
    return node;
}

void XMLLeafElements::clear()
{
    m_chunk = 0;
    m_used = 0;
}

const XMLLeafElements::Held* XMLLeafElements::heldBy(xmlNodePtr node)
{
    if (!node || node->type != XML_ELEMENT_NODE || !node->_private)
        return nullptr;
    const auto* held = static_cast<const Held*>(node->_private);
    // The address of kMark identifies the values; its content is never read.
    return held->mark == &kMark ? held : nullptr;
}

std::optional<std::string_view> XMLLeafElements::attributeOf(xmlNodePtr node, const char* name)
{
    if (const Held* held = heldBy(node)) {
        for (int i = 0; i < held->count; ++i) {
            if (std::strcmp(held->attributes[i].name, name) == 0)
                return held->attributes[i].value;
        }
    }
    return std::nullopt;
}

void XMLLeafElements::giveAttributesBelow(xmlNodePtr node)
{
    for (xmlNodePtr n = node; n;) {
        if (const Held* held = heldBy(n)) {
            for (int i = 0; i < held->count; ++i) {
                // The held bytes have no terminating null, which xmlNewProp needs, hence the copy.
                const std::string value(held->attributes[i].value);
                xmlNewProp(n, BAD_CAST held->attributes[i].name, BAD_CAST value.c_str());
            }
            // Left in place, the values would be written twice, as appendStartTag writes both
            // properties and held values.
            n->_private = nullptr;
        }
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        // Climbs to the nearest node with a next sibling, stopping at the starting node so that
        // its own siblings stay untouched.
        while (n != node && !n->next)
            n = n->parent;
        n = n == node ? nullptr : n->next;
    }
}

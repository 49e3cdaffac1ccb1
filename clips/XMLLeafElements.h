#pragma once

// Childless elements made by the thousand (a clip's keywords, markers and
// metadata values) whose attributes are held here as plain values instead
// of as libxml2 attribute and text nodes: each such element is one node of
// the tree, found, placed and counted as any other, and XMLTreeStream writes
// its attributes in order, escaped as libxml2 escapes attribute values.
//
// Implementation note: the values lie in chunks kept from element to
// element; an element points at its values through its _private field,
// which nothing else in the writer uses. The values live until clear(), so
// every element made here must be written or freed before that.

#include <libxml/tree.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class XMLLeafElements
{
public:
    // Most attributes an element made here holds.
    static constexpr int kMostAttributes = 4;

    struct Attribute {
        const char* name;
        std::string_view value;
    };
    // What an element made here holds.
    struct Held {
        const void* mark;
        int count;
        Attribute attributes[kMostAttributes];
    };

    XMLLeafElements() = default;
    XMLLeafElements(const XMLLeafElements&) = delete;
    XMLLeafElements& operator=(const XMLLeafElements&) = delete;

    // A new childless element of the document without a parent; names are
    // plain ASCII that lives as long as the elements (literals), values
    // UTF-8 with characters XML carries. Nothing for more than
    // kMostAttributes.
    xmlNodePtr newElement(xmlDocPtr doc, const char* name, const Attribute* attributes, int count);
    // Lets go of every value held; no element made here may be left.
    void clear();

    // The values of an element made here; nothing for any other element.
    static const Held* heldBy(xmlNodePtr node);
    // An attribute's value of an element made here.
    static std::optional<std::string_view> attributeOf(xmlNodePtr node, const char* name);
    // Gives every element made here in the tree below node (node included)
    // its values as libxml2 attributes, for libxml2 to write it.
    static void giveAttributesBelow(xmlNodePtr node);

private:
    char* allocate(std::size_t size, std::size_t alignment);

    // The element names asked for, as the document's dictionary holds them:
    // a leaf takes its name from there without a look-up each time.
    struct DictionaryName {
        const char* name;
        const xmlChar* held;
    };
    const xmlChar* dictionaryName(xmlDocPtr doc, const char* name);
    std::vector<DictionaryName> m_names;
    xmlDictPtr m_namesDictionary = nullptr;

    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::vector<std::size_t> m_chunkSizes;
    std::size_t m_chunk = 0;
    std::size_t m_used = 0;
};

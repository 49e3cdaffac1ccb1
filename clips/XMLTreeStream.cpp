#include "XMLTreeStream.h"

#include "XMLLeafElements.h"

#include <libxml/encoding.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// libxml2 indents no deeper than this many characters.
constexpr std::size_t kMaxIndent = 60;
// The sink takes the output in pieces of about this size.
constexpr std::size_t kPieceSize = 64 * 1024;

// Text content as libxml2 escapes it with the document's encoding named:
// markup characters and carriage returns, everything else as it is; an
// attribute value also has its quotes, tabs and line ends escaped. By byte.
using Entities = std::array<const char*, 256>;

constexpr Entities textEntities()
{
    Entities entities{};
    entities['<'] = "&lt;";
    entities['>'] = "&gt;";
    entities['&'] = "&amp;";
    entities['\r'] = "&#13;";
    return entities;
}

constexpr Entities attributeEntities()
{
    Entities entities = textEntities();
    entities['"'] = "&quot;";
    entities['\n'] = "&#10;";
    entities['\t'] = "&#9;";
    return entities;
}

constexpr Entities kTextEntities = textEntities();
constexpr Entities kAttributeEntities = attributeEntities();

// Eight bytes at a time: non-zero when the word may hold a byte that either
// table escapes (markup, the quote, tab, line feed, carriage return); the
// lowest byte flagged is always one such (flags above it may be false).
static_assert(std::endian::native == std::endian::little, "the first byte of a word is its lowest");
constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t hasByteBelow(std::uint64_t word, unsigned char limit)
{
    return (word - kEachByte * limit) & ~word & kHighBits;
}

std::uint64_t hasByte(std::uint64_t word, unsigned char byte)
{
    return hasByteBelow(word ^ (kEachByte * byte), 1);
}

std::uint64_t mayNeedEscape(std::uint64_t word)
{
    return hasByteBelow(word, '\r' + 1) | hasByte(word, '"') | hasByte(word, '&') | hasByte(word, '<')
        | hasByte(word, '>');
}

void appendEscaped(std::string& out, const xmlChar* text, std::size_t size, const Entities& entities)
{
    const xmlChar* at = text;
    const xmlChar* const end = text + size;
    const xmlChar* run = text;
    while (at < end) {
        if (end - at >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, at, sizeof word);
            const std::uint64_t flagged = mayNeedEscape(word);
            if (!flagged) {
                at += 8;
                continue;
            }
            // The lowest flag is exact: the first byte that may need it.
            at += std::countr_zero(flagged) / 8;
        }
        if (const char* entity = entities[*at]) {
            out.append(reinterpret_cast<const char*>(run), std::size_t(at - run)).append(entity);
            run = at + 1;
        }
        ++at;
    }
    out.append(reinterpret_cast<const char*>(run), std::size_t(end - run));
}

void appendEscaped(std::string& out, const xmlChar* text, const Entities& entities)
{
    appendEscaped(out, text, std::strlen(reinterpret_cast<const char*>(text)), entities);
}

void appendIndent(std::string& out, int level)
{
    const std::size_t unit = std::strlen(xmlTreeIndentString);
    if (unit == 0 || level <= 0)
        return;
    const std::size_t levels = std::min(std::size_t(level), kMaxIndent / unit);
    if (unit == 2 && xmlTreeIndentString[0] == ' ' && xmlTreeIndentString[1] == ' ') {
        out.append(levels * unit, ' ');
        return;
    }
    for (std::size_t i = 0; i < levels; ++i)
        out.append(xmlTreeIndentString, unit);
}

const char* nameOf(xmlNodePtr node)
{
    return reinterpret_cast<const char*>(node->name);
}

// "<name" and the attributes; false, for libxml2 to write it, when the
// element has a namespace or an attribute that is not plain text of a
// document with an encoding (those libxml2 writes another way).
bool appendStartTag(std::string& out, xmlNodePtr element)
{
    if (element->ns || element->nsDef)
        return false;
    out.append(1, '<').append(nameOf(element));
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        if (attribute->ns || !attribute->doc || !attribute->doc->encoding)
            return false;
        out.append(1, ' ').append(reinterpret_cast<const char*>(attribute->name)).append("=\"");
        for (xmlNodePtr text = attribute->children; text; text = text->next) {
            if (text->type != XML_TEXT_NODE)
                return false;
            if (text->content)
                appendEscaped(out, text->content, kAttributeEntities);
        }
        out.append(1, '"');
    }
    if (const XMLLeafElements::Held* held = XMLLeafElements::heldBy(element)) {
        for (int i = 0; i < held->count; ++i) {
            const XMLLeafElements::Attribute& attribute = held->attributes[i];
            out.append(1, ' ').append(attribute.name).append("=\"");
            appendEscaped(out, reinterpret_cast<const xmlChar*>(attribute.value.data()), attribute.value.size(),
                          kAttributeEntities);
            out.append(1, '"');
        }
    }
    return true;
}

bool isText(xmlNodePtr node)
{
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE || node->type == XML_ENTITY_REF_NODE;
}

// The node and everything below it as libxml2 writes it at level with
// indentation, but for the indentation of the node itself; false, leaving
// part written, at anything it leaves to libxml2. Walked without recursion:
// an element holding text is written without indentation inside.
bool appendNode(std::string& out, xmlNodePtr top, int level)
{
    bool indented = true;
    xmlNodePtr unindented = nullptr;
    xmlNodePtr node = top;
    for (;;) {
        if (node->type == XML_ELEMENT_NODE) {
            if (node != top && indented)
                appendIndent(out, level);
            if (!appendStartTag(out, node))
                return false;
            if (node->children) {
                if (indented) {
                    for (xmlNodePtr child = node->children; child; child = child->next) {
                        if (isText(child)) {
                            indented = false;
                            unindented = node;
                            break;
                        }
                    }
                }
                out.append(indented ? ">\n" : ">");
                ++level;
                node = node->children;
                continue;
            }
            out.append("/>");
        } else if (node->type == XML_TEXT_NODE && node->name == xmlStringText) {
            if (node->content)
                appendEscaped(out, node->content, kTextEntities);
        } else {
            return false;
        }
        for (;;) {
            if (node == top)
                return true;
            if (indented)
                out.append(1, '\n');
            if (node->next) {
                node = node->next;
                break;
            }
            node = node->parent;
            --level;
            if (indented)
                appendIndent(out, level);
            out.append("</").append(nameOf(node)).append(1, '>');
            if (node == unindented) {
                indented = true;
                unindented = nullptr;
            }
        }
    }
}

} // namespace

XMLTreeStream::XMLTreeStream(xmlDocPtr doc, Sink sink, int baseDepth)
    : m_doc(doc)
    , m_sink(std::move(sink))
    , m_baseDepth(baseDepth)
{
    // As a whole-document save does: indented, and the document's encoding
    // named, so text outside ASCII is written as it is rather than as
    // character references.
    m_savedIndentOutput = xmlIndentTreeOutput;
    xmlIndentTreeOutput = 1;
    m_savedEncoding = m_doc->encoding;
    m_doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
    // libxml2 writes the elements of an HTML or XHTML document its own
    // way, and every empty element with an end tag when asked to.
    m_ownWriting = m_doc->type == XML_DOCUMENT_NODE && !xmlSaveNoEmptyTags;
    if (xmlDtdPtr dtd = xmlGetIntSubset(m_doc); dtd && m_ownWriting)
        m_ownWriting = xmlIsXHTML(dtd->SystemID, dtd->ExternalID) <= 0;
    m_pending.reserve(kPieceSize + kPieceSize / 4);
}

XMLTreeStream::~XMLTreeStream()
{
    if (m_scratch)
        xmlOutputBufferClose(m_scratch);
    xmlFree(const_cast<xmlChar*>(m_doc->encoding));
    m_doc->encoding = m_savedEncoding;
    xmlIndentTreeOutput = m_savedIndentOutput;
}

void XMLTreeStream::write(const char* bytes, int size)
{
    if (m_failed || size <= 0)
        return;
    m_pending.append(bytes, static_cast<std::size_t>(size));
    if (m_pending.size() >= kPieceSize)
        flush();
}

void XMLTreeStream::flush()
{
    if (!m_failed && !m_pending.empty() && !m_sink(m_pending.data(), static_cast<int>(m_pending.size())))
        m_failed = true;
    m_pending.clear();
}

void XMLTreeStream::writeIndent(int level)
{
    if (!m_failed)
        appendIndent(m_pending, level);
}

void XMLTreeStream::writeProlog()
{
    if (m_prologWritten)
        return;
    m_prologWritten = true;
    if (m_baseDepth > 0)
        return;
    static const char declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    write(declaration, static_cast<int>(sizeof(declaration) - 1));
    if (xmlDtdPtr dtd = xmlGetIntSubset(m_doc); dtd && !m_failed) {
        const std::string_view text = libxmlText(reinterpret_cast<xmlNodePtr>(dtd), 0);
        write(text.data(), static_cast<int>(text.size()));
        write("\n", 1);
    }
}

std::string_view XMLTreeStream::libxmlText(xmlNodePtr node, int level)
{
    if (m_scratch)
        xmlOutputBufferClose(m_scratch);
    m_scratch = xmlAllocOutputBuffer(nullptr);
    if (!m_scratch) {
        m_failed = true;
        return {};
    }
    xmlNodeDumpOutput(m_scratch, m_doc, node, level, 1, "UTF-8");
    return {reinterpret_cast<const char*>(xmlOutputBufferGetContent(m_scratch)), xmlOutputBufferGetSize(m_scratch)};
}

std::string_view XMLTreeStream::emptyElementText(xmlNodePtr element, int level)
{
    m_element.clear();
    if (m_ownWriting && appendStartTag(m_element, element))
        return m_element.append("/>");
    XMLLeafElements::giveAttributesBelow(element);
    xmlNodePtr shallow = xmlDocCopyNode(element, m_doc, 2);
    if (!shallow) {
        m_failed = true;
        return {};
    }
    const std::string_view text = libxmlText(shallow, level);
    m_element.assign(text.data(), text.size());
    xmlFreeNode(shallow);
    return m_element;
}

void XMLTreeStream::writeNode(xmlNodePtr node, int level)
{
    const std::size_t before = m_pending.size();
    if (m_ownWriting && appendNode(m_pending, node, level))
        return;
    m_pending.resize(before);
    XMLLeafElements::giveAttributesBelow(node);
    const std::string_view text = libxmlText(node, level);
    write(text.data(), static_cast<int>(text.size()));
}

// Start tags go out only when something comes under them.
void XMLTreeStream::startOpenElements()
{
    writeProlog();
    for (std::size_t i = 0; i < m_open.size(); ++i) {
        Open& open = m_open[i];
        if (open.started)
            continue;
        open.started = true;
        const int level = m_baseDepth + static_cast<int>(i);
        const std::string_view empty = emptyElementText(open.element, level);
        // "<name .../>" opened: the same text without its closing slash.
        if (empty.size() < 2 || empty.substr(empty.size() - 2) != "/>") {
            m_failed = true;
            return;
        }
        writeIndent(level);
        write(empty.data(), static_cast<int>(empty.size() - 2));
        write(">\n", 2);
    }
}

void XMLTreeStream::openElement(xmlNodePtr element)
{
    if (element)
        m_open.push_back({element, false});
}

void XMLTreeStream::writeChild(xmlNodePtr node)
{
    if (!node)
        return;
    startOpenElements();
    const int level = depth();
    if (!m_failed) {
        writeIndent(level);
        writeNode(node, level);
        write("\n", 1);
    }
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

void XMLTreeStream::closeElement()
{
    if (m_open.empty())
        return;
    const Open open = m_open.back();
    const int level = depth() - 1;
    if (!open.started) {
        // Nothing came under it: written whole, as an empty element.
        m_open.pop_back();
        startOpenElements();
        const std::string_view empty = emptyElementText(open.element, level);
        writeIndent(level);
        write(empty.data(), static_cast<int>(empty.size()));
        write("\n", 1);
        return;
    }
    m_open.pop_back();
    writeIndent(level);
    write("</", 2);
    if (open.element->ns && open.element->ns->prefix) {
        const char* prefix = reinterpret_cast<const char*>(open.element->ns->prefix);
        write(prefix, static_cast<int>(std::strlen(prefix)));
        write(":", 1);
    }
    const char* name = reinterpret_cast<const char*>(open.element->name);
    write(name, static_cast<int>(std::strlen(name)));
    write(">\n", 2);
}

void XMLTreeStream::writeFragment(const char* bytes, int size)
{
    if (size <= 0)
        return;
    startOpenElements();
    write(bytes, size);
}

bool XMLTreeStream::finish()
{
    if (m_finished)
        return !m_failed;
    m_finished = true;
    while (!m_open.empty())
        closeElement();
    flush();
    return !m_failed;
}

void XMLTreeStream::appendEscapedAttributeValue(std::string& out, std::string_view value)
{
    appendEscaped(out, reinterpret_cast<const xmlChar*>(value.data()), value.size(), kAttributeEntities);
}

void XMLTreeStream::appendEscapedText(std::string& out, std::string_view text)
{
    appendEscaped(out, reinterpret_cast<const xmlChar*>(text.data()), text.size(), kTextEntities);
}

void XMLTreeStream::appendIndentation(std::string& out, int level)
{
    appendIndent(out, level);
}

#include "XMLTreeStream.h"

#include <libxml/encoding.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstring>

namespace {

// libxml2 indents no deeper than this many characters.
constexpr int kMaxIndent = 60;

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
    m_out = xmlOutputBufferCreateIO(&XMLTreeStream::writeCallback, nullptr, this,
                                    xmlFindCharEncodingHandler("UTF-8"));
    m_failed = m_out == nullptr;
}

XMLTreeStream::~XMLTreeStream()
{
    if (m_out)
        xmlOutputBufferClose(m_out);
    if (m_scratch)
        xmlOutputBufferClose(m_scratch);
    xmlFree(const_cast<xmlChar*>(m_doc->encoding));
    m_doc->encoding = m_savedEncoding;
    xmlIndentTreeOutput = m_savedIndentOutput;
}

int XMLTreeStream::writeCallback(void* context, const char* bytes, int size)
{
    auto* stream = static_cast<XMLTreeStream*>(context);
    if (stream->m_failed || !stream->m_sink(bytes, size)) {
        stream->m_failed = true;
        return -1;
    }
    return size;
}

void XMLTreeStream::write(const char* bytes, int size)
{
    if (!m_failed && size > 0)
        xmlOutputBufferWrite(m_out, size, bytes);
}

void XMLTreeStream::writeIndent(int level)
{
    const int unit = static_cast<int>(std::strlen(xmlTreeIndentString));
    if (unit == 0)
        return;
    const int levels = std::min(level, kMaxIndent / unit);
    for (int i = 0; i < levels; ++i)
        write(xmlTreeIndentString, unit);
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
        xmlNodeDumpOutput(m_out, m_doc, reinterpret_cast<xmlNodePtr>(dtd), 0, 1, "UTF-8");
        write("\n", 1);
    }
}

std::string_view XMLTreeStream::emptyElementText(xmlNodePtr element, int level)
{
    if (m_scratch)
        xmlOutputBufferClose(m_scratch);
    m_scratch = xmlAllocOutputBuffer(nullptr);
    xmlNodePtr shallow = xmlDocCopyNode(element, m_doc, 2);
    if (!m_scratch || !shallow) {
        xmlFreeNode(shallow);
        m_failed = true;
        return {};
    }
    xmlNodeDumpOutput(m_scratch, m_doc, shallow, level, 1, "UTF-8");
    xmlFreeNode(shallow);
    return {reinterpret_cast<const char*>(xmlOutputBufferGetContent(m_scratch)), xmlOutputBufferGetSize(m_scratch)};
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
        xmlNodeDumpOutput(m_out, m_doc, node, level, 1, "UTF-8");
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
    if (!m_failed && xmlOutputBufferFlush(m_out) < 0)
        m_failed = true;
    return !m_failed;
}

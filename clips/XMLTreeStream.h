#pragma once

// Writes an XML document out while it is being built as a tree, so the
// whole tree is never held at once: an element whose attributes are final
// is opened, each finished child is written under it and freed, and closing
// writes its end tag. The bytes are the ones libxml2 writes for the whole
// tree with indentation: declaration, document type, two spaces a level.

#include <libxml/tree.h>

#include <functional>
#include <string_view>
#include <vector>

class XMLTreeStream
{
public:
    // Takes each piece of the output in turn; false stops the writing (a
    // full disk), and every later piece is dropped.
    using Sink = std::function<bool(const char* bytes, int size)>;

    // A stream with a base depth writes a fragment: its nodes indented as
    // children at that depth of a document, with no declaration.
    XMLTreeStream(xmlDocPtr doc, Sink sink, int baseDepth = 0);
    ~XMLTreeStream();
    XMLTreeStream(const XMLTreeStream&) = delete;
    XMLTreeStream& operator=(const XMLTreeStream&) = delete;

    // The element's attributes are final; its start tag goes out with its
    // first child (an element that gets none is written empty). The first
    // element opened is the root: the declaration and the document type
    // come before it.
    void openElement(xmlNodePtr element);
    // Writes the finished node, with everything below it, under the element
    // opened last, then unlinks and frees it.
    void writeChild(xmlNodePtr node);
    // Writes the end tag of the element opened last.
    void closeElement();
    // Text another stream wrote as children of the element opened last.
    void writeFragment(const char* bytes, int size);
    // Closes what is still open and hands on what is buffered; answers
    // whether every piece went out.
    bool finish();

    int depth() const { return m_baseDepth + static_cast<int>(m_open.size()); }
    bool failed() const { return m_failed; }

private:
    struct Open {
        xmlNodePtr element;
        bool started;
    };
    static int writeCallback(void* context, const char* bytes, int size);
    void write(const char* bytes, int size);
    void writeIndent(int level);
    void writeProlog();
    void startOpenElements();
    // The element without its children, as libxml2 writes it: "<name .../>".
    std::string_view emptyElementText(xmlNodePtr element, int level);

    xmlDocPtr m_doc;
    Sink m_sink;
    int m_baseDepth = 0;
    xmlOutputBufferPtr m_out = nullptr;
    xmlOutputBufferPtr m_scratch = nullptr;
    std::vector<Open> m_open;
    bool m_prologWritten = false;
    bool m_failed = false;
    bool m_finished = false;
    int m_savedIndentOutput = 0;
    const xmlChar* m_savedEncoding = nullptr;
};

#pragma once

// Writes an XML document out while it is being built as a tree, so the
// whole tree is never held at once: an element whose attributes are final
// is opened, each finished child is written under it and freed, and closing
// writes its end tag. The bytes are the ones libxml2 writes for the whole
// tree with indentation: declaration, document type, two spaces a level.
//
// Implementation note: elements, their attributes and text are written
// here, as libxml2 writes them, straight into one buffer that goes to the
// sink in large pieces; libxml2 itself writes anything else (namespaces,
// other kinds of node, attributes outside the document), so such a tree
// comes out the same, only slower. Elements made by XMLLeafElements are
// written with their held attributes after any of libxml2's (and given
// those attributes first where libxml2 writes them).

#include <libxml/tree.h>

#include <functional>
#include <string>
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

    // Text as the stream writes it, for a writer that spells some elements
    // itself: an attribute's value or an element's text escaped as libxml2
    // escapes them, and the indentation of a level.
    static void appendEscapedAttributeValue(std::string& out, std::string_view value);
    static void appendEscapedText(std::string& out, std::string_view text);
    static void appendIndentation(std::string& out, int level);
    bool failed() const { return m_failed; }

private:
    struct Open {
        xmlNodePtr element;
        bool started;
    };
    void write(const char* bytes, int size);
    void flush();
    void writeIndent(int level);
    void writeProlog();
    void startOpenElements();
    // The node with everything below it, as libxml2 writes it at level.
    void writeNode(xmlNodePtr node, int level);
    // The element without its children, as libxml2 writes it: "<name .../>".
    std::string_view emptyElementText(xmlNodePtr element, int level);
    // What libxml2 writes of a node, from its own serializer.
    std::string_view libxmlText(xmlNodePtr node, int level);

    xmlDocPtr m_doc;
    Sink m_sink;
    int m_baseDepth = 0;
    std::string m_pending;
    std::string m_element;
    xmlOutputBufferPtr m_scratch = nullptr;
    std::vector<Open> m_open;
    // Whether elements and text are written here rather than by libxml2.
    bool m_ownWriting = true;
    bool m_prologWritten = false;
    bool m_failed = false;
    bool m_finished = false;
    int m_savedIndentOutput = 0;
    const xmlChar* m_savedEncoding = nullptr;
};

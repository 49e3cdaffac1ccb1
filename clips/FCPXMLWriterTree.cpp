// The writer's tree primitives over libxml2: elements made, placed, found
// and changed, their attributes and text, and the writing of finished
// elements while an export writes its document as it builds it.

#include "FCPXMLWriter.h"

#include "Log.h"
#include "XMLTreeStream.h"

#include <libxml/xpath.h>

#include <array>

namespace {

// The pointer reaches into the byte array and is good only while that array lives unchanged. A
// temporary passed here lasts until the end of the full expression, which is long enough for a
// libxml2 call that copies its text. The const_cast only meets libxml2's parameter types.
xmlChar* xml(const QByteArray& bytes)
{
    return reinterpret_cast<xmlChar*>(const_cast<char*>(bytes.constData()));
}

QString fromXml(const xmlChar* text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

QString nodeName(xmlNodePtr node)
{
    return node ? fromXml(node->name) : QString();
}

// The text's characters as bytes ending in a zero, when it fits and has only
// printable ASCII (which XML carries as it is, and UTF-8 spells as itself).
template <size_t Size>
bool asPrintableAscii(const QString& text, std::array<char, Size>& bytes)
{
    // The strict bound leaves room for the closing zero: a buffer of 64 takes at most 63
    // characters. On a false return the buffer may be half filled with no zero, so callers use it
    // only after true.
    if (text.size() >= qsizetype(Size))
        return false;
    char* at = bytes.data();
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            return false;
        *at++ = char(c.unicode());
    }
    *at = 0;
    return true;
}

} // namespace

// The set lists nodes that stand outside any parent, so that they can still be freed. Listing a
// node twice leaves one entry, and null is ignored.
void FCPXMLWriter::adopt(xmlNodePtr node)
{
    if (node)
        m_detachedNodes.insert(node);
}

// Without a parent the new element ends up listed as detached, and the caller can place it later
// through addChildNodeToParentNode or insertChildNodeAtIndexInParentNode, which take it off that
// list.
xmlNodePtr FCPXMLWriter::addNewChildNodeNamedWithAttribsDictContentsToParentNode(const QString& name,
                                                                                const QVariantMap& attribs,
                                                                                const QString& contents,
                                                                                xmlNodePtr parent)
{
    xmlNodePtr node = newElementNamed(name);
    addAttributesToNode(attribs, node);
    placeNewElement(node, contents, parent);
    return node;
}

void FCPXMLWriter::addAttributesToNode(const QVariantMap& attribs, xmlNodePtr node)
{
    // The order of the keys from arrayForAttribsDict becomes the order of the attributes in the
    // element, since each one is added behind the last.
    for (const QString& key : arrayForAttribsDict(attribs))
        addAttributeToNode(key, attribs.value(key).toString(), node);
}

xmlNodePtr FCPXMLWriter::newElementNamed(const QString& name)
{
    // The document is made with the first element, because every node is created as belonging to
    // it.
    if (!m_doc)
        m_doc.reset(xmlNewDoc(BAD_CAST "1.0"));
    // Element names are short ASCII, made without a byte array of their own.
    std::array<char, 64> ascii;
    if (asPrintableAscii(name, ascii))
        return xmlNewDocNode(m_doc.get(), nullptr, BAD_CAST ascii.data(), nullptr);
    const QByteArray tag = name.toUtf8();
    return xmlNewDocNode(m_doc.get(), nullptr, xml(tag), nullptr);
}

void FCPXMLWriter::placeNewElement(xmlNodePtr node, const QString& contents, xmlNodePtr parent)
{
    // Empty contents add no text node at all, whereas setTextOfNode called directly with an empty
    // text would put in an empty one.
    if (!contents.isEmpty())
        setTextOfNode(contents, node);
    if (parent)
        xmlAddChild(parent, node);
    else
        adopt(node);
}

// The first value wins: an attribute already on the node keeps its value. Use
// replaceAttributeInNode to change one.
void FCPXMLWriter::addAttributeToNode(const QString& name, const QString& value, xmlNodePtr node)
{
    if (!node || name.isEmpty())
        return;
    // Short printable ASCII, which nearly every name and value is, is its
    // own safe text and UTF-8; it goes in from buffers on the stack.
    std::array<char, 64> plainKey;
    std::array<char, 128> plainValue;
    // Name and value must both fit for the short way. A value of 128 characters, or one holding a
    // line break, sends the pair through xmlSafeString below, as does a name starting with "xml".
    if (asPrintableAscii(name, plainKey) && asPrintableAscii(value, plainValue)
        && !name.startsWith(QLatin1String("xml"))) {
        if (!xmlHasProp(node, BAD_CAST plainKey.data()))
            appendTextAttribute(node, plainKey.data(), std::string_view(plainValue.data(), size_t(value.size())));
        return;
    }
    const QByteArray key = xmlSafeString(name).toUtf8();
    if (xmlHasProp(node, xml(key)))
        return;
    xmlNewProp(node, xml(key), xml(xmlSafeString(value).toUtf8()));
}

void FCPXMLWriter::replaceAttributeInNode(const QString& name, const QString& value, xmlNodePtr node)
{
    if (!node || name.isEmpty())
        return;
    // xmlSetProp overwrites the value where the attribute exists and creates the attribute where
    // it does not.
    xmlSetProp(node, xml(name.toUtf8()), xml(xmlSafeString(value).toUtf8()));
}

// Replaces the node's direct text and leaves its child elements in place. Text inside those
// children is not touched.
void FCPXMLWriter::setTextOfNode(const QString& text, xmlNodePtr node)
{
    if (!node)
        return;
    // Text goes in as text, never as markup or entity references.
    xmlNodePtr child = node->children;
    while (child) {
        // The next sibling is fetched first, because the child may be freed before the loop moves
        // on.
        xmlNodePtr next = child->next;
        if (child->type == XML_TEXT_NODE) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
        child = next;
    }
    const QByteArray bytes = xmlSafeString(text).toUtf8();
    xmlNodePtr textNode = xmlNewDocTextLen(node->doc, xml(bytes), static_cast<int>(bytes.size()));
    // The text goes ahead of the elements that remain, so it is read before them whatever its
    // place was earlier.
    if (node->children)
        xmlAddPrevSibling(node->children, textNode);
    else
        xmlAddChild(node, textNode);
}

qint64 FCPXMLWriter::childElementCount(xmlNodePtr node)
{
    return node ? static_cast<qint64>(xmlChildElementCount(node)) : 0;
}

// Counts elements only, as childElementCount and the insertion below do. Among a text, element A,
// a comment and element B, B has index 1. A node without a parent, or one that is no element,
// gives -1.
qint64 FCPXMLWriter::indexOfChild(xmlNodePtr child)
{
    if (!child || !child->parent)
        return -1;
    qint64 index = 0;
    for (xmlNodePtr n = xmlFirstElementChild(child->parent); n; n = xmlNextElementSibling(n)) {
        if (n == child)
            return index;
        ++index;
    }
    return -1;
}

void FCPXMLWriter::addChildNodeToParentNode(xmlNodePtr child, xmlNodePtr parent)
{
    if (!child || !parent)
        return;
    if (child->parent == parent) {
        VELL_LOG(QStringLiteral("child is already assigned to this parent"));
        return;
    }
    if (child->parent) {
        VELL_LOG(QStringLiteral("detaching child from old parent"));
        // xmlAddChild does not take a node out of its former place, so the links to the old parent
        // and siblings must be cut first.
        xmlUnlinkNode(child);
    }
    xmlAddChild(parent, child);
    // From here the tree owns the node. Left on the list, it could be freed while its parent still
    // points to it.
    m_detachedNodes.remove(child);
}

void FCPXMLWriter::insertChildNodeAtIndexInParentNode(xmlNodePtr child, qint64 index, xmlNodePtr parent)
{
    if (!child || !parent)
        return;
    if (child->parent == parent) {
        VELL_LOG(QStringLiteral("child is already assigned to this parent"));
        return;
    }
    const qint64 count = childElementCount(parent);
    // Checked before anything is unlinked, so a refused child stays where it was, under its old
    // parent or on the detached list. An index equal to the count is valid and means the end.
    if (index < 0 || index > count) {
        if (m_loggingEnabled)
            VELL_LOG(QStringLiteral("Not adding node named '%1' at index '%2' (childCount = '%3')")
                         .arg(nodeName(child))
                         .arg(index)
                         .arg(count));
        return;
    }
    if (child->parent)
        xmlUnlinkNode(child);
    m_detachedNodes.remove(child);
    // The loop below can only insert before an existing element. With two elements, indexes 0 and
    // 1 are found there and index 2 is appended here.
    if (index == count) {
        xmlAddChild(parent, child);
        return;
    }
    qint64 position = 0;
    for (xmlNodePtr n = xmlFirstElementChild(parent); n; n = xmlNextElementSibling(n)) {
        if (position++ == index) {
            xmlAddPrevSibling(n, child);
            return;
        }
    }
}

// Looks at direct children only and returns the first match, or null.
xmlNodePtr FCPXMLWriter::findNodeNamedInNode(const QString& name, xmlNodePtr node)
{
    if (!node)
        return nullptr;
    // Compared as stored bytes: names are UTF-8, so bytes agree where texts do.
    const QByteArray bytes = name.toUtf8();
    for (xmlNodePtr n = xmlFirstElementChild(node); n; n = xmlNextElementSibling(n)) {
        if (xmlStrEqual(n->name, xml(bytes)))
            return n;
    }
    return nullptr;
}

QList<xmlNodePtr> FCPXMLWriter::findNodesWithQueryInNode(const QString& query, xmlNodePtr node)
{
    QList<xmlNodePtr> found;
    if (!node || !node->doc)
        return found;
    xmlXPathContextPtr context = xmlXPathNewContext(node->doc);
    if (!context)
        return found;
    // Relative paths in the query start from this node, while a path beginning with a slash starts
    // from the document's root.
    context->node = node;
    const QByteArray expression = query.toUtf8();
    xmlXPathObjectPtr result = xmlXPathEvalExpression(xml(expression), context);
    // A malformed query gives no result, and one that yields a number or text gives no node set.
    // Both end as an empty list.
    if (result && result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            found.append(result->nodesetval->nodeTab[i]);
    }
    // This frees the result and its set but not the nodes, which still belong to the document, so
    // the returned pointers stay usable.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return found;
}

std::optional<QString> FCPXMLWriter::stringForAttributeNameInNode(const QString& name, xmlNodePtr node)
{
    return node ? stringForAttributeNameInNode(name.toUtf8().constData(), node) : std::nullopt;
}

// No value means the attribute is absent, while an attribute present but empty gives an empty
// text.
std::optional<QString> FCPXMLWriter::stringForAttributeNameInNode(const char* name, xmlNodePtr node)
{
    if (!node)
        return std::nullopt;
    const xmlChar* key = BAD_CAST name;
    const xmlAttrPtr attribute = xmlHasProp(node, key);
    if (!attribute)
        return std::nullopt;
    // An attribute of no namespace is the one xmlGetProp finds too; a value
    // of one text is that text, read where it lies instead of copied.
    const xmlNodePtr only = attribute->type == XML_ATTRIBUTE_NODE && !attribute->ns ? attribute->children : nullptr;
    if (only && !only->next && (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE))
        return fromXml(only->content);
    // Reached for an empty value or one made of several pieces. xmlGetProp joins them into a new
    // copy, which has to be freed here.
    xmlChar* value = xmlGetProp(node, key);
    const QString text = fromXml(value);
    xmlFree(value);
    return text;
}

xmlNodePtr FCPXMLWriter::moveMetadataToEndOfClipNode(xmlNodePtr clipNode)
{
    xmlNodePtr metadata = findNodeNamedInNode(QStringLiteral("metadata"), clipNode);
    if (!metadata)
        return nullptr;
    // Unlinking and adding again makes it the last child. It is the same node throughout, so
    // pointers to it stay valid.
    xmlUnlinkNode(metadata);
    xmlAddChild(clipNode, metadata);
    return metadata;
}

void FCPXMLWriter::removeNodeNamedFromClipNode(const QString& name, xmlNodePtr clipNode)
{
    if (xmlNodePtr node = findNodeNamedInNode(name, clipNode)) {
        xmlUnlinkNode(node);
        // The cut node is listed rather than freed at once, so pointers to it hold until the
        // detached nodes are freed.
        adopt(node);
    }
}

void FCPXMLWriter::removeIllegalNodesFromClipNode(xmlNodePtr clipNode)
{
    for (const char* name : {"adjust-EQ", "adjust-humReduction", "adjust-loudness", "adjust-matchEQ",
                             "adjust-noiseReduction", "adjust-panner", "adjust-volume", "adjust-blend",
                             "adjust-conform", "adjust-corners", "adjust-crop", "adjust-rollingShutter",
                             "adjust-stabilization", "adjust-transform"})
        removeNodeNamedFromClipNode(QString::fromLatin1(name), clipNode);
}

// ---- Writing while building ----

void FCPXMLWriter::startWrittenElement(xmlNodePtr element)
{
    // Without a stream nothing is written during building and the element simply stays in the
    // tree. Each start made while streaming needs its endWrittenElement.
    if (m_stream)
        m_stream->openElement(element);
}

void FCPXMLWriter::writeFinishedNode(xmlNodePtr node)
{
    if (m_stream)
        writeFinishedNodeTo(*m_stream, node);
}

// The returned stream appends to the caller's text by reference, so that text must outlive it. It
// begins at the main stream's depth plus the given levels, and the collected bytes can then go to
// writeFragment.
std::unique_ptr<XMLTreeStream> FCPXMLWriter::fragmentStreamBelow(int levels, QByteArray& text)
{
    if (!m_stream)
        return nullptr;
    return std::make_unique<XMLTreeStream>(
        m_doc.get(),
        [&text](const char* bytes, int size) {
            text.append(bytes, size);
            return true;
        },
        m_stream->depth() + levels);
}

void FCPXMLWriter::writeFragment(const QByteArray& text)
{
    if (m_stream)
        m_stream->writeFragment(text.constData(), static_cast<int>(text.size()));
}

void FCPXMLWriter::discardWrittenNode(xmlNodePtr node)
{
    if (!node)
        return;
    // The list is cleared of these nodes while they can still be walked. xmlFreeNode then frees
    // the whole subtree, and no pointer into it may be used afterwards.
    forgetDetachedBelow(node);
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

void FCPXMLWriter::writeFinishedNodeTo(XMLTreeStream& stream, xmlNodePtr node)
{
    if (!node)
        return;
    // This has to come before writeChild, after which the node and its descendants must be treated
    // as gone.
    forgetDetachedBelow(node);
    stream.writeChild(node);
}

// The node and everything below it are about to be freed: none of them may
// stay listed as detached.
void FCPXMLWriter::forgetDetachedBelow(xmlNodePtr node)
{
    if (!m_detachedNodes.isEmpty()) {
        // Walks the subtree without recursion, parents before children. For a node holding A,
        // which holds A1, and then B, the order is node, A, A1, B.
        xmlNodePtr n = node;
        while (n) {
            m_detachedNodes.remove(n);
            if (n->children) {
                n = n->children;
                continue;
            }
            // Climbs until a node has a next sibling, but never above the starting node, so that
            // node's own siblings stay listed.
            while (n != node && !n->next)
                n = n->parent;
            n = n == node ? nullptr : n->next;
        }
    }
}

void FCPXMLWriter::freeCutNodesWhileWriting()
{
    // When no stream is in use, cut nodes stay listed and alive.
    if (m_stream)
        freeDetachedNodes();
}

void FCPXMLWriter::endWrittenElement()
{
    if (m_stream)
        m_stream->closeElement();
}

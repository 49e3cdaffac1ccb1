// Element rows written straight as text: the resources are thousands of
// stored elements that go out exactly as they were read, so making each a
// libxml2 node only to write it and free it again costs far more than the
// text itself.
//
// Implementation note: the text is the one the stream writes for the nodes
// addNewNodesForClipTagIDToParentNode makes (two spaces a level, empty
// elements closed in their start tag, text kept on the line of its
// element), escaped as libxml2 escapes with the document's encoding named.
// Only rows in the common form go this way: held rows whose attribute text
// readStoredAttributes takes, under ASCII tag names, with text only in
// elements without children. Anything else falls back to the nodes, for
// the whole tree, before any of its text is written.

#include "FCPXMLWriter.h"

#include "AppServices.h"
#include "ClipTags.h"
#include "XMLTreeStream.h"

#include <QHash>

#include <libxml/globals.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.unicode() > 0x20 && c.unicode() < 0x7F && c != QLatin1Char('<') && c != QLatin1Char('>')
               && c != QLatin1Char('&') && c != QLatin1Char('"');
    });
}

// Text that xmlSafeString leaves as it is.
bool isXmlSafe(const QString& text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t unit = c.unicode();
        return (unit < 0x20 && unit != 0x9 && unit != 0xA && unit != 0xD) || (unit >= 0xD800 && unit <= 0xDFFF)
               || unit == 0xFFFE || unit == 0xFFFF;
    });
}

// An attribute's value; empty when there is none.
QString valueOf(const std::vector<FCPXMLWriter::StoredAttribute>& pairs, std::string_view name)
{
    const auto found = std::find_if(pairs.cbegin(), pairs.cend(),
                                    [name](const FCPXMLWriter::StoredAttribute& pair) { return pair.name == name; });
    return found == pairs.cend() ? QString() : QString::fromUtf8(found->value.data(), qsizetype(found->value.size()));
}

} // namespace

const std::vector<int>& FCPXMLWriter::RowTextOrders::orderOf(const std::vector<StoredAttribute>& pairs)
{
    names.clear();
    for (const StoredAttribute& pair : pairs)
        names.append(pair.name).push_back('\0');
    auto known = byNames.constFind(QByteArray::fromRawData(names.data(), qsizetype(names.size())));
    if (known != byNames.cend())
        return *known;
    QVariantMap attribs;
    for (const StoredAttribute& pair : pairs)
        attribs.insert(QString::fromLatin1(pair.name.data(), qsizetype(pair.name.size())), QVariant());
    std::vector<int> positions;
    for (const QString& name : arrayForAttribsDict(attribs)) {
        const QByteArray latin = name.toLatin1();
        const std::string_view wanted(latin.constData(), size_t(latin.size()));
        const auto found = std::find_if(pairs.cbegin(), pairs.cend(),
                                        [&wanted](const StoredAttribute& pair) { return pair.name == wanted; });
        positions.push_back(int(found - pairs.cbegin()));
    }
    return *byNames.insert(QByteArray(names.data(), qsizetype(names.size())), positions);
}

namespace {

// The attributes of the row open in tags, when it is held and its text is
// one readStoredAttributes takes; a held row's empty text is an element
// without attributes.
bool readOpenRowAttributes(const ClipTags& tags, std::vector<FCPXMLWriter::StoredAttribute>& pairs)
{
    const QByteArray& stored = tags.storedAttribsText();
    if (!tags.holdsRowsForReading())
        return false;
    if (stored.isEmpty()) {
        pairs.clear();
        return true;
    }
    return FCPXMLWriter::readStoredAttributes(std::string_view(stored.constData(), size_t(stored.size())), pairs);
}

bool needsEscape(std::string_view value)
{
    return value.find_first_of("<>&\"\r\n\t") != std::string_view::npos;
}

// ' name="value"', the value escaped unless it is known to need none.
void appendAttribute(std::string& text, std::string_view name, std::string_view value, bool plain = false)
{
    if (!plain) {
        text.append(1, ' ').append(name).append("=\"");
        XMLTreeStream::appendEscapedAttributeValue(text, value);
        text.append(1, '"');
        return;
    }
    const size_t at = text.size();
    text.resize(at + name.size() + value.size() + 4);
    char* to = text.data() + at;
    *to++ = ' ';
    to = std::copy(name.cbegin(), name.cend(), to);
    *to++ = '=';
    *to++ = '"';
    to = std::copy(value.cbegin(), value.cend(), to);
    *to = '"';
}

} // namespace

bool FCPXMLWriter::writesRowsAsText() const
{
    // As the stream writes every element itself, with two spaces a level.
    return m_stream && m_doc && m_doc->type == XML_DOCUMENT_NODE && !xmlSaveNoEmptyTags
           && std::strcmp(xmlTreeIndentString, "  ") == 0;
}

void FCPXMLWriter::writeResourceRowsOfRole(const QVariantList& tagIDs, const char* role, xmlNodePtr resources)
{
    ClipTags* tags = myApp()->myClipTags();
    if (!tags)
        return;
    const bool asText = writesRowsAsText();
    RowTextOrders orders;
    std::string text;
    for (const QVariant& id : tagIDs) {
        const qint64 tagID = id.toLongLong();
        tags->openWithIntegerID(tagID);
        if (tags->parent_type() != QLatin1String(role))
            continue;
        text.clear();
        if (asText && appendElementRowsAsText(tagID, m_stream->depth(), text, orders))
            writeFragment(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
        else
            writeFinishedNode(addNewNodesForClipTagIDToParentNode(tagID, resources));
    }
}

// Walked as addNewNodesForClipTagIDToParentNode walks it, with the end tag
// of an element waiting among its rows until its last child is written.
bool FCPXMLWriter::appendElementRowsAsText(qint64 tagID, int level, std::string& text, RowTextOrders& orders)
{
    ClipTags* tags = myApp()->myClipTags();
    struct Pending {
        qint64 tagID = 0;
        int level = 0;
        // The end tag of the element named so, once its children are written.
        std::string endOf;
    };
    std::vector<Pending> pending{{tagID, level, {}}};
    thread_local std::vector<StoredAttribute> pairs;
    const QString nested = QString::fromLatin1(ClipTags::kNestedRole);
    while (!pending.empty()) {
        Pending row = std::move(pending.back());
        pending.pop_back();
        XMLTreeStream::appendIndentation(text, row.level);
        if (!row.endOf.empty()) {
            text.append("</").append(row.endOf).append(">\n");
            continue;
        }
        tags->openWithIntegerID(row.tagID);
        const QString tagName = tags->tag_name();
        if (tags->pk() != row.tagID || !isPlainName(tagName) || !readOpenRowAttributes(*tags, pairs))
            return false;
        const QString contents = tagName == QLatin1String("media-rep") ? QString() : tags->contents();
        const QVariantList children = tags->tagIDsForParentIDParentType(row.tagID, nested);
        qint64 repID = 0;
        if (tagName == QLatin1String("asset")) {
            repID = mediaRepIDForAssetUid(row.tagID, valueOf(pairs, "uid"));
            m_assetTimes.insert(row.tagID, assetTimesOf(valueOf(pairs, "start"), valueOf(pairs, "duration"),
                                                        valueOf(pairs, "audioRate")));
        }
        const bool hasChildren = !children.isEmpty() || repID > 0;
        if (hasChildren && !contents.isEmpty())
            return false;
        const std::string name = tagName.toStdString();
        text.append(1, '<').append(name);
        for (const int position : orders.orderOf(pairs))
            appendAttribute(text, pairs[size_t(position)].name, pairs[size_t(position)].value);
        if (hasChildren) {
            text.append(">\n");
            pending.push_back({0, row.level, name});
            for (auto child = children.crbegin(); child != children.crend(); ++child)
                pending.push_back({child->toLongLong(), row.level + 1, {}});
            // The media representation comes first inside its asset.
            if (repID > 0)
                pending.push_back({repID, row.level + 1, {}});
        } else if (!contents.isEmpty()) {
            if (!isXmlSafe(contents))
                return false;
            const QByteArray bytes = contents.toUtf8();
            text.append(1, '>');
            XMLTreeStream::appendEscapedText(text, std::string_view(bytes.constData(), size_t(bytes.size())));
            text.append("</").append(name).append(">\n");
        } else {
            text.append("/>\n");
        }
    }
    return true;
}

// ---- An element made without its row's attributes ----

bool FCPXMLWriter::keepAttributesOfOpenRow(const ClipTags& tags, KeptAttributes& kept, RowTextOrders& orders)
{
    thread_local std::vector<StoredAttribute> pairs;
    if (!isPlainName(tags.tag_name()) || !tags.contents().isEmpty() || !readOpenRowAttributes(tags, pairs))
        return false;
    const std::vector<int>& order = orders.orderOf(pairs);
    kept.stored = tags.storedAttribsText();
    const char* const text = kept.stored.constData();
    kept.places.clear();
    kept.places.reserve(order.size());
    for (const int position : order) {
        const StoredAttribute& pair = pairs[size_t(position)];
        KeptAttributes::Place place;
        place.nameAt = quint32(pair.name.data() - text);
        place.nameSize = quint32(pair.name.size());
        place.valueAt = quint32(pair.value.data() - text);
        place.valueSize = quint32(pair.value.size());
        place.plain = !needsEscape(pair.value);
        kept.places.push_back(place);
    }
    return true;
}

namespace {

// An attribute's value as the stream writes it: the text of its text
// nodes; false for anything the stream leaves to libxml2.
bool plainValueOf(xmlAttrPtr attribute, std::string& value)
{
    value.clear();
    if (attribute->ns)
        return false;
    for (xmlNodePtr text = attribute->children; text; text = text->next) {
        if (text->type != XML_TEXT_NODE)
            return false;
        if (text->content)
            value.append(reinterpret_cast<const char*>(text->content));
    }
    return true;
}

xmlAttrPtr attributeNamed(xmlNodePtr element, std::string_view name)
{
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        if (!attribute->ns && reinterpret_cast<const char*>(attribute->name) == name)
            return attribute;
    }
    return nullptr;
}

// Gives the element the kept attributes as nodes, in the order the text
// would have had them.
void addKeptAttributes(xmlNodePtr element, const FCPXMLWriter::KeptAttributes& kept)
{
    std::vector<xmlAttrPtr> order;
    for (const FCPXMLWriter::KeptAttributes::Place& place : kept.places) {
        xmlAttrPtr attribute = attributeNamed(element, kept.name(place));
        if (!attribute) {
            FCPXMLWriter::appendTextAttribute(element, std::string(kept.name(place)).c_str(), kept.value(place));
            for (attribute = element->properties; attribute->next;)
                attribute = attribute->next;
        }
        order.push_back(attribute);
    }
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
        if (std::find(order.cbegin(), order.cend(), attribute) == order.cend())
            order.push_back(attribute);
    }
    xmlAttrPtr previous = nullptr;
    for (xmlAttrPtr attribute : order) {
        attribute->prev = previous;
        attribute->next = nullptr;
        if (previous)
            previous->next = attribute;
        else
            element->properties = attribute;
        previous = attribute;
    }
}

} // namespace

void FCPXMLWriter::writeElementWithKeptAttributesTo(XMLTreeStream& stream, xmlNodePtr element,
                                                   const KeptAttributes& kept)
{
    if (!element)
        return;
    thread_local std::string text;
    thread_local std::string value;
    text.clear();
    const int level = stream.depth();
    XMLTreeStream::appendIndentation(text, level);
    const char* name = reinterpret_cast<const char*>(element->name);
    text.append(1, '<').append(name);
    bool plain = !element->ns && !element->nsDef;
    // The few attributes set on the element, each looked for by name.
    struct Set {
        std::string_view name;
        xmlAttrPtr attribute;
        bool placed;
    };
    thread_local std::vector<Set> set;
    set.clear();
    for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
        set.push_back({reinterpret_cast<const char*>(attribute->name), attribute, false});
    for (const KeptAttributes::Place& place : kept.places) {
        const std::string_view keptName = kept.name(place);
        const auto found = std::find_if(set.begin(), set.end(), [keptName](const Set& one) {
            return !one.attribute->ns && one.name == keptName;
        });
        if (found == set.end()) {
            appendAttribute(text, keptName, kept.value(place), place.plain);
            continue;
        }
        found->placed = true;
        plain = plain && plainValueOf(found->attribute, value);
        appendAttribute(text, keptName, value);
    }
    for (const Set& one : set) {
        if (one.placed)
            continue;
        plain = plain && plainValueOf(one.attribute, value);
        appendAttribute(text, one.name, value);
    }
    for (xmlNodePtr child = element->children; plain && child; child = child->next)
        plain = child->type == XML_ELEMENT_NODE;
    if (!plain) {
        // Anything but plain attributes and elements: the nodes tell.
        addKeptAttributes(element, kept);
        writeFinishedNodeTo(stream, element);
        return;
    }
    forgetDetachedBelow(element);
    if (!element->children) {
        text.append("/>\n");
        stream.writeFragment(text.data(), int(text.size()));
    } else {
        text.append(">\n");
        stream.writeFragment(text.data(), int(text.size()));
        text.clear();
        {
            XMLTreeStream children(
                m_doc.get(),
                [](const char* bytes, int size) {
                    text.append(bytes, size_t(size));
                    return true;
                },
                level + 1);
            while (element->children)
                children.writeChild(element->children);
            children.finish();
        }
        XMLTreeStream::appendIndentation(text, level);
        text.append("</").append(name).append(">\n");
        stream.writeFragment(text.data(), int(text.size()));
    }
    xmlUnlinkNode(element);
    xmlFreeNode(element);
}

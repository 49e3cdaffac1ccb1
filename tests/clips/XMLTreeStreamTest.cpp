#include "XMLTreeStream.h"

#include "XMLLeafElements.h"

#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

xmlNodePtr element(xmlNodePtr parent, const char* name, std::initializer_list<std::pair<const char*, const char*>> attributes = {})
{
    xmlNodePtr node = xmlNewNode(nullptr, BAD_CAST name);
    for (const auto& [key, value] : attributes)
        xmlNewProp(node, BAD_CAST key, BAD_CAST value);
    if (parent)
        xmlAddChild(parent, node);
    return node;
}

// A document with what changes the way libxml2 writes a tree: text beside
// elements (no indentation inside), text outside ASCII in attributes and
// content, characters to escape (also after long plain runs), empty
// elements, a nesting deeper than indentation goes and a comment.
Doc sampleDocument()
{
    Doc doc(xmlNewDoc(BAD_CAST "1.0"));
    xmlCreateIntSubset(doc.get(), BAD_CAST "fcpxml", nullptr, nullptr);
    xmlNodePtr root = element(nullptr, "fcpxml", {{"version", "1.13"}});
    xmlDocSetRootElement(doc.get(), root);
    xmlNodePtr resources = element(root, "resources");
    element(resources, "format", {{"id", "r1"}, {"name", "Caf\xc3\xa9 \"1080\" <25> & more"}});
    xmlNodePtr library = element(root, "library", {{"location", "file:///Volumes/B\xc3\xbchne/"}});
    xmlNodePtr event = element(library, "event", {{"name", "Day 1"}});
    xmlNodePtr clip = element(event, "clip", {{"name", "A001"}, {"offset", "0s"},
                                              {"src", "file:///Volumes/Media/Day%2001/abcdefgh&ijklmnopq<rstuvwxy>"
                                                      "z0123456\"789abcde\tfghijklm\nnopqrstu\rvwxyz"}});
    xmlNodePtr note = element(clip, "note");
    xmlNodeAddContent(note, BAD_CAST "Sz\xc3\xa8ne 3 < 4 & \"gut\"\r then a long plain run: "
                            "abcdefghijklmnop<qrstuvwx>");
    xmlNodePtr mixed = element(clip, "marker", {{"value", "Tab\tand\nline"}});
    xmlNodeAddContent(mixed, BAD_CAST "text ");
    element(mixed, "b");
    xmlNodePtr deep = clip;
    for (int i = 0; i < 35; ++i)
        deep = element(deep, "spine");
    element(event, "keyword-collection", {{"name", "\xe2\x80\x9aQuote\r&#38; > 'x'"}});
    xmlNodePtr title = element(event, "title", {{"name", "T"}});
    xmlNodeAddContent(element(title, "text"), BAD_CAST "a > b &#38; c\t\n");
    // A node of a kind other than element and text, among elements.
    xmlNodePtr commented = element(event, "asset-clip", {{"name", "C"}});
    element(commented, "video");
    xmlAddChild(commented, xmlNewDocComment(doc.get(), BAD_CAST " kept "));
    element(library, "event", {{"name", "Empty"}});
    return doc;
}

std::string wholeTreeText(xmlDocPtr doc)
{
    xmlChar* buffer = nullptr;
    int size = 0;
    const int saved = xmlIndentTreeOutput;
    xmlIndentTreeOutput = 1;
    xmlDocDumpFormatMemoryEnc(doc, &buffer, &size, "UTF-8", 1);
    xmlIndentTreeOutput = saved;
    std::string text(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    xmlFree(buffer);
    return text;
}

// Streams the document's tree in the order a builder would: each
// container opened, every other node written when finished.
void streamChildren(XMLTreeStream& stream, xmlNodePtr parent)
{
    while (xmlNodePtr child = parent->children) {
        const std::string name = reinterpret_cast<const char*>(child->name);
        if (name == "resources" || name == "library" || name == "event") {
            stream.openElement(child);
            streamChildren(stream, child);
            stream.closeElement();
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else {
            stream.writeChild(child);
        }
    }
}

} // namespace

TEST(XMLTreeStream, WritesTheBytesOfTheWholeTree)
{
    const std::string expected = wholeTreeText(sampleDocument().get());
    ASSERT_NE(expected.find("B\xc3\xbchne"), std::string::npos);

    Doc doc = sampleDocument();
    std::string streamed;
    {
        XMLTreeStream stream(doc.get(), [&streamed](const char* bytes, int size) {
            streamed.append(bytes, static_cast<std::size_t>(size));
            return true;
        });
        xmlNodePtr root = xmlDocGetRootElement(doc.get());
        stream.openElement(root);
        streamChildren(stream, root);
        EXPECT_TRUE(stream.finish());
    }
    EXPECT_EQ(streamed, expected);
    // The document is as it was for a later whole save.
    EXPECT_EQ(doc->encoding, nullptr);
    EXPECT_EQ(xmlIndentTreeOutput, 1);
}

// An element whose attributes are final only after its children: the
// children go to a fragment of their own first, written after its start tag.
TEST(XMLTreeStream, AFragmentWrittenAheadFollowsItsElementsStartTag)
{
    const std::string expected = wholeTreeText(sampleDocument().get());
    Doc doc = sampleDocument();
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    xmlNodePtr library = root->children->next;
    xmlNodePtr event = library->children;
    std::string streamed;
    {
        XMLTreeStream stream(doc.get(), [&streamed](const char* bytes, int size) {
            streamed.append(bytes, static_cast<std::size_t>(size));
            return true;
        });
        stream.openElement(root);
        stream.writeChild(root->children);
        stream.openElement(library);
        std::string fragment;
        {
            XMLTreeStream children(
                doc.get(),
                [&fragment](const char* bytes, int size) {
                    fragment.append(bytes, static_cast<std::size_t>(size));
                    return true;
                },
                stream.depth() + 1);
            while (event->children)
                children.writeChild(event->children);
            EXPECT_TRUE(children.finish());
        }
        xmlSetProp(event, BAD_CAST "name", BAD_CAST "Day 1");
        stream.openElement(event);
        stream.writeFragment(fragment.data(), static_cast<int>(fragment.size()));
        stream.closeElement();
        xmlUnlinkNode(event);
        xmlFreeNode(event);
        stream.writeChild(library->children);
        EXPECT_TRUE(stream.finish());
    }
    EXPECT_EQ(streamed, expected);
}

TEST(XMLTreeStream, AnEmptyRootAndAFailingSink)
{
    Doc doc(xmlNewDoc(BAD_CAST "1.0"));
    xmlNodePtr root = element(nullptr, "fcpxml", {{"version", "1.8"}});
    xmlDocSetRootElement(doc.get(), root);
    const std::string expected = wholeTreeText(doc.get());
    std::string streamed;
    {
        XMLTreeStream stream(doc.get(), [&streamed](const char* bytes, int size) {
            streamed.append(bytes, static_cast<std::size_t>(size));
            return true;
        });
        stream.openElement(root);
        EXPECT_TRUE(stream.finish());
    }
    EXPECT_EQ(streamed, expected);

    int calls = 0;
    XMLTreeStream failing(doc.get(), [&calls](const char*, int) {
        ++calls;
        return false;
    });
    failing.openElement(root);
    for (int i = 0; i < 2000; ++i)
        failing.writeChild(element(root, "clip", {{"name", "a clip with a name long enough to fill buffers"}}));
    EXPECT_FALSE(failing.finish());
    EXPECT_TRUE(failing.failed());
    EXPECT_EQ(calls, 1);
}

// A held leaf comes out as the element with the same attributes made by
// libxml2 would, whether the stream writes it or leaves it to libxml2 (under
// an element with a namespace).
TEST(XMLTreeStream, HeldLeavesAreWrittenAsLibxml2WritesTheirAttributes)
{
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"plain", "M001: Boom dipped"},
        {"empty", ""},
        {"markup", "a < b > c & d"},
        {"quotes", "\"quoted\" and 'single'"},
        {"white space", "tab\there\nline\rreturn"},
        {"entity-like", "&amp; &#38; &lt;"},
        {"beyond ASCII", "\xe2\x9a\x91 Markers \xe2\x80\x9a Sz\xc3\xa8ne \xf0\x9f\x8e\xac"},
        {"escape after a long plain run", "abcdefghijklmnopqrstuvwxyz0123456789<>\"&"},
    };
    for (const bool namespaced : {false, true}) {
        for (const Case& row : cases) {
            SCOPED_TRACE(std::string(row.name) + (namespaced ? " (libxml2 writes)" : ""));
            // The same clip twice: its keyword made by libxml2 in one, held in the other.
            const auto makeDocument = [namespaced](xmlNodePtr& clip) {
                Doc doc(xmlNewDoc(BAD_CAST "1.0"));
                xmlNodePtr root = element(nullptr, "fcpxml", {{"version", "1.13"}});
                xmlDocSetRootElement(doc.get(), root);
                clip = element(root, "asset-clip", {{"name", "A001"}});
                if (namespaced)
                    xmlSetNs(clip, xmlNewNs(clip, BAD_CAST "urn:x", BAD_CAST "x"));
                return doc;
            };
            xmlNodePtr madeClip = nullptr;
            Doc made = makeDocument(madeClip);
            element(madeClip, "keyword", {{"start", "0s"}, {"value", row.value}});
            element(madeClip, "note");
            const std::string expected = wholeTreeText(made.get());

            xmlNodePtr heldClip = nullptr;
            Doc held = makeDocument(heldClip);
            XMLLeafElements leaves;
            const XMLLeafElements::Attribute attributes[] = {{"start", "0s"}, {"value", row.value}};
            xmlNodePtr leaf = leaves.newElement(held.get(), "keyword", attributes, 2);
            ASSERT_NE(leaf, nullptr);
            EXPECT_EQ(XMLLeafElements::attributeOf(leaf, "value"), std::string_view(row.value));
            EXPECT_EQ(XMLLeafElements::attributeOf(leaf, "duration"), std::nullopt);
            xmlAddChild(heldClip, leaf);
            element(heldClip, "note");
            std::string streamed;
            {
                XMLTreeStream stream(held.get(), [&streamed](const char* bytes, int size) {
                    streamed.append(bytes, static_cast<std::size_t>(size));
                    return true;
                });
                xmlNodePtr root = xmlDocGetRootElement(held.get());
                stream.openElement(root);
                stream.writeChild(heldClip);
                EXPECT_TRUE(stream.finish());
            }
            EXPECT_EQ(streamed, expected);
        }
    }
}

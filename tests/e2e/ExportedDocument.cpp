#include "ExportedDocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

struct DocumentFreer {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};

bool isNamed(xmlNodePtr node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

QString nameOf(xmlNodePtr node)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(node->name));
}

QString attribute(xmlNodePtr node, const char* name)
{
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    if (!value)
        return QString();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

bool hasAttribute(xmlNodePtr node, const char* name)
{
    return xmlHasProp(node, BAD_CAST name) != nullptr;
}

std::optional<FCPXMLTime> timeAttribute(xmlNodePtr node, const char* name)
{
    if (!hasAttribute(node, name))
        return std::nullopt;
    return FCPXMLTime::parse(attribute(node, name));
}

QString textOf(xmlNodePtr node)
{
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = content ? QString::fromUtf8(reinterpret_cast<const char*>(content)) : QString();
    xmlFree(content);
    return text;
}

template <class Visit>
void forEachChild(xmlNodePtr node, Visit visit)
{
    for (xmlNodePtr child = node ? xmlFirstElementChild(node) : nullptr; child; child = xmlNextElementSibling(child))
        visit(child);
}

qint64 countBelow(xmlNodePtr node, const char* name)
{
    qint64 count = 0;
    forEachChild(node, [&](xmlNodePtr child) { count += (isNamed(child, name) ? 1 : 0) + countBelow(child, name); });
    return count;
}

// What a reader that keeps the resources and the clips and asset clips of
// events (nothing in projects) finds of the element.
qint64 countWhereReadersLook(xmlNodePtr root, const char* name)
{
    qint64 count = 0;
    forEachChild(root, [&](xmlNodePtr section) {
        if (isNamed(section, "resources"))
            count += countBelow(section, name);
        if (!isNamed(section, "library"))
            return;
        forEachChild(section, [&](xmlNodePtr event) {
            forEachChild(event, [&](xmlNodePtr clip) {
                if (isNamed(clip, "clip") || isNamed(clip, "asset-clip"))
                    count += countBelow(clip, name);
            });
        });
    });
    return count;
}

bool isClipElement(xmlNodePtr node)
{
    return isNamed(node, "asset-clip") || isNamed(node, "clip") || isNamed(node, "mc-clip") || isNamed(node, "ref-clip")
        || isNamed(node, "sync-clip");
}

ExportedTitle readTitle(xmlNodePtr node)
{
    ExportedTitle title;
    title.ref = attribute(node, "ref");
    title.lane = attribute(node, "lane");
    title.offset = timeAttribute(node, "offset");
    title.duration = timeAttribute(node, "duration");
    int line = 0;
    forEachChild(node, [&](xmlNodePtr child) {
        if (isNamed(child, "text")) {
            forEachChild(child, [&](xmlNodePtr style) {
                if (!isNamed(style, "text-style"))
                    return;
                title.styleRefs << attribute(style, "ref");
                (line == 0 ? title.text : title.caption) = textOf(style);
            });
            ++line;
        } else if (isNamed(child, "text-style-def")) {
            title.styleDefIDs << attribute(child, "id");
        }
    });
    return title;
}

ExportedClip readClip(xmlNodePtr node)
{
    ExportedClip clip;
    clip.tag = nameOf(node);
    clip.name = attribute(node, "name");
    clip.start = timeAttribute(node, "start");
    clip.duration = timeAttribute(node, "duration");
    clip.offset = timeAttribute(node, "offset");
    clip.key = attribute(node, "ref");
    forEachChild(node, [&](xmlNodePtr child) {
        if ((isNamed(child, "video") || isNamed(child, "audio")) && !clip.hasMediaChild) {
            clip.hasMediaChild = true;
            clip.hasVideoChild = isNamed(child, "video");
            clip.mediaOffset = timeAttribute(child, "offset");
            clip.mediaDuration = timeAttribute(child, "duration");
            if (clip.tag == QLatin1String("clip"))
                clip.key = attribute(child, "ref");
        } else if (isNamed(child, "keyword") || isNamed(child, "marker") || isNamed(child, "rating")) {
            clip.annotations << ExportedAnnotation{nameOf(child), attribute(child, "value"), timeAttribute(child, "start"),
                                                   timeAttribute(child, "duration")};
        } else if (isNamed(child, "metadata")) {
            forEachChild(child, [&](xmlNodePtr md) {
                if (isNamed(md, "md"))
                    clip.metadata.insert(attribute(md, "key"), attribute(md, "value"));
            });
        } else if (isNamed(child, "note")) {
            clip.note = textOf(child);
        } else if (isNamed(child, "title")) {
            clip.titles << readTitle(child);
        } else if (isNamed(child, "conform-rate")) {
            clip.hasConformRate = true;
            clip.conformSrcFrameRate = attribute(child, "srcFrameRate");
        }
    });
    return clip;
}

void readCollections(xmlNodePtr node, const QString& folder, ExportedEvent& event)
{
    forEachChild(node, [&](xmlNodePtr child) {
        if (isNamed(child, "keyword-collection")) {
            event.keywordCollections[folder] << attribute(child, "name");
        } else if (isNamed(child, "smart-collection")) {
            QString value;
            forEachChild(child, [&](xmlNodePtr match) {
                if (isNamed(match, "match-ratings"))
                    value = attribute(match, "value");
            });
            event.smartCollections.insert(attribute(child, "name"), value);
        } else if (isNamed(child, "collection-folder")) {
            const QString name = attribute(child, "name");
            event.folders << name;
            readCollections(child, name, event);
        }
    });
}

ExportedEvent readEvent(xmlNodePtr node)
{
    ExportedEvent event;
    event.name = attribute(node, "name");
    forEachChild(node, [&](xmlNodePtr child) {
        if (isClipElement(child)) {
            event.clips << readClip(child);
        } else if (isNamed(child, "project")) {
            ExportedSequence project;
            project.projectName = attribute(child, "name");
            forEachChild(child, [&](xmlNodePtr sequence) {
                if (!isNamed(sequence, "sequence"))
                    return;
                for (xmlAttrPtr a = sequence->properties; a; a = a->next)
                    project.attributes.insert(QString::fromUtf8(reinterpret_cast<const char*>(a->name)),
                                              attribute(sequence, reinterpret_cast<const char*>(a->name)));
                forEachChild(sequence, [&](xmlNodePtr spine) {
                    if (!isNamed(spine, "spine"))
                        return;
                    forEachChild(spine, [&](xmlNodePtr clip) {
                        if (isClipElement(clip))
                            project.spine << readClip(clip);
                    });
                });
            });
            event.projects << project;
        }
    });
    readCollections(node, QString(), event);
    return event;
}

} // namespace

QList<ExportedAnnotation> ExportedClip::annotationsOfKind(const QString& kind) const
{
    QList<ExportedAnnotation> found;
    for (const ExportedAnnotation& annotation : annotations) {
        if (annotation.kind == kind)
            found << annotation;
    }
    return found;
}

std::optional<ExportedDocument> ExportedDocument::read(const QString& path, QString* error)
{
    std::unique_ptr<xmlDoc, DocumentFreer> doc(
        xmlReadFile(path.toUtf8().constData(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR));
    xmlNodePtr root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!isNamed(root, "fcpxml")) {
        if (error)
            *error = QStringLiteral("not an FCPXML document: %1").arg(path);
        return std::nullopt;
    }
    ExportedDocument document;
    document.version = attribute(root, "version");
    document.markersWhereReadersLook = countWhereReadersLook(root, "marker");
    document.ratingsWhereReadersLook = countWhereReadersLook(root, "rating");
    forEachChild(root, [&](xmlNodePtr section) {
        if (isNamed(section, "resources")) {
            document.keywordsInResources += countBelow(section, "keyword");
            forEachChild(section, [&](xmlNodePtr resource) {
                if (isNamed(resource, "asset")) {
                    QMap<QString, QString> attributes;
                    for (xmlAttrPtr a = resource->properties; a; a = a->next)
                        attributes.insert(QString::fromUtf8(reinterpret_cast<const char*>(a->name)),
                                          attribute(resource, reinterpret_cast<const char*>(a->name)));
                    document.assets.insert(attributes.value(QStringLiteral("id")), attributes);
                } else if (isNamed(resource, "format")) {
                    document.formatIDs << attribute(resource, "id");
                } else if (isNamed(resource, "effect") && attribute(resource, "id") == QLatin1String("rBLTefx1")) {
                    document.hasLowerThirdEffect = true;
                }
            });
        } else if (isNamed(section, "library")) {
            forEachChild(section, [&](xmlNodePtr event) {
                if (isNamed(event, "event"))
                    document.events << readEvent(event);
            });
        }
    });
    return document;
}

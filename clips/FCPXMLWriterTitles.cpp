// Lower-third titles on the subclips of a sequence: the name of the
// sequence's person, or the names of the people present during a subclip,
// each titled once per sequence where it first fits.

#include "FCPXMLWriter.h"

#include "VellUtilsText.h"

#include <algorithm>

namespace {

QString nameOf(xmlNodePtr node)
{
    return node ? QString::fromUtf8(reinterpret_cast<const char*>(node->name)) : QString();
}

// The clip's own note, timing and adjustments, and a multicam clip's angle
// sources, come before anything anchored to it.
bool precedesAnchoredItems(const QString& name)
{
    return name == QLatin1String("note") || name == QLatin1String("conform-rate") || name == QLatin1String("timeMap")
        || name == QLatin1String("mc-source") || name.startsWith(QLatin1String("adjust-"));
}

// Markers, keywords and ratings, channel sources, filters and metadata come
// after everything anchored to the clip.
bool followsAnchoredItems(const QString& name)
{
    static const QStringList names = {
        QStringLiteral("marker"),  QStringLiteral("chapter-marker"),       QStringLiteral("rating"),
        QStringLiteral("keyword"), QStringLiteral("analysis-marker"),      QStringLiteral("audio-channel-source"),
        QStringLiteral("metadata"), QStringLiteral("audio-role-source")};
    return names.contains(name) || name.startsWith(QLatin1String("filter-"));
}

// Text styles of the title line and the caption line.
struct TextStyle {
    const char* suffix;
    const char* fontColor;
    const char* fontSize;
};
constexpr TextStyle kTitleLine = {"ts1", "0.999894 0.999982 0.999837 1", "66"};
constexpr TextStyle kCaptionLine = {"ts2", "1 0.999974 0.999991 1", "48"};

} // namespace

QList<FCPXMLWriter::LowerThird> FCPXMLWriter::lowerThirdsForPeoplePresent(const QList<PersonTitleData>& people,
                                                                          double stretchStart, double inPoint,
                                                                          double length, double titleDuration,
                                                                          QStringList& usedTitles)
{
    if (people.isEmpty())
        return {};
    const auto appearanceOf = [&](const PersonTitleData& person) {
        return person.personStartDate - stretchStart + inPoint;
    };

    // Those who appear together with the first share its title; everyone
    // after has a title of their own.
    QList<LowerThird> wanted;
    const double firstAppearance = appearanceOf(people.first());
    QString shared;
    qsizetype next = 0;
    while (next < people.size() && appearanceOf(people.at(next)) == firstAppearance)
        shared = VellUtils::stringByAppendingStringToStrWithSeparator(people.at(next++).personName, shared,
                                                                     QStringLiteral(", "));
    wanted.append({shared, firstAppearance, 0});
    for (; next < people.size(); ++next)
        wanted.append({people.at(next).personName, appearanceOf(people.at(next)), 0});

    QList<LowerThird> placed;
    double freeFrom = inPoint;
    const double end = inPoint + length;
    for (const LowerThird& title : std::as_const(wanted)) {
        const double begin = std::max(freeFrom, title.begin);
        if (!usedTitles.contains(title.text)) {
            usedTitles.append(title.text);
            const double titleLength = std::min(titleDuration, end - begin);
            if (titleLength >= 1)
                placed.append({title.text, begin, titleLength});
        }
        // Titles of one subclip follow each other, never overlap.
        freeFrom = begin + titleDuration;
    }
    return placed;
}

qint64 FCPXMLWriter::indexForTitleInClipNode(xmlNodePtr titleNode, xmlNodePtr clipNode) const
{
    qint64 index = 0;
    xmlNodePtr video = findNodeNamedInNode(QStringLiteral("video"), clipNode);
    if (nameOf(clipNode) != QLatin1String("mc-clip") && video && xmlNextElementSibling(video))
        index = indexOfChild(video) + 1;
    else
        index = indexForInsertingToClipNode(titleNode, clipNode);

    // A position outside the span the document type gives anchored items
    // moves to its nearest end.
    qint64 lowest = 0;
    qint64 highest = childElementCount(clipNode);
    qint64 position = 0;
    for (xmlNodePtr n = xmlFirstElementChild(clipNode); n; n = xmlNextElementSibling(n), ++position) {
        const QString name = nameOf(n);
        if (followsAnchoredItems(name)) {
            highest = position;
            break;
        }
        if (precedesAnchoredItems(name))
            lowest = position + 1;
    }
    return std::clamp(index, lowest, std::max(lowest, highest));
}

xmlNodePtr FCPXMLWriter::addTitleNodeForTitleCaptionOffsetStrDurationStrToParentNode(const QString& title,
                                                                                     const QString& caption,
                                                                                     const QString& offsetStr,
                                                                                     const QString& durationStr,
                                                                                     xmlNodePtr clipNode)
{
    if (durationStr.startsWith(QLatin1Char('-')))
        return nullptr;
    xmlNodePtr node =
        addNewChildNodeNamedWithAttribsDictContentsToParentNode(QStringLiteral("title"), {}, QString(), nullptr);
    addAttributeToNode(QStringLiteral("name"), title, node);
    addAttributeToNode(QStringLiteral("lane"), QStringLiteral("1"), node);
    addAttributeToNode(QStringLiteral("offset"), offsetStr, node);
    addAttributeToNode(QStringLiteral("ref"), QStringLiteral("rBLTefx1"), node);
    addAttributeToNode(QStringLiteral("duration"), durationStr, node);
    addAttributeToNode(QStringLiteral("start"), QStringLiteral("0s"), node);

    const auto styleID = [this](const TextStyle& style) {
        return QStringLiteral("seq%1_%2").arg(m_exportedSequencesCount).arg(QLatin1String(style.suffix));
    };
    const std::pair<const TextStyle*, QString> lines[] = {{&kTitleLine, title}, {&kCaptionLine, caption}};
    for (const auto& [style, text] : lines) {
        xmlNodePtr textNode =
            addNewChildNodeNamedWithAttribsDictContentsToParentNode(QStringLiteral("text"), {}, QString(), node);
        addNewChildNodeNamedWithAttribsDictContentsToParentNode(
            QStringLiteral("text-style"), {{QStringLiteral("ref"), styleID(*style)}}, text, textNode);
    }
    // The sequence's first title defines the styles every title of it uses.
    if (m_lowerThirdTitlesCount == 0) {
        for (const TextStyle* style : {&kTitleLine, &kCaptionLine}) {
            xmlNodePtr definition = addNewChildNodeNamedWithAttribsDictContentsToParentNode(
                QStringLiteral("text-style-def"), {{QStringLiteral("id"), styleID(*style)}}, QString(), node);
            addNewChildNodeNamedWithAttribsDictContentsToParentNode(
                QStringLiteral("text-style"),
                {{QStringLiteral("font"), QStringLiteral("Helvetica Neue")},
                 {QStringLiteral("fontColor"), QString::fromLatin1(style->fontColor)},
                 {QStringLiteral("fontFace"), QStringLiteral("Medium")},
                 {QStringLiteral("fontSize"), QString::fromLatin1(style->fontSize)}},
                QString(), definition);
        }
    }

    if (clipNode)
        insertChildNodeAtIndexInParentNode(node, indexForTitleInClipNode(node, clipNode), clipNode);
    ++m_lowerThirdTitlesCount;
    return node;
}

#pragma once

// Exports with log data: the matching fixture's shot log and matches, plus
// the clip store's formats and element tree, the field catalogue and the
// slate-field table, all on the main database of the test's temporary home.
// Documents are imported the way the main window imports them.

#include "ClipStoreFixture.h"
#include "FCPXMLParser.h"
#include "FCPXMLWriter.h"
#include "MatchingFixture.h"
#include "WriterTestSupport.h"

#include <QTest>

#include <libxml/parser.h>

// The annotations of one clip element as "name start duration value", times
// as written.
inline QStringList annotationLines(xmlNodePtr clip)
{
    QStringList lines;
    for (xmlNodePtr n = xmlFirstElementChild(clip); n; n = xmlNextElementSibling(n)) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(n->name));
        if (name != QLatin1String("keyword") && name != QLatin1String("marker") && name != QLatin1String("rating"))
            continue;
        const auto attribute = [n](const char* key) {
            return FCPXMLWriter::stringForAttributeNameInNode(QString::fromLatin1(key), n).value_or(QString());
        };
        lines << QStringList{name, attribute("start"), attribute("duration"), attribute("value")}.join(QLatin1Char(' '));
    }
    return lines;
}

// A written document, parsed; freed with the object.
class WrittenDocument
{
public:
    explicit WrittenDocument(const QString& path)
    {
        const QByteArray bytes = readAllOf(path);
        m_doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    }
    ~WrittenDocument() { xmlFreeDoc(m_doc); }
    WrittenDocument(const WrittenDocument&) = delete;
    WrittenDocument& operator=(const WrittenDocument&) = delete;

    bool isValid() const { return m_doc != nullptr; }

    xmlNodePtr event() const
    {
        xmlNodePtr root = m_doc ? xmlDocGetRootElement(m_doc) : nullptr;
        return FCPXMLWriter::findNodeNamedInNode(QStringLiteral("event"),
                                                 FCPXMLWriter::findNodeNamedInNode(QStringLiteral("library"), root));
    }

    // The clip elements of the event, in order.
    QList<xmlNodePtr> clips() const
    {
        QList<xmlNodePtr> found;
        xmlNodePtr e = event();
        for (xmlNodePtr n = e ? xmlFirstElementChild(e) : nullptr; n; n = xmlNextElementSibling(n)) {
            const QByteArray name(reinterpret_cast<const char*>(n->name));
            if (name == "clip" || name == "asset-clip" || name == "mc-clip")
                found.append(n);
        }
        return found;
    }

private:
    xmlDocPtr m_doc = nullptr;
};

class WriterLogTestBase : public MatchingTestBase
{
protected:
    void SetUp() override
    {
        MatchingTestBase::SetUp();
        app.formats = VellActiveRecord::make<ClipFormats>();
        app.tags = VellActiveRecord::make<ClipTags>();
        app.historyFields = VellActiveRecord::make<HistoryFields>();
        app.textFields = VellActiveRecord::make<TextFields>();
        deleteClipStore();
    }

    void deleteClipStore()
    {
        app.clips->deleteAllAndVacuum(false);
        app.formats->deleteAllAndVacuum(false);
        app.tags->deleteAllAndVacuum(false);
        app.matches->deleteAllAndVacuum(false);
    }

    // Only these keyword fields on, in catalogue order.
    void enableKeywordFields(const QStringList& keys)
    {
        app.historyFields->enableForAllRecordsInContext(false, QStringLiteral("k"));
        for (const QString& key : keys)
            app.historyFields->enableForFilename(true, key);
    }

    // Imports the document as the main window does; false when the reader
    // refused it.
    bool importDocument(const QString& path)
    {
        return actionsOfDocumentRead(path).contains(QStringLiteral("fcpxmlParseComplete"));
    }

    QVariantList allClipIDs() { return app.clips->allRecordIDs(); }

    // Writes the document under the name, imports it and answers its one
    // clip; 0 when it is refused or gives another number of clips.
    qint64 importDocumentOfOneClip(const QByteArray& document, const QString& name)
    {
        const QString source = QDir(TestEnvironment::makeTempFolder()).filePath(name);
        {
            QFile file(source);
            if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
                return 0;
        }
        if (!importDocument(source) || allClipIDs().size() != 1)
            return 0;
        return allClipIDs().first().toLongLong();
    }
};

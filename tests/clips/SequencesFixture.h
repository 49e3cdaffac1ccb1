#pragma once

// Exports with sequences, run the way the application runs them: a document
// imported by the reader, a companion log imported into the main database,
// the matches rebuilt, the export written and read back.

#include "ReaderFixture.h"

#include "ClipLogMatches.h"
#include "CompanionLogBuilder.h"
#include "FCPXMLTime.h"
#include "FCPXMLWriter.h"
#include "History.h"
#include "Projects.h"
#include "ShotNotes.h"
#include "VividodiPrefs.h"
#include "Workspaces.h"
#include "WriterTestSupport.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <cmath>
#include <memory>

class SequencesApp : public ReaderApp
{
public:
    VividodiPrefs* prefs() override { return m_prefs.get(); }
    History* myHistory() override { return history.get(); }
    ShotNotes* myShotNotes() override { return notes.get(); }
    ClipLogMatches* myClipLogMatches() override { return matches.get(); }

    std::unique_ptr<VividodiPrefs> m_prefs = std::make_unique<VividodiPrefs>();
    std::unique_ptr<History> history;
    std::unique_ptr<ShotNotes> notes;
    std::unique_ptr<ClipLogMatches> matches;
};

// A written document, read back for queries.
class WrittenDocument
{
public:
    explicit WrittenDocument(const QString& path)
    {
        const QByteArray bytes = readAllOf(path);
        m_doc.reset(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET));
    }
    bool isValid() const { return m_doc != nullptr; }

    // Elements an XPath query selects, below node or from the root.
    QList<xmlNodePtr> all(const QString& query, xmlNodePtr node = nullptr) const
    {
        return m_doc ? FCPXMLWriter::findNodesWithQueryInNode(query, node ? node : xmlDocGetRootElement(m_doc.get()))
                     : QList<xmlNodePtr>();
    }
    xmlNodePtr first(const QString& query, xmlNodePtr node = nullptr) const { return all(query, node).value(0); }

    static QString attribute(xmlNodePtr node, const char* name)
    {
        return FCPXMLWriter::stringForAttributeNameInNode(QLatin1String(name), node).value_or(QString());
    }
    static QString name(xmlNodePtr node)
    {
        return node ? QString::fromUtf8(reinterpret_cast<const char*>(node->name)) : QString();
    }
    static QString text(xmlNodePtr node)
    {
        xmlChar* content = node ? xmlNodeGetContent(node) : nullptr;
        const QString result = content ? QString::fromUtf8(reinterpret_cast<const char*>(content)) : QString();
        xmlFree(content);
        return result;
    }
    static QStringList childNames(xmlNodePtr node)
    {
        QStringList names;
        for (xmlNodePtr n = node ? xmlFirstElementChild(node) : nullptr; n; n = xmlNextElementSibling(n))
            names << name(n);
        return names;
    }
    static QList<xmlNodePtr> children(xmlNodePtr node)
    {
        QList<xmlNodePtr> nodes;
        for (xmlNodePtr n = node ? xmlFirstElementChild(node) : nullptr; n; n = xmlNextElementSibling(n))
            nodes << n;
        return nodes;
    }

private:
    struct Deleter {
        void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
    };
    std::unique_ptr<xmlDoc, Deleter> m_doc;
};

// A time attribute as an exact value; 0 when absent or unreadable.
inline FCPXMLTime timeOf(xmlNodePtr node, const char* name)
{
    return FCPXMLTime::parse(WrittenDocument::attribute(node, name)).value_or(FCPXMLTime());
}

inline FCPXMLTime sumOf(const FCPXMLTime& a, const FCPXMLTime& b)
{
    return FCPXMLTime::fromRational(a.numerator() * b.denominator() + b.numerator() * a.denominator(),
                                    a.denominator() * b.denominator())
        .value_or(FCPXMLTime());
}

// A timed note of the test log, its times as seconds of the standard day.
struct TimedNote {
    const char* kind;
    QString text;
    double from = 0;
    double to = 0; // 0: no end
};

class SequencesTest : public ReaderTest
{
protected:
    static constexpr const char* kProduction = "Sequence Shoot";

    void SetUp() override
    {
        ReaderTest::SetUp();
        // The reader's clip store moves into a delegate that also holds the
        // shot log and the matches.
        full.clips = std::move(app.clips);
        full.formats = std::move(app.formats);
        full.tags = std::move(app.tags);
        full.history = VellActiveRecord::make<History>();
        full.notes = VellActiveRecord::make<ShotNotes>();
        full.matches = VellActiveRecord::make<ClipLogMatches>();
        setMyApp(&full);
        for (const char* table : {"shots", "shotnotes", "projects", "clip_log_matches"})
            ASSERT_TRUE(full.matches->doQuery(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table))));

        VividodiPrefs& prefs = *full.prefs();
        prefs.setCurrentProjectNameStr(QString::fromLatin1(kProduction));
        prefs.setDoubleForKey(2, QStringLiteral("shotClipMatchTolerance"));
        prefs.setIntegerForKey(2, QStringLiteral("shotsNotesIndex"));
        for (const char* key : {"allFavoritesCbox", "eachActivityCbox", "eachLocationCbox", "eachTopicCbox",
                                "eachPersonCbox", "eachPersonsActivityCbox", "eachPersonsTopicCbox", "lowerThirdsCbox",
                                "lowerThirdsSubTitleCbox", "multiCamAngles"})
            setting(key, 1);
        setting("sequenceEventTitles", 0);
        setting("lowerThirdsDuration", 2);
        setting("subclipsCount", 1);
    }

    void setting(const char* key, qint64 value) { full.prefs()->setIntegerForKey(value, QLatin1String(key)); }

    static double standardMorning()
    {
        return double(CompanionLogBuilder::standardDay().startOfDay().toSecsSinceEpoch());
    }

    // Every imported clip is dated on the log's day.
    QVariantList dateClipsOnStandardDay()
    {
        const QVariantList ids = full.clips->allRecordIDs();
        for (const QVariant& id : ids)
            full.clips->saveDoubleToTableFieldForRecordWithID(standardMorning(), QStringLiteral("matchDate"),
                                                              id.toLongLong());
        return ids;
    }

    // Seconds of the day as a 25 fps timecode, on the next whole frame.
    static QString timecodeFor(double seconds)
    {
        const qint64 frames = qint64(std::ceil(seconds * 25 - 1e-6));
        return QStringLiteral("%1:%2:%3:%4")
            .arg(frames / 90000, 2, 10, QLatin1Char('0'))
            .arg(frames / 1500 % 60, 2, 10, QLatin1Char('0'))
            .arg(frames / 25 % 60, 2, 10, QLatin1Char('0'))
            .arg(frames % 25, 2, 10, QLatin1Char('0'));
    }

    // Imports a log of one production whose list-logging take carries the
    // notes, and matches every imported clip to it.
    void importLogAndMatch(const QList<TimedNote>& notes)
    {
        CompanionLogBuilder log;
        log.addProject(QStringLiteral("PROJ-SEQ"), QString::fromLatin1(kProduction));
        CompanionLogBuilder::Take& carrier = log.addTake(QStringLiteral("TAKE-LIST"), QStringLiteral("PROJ-SEQ"));
        carrier.cam = QStringLiteral("Vividodi");
        carrier.timecodeIn = QStringLiteral("00:00:00:00");
        carrier.timecodeOut = QStringLiteral("23:59:59:00");
        qint64 number = 0;
        for (const TimedNote& note : notes) {
            CompanionLogBuilder::Note& row = log.addNote(QStringLiteral("NOTE-%1").arg(++number), carrier.uuid);
            row.kind = QLatin1String(note.kind);
            row.note = note.text;
            row.timecode = timecodeFor(note.from);
            row.timecodeOut = note.to > 0 ? timecodeFor(note.to) : QString();
        }
        const QString path = QDir(TestEnvironment::makeTempFolder(QStringLiteral("log"))).filePath(QStringLiteral("Log.db"));
        ASSERT_TRUE(log.writeTo(path));
        const ProjectImportCounts counts =
            VellActiveRecord::make<Workspaces>()->importProjectsFromDatabaseAtPath({}, path);
        ASSERT_EQ(counts.notes_count, notes.size());
        full.setClipIDsArray(dateClipsOnStandardDay());
        full.matches->rebuildMatchesForDateString(QString());
    }

    // Writes the export of the stored clips and answers its path.
    QString exportDocument(FCPXMLWriter& writer)
    {
        const QString version = full.tags->contentsForTagName(QStringLiteral("version")).value(0);
        const QString path = FCPXMLWriter::outputPathForImportedFileInFolderVersion(
            QStringLiteral("Day1.fcpxml"), TestEnvironment::makeTempFolder(QStringLiteral("out")), version);
        EXPECT_TRUE(writer.writeDocumentToPathForDelegateAutoExport(path, nullptr, false));
        return path;
    }

    SequencesApp full;
};

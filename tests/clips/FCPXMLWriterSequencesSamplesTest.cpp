// Every real sample document, exported with every kind of sequence and with
// titles, against a log with timed notes of every list kind: the export
// validates, subclips sit back to back on whole frames, and titles name the
// people noted.

#include "SequencesFixture.h"

#include <QSet>

#include <iostream>

namespace {

// The notes pick people by index and the title check splits names at ", ", so a name added here
// must not contain that separator.
const QStringList kPeople = {QStringLiteral("Ana"), QStringLiteral("Ben"), QStringLiteral("Cleo")};

// Notes over the span of one clip, as fractions of it: two locations, three
// people (two from the same moment), an activity, a topic, a favourite mark
// and a marker.
QList<TimedNote> notesOverClip(double start, double duration)
{
    // With a start of 3600 and a duration of 10, at(0.15) is 3601.5. Ana and Ben both begin there
    // and so can share a title, while Cleo begins at 3604.
    const auto at = [&](double fraction) { return start + fraction * duration; };
    return {
        {"tolvane_L", QStringLiteral("Pier"), at(0.1), at(0.6)},
        {"tolvane_L", QStringLiteral("Harbour"), at(0.5), at(0.95)},
        {"tolvane_P", kPeople[0], at(0.15), at(0.5)},
        {"tolvane_P", kPeople[1], at(0.15), at(0.9)},
        {"tolvane_P", kPeople[2], at(0.4), at(0.8)},
        {"tolvane_A", QStringLiteral("Rowing"), at(0.2), at(0.7)},
        {"tolvane_T", QStringLiteral("Weather"), at(0.3), at(0.9)},
        {"tolvane_F", QStringLiteral("Favorite"), at(0.25), at(0.45)},
        {"tolvane_M", QStringLiteral("Gull"), at(0.35), at(0.37)},
    };
}

bool isWholeFrames(const FCPXMLTime& time, const FCPXMLTime& frame)
{
    // A time on a frame boundary divides to a whole number: 2002/30000 over 1001/30000 is 2/1.
    // This relies on the quotient being in lowest terms; a division without a result counts as not
    // whole.
    const auto frames = time.dividedBy(frame);
    return frames && frames->denominator() == 1;
}

class FCPXMLWriterSequencesSamplesTest : public SequencesTest
{
protected:
    // The frame duration of the sequence's format.
    FCPXMLTime frameOfSequence(const WrittenDocument& doc, xmlNodePtr sequence)
    {
        const QString formatID = WrittenDocument::attribute(sequence, "format");
        for (xmlNodePtr format : doc.all(QStringLiteral("/fcpxml/resources/format"))) {
            if (WrittenDocument::attribute(format, "id") == formatID)
                return timeOf(format, "frameDuration");
        }
        // A fatal assertion cannot be used in a function that returns a value. The zero time
        // returned after this failure is what stops the caller, which asserts a nonzero frame.
        ADD_FAILURE() << "no format " << formatID.toStdString();
        return FCPXMLTime();
    }

    // Returns void so that fatal assertions work here. They leave only this function, and the
    // caller goes on with the next project.
    void checkSequence(const WrittenDocument& doc, xmlNodePtr project)
    {
        const QString projectName = WrittenDocument::attribute(project, "name");
        SCOPED_TRACE(projectName.toStdString());
        xmlNodePtr sequence = doc.first(QStringLiteral("./sequence"), project);
        ASSERT_NE(sequence, nullptr);
        const FCPXMLTime frame = frameOfSequence(doc, sequence);
        ASSERT_FALSE(frame.isZero());

        // The sum of the durations so far, kept as exact fractions so that no rounding can hide a
        // gap. With durations of 10 s and 4 s the offsets must be 0 and 10 s, and the sequence
        // must last 14 s.
        FCPXMLTime running;
        const QList<xmlNodePtr> subclips = WrittenDocument::children(doc.first(QStringLiteral("./spine"), sequence));
        for (xmlNodePtr subclip : subclips) {
            const FCPXMLTime offset = timeOf(subclip, "offset");
            EXPECT_EQ(offset, running) << "subclips are not back to back";
            for (const char* name : {"start", "offset", "duration"})
                EXPECT_TRUE(isWholeFrames(timeOf(subclip, name), frame))
                    << name << " " << WrittenDocument::attribute(subclip, name).toStdString();
            running = sumOf(running, timeOf(subclip, "duration"));
        }
        EXPECT_EQ(timeOf(sequence, "duration"), running);

        for (xmlNodePtr title : doc.all(QStringLiteral(".//title"), sequence)) {
            const QString name = WrittenDocument::attribute(title, "name");
            // "Ana, Ben" is checked as two names. An empty title name splits into one empty
            // string, which is nobody in the list, so it fails too.
            for (const QString& person : name.split(QStringLiteral(", ")))
                EXPECT_TRUE(kPeople.contains(person)) << name.toStdString();
            ++m_titles;
            m_titledPeople.insert(name);
        }
    }

    qint64 m_titles = 0;
    // Holds whole title texts, so "Ana, Ben" is one entry and does not count as "Ana". Like the
    // count above, it gathers over all documents of the test.
    QSet<QString> m_titledPeople;
};

TEST_F(FCPXMLWriterSequencesSamplesTest, EverySampleExportsValidSequencesOfEveryKind)
{
    const QStringList documents = TestEnvironment::fcpxmlDocuments();
    ASSERT_FALSE(documents.isEmpty());
    // Compared as a list further down, so the order matters as well as the names.
    const QStringList sequenceEvents = {
        QStringLiteral("Day1-Favorites"),  QStringLiteral("Day1-Activities"),        QStringLiteral("Day1-Locations"),
        QStringLiteral("Day1-Topics"),     QStringLiteral("Day1-People"),            QStringLiteral("Day1-People-Activities"),
        QStringLiteral("Day1-People-Topics")};

    for (const QString& document : documents) {
        const QString entry = QFileInfo(document).fileName();
        SCOPED_TRACE(entry.toStdString());
        full.deleteAllClipData();
        // These tables are emptied by separate statements, before the import, so that no note or
        // match of the previous document reaches this one's sequences.
        for (const char* table : {"shots", "shotnotes", "projects", "clip_log_matches"})
            ASSERT_TRUE(full.matches->doQuery(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table))));
        if (!importPath(document).actions.contains(QStringLiteral("fcpxmlParseComplete")))
            continue;
        const QString version = full.tags->contentsForTagName(QStringLiteral("version")).value(0);
        // A document without a version row has no document type to validate against; it is
        // reported and skipped, and the remaining samples still run.
        if (version.isEmpty()) {
            std::cout << "[ NOTE     ] " << entry.toStdString() << ": the import kept no version row\n";
            continue;
        }

        QList<TimedNote> notes;
        for (const QVariant& id : full.clips->allRecordIDs()) {
            // The start and duration read next are those of the record opened here, so it has to
            // be opened first. Notes can only be built after the import because they are placed by
            // these times.
            full.clips->openWithIntegerID(id.toLongLong());
            notes += notesOverClip(full.clips->startTC(), full.clips->duration());
        }
        importLogAndMatch(notes);

        FCPXMLWriter writer;
        const QString path = exportDocument(writer);
        EXPECT_EQ(dtdErrorsForVersion(path, version), QString()) << version.toStdString();

        const WrittenDocument doc(path);
        ASSERT_TRUE(doc.isValid());
        QStringList events;
        // The [project] condition leaves out events without a project, such as one that holds only
        // clips.
        for (xmlNodePtr event : doc.all(QStringLiteral("/fcpxml/library/event[project]")))
            events << WrittenDocument::attribute(event, "name");
        // A document whose clips all lie inside projects keeps none to match.
        EXPECT_EQ(events, notes.isEmpty() ? QStringList() : sequenceEvents);
        const QList<xmlNodePtr> projects = doc.all(QStringLiteral("//project"));
        // The count is asked of the same writer that made the export, and must agree with the
        // projects found in the file.
        EXPECT_EQ(writer.exportedSequencesCount(), projects.size());
        for (xmlNodePtr project : projects)
            checkSequence(doc, project);
    }
    // Person sequences are titled with the person, the others with the
    // people present, two who appear together sharing one title.
    EXPECT_GT(m_titles, 0);
    // Checked after the loop because a single sample may give no titles at all. If every sample
    // were skipped, the set would be empty and the test would fail. Cleo's entry needs a title
    // with her name alone, which her later start allows.
    EXPECT_TRUE(m_titledPeople.contains(QStringLiteral("Ana, Ben"))) << QStringList(m_titledPeople.values()).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m_titledPeople.contains(QStringLiteral("Cleo")));
}

} // namespace

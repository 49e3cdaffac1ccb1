// Sequences of noted moments: subclip timing, the lower thirds of the people
// present, and whole exports of a small document whose clips run at 29.97
// drop frame, 25 fps and as a multicam clip of three angles.

#include "SequencesFixture.h"

#include <algorithm>

namespace {

// ---- Subclip timing ----

TEST(SubclipTimingTest, CutsToTheMediaOnWholeFramesOfTheSequence)
{
    struct Row {
        const char* name;
        double stretchStart, stretchEnd, clipStart, mediaStart, mediaEnd, fps;
        bool dropFrame;
        const char* start;
        const char* duration;
    };
    const Row rows[] = {
        {"inside the media, in the clip's own time", 1010, 1020, 1000, 3600, 3660, 25, false, "90250000/25000s",
         "250000/25000s"},
        {"media end unknown", 1010, 1020, 1000, 3600, 0, 25, false, "90250000/25000s", "250000/25000s"},
        {"runs past the media end", 1050, 1070, 1000, 3600, 3660, 25, false, "91250000/25000s", "250000/25000s"},
        {"starts after the media has ended", 1070, 1080, 1000, 3600, 3660, 25, false, "91750000/25000s",
         "0/25000s"},
        // 10.03 s starts on frame 251 (10.04 s); 10 s more would end past
        // 20.03 s, so the length loses a frame.
        {"whole frames reach past the media end", 10.03, 40, 0, 0, 20.03, 25, false, "251000/25000s",
         "249000/25000s"},
        // One minute of real time is 1798 frames of drop-frame timecode.
        {"drop frame", 0, 60, 0, 0, 0, 29.97, true, "0/30000s", "1799798/30000s"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FCPXMLWriter::SubclipTiming timing = FCPXMLWriter::subclipTimingFor(
            row.stretchStart, row.stretchEnd, row.clipStart, row.mediaStart, row.mediaEnd, row.fps, row.dropFrame);
        EXPECT_EQ(timing.start, QLatin1String(row.start));
        EXPECT_EQ(timing.duration, QLatin1String(row.duration));
    }
}

// ---- Lower thirds of the people present ----

TEST(LowerThirdsTest, TitlesEachPersonOnceWithoutOverlap)
{
    using People = QList<PersonTitleData>;
    struct Row {
        const char* name;
        People people;
        double length;
        QStringList used;
        QStringList expected; // "text@begin+length", in the subclip's own time
        QStringList usedAfter;
    };
    const QString ana = QStringLiteral("Ana");
    const QString ben = QStringLiteral("Ben");
    const QString cleo = QStringLiteral("Cleo");
    // The stretch starts at 100 and the subclip at 10 s of its clip; titles last 2 s.
    const Row rows[] = {
        {"two from the same moment share a title, a later one follows it",
         People{{ana, 100}, {ben, 100}, {cleo, 103}}, 10, {}, {"Ana, Ben@10+2", "Cleo@13+2"},
         {"Ana, Ben", "Cleo"}},
        {"a later title waits for the one before", People{{ana, 100}, {cleo, 101}}, 10, {}, {"Ana@10+2", "Cleo@12+2"},
         {"Ana", "Cleo"}},
        {"someone already titled in the sequence gets none but still takes the time",
         People{{ana, 100}, {cleo, 101}}, 10, {"Ana"}, {"Cleo@12+2"}, {"Ana", "Cleo"}},
        {"a title shorter than a second is dropped and counts as placed", People{{ana, 100}, {cleo, 101}}, 2.5, {},
         {"Ana@10+2"}, {"Ana", "Cleo"}},
        {"a title is cut at the end of the subclip", People{{ana, 108}}, 9.5, {}, {"Ana@18+1.5"}, {"Ana"}},
        {"nobody present", People{}, 10, {}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList used = row.used;
        QStringList placed;
        for (const FCPXMLWriter::LowerThird& title :
             FCPXMLWriter::lowerThirdsForPeoplePresent(row.people, 100, 10, row.length, 2, used))
            placed << QStringLiteral("%1@%2+%3").arg(title.text).arg(title.begin).arg(title.length);
        EXPECT_EQ(placed, row.expected);
        EXPECT_EQ(used, row.usedAfter);
    }
}

// ---- Where a title goes ----

TEST(TitlePositionTest, AfterTheVideoOrAmongTheAnchoredItemsBeforeAnyAnnotation)
{
    struct Row {
        const char* name;
        const char* clip;
        qint64 expected;
    };
    const Row rows[] = {
        {"right after a video that is not last", "<clip><note/><video/><marker/></clip>", 2},
        {"after a video that is last", "<clip><note/><video/></clip>", 2},
        {"a multicam clip after its angle source", "<mc-clip><note/><mc-source/><marker/></mc-clip>", 2},
        {"before the first keyword", "<asset-clip><conform-rate/><keyword/><marker/></asset-clip>", 1},
        {"never after a marker", "<asset-clip><marker/><keyword/></asset-clip>", 0},
        {"never after channel sources, filters or metadata",
         "<asset-clip><audio-channel-source/><filter-video/><metadata/></asset-clip>", 0},
        {"never before the clip's timing", "<asset-clip><note/><conform-rate/></asset-clip>", 2},
    };
    FCPXMLWriter writer;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray xml(row.clip);
        xmlDocPtr doc = xmlReadMemory(xml.constData(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
        ASSERT_NE(doc, nullptr);
        xmlNodePtr title = xmlNewDocNode(doc, nullptr, BAD_CAST "title", nullptr);
        EXPECT_EQ(writer.indexForTitleInClipNode(title, xmlDocGetRootElement(doc)), row.expected);
        xmlFreeNode(title);
        xmlFreeDoc(doc);
    }
}

// ---- Whole exports ----

// Three clips and a multicam clip, one after the other on the day's clock:
// a1 at 10:00:00 (29.97 drop frame, a nameless format with 44.1 kHz sound),
// a2 at 10:01:40 and a3 at 10:03:20 (25 fps; a3 has 30 s of media), and the
// multicam clip at 10:05:00 (25 fps, angles A, B and C).
const QByteArray kDocument =
    "<resources>"
    "<format id=\"f2997\" frameDuration=\"1001/30000s\" width=\"1920\" height=\"1080\"/>"
    "<format id=\"f25\" name=\"FFVideoFormat1080p25\" frameDuration=\"100/2500s\" width=\"1920\" height=\"1080\"/>"
    "<asset id=\"a1\" name=\"A001\" start=\"36000s\" duration=\"60s\" format=\"f2997\" hasVideo=\"1\" hasAudio=\"1\" "
    "audioRate=\"44100\">"
    "<media-rep kind=\"original-media\" src=\"file:///x/A001.mov\"/></asset>"
    "<asset id=\"a2\" name=\"A002\" start=\"36100s\" duration=\"60s\" format=\"f25\" hasVideo=\"1\">"
    "<media-rep kind=\"original-media\" src=\"file:///x/A002.mov\"/></asset>"
    "<asset id=\"a3\" name=\"A003\" start=\"36200s\" duration=\"30s\" format=\"f25\" hasVideo=\"1\">"
    "<media-rep kind=\"original-media\" src=\"file:///x/A003.mov\"/></asset>"
    "<asset id=\"c1\" name=\"CamA\" start=\"0s\" duration=\"60s\" format=\"f25\" hasVideo=\"1\">"
    "<media-rep kind=\"original-media\" src=\"file:///x/CamA.mov\"/></asset>"
    "<asset id=\"c2\" name=\"CamB\" start=\"0s\" duration=\"60s\" format=\"f25\" hasVideo=\"1\">"
    "<media-rep kind=\"original-media\" src=\"file:///x/CamB.mov\"/></asset>"
    "<asset id=\"c3\" name=\"CamC\" start=\"0s\" duration=\"60s\" format=\"f25\" hasVideo=\"1\">"
    "<media-rep kind=\"original-media\" src=\"file:///x/CamC.mov\"/></asset>"
    "<media id=\"m1\" name=\"Interview MC\"><multicam format=\"f25\" tcStart=\"36300s\" tcFormat=\"NDF\">"
    "<mc-angle name=\"A\" angleID=\"angleA\"><asset-clip ref=\"c1\" offset=\"36300s\" duration=\"60s\"/></mc-angle>"
    "<mc-angle name=\"B\" angleID=\"angleB\"><asset-clip ref=\"c2\" offset=\"36300s\" duration=\"60s\"/></mc-angle>"
    "<mc-angle name=\"C\" angleID=\"angleC\"><asset-clip ref=\"c3\" offset=\"36300s\" duration=\"60s\"/></mc-angle>"
    "</multicam></media>"
    "</resources>"
    "<library><event name=\"Day 1\">"
    "<asset-clip ref=\"a1\" name=\"A001\" start=\"36000s\" duration=\"60s\" format=\"f2997\" tcFormat=\"DF\"/>"
    "<asset-clip ref=\"a2\" name=\"A002\" start=\"36100s\" duration=\"60s\" format=\"f25\" tcFormat=\"NDF\"/>"
    "<asset-clip ref=\"a3\" name=\"A003\" start=\"36200s\" duration=\"30s\" format=\"f25\" tcFormat=\"NDF\"/>"
    "<mc-clip ref=\"m1\" name=\"Interview\" duration=\"60s\"/>"
    "</event></library>";

// The location Pier on a1, a2 and a3 (running past a3's media); Dock only on
// a2; Ana and Ben together and Cleo a little later on a2; Ana again on the
// multicam clip, where the activity Rowing is noted twice; the markers Gate
// and Gull on a2, before and inside its Pier stretch.
const QList<TimedNote> kNotes = {
    {"tolvane_L", QStringLiteral("Pier"), 36010, 36020},
    {"tolvane_L", QStringLiteral("Pier"), 36110, 36120},
    {"tolvane_L", QStringLiteral("Pier"), 36210, 36250},
    {"tolvane_L", QStringLiteral("Dock"), 36130, 36135},
    {"tolvane_P", QStringLiteral("Ana"), 36110, 36150},
    {"tolvane_P", QStringLiteral("Ben"), 36110, 36150},
    {"tolvane_P", QStringLiteral("Cleo"), 36113, 36150},
    {"tolvane_P", QStringLiteral("Ana"), 36305, 36320},
    {"tolvane_A", QStringLiteral("Rowing"), 36115, 36125},
    {"tolvane_A", QStringLiteral("Rowing"), 36305, 36310},
    {"tolvane_A", QStringLiteral("Rowing"), 36312, 36318},
    {"tolvane_M", QStringLiteral("Gate"), 36102, 36103},
    {"tolvane_M", QStringLiteral("Gull"), 36112, 36113},
};

class FCPXMLWriterSequencesTest : public SequencesTest
{
protected:
    void SetUp() override
    {
        SequencesTest::SetUp();
        ASSERT_TRUE(importDocument(fcpxml("1.9", kDocument)).actions.contains(QStringLiteral("fcpxmlParseComplete")));
        ASSERT_EQ(full.clips->count(), 4);
        importLogAndMatch(kNotes);
    }

    // Exports, checks the document against its type and reads it back.
    std::unique_ptr<WrittenDocument> exportAndRead()
    {
        FCPXMLWriter writer;
        const QString path = exportDocument(writer);
        EXPECT_EQ(dtdErrorsForVersion(path, QStringLiteral("1.9")), QString());
        return std::make_unique<WrittenDocument>(path);
    }

    static QStringList sequenceEvents(const WrittenDocument& doc)
    {
        QStringList names;
        for (xmlNodePtr event : doc.all(QStringLiteral("/fcpxml/library/event[project]")))
            names << WrittenDocument::attribute(event, "name");
        return names;
    }

    static QList<xmlNodePtr> subclipsOf(const WrittenDocument& doc, const QString& event, const QString& project)
    {
        return WrittenDocument::children(doc.first(
            QStringLiteral("/fcpxml/library/event[@name='%1']/project[@name='%2']/sequence/spine").arg(event, project)));
    }

    static QStringList attributeOf(const QList<xmlNodePtr>& nodes, const char* name)
    {
        QStringList values;
        for (xmlNodePtr node : nodes)
            values << WrittenDocument::attribute(node, name);
        return values;
    }
};

TEST_F(FCPXMLWriterSequencesTest, LocationSequencePlaysEveryNotedStretchBackToBackInTheFirstClipsTimeBase)
{
    const auto doc = exportAndRead();
    EXPECT_EQ(sequenceEvents(*doc),
              QStringList({QStringLiteral("Day1-Activities"), QStringLiteral("Day1-Locations"),
                           QStringLiteral("Day1-People"), QStringLiteral("Day1-People-Activities")}));

    xmlNodePtr sequence = doc->first(QStringLiteral("//project[@name='Pier']/sequence"));
    // The first clip is 29.97 drop frame in a nameless format with 44.1 kHz sound.
    EXPECT_EQ(WrittenDocument::attribute(sequence, "tcFormat"), QStringLiteral("DF"));
    EXPECT_EQ(WrittenDocument::attribute(sequence, "format"), QStringLiteral("f2997qzseq"));
    EXPECT_EQ(WrittenDocument::attribute(sequence, "audioRate"), QStringLiteral("44.1k"));

    const QList<xmlNodePtr> subclips = subclipsOf(*doc, QStringLiteral("Day1-Locations"), QStringLiteral("Pier"));
    ASSERT_EQ(subclips.size(), 3);
    EXPECT_EQ(attributeOf(subclips, "ref"), QStringList({"a1", "a2", "a3"}));
    EXPECT_EQ(attributeOf(subclips, "name"), QStringList({"Pier", "Pier", "Pier"}));
    FCPXMLTime running;
    for (xmlNodePtr subclip : subclips) {
        EXPECT_EQ(timeOf(subclip, "offset"), running);
        EXPECT_EQ(FCPXMLWriter::denomenatorFromFcpxTimeStr(WrittenDocument::attribute(subclip, "duration")), 30000);
        running = sumOf(running, timeOf(subclip, "duration"));
    }
    EXPECT_EQ(timeOf(sequence, "duration"), running);

    // Ten seconds of a 29.97 clip; the 25 fps clips are conformed.
    EXPECT_NEAR(timeOf(subclips[0], "duration").seconds(), 10, 0.04);
    EXPECT_EQ(WrittenDocument::childNames(subclips[0]).count(QStringLiteral("conform-rate")), 0);
    for (xmlNodePtr later : {subclips[1], subclips[2]}) {
        xmlNodePtr conform = doc->first(QStringLiteral("./conform-rate"), later);
        ASSERT_NE(conform, nullptr);
        EXPECT_EQ(WrittenDocument::attribute(conform, "srcFrameRate"), QStringLiteral("25"));
        EXPECT_EQ(WrittenDocument::attribute(conform, "scaleEnabled"), QStringLiteral("0"));
    }
    // a3's media ends 30 s in: the forty noted seconds are cut there.
    const double end = timeOf(subclips[2], "start").seconds() + timeOf(subclips[2], "duration").seconds();
    EXPECT_LE(end, 36230.0);
    EXPECT_GT(end, 36229.9);
}

TEST_F(FCPXMLWriterSequencesTest, MinimumClipCountLeavesOutSmallSequencesAndEmptyKinds)
{
    setting("subclipsCount", 3);
    const auto doc = exportAndRead();
    // Dock (one clip), the people (two at most) and the pairs of Ben and
    // Cleo fall below three.
    EXPECT_EQ(sequenceEvents(*doc),
              QStringList({QStringLiteral("Day1-Activities"), QStringLiteral("Day1-Locations"),
                           QStringLiteral("Day1-People-Activities")}));
    EXPECT_EQ(attributeOf(doc->all(QStringLiteral("//project")), "name"), QStringList({"Rowing", "Pier", "Ana"}));
}

TEST_F(FCPXMLWriterSequencesTest, SequenceWhoseFirstMatchHasNoClipTakesItsTimeBaseFromTheNextClip)
{
    // The first Pier match now names a clip that is gone.
    full.clips->deleteRecordWithID(full.clips->idForFirstRecordWithValueInColumn(QStringLiteral("a1"),
                                                                                 QStringLiteral("asset_id_str")));
    const auto doc = exportAndRead();
    xmlNodePtr sequence = doc->first(QStringLiteral("//project[@name='Pier']/sequence"));
    EXPECT_EQ(WrittenDocument::attribute(sequence, "tcFormat"), QStringLiteral("NDF"));
    EXPECT_EQ(WrittenDocument::attribute(sequence, "format"), QStringLiteral("f25"));
    EXPECT_EQ(WrittenDocument::attribute(sequence, "audioRate"), QStringLiteral("48k"));
    const QList<xmlNodePtr> subclips = subclipsOf(*doc, QStringLiteral("Day1-Locations"), QStringLiteral("Pier"));
    ASSERT_EQ(subclips.size(), 2);
    EXPECT_EQ(attributeOf(subclips, "offset").value(0), QStringLiteral("0/25000s"));
    EXPECT_EQ(timeOf(subclips[1], "offset"), timeOf(subclips[0], "duration"));
    EXPECT_EQ(timeOf(sequence, "duration"), sumOf(timeOf(subclips[0], "duration"), timeOf(subclips[1], "duration")));
    EXPECT_TRUE(doc->first(QStringLiteral("./conform-rate"), subclips[0]) == nullptr);
}

TEST_F(FCPXMLWriterSequencesTest, PersonSequencesNoteTheActivityAndSwitchMulticamAngles)
{
    const auto doc = exportAndRead();
    // The activity sequence uses the multicam clip twice: angle A, then B.
    const QList<xmlNodePtr> rowing = subclipsOf(*doc, QStringLiteral("Day1-Activities"), QStringLiteral("Rowing"));
    ASSERT_EQ(rowing.size(), 3);
    EXPECT_EQ(attributeOf(doc->all(QStringLiteral("./mc-source"), rowing[1]), "angleID"), QStringList({"angleA"}));
    EXPECT_EQ(attributeOf(doc->all(QStringLiteral("./mc-source"), rowing[2]), "angleID"), QStringList({"angleB"}));

    // Ana's activities: the asset clip is named after the activity; the
    // multicam clip keeps its name and notes the activity; the next
    // sequence starts again with angle A.
    const QList<xmlNodePtr> ana = subclipsOf(*doc, QStringLiteral("Day1-People-Activities"), QStringLiteral("Ana"));
    ASSERT_EQ(ana.size(), 3);
    EXPECT_EQ(attributeOf(ana, "name"), QStringList({"Rowing", "Interview MC", "Interview MC"}));
    EXPECT_EQ(WrittenDocument::childNames(ana[0]).count(QStringLiteral("note")), 0);
    for (xmlNodePtr multicam : {ana[1], ana[2]}) {
        EXPECT_EQ(WrittenDocument::childNames(multicam).value(0), QStringLiteral("note"));
        EXPECT_EQ(WrittenDocument::text(doc->first(QStringLiteral("./note"), multicam)), QStringLiteral("Rowing"));
    }
    EXPECT_EQ(attributeOf(doc->all(QStringLiteral("./mc-source"), ana[1]), "angleID"), QStringList({"angleA"}));
    EXPECT_EQ(attributeOf(doc->all(QStringLiteral("./mc-source"), ana[2]), "angleID"), QStringList({"angleB"}));

    // Only the first subclip is titled: the person, with the list's title
    // below, for the set length.
    const QList<xmlNodePtr> titles = doc->all(QStringLiteral(".//title"), ana[0]->parent);
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles[0]->parent, ana[0]);
    EXPECT_EQ(WrittenDocument::attribute(titles[0], "name"), QStringLiteral("Ana"));
    EXPECT_EQ(WrittenDocument::attribute(titles[0], "offset"), WrittenDocument::attribute(ana[0], "start"));
    EXPECT_NEAR(timeOf(titles[0], "duration").seconds(), 2, 0.04);
    // Its styles are those of the export's Nth sequence.
    const qsizetype n = doc->all(QStringLiteral("//project")).indexOf(ana[0]->parent->parent->parent) + 1;
    const QStringList styles = {QStringLiteral("seq%1_ts1").arg(n), QStringLiteral("seq%1_ts2").arg(n)};
    EXPECT_EQ(attributeOf(doc->all(QStringLiteral("./text/text-style"), titles[0]), "ref"), styles);
    EXPECT_EQ(attributeOf(doc->all(QStringLiteral("./text-style-def"), titles[0]), "id"), styles);
    EXPECT_EQ(WrittenDocument::text(doc->all(QStringLiteral("./text/text-style"), titles[0]).value(1)),
              QStringLiteral("Activities"));
}

// What the sequences read of a clip is kept for one export only: the next
// export of the same writer reads a changed clip again.
TEST_F(FCPXMLWriterSequencesTest, AClipChangedBetweenTwoExportsOfOneWriterIsReadAgain)
{
    FCPXMLWriter writer;
    const auto startOfA2 = [&] {
        const WrittenDocument doc(exportDocument(writer));
        const QList<xmlNodePtr> pier = subclipsOf(doc, QStringLiteral("Day1-Locations"), QStringLiteral("Pier"));
        EXPECT_EQ(attributeOf(pier, "ref").value(1), QStringLiteral("a2"));
        return timeOf(pier.value(1), "start").seconds();
    };
    const double before = startOfA2();
    // a2 starts a second later: the noted stretch lies a second earlier in it.
    const qint64 a2 = full.clips->idForFirstRecordWithValueInColumn(QStringLiteral("a2"), QStringLiteral("asset_id_str"));
    full.clips->openWithIntegerID(a2);
    full.clips->saveDoubleToTableFieldForRecordWithID(full.clips->startTC() + 1, QStringLiteral("startTC"), a2);
    EXPECT_NEAR(startOfA2() - before, -1.0, 0.05);
}

TEST_F(FCPXMLWriterSequencesTest, LocationSubclipsTitleThePeoplePresentOncePerSequence)
{
    const auto doc = exportAndRead();
    const QList<xmlNodePtr> pier = subclipsOf(*doc, QStringLiteral("Day1-Locations"), QStringLiteral("Pier"));
    ASSERT_EQ(pier.size(), 3);
    EXPECT_TRUE(doc->all(QStringLiteral("./title"), pier[0]).isEmpty());
    // On a2 Ana and Ben appear as the stretch begins, Cleo three seconds later.
    const QList<xmlNodePtr> titles = doc->all(QStringLiteral("./title"), pier[1]);
    EXPECT_EQ(attributeOf(titles, "name"), QStringList({"Ana, Ben", "Cleo"}));
    ASSERT_EQ(titles.size(), 2);
    const double subclipStart = timeOf(pier[1], "start").seconds();
    EXPECT_NEAR(timeOf(titles[0], "offset").seconds() - subclipStart, 0, 0.04);
    EXPECT_NEAR(timeOf(titles[1], "offset").seconds() - subclipStart, 3, 0.04);
    // The caption is the location; the first title defines the styles.
    EXPECT_EQ(WrittenDocument::text(doc->all(QStringLiteral("./text/text-style"), titles[1]).value(1)), QStringLiteral("Pier"));
    EXPECT_EQ(doc->all(QStringLiteral("./text-style-def"), titles[0]).size(), 2);
    EXPECT_TRUE(doc->all(QStringLiteral("./text-style-def"), titles[1]).isEmpty());
    EXPECT_TRUE(doc->all(QStringLiteral("./title"), pier[2]).isEmpty());

    // Only the marker inside the stretch is on the subclip, after the titles.
    const QStringList children = WrittenDocument::childNames(pier[1]);
    ASSERT_EQ(children.count(QStringLiteral("marker")), 1);
    EXPECT_GT(children.indexOf(QStringLiteral("marker")), children.lastIndexOf(QStringLiteral("title")));
    EXPECT_TRUE(WrittenDocument::attribute(doc->first(QStringLiteral("./marker"), pier[1]), "value")
                    .endsWith(QLatin1String(": Gull")));

    // The person's own sequence titles the person once.
    const QList<xmlNodePtr> people = subclipsOf(*doc, QStringLiteral("Day1-People"), QStringLiteral("Ana"));
    ASSERT_EQ(people.size(), 2);
    EXPECT_EQ(attributeOf(doc->all(QStringLiteral("./title"), people[0]), "name"), QStringList({"Ana"}));
    EXPECT_TRUE(doc->all(QStringLiteral("./title"), people[1]).isEmpty());
}

TEST_F(FCPXMLWriterSequencesTest, LowerThirdsOffWriteNoTitlesAndCaptionsOffLeaveTheSecondLineEmpty)
{
    setting("lowerThirdsSubTitleCbox", 0);
    {
        const auto doc = exportAndRead();
        const QList<xmlNodePtr> titles = doc->all(QStringLiteral("//title"));
        ASSERT_FALSE(titles.isEmpty());
        for (xmlNodePtr title : titles)
            EXPECT_EQ(WrittenDocument::text(doc->all(QStringLiteral("./text/text-style"), title).value(1)), QString());
    }
    setting("lowerThirdsCbox", 0);
    const auto doc = exportAndRead();
    EXPECT_TRUE(doc->all(QStringLiteral("//title")).isEmpty());
    EXPECT_TRUE(doc->all(QStringLiteral("//text-style-def")).isEmpty());
    EXPECT_EQ(doc->all(QStringLiteral("/fcpxml/resources/effect[@id='rBLTefx1']")).size(), 1);
}

TEST_F(FCPXMLWriterSequencesTest, ListTitlesOfTheProjectNameTheEvents)
{
    setting("sequenceEventTitles", 1);
    setting("eachPersonsActivityCbox", 0);
    History& history = *full.history;
    history.myProjects()->saveVividodiListGroupsDictForProjectID(
        {{QStringLiteral("L"), QStringLiteral("Places")}, {QStringLiteral("A"), QStringLiteral("Doings")}},
        history.idForProjectNamed(QString::fromLatin1(kProduction)));
    const auto doc = exportAndRead();
    EXPECT_EQ(sequenceEvents(*doc), QStringList({QStringLiteral("Day1-Doings"), QStringLiteral("Day1-Places"),
                                                 QStringLiteral("Day1-People")}));
}

// libxml2's own writing, indented, of the tree it reads from the bytes
// (the indentation's white space left out of the reading).
QByteArray rewrittenByLibxml(const QByteArray& bytes)
{
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (!doc)
        return QByteArray();
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &text, &size, "UTF-8", 1);
    const QByteArray rewritten(reinterpret_cast<const char*>(text), size);
    xmlFree(text);
    xmlFreeDoc(doc);
    return rewritten;
}

QStringList attributeNamesOf(xmlNodePtr node)
{
    QStringList names;
    for (xmlAttrPtr attribute = node ? node->properties : nullptr; attribute; attribute = attribute->next)
        names << QString::fromUtf8(reinterpret_cast<const char*>(attribute->name));
    return names;
}

// Resources and subclips go out from their rows' stored text, not as nodes:
// the bytes are still the ones libxml2 writes for the same tree, escapes,
// empty elements, text and all, and a subclip's attributes come in the order
// of its clip's own element. The second document's texts need escaping,
// reach beyond ASCII or are empty, one row's text is not in the common form
// and a clip element has children.
TEST_F(FCPXMLWriterSequencesTest, ElementsWrittenFromTheirRowsAreWhatLibxmlWrites)
{
    const QByteArray awkward =
        "<resources>"
        "<format id=\"f25\" name=\"FFVideoFormat1080p25\" frameDuration=\"100/2500s\" width=\"1920\" height=\"1080\"/>"
        "<asset id=\"a1\" name=\"Caf\xC3\xA9 &amp; &lt;Bar&gt;\" uid=\"U1\" start=\"36000s\" duration=\"60s\" "
        "format=\"f25\" hasVideo=\"1\" note=\"\">"
        "<media-rep kind=\"original-media\" sig=\"U1\" src=\"file:///x/A%20001.mov\"/>"
        "<metadata><md key=\"com.example.a\" value=\"a &gt; b &amp; c\"/><md key=\"com.example.b\" value=\"\"/></metadata>"
        "</asset>"
        "<asset id=\"a2\" name=\"Quote &quot;here&quot;\" start=\"36100s\" duration=\"60s\" format=\"f25\" hasVideo=\"1\">"
        "<media-rep kind=\"original-media\" src=\"file:///x/A002.mov\"/></asset>"
        "</resources>"
        "<library><event name=\"Day 1\">"
        "<asset-clip ref=\"a1\" name=\"Caf\xC3\xA9 &amp; &lt;Bar&gt;\" start=\"36000s\" duration=\"60s\" format=\"f25\" "
        "tcFormat=\"NDF\"><metadata><md key=\"com.example.c\" value=\"&lt;c&gt;\"/></metadata></asset-clip>"
        "<asset-clip ref=\"a2\" name=\"Quote &quot;here&quot;\" start=\"36100s\" duration=\"60s\" format=\"f25\" "
        "tcFormat=\"NDF\"/>"
        "</event></library>";
    const QList<TimedNote> awkwardNotes = {
        {"tolvane_L", QStringLiteral("Pier & <Dock>"), 36010, 36020},
        {"tolvane_L", QStringLiteral("Pier & <Dock>"), 36110, 36120},
        {"tolvane_P", QStringLiteral("Ana"), 36005, 36030},
        {"tolvane_M", QStringLiteral("Gull"), 36112, 36113},
    };
    struct Case {
        const char* name;
        QByteArray body;
        QList<TimedNote> notes;
    };
    const Case cases[] = {{"multicam and three rates", kDocument, kNotes}, {"awkward texts", awkward, awkwardNotes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        full.deleteAllClipData();
        for (const char* table : {"shots", "shotnotes", "projects", "clip_log_matches"})
            ASSERT_TRUE(full.matches->doQuery(QStringLiteral("DELETE FROM `%1`").arg(QLatin1String(table))));
        ASSERT_TRUE(importDocument(fcpxml("1.9", c.body)).actions.contains(QStringLiteral("fcpxmlParseComplete")));
        importLogAndMatch(c.notes);
        FCPXMLWriter writer;
        const QString path = exportDocument(writer);
        const QByteArray written = readAllOf(path);
        const QList<QByteArray> lines = written.split('\n');
        const QList<QByteArray> libxmlLines = rewrittenByLibxml(written).split('\n');
        for (qsizetype i = 0; i < std::max(lines.size(), libxmlLines.size()); ++i) {
            ASSERT_EQ(lines.value(i).toStdString(), libxmlLines.value(i).toStdString()) << "line " << i + 1;
        }

        const WrittenDocument doc(path);
        const QList<xmlNodePtr> subclips = doc.all(QStringLiteral("//spine/asset-clip"));
        ASSERT_FALSE(subclips.isEmpty());
        for (xmlNodePtr subclip : subclips) {
            xmlNodePtr own = doc.first(QStringLiteral("/fcpxml/library/event/asset-clip[@ref='%1']")
                                           .arg(WrittenDocument::attribute(subclip, "ref")));
            EXPECT_EQ(attributeNamesOf(subclip), attributeNamesOf(own));
        }
    }
}

} // namespace

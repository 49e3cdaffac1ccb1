// Timed-note ranges and note markers on a clip element: where they land on
// the clip's timeline, how they are cut to the clip, and what they say.

#include "FCPXMLTime.h"
#include "WriterLogFixture.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace {

class FCPXMLWriterAnnotationsTest : public WriterLogTestBase
{
protected:
    void SetUp() override
    {
        WriterLogTestBase::SetUp();
        morning = double(QDate(2026, 3, 12).startOfDay().toSecsSinceEpoch());
    }

    // A clip at 10:00:00 of the day, one minute long.
    qint64 addClipAt(double fps, bool dropFrame)
    {
        const qint64 id = addClip({.matchDate = morning, .startTC = 36000, .duration = 60});
        app.clips->openWithIntegerID(id);
        app.clips->setFps(fps);
        app.clips->setDropFrame(dropFrame);
        app.clips->save();
        return id;
    }

    void addNoteMatch(qint64 clipID, qint64 matchType, const QString& text, double fromSecondsOfDay,
                      double toSecondsOfDay)
    {
        const qint64 noteID = addNote({.kind = QStringLiteral("tolvane_L"), .text = text,
                                       .start = morning + fromSecondsOfDay, .end = morning + toSecondsOfDay});
        exec(QStringLiteral("INSERT INTO `clip_log_matches` (`startDate`, `endDate`, `clip_id`, `shot_id`, "
                            "`note_id`, `matchType`) VALUES (%1, %2, %3, 0, %4, %5)")
                 .arg(MatchingTest::sqlNumber(morning + fromSecondsOfDay),
                      MatchingTest::sqlNumber(morning + toSecondsOfDay), QString::number(clipID),
                      QString::number(noteID), QString::number(matchType)));
    }

    qint64 addTimecodeNote(const QString& text, const QString& timecode, const QString& timecodeOut = QString())
    {
        exec(QStringLiteral("INSERT INTO `shotnotes` (`history_id`, `note`, `kind`, `timecode`, `timecodeOut`) "
                            "VALUES (%1, '%2', 'text', '%3', '%4')")
                 .arg(QString::number(noteCarrierID), VellDAO::escape_str(text), timecode, timecodeOut));
        return app.matches->lastInsertID();
    }

    xmlNodePtr clipElement(const char* name, const QVariantMap& attribs)
    {
        return writer.addNewChildNodeNamedWithAttribsDictContentsToParentNode(QString::fromLatin1(name), attribs,
                                                                             QString(), nullptr);
    }

    // "name first+length value" per annotation child, positions in frames.
    static QStringList annotations(xmlNodePtr clip, double fps)
    {
        QStringList lines;
        for (xmlNodePtr n = xmlFirstElementChild(clip); n; n = xmlNextElementSibling(n)) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(n->name));
            if (name != QLatin1String("keyword") && name != QLatin1String("marker") && name != QLatin1String("rating"))
                continue;
            const auto frames = [&](const char* attribute) {
                const QString text =
                    FCPXMLWriter::stringForAttributeNameInNode(QString::fromLatin1(attribute), n).value_or(QString());
                return qint64(std::llround(FCPXMLTime::parse(text).value_or(FCPXMLTime()).seconds() * fps));
            };
            lines << QStringLiteral("%1 %2+%3 %4")
                         .arg(name)
                         .arg(frames("start"))
                         .arg(frames("duration"))
                         .arg(FCPXMLWriter::stringForAttributeNameInNode(QStringLiteral("value"), n).value_or(QString()));
        }
        return lines;
    }

    double morning = 0;
    FCPXMLWriter writer;
};

TEST_F(FCPXMLWriterAnnotationsTest, TimelineStartComesFromStartOffsetOrAsset)
{
    const qint64 clip = addClipAt(25, false);
    addTag(*app.tags, "asset", ClipTags::kAssetRole, clip, QString(), {{QStringLiteral("start"), QStringLiteral("7200s")}});

    xmlNodePtr withStart = clipElement("asset-clip", {{QStringLiteral("start"), QStringLiteral("3600s")}});
    EXPECT_DOUBLE_EQ(writer.timelineStartForClipNodeClipIDClipTimecode(withStart, clip, 36000), 3600);

    xmlNodePtr plainClip = clipElement("clip", {});
    writer.addNewChildNodeNamedWithAttribsDictContentsToParentNode(
        QStringLiteral("audio"), {{QStringLiteral("offset"), QStringLiteral("100/25s")}}, QString(), plainClip);
    EXPECT_DOUBLE_EQ(writer.timelineStartForClipNodeClipIDClipTimecode(plainClip, clip, 36000), 4);
    EXPECT_DOUBLE_EQ(writer.timelineStartForClipNodeClipIDClipTimecode(clipElement("clip", {}), clip, 36000), 0);

    // An asset-clip without a start reads its asset's.
    EXPECT_DOUBLE_EQ(writer.timelineStartForClipNodeClipIDClipTimecode(clipElement("asset-clip", {}), clip, 36000), 7200);
    EXPECT_DOUBLE_EQ(writer.timelineStartForClipNodeClipIDClipTimecode(clipElement("asset-clip", {}), clip + 99, 36000), 0);
    EXPECT_DOUBLE_EQ(writer.timelineStartForClipNodeClipIDClipTimecode(clipElement("mc-clip", {}), clip, 36000), 36000);
}

TEST_F(FCPXMLWriterAnnotationsTest, TimedNoteRangesAreCutToTheClip)
{
    // 25 fps; the clip's media starts at 10:00:00 = frame 900000 and runs 1500 frames.
    const qint64 clip = addClipAt(25, false);
    addNoteMatch(clip, ClipLogMatches::ListL, QStringLiteral("Kitchen, north"), 36010, 36020);
    addNoteMatch(clip, ClipLogMatches::PersonList, QStringLiteral("Ana"), 35990, 36000.2);
    addNoteMatch(clip, ClipLogMatches::ListA, QStringLiteral("Cooking"), 36050, 36090);
    addNoteMatch(clip, ClipLogMatches::ListT, QStringLiteral("Food"), 36070, 36080);
    addNoteMatch(clip, ClipLogMatches::Favorite, QStringLiteral("Favorite"), 36001, 36002);
    addNoteMatch(clip, ClipLogMatches::Reject, QStringLiteral("Reject"), 36003, 36004);
    addNoteMatch(clip, ClipLogMatches::Marker, QStringLiteral("Clap"), 36005, 36005.04);
    addNoteMatch(clip, ClipLogMatches::Marker, QStringLiteral("favorites"), 36006, 36007);

    xmlNodePtr element = clipElement("asset-clip", {{QStringLiteral("start"), QStringLiteral("36000s")},
                                                    {QStringLiteral("duration"), QStringLiteral("60s")}});
    writer.setMarkerPrefixInt(1);
    writer.addKeywordRangesForClipIDToParentNode(clip, element);

    EXPECT_EQ(writer.exportedVividodiCount(), 8);
    // In match-type order, then by start; nothing to follow, so each goes
    // after the last marker or at the end.
    EXPECT_EQ(annotations(element, 25), QStringList({
                                            "keyword 900250+250 Kitchen\u201A north",
                                            "keyword 900000+5 Ana",       // began before the clip
                                            "keyword 901250+250 Cooking", // cut at the clip's end
                                            "keyword 901499+1 Food",      // past the end: the last frame
                                            "rating 900025+25 favorite",
                                            "rating 900075+25 reject",
                                            "marker 900125+1 M001 Clap",
                                            "rating 900150+25 favorite",  // a marker's number is used up
                                        }));
    // Collected as the clip carries it, so the collection finds the clip.
    EXPECT_EQ(writer.locationKeywordsArray, QStringList({"Kitchen\u201A north"}));
    EXPECT_EQ(writer.peopleKeywordsArray, QStringList({"Ana"}));
    EXPECT_EQ(writer.activityKeywordsArray, QStringList({"Cooking"}));
    EXPECT_EQ(writer.topicKeywordsArray, QStringList({"Food"}));
    EXPECT_EQ(writer.miscKeywordsArray, QStringList({"Favorite", "Reject"}));
    EXPECT_EQ(writer.markerPrefixInt(), 3);
}

TEST_F(FCPXMLWriterAnnotationsTest, EveryRangeOnATrimmedClipLastsAtLeastOneFrame)
{
    // The asset-clip shows 10:00:20 to 10:00:30 of media that starts at 10:00:00.
    const qint64 clip = addClipAt(25, false);
    addTag(*app.tags, "asset", ClipTags::kAssetRole, clip, QString(), {{QStringLiteral("start"), QStringLiteral("36000s")}});
    addNoteMatch(clip, ClipLogMatches::Favorite, QStringLiteral("Favorite"), 36000, 36005); // before it
    addNoteMatch(clip, ClipLogMatches::Favorite, QStringLiteral("Favorite"), 36040, 36050); // after it
    addNoteMatch(clip, ClipLogMatches::Reject, QStringLiteral("Reject"), 36025, 36025);     // no length
    xmlNodePtr element = clipElement("asset-clip", {{QStringLiteral("start"), QStringLiteral("36020s")},
                                                    {QStringLiteral("duration"), QStringLiteral("10s")}});
    writer.addKeywordRangesForClipIDToParentNode(clip, element);
    EXPECT_EQ(annotations(element, 25), QStringList({
                                            "rating 900500+1 favorite",
                                            "rating 900749+1 favorite",
                                            "rating 900625+1 reject",
                                        }));
}

TEST_F(FCPXMLWriterAnnotationsTest, RangesOnADropFrameClip)
{
    // 29.97 drop frame: the media starts on 10:00:00;00, frame 1078920 of
    // 1001/30000s each. A note logged from the clip's start for a minute
    // starts exactly on the element's start and lasts a minute of frames.
    const qint64 clip = addClipAt(29.97, true);
    addNoteMatch(clip, ClipLogMatches::ListL, QStringLiteral("Dock"), 36000, 36060);
    const QString mediaStart = QStringLiteral("1079998920/30000s");
    xmlNodePtr element = clipElement("asset-clip", {{QStringLiteral("start"), mediaStart},
                                                    {QStringLiteral("duration"), QStringLiteral("120s")}});
    writer.addKeywordRangesForClipIDToParentNode(clip, element);
    xmlNodePtr keyword = FCPXMLWriter::findNodeNamedInNode(QStringLiteral("keyword"), element);
    ASSERT_NE(keyword, nullptr);
    EXPECT_EQ(FCPXMLWriter::stringForAttributeNameInNode(QStringLiteral("start"), keyword), mediaStart);
    const double seconds =
        FCPXMLWriter::secondsFromFcpxTimeStr(*FCPXMLWriter::stringForAttributeNameInNode(QStringLiteral("duration"), keyword));
    EXPECT_NEAR(seconds, 60, 2 * 1001.0 / 30000.0);
}

TEST_F(FCPXMLWriterAnnotationsTest, RangesFollowTheWallClockOnAClockChangeDay)
{
    // Clocks in Berlin go from 02:00 to 03:00 on 29 March 2026: at 10:00
    // only nine hours have passed since midnight, yet the clip's timecode
    // and the logged note both read the wall clock.
    morning = double(QDate(2026, 3, 29).startOfDay().toSecsSinceEpoch());
    const qint64 clip = addClipAt(25, false);
    const auto wallClock = [](int second) {
        return double(QDateTime(QDate(2026, 3, 29), QTime(10, 0, second)).toSecsSinceEpoch());
    };
    addNote({.kind = QStringLiteral("tolvane_L"), .text = QStringLiteral("Quay\x01"), .start = wallClock(10),
             .end = wallClock(20)});
    rebuild({clip});

    xmlNodePtr element = clipElement("asset-clip", {{QStringLiteral("start"), QStringLiteral("36000s")},
                                                    {QStringLiteral("duration"), QStringLiteral("60s")}});
    writer.addKeywordRangesForClipIDToParentNode(clip, element);
    // A character XML cannot carry is left out of the value.
    EXPECT_EQ(annotations(element, 25), QStringList({"keyword 900250+250 Quay"}));
}

// A 23.976 fps asset clip of a 1.13 document that carries two favourite
// ratings of its own, and favourite notes over, between and beside them:
// every rating written keeps or gets a duration of at least one frame, and
// the document stays valid.
TEST_F(FCPXMLWriterAnnotationsTest, EveryRatingBesideAClipsOwnRatingsHasADuration)
{
    // Frame f of the media at 23.976 fps is f * 1001/24000 s; the media
    // starts on frame 86400 (01:00:00:00) and runs 2880 frames.
    const auto frameText = [](qint64 frame) { return QByteArray::number(frame * 1001) + "/24000s"; };
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.13\"><resources>"
        "<format id=\"r1\" name=\"FFVideoFormat1080p2398\" frameDuration=\"1001/24000s\" width=\"1920\" height=\"1080\"/>"
        "<asset id=\"r2\" name=\"A001C003\" uid=\"U3\" start=\"" + frameText(86400) + "\" duration=\"" + frameText(2880)
        + "\" hasVideo=\"1\" format=\"r1\"><media-rep kind=\"original-media\" sig=\"U3\" "
          "src=\"file:///nowhere/A001C003.mov\"/></asset></resources>"
          "<library><event name=\"Day 3\"><asset-clip ref=\"r2\" name=\"A001C003\" duration=\"" + frameText(2880)
        + "\" format=\"r1\" tcFormat=\"NDF\">"
          "<rating start=\"" + frameText(86640) + "\" duration=\"" + frameText(120) + "\" value=\"favorite\"/>"
          "<marker start=\"" + frameText(86700) + "\" duration=\"" + frameText(1) + "\" value=\"Own\"/>"
          "<rating start=\"" + frameText(86880) + "\" duration=\"" + frameText(120) + "\" value=\"favorite\"/>"
          "</asset-clip></event></library></fcpxml>\n";
    const qint64 clip = importDocumentOfOneClip(document, QStringLiteral("Day3.fcpxml"));
    ASSERT_GT(clip, 0);
    app.clips->saveDoubleToTableFieldForRecordWithID(morning, QStringLiteral("matchDate"), clip);

    // Seconds of the day of a media frame, a little after its start.
    const auto at = [](double frame) { return frame * 1001.0 / 24000.0 + 0.01; };
    const struct {
        const char* name;
        double from;
        double to;
    } notes[] = {
        {"over both", at(86600), at(87040)},
        {"between them", at(86760), at(86880)},
        {"shorter than a frame between them", at(86800), at(86800) + 0.01},
        {"no length", at(86820), at(86820)},
        {"from the last frame on", at(89279), at(89300)},
    };
    for (const auto& note : notes)
        addNote({.kind = QStringLiteral("tolvane_F"), .text = QStringLiteral("Favorite"), .start = morning + note.from,
                 .end = morning + note.to});
    rebuild({clip});

    const QString path = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("Day3-Corvantide.fcpxml"));
    FCPXMLWriter exporter;
    ASSERT_TRUE(exporter.writeDocumentToPathForDelegateAutoExport(path, nullptr, false));
    EXPECT_EQ(dtdErrorsForVersion(path, QStringLiteral("1.13")), QString());
    const WrittenDocument written(path);
    ASSERT_EQ(written.clips().size(), 1);
    const QStringList lines = annotations(written.clips().first(), 24000.0 / 1001.0);
    // The clip's own, as they were, and one rating per note.
    EXPECT_TRUE(lines.contains(QStringLiteral("rating 86640+120 favorite")));
    EXPECT_TRUE(lines.contains(QStringLiteral("rating 86880+120 favorite")));
    EXPECT_EQ(lines.filter(QStringLiteral("rating ")).size(), 2 + qsizetype(std::size(notes)));
    for (xmlNodePtr n = xmlFirstElementChild(written.clips().first()); n; n = xmlNextElementSibling(n)) {
        if (!xmlStrEqual(n->name, BAD_CAST "rating"))
            continue;
        const std::optional<QString> duration = FCPXMLWriter::stringForAttributeNameInNode(QStringLiteral("duration"), n);
        ASSERT_TRUE(duration.has_value()) << "a rating without its duration";
        const std::optional<FCPXMLTime> length = FCPXMLTime::parse(*duration);
        ASSERT_TRUE(length.has_value()) << duration->toStdString();
        EXPECT_GE(*length, *FCPXMLTime::fromRational(1001, 24000)) << duration->toStdString();
    }
}

TEST_F(FCPXMLWriterAnnotationsTest, NoteMarkersShiftOntoTheTimeline)
{
    // The media time starts at 01:00:00 while the timecode reads 10:00:00.
    xmlNodePtr element = clipElement("asset-clip", {{QStringLiteral("start"), QStringLiteral("3600s")},
                                                    {QStringLiteral("duration"), QStringLiteral("60s")}});
    const QList<qint64> notes = {
        addTimecodeNote(QStringLiteral("boom in shot,\nagain"), QStringLiteral("10:00:30:00"),
                        QStringLiteral("10:00:35:00")),
        addTimecodeNote(QStringLiteral("before"), QStringLiteral("09:59:00:00")),
        addTimecodeNote(QStringLiteral("after"), QStringLiteral("10:01:00:00")),
        addTimecodeNote(QStringLiteral("runs out"), QStringLiteral("10:00:59:00"), QStringLiteral("10:02:00:00")),
    };
    struct Case {
        const char* name;
        FCPXMLWriter::OutsideRange outside;
        QStringList expected;
    };
    const Case cases[] = {
        {"keep", FCPXMLWriter::OutsideRange::Keep,
         {"marker 90750+125 M001: boom in shot\u201A again", "marker 90000+1 M002: before",
          "marker 91475+25 M003: runs out"}},
        {"skip", FCPXMLWriter::OutsideRange::Skip,
         {"marker 90750+125 M001: boom in shot\u201A again", "marker 91475+25 M002: runs out"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xmlNodePtr clip = xmlCopyNode(element, 1);
        writer.setMarkerPrefixInt(1);
        writer.addMarkersForNoteIDsToParentNodeClipTimecodeTimelineStartFPSDropFrameSkipOutsideRange(
            notes, clip, 36000, 3600, 25, false, c.outside);
        EXPECT_EQ(annotations(clip, 25), c.expected);
        xmlFreeNode(clip);
    }
}

} // namespace

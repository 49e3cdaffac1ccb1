// The keywords of a take, and the three passes that write the clips of the
// export event with their takes' keywords, titles, markers and metadata.

#include "LocalizedStrings.h"
#include "WriterLogFixture.h"

#include <QDate>
#include <QDir>

namespace {

QString attribute(const char* name, xmlNodePtr node)
{
    return FCPXMLWriter::stringForAttributeNameInNode(QString::fromLatin1(name), node).value_or(QString());
}

QString textOf(xmlNodePtr node)
{
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

class FCPXMLWriterTakesTest : public WriterLogTestBase
{
protected:
    void SetUp() override
    {
        WriterLogTestBase::SetUp();
        morning = double(QDate(2026, 3, 12).startOfDay().toSecsSinceEpoch());
    }

    // A take from..to seconds of the day with further columns.
    qint64 addTakeWith(double from, double to, const QVariantMap& columns)
    {
        const qint64 id = addTake({.start = morning + from, .end = morning + to});
        for (auto it = columns.begin(); it != columns.end(); ++it)
            exec(QStringLiteral("UPDATE `shots` SET `%1` = '%2' WHERE `pk` = %3")
                     .arg(it.key(), VellDAO::escape_str(it.value().toString()), QString::number(id)));
        return id;
    }

    qint64 addTakeNote(qint64 takeID, const QString& kind, const QString& text, const QString& timecode = QString())
    {
        exec(QStringLiteral("INSERT INTO `shotnotes` (`history_id`, `note`, `kind`, `timecode`) VALUES (%1, '%2', '%3', '%4')")
                 .arg(QString::number(takeID), VellDAO::escape_str(text), kind, timecode));
        return app.matches->lastInsertID();
    }

    // A 25 fps clip at the seconds of the day with its asset-clip element.
    qint64 addAssetClip(const char* assetID, double startTC, double length, const QVariantMap& elementAttribs = {},
                        bool audio = false)
    {
        const qint64 id = addClip({.matchDate = morning, .startTC = startTC, .duration = length,
                                   .mediaFilename = QString::fromLatin1(assetID)
                                                    + (audio ? QStringLiteral(".wav") : QStringLiteral(".mov"))});
        app.clips->openWithIntegerID(id);
        app.clips->setFps(25);
        app.clips->setAsset_id_str(QString::fromLatin1(assetID));
        app.clips->setIsAudioClip(audio);
        app.clips->save();
        QVariantMap attribs = {{QStringLiteral("ref"), QString::fromLatin1(assetID)},
                               {QStringLiteral("name"), QString::fromLatin1(assetID)},
                               {QStringLiteral("start"), QStringLiteral("%1s").arg(startTC)},
                               {QStringLiteral("duration"), QStringLiteral("%1s").arg(length)},
                               {QStringLiteral("format"), QStringLiteral("r1")}};
        for (auto it = elementAttribs.begin(); it != elementAttribs.end(); ++it)
            attribs.insert(it.key(), it.value());
        addTag(*app.tags, "asset", ClipTags::kAssetRole, id, QString(),
               {{QStringLiteral("id"), QString::fromLatin1(assetID)},
                {QStringLiteral("name"), QString::fromLatin1(assetID)},
                {QStringLiteral("start"), QStringLiteral("%1s").arg(startTC)},
                {QStringLiteral("duration"), QStringLiteral("%1s").arg(length)},
                {QStringLiteral("hasVideo"), QStringLiteral("1")},
                {QStringLiteral("format"), QStringLiteral("r1")},
                {QStringLiteral("src"), QStringLiteral("file:///media/%1.mov").arg(QLatin1String(assetID))}});
        const qint64 element = addTag(*app.tags, "asset-clip", ClipTags::kClipChildRole, id, QString(), attribs);
        metadataParents.insert(QString::fromLatin1(assetID), element);
        return id;
    }

    void addFormatAndVersion(const QString& version)
    {
        addTag(*app.tags, "version", ClipTags::kVersionRole, 0, version);
        app.formats->nuInstance();
        app.formats->setFormat_id_str(QStringLiteral("r1"));
        app.formats->setFps(25);
        app.formats->setAttribsDict({{QStringLiteral("id"), QStringLiteral("r1")},
                                     {QStringLiteral("name"), QStringLiteral("FFVideoFormat1080p25")},
                                     {QStringLiteral("frameDuration"), QStringLiteral("100/2500s")},
                                     {QStringLiteral("width"), QStringLiteral("1920")},
                                     {QStringLiteral("height"), QStringLiteral("1080")}});
        app.formats->save();
    }

    static QStringList metadataOf(xmlNodePtr clip)
    {
        QStringList lines;
        xmlNodePtr metadata = FCPXMLWriter::findNodeNamedInNode(QStringLiteral("metadata"), clip);
        for (xmlNodePtr n = metadata ? xmlFirstElementChild(metadata) : nullptr; n; n = xmlNextElementSibling(n))
            lines << attribute("key", n) + QLatin1Char('=') + attribute("value", n);
        return lines;
    }

    static QString lastChildName(xmlNodePtr node)
    {
        xmlNodePtr last = xmlLastElementChild(node);
        return last ? QString::fromUtf8(reinterpret_cast<const char*>(last->name)) : QString();
    }

    double morning = 0;
    QHash<QString, qint64> metadataParents;
};

TEST_F(FCPXMLWriterTakesTest, KeywordsOfATake)
{
    const qint64 take = addTakeWith(36000, 36060,
                                    {{QStringLiteral("scene"), QStringLiteral("12A")},
                                     {QStringLiteral("take"), QStringLiteral("3")},
                                     {QStringLiteral("pictureRating"), QStringLiteral("7")},
                                     {QStringLiteral("soundRating"), QStringLiteral("0")},
                                     {QStringLiteral("fps"), QStringLiteral("25")},
                                     {QStringLiteral("isoSpeedText"), QStringLiteral("800")},
                                     {QStringLiteral("shutterSpeedText"), QStringLiteral("1/50")},
                                     {QStringLiteral("resolution"), QString()},
                                     {QStringLiteral("shotIndicators"), QStringLiteral("8")}});
    exec(QStringLiteral("UPDATE `projects` SET `soundMedia` = 'SD card' WHERE `pk` = %1").arg(projectID));
    addTakeNote(take, QStringLiteral("keywords"), QStringLiteral("\u25AB Scene: 12A"));
    addTakeNote(take, QStringLiteral("keywords"), QStringLiteral("pan left"));
    addTakeNote(take, QStringLiteral("keywords"), QString());

    struct Case {
        const char* name;
        QStringList enabled;
        QStringList expected;
    };
    const QString production = QStringLiteral(" \u25C9 ") + QString::fromLatin1(kProject);
    const QString night = QStringLiteral("\u25A0 ") + NSLocalizedString(QStringLiteral("Indicator_MORN"));
    const Case cases[] = {
        {"scene and take in catalogue order", {"k_Take", "k_Scene"}, {"\u25AB Scene: 12A", "\u25AB Take: 3"}},
        {"keyword notes first, a repeat left out",
         {"k_Keywords", "k_Scene"},
         {"\u25AB Scene: 12A", "pan left"}},
        {"ratings: at most five stars, none for 0",
         {"k_VideoQuality", "k_AudioQuality"},
         {"\u2729 Picture \u2605\u2605\u2605\u2605\u2605"}},
        {"rate and ISO keep their capitals; other labels capitalized; no empty resolution",
         {"k_Fps", "k_ISO_Speed", "k_ShutterSpeed", "k_Resolution"},
         {"\u25AB FPS: 25", "\u25AB ISO: 800", "\u25AB Shutter Speed: 1/50"}},
        {"the production begins with a blank", {"k_Production"}, {production}},
        {"project sound media", {"k_soundMedia"}, {"\u25C6 Sound Media: SD card"}},
        {"time of day by the hour of the take (10:00)", {"k_Night"}, {night}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enableKeywordFields(c.enabled);
        FCPXMLWriter writer;
        EXPECT_EQ(writer.arrayOfKeywordsForShotID(take), c.expected);
    }
}

TEST_F(FCPXMLWriterTakesTest, KeywordListsByCategoryAndNoTakeOpenedWithoutRows)
{
    const qint64 first = addTakeWith(36000, 36060, {{QStringLiteral("scene"), QStringLiteral("12A")},
                                                     {QStringLiteral("sound_roll"), QStringLiteral("S07")}});
    const qint64 second = addTakeWith(37000, 37060, {{QStringLiteral("scene"), QStringLiteral("12A")}});
    enableKeywordFields({QStringLiteral("k_Scene"), QStringLiteral("k_SoundRoll")});
    exec("UPDATE `historyfields` SET `category` = 'SOUND' WHERE `filename` = 'k_SoundRoll'");
    exec("UPDATE `historyfields` SET `category` = '' WHERE `filename` = 'k_Scene'");

    FCPXMLWriter writer;
    EXPECT_EQ(writer.arrayOfKeywordsForShotID(first).size(), 2);
    EXPECT_EQ(writer.arrayOfKeywordsForShotID(second), QStringList({"\u25AB Scene: 12A"}));
    EXPECT_EQ(writer.slateKeywordsArray, QStringList({"\u25AB Scene: 12A"}));
    EXPECT_EQ(writer.soundKeywordsArray, QStringList({"\u25C6 Sound Roll: S07"}));
    exec("UPDATE `historyfields` SET `category` = 'Slate' WHERE `filename` = 'k_Scene'");
    exec("UPDATE `historyfields` SET `category` = 'Sound' WHERE `filename` = 'k_SoundRoll'");

    enableKeywordFields({});
    app.history->openWithIntegerID(first);
    EXPECT_TRUE(writer.arrayOfKeywordsForShotID(second).isEmpty());
    EXPECT_EQ(app.history->pk(), first);
}

TEST_F(FCPXMLWriterTakesTest, PassesWriteEachClipOnceWithItsTakes)
{
    addFormatAndVersion(QStringLiteral("1.8"));
    enableKeywordFields({QStringLiteral("k_Scene"), QStringLiteral("k_Take")});
    // Two takes on A, an audio clip B with a take, C with a timed note only,
    // D with nothing; the location note runs over A and C.
    const qint64 clipA = addAssetClip("A", 36000, 60, {{QStringLiteral("tcFormat"), QStringLiteral("DF")}});
    addTag(*app.tags, "metadata", ClipTags::kNestedRole, metadataParents.value(QStringLiteral("A")));
    const qint64 metadataRow = app.tags->pk();
    addTag(*app.tags, "md", ClipTags::kNestedRole, metadataRow, QString(),
           {{QStringLiteral("key"), QStringLiteral("com.apple.proapps.studio.reel")},
            {QStringLiteral("value"), QStringLiteral("OLD")}});
    addAssetClip("B", 36500, 60, {}, true);
    addAssetClip("C", 36040, 60);
    addAssetClip("D", 50000, 60);
    const qint64 wide = addTakeWith(36000, 36060,
                                    {{QStringLiteral("scene"), QStringLiteral("12A")},
                                     {QStringLiteral("take"), QStringLiteral("1")},
                                     {QStringLiteral("title"), QStringLiteral("Wide <&>")},
                                     {QStringLiteral("roll"), QStringLiteral("A001")},
                                     {QStringLiteral("cameraModel"), QStringLiteral("Alexa")},
                                     {QStringLiteral("cam"), QStringLiteral("A")}});
    const qint64 tight = addTakeWith(36001, 36061,
                                     {{QStringLiteral("scene"), QStringLiteral("12A")},
                                      {QStringLiteral("take"), QStringLiteral("2")},
                                      {QStringLiteral("title"), QStringLiteral("Tight")},
                                      {QStringLiteral("roll"), QStringLiteral("A002")},
                                      {QStringLiteral("cam"), QStringLiteral("B")}});
    addTakeWith(36500, 36560, {{QStringLiteral("scene"), QStringLiteral("13")}});
    addTakeNote(wide, QStringLiteral("text"), QStringLiteral("boom dips"), QStringLiteral("10:00:10:00"));
    addTakeNote(tight, QStringLiteral("voice"), QStringLiteral("focus"), QStringLiteral("10:00:20:00"));
    addTakeNote(tight, QStringLiteral("keywords"), QStringLiteral("not a marker"), QStringLiteral("10:00:30:00"));
    addNote({.kind = QStringLiteral("tolvane_L"), .text = QStringLiteral("Kitchen"), .start = morning + 36050,
             .end = morning + 36070});
    rebuild(allClipIDs());

    const QString path = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("Day1-Corvantide.fcpxml"));
    FCPXMLWriter writer;
    ASSERT_TRUE(writer.writeDocumentToPathForDelegateAutoExport(path, nullptr, false));
    EXPECT_EQ(dtdErrorsForVersion(path, QStringLiteral("1.8")), QString());
    EXPECT_EQ(writer.exportedShotsCount(), 2); // the audio clip's take does not count
    EXPECT_EQ(writer.exportedVividodiCount(), 2);

    const WrittenDocument document(path);
    const QList<xmlNodePtr> clips = document.clips();
    ASSERT_EQ(clips.size(), 4);
    QStringList order;
    for (xmlNodePtr clip : clips)
        order << attribute("ref", clip);
    EXPECT_EQ(order, QStringList({"A", "B", "C", "D"}));

    xmlNodePtr a = clips.at(0);
    EXPECT_EQ(attribute("tcFormat", a), QStringLiteral("NDF"));
    xmlNodePtr note = FCPXMLWriter::findNodeNamedInNode(QStringLiteral("note"), a);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(xmlFirstElementChild(a), note);
    EXPECT_EQ(textOf(note), QStringLiteral("Tight"));
    // Each take's keywords go after the reference child of their turn: the
    // end (before the metadata) for the first take, the last marker later;
    // a keyword the first take gave is not given again.
    EXPECT_EQ(annotationLines(a), QStringList({
                                      "marker 900250000/25000s 1000/25000s M001: boom dips",
                                      "marker 900500000/25000s 1000/25000s M002: focus",
                                      "keyword 36000s 60s \u25AB Take: 2",
                                      "keyword 36000s 60s \u25AB Scene: 12A",
                                      "keyword 36000s 60s \u25AB Take: 1",
                                      "keyword 901250000/25000s 250000/25000s Kitchen",
                                  }));
    // A later take's value replaces an earlier one; an empty one adds nothing.
    EXPECT_EQ(metadataOf(a), QStringList({"com.apple.proapps.mio.cameraName=Alexa",
                                          "com.apple.proapps.studio.reel=A002",
                                          "com.apple.proapps.studio.scene=12A",
                                          "com.apple.proapps.studio.shot=2",
                                          "com.apple.proapps.studio.angle=B"}));
    EXPECT_EQ(lastChildName(a), QStringLiteral("metadata"));

    EXPECT_TRUE(annotationLines(clips.at(1)).isEmpty());
    EXPECT_TRUE(metadataOf(clips.at(1)).isEmpty());
    EXPECT_FALSE(attribute("offset", clips.at(1)).isEmpty());
    EXPECT_EQ(annotationLines(clips.at(2)), QStringList({"keyword 901250000/25000s 500000/25000s Kitchen"}));
    EXPECT_TRUE(annotationLines(clips.at(3)).isEmpty());
    EXPECT_EQ(writer.locationKeywordsArray, QStringList({"Kitchen"}));
    Q_UNUSED(clipA);
}

TEST_F(FCPXMLWriterTakesTest, TheTakesOfAMultiCameraSetUpGiveEachKeywordOnceAndTheClipsCameraValues)
{
    addFormatAndVersion(QStringLiteral("1.8"));
    enableKeywordFields({QStringLiteral("k_Scene"), QStringLiteral("k_Take"), QStringLiteral("k_Cam")});
    // Camera A's clip; both camera takes run at its time (the master, which
    // holds no camera of its own, matches no clip).
    addAssetClip("A001C003_260312", 36000, 60);
    const QVariantMap slate = {{QStringLiteral("scene"), QStringLiteral("4")}, {QStringLiteral("take"), QStringLiteral("2")}};
    QVariantMap master = slate;
    master.insert(QStringLiteral("cam"), QStringLiteral("MultiCam"));
    const qint64 masterID = addTakeWith(36000, 36060, master);
    const auto cameraTake = [&](const char* cam, const char* roll, const char* model) {
        QVariantMap take = slate;
        take.insert(QStringLiteral("cam"), QString::fromLatin1(cam));
        take.insert(QStringLiteral("roll"), QString::fromLatin1(roll));
        take.insert(QStringLiteral("cameraModel"), QString::fromLatin1(model));
        take.insert(QStringLiteral("mastershot_id"), masterID);
        return addTakeWith(36000, 36060, take);
    };
    cameraTake("A", "A001", "Alexa");
    cameraTake("B", "B001", "Venice");
    rebuild(allClipIDs());

    const QString path = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("Day1-Corvantide.fcpxml"));
    FCPXMLWriter writer;
    ASSERT_TRUE(writer.writeDocumentToPathForDelegateAutoExport(path, nullptr, false));
    EXPECT_EQ(writer.exportedShotsCount(), 2);
    const WrittenDocument document(path);
    ASSERT_EQ(document.clips().size(), 1);
    xmlNodePtr clip = document.clips().first();
    QStringList keywords;
    for (const QString& line : annotationLines(clip))
        keywords << line.section(QLatin1Char(' '), 3);
    keywords.sort();
    EXPECT_EQ(keywords, QStringList({"\u25AB Cam: A", "\u25AB Cam: B", "\u25AB Scene: 4", "\u25AB Take: 2"}));
    EXPECT_EQ(metadataOf(clip), QStringList({"com.apple.proapps.studio.reel=A001", "com.apple.proapps.studio.scene=4",
                                             "com.apple.proapps.studio.shot=2",
                                             "com.apple.proapps.mio.cameraName=Alexa",
                                             "com.apple.proapps.studio.angle=A"}));
}

TEST_F(FCPXMLWriterTakesTest, TheTakeThatRecordedTheClipsMedia)
{
    using Take = FCPXMLWriter::TakeMedia;
    const struct {
        const char* name;
        QString media;
        QList<Take> takes;
        qsizetype expected;
    } rows[] = {
        {"by file name", QStringLiteral("A001C003_X.mov"), {{"B001C003", "B001"}, {"A001C003", "B001"}}, 1},
        {"a file name wins over a reel", QStringLiteral("A001C003.mov"), {{{}, "A001"}, {"A001C003.mov", {}}}, 1},
        {"by reel, in any case", QStringLiteral("a001c007.MOV"), {{{}, {}}, {{}, "B001"}, {{}, " A001 "}}, 2},
        {"none fits", QStringLiteral("Interview.mov"), {{{}, "A001"}, {"A002C001", {}}}, -1},
        {"no media name", QString(), {{{}, "A001"}}, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FCPXMLWriter::takeOfClipMedia(row.media, row.takes), row.expected);
    }
}

TEST_F(FCPXMLWriterTakesTest, ANoteOfATakeAtAnotherRateLandsAtTheMomentItNames)
{
    addFormatAndVersion(QStringLiteral("1.8"));
    enableKeywordFields({QStringLiteral("k_MarkerNotes")});
    addAssetClip("A", 36000, 60);
    // Logged at 50 fps: frame 30 of 10:00:10 is 10:00:10:15 at the clip's 25.
    const qint64 take = addTakeWith(36000, 36060, {{QStringLiteral("fps"), QStringLiteral("50")}});
    addTakeNote(take, QStringLiteral("text"), QStringLiteral("door slams"), QStringLiteral("10:00:10:30"));
    rebuild(allClipIDs());

    const QString path = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("Day1-Corvantide.fcpxml"));
    FCPXMLWriter writer;
    ASSERT_TRUE(writer.writeDocumentToPathForDelegateAutoExport(path, nullptr, false));
    const WrittenDocument document(path);
    ASSERT_EQ(document.clips().size(), 1);
    const QStringList lines = annotationLines(document.clips().first());
    EXPECT_TRUE(lines.contains(QStringLiteral("marker 900265000/25000s 1000/25000s M001: door slams")))
        << lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// Two clips of the document that show one asset share its one clip row (its
// entry in the clip list, matched once), and both come back: each with its
// own keyword (also when their names differ only by a trailing space),
// and, once a take matches, each with the take's keywords over
// its own range. The take counts once.
TEST_F(FCPXMLWriterTakesTest, TwoClipsOfOneAssetAreBothWrittenBack)
{
    enableKeywordFields({QStringLiteral("k_Scene")});
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.8\">"
        "<resources>"
        "<format id=\"r1\" name=\"FFVideoFormat1080p25\" frameDuration=\"100/2500s\" width=\"1920\" height=\"1080\"/>"
        "<asset id=\"r2\" name=\"A001\" uid=\"U2\" src=\"file:///nowhere/A001.mov\" start=\"36000s\" duration=\"60s\" "
        "hasVideo=\"1\" format=\"r1\"/>"
        "</resources>"
        "<library><event name=\"Day 1\">"
        "<asset-clip ref=\"r2\" name=\"Answer\" start=\"36000s\" duration=\"20s\" format=\"r1\" tcFormat=\"NDF\">"
        "<keyword start=\"36000s\" duration=\"20s\" value=\"Interview\"/></asset-clip>"
        "<asset-clip ref=\"r2\" name=\"Answer \" start=\"36030s\" duration=\"30s\" format=\"r1\" tcFormat=\"NDF\">"
        "<keyword start=\"36030s\" duration=\"30s\" value=\"B-roll\"/></asset-clip>"
        "</event></library></fcpxml>\n";
    const qint64 clipID = importDocumentOfOneClip(document, QStringLiteral("Day1.fcpxml"));
    ASSERT_GT(clipID, 0);
    app.clips->openWithIntegerID(clipID);
    app.clips->setMatchDate(morning);
    app.clips->save();

    const auto writeBack = [&](const QStringList& firstLines, const QStringList& secondLines, qint64 takes) {
        const QString path = QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("Day1-Corvantide.fcpxml"));
        FCPXMLWriter writer;
        ASSERT_TRUE(writer.writeDocumentToPathForDelegateAutoExport(path, nullptr, false));
        EXPECT_EQ(dtdErrorsForVersion(path, QStringLiteral("1.8")), QString());
        EXPECT_EQ(writer.exportedShotsCount(), takes);
        const WrittenDocument written(path);
        const QList<xmlNodePtr> clips = written.clips();
        ASSERT_EQ(clips.size(), 2);
        EXPECT_EQ(attribute("name", clips.at(0)), QStringLiteral("Answer"));
        EXPECT_EQ(attribute("name", clips.at(1)), QStringLiteral("Answer "));
        EXPECT_EQ(annotationLines(clips.at(0)), firstLines);
        EXPECT_EQ(annotationLines(clips.at(1)), secondLines);
    };

    {
        SCOPED_TRACE("unmatched");
        rebuild(allClipIDs());
        writeBack({"keyword 36000s 20s Interview"}, {"keyword 36030s 30s B-roll"}, 0);
    }
    {
        SCOPED_TRACE("matched to a take");
        addTakeWith(36000, 36060, {{QStringLiteral("scene"), QStringLiteral("12A")}});
        rebuild(allClipIDs());
        writeBack({"keyword 36000s 20s Interview", "keyword 36000s 20s \u25AB Scene: 12A"},
                  {"keyword 36030s 30s B-roll", "keyword 36030s 30s \u25AB Scene: 12A"}, 1);
    }
}

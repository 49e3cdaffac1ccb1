// Post-processing on hand-made documents: linking clips to assets, rates and
// drop frame, days from files, "modDate" and media representations,
// multicam clips, the library row and the clean-up of unused clips.

#include "ReaderFixture.h"

#include "HistoryUtils.h"

#include <QUrl>

namespace {

double secondsOf(const QDateTime& date)
{
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace

TEST_F(ReaderTest, LinksAssetClipsByTheirOwnReferenceAndClipsByTheirVideo)
{
    const QByteArray body =
        "<resources><format id=\"f\" frameDuration=\"1/24s\"/>"
        "<asset id=\"a1\" name=\"One\" src=\"file:///x/one.mov\" start=\"0s\" duration=\"4s\" format=\"f\"/>"
        "<asset id=\"a2\" name=\"Two\" src=\"file:///x/two.mov\" start=\"0s\" duration=\"4s\" format=\"f\"/>"
        "<asset id=\"a3\" name=\"Three\" src=\"file:///x/three.mov\" start=\"0s\" duration=\"4s\" format=\"f\"/>"
        "</resources><event name=\"E\">"
        "<asset-clip ref=\"a1\" name=\"Own ref\" format=\"f\"/>"
        "<clip name=\"By video\" format=\"f\"><video ref=\"a2\" offset=\"0s\"/></clip>"
        "<clip name=\"No video\" format=\"f\"><audio ref=\"a3\"/></clip>"
        "</event>";
    importDocument(fcpxml("1.8", body));
    EXPECT_EQ(tree(), (QStringList{
                          QStringLiteral("a asset ^#a1"),
                          QStringLiteral("a asset ^#a2"),
                          QStringLiteral("a asset ^#deleted"),
                          QStringLiteral("c asset-clip ^#a1"),
                          QStringLiteral("c clip ^#a2"),
                          QStringLiteral("t video ^clip"),
                          QStringLiteral("clip clip ^0"),
                          QStringLiteral("t audio ^clip"),
                          QStringLiteral("v version ^0 =1.8"),
                      }));
    // The asset that no clip shows loses its clip row; its element rows stay.
    EXPECT_EQ(clipForAsset(QStringLiteral("a3")), 0);
    const qint64 byVideo = clipForAsset(QStringLiteral("a2"));
    app.clips->openWithIntegerID(byVideo);
    EXPECT_EQ(app.clips->name(), QStringLiteral("By video"));
    EXPECT_EQ(app.clips->fps(), 24.0);
}

TEST_F(ReaderTest, GivesDropFrameOnlyToTheTwentyNineNinetySevenFamily)
{
    const struct {
        const char* name;
        QByteArray frameDuration;
        QByteArray tcFormat;
        double fps;
        bool dropFrame;
        QString storedTcFormat;
    } rows[] = {
        {"29.97 DF", "1001/30000s", "DF", 29.97, true, QStringLiteral("DF")},
        {"29.97 NDF", "1001/30000s", "NDF", 29.97, false, QStringLiteral("NDF")},
        {"59.94 DF becomes NDF", "1001/60000s", "DF", 59.98, false, QStringLiteral("NDF")},
        {"25 DF becomes NDF", "100/2500s", "DF", 25, false, QStringLiteral("NDF")},
        {"exactly 29 keeps DF without drop frame", "1/29s", "DF", 29, false, QStringLiteral("DF")},
        {"unknown format", "", "NDF", 30, false, QStringLiteral("NDF")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray format = row.frameDuration.isEmpty()
            ? QByteArray()
            : "<format id=\"f\" frameDuration=\"" + row.frameDuration + "\"/>";
        const QByteArray body = "<resources>" + format
            + "<asset id=\"a1\" src=\"file:///x/one.mov\" start=\"0s\" duration=\"4s\" format=\"f\"/></resources>"
              "<asset-clip ref=\"a1\" format=\"f\" tcFormat=\""
            + row.tcFormat + "\"/>";
        importDocument(fcpxml("1.9", body));
        const qint64 clip = clipForAsset(QStringLiteral("a1"));
        ASSERT_GT(clip, 0);
        app.clips->openWithIntegerID(clip);
        EXPECT_FLOAT_EQ(static_cast<float>(app.clips->fps()), static_cast<float>(row.fps));
        EXPECT_EQ(app.clips->dropFrame(), row.dropFrame);
        const qint64 clipTag = app.tags->idForTagParentTypeParentID(QStringLiteral("asset-clip"), QStringLiteral("c"), clip);
        app.tags->openWithIntegerID(clipTag);
        EXPECT_EQ(app.tags->attribsDict().value(QStringLiteral("tcFormat")).toString(), row.storedTcFormat);
    }
}

TEST_F(ReaderTest, DatesLinkedClipsByBookmarkedFileElseModDateElseNot)
{
    const QString media = writeFile(QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("shot 1.mov")),
                                    "media");
    const QByteArray src = QUrl::fromLocalFile(media).toEncoded();
    const QDateTime fileDate = HistoryUtils::createDateForForItemAtPath(media);
    ASSERT_TRUE(fileDate.isValid());
    const QDateTime modDate = QDateTime::fromString(QStringLiteral("2024-05-19T21:10:18-07:00"), Qt::ISODate);

    const QByteArray body =
        "<resources>"
        "<asset id=\"bookmarked\" src=\"" + src + "\" start=\"0s\" duration=\"4s\"><bookmark>Ym9vaw==</bookmark></asset>"
        "<asset id=\"modDate\" src=\"" + src + "\" start=\"0s\" duration=\"4s\"/>"
        "<asset id=\"undated\" src=\"" + src + "\" start=\"0s\" duration=\"4s\"/>"
        "<asset id=\"unreadable\" src=\"" + src + "\" start=\"0s\" duration=\"4s\"/>"
        "</resources>"
        "<asset-clip ref=\"bookmarked\" modDate=\"2024-05-19 21:10:18 -0700\"/>"
        "<asset-clip ref=\"modDate\" modDate=\"2024-05-19 21:10:18 -0700\"/>"
        "<asset-clip ref=\"undated\"/>"
        "<asset-clip ref=\"unreadable\" modDate=\"some day\"/>";
    const double before = static_cast<double>(QDateTime::currentSecsSinceEpoch()) - 1;
    const ImportResult result = importDocument(fcpxml("1.9", body));

    const auto momentOf = [this](const char* asset) {
        app.clips->openWithIntegerID(clipForAsset(QLatin1String(asset)));
        EXPECT_EQ(app.clips->matchDate(), app.clips->createDate());
        if (app.clips->createDate() != 0) {
            EXPECT_EQ(app.clips->createDate(), FCPXMLParser::morningSecondsFromSeconds(app.clips->createDate()));
        }
        return app.clips->createDate() + app.clips->createTime();
    };
    EXPECT_NEAR(momentOf("bookmarked"), secondsOf(fileDate), 0.01);
    EXPECT_NEAR(momentOf("modDate"), secondsOf(modDate), 0.01);
    // The reader dated this clip by its file, but without a bookmark or a
    // "modDate" linking leaves it without a day.
    EXPECT_EQ(momentOf("undated"), 0);
    // A "modDate" naming no day dates it by the import, uncounted.
    EXPECT_GE(momentOf("unreadable"), before);
    EXPECT_EQ(result.undatedClipIDs, QList<qint64>{clipForAsset(QStringLiteral("undated"))});
}

TEST_F(ReaderTest, RedatesClipsFromTheirMediaRepresentation)
{
    const QString media = writeFile(QDir(TestEnvironment::makeTempFolder()).filePath(QStringLiteral("Take 3.mov")),
                                    "media");
    const QDateTime fileDate = HistoryUtils::createDateForForItemAtPath(media);
    const QByteArray src = QUrl::fromLocalFile(media).toEncoded();
    const QByteArray body =
        "<resources>"
        "<asset id=\"r1\" name=\"Take 3\" uid=\"UID1\" start=\"0s\" duration=\"4s\">"
        "<media-rep kind=\"original-media\" sig=\"UID1\" src=\"" + src + "\"/></asset>"
        "<asset id=\"r2\" name=\"Gone\" uid=\"UID2\" start=\"0s\" duration=\"4s\">"
        "<media-rep kind=\"original-media\" sig=\"UID2\" src=\"file:///nowhere/Gone.mov\"/></asset>"
        "<asset id=\"r3\" name=\"Named\" uid=\"UID3\" start=\"0s\" duration=\"4s\">"
        "<media-rep kind=\"original-media\" sig=\"UID3\" src=\"file:///nowhere/Named.mov\"/></asset>"
        "<asset id=\"r4\" name=\"Boom 7\" uid=\"UID4\" start=\"0s\" duration=\"4s\" hasAudio=\"1\">"
        "<media-rep kind=\"original-media\" sig=\"UID4\" src=\"file:///nowhere/Boom%207.wav\"/></asset>"
        "</resources>"
        "<asset-clip ref=\"r1\" name=\"Take 3\"/>"
        "<clip name=\"Named\" modDate=\"2024-05-19 21:10:18 -0700\"/>";
    const ImportResult result = importDocument(fcpxml("1.10", body));

    const qint64 take = clipForAsset(QStringLiteral("r1"));
    app.clips->openWithIntegerID(take);
    EXPECT_NEAR(app.clips->createDate() + app.clips->createTime(),
                static_cast<double>(fileDate.toMSecsSinceEpoch()) / 1000.0, 0.01);
    EXPECT_EQ(app.clips->mediaFilename(), QStringLiteral("Take 3"));
    EXPECT_EQ(app.clips->attribsDict().value(QStringLiteral("src")).toString(), QString::fromUtf8(src));

    // No file: dated by an unlinked clip element of the media's name.
    const qint64 named = clipForAsset(QStringLiteral("r3"));
    app.clips->openWithIntegerID(named);
    EXPECT_NEAR(app.clips->createDate() + app.clips->createTime(),
                secondsOf(QDateTime::fromString(QStringLiteral("2024-05-19T21:10:18-07:00"), Qt::ISODate)), 0.01);

    // Neither: no day, and counted undated.
    const qint64 gone = clipForAsset(QStringLiteral("r2"));
    ASSERT_GT(gone, 0);
    app.clips->openWithIntegerID(gone);
    EXPECT_EQ(app.clips->matchDate(), 0);
    const qint64 sound = clipForAsset(QStringLiteral("r4"));
    EXPECT_EQ(result.undatedClipIDs, (QList<qint64>{gone, sound}));

    // A sound clip whose media is missing keeps its name without extension
    // and stays a sound clip.
    app.clips->openWithIntegerID(sound);
    EXPECT_EQ(app.clips->mediaFilename(), QStringLiteral("Boom 7"));
    EXPECT_TRUE(app.clips->isAudioClip());
}

// An asset is kept by a clip element or a media representation under it,
// but not by one that was left out with the compound clip inside it.
TEST_F(ReaderTest, DropsAClipWhoseOnlyMediaRepresentationWasLeftOut)
{
    const QByteArray body =
        "<resources>"
        "<asset id=\"r1\" uid=\"UID1\" start=\"0s\" duration=\"4s\">"
        "<media-rep kind=\"original-media\" sig=\"UID1\" src=\"file:///x/one.mov\"/></asset>"
        "<asset id=\"r2\" uid=\"UID2\" start=\"0s\" duration=\"4s\">"
        "<media-rep kind=\"original-media\" sig=\"UID2\" src=\"file:///x/two.mov\"><sequence/></media-rep></asset>"
        "</resources>";
    importDocument(fcpxml("1.10", body));
    EXPECT_GT(clipForAsset(QStringLiteral("r1")), 0);
    EXPECT_EQ(clipForAsset(QStringLiteral("r2")), 0);
}

TEST_F(ReaderTest, MakesOneClipPerMulticamClipFromItsAngles)
{
    const QByteArray body =
        "<resources>"
        "<format id=\"f\" frameDuration=\"1001/30000s\"/>"
        "<asset id=\"a1\" name=\"CamA\" src=\"file:///x/CamA.mov\" start=\"0s\" duration=\"20s\" format=\"f\"/>"
        "<asset id=\"a2\" name=\"CamB\" src=\"file:///x/CamB.mov\" start=\"0s\" duration=\"20s\" format=\"f\"/>"
        "<media id=\"m1\" name=\"Interview MC\"><multicam format=\"f\" tcStart=\"3600s\" tcFormat=\"DF\">"
        "<mc-angle name=\"A\" angleID=\"x\"><asset-clip ref=\"a1\" offset=\"0s\" duration=\"12s\"/></mc-angle>"
        "<mc-angle name=\"B\" angleID=\"y\"><clip offset=\"2s\" duration=\"15s\"><video ref=\"a2\"/></clip></mc-angle>"
        "<mc-angle name=\"Empty\" angleID=\"z\"><gap offset=\"0s\" duration=\"30s\"/></mc-angle>"
        "</multicam></media>"
        "</resources>"
        "<event name=\"E\"><mc-clip ref=\"m1\" name=\"Interview\"/></event>";
    importDocument(fcpxml("1.8", body));

    // The angles' assets are used by no clip element and go; the multicam stays.
    EXPECT_EQ(clipForAsset(QStringLiteral("a1")), 0);
    EXPECT_EQ(clipForAsset(QStringLiteral("a2")), 0);
    const qint64 multicam = clipForAsset(QStringLiteral("m1"));
    ASSERT_GT(multicam, 0);
    app.clips->openWithIntegerID(multicam);
    EXPECT_EQ(app.clips->multicamType(), 1);
    EXPECT_EQ(app.clips->angleCount(), 3);
    EXPECT_EQ(app.clips->mediaFilename(), QStringLiteral("Interview MC"));
    EXPECT_EQ(app.clips->name(), QStringLiteral("CamA.mov\nCamB.mov"));
    EXPECT_DOUBLE_EQ(app.clips->duration(), 2.005 + 15.005);
    EXPECT_DOUBLE_EQ(app.clips->startTC(), 3600.005);
    EXPECT_FLOAT_EQ(static_cast<float>(app.clips->fps()), 29.97f);
    EXPECT_TRUE(app.clips->dropFrame());
    // Its angles have no day, so neither has it.
    EXPECT_EQ(app.clips->createDate(), 0);
    EXPECT_TRUE(tree().contains(QStringLiteral("m media ^#m1")));
}

TEST_F(ReaderTest, RecordsTheLibraryOfTheMediaPathsFromVersionOnePointSix)
{
    const QByteArray body =
        "<resources><asset id=\"a1\" src=\"file:///Users/me/Movies/My%20Show.fcpbundle/Day%201/Original%20Media/"
        "one.mov\" start=\"0s\" duration=\"4s\"/></resources><asset-clip ref=\"a1\"/>";
    importDocument(fcpxml("1.6", body));
    EXPECT_TRUE(tree().contains(QStringLiteral("l library ^0 =file:///Users/me/Movies/My%20Show.fcpbundle/")));

    importDocument(fcpxml("1.5", body));
    EXPECT_FALSE(tree().join(QLatin1Char('\n')).contains(QStringLiteral("library")));
}

// The reader keeps the bounds of the last day it dated: moments inside it,
// on either side of it and back again all get the morning their own day
// text gives.
TEST_F(ReaderTest, EachMomentOfAnImportGetsTheMorningOfItsOwnDay)
{
    FCPXMLParser parser;
    const QDate day(2025, 3, 29);
    const auto at = [](const QDate& date, int seconds) { return secondsOf(date.startOfDay()) + seconds; };
    const double moments[] = {
        at(day, 9 * 3600),        at(day, 17 * 3600),        at(day, 0),
        at(day.addDays(1), -1),   at(day.addDays(1), 0),     at(day.addDays(1), 30 * 3600),
        at(day, 12 * 3600 + 0.5), at(day.addDays(-400), 60), at(day.addDays(2), 23 * 3600 + 59),
    };
    for (const double moment : moments) {
        SCOPED_TRACE(QString::number(moment, 'f', 3).toStdString());
        EXPECT_EQ(parser.morningOfMoment(moment), FCPXMLParser::morningSecondsFromSeconds(moment));
    }
}

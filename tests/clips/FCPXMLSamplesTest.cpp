// Every exported sample document is read into the clips the main window
// would list: how many, at which rate and drop-frame flag, from which start
// timecode, on which day.
//
// None of the samples' media exists here, so a clip is dated by the
// "modDate" of the top-level clip element that shows it, and otherwise not
// at all (no day, and counted undated). Clips used only inside projects survive
// through their asset's media representation; their rate is their asset's
// format's (30 for an asset without one).

#include "ReaderFixture.h"

namespace {

struct ExpectedClip {
    QString mediaFilename;
    float fps = 0;
    bool dropFrame = false;
    QString startTimecode;
    QString modDate; // "2019-01-13 08:11:28 -0500"; empty: no day
    bool undated = true;
};

struct SampleRow {
    const char* document;
    QString version;
    QList<ExpectedClip> clips;
};

const QString kZero = QStringLiteral("00:00:00:00");

ExpectedClip undatedClip(const char* name, float fps, const QString& timecode = kZero)
{
    return {QString::fromUtf8(name), fps, false, timecode, QString(), true};
}

ExpectedClip clipDatedBy(const char* name, float fps, const char* modDate, const QString& timecode = kZero)
{
    return {QString::fromUtf8(name), fps, false, timecode, QString::fromLatin1(modDate), false};
}

// The local day, as the application writes it, of an FCPXML "modDate".
QString dayOfModDate(ReaderApp& app, const QString& modDate)
{
    QString iso = modDate;
    iso.replace(10, 1, QLatin1Char('T'));
    iso.remove(19, 1);                 // the blank before the offset
    iso.insert(iso.size() - 2, QLatin1Char(':'));
    const QDateTime moment = QDateTime::fromString(iso, Qt::ISODate);
    EXPECT_TRUE(moment.isValid()) << modDate.toStdString();
    return app.stringFromDateDouble(static_cast<double>(moment.toSecsSinceEpoch()));
}

QList<SampleRow> sampleRows()
{
    const QString latest = QStringLiteral("1.11");
    const QList<ExpectedClip> twoSources23976And2997{undatedClip("TestVideo", 23.976f),
                                                     undatedClip("TestVideo2", 29.97f)};
    return {
        {"23.98.fcpxml", latest, {undatedClip("TestVideo", 23.976f), undatedClip("TestVideo2", 25)}},
        {"24.fcpxml", latest, twoSources23976And2997},
        {"25i.fcpxml", QStringLiteral("1.10"), {undatedClip("Test Video (29.97 fps)", 29.97f)}},
        {"29.97.fcpxml", latest, {undatedClip("TestVideo", 29.97f)}},
        {"29.97d.fcpxml", latest, {undatedClip("TestVideo", 29.97f)}},
        {"2997fps-rubric-clips.fcpxmld", QStringLiteral("1.13"), {undatedClip("2997 fps", 29.97f)}},
        {"30.fcpxml", latest, twoSources23976And2997},
        {"50.fcpxml", latest, twoSources23976And2997},
        {"59.94.fcpxml", latest, twoSources23976And2997},
        {"60.fcpxml", latest, {undatedClip("SampleVideo", 23.976f), undatedClip("SampleVideo2", 29.97f)}},
        {"AudioOnly.fcpxml", latest, {undatedClip("Forest Day", 30), undatedClip("Water Lake 3", 30)}},
        {"BasicMarkers.fcpxml", QStringLiteral("1.9"), {}},
        {"ClipMetadata.fcpxml", latest, {undatedClip("Chapter Marker PosterOffset Test", 25)}},
        {"CompoundClips.fcpxml", latest, {}},
        {"Keywords.fcpxml",
         latest,
         {undatedClip("Nature Makes You Happy", 25), undatedClip("Is This The Land of Fire or Ice", 25)}},
        {"MulticamMarkers.fcpxml",
         latest,
         {undatedClip("Cam 1", 23.976f), undatedClip("Cam 2", 23.976f), undatedClip("Cam 3", 23.976f),
          undatedClip("Cam 4", 23.976f), undatedClip("Music Track", 30, QStringLiteral("01:00:03:18")),
          // The multicam clip takes the latest day of its angles: none.
          {QStringLiteral("MC"), 23.976f, false, kZero, QString(), false}}},
        {"StandaloneAssetClip.fcpxml",
         latest,
         {clipDatedBy("TestVideo", 29.97f, "2024-05-19 21:10:18 -0700", QStringLiteral("00:59:50:00"))}},
        {"SyncClip.fcpxml", latest, {undatedClip("TestVideo", 25), undatedClip("TestAudio", 30)}},
        {"TitlesRoles.fcpxml", latest, {undatedClip("TestVideo", 23.976f)}},
        {"fcpx_clips.fcpxml",
         QStringLiteral("1.8"),
         {undatedClip("IMG_0857.MOV", 30), undatedClip("IMG_0858.MOV", 30)}},
        {"fcpx_event.fcpxml",
         QStringLiteral("1.8"),
         {clipDatedBy("IMG_0233.MOV", 30, "2019-01-13 08:11:28 -0500"),
          clipDatedBy("IMG_0268.MOV", 30, "2019-01-13 08:11:28 -0500"),
          clipDatedBy("IMG_0857.MOV", 30, "2019-01-13 08:19:30 -0500"),
          clipDatedBy("IMG_0858.MOV", 30, "2019-01-13 08:19:30 -0500"),
          clipDatedBy("IMG_0513.MOV", 30, "2019-01-12 08:19:16 -0500"),
          clipDatedBy("IMG_0687.MOV", 30, "2019-01-13 08:07:08 -0500"),
          clipDatedBy("IMG_0715.MOV", 30, "2019-01-12 08:18:21 -0500"),
          clipDatedBy("IMG_0740.MOV", 30, "2019-01-13 08:08:38 -0500")}},
    };
}

} // namespace

TEST_F(ReaderTest, ReadsEverySampleDocument)
{
    const QString samples = TestEnvironment::fcpxmlSamplesFolder();

    const QList<SampleRow> table = sampleRows();
    // Every sample is in the table.
    const QStringList onDisk = QDir(samples).entryList({QStringLiteral("*.fcpxml"), QStringLiteral("*.fcpxmld")},
                                                       QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(onDisk.size(), table.size());

    for (const SampleRow& row : table) {
        SCOPED_TRACE(row.document);
        const QString path = QDir(samples).filePath(QLatin1String(row.document));
        // A document whose clips all lie in projects gives no clip and is
        // refused, keeping the import before it.
        if (row.clips.isEmpty()) {
            const QVariantList before = app.clips->allRecordIDs();
            EXPECT_EQ(importPath(path, Alert::Expected).actions,
                      (QStringList{QStringLiteral("fcpxmlParseError"), QStringLiteral("doAlertForMessageDict")}));
            EXPECT_EQ(app.clips->allRecordIDs(), before);
            continue;
        }
        const ImportResult result = importPath(path);
        EXPECT_EQ(result.actions,
                  (QStringList{QStringLiteral("reloadClipDataAndTable"), QStringLiteral("fcpxmlParseComplete")}));
        EXPECT_EQ(result.objectFor(QStringLiteral("fcpxmlParseComplete")).toString(), path);

        const QVariantList versions = rows(QStringLiteral(
            "SELECT `contents` FROM `clip_tags` WHERE `parent_type` = 'v' AND `tag_name` = 'version'"));
        EXPECT_EQ(versions.isEmpty() ? QString() : versions.first().toList().first().toString(), row.version);

        const QVariantList ids = app.clips->idsForClipsSortedByAscending(QStringLiteral("pk"), true);
        ASSERT_EQ(ids.size(), row.clips.size());
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const ExpectedClip& expected = row.clips.at(i);
            SCOPED_TRACE(expected.mediaFilename.toStdString());
            const qint64 pk = ids.at(i).toLongLong();
            app.clips->openWithIntegerID(pk);
            EXPECT_EQ(app.clips->mediaFilename(), expected.mediaFilename);
            EXPECT_FLOAT_EQ(static_cast<float>(app.clips->fps()), expected.fps);
            EXPECT_EQ(app.clips->dropFrame(), expected.dropFrame);
            EXPECT_EQ(app.clips->timecodeStrFromColumnForRecordWithID(QStringLiteral("startTC"), pk),
                      expected.startTimecode);
            if (expected.modDate.isEmpty()) {
                EXPECT_EQ(app.clips->matchDate(), 0);
            } else {
                EXPECT_EQ(app.stringFromDateDouble(app.clips->matchDate()), dayOfModDate(app, expected.modDate));
            }
            EXPECT_EQ(app.clips->matchDate(), app.clips->createDate());
            EXPECT_EQ(result.undatedClipIDs.contains(pk), expected.undated);
        }
    }
}

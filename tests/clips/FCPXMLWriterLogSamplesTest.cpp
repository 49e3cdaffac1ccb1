// Every real sample document, imported, dated and matched against a
// companion log whose takes and timed notes fall on its clips, is written
// back valid for its own version, with the log's keywords, markers and
// ratings at the logged times.

#include "CompanionLogBuilder.h"
#include "VellUtilsTimecode.h"
#include "WriterLogFixture.h"
#include "Workspaces.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using Log = CompanionLogBuilder;

const char* const kProduction = "Sample Shoot";
const char* const kProjectUUID = "PROJ-SAMPLES";

// The annotations expected on one clip (named by its asset id) of a sample.
struct Expected {
    const char* document;
    const char* assetID;
    QStringList annotations;
};

class FCPXMLWriterLogSamplesTest : public WriterLogTestBase
{
protected:
    void SetUp() override
    {
        WriterLogTestBase::SetUp();
        exec("DELETE FROM `shots`");
        exec("DELETE FROM `shotnotes`");
        exec("DELETE FROM `projects`");
        app.prefs()->setCurrentProjectNameStr(QString::fromLatin1(kProduction));
        app.prefs()->setDoubleForKey(1, QStringLiteral("shotClipMatchTolerance"));
        enableKeywordFields({QStringLiteral("k_Scene"), QStringLiteral("k_Take")});
    }

    void resetLogAndClips()
    {
        deleteClipStore();
        exec("DELETE FROM `shots`");
        exec("DELETE FROM `shotnotes`");
        exec("DELETE FROM `projects`");
    }

    // Timecode text of seconds of the day at the clip's rate.
    static QString timecode(double seconds, double fps, bool dropFrame)
    {
        return VellUtils::stringFromTimeWithColonsFPSDropFrame(seconds, true, fps, dropFrame);
    }

    // One take over each dated picture clip with a note marker a quarter in;
    // timed notes on the list carrier: a location over the second quarter
    // and a favourite over the third.
    QString writeLogForClips(const QDate& day)
    {
        Log log;
        log.addProject(QString::fromLatin1(kProjectUUID), QString::fromLatin1(kProduction));
        int index = 0;
        FCPXMLWriter probe;
        for (const QVariant& id : allClipIDs()) {
            // Clips without an element are not written; logging on them
            // would only crowd the clips that are.
            if (!probe.nodeForClipID(id.toLongLong()))
                continue;
            app.clips->openWithIntegerID(id.toLongLong());
            ++index;
            const double fps = app.clips->fps();
            const bool df = app.clips->dropFrame();
            const double start = app.clips->startTC();
            const double length = app.clips->duration();
            const QString rate = VellUtils::stringForFPS(fps);
            const QString uuid = QStringLiteral("TAKE-%1").arg(index);
            if (app.clips->multicamType() == Clips::OrdinaryAsset && !app.clips->isAudioClip()) {
                Log::Take& take = log.addTake(uuid, QString::fromLatin1(kProjectUUID));
                take.scene = QStringLiteral("12A");
                take.take = QString::number(index);
                take.fps = rate;
                take.dropFrame = df;
                take.day = day;
                take.timecodeIn = timecode(start, fps, df);
                take.timecodeOut = timecode(start + length, fps, df);
                take.more = {{QStringLiteral("title"), QStringLiteral("Harbour wide")},
                             {QStringLiteral("roll"), QStringLiteral("A001")}};
                Log::Note& marker = log.addNote(QStringLiteral("NOTE-%1-M").arg(index), uuid);
                marker.note = QStringLiteral("Focus, soft");
                marker.day = day;
                marker.timecode = timecode(start + length / 4, fps, df);
            }
            // The timed notes hang on a list carrier of the same rate, by
            // which their timecodes are read.
            const QString carrierUUID = QStringLiteral("TAKE-LIST-%1").arg(index);
            Log::Take& carrier = log.addTake(carrierUUID, QString::fromLatin1(kProjectUUID));
            carrier.cam = QStringLiteral("Vividodi");
            carrier.fps = rate;
            carrier.dropFrame = df;
            carrier.day = day;
            const struct {
                const char* kind;
                const char* text;
                double from;
                double to;
            } timed[] = {{"tolvane_L", "Harbour", 0.25, 0.5},
                         {"tolvane_F", "Favorite", 0.5, 0.75},
                         {"tolvane_M", "Clap", 0.1, 0.1}};
            for (const auto& t : timed) {
                Log::Note& note = log.addNote(QStringLiteral("NOTE-%1-%2").arg(index).arg(QLatin1String(t.kind)),
                                              carrierUUID);
                note.kind = QString::fromLatin1(t.kind);
                note.note = QString::fromLatin1(t.text);
                note.day = day;
                note.timecode = timecode(start + length * t.from, fps, df);
                note.timecodeOut = timecode(start + length * t.to, fps, df);
            }
        }
        const QString path = QDir(TestEnvironment::makeTempFolder(QStringLiteral("log"))).filePath(QStringLiteral("Day.cvlog"));
        EXPECT_TRUE(log.writeTo(path));
        return path;
    }

    // Gives every clip the day, as the user does for undated clips, and
    // lists them all for the matching.
    void dateAndListClips(const QDate& day)
    {
        const double morning = double(day.startOfDay().toSecsSinceEpoch());
        for (const QVariant& id : allClipIDs())
            app.clips->saveDoubleToTableFieldForRecordWithID(morning, QStringLiteral("matchDate"), id.toLongLong());
        app.setClipIDsArray(allClipIDs());
    }
};

TEST_F(FCPXMLWriterLogSamplesTest, EverySampleWithALogWritesValidAnnotatedDocuments)
{
    const QString samples = TestEnvironment::fcpxmlSamplesFolder();

    // Logged times land on the clips' own source timelines: the take's
    // keywords over the whole clip, the timed location and favourite over
    // their quarters (cut at the clip's end where another clip's note runs
    // past it), the timed clap and the take's note as one-frame markers.
    const QStringList standalone = {"keyword 107807700/30000s 300300/30000s \u25AB Scene: 12A",
                                    "keyword 107807700/30000s 300300/30000s \u25AB Take: 1",
                                    "keyword 107882775/30000s 75075/30000s Harbour",
                                    "rating 107957850/30000s 75075/30000s favorite",
                                    "marker 107837730/30000s 1001/30000s M001 Clap",
                                    "marker 107882775/30000s 1001/30000s M002: Focus\u201A soft"};
    const Expected expected[] = {
        // 30 fps, version 1.8, a clip element without a start: timeline from 0.
        // The location and clap of the longer clip r5 overlap it too.
        {"fcpx_clips.fcpxml", "r6",
         {"keyword 0/30000s 15217200/720000s \u25AB Scene: 12A",
          "keyword 0/30000s 15217200/720000s \u25AB Take: 2",
          "keyword 159000/30000s 158000/30000s Harbour",
          "keyword 511000/30000s 123000/30000s Harbour",
          "rating 317000/30000s 159000/30000s favorite",
          "marker 63000/30000s 1000/30000s M001 Clap",
          "marker 204000/30000s 1000/30000s M002 Clap",
          "marker 159000/30000s 1000/30000s M003: Focus\u201A soft"}},
        // 23.976 multicam clip: no take, only its timed notes.
        {"MulticamMarkers.fcpxml", "r2",
         {"marker 589589/24000s 1001/24000s M001 Clap",
          "rating 2945943/24000s 1473472/24000s favorite",
          "keyword 1473472/24000s 1472471/24000s Harbour"}},
        // 29.97 from 00:59:50:00 (frame 107700), 300 frames.
        {"StandaloneAssetClip.fcpxml", "r1", standalone},
        // The same clip counted in drop frame lands on the same frames.
        {"StandaloneDF.fcpxml", "r1", standalone},
    };

    const QDate day(2026, 3, 14);
    QStringList paths = TestEnvironment::fcpxmlDocuments();
    ASSERT_FALSE(paths.isEmpty());
    // No sample has a drop-frame clip of its own: the standalone clip again,
    // with its timecode counted in drop frame.
    QByteArray standaloneDocument = readAllOf(QDir(samples).filePath(QStringLiteral("StandaloneAssetClip.fcpxml")));
    ASSERT_TRUE(standaloneDocument.contains("tcFormat=\"NDF\""));
    standaloneDocument.replace("tcFormat=\"NDF\"", "tcFormat=\"DF\"");
    const QString dropFramePath =
        QDir(TestEnvironment::makeTempFolder(QStringLiteral("df"))).filePath(QStringLiteral("StandaloneDF.fcpxml"));
    {
        QFile file(dropFramePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(standaloneDocument);
    }
    paths << dropFramePath;

    int checkedTables = 0;
    for (const QString& documentPath : std::as_const(paths)) {
        const QString entry = QFileInfo(documentPath).fileName();
        SCOPED_TRACE(entry.toStdString());
        resetLogAndClips();
        if (!importDocument(documentPath))
            continue; // documents the reader refuses are the reader's tests
        const QString version = app.tags->contentsForTagName(QStringLiteral("version")).value(0);
        ASSERT_FALSE(version.isEmpty());
        dateAndListClips(day);
        const QString out = TestEnvironment::makeTempFolder(QStringLiteral("out"));
        const QString path = FCPXMLWriter::outputPathForImportedFileInFolderVersion(entry, out, version);

        // Without a log every clip is still written.
        app.matches->rebuildMatchesForDateString(QString());
        qint64 buildable = 0;
        {
            FCPXMLWriter probe;
            for (const QVariant& id : allClipIDs())
                buildable += probe.nodesForClipID(id.toLongLong()).size();
        }
        {
            FCPXMLWriter writer;
            ASSERT_TRUE(writer.writeDocumentToPathForDelegateAutoExport(path, nullptr, false));
            EXPECT_EQ(writer.exportedShotsCount(), 0);
            EXPECT_EQ(WrittenDocument(path).clips().size(), buildable);
        }

        ASSERT_EQ(VellActiveRecord::make<Workspaces>()->importProjectsFromDatabaseAtPath({}, writeLogForClips(day)).project_count, 1);
        app.matches->rebuildMatchesForDateString(QString());
        FCPXMLWriter writer;
        ASSERT_TRUE(writer.writeDocumentToPathForDelegateAutoExport(path, nullptr, false));
        EXPECT_EQ(path.endsWith(QLatin1String(".fcpxmld/Info.fcpxml")),
                  FCPXMLParser::isFCPXMLVersionAtLeast(version, QStringLiteral("1.10")));
        EXPECT_EQ(dtdErrorsForVersion(path, version), QString()) << version.toStdString();

        const WrittenDocument document(path);
        ASSERT_TRUE(document.isValid());
        EXPECT_EQ(document.clips().size(), buildable);
        for (xmlNodePtr clip : document.clips()) {
            const QString ref = FCPXMLWriter::stringForAttributeNameInNode(QStringLiteral("ref"), clip).value_or(QString());
            const QStringList lines = annotationLines(clip);
            for (const Expected& row : expected) {
                if (entry == QLatin1String(row.document) && ref == QLatin1String(row.assetID)) {
                    EXPECT_EQ(lines, row.annotations);
                    ++checkedTables;
                }
            }
        }
    }
    EXPECT_EQ(checkedTables, int(std::size(expected)));
}

} // namespace

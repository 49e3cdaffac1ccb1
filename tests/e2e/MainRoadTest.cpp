// The main road an editor takes, without a window: a companion log whose
// takes and timed notes fall on the clips of a real exported FCPXML
// document is imported into a fresh main database, the document is read,
// the clips are matched to the log, and the export with every sequence kind
// and lower-third titles on must validate against the document type of its
// version and carry, on each matched clip, the keywords of its takes and
// the ranges, markers and ratings of its notes at the logged frames.
//
// One test per real document, file or ".fcpxmld" bundle (the carried
// samples and those of VIVIDODI_FCPXML_SAMPLES), and per document made for
// cases the samples lack (tests/fixtures/e2e); each prints a line of what it
// checked.

#include "MainRoadApp.h"
#include "MainRoadChecks.h"

#include "ClipLogMatches.h"
#include "ClipTags.h"
#include "Clips.h"
#include "FCPXMLParser.h"
#include "FCPXMLWriter.h"
#include "HistoryFields.h"
#include "TestEnvironment.h"
#include "VellDAO.h"
#include "VellActiveRecord.h"
#include "VividodiPrefs.h"
#include "Workspaces.h"

#include "../clips/WriterTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

std::string text(const QString& value)
{
    return value.toStdString();
}

// The documents by full path; one empty entry when there are none, so that
// a checkout without them fails and says why.
std::vector<std::string> testCases(const QStringList& documents)
{
    std::vector<std::string> cases;
    for (const QString& document : documents)
        cases.push_back(document.toStdString());
    if (cases.empty())
        cases.emplace_back();
    return cases;
}

std::string testNameFor(const ::testing::TestParamInfo<std::string>& info)
{
    if (info.param.empty())
        return "NoDocuments";
    QString name = QFileInfo(QString::fromStdString(info.param)).fileName();
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    return QStringLiteral("%1_%2").arg(info.index).arg(name).toStdString();
}

qint64 tagCount(ClipTags& tags, const QString& tagName)
{
    tags.doQueryAndFetchResultsAs(
        QStringLiteral("SELECT COUNT(*) FROM `clip_tags` WHERE `tag_name` = '%1'").arg(tagName), ResultSingleColumnValues);
    return tags.myDao()->theResults().value(0).toLongLong();
}

// With VIVIDODI_E2E_KEEP naming a folder, the written document (file or
// bundle) is copied there for a look after the test.
void keepForALook(const QString& outputPath)
{
    const QString folder = qEnvironmentVariable("VIVIDODI_E2E_KEEP");
    if (folder.isEmpty())
        return;
    const QFileInfo output(outputPath);
    const bool bundle = output.dir().dirName().endsWith(QLatin1String(".fcpxmld"));
    const QString name = bundle ? output.dir().dirName() : output.fileName();
    const QString target = QDir(folder).filePath(name);
    if (bundle) {
        QDir().mkpath(target);
        QFile::remove(QDir(target).filePath(output.fileName()));
        QFile::copy(outputPath, QDir(target).filePath(output.fileName()));
    } else {
        QFile::remove(target);
        QFile::copy(outputPath, target);
    }
    std::cout << "[ KEPT     ] " << text(target) << "\n";
}

// Each document starts on a main database of its own, also when one
// process runs them all: a production imported for one document would make
// the next import of the same name a no-op.
struct FreshMainDatabase {
    FreshMainDatabase()
    {
        const QString path = VellDAO::defaultPathForDatabase(QString::fromLatin1(VellDAO::kMainDatabaseName));
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
    }
};

class MainRoadTest : public ::testing::TestWithParam<std::string>
{
protected:
    // The settings of the matching and of an export with everything on.
    void chooseSettings(const QString& production)
    {
        VividodiPrefs& prefs = *app.prefs();
        prefs.setCurrentProjectNameStr(production);
        prefs.setDoubleForKey(MainRoadLog::kTolerance, QStringLiteral("shotClipMatchTolerance"));
        prefs.setIntegerForKey(0, QStringLiteral("ignoreEndTCMatchingCbox"));
        prefs.setIntegerForKey(0, QStringLiteral("strictShotMatchingCbox"));
        prefs.setIntegerForKey(2, QStringLiteral("shotsNotesIndex"));
        for (const char* key : {"allFavoritesCbox", "eachActivityCbox", "eachLocationCbox", "eachTopicCbox",
                                "eachPersonCbox", "eachPersonsActivityCbox", "eachPersonsTopicCbox", "lowerThirdsCbox",
                                "lowerThirdsSubTitleCbox", "multiCamAngles"})
            prefs.setIntegerForKey(1, QString::fromLatin1(key));
        prefs.setIntegerForKey(0, QStringLiteral("sequenceEventTitles"));
        prefs.setIntegerForKey(1, QStringLiteral("subclipsCount"));
        prefs.setIntegerForKey(kLowerThirdSeconds, QStringLiteral("lowerThirdsDuration"));
        // One keyword field of every category, and the take's keyword notes.
        HistoryFields& catalogue = *app.myHistoryFields();
        for (const char* key : {"k_Keywords", "k_Scene", "k_Take", "k_Roll", "k_CircledTakeStr", "k_Production",
                                "k_Fps", "k_SoundRoll"})
            catalogue.enableForFilename(true, QString::fromLatin1(key));
    }

    static constexpr qint64 kLowerThirdSeconds = 2;
    FreshMainDatabase freshDatabase;
    MainRoadApp app;
};

TEST_P(MainRoadTest, LogAndDocumentComeBackAsOneAnnotatedDocument)
{
    const QString documentPath = QString::fromStdString(GetParam());
    if (documentPath.isEmpty())
        FAIL() << "No FCPXML documents in " << text(TestEnvironment::fixturesFolder());
    const QString entry = QFileInfo(documentPath).fileName();
    SCOPED_TRACE(text(entry));
    QElapsedTimer clock;
    clock.start();
    QStringList timings;
    const auto lap = [&](const char* step) { timings << QStringLiteral("%1 %2 ms").arg(QLatin1String(step)).arg(clock.restart()); };

    // The document's clips, read once into a scratch clip store.
    const std::optional<QList<ClipFacts>> scratchClips = app.clipsOfScratchRead(documentPath);
    if (!scratchClips) {
        // The reader refuses only a document without a clip in an event (a
        // project alone): that refusal is its road, and the store keeps its
        // earlier import (the reader's own tests show that part).
        EXPECT_TRUE(MainRoadChecks::eventClipElementsOf(documentPath).isEmpty())
            << "the reader refused " << text(entry) << ", which holds clips in an event";
        return;
    }
    const QList<ClipFacts>& planningClips = *scratchClips;
    lap("plan");

    // 1. A companion log whose takes and notes fall on those clips.
    const QString production = QStringLiteral("Harbour Day ") + QFileInfo(entry).completeBaseName();
    MainRoadLog log = MainRoadLog::planFor(planningClips, production);
    const QString logPath = TestEnvironment::makeTempFolder(QStringLiteral("log")) + QStringLiteral("/Day 1.cvlog");
    ASSERT_TRUE(log.builder().writeTo(logPath));

    // 2. Its production imported into the fresh main database.
    const ProjectImportCounts imported =
        VellActiveRecord::make<Workspaces>()->importProjectsFromDatabaseAtPath({production}, logPath);
    qint64 plannedNotes = log.timedNotes.size();
    for (const PlannedTake& take : log.takes)
        plannedNotes += take.notes.size() + 1;
    EXPECT_EQ(imported.project_count, 1);
    EXPECT_EQ(imported.shot_count, log.takes.size() + log.plannedClips.size()); // takes and note carriers
    EXPECT_EQ(imported.notes_count, plannedNotes);
    lap("log import");

    // 3. The document read into the main database's clip store.
    ASSERT_TRUE(actionsOfDocumentRead(documentPath).contains(QStringLiteral("fcpxmlParseComplete")));
    RoadState state;
    state.clips = ClipFacts::readFromStore(*app.myClips());
    state.log = log;
    state.lowerThirdSeconds = kLowerThirdSeconds;
    state.eventClipElements = MainRoadChecks::eventClipElementsOf(documentPath);
    ASSERT_EQ(state.clips.size(), planningClips.size()) << "a second read gave other clips";
    for (int i = 0; i < state.clips.size(); ++i) {
        EXPECT_EQ(state.clips.at(i).assetID, planningClips.at(i).assetID);
        EXPECT_EQ(state.clips.at(i).startTC, planningClips.at(i).startTC);
        EXPECT_EQ(state.clips.at(i).matchDate, planningClips.at(i).matchDate);
    }
    // Clips the import left without a day get the log's, as the day offer
    // after an import gives them.
    const double undatedMorning = double(MainRoadLog::dayForUndatedClips().startOfDay().toSecsSinceEpoch());
    for (const ClipFacts& clip : std::as_const(state.clips)) {
        if (clip.matchDate <= 0)
            app.myClips()->saveDoubleToTableFieldForRecordWithID(undatedMorning, QStringLiteral("matchDate"), clip.pk);
    }
    state.clips = ClipFacts::readFromStore(*app.myClips());
    const QString version = app.myClipTags()->contentsForTagName(QStringLiteral("version")).value(0);
    lap("document import");

    // 4. The matches, rebuilt as the main window does for its day (or all
    // days when the clips span several).
    chooseSettings(production);
    const QVariantList listed = app.myClips()->idsForPictureClipsSoundClipsSortedByAscending(
        true, true, QString::fromLatin1(Clips::kDefaultSortKey), true);
    app.setClipIDsArray(listed);
    QString dayTitle;
    const std::optional<DayWindow> window = app.dayOf(state.clips, &dayTitle);
    app.myClipLogMatches()->rebuildMatchesForDateString(dayTitle);
    state.matches = log.expectedMatches(state.clips, window);
    lap("rebuild");
    RoadCounts counts;
    counts.clips = state.clips.size();
    counts.plannedClips = log.plannedClips.size();
    MainRoadChecks::checkStoredMatches(state, *app.myClipLogMatches(), counts);
    if (!log.plannedClips.isEmpty()) {
        EXPECT_GT(counts.matchedClips, 0) << "a log made for the clips matched none of them";
    }

    // 5. The export with every sequence kind and lower thirds on.
    const QString outputPath = FCPXMLWriter::outputPathForImportedFileInFolderVersion(
        entry, TestEnvironment::makeTempFolder(QStringLiteral("export")), version);
    FCPXMLWriter writer;
    ASSERT_TRUE(writer.writeDocumentToPathForDelegateAutoExport(outputPath, nullptr, false));
    state.label = FCPXMLWriter::documentLabelForPath(outputPath);
    lap("export");

    // 6. Valid for the document type of its version.
    ASSERT_FALSE(version.isEmpty()) << "the import kept no version";
    EXPECT_EQ(writer.fcpxmlVersionStr(), version);
    MainRoadChecks::checkValidForItsVersion(outputPath, version, entry);
    lap("validation");
    keepForALook(outputPath);

    // 7. Read back: every matched clip carries what its log says.
    QString error;
    const std::optional<ExportedDocument> document = ExportedDocument::read(outputPath, &error);
    ASSERT_TRUE(document.has_value()) << text(error);
    EXPECT_EQ(document->version, writer.fcpxmlVersionStr());
    EXPECT_TRUE(document->hasLowerThirdEffect);
    ASSERT_FALSE(document->events.isEmpty());
    const ExportedEvent& clipEvent = document->events.first();
    EXPECT_EQ(clipEvent.name, state.label + QStringLiteral("Vividodi"));
    for (const ExportedClip& element : clipEvent.clips)
        counts.clipElements += state.clipForKey(element.key) >= 0 ? 1 : 0;
    MainRoadChecks::checkClipEvent(state, *document, clipEvent, counts);
    MainRoadChecks::checkCollections(state, clipEvent);
    MainRoadChecks::checkSequenceEvents(state, *document, counts);

    // The project's own reader takes the export back: the same clips, and
    // every marker and rating of the clip event (keywords of the events this
    // program writes are left out on purpose; a document's own keywords in
    // its resources, such as those of multicam angles, stay).
    {
        ClipStore readBack = ClipStore::onDatabase(TestEnvironment::makeTempFolder(QStringLiteral("readback"))
                                                   + QStringLiteral("/clips.zud"));
        app.useClipStore(&readBack);
        const QFileInfo output(outputPath);
        const QString importable = output.dir().dirName().endsWith(QLatin1String(".fcpxmld")) ? output.absolutePath()
                                                                                                 : outputPath;
        const QStringList actions = actionsOfDocumentRead(importable);
        app.useClipStore(nullptr);
        ASSERT_TRUE(actions.contains(QStringLiteral("fcpxmlParseComplete"))) << text(actions.join(QLatin1Char(' ')));
        EXPECT_EQ(readBack.tags->contentsForTagName(QStringLiteral("version")).value(0), version);
        EXPECT_EQ(readBack.clips->count(), static_cast<qint64>(state.clips.size()));
        if (readBack.clips->count() > 0) {
            EXPECT_EQ(tagCount(*readBack.tags, QStringLiteral("marker")), document->markersWhereReadersLook);
            EXPECT_EQ(tagCount(*readBack.tags, QStringLiteral("rating")), document->ratingsWhereReadersLook);
        }
        EXPECT_EQ(tagCount(*readBack.tags, QStringLiteral("keyword")), document->keywordsInResources);
    }
    lap("read back");

    const QString line = counts.line(entry, version);
    RecordProperty("checked", text(line));
    std::cout << "[ ROAD     ] " << text(line) << "\n[ TIMING   ] " << text(timings.join(QStringLiteral(", "))) << "\n";
}

// Real exported documents, and documents made for the cases they lack.
INSTANTIATE_TEST_SUITE_P(Samples, MainRoadTest, ::testing::ValuesIn(testCases(TestEnvironment::fcpxmlDocuments())),
                         testNameFor);
INSTANTIATE_TEST_SUITE_P(Made, MainRoadTest,
                         ::testing::ValuesIn(testCases(TestEnvironment::fcpxmlDocumentsIn(TestEnvironment::fixturesFolder() + QStringLiteral("/e2e")))),
                         testNameFor);

} // namespace

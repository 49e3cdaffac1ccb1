// The road through the window, walked: the real program (the shipped entry
// point with a driver of mouse clicks and typed keys, WalkDriver) starts in
// a fresh home under a virtual display, opens a companion log through its
// button and open panel, ticks the production in the chooser, reads an
// FCPXML document through its panel, steps the matching tolerance, exports
// with every sequence kind and the titles on through the options sheet, and
// quits from its menu; a second launch must find the same data. The export
// must validate against its version's document type and, for the project's
// own logs, carry what the main road checks (take keywords, note markers,
// sequences).
//
// Documents: VIVIDODI_FCPXML_SAMPLES when set, else the project's own
// (tests/fixtures/e2e). Logs: VIVIDODI_COMPANION_LOGS when set (".cvlog"
// files and "userdata.sql" files, each with an optional "<log>.walk"
// expectations file of key=value lines: production, document, takes,
// notes, matchedClips); else a log planned for each document. Each walk
// runs light and dark; the screenshots of every step are kept in
// <build>/walk-screenshots (or VIVIDODI_WALK_SHOTS).

#include "MainRoadApp.h"
#include "MainRoadChecks.h"

#include "ClipLogMatches.h"
#include "ClipTags.h"
#include "Clips.h"
#include "FCPXMLWriter.h"
#include "TestEnvironment.h"
#include "VellActiveRecord.h"
#include "VellDAO.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

std::string text(const QString& value)
{
    return value.toStdString();
}

struct WalkCase {
    QString document;
    QString log;        // empty: a log planned for the document
    QString appearance; // "light" or "dark"
};

void PrintTo(const WalkCase& walk, std::ostream* out)
{
    *out << text(walk.appearance + QLatin1Char(' ') + walk.document + QLatin1Char(' ') + walk.log);
}

// key=value lines; "#" starts a comment.
QHash<QString, QString> readPairs(const QString& path, QChar separator)
{
    QHash<QString, QString> pairs;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return pairs;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        pairs.insert(line.section(separator, 0, 0).trimmed(), line.section(separator, 1).trimmed());
    }
    return pairs;
}

QStringList entriesIn(const QString& folder, const QStringList& patterns)
{
    QStringList found;
    if (folder.isEmpty())
        return found;
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(patterns, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        found << dir.filePath(entry);
    return found;
}

// The documents made for the road, and those of VIVIDODI_FCPXML_SAMPLES:
// a walk takes a while, so the carried samples are left to the headless road.
QStringList walkedDocuments()
{
    return TestEnvironment::fcpxmlDocumentsIn(TestEnvironment::fixturesFolder() + QStringLiteral("/e2e"))
        + TestEnvironment::ownFcpxmlDocuments();
}

QStringList companionLogs()
{
    const QString folder = qEnvironmentVariable("VIVIDODI_COMPANION_LOGS");
    QStringList logs = entriesIn(folder, {QStringLiteral("*.cvlog"), QStringLiteral("userdata.sql")});
    // A log kept in a folder of its own, as the companion app shares it.
    for (const QString& sub : entriesIn(folder, {QStringLiteral("*")})) {
        if (QFileInfo(sub).isDir() && QFileInfo::exists(sub + QStringLiteral("/userdata.sql")))
            logs << sub + QStringLiteral("/userdata.sql");
    }
    return logs;
}

std::vector<WalkCase> walkCases()
{
    std::vector<WalkCase> cases;
    const QStringList documents = walkedDocuments();
    const QStringList logs = companionLogs();
    for (const QString& appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
        if (logs.isEmpty()) {
            for (const QString& document : documents)
                cases.push_back({document, QString(), appearance});
            continue;
        }
        for (const QString& log : logs) {
            const QString named = readPairs(log + QStringLiteral(".walk"), QLatin1Char('=')).value(QStringLiteral("document"));
            QString document = documents.value(0);
            for (const QString& candidate : documents) {
                if (!named.isEmpty() && QFileInfo(candidate).fileName() == named)
                    document = candidate;
            }
            cases.push_back({document, log, appearance});
        }
    }
    if (cases.empty())
        cases.push_back({});
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<WalkCase>& info)
{
    if (info.param.document.isEmpty())
        return "NoDocuments";
    QString name = QFileInfo(info.param.document).fileName();
    if (!info.param.log.isEmpty())
        name += QStringLiteral("_") + QFileInfo(info.param.log).dir().dirName() + QFileInfo(info.param.log).fileName();
    name = QStringLiteral("%1_%2_%3").arg(info.index).arg(info.param.appearance, name);
    return name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_")).toStdString();
}

// A fresh home of the walk's own, apart from this test process's.
struct WalkHome {
    QString root;
    QList<std::pair<const char*, QString>> variables;

    QString variable(const char* name) const
    {
        for (const auto& [key, value] : variables) {
            if (qstrcmp(key, name) == 0)
                return value;
        }
        return QString();
    }
    QString dataFolder() const { return variable("XDG_DATA_HOME"); }
    QString documents() const { return variable("XDG_DOCUMENTS_DIR"); }

    static WalkHome make()
    {
        const QString root = TestEnvironment::makeTempFolder(QStringLiteral("walkhome"));
        return WalkHome{root, TestEnvironment::makeHomeBelow(root)};
    }

    // The main database as the walked program keeps it.
    QString mainDatabase() const
    {
        const QString ours = VellDAO::defaultPathForDatabase(QString::fromLatin1(VellDAO::kMainDatabaseName));
        return dataFolder() + QDir(qEnvironmentVariable("XDG_DATA_HOME")).relativeFilePath(ours).prepend(QLatin1Char('/'));
    }
};

struct WalkRun {
    int exitCode = -1;
    QString output;
    QHash<QString, QString> report;
};

QString screenshotsFolder()
{
    const QString named = qEnvironmentVariable("VIVIDODI_WALK_SHOTS");
    return named.isEmpty() ? QStringLiteral(VIVIDODI_WALK_SHOTS_DEFAULT) : named;
}

// One launch of the walked program; the walk's report is read after it ends.
WalkRun launch(const WalkHome& home, const QString& phase, const QString& prefix, const WalkCase& walk,
               const QString& production, const QString& log)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "VIVIDODI_SCREENSHOT_DIR", "SESSION_MANAGER"})
        env.remove(QString::fromLatin1(name));
    for (const auto& [name, value] : home.variables)
        env.insert(QString::fromLatin1(name), value);
    const QString report = home.root + QStringLiteral("/walk-") + phase + QStringLiteral(".txt");
    env.insert(QStringLiteral("VIVIDODI_WALK_PHASE"), phase);
    env.insert(QStringLiteral("VIVIDODI_WALK_REPORT"), report);
    env.insert(QStringLiteral("VIVIDODI_WALK_SHOTS"), screenshotsFolder());
    env.insert(QStringLiteral("VIVIDODI_WALK_PREFIX"), prefix);
    env.insert(QStringLiteral("VIVIDODI_WALK_LOG"), log);
    env.insert(QStringLiteral("VIVIDODI_WALK_PRODUCTION"), production);
    env.insert(QStringLiteral("VIVIDODI_WALK_DOCUMENT"), walk.document);
    // A planned log lies on the day its clips get when the import leaves
    // them without one.
    if (walk.log.isEmpty())
        env.insert(QStringLiteral("VIVIDODI_WALK_DAY"), MainRoadLog::dayForUndatedClips().toString(Qt::ISODate));
    env.insert(QStringLiteral("VIVIDODI_WALK_TOLERANCE"), QString::number(MainRoadLog::kTolerance));
    env.insert(QStringLiteral("VIVIDODI_WALK_LOWER_THIRDS"), QStringLiteral("2"));
    env.insert(QStringLiteral("VIVIDODI_WALK_SUBCLIPS"), QStringLiteral("1"));

    const QStringList programArguments = {QStringLiteral(VIVIDODI_WALK_PROGRAM), QStringLiteral("--appearance"),
                                          walk.appearance};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (!xvfb.isEmpty() && qEnvironmentVariable("VIVIDODI_WALK_DISPLAY") != QLatin1String("offscreen")) {
        process.setProgram(xvfb);
        process.setArguments(QStringList{QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1440x900x24")}
                             + programArguments);
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProgram(programArguments.first());
        process.setArguments(programArguments.mid(1));
    }
    process.setProcessEnvironment(env);
    process.start();
    WalkRun run;
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished(5000);
        run.output = QStringLiteral("the walk did not end in time\n");
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output += QString::fromLocal8Bit(process.readAll());
    run.report = readPairs(report, QLatin1Char('\t'));
    return run;
}

void printReport(const QString& phase, const WalkRun& run)
{
    QStringList keys = run.report.keys();
    keys.sort();
    for (const QString& key : keys)
        std::cout << "[ WALK     ] " << text(phase) << " " << text(key) << ": " << text(run.report.value(key)) << "\n";
}

// The document the export wrote, found as the writer names it.
QString exportedPath(const WalkHome& home, const QString& label, const QString& version)
{
    return FCPXMLWriter::outputPathForImportedFileInFolderVersion(
        label, QDir(home.documents()).filePath(QStringLiteral("Corvantide Vividodi")), version);
}

// The written document: valid for its version's document type, and (with
// a planned log) carrying the take keywords, note markers and sequences the
// main road checks.
void checkExport(const QString& output, const QString& version, RoadState* state, RoadCounts& counts)
{
    ASSERT_TRUE(QFileInfo::exists(output)) << "no export at " << text(output);
    MainRoadChecks::checkValidForItsVersion(output, version, QFileInfo(output).fileName());
    QString error;
    const std::optional<ExportedDocument> document = ExportedDocument::read(output, &error);
    ASSERT_TRUE(document.has_value()) << text(error);
    ASSERT_FALSE(document->events.isEmpty());
    if (state == nullptr)
        return;
    state->label = FCPXMLWriter::documentLabelForPath(output);
    EXPECT_TRUE(document->hasLowerThirdEffect);
    const ExportedEvent& clipEvent = document->events.first();
    for (const ExportedClip& element : clipEvent.clips)
        counts.clipElements += state->clipForKey(element.key) >= 0 ? 1 : 0;
    MainRoadChecks::checkClipEvent(*state, *document, clipEvent, counts);
    MainRoadChecks::checkCollections(*state, clipEvent);
    MainRoadChecks::checkSequenceEvents(*state, *document, counts);
}

class WalkTest : public ::testing::TestWithParam<WalkCase>
{
protected:
    // A log whose takes and notes fall on the document's clips, planned on a
    // scratch clip store of this process.
    std::optional<MainRoadLog> planLogFor(const QString& document, const QString& production)
    {
        const std::optional<QList<ClipFacts>> clips = app.clipsOfScratchRead(document);
        if (!clips)
            return std::nullopt;
        return MainRoadLog::planFor(*clips, production);
    }

    MainRoadApp app;
};

TEST_P(WalkTest, ThroughTheWindowAndBackOnTheNextLaunch)
{
    const WalkCase walk = GetParam();
    if (walk.document.isEmpty())
        FAIL() << "No FCPXML documents to walk with in " << text(TestEnvironment::fixturesFolder());
    const QString entry = QFileInfo(walk.document).fileName();
    SCOPED_TRACE(text(entry + QLatin1Char(' ') + walk.appearance));
    const QString prefix = QString::fromStdString(caseName({walk, 0})).section(QLatin1Char('_'), 1);

    // The log to open, and what it must bring.
    QHash<QString, QString> expected;
    std::optional<MainRoadLog> planned;
    QString logPath = walk.log;
    QString production;
    if (walk.log.isEmpty()) {
        production = QStringLiteral("Harbour Day ") + QFileInfo(entry).completeBaseName();
        planned = planLogFor(walk.document, production);
        if (!planned) {
            // Only a document without a clip in an event is refused; the
            // main road shows that, and there is nothing to walk with.
            EXPECT_TRUE(MainRoadChecks::eventClipElementsOf(walk.document).isEmpty())
                << "the reader refused " << text(entry) << ", which holds clips in an event";
            return;
        }
        logPath = TestEnvironment::makeTempFolder(QStringLiteral("log")) + QStringLiteral("/Day 1.cvlog");
        ASSERT_TRUE(planned->builder().writeTo(logPath));
    } else {
        expected = readPairs(walk.log + QStringLiteral(".walk"), QLatin1Char('='));
        production = expected.value(QStringLiteral("production"));
    }

    // First launch: the whole road.
    const WalkHome home = WalkHome::make();
    const WalkRun first = launch(home, QStringLiteral("first"), prefix, walk, production, logPath);
    printReport(QStringLiteral("first"), first);
    ASSERT_EQ(first.report.value(QStringLiteral("walk")), QStringLiteral("done"))
        << text(first.report.value(QStringLiteral("failed"))) << "\n" << text(first.output);
    EXPECT_EQ(first.exitCode, 0) << text(first.output);
    const QString logRows = first.report.value(QStringLiteral("rows.logs"));
    const QString clipRows = first.report.value(QStringLiteral("rows.clips"));
    EXPECT_GT(logRows.toInt(), 0) << "the log list stayed empty";
    EXPECT_GT(clipRows.toInt(), 0) << "the clip list stayed empty";
    if (!production.isEmpty()) {
        EXPECT_EQ(first.report.value(QStringLiteral("log.production")), production);
    }

    // What the walk left in its main database.
    const QString database = home.mainDatabase();
    ASSERT_TRUE(QFileInfo::exists(database)) << text(database);
    RoadState state;
    state.eventClipElements = MainRoadChecks::eventClipElementsOf(walk.document);
    QString version;
    {
        ClipStore walked = ClipStore::onDatabase(database);
        state.clips = ClipFacts::readFromStore(*walked.clips);
        version = walked.tags->contentsForTagName(QStringLiteral("version")).value(0);
    }
    ASSERT_FALSE(state.clips.isEmpty());
    ASSERT_FALSE(version.isEmpty()) << "the read kept no version";
    auto matches = VellActiveRecord::makeWithDatabasePath<ClipLogMatches>(database);
    RoadCounts counts;
    counts.clips = state.clips.size();
    if (planned) {
        state.log = *planned;
        state.lowerThirdSeconds = 2;
        state.matches = planned->expectedMatches(state.clips, app.dayOf(state.clips));
        counts.plannedClips = planned->plannedClips.size();
        MainRoadChecks::checkStoredMatches(state, *matches, counts);
    } else {
        for (const char* table : {"shots", "shotnotes"}) {
            const QString wanted = expected.value(QLatin1String(table) == QLatin1String("shots") ? QStringLiteral("takes")
                                                                                                 : QStringLiteral("notes"));
            if (wanted.isEmpty())
                continue;
            matches->doQueryAndFetchResultsAs(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(QLatin1String(table)),
                                              ResultSingleColumnValues);
            EXPECT_EQ(matches->myDao()->theResults().value(0).toLongLong(), wanted.toLongLong()) << table;
        }
        if (expected.contains(QStringLiteral("matchedClips"))) {
            matches->doQueryAndFetchResultsAs(QStringLiteral("SELECT COUNT(DISTINCT `clip_id`) FROM `clip_log_matches`"),
                                              ResultSingleColumnValues);
            EXPECT_EQ(matches->myDao()->theResults().value(0).toLongLong(),
                      expected.value(QStringLiteral("matchedClips")).toLongLong());
        }
    }

    // The export: valid for its version, and what the log put on the clips.
    // A log of its own must match; one from outside may match nothing, and
    // then the sheet offers no export.
    const QString label = first.report.value(QStringLiteral("label.clipsProjectLabel"));
    if (first.report.value(QStringLiteral("export")) == QLatin1String("on")) {
        const QString output = exportedPath(home, label.isEmpty() ? QStringLiteral("Clips.fcpxml") : label, version);
        checkExport(output, version, planned ? &state : nullptr, counts);
        if (planned)
            std::cout << "[ ROAD     ] " << text(counts.line(entry, version)) << "\n";
    } else {
        EXPECT_FALSE(planned.has_value()) << "the export stayed off although the log was made for the clips";
        std::cout << "[ NOTE     ] the log matched no clip of " << text(entry) << ": nothing to export\n";
    }

    // Second launch: the same production, takes and clips are there.
    const WalkRun second = launch(home, QStringLiteral("second"), prefix + QStringLiteral("-again"), walk, production, logPath);
    printReport(QStringLiteral("second"), second);
    ASSERT_EQ(second.report.value(QStringLiteral("walk")), QStringLiteral("done"))
        << text(second.report.value(QStringLiteral("failed"))) << "\n" << text(second.output);
    EXPECT_EQ(second.exitCode, 0) << text(second.output);
    EXPECT_EQ(second.report.value(QStringLiteral("rows.logs")), logRows);
    EXPECT_EQ(second.report.value(QStringLiteral("rows.clips")), clipRows);
    EXPECT_EQ(second.report.value(QStringLiteral("log.production")), first.report.value(QStringLiteral("log.production")));
    EXPECT_EQ(second.report.value(QStringLiteral("label.clipsProjectLabel")), label);
}

INSTANTIATE_TEST_SUITE_P(Walks, WalkTest, ::testing::ValuesIn(walkCases()), caseName);

} // namespace

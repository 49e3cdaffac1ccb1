/*
 * Runs one benchmark step on the application's own classes and measures it. run() sets up the
 * application object, hands a shared clock to the step's function and afterwards copies the
 * clock's readings into the outcome. The step functions keep preparation, counting and message
 * texts outside the clock, so the times cover the work itself. Steps build on stored data:
 * matching works on the clips and takes already there, and the export gives up when the clip store
 * holds no document. An outcome can be turned into JSON and back.
 */
#include "BenchSteps.h"

#include "BenchApp.h"
#include "ClipLogMatches.h"
#include "ClipTags.h"
#include "Clips.h"
#include "FCPXMLParser.h"
#include "FCPXMLWriter.h"
#include "History.h"
#include "StandardFolders.h"
#include "VellDAO.h"
#include "VividodiPrefs.h"
#include "Workspaces.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>

#include <sys/resource.h>


namespace BenchSteps {

namespace {

// The highest resident size since the process started, in kilobytes on Linux. It never falls, so a
// reading after a step exceeds the one before only if the step went past every earlier peak:
// 300000 before and after means it stayed at or below that mark.
qint64 peakRssKB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// User and system time of this process so far.
double cpuSecondsSoFar()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall time and peak memory of the step alone, from start() to stop().
class StepClock
{
public:
    void start()
    {
        // Memory and CPU readings are taken before the timer starts, and stop() reads the timer
        // first, so the wall time leaves them out.
        m_rssBeforeKB = peakRssKB();
        m_cpuBefore = cpuSecondsSoFar();
        m_timer.start();
    }
    void stop()
    {
        m_seconds = static_cast<double>(m_timer.nsecsElapsed()) / 1e9;
        m_cpuSeconds = cpuSecondsSoFar() - m_cpuBefore;
        m_rssPeakKB = peakRssKB();
    }
    // A step that returns before start() reports zeros here, as the fields begin at 0.
    void report(Outcome& outcome) const
    {
        outcome.seconds = m_seconds;
        outcome.cpuSeconds = m_cpuSeconds;
        outcome.rssBeforeKB = m_rssBeforeKB;
        outcome.rssPeakKB = m_rssPeakKB;
    }

private:
    QElapsedTimer m_timer;
    double m_seconds = 0;
    double m_cpuBefore = 0;
    double m_cpuSeconds = 0;
    qint64 m_rssBeforeKB = 0;
    qint64 m_rssPeakKB = 0;
};

// Remembers the actions the reader queues for the main window.
class ActionRecorder : public ActionsDelegate
{
public:
    // Only the name is kept, in order of arrival. readDocument polls this list to learn that the
    // import has ended.
    void doActionNamedWithObject(const QString& actionName, const QVariant& object) override
    {
        Q_UNUSED(object);
        names.append(actionName);
    }
    QStringList names;
};

qint64 countOf(VellActiveRecord& record, const QString& sql)
{
    return record.countForQuery(sql);
}

// The production with the most takes in the main database.
QString busiestProduction(History& history)
{
    // The inner join drops productions without takes, and equal counts are settled by name, so the
    // choice is repeatable. With no takes at all the answer is an empty text.
    history.doQueryAndFetchResultsAs(
        QStringLiteral("SELECT p.`production` FROM `projects` p JOIN `shots` s ON s.`project_id` = p.`pk` "
                       "GROUP BY p.`pk` ORDER BY COUNT(s.`pk`) DESC, p.`production` LIMIT 1"),
        ResultSingleColumnValues);
    const QVariantList names = history.myDao()->theResults();
    return names.isEmpty() ? QString() : names.first().toString();
}

Outcome importLog(const Inputs& inputs, StepClock& clock)
{
    Outcome outcome;
    if (!QFileInfo::exists(inputs.logPath)) {
        outcome.message = QStringLiteral("no companion log at %1").arg(inputs.logPath);
        return outcome;
    }
    auto workspaces = VellActiveRecord::make<Workspaces>();
    clock.start();
    const ProjectImportCounts counts = workspaces->importProjectsFromDatabaseAtPath({}, inputs.logPath);
    clock.stop();
    // An import that adds nothing counts as a failed step even when it reports no failure; the
    // message below tells the two cases apart.
    outcome.ok = !counts.addedNothing();
    outcome.figures = {{QStringLiteral("projects"), counts.project_count},
                       {QStringLiteral("takes"), counts.shot_count},
                       {QStringLiteral("notes"), counts.notes_count}};
    outcome.summary = QStringLiteral("projects %1, takes %2, notes %3")
                          .arg(counts.project_count)
                          .arg(counts.shot_count)
                          .arg(counts.notes_count);
    if (!outcome.ok)
        outcome.message = counts.failed() ? counts.failure : QStringLiteral("the import added nothing");
    return outcome;
}

Outcome readDocument(BenchApp& app, const Inputs& inputs, StepClock& clock)
{
    Outcome outcome;
    // Declared outside the block below, because actions can still arrive after the reader is gone.
    ActionRecorder recorder;
    QList<qint64> undated;
    clock.start();
    {
        // The block ends the reader's life before the wait, so its destruction is part of the
        // measured time. The undated ids are fetched while it still exists.
        FCPXMLParser reader;
        reader.parseDocumentAtPathForDelegateDidAutoImport(inputs.documentPath, &recorder, false);
        undated = reader.undatedClipIDs();
    }
    // The end of the import reaches the main window through the event queue.
    const QDeadlineTimer deadline(60000);
    // Without this loop queued actions would not be delivered. It ends on either name or after 60
    // s; on a timeout without the completing action the step fails, and its message lists the
    // names that did arrive. processEvents returns once the queue is empty, so the wait itself
    // uses CPU time.
    while (!recorder.names.contains(QStringLiteral("fcpxmlParseComplete"))
           && !recorder.names.contains(QStringLiteral("fcpxmlParseError")) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    clock.stop();

    outcome.ok = recorder.names.contains(QStringLiteral("fcpxmlParseComplete"));
    const qint64 clips = static_cast<qint64>(app.myClips()->count());
    const qint64 rows = static_cast<qint64>(app.myClipTags()->count());
    outcome.figures = {{QStringLiteral("clips"), clips},
                       {QStringLiteral("undated"), static_cast<qint64>(undated.size())},
                       {QStringLiteral("elementRows"), rows}};
    outcome.summary = QStringLiteral("clips %1 (undated %2), element rows %3").arg(clips).arg(undated.size()).arg(rows);
    if (!outcome.ok)
        outcome.message = QStringLiteral("the reader answered %1").arg(recorder.names.join(QStringLiteral(", ")));
    return outcome;
}

Outcome rebuildMatches(BenchApp& app, const Inputs& inputs, StepClock& clock)
{
    Outcome outcome;
    // A name given in the inputs wins; otherwise the production with the most takes is used.
    const QString project = inputs.projectName.isEmpty() ? busiestProduction(*app.myHistory()) : inputs.projectName;
    app.prefs()->setCurrentProjectNameStr(project);
    // The clip list as the main window keeps it: picture and sound clips in its sort order.
    VividodiPrefs& prefs = *app.prefs();
    // Filled before the clock starts, so querying and sorting the clips is not measured.
    app.setClipIDsArray(app.myClips()->idsForPictureClipsSoundClipsSortedByAscending(
        true, true, prefs.clipsSortKey(), prefs.booleanForKey(QStringLiteral("clipsSortAscending"))));

    clock.start();
    app.myClipLogMatches()->rebuildMatchesForDateString(QString());
    clock.stop();

    ClipLogMatches& matches = *app.myClipLogMatches();
    const qint64 takeMatches = countOf(matches, QStringLiteral("SELECT COUNT(*) FROM `clip_log_matches` WHERE `shot_id` > 0"));
    const qint64 noteMatches = countOf(matches, QStringLiteral("SELECT COUNT(*) FROM `clip_log_matches` WHERE `note_id` > 0"));
    // Finding no matches is not a failure here; only the figures show it.
    outcome.ok = true;
    // The last figure counts clips, not rows: a clip with one take match and three note matches
    // adds 1 to it.
    outcome.figures = {{QStringLiteral("clips"), static_cast<qint64>(app.clipIDsArray().size())},
                       {QStringLiteral("takeMatches"), takeMatches},
                       {QStringLiteral("noteMatches"), noteMatches},
                       {QStringLiteral("matchedClips"), countOf(matches, QStringLiteral("SELECT COUNT(DISTINCT `clip_id`) FROM `clip_log_matches`"))}};
    outcome.summary = QStringLiteral("\"%1\": take matches %2, note matches %3").arg(project).arg(takeMatches).arg(noteMatches);
    return outcome;
}

Outcome exportDocument(BenchApp& app, const Inputs& inputs, StepClock& clock)
{
    Outcome outcome;
    // The version tag serves twice: its absence shows that no document was read, and its first
    // value goes into the choice of the output path.
    const QStringList versions = app.myClipTags()->contentsForTagName(QStringLiteral("version"));
    if (versions.isEmpty()) {
        outcome.message = QStringLiteral("the clip store holds no document");
        return outcome;
    }
    const QString folder = QDir(StandardFolders::documents()).filePath(QStringLiteral("Corvantide Vividodi"));
    QDir().mkpath(folder);
    // A bundle path may end in a slash, for which fileName() would be empty; cleanPath removes it
    // first.
    const QString imported = QFileInfo(QDir::cleanPath(inputs.documentPath)).fileName();
    const QString path = FCPXMLWriter::outputPathForImportedFileInFolderVersion(imported, folder, versions.first());

    FCPXMLWriter writer;
    clock.start();
    outcome.ok = writer.writeDocumentToPathForDelegateAutoExport(path, nullptr, false);
    clock.stop();

    const qint64 bytes = QFileInfo(path).size();
    outcome.figures = {{QStringLiteral("path"), path},
                       {QStringLiteral("bytes"), bytes},
                       {QStringLiteral("shots"), writer.exportedShotsCount()},
                       {QStringLiteral("vividodi"), writer.exportedVividodiCount()},
                       {QStringLiteral("sequences"), writer.exportedSequencesCount()}};
    // Whole kilobytes, rounded down: 2047 bytes show as 1 KB. The figures keep the exact number.
    outcome.summary = QStringLiteral("%1 KB, clips with takes %2, with notes %3, sequences %4")
                          .arg(bytes / 1024)
                          .arg(writer.exportedShotsCount())
                          .arg(writer.exportedVividodiCount())
                          .arg(writer.exportedSequencesCount());
    if (!outcome.ok)
        outcome.message = QStringLiteral("the writer did not write %1").arg(path);
    return outcome;
}

} // namespace

namespace {

struct StepNames {
    Step step;
    const char* name;
    const char* title;
};

// Both directions of the name lookup read this table, so a new step needs a row here as well as a
// case in run().
constexpr StepNames kStepNames[] = {
    {Step::Import, "import", "log import"},
    {Step::Read, "read", "FCPXML read"},
    {Step::Match, "match", "match rebuild"},
    {Step::Export, "export", "FCPXML export"},
};

const StepNames& namesOf(Step step)
{
    for (const StepNames& names : kStepNames) {
        if (names.step == step)
            return names;
    }
    // Reached only for a step without a row, which would then go by the names of the import.
    return kStepNames[0];
}

} // namespace

QString nameOf(Step step)
{
    return QString::fromLatin1(namesOf(step).name);
}

QString titleOf(Step step)
{
    return QString::fromLatin1(namesOf(step).title);
}

// The comparison is exact and case-sensitive: "export" gives Step::Export, while "Export" or a
// title gives no step.
std::optional<Step> stepNamed(const QString& name)
{
    for (const StepNames& names : kStepNames) {
        if (name == QLatin1String(names.name))
            return names.step;
    }
    return std::nullopt;
}

QJsonObject Outcome::toJson() const
{
    return {{QStringLiteral("ok"), ok},
            {QStringLiteral("seconds"), seconds},
            {QStringLiteral("cpuSeconds"), cpuSeconds},
            {QStringLiteral("rssBeforeKB"), rssBeforeKB},
            {QStringLiteral("rssPeakKB"), rssPeakKB},
            {QStringLiteral("figures"), QJsonObject::fromVariantMap(figures)},
            {QStringLiteral("summary"), summary},
            {QStringLiteral("message"), message}};
}

// The keys must stay the same as in toJson(). A missing key raises no error but reads as false, 0
// or empty, so an empty object becomes an outcome that is not ok.
Outcome Outcome::fromJson(const QJsonObject& json)
{
    Outcome outcome;
    outcome.ok = json.value(QStringLiteral("ok")).toBool();
    outcome.seconds = json.value(QStringLiteral("seconds")).toDouble();
    outcome.cpuSeconds = json.value(QStringLiteral("cpuSeconds")).toDouble();
    outcome.rssBeforeKB = json.value(QStringLiteral("rssBeforeKB")).toInteger();
    outcome.rssPeakKB = json.value(QStringLiteral("rssPeakKB")).toInteger();
    outcome.figures = json.value(QStringLiteral("figures")).toObject().toVariantMap();
    outcome.summary = json.value(QStringLiteral("summary")).toString();
    outcome.message = json.value(QStringLiteral("message")).toString();
    return outcome;
}

Outcome run(Step step, const Inputs& inputs)
{
    BenchApp app;
    // Loading happens before the step's clock starts, so it is left out of the times but is
    // already part of the memory reading before the step.
    app.loadActiveRecords();

    StepClock clock;
    Outcome outcome;
    switch (step) {
    case Step::Import:
        outcome = importLog(inputs, clock);
        break;
    case Step::Read:
        outcome = readDocument(app, inputs, clock);
        break;
    case Step::Match:
        outcome = rebuildMatches(app, inputs, clock);
        break;
    case Step::Export:
        outcome = exportDocument(app, inputs, clock);
        break;
    }
    // This must follow the switch, since each case replaces the whole outcome and would wipe out
    // readings stored earlier.
    clock.report(outcome);
    return outcome;
}

} // namespace BenchSteps

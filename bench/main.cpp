// The main-road benchmark: for generated inputs of several sizes, or for an
// editor's own FCPXML document and companion log, the wall time and peak
// memory of the log import, the FCPXML read, the match rebuild and the
// export, each in a process of its own, with xmllint reading the same
// document as a reference. Everything runs under a temporary home folder.

#include "BenchCompanionLog.h"
#include "BenchDocument.h"
#include "BenchHome.h"
#include "BenchPlan.h"
#include "BenchSteps.h"
#include "ChildProcess.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

using BenchSteps::Outcome;
using BenchSteps::Step;

// In the order of the road, which other code relies on: --until keeps the front of this list, and
// the whole-road row is printed only when as many steps ran as the list holds.
const QList<Step> kSteps = {Step::Import, Step::Read, Step::Match, Step::Export};
const QList<int> kDefaultSizes = {1000, 2000, 5000, 10000};

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// ---- The table -------------------------------------------------------------------

QString megabytes(qint64 kilobytes)
{
    return QString::number(static_cast<double>(kilobytes) / 1024.0, 'f', 1);
}

QString column(const QString& text, int width)
{
    return text.rightJustified(width);
}

void printHeader()
{
    out() << column(QStringLiteral("clips"), 6) << column(QStringLiteral("takes"), 7) << column(QStringLiteral("notes"), 7)
          << QStringLiteral("  ") << QStringLiteral("step").leftJustified(16) << column(QStringLiteral("wall s"), 9)
          << column(QStringLiteral("cpu s"), 8) << column(QStringLiteral("us/clip"), 9) << column(QStringLiteral("x lint"), 8)
          << column(QStringLiteral("peak MB"), 9) << column(QStringLiteral("+MB"), 7) << QStringLiteral("  result")
          << Qt::endl;
    // The sum repeats the column widths of the header, 88 characters in all. printRow uses the
    // same widths, so a change to a column has to be made in all three places.
    out() << QString(6 + 7 + 7 + 2 + 16 + 9 + 8 + 9 + 8 + 9 + 7, QLatin1Char('-')) << QStringLiteral("  ------") << Qt::endl;
}

// Texts and not numbers, so that a label can be blank: printRow clears it after the first row, and
// a run on given inputs shows "own" with empty takes and notes.
struct RunLabel {
    QString clips;
    QString takes;
    QString notes;
};

// One line of the table: a step, the whole road or the reference.
struct TableRow {
    // Rows are built by position in braces, so a new or moved field changes what those lists mean.
    // The dashes stand where a row has no value, such as the growth of the whole road.
    QString step;
    double seconds = 0;
    double cpuSeconds = 0;
    QString peakMB = QStringLiteral("-");
    QString growthMB = QStringLiteral("-");
    QString result;
};

// The wall time as a multiple of the reference's, read from the same run.
QString ratioText(double seconds, double referenceSeconds)
{
    // The reference is 0 when no document was given or xmllint could not be started; the dash then
    // avoids a division by zero. A step of 3 s against a reference of 0.4 s shows 7.50.
    return referenceSeconds > 0 ? QString::number(seconds / referenceSeconds, 'f', 2) : QStringLiteral("-");
}

void printRow(RunLabel& label, const TableRow& row, qint64 clipCount, double referenceSeconds)
{
    // Microseconds per clip, which can be compared between sizes: 2.5 s for 1000 clips gives 2500,
    // and a figure that climbs with the size shows a step growing faster than its input. The count
    // is 0 for a given document that was not read, hence the dash.
    const QString perClip = clipCount > 0
        ? QString::number(row.seconds * 1e6 / static_cast<double>(clipCount), 'f', 0)
        : QStringLiteral("-");
    out() << column(label.clips, 6) << column(label.takes, 7) << column(label.notes, 7) << QStringLiteral("  ")
          << row.step.leftJustified(16) << column(QString::number(row.seconds, 'f', 3), 9)
          << column(QString::number(row.cpuSeconds, 'f', 3), 8) << column(perClip, 9)
          << column(ratioText(row.seconds, referenceSeconds), 8) << column(row.peakMB, 9) << column(row.growthMB, 7)
          << QStringLiteral("  ") << row.result << Qt::endl;
    // The size columns show on the first row of a run only.
    label = RunLabel();
}

// ---- One run -------------------------------------------------------------------------

struct RunInputs {
    BenchSteps::Inputs inputs;
    RunLabel label;
    // Set for generated inputs: what the road must produce from them.
    std::optional<int> generatedClips;
    // Set together with generatedClips: checkGenerated tests only that one before it reads the
    // counts here.
    std::optional<BenchCompanionLog::Counts> generatedLog;
};

// What the generated inputs must give; empty when the outcome is as expected.
QString checkGenerated(Step step, const Outcome& outcome, const RunInputs& run)
{
    // Given inputs have no known right answer, so their figures are not checked and only a failed
    // step counts against them.
    if (!run.generatedClips)
        return QString();
    const qint64 clips = *run.generatedClips;
    // A figure that the step did not report reads as 0.
    const auto figure = [&outcome](const char* name) { return outcome.figures.value(QLatin1String(name)).toLongLong(); };
    switch (step) {
    case Step::Import:
        if (figure("takes") != run.generatedLog->takes || figure("notes") != run.generatedLog->notes)
            return QStringLiteral("expected %1 takes and %2 notes").arg(run.generatedLog->takes).arg(run.generatedLog->notes);
        break;
    case Step::Read:
        if (figure("clips") != clips || figure("undated") != 0)
            return QStringLiteral("expected %1 dated clips").arg(clips);
        break;
    case Step::Match:
        // Every clip finds the take lined up with it and none of the takes in the gaps.
        if (figure("takeMatches") != clips || figure("matchedClips") != clips)
            return QStringLiteral("expected every one of the %1 clips to match its take").arg(clips);
        break;
    // No figures are expected of the export; runRoad still counts it as failed when its outcome is
    // not ok.
    case Step::Export:
        break;
    }
    return QString();
}

// xmllint reading the document, the reference of the run's ratios; with a
// folder of DTDs, generated documents are also validated (untimed).
TableRow lintDocument(const RunInputs& run, const QString& runFolder, const QString& dtdFolder, bool* valid)
{
    // The document may be a bundle, while xmllint has to be given the XML file itself.
    const QString xmlFile = BenchDocument::xmlFileOfItem(run.inputs.documentPath);
    const QString lintLog = QDir(runFolder).filePath(QStringLiteral("xmllint.log"));
    const ChildRun lint = runChildProcess(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xmlFile}, lintLog);
    TableRow row{QStringLiteral("xmllint --noout"), lint.seconds, lint.cpuSeconds, megabytes(lint.peakRssKB),
                 QStringLiteral("-"),
                 lint.exitCode == 0 ? QStringLiteral("well-formed")
                                    : QStringLiteral("exit %1, see %2").arg(lint.exitCode).arg(lintLog)};
    *valid = true;
    // The check against the DTD is a second xmllint process, so its time stays out of the row and
    // out of the ratios. It appends to the same log, and its exit code alone decides valid.
    if (!dtdFolder.isEmpty() && run.generatedClips) {
        const QString dtd = QDir(dtdFolder).filePath(
            QStringLiteral("Final_Cut_Pro_XML_DTD_version_%1.dtd").arg(QLatin1String(BenchDocument::kVersion)));
        const ChildRun validation = runChildProcess(
            QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--dtdvalid"), dtd, xmlFile}, lintLog);
        *valid = validation.exitCode == 0;
        row.result += *valid ? QStringLiteral(", valid against its DTD")
                             : QStringLiteral(", NOT VALID against its DTD (see %1)").arg(lintLog);
    }
    return row;
}

// Runs the reference and the road's steps on the inputs and prints a row for
// each step, the whole road and the reference; answers whether all went as
// expected.
bool runRoad(RunInputs& run, const QList<Step>& steps, const QString& runFolder, const QString& dtdFolder)
{
    // Shared by the steps of this run: runChildProcess appends, so the messages of one step follow
    // those of the step before.
    const QString logFile = QDir(runFolder).filePath(QStringLiteral("steps.log"));
    // Stays 0 for a given document until the read step reports how many clips it found.
    qint64 clipCount = run.generatedClips.value_or(0);
    bool allWell = true;

    // The reference runs first, so that every step's row can show its ratio.
    std::optional<TableRow> lintRow;
    if (!run.inputs.documentPath.isEmpty()) {
        bool valid = true;
        lintRow = lintDocument(run, runFolder, dtdFolder, &valid);
        allWell = valid;
    }
    const double reference = lintRow ? lintRow->seconds : 0;

    TableRow road;
    road.step = QStringLiteral("whole road");
    qint64 roadPeakKB = 0;
    int stepsRun = 0;
    QList<TableRow> stepRows;
    for (const Step step : steps) {
        const bool needsDocument = step != Step::Import;
        // The import needs the log and the other steps need the document. With a log alone, only
        // the import runs; with a document alone, the import is skipped and the match still runs.
        // A skipped step gets a row but does not count as a failure.
        if ((needsDocument && run.inputs.documentPath.isEmpty()) || (step == Step::Import && run.inputs.logPath.isEmpty())) {
            stepRows << TableRow{BenchSteps::titleOf(step), 0, 0, QStringLiteral("-"), QStringLiteral("-"),
                                 QStringLiteral("skipped: no input")};
            continue;
        }
        const QString resultPath = QDir(runFolder).filePath(BenchSteps::nameOf(step) + QStringLiteral(".json"));
        QStringList arguments = {QStringLiteral("--step"), BenchSteps::nameOf(step), QStringLiteral("--result"), resultPath};
        if (!run.inputs.logPath.isEmpty())
            arguments << QStringLiteral("--log") << run.inputs.logPath;
        if (!run.inputs.documentPath.isEmpty())
            arguments << QStringLiteral("--fcpxml") << run.inputs.documentPath;
        if (!run.inputs.projectName.isEmpty())
            arguments << QStringLiteral("--production") << run.inputs.projectName;
        // Starts this same executable again with --step. The child inherits the environment, and
        // with it the home folder set for this run, so each step finds in the database what the
        // earlier ones stored.
        const ChildRun child = runChildProcess(QCoreApplication::applicationFilePath(), arguments, logFile);

        QFile resultFile(resultPath);
        const bool readable = resultFile.open(QIODevice::ReadOnly);
        // Without a readable file, fromJson gets an empty object. The outcome is then not relied
        // on, as the first test below already reports the step as failed.
        const Outcome outcome = Outcome::fromJson(QJsonDocument::fromJson(readable ? resultFile.readAll() : QByteArray()).object());
        if (step == Step::Read && outcome.ok && !run.generatedClips)
            clipCount = outcome.figures.value(QStringLiteral("clips")).toLongLong();

        QString result = outcome.summary;
        // Three kinds of failure, tested from the outside in: the process ended badly or left no
        // result, the step itself reported an error, or it succeeded with figures other than those
        // the generated inputs must give. An exit code of -1 means that the child did not start or
        // did not end normally. The later steps run even after a failure.
        if (child.exitCode != 0 || !readable) {
            result = QStringLiteral("FAILED (exit %1, see %2) %3").arg(child.exitCode).arg(logFile, outcome.message);
            allWell = false;
        } else if (!outcome.ok) {
            result = QStringLiteral("FAILED: %1").arg(outcome.message);
            allWell = false;
        } else if (const QString wrong = checkGenerated(step, outcome, run); !wrong.isEmpty()) {
            result += QStringLiteral("  WRONG: ") + wrong;
            allWell = false;
        }
        // The times are the step's own and not those of the child process, so starting the program
        // is left out. Growth is the rise of the peak during the step: 40960 KB before and 102400
        // KB after show as 100.0 and 60.0.
        stepRows << TableRow{BenchSteps::titleOf(step), outcome.seconds, outcome.cpuSeconds,
                             megabytes(outcome.rssPeakKB), megabytes(outcome.rssPeakKB - outcome.rssBeforeKB), result};
        // Times add up, but the peak is the largest single one, because the processes run one
        // after the other and never hold their memory together.
        road.seconds += outcome.seconds;
        road.cpuSeconds += outcome.cpuSeconds;
        roadPeakKB = std::max(roadPeakKB, outcome.rssPeakKB);
        ++stepsRun;
    }
    // The clip count is known once the read has run, so the rows follow.
    for (const TableRow& row : stepRows)
        printRow(run.label, row, clipCount, reference);
    // A sum over fewer steps would not be the whole road: with --until match three steps run and
    // this row is left out.
    if (stepsRun == kSteps.size()) {
        road.peakMB = megabytes(roadPeakKB);
        road.result = QStringLiteral("the steps above one after the other; peak of the largest");
        printRow(run.label, road, clipCount, reference);
    }
    // The reference is measured against itself here, so its ratio reads 1.00.
    if (lintRow)
        printRow(run.label, *lintRow, clipCount, reference);
    return allWell;
}

// Generates the document and the log of one size in the run's folder.
std::optional<RunInputs> generatedInputs(int clipCount, const QString& runFolder, BenchDocument::MediaSignatures signatures)
{
    const QString inputFolder = QDir(runFolder).filePath(QStringLiteral("input"));
    QDir().mkpath(inputFolder);
    // The document and the log are written from this one plan, which is what lets checkGenerated
    // expect a take for every clip.
    const BenchPlan plan(clipCount);
    RunInputs run;
    run.inputs.documentPath = BenchDocument::writeBundle(plan, inputFolder, QStringLiteral("Harbour Lights"), signatures);
    run.inputs.logPath = QDir(inputFolder).filePath(QStringLiteral("Harbour Lights.cvlog"));
    run.inputs.projectName = BenchPlan::productionName();
    BenchCompanionLog::Counts counts;
    QString error;
    if (run.inputs.documentPath.isEmpty() || !BenchCompanionLog::write(plan, run.inputs.logPath, &counts, &error)) {
        out() << "cannot write the inputs for " << clipCount << " clips: " << error << Qt::endl;
        return std::nullopt;
    }
    // From here on the run counts as generated: the figures are checked, the document may be
    // validated, and the clip count is known before the read.
    run.generatedClips = clipCount;
    run.generatedLog = counts;
    run.label = {QString::number(clipCount), QString::number(counts.takes), QString::number(counts.notes)};
    return run;
}

// ---- Options --------------------------------------------------------------------------

std::optional<QList<int>> sizesFrom(const QString& text)
{
    // Empty parts and spaces around a number are let pass, so "1000, 2000," gives two sizes. One
    // bad part, such as "10x" or "0", rejects the whole text, and so does a text without numbers.
    QList<int> sizes;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        if (!ok || size < 1)
            return std::nullopt;
        sizes << size;
    }
    return sizes.isEmpty() ? std::nullopt : std::optional(sizes);
}

// The child's side of runRoad. Exit code 2 means an unknown step and 3 a result file that cannot
// be opened. A step that fails still ends with 0, since its error travels in the JSON, where the
// parent finds it as ok and message.
int runStepProcess(const QCommandLineParser& options)
{
    const std::optional<Step> step = BenchSteps::stepNamed(options.value(QStringLiteral("step")));
    if (!step)
        return 2;
    const BenchSteps::Inputs inputs{options.value(QStringLiteral("log")), options.value(QStringLiteral("fcpxml")),
                                    options.value(QStringLiteral("production"))};
    const Outcome outcome = BenchSteps::run(*step, inputs);
    QFile result(options.value(QStringLiteral("result")));
    if (!result.open(QIODevice::WriteOnly))
        return 3;
    result.write(QJsonDocument(outcome.toJson()).toJson(QJsonDocument::Compact));
    return 0;
}

// Returns 0 when all went as expected, 1 when a step, a check or the setup of a run failed, and 2
// when an option or a path is wrong.
int runBenchmark(const QCommandLineParser& options, const QString& root)
{
    const QString ownDocument = options.value(QStringLiteral("fcpxml"));
    const QString ownLog = options.value(QStringLiteral("log"));
    const QString dtdFolder = options.value(QStringLiteral("validate"));
    for (const QString& path : {ownDocument, ownLog}) {
        if (!path.isEmpty() && !QFileInfo::exists(path)) {
            out() << "no such file: " << path << Qt::endl;
            return 2;
        }
    }

    // Each step works on what the ones before it stored, so the road is cut
    // only at its end.
    QList<Step> steps = kSteps;
    if (options.isSet(QStringLiteral("until"))) {
        const std::optional<Step> last = BenchSteps::stepNamed(options.value(QStringLiteral("until")));
        if (!last) {
            out() << "--until takes one of import, read, match, export" << Qt::endl;
            return 2;
        }
        // mid takes a length, hence the + 1: match has index 2, so three steps are kept.
        steps = kSteps.mid(0, kSteps.indexOf(*last) + 1);
    }

    bool allWell = true;
    // One given input is enough to choose this branch, and --sizes and --validate then have no
    // effect.
    if (!ownDocument.isEmpty() || !ownLog.isEmpty()) {
        out() << "Main road on the given inputs" << Qt::endl;
        printHeader();
        RunInputs run;
        // An empty path has to stay empty, because runRoad takes that as the sign of a missing
        // input.
        run.inputs = {ownLog.isEmpty() ? QString() : QFileInfo(ownLog).absoluteFilePath(),
                      ownDocument.isEmpty() ? QString() : QFileInfo(ownDocument).absoluteFilePath(),
                      options.value(QStringLiteral("production"))};
        run.label = {QStringLiteral("own"), QString(), QString()};
        const QString runFolder = QDir(root).filePath(QStringLiteral("own"));
        allWell = BenchHome::useHomeUnder(runFolder) && runRoad(run, steps, runFolder, QString());
    } else {
        const std::optional<QList<int>> sizes = options.isSet(QStringLiteral("sizes"))
            ? sizesFrom(options.value(QStringLiteral("sizes")))
            : std::optional(kDefaultSizes);
        if (!sizes) {
            out() << "--sizes takes clip counts separated by commas, such as 1000,2000" << Qt::endl;
            return 2;
        }
        const auto signatures = options.isSet(QStringLiteral("unsigned-media")) ? BenchDocument::MediaSignatures::Unsigned
                                                                                : BenchDocument::MediaSignatures::Signed;
        out() << "Main road on generated inputs: FCPXML " << BenchDocument::kVersion << " bundle"
              << (signatures == BenchDocument::MediaSignatures::Unsigned ? " with unsigned media representations" : "")
              << ", one event a day of " << BenchPlan::kClipsPerDay
              << " clips, days alternately at 25 fps and 29.97 DF; a companion log with two takes a clip, "
                 "a text note a take and timed list notes"
              << Qt::endl;
        printHeader();
        for (const int size : *sizes) {
            // Each size has a home folder of its own and so starts with a database that holds
            // nothing of the sizes before it.
            const QString runFolder = QDir(root).filePath(QStringLiteral("clips-%1").arg(size));
            if (!BenchHome::useHomeUnder(runFolder))
                return 1;
            std::optional<RunInputs> run = generatedInputs(size, runFolder, signatures);
            // runRoad stands before allWell so that a failure at one size does not keep the later
            // ones from running; the other way round, && would skip them. If the inputs could not
            // be written, the road is skipped and the size counts as failed.
            allWell = run && runRoad(*run, steps, runFolder, dtdFolder) && allWell;
        }
    }
    if (options.isSet(QStringLiteral("keep")))
        out() << "Working folders kept in " << root << Qt::endl;
    return allWell ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Nothing of the benchmark may touch the real home folder, so the
    // temporary one is in place before Qt looks at the environment.
    bool isStep = false;
    // The parser needs the application object, which must not exist yet, so the raw arguments are
    // searched. Only a separate "--step" matches, which is how runRoad passes it.
    for (int i = 1; i < argc; ++i)
        isStep = isStep || QByteArray(argv[i]) == "--step";
    std::unique_ptr<QTemporaryDir> root;
    // A step process makes no home folder, as it has to work in the one its parent set in the
    // environment. root stays null there.
    if (!isStep) {
        root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vividodi-bench-XXXXXX"));
        if (!root->isValid() || !BenchHome::useHomeUnder(root->path())) {
            std::fputs("cannot make a temporary home folder\n", stderr);
            return 1;
        }
    }

    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral(
        "Times the main road of an editor (companion log import, FCPXML read, match rebuild, FCPXML export) "
        "on generated inputs of several sizes, or on a document and a log of one's own."));
    options.addHelpOption();
    options.addOption({QStringLiteral("sizes"), QStringLiteral("Clip counts of the generated inputs (default 1000,2000,5000,10000)."),
                       QStringLiteral("n,n,...")});
    options.addOption({QStringLiteral("fcpxml"), QStringLiteral("An FCPXML document (.fcpxml file or .fcpxmld bundle) of one's own."),
                       QStringLiteral("path")});
    options.addOption({QStringLiteral("log"), QStringLiteral("A companion log (.cvlog or userdata.sql) of one's own."),
                       QStringLiteral("path")});
    options.addOption({QStringLiteral("production"),
                       QStringLiteral("The production to match (default: the one with the most takes)."),
                       QStringLiteral("name")});
    options.addOption({QStringLiteral("validate"),
                       QStringLiteral("Check the generated documents against the DTDs in this folder."),
                       QStringLiteral("folder")});
    options.addOption({QStringLiteral("unsigned-media"),
                       QStringLiteral("Generated media representations carry no signature, so each asset's is found by "
                                      "its place in the document.")});
    options.addOption({QStringLiteral("until"),
                       QStringLiteral("Run the road only up to this step (import, read, match or export)."),
                       QStringLiteral("step")});
    options.addOption({QStringLiteral("keep"), QStringLiteral("Keep the working folders for a look afterwards.")});
    QCommandLineOption stepOption(QStringLiteral("step"), QStringLiteral("Run one step (internal)."), QStringLiteral("name"));
    stepOption.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption resultOption(QStringLiteral("result"), QStringLiteral("Result file of a step (internal)."),
                                    QStringLiteral("path"));
    resultOption.setFlags(QCommandLineOption::HiddenFromHelp);
    options.addOption(stepOption);
    options.addOption(resultOption);
    options.process(app);

    // This has to come before root is used below, since root is null in a step process.
    if (isStep)
        return runStepProcess(options);
    // Without this the folder and all the generated inputs, databases and logs in it are deleted
    // when root is destroyed at the end of main. That includes the log files named in FAILED rows,
    // so --keep is needed to read them.
    if (options.isSet(QStringLiteral("keep")))
        root->setAutoRemove(false);
    return runBenchmark(options, root->path());
}

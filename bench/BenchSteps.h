#pragma once

// The four steps of an editor's main road, each run by a process of its own
// on the main database of the run's home folder, so that its peak memory is
// its own: the import of a companion log's productions, the reading of an
// FCPXML document into the clip store, the rebuild of the clip-to-log
// matches over all days, and the export of FCPXML. Only the step itself is
// timed; making the record objects is not.

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace BenchSteps {

enum class Step { Import, Read, Match, Export };

QString nameOf(Step step);
QString titleOf(Step step);
std::optional<Step> stepNamed(const QString& name);

struct Inputs {
    QString logPath;      // the companion log
    QString documentPath; // an ".fcpxml" file or an ".fcpxmld" bundle
    QString projectName;  // the production to match; empty: the one with the most takes
};

struct Outcome {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;  // the process's processor time during the step
    qint64 rssBeforeKB = 0; // the process's peak before the step
    qint64 rssPeakKB = 0;   // and after it
    QVariantMap figures;    // what the step produced, by name
    QString summary;        // the same as a line of text
    QString message;        // why it failed

    QJsonObject toJson() const;
    static Outcome fromJson(const QJsonObject& json);
};

// Runs one step in this process; needs an application object and a home
// folder of its own.
Outcome run(Step step, const Inputs& inputs);

} // namespace BenchSteps

#pragma once

// Writes the benchmark's companion log: the companion app's tables
// `projects`, `shots` and `shotnotes` (their CREATE statements read from the
// application's default database) holding one production with
//   - a take of camera A lined up with every clip of the plan, with a text
//     note, and a take in the gap after it whose media the document lacks;
//   - per day a take of the note carrier "Vividodi" with the timed list
//     notes: a person on every clip, a location over every ten clips and a
//     marker in every fifth clip.
// Start and end moments are the local midnight of the day plus the timecode
// read at the take's rate, as the application computes them after an import.

#include <QString>

class BenchPlan;

namespace BenchCompanionLog {

struct Counts {
    qint64 takes = 0;
    qint64 notes = 0;
    qint64 timedNotes = 0; // of them, the list notes the matching reads
};

// Makes a new file at the path (an existing one is an error). Answers false
// with a message when the file could not be written.
bool write(const BenchPlan& plan, const QString& path, Counts* counts, QString* error);

} // namespace BenchCompanionLog

#pragma once

// Runs a program as a child process with an argument list (never through a
// shell) and reports what the system measured of it: its exit status, its
// wall time and its peak resident memory.

#include <QString>
#include <QStringList>

struct ChildRun {
    bool started = false;
    int exitCode = -1; // -1 when it did not end normally
    double seconds = 0;
    double cpuSeconds = 0; // user and system time
    qint64 peakRssKB = 0;
};

// The child's output and messages go to the file at outputPath (appended).
ChildRun runChildProcess(const QString& program, const QStringList& arguments, const QString& outputPath);

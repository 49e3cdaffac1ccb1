#pragma once

// Every test process runs with its own temporary HOME and XDG folders, made
// before anything asks for a standard folder and removed at exit, so no test
// touches the real home folder. Each case starts in an empty home, whether
// it runs in a process of its own (ctest) or after others in one process.

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace TestEnvironment {

// Makes a fresh home below `root` (root/home with its data, settings, cache
// and Documents folders, a private root/runtime, root/tmp) and answers the
// variables that point there (HOME, XDG_*, TMPDIR), for this process or for
// a program it starts.
QList<std::pair<const char*, QString>> makeHomeBelow(const QString& root);

// Makes the temporary home and points HOME, XDG_* and the resources at it.
void setUp();
void tearDown();

// Empties the temporary home (data, settings, caches, Documents and the
// temporary folder; the paths stay the same), has the settings store read
// its file again, which is then absent, and drops what is cached in memory
// of the home's files. The test main runs it before
// every case but the first.
void resetHome();

// The temporary home of this process.
QString home();

// A fresh empty folder inside the temporary home.
QString makeTempFolder(const QString& hint = QStringLiteral("tmp"));

// The project's test fixtures folder (tests/fixtures).
QString fixturesFolder();

// The real exported FCPXML documents the project carries
// (tests/fixtures/fcpxml-samples), for tests that expect what they hold.
QString fcpxmlSamplesFolder();

// The documents of the folder named by VIVIDODI_FCPXML_SAMPLES (none when
// it is not set), for the tests that look at whatever documents there are.
// A variable that names no folder ends the test program with a message,
// rather than quietly testing less.
QStringList ownFcpxmlDocuments();

// The carried samples, then the documents of VIVIDODI_FCPXML_SAMPLES.
QStringList fcpxmlDocuments();

// The FCPXML documents (files and ".fcpxmld" bundles) directly in a folder,
// by name.
QStringList fcpxmlDocumentsIn(const QString& folder);
// The published FCPXML document types the project carries (tests/fixtures/fcpxml-dtd).
QString fcpxmlDtdFolder();

} // namespace TestEnvironment

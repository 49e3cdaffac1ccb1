#pragma once

// Whether a file can be read as a companion log at all, asked before anything
// else opens it: record classes that open a file create their tables in it,
// so a damaged file or one of another kind must be turned away first.

#include <QString>
#include <QStringList>

namespace CompanionLogFile {

// Whether a private copy of a companion log reads as one: a SQLite
// database that passes its full integrity check and holds the tables
// `projects` and `shots`. Indexes that miss rows or hold surplus ones,
// while the tables themselves are whole, are rebuilt in the copy first (a
// search through such an index finds only some of the rows), which is why
// it must be a copy. Opened with the defensive settings.
bool isReadableCompanionLogCopy(const QString& copyPath);

// Rebuilds the indexes of a private copy when every problem its integrity
// check found is a missing or surplus index entry; false when some problem
// is not, or an index could not be rebuilt.
bool rebuildIndexesOfCopy(const QString& copyPath, const QStringList& problems);

} // namespace CompanionLogFile

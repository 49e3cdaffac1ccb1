#pragma once

// Whether a file can be read as a companion log at all, asked before anything
// else opens it: record classes that open a file create their tables in it,
// so a damaged file or one of another kind must be turned away first.

#include <QString>

namespace CompanionLogFile {

// A SQLite database that passes its quick integrity check and holds the
// tables `projects` and `shots`. Opened read-only with the defensive
// settings; nothing is written.
bool isReadableCompanionLog(const QString& path);

} // namespace CompanionLogFile

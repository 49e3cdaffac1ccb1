#pragma once

// The user's folders that the application keeps its files in: the stand-ins
// for the Application Support and Documents folders. Both are made when
// missing, so callers can write into them straight away.

#include <QString>

namespace StandardFolders {

// ~/.local/share (XDG_DATA_HOME) in place of Application Support.
QString applicationSupport();

// The user's Documents folder.
QString documents();

// The folder of settings files (XDG_CONFIG_HOME).
QString configuration();

// Makes the folder and its parents when missing; true when it exists afterwards.
bool ensureFolder(const QString& path);

} // namespace StandardFolders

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

// The user's runtime folder (XDG_RUNTIME_DIR), for the program's socket and
// Qt's own. Where the session names none, or names a folder that is not
// there, the program makes its own before Qt asks for it, so that Qt neither
// warns nor picks one itself: "corvantide-vividodi-runtime-<uid>" in the
// temporary folder, a folder (not a link) of this user's with no access for
// anyone else. A folder of that name that is not such a folder of this
// user's is left alone and a fresh one of a unique name is made instead.
// Sets the variable and answers the folder; empty when none could be made.
QString ensureRuntimeFolder();

} // namespace StandardFolders

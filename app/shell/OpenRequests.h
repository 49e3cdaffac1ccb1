#pragma once

// What an open-document request (a file handed to the program by the file
// manager or on the command line) asks for, by the item's name alone.

#include <QString>

enum class OpenRequestKind {
    Backup,       // a "qzbak" backup folder: restore it
    FCPXML,       // an "fcpxml" file or "fcpxmld" bundle: import it
    CompanionLog, // a "cvlog" file or a "userdata.sql" database: choose its productions
    Unsupported,  // anything else: refused
};

// By the lowercased last component of the path (a trailing "/" of a folder
// ignored).
OpenRequestKind openRequestKindForPath(const QString& path);

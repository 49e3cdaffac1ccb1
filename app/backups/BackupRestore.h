#pragma once

// Restoring a backup folder in two steps, so that a backup that turns out
// to be damaged, incomplete or not a backup at all changes nothing.
//
// stage() copies what is restored into a fresh folder inside the data
// folder and checks it there: the folder is a real folder with no link
// anywhere inside, it holds the main database, that database opens, passes
// SQLite's integrity check and is a log database of this application, and
// its settings file (when it has one) reads as a dictionary within the
// property-list reader's limits of size and depth.
//
// A log database of this application has the tables `shots` and
// `shotnotes`; its take, note and project tables have the columns the
// record classes read, in the order they read them (rows are read by
// position), either already or once the structure upgrade has added the
// later ones at the end, as it does for a backup of an older version; and
// it holds no trigger, view or virtual table that the shipped database
// lacks. Such a backup is refused rather than cleaned: this application
// never writes one, and the objects would act on every later write. Only the
// database, "*.plist" and FCPXML items ("*.fcpxml", "*.fcpxmld") are taken;
// every other item is left out and logged.
//
// install() then puts the staged database and "FCPX Import" in place by
// renames within the data folder, the old ones set aside until both new
// ones are in, and put back when either fails. Every connection to the
// main database must be closed while it runs.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace BackupRestore {

struct Staged {
    // Empty when staging succeeded; else the message key of what is wrong,
    // the details for the log, and the sentence that tells the user.
    QString problemKey;
    QString detail;
    QString problem;
    QString folder; // the staging folder (removed by discard)
    QString databasePath;
    QString importFolder;
    // The backup's settings; none when it has no settings file.
    std::optional<QVariantMap> settings;
    QStringList leftOut;

    bool ok() const { return problemKey.isEmpty(); }
};

Staged stage(const QString& backupPath, const QString& dataFolder);

// True when the staged database and FCPX Import are in place; false with
// the reason in `error`, the data folder then as it was.
bool install(const Staged& staged, const QString& dataFolder, QString* error);

void discard(const Staged& staged);

// The tables every log database of this application has, whatever its version.
QStringList requiredTables();

// Empty when a table whose columns are `stored` reads as the columns `read`
// (by position, names compared without case) once the columns of `later`
// that it lacks are added at its end; columns past those read are a newer
// version's and do not count. Else what is out of place.
QString layoutProblem(const QStringList& stored, const QStringList& read, const QStringList& later);

} // namespace BackupRestore

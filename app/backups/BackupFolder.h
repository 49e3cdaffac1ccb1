#pragma once

// The backup folder ("*.qzbak"): a copy of the main database, the items of
// the data folder's "FCPX Import" and the settings as "Vividodi.plist".
//
// Writing is all or nothing: everything goes into a fresh sibling folder,
// which then takes the backup's place by rename (an existing backup folder's
// other items are carried over first, so saving into it replaces only the
// items of the same names). The database is copied with SQLite's online
// backup, which takes every committed change, the ones still in the
// write-ahead log included.
//
// The settings never carry the sign-in token; unless the backup goes with a
// problem report they leave out the keys that belong to this machine (the
// watch folder, the cloud account, panel sizes, the updater's state), which
// a restore keeps from the machine it runs on.

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace BackupFolder {

inline constexpr const char* kExtension = "qzbak";
inline constexpr const char* kSettingsFileName = "Vividodi.plist";
inline constexpr const char* kProblemReportName = "VividodiUserData.qzbak";

enum class Purpose { Backup, ProblemReport };

// "cvcToken" and "cvcTokenExpirationTime".
QStringList tokenKeys();
QStringList machineLocalKeys();

// The settings domain as it goes into a backup.
QVariantMap filteredSettings(const QVariantMap& domain, Purpose purpose);

struct Sources {
    QString databasePath;     // the main database
    QString fcpxImportFolder; // its items are copied, sorted by name
    QVariantMap settings;     // the persistent domain, before filtering
};

// Writes the backup folder at `path`; false with the reason in `error`,
// leaving whatever was at the path as it was.
bool write(const QString& path, const Sources& sources, Purpose purpose, QString* error);

// A consistent copy of an SQLite database at `destPath` (a new file).
bool copyDatabase(const QString& sourcePath, const QString& destPath, QString* error);

} // namespace BackupFolder

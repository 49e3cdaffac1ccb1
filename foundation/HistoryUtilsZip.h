#pragma once

// Zip archives: unpacking a whole archive or chosen top-level items of it,
// reading one entry, and writing an archive (WinZip AES-256 under a
// password). Every unpacking follows one rule: entries that are symbolic
// links, have an empty name, an absolute path or a ".." component are
// skipped with a log line; nothing is written outside the destination; an
// archive whose content would not fit in the destination's free space is
// refused; each file arrives whole or not at all.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace HistoryUtils {

bool unzipFileAtPathToDestPath(const QString& archivePath, const QString& destPath);

// With names, only the top-level items of the archive so named reach the
// destination (replacing what is there); the rest is unpacked into a fresh
// temporary folder and removed. True when the archive was unpacked, whether
// or not a named item was found.
bool unzipFileAtPathToDestPathOnlySaveFilesInArray(const QString& archivePath, const QString& destPath,
                                                   const std::optional<QStringList>& names);

// The same for an archive whose entries are encrypted under a password; a
// wrong password refuses the archive.
bool unzipFileAtPathToDestPathWithPassword(const QString& archivePath, const QString& destPath,
                                           const QString& password,
                                           const std::optional<QStringList>& names = std::nullopt);

// The bytes of the first entry whose last path component equals name,
// ignoring case; nullopt when none or it cannot be read.
std::optional<QByteArray> dataForEntryNamedInZipFileAtPath(const QString& name, const QString& archivePath);

// Writes the files and folders (with everything inside them) at the paths
// into a new archive at zipPath, each under its own name at the top. With a
// non-empty password every file is encrypted with AES-256. False for an
// empty list or on any failure, leaving no archive behind.
bool createZipFileAtPathWithFilePathsInArrayWithPassword(const QString& zipPath, const QStringList& paths,
                                                         const QString& password);

// True when this build of the zip library reads and writes AES-256.
bool isAes256Supported();

} // namespace HistoryUtils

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

#include <functional>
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
// The same, telling progress as (done, total) parts while the archive is
// written, ending with done == total; on the calling thread.
using ZipProgressHandler = std::function<void(qint64 done, qint64 total)>;
bool createZipFileAtPathWithFilePathsInArrayWithPasswordProgress(const QString& zipPath, const QStringList& paths,
                                                                 const QString& password,
                                                                 const ZipProgressHandler& progress);

// ---- Strict unpacking of downloaded archives --------------------------------
//
// An archive from the network is trusted for one file only. The archive is
// refused whole (nothing is written) when any entry is a symbolic link, has
// an empty name, an absolute path or a ".." component; of the rest only the
// one top-level file named expectedName is unpacked, into a fresh temporary
// folder beside destFolder, and then moved to destFolder/expectedName
// (destFolder is made when missing; a file of that name there is replaced
// only once the new one is whole). Its size is checked against a cap and
// against the destination's free space before anything is written, and the
// bytes are counted again while unpacking, since the archive's own directory
// can lie.

enum class StrictUnzipStatus {
    Unpacked,     // the file is at StrictUnzipResult::path
    Unreadable,   // no archive, not a zip archive, or an entry cannot be read
    UnsafeEntry,  // a link, absolute, empty or ".." entry: refused
    MissingItem,  // no top-level file named expectedName
    TooLarge,     // the file is larger than the cap
    NoDiskSpace,  // the file does not fit in the destination's free space
    CannotPlace,  // the destination cannot be made or written
};

// Enough for any companion log or shared data file; a download above it is
// taken as a forged or broken archive.
constexpr quint64 kMaxUnpackedDownloadBytes = quint64(4) << 30;

struct StrictUnzipLimits {
    quint64 maxUnpackedBytes = kMaxUnpackedDownloadBytes;
    // Free bytes at the destination; read from its volume when unset (0
    // when that cannot be read).
    std::optional<quint64> freeBytes;
};

struct StrictUnzipResult {
    StrictUnzipStatus status = StrictUnzipStatus::Unreadable;
    QString path;         // destFolder/expectedName when unpacked
    quint64 unpackedSize = 0; // the file's size as the archive gives it
    QString errorText;    // for the log, never shown as it is
    bool ok() const { return status == StrictUnzipStatus::Unpacked; }
};

StrictUnzipResult unzipOnlyTopLevelFileNamed(const QString& archivePath, const QString& destFolder,
                                             const QString& expectedName, const StrictUnzipLimits& limits = {});

// True when this build of the zip library reads and writes AES-256.
bool isAes256Supported();

} // namespace HistoryUtils

#pragma once

// Folders and files of the application: the user's standard folders and the
// named folders inside them, text files, copying, moving and deleting items,
// sizes, dates, free space, and the settings file handed out with a problem
// report. Every operation acts on the file system at once and answers false,
// 0, an empty value or nullopt on failure after logging a line; nothing
// throws. No state: safe on any thread, but two operations on the same path at
// the same time are not coordinated.
//
// Guarantees callers rely on:
// - A copy or move never removes its destination before the new data is
//   complete beside it (a sibling that is then renamed into place), so a
//   failed copy or move leaves whatever was at the destination.
// - Whole-file text writes are atomic.
// - Temporary folders are made fresh with unique names.

#include <QDateTime>
#include <QFile>
#include <QFlags>
#include <QStandardPaths>
#include <QString>
#include <QStringConverter>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace HistoryUtils {

// ---- Folders -------------------------------------------------------------

QString documentsPath();
QString desktopPath();
// The freedesktop.org trash of the user's data folder.
QString trashPath();
// The stand-in for Application Support, made when missing.
QString appSupportPath();
// The first folder of the kind; empty when there is none.
QString pathForSearchPathDirectory(QStandardPaths::StandardLocation kind);
QString fcpxApplicationPath();

QString pathForAppSupportFileNamed(const QString& name);
QString pathForDocumentFileNamed(const QString& name);
// Documents/Scripts, and /name when a name is given.
QString pathForScriptFileNamed(const QString& name = QString());
// Documents/XML, and /name when a name is given.
QString pathForCVXMLfileNamed(const QString& name = QString());
// Documents/Locators, made when missing.
QString pathForAvidLocatorsFolder();
QString documentFolderPath();

// The application's data folder (VellDAO::defaultDataFolder) and its
// "FCPX Import" folder; both made when missing.
QString dataFolderPath();
QString fcpxImportFolderPath();

// The name of the user-defaults file.
QString prefsFileNameStr();
// The user-defaults file; empty when its folder does not exist.
QString pathForAppPrefsPlist();

// Text files are written in UTF-8.
QStringConverter::Encoding encodingForFileAtPath(const QString& path);

bool createDirectoryAtPath(const QString& path);
// Permissions, when given, are applied to the folder itself.
bool createDirectoryAtPathAttributes(const QString& path, std::optional<QFile::Permissions> permissions);
bool documentsFileExistsNamed(const QString& name);
// Names of the items in a folder; nullopt for an empty path or a missing folder.
std::optional<QStringList> arrayOfItemsInDirectoryPath(const QString& path);

enum class ItemNames { Names, FullPaths };

QStringList archiveNamesArray();
QStringList archiveNamesArrayAsPaths(ItemNames form);
QStringList pdfScriptNamesArrayAsPaths(ItemNames form);

// A file URL in the temporary folder named "<root>_<uuid><.extension>".
QUrl urlForTempFileWithRootExtension(const QString& root, const QString& extension);
// The path when free, else the first free "name-N.ext" for N 1..998.
QString pathWithNextAvailableFileNameForPath(const QString& path);
// "clip-12.mov" → "clip.mov"; names without a numeric suffix unchanged.
QString rootFilenameForFilename(const QString& fileName);
QString xmlFilenameForShotIDCameraIP(qint64 shotId, const QString& cameraAddress);
QString mimeTypeForFilename(const QString& fileName);

// ---- Files ---------------------------------------------------------------

// Size in bytes; 0 when it cannot be read.
qint64 sizeOfItemAtPath(const QString& path);
qint64 sizeOfFileNamed(const QString& name);
// Invalid when the path is empty, nothing is there or the date cannot be read.
QDateTime createDateForForItemAtPath(const QString& path);
QDateTime modificationDateForForItemAtPath(const QString& path);

enum class FileDate { Creation = 0x1, Modification = 0x2 };
Q_DECLARE_FLAGS(FileDates, FileDate)

// Sets the chosen dates of an existing item (now when date is invalid). The
// creation date cannot be changed on every file system; only a failure to
// set the modification date answers false.
bool updateCreateDateModDateWithDateForItemAtPath(FileDates which, const QDateTime& date, const QString& path);

bool writeStrToFileAtPath(const QString& text, const QString& path);
bool writeStrToFileAtPathUsingEncoding(const QString& text, const QString& path, QStringConverter::Encoding encoding);
bool appendStrToFileAtPath(const QString& text, const QString& path);
bool appendStrToFileAtPathUsingEncoding(const QString& text, const QString& path, QStringConverter::Encoding encoding);
bool appendStrToFileNamed(const QString& text, const QString& name);

// The file's text with its encoding detected; "" when nothing is there,
// nullopt when it cannot be read.
std::optional<QString> stringFromFileAtPath(const QString& path);
std::optional<QString> stringFromDocumentFileNamed(const QString& name);
bool fileAtURLContainsString(const QUrl& url, const QString& text);

// Removes a file or a folder tree; true when nothing is left at the path.
bool deleteFileAtPath(const QString& path);
bool deleteFileNamed(const QString& name);
// Removes the file and then its folder when that folder is now empty and is
// not Documents. Errors are ignored.
void deleteFileAtURL(const QUrl& url);

enum class CopyDates { Keep, SetToNow };

// A failed copy answers false and, when asked, why (empty for a missing path).
bool copyItemAtPathToDestPath(const QString& sourcePath, const QString& destPath, QString* error = nullptr);
bool copyItemAtPathToDestPathUpdateDate(const QString& sourcePath, const QString& destPath, CopyDates dates,
                                        QString* error = nullptr);
// The same copy in two steps, so that the data is written while other work
// goes on and takes the destination's place only once that work has gone
// well. The first writes a sibling of destPath, its data on the disk, and
// answers its path: empty when the source is the destination itself, so
// there is nothing to copy; nothing on failure. The second renames it over
// destPath, or removes it when it cannot.
std::optional<QString> copyItemBesideDestPath(const QString& sourcePath, const QString& destPath,
                                              QString* error = nullptr);
bool putCopyInPlaceAtDestPath(const QString& siblingPath, const QString& destPath, QString* error = nullptr);
bool moveItemAtPathToDestPath(const QString& sourcePath, const QString& destPath);
bool renameItemAtPathToNewName(const QString& path, const QString& newName);

enum class ZipFiles { Keep, Delete };

void deleteReportAndZipFiles();
void deleteReportFilesAndZipFile(ZipFiles zipFiles);

// The settings file to attach to a problem report, without the sign-in
// token; empty when no such copy could be made (never the file itself while
// it holds the token).
QString pathForAppPrefsPlistForExport();
// Removes the temporary folder of such a copy once it has been used; any
// other path (the settings file itself included) is left alone.
void removePrefsPlistCopyForExport(const QString& path);
// A copy of that file in Application Support; empty on failure.
QString pathToDupedPrefsFile();

// Free bytes of the Documents volume; 0 when unknown.
quint64 freeDiskspace();

// Marks an item (and, for a folder, everything inside it) as not to be
// backed up, as the extended attribute "user.xdg.robots.backup" = "false".
bool addSkipBackupAttributeToItemAtPath(const QString& path);
bool addSkipBackupAttributeToItemAtURL(const QUrl& url);

void moveDataFilesToAppSupportFolder();
void removeDataFilesFromAppSupportFolder();

} // namespace HistoryUtils

Q_DECLARE_OPERATORS_FOR_FLAGS(HistoryUtils::FileDates)

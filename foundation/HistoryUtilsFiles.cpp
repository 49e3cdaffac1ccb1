/*
 * Builds the paths of the program's folders and does the file work on them: listing, dating,
 * reading, writing, copying, moving and deleting. Functions that take a name put it under the
 * documents or application support folder and mostly hand over to one that takes a path. Failures
 * come back as false, an empty path or nullopt, usually with a log line. Whole-file writes and
 * copies are first made in a second file that then takes the target's place, while appending
 * changes the file directly. The settings export may create a temporary copy, which must be handed
 * back to removePrefsPlistCopyForExport after use.
 */
#include "HistoryUtilsFiles.h"

#include "FileReplacement.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "PlistFile.h"
#include "StandardFolders.h"
#include "UserDefaults.h"
#include "VellDAO.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace HistoryUtils {

namespace {


// Does not test its parts: an empty name gives the folder with a slash at the end, so callers that
// allow an empty name check for it first.
QString joined(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes the folder on disk, with the X's replaced by random characters, or answers a null string
// on failure. The caller has to delete it.
QString uniqueTemporaryFolder(const QString& hint)
{
    QTemporaryDir folder(QDir::tempPath() + QLatin1Char('/') + hint + QStringLiteral("-XXXXXX"));
    if (!folder.isValid())
        return QString();
    // Without this the folder would be deleted again when the QTemporaryDir goes out of scope at
    // the return.
    folder.setAutoRemove(false);
    return folder.path();
}

} // namespace

// ---- Folders -------------------------------------------------------------

QString documentsPath()
{
    return StandardFolders::documents();
}

QString desktopPath()
{
    return pathForSearchPathDirectory(QStandardPaths::DesktopLocation);
}

QString trashPath()
{
    return joined(StandardFolders::applicationSupport(), QStringLiteral("Trash"));
}

QString appSupportPath()
{
    return StandardFolders::applicationSupport();
}

QString pathForSearchPathDirectory(QStandardPaths::StandardLocation kind)
{
    const QStringList found = QStandardPaths::standardLocations(kind);
    // The first entry is the one the user can write to. A system without such a folder gives a
    // null string.
    return found.isEmpty() ? QString() : QDir::cleanPath(found.first());
}

QString fcpxApplicationPath()
{
    return QStringLiteral("/Applications/Final Cut Pro.app");
}

QString pathForAppSupportFileNamed(const QString& name)
{
    return joined(appSupportPath(), name);
}

QString pathForDocumentFileNamed(const QString& name)
{
    return joined(documentsPath(), name);
}

QString pathForScriptFileNamed(const QString& name)
{
    const QString folder = pathForDocumentFileNamed(QStringLiteral("Scripts"));
    // An empty name asks for the folder itself. Unlike the Locators path, this one is not created
    // here.
    return name.isEmpty() ? folder : joined(folder, name);
}

QString pathForCVXMLfileNamed(const QString& name)
{
    const QString folder = pathForDocumentFileNamed(QStringLiteral("XML"));
    return name.isEmpty() ? folder : joined(folder, name);
}

QString pathForAvidLocatorsFolder()
{
    const QString folder = pathForDocumentFileNamed(QStringLiteral("Locators"));
    // The result is not passed on: the path is returned even when the folder could not be made, so
    // a failure shows up at the first write into it.
    createDirectoryAtPath(folder);
    return folder;
}

QString documentFolderPath()
{
    return documentsPath();
}

QString dataFolderPath()
{
    return VellDAO::defaultDataFolder();
}

QString fcpxImportFolderPath()
{
    const QString folder = joined(dataFolderPath(), QStringLiteral("FCPX Import"));
    createDirectoryAtPath(folder);
    return folder;
}

QString prefsFileNameStr()
{
    return QFileInfo(UserDefaults::standardUserDefaults().filePath()).fileName();
}

QString pathForAppPrefsPlist()
{
    const QString path = UserDefaults::standardUserDefaults().filePath();
    // Tests the folder, not the file, so before the first save the path may name a file that does
    // not exist yet. pathForAppPrefsPlistForExport checks for the file itself.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return QString();
    return path;
}

QStringConverter::Encoding encodingForFileAtPath(const QString& path)
{
    // The path plays no part in the answer. stringFromFileAtPath does not ask here but works out
    // the encoding from the bytes.
    Q_UNUSED(path);
    return QStringConverter::Utf8;
}

bool createDirectoryAtPath(const QString& path)
{
    return createDirectoryAtPathAttributes(path, std::nullopt);
}

bool createDirectoryAtPathAttributes(const QString& path, std::optional<QFile::Permissions> permissions)
{
    if (path.isEmpty())
        return false;
    // An existing folder counts as success and keeps its permissions, even when others are passed.
    // A plain file of that name does not pass this test and goes on to mkpath, which fails.
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(path)) {
        VELL_LOG(QStringLiteral("createDirectoryAtPath (%1) error: %2").arg(path, errnoText(errno)));
        return false;
    }
    // Set on the last folder alone; parents that mkpath made on the way keep the default
    // permissions. A failure here does not change the result.
    if (permissions)
        QFile::setPermissions(path, *permissions);
    return true;
}

bool documentsFileExistsNamed(const QString& name)
{
    // An empty name would test the documents folder itself and so be reported as an existing file.
    return !name.isEmpty() && QFileInfo::exists(pathForDocumentFileNamed(name));
}

// An empty list means an empty folder; nullopt means that there is none, that the path is no
// folder or that it cannot be read. A missing folder is not logged, the other two cases are.
std::optional<QStringList> arrayOfItemsInDirectoryPath(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    if (!info.isDir()) {
        VELL_LOG(QStringLiteral("error = '%1'").arg(QStringLiteral("not a folder: %1").arg(path)));
        return std::nullopt;
    }
    QDir folder(path);
    if (!folder.isReadable()) {
        VELL_LOG(QStringLiteral("error = '%1'").arg(QStringLiteral("folder cannot be read: %1").arg(path)));
        return std::nullopt;
    }
    // Hidden and System bring in dot files and broken links as well. The order is whatever the
    // file system gives, so callers that need one must sort.
    return folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
}

QStringList archiveNamesArray()
{
    return archiveNamesArrayAsPaths(ItemNames::Names);
}

namespace {
QStringList namesOrPaths(const QString& folder, const QStringList& names, ItemNames form)
{
    if (form == ItemNames::Names)
        return names;
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names)
        paths << joined(folder, name);
    return paths;
}
} // namespace

QStringList archiveNamesArrayAsPaths(ItemNames form)
{
    const QString folder = documentsPath();
    const QString prefix = NSLocalizedString(QStringLiteral("Archive"));
    QStringList found;
    for (const QString& name : arrayOfItemsInDirectoryPath(folder).value_or(QStringList())) {
        // Case counts here for both the prefix and the ending, so a file ending in ".ZIP" is not
        // listed.
        if (name.startsWith(prefix) && (name.endsWith(QStringLiteral(".zip")) || name.endsWith(QStringLiteral(".pdf"))))
            found << name;
    }
    return namesOrPaths(folder, found, form);
}

QStringList pdfScriptNamesArrayAsPaths(ItemNames form)
{
    const QString folder = pathForScriptFileNamed();
    QStringList found;
    for (const QString& name : arrayOfItemsInDirectoryPath(folder).value_or(QStringList())) {
        if (name.toLower().endsWith(QStringLiteral(".pdf")) && !name.startsWith(QLatin1Char('.')))
            found << name;
    }
    // Sorted by character code, so capitals come before small letters. This is done on the bare
    // names, before namesOrPaths puts the folder in front.
    found.sort();
    return namesOrPaths(folder, found, form);
}

// Only builds the address and creates no file; the UUID keeps names apart. "report" with "pdf" or
// ".pdf" gives report_, the UUID and .pdf, and an empty root leaves the UUID alone as the name.
QUrl urlForTempFileWithRootExtension(const QString& root, const QString& extension)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QString name = root.isEmpty() ? uuid : root + QLatin1Char('_') + uuid;
    if (!extension.isEmpty())
        name += extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    return QUrl::fromLocalFile(joined(QDir::tempPath(), name));
}

QString pathWithNextAvailableFileNameForPath(const QString& path)
{
    // exists() follows links and is false for a broken one, whose name is taken all the same;
    // hence the second test, here and in the loop.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return path;
    const QFileInfo info(path);
    const QString extension = info.suffix();
    const QString stem = extension.isEmpty() ? path : path.left(path.size() - extension.size() - 1);
    // Tries Log-1.txt, Log-2.txt and so on for a taken Log.txt. With 998 numbers in use the given
    // path comes back although it exists. Nothing is created, so the name is free just at the
    // moment of the test.
    for (int number = 1; number <= 998; ++number) {
        // A name without an extension gets no trailing dot.
        const QString candidate = extension.isEmpty()
            ? QStringLiteral("%1-%2").arg(stem, QString::number(number))
            : QStringLiteral("%1-%2.%3").arg(stem, QString::number(number), extension);
        if (!QFileInfo(candidate).exists() && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
    return path;
}

// Takes off the number that pathWithNextAvailableFileNameForPath adds: "Log-2.txt" gives "Log.txt"
// and "Log-1-2.txt" gives "Log-1.txt". Any digits after the last dash count as such a number, so
// "Day-2024.txt" becomes "Day.txt" too.
QString rootFilenameForFilename(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? fileName : fileName.left(dot);
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    const qsizetype dash = stem.lastIndexOf(QLatin1Char('-'));
    if (dash < 0)
        return fileName;
    const QString suffix = stem.mid(dash + 1);
    // The loop below would accept an empty suffix, and "Log-.txt" would lose its dash.
    if (suffix.isEmpty())
        return fileName;
    for (const QChar c : suffix) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return fileName;
    }
    return QStringLiteral("%1.%2").arg(stem.left(dash), extension);
}

QString xmlFilenameForShotIDCameraIP(qint64 shotId, const QString& cameraAddress)
{
    return QStringLiteral("hal_api_%1_%2.xml").arg(QString::number(shotId), cameraAddress);
}

QString mimeTypeForFilename(const QString& fileName)
{
    struct Row {
        const char* ending;
        const char* type;
    };
    static constexpr Row kTypes[] = {
        {".html", "text/html"},       {".pdf", "application/pdf"},
        {".jpg", "image/jpeg"},       {".png", "image/png"},
        {".wav", "audio/x-wav"},      {".caf", "audio/iLBC"},
        {".xml", "text/xml"},         {".xmp", "text/xml"},
        {".csv", "application/octet-stream"},
        {".cvlog", "application/x-sqlite3"},
        {".rmd", "text/plain"},       {".zip", "application/zip"},
        {".txt", "text/plain"},       {".ale", "text/plain"},
        {".edl", "text/plain"},       {".tab", "text/plain"},
        {".fcpxml", "text/xml"},
    };
    const QString lower = fileName.toLower();
    // The first matching row wins. The leading dots keep the endings apart: a name ending in
    // ".fcpxml" does not match ".xml".
    for (const Row& row : kTypes) {
        if (lower.endsWith(QLatin1String(row.ending)))
            return QString::fromLatin1(row.type);
    }
    return QStringLiteral("application/octet-stream");
}

// ---- Files ---------------------------------------------------------------

qint64 sizeOfItemAtPath(const QString& path)
{
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    // A missing file and an empty one both give 0. For a folder this is the size of its own entry,
    // not of what it holds.
    return info.exists() ? info.size() : 0;
}

qint64 sizeOfFileNamed(const QString& name)
{
    return sizeOfItemAtPath(pathForDocumentFileNamed(name));
}

namespace {
QDateTime dateForItemAtPath(const QString& path, QFileDevice::FileTime which)
{
    if (path.isEmpty())
        return QDateTime();
    const QFileInfo info(path);
    // A missing file is logged, while an empty path is answered silently above; both give an
    // invalid date.
    if (!info.exists()) {
        VELL_LOG(QStringLiteral("NO fileExistsAtPath: '%1'").arg(path));
        return QDateTime();
    }
    QDateTime date = info.fileTime(which);
    // Not every file system records a birth time; the last status change is
    // the nearest that Linux keeps.
    if (!date.isValid() && which == QFileDevice::FileBirthTime)
        date = info.fileTime(QFileDevice::FileMetadataChangeTime);
    if (!date.isValid())
        VELL_LOG(QStringLiteral("%1 error: %2").arg(path, QStringLiteral("date cannot be read")));
    return date;
}
} // namespace

QDateTime createDateForForItemAtPath(const QString& path)
{
    return dateForItemAtPath(path, QFileDevice::FileBirthTime);
}

QDateTime modificationDateForForItemAtPath(const QString& path)
{
    return dateForItemAtPath(path, QFileDevice::FileModificationTime);
}

bool updateCreateDateModDateWithDateForItemAtPath(FileDates which, const QDateTime& date, const QString& path)
{
    if (path.isEmpty() || (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()))
        return false;
    // The birth time of a file cannot be set on Linux; the modification time
    // is what other tools compare.
    if (!which.testFlag(FileDate::Modification))
        return true;
    // An invalid date stands for the present moment; copyItemAtPathToDestPathUpdateDate relies on
    // this.
    const qint64 msecs = (date.isValid() ? date : QDateTime::currentDateTimeUtc()).toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is; tv_sec is ignored for this entry.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(msecs / 1000);
    times[1].tv_nsec = static_cast<long>((msecs % 1000) * 1000000);
    // Division rounds toward zero, so dates before 1970 can leave negative nanoseconds, which the
    // call rejects. For -1500 ms the parts are -1 s and -500000000 ns; borrowing a second makes
    // them -2 s and 500000000 ns.
    if (times[1].tv_nsec < 0) {
        times[1].tv_sec -= 1;
        times[1].tv_nsec += 1000000000;
    }
    // The flag dates a link itself and not its target, which is why a broken link is accepted
    // above.
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        VELL_LOG(QStringLiteral("%1 error: %2").arg(path, errnoText(errno)));
        return false;
    }
    return true;
}

bool writeStrToFileAtPath(const QString& text, const QString& path)
{
    return writeStrToFileAtPathUsingEncoding(text, path, QStringConverter::Utf8);
}

bool writeStrToFileAtPathUsingEncoding(const QString& text, const QString& path, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding);
    const QByteArray bytes = encoder.encode(text);
    // QSaveFile writes to a temporary file and renames it over the target in commit, so after a
    // failure the old content is still there.
    QSaveFile file(path);
    QString error;
    if (!file.open(QIODevice::WriteOnly))
        error = file.errorString();
    else if (file.write(bytes) != bytes.size())
        error = file.errorString();
    else if (!file.commit())
        error = file.errorString();
    // error is filled by the first step that fails, and the later ones are then not tried.
    if (error.isEmpty())
        return true;
    file.cancelWriting();
    VELL_LOG(QStringLiteral("writeStr:toFileNamed:(%1) writeToFile error %2").arg(QFileInfo(path).fileName(), error));
    return false;
}

bool appendStrToFileAtPath(const QString& text, const QString& path)
{
    return appendStrToFileAtPathUsingEncoding(text, path, QStringConverter::Utf8);
}

bool appendStrToFileAtPathUsingEncoding(const QString& text, const QString& path, QStringConverter::Encoding encoding)
{
    if (!QFileInfo::exists(path))
        return writeStrToFileAtPathUsingEncoding(text, path, encoding);
    // Must be the encoding the file already has, since this is not checked and a mix would make it
    // unreadable. No byte-order mark is written, so none lands in the middle of the file.
    QStringEncoder encoder(encoding);
    const QByteArray bytes = encoder.encode(text);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        VELL_LOG(QStringLiteral("appendStr (%1) error: %2").arg(path, file.errorString()));
        return false;
    }
    // flush has to come before fsync, which sees just what has left Qt's own buffer. After a
    // failure part of the text may already be in the file.
    const bool written = file.write(bytes) == bytes.size() && file.flush() && ::fsync(file.handle()) == 0;
    if (!written)
        VELL_LOG(QStringLiteral("appendStr (%1) error: %2").arg(path, file.errorString()));
    return written;
}

bool appendStrToFileNamed(const QString& text, const QString& name)
{
    if (text.isEmpty() || name.isEmpty())
        return false;
    return appendStrToFileAtPath(text, pathForDocumentFileNamed(name));
}

std::optional<QString> stringFromFileAtPath(const QString& path)
{
    // A missing file gives a null string, not nullopt, which is kept for a file that exists but
    // cannot be read.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before an error, so without this test a partly read file would
    // pass as complete.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // A byte-order mark names the encoding; otherwise UTF-8 when the bytes
    // are valid UTF-8, else Latin-1, which reads any bytes.
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*marked);
        return QString(decoder.decode(bytes));
    }
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // bytes. "café" in Latin-1 ends in the single byte 0xE9, fails here and is read as Latin-1.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Decoding happens as the result is turned into a QString, so hasError means something only
    // after this line.
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

std::optional<QString> stringFromDocumentFileNamed(const QString& name)
{
    return stringFromFileAtPath(pathForDocumentFileNamed(name));
}

bool fileAtURLContainsString(const QUrl& url, const QString& text)
{
    const QString path = url.toLocalFile();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    const std::optional<QString> content = stringFromFileAtPath(path);
    return content && content->contains(text);
}

bool deleteFileAtPath(const QString& path)
{
    if (path.isEmpty())
        return true;
    const QFileInfo info(path);
    // Nothing to delete counts as success. A broken link does not exist for exists() but is still
    // removed.
    if (!info.exists() && !info.isSymLink())
        return true;
    if (FileReplacement::removeItem(path))
        return true;
    VELL_LOG(QStringLiteral("File (%1) deletion error: %2").arg(path, errnoText(errno)));
    return false;
}

bool deleteFileNamed(const QString& name)
{
    // An empty name would give the path of the documents folder itself and delete that.
    if (name.isEmpty())
        return false;
    return deleteFileAtPath(pathForDocumentFileNamed(name));
}

void deleteFileAtURL(const QUrl& url)
{
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return;
    const QString folder = info.absolutePath();
    if (!QFile::remove(path))
        return;
    // rmdir removes only an empty folder: the folder of one file goes away
    // with it, a folder holding anything else stays.
    if (QDir::cleanPath(folder) != QDir::cleanPath(documentsPath()))
        QDir().rmdir(folder);
}

namespace {

bool isSamePath(const QString& a, const QString& b)
{
    // Compares the written paths once made absolute and tidied, without following links: a file
    // and a link to it count as different.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

void logCopyFailure(const QString& path, const QString& error, QString* errorOut)
{
    VELL_LOG(QStringLiteral("File (%1) move error: %2").arg(QFileInfo(path).fileName(),
                                                            error.isEmpty() ? QStringLiteral("nil") : error));
    if (errorOut)
        *errorOut = error;
}

// Looks up just the source on disk; the destination merely has to be non-empty.
bool sourceAndDestinationUsable(const QString& sourcePath, const QString& destPath)
{
    if (sourcePath.isEmpty() || destPath.isEmpty())
        return false;
    const QFileInfo source(sourcePath);
    if (!source.exists() && !source.isSymLink()) {
        VELL_LOG(QStringLiteral("no file at aSourcePath '%1'").arg(sourcePath));
        return false;
    }
    return true;
}

} // namespace

bool copyItemAtPathToDestPath(const QString& sourcePath, const QString& destPath, QString* error)
{
    return copyItemAtPathToDestPathUpdateDate(sourcePath, destPath, CopyDates::Keep, error);
}

bool copyItemAtPathToDestPathUpdateDate(const QString& sourcePath, const QString& destPath, CopyDates dates,
                                        QString* errorOut)
{
    // The copy is completed next to the destination before it takes its place, so a copy that
    // fails midway leaves the old file alone. With equal paths the first step gives "", the second
    // accepts it, and the file stays as it is apart from a new date when asked for.
    const std::optional<QString> sibling = copyItemBesideDestPath(sourcePath, destPath, errorOut);
    if (!sibling || !putCopyInPlaceAtDestPath(*sibling, destPath, errorOut))
        return false;
    if (dates == CopyDates::SetToNow)
        updateCreateDateModDateWithDateForItemAtPath(FileDates(FileDate::Creation) | FileDate::Modification,
                                                     QDateTime(), destPath);
    return true;
}

// Has three answers: nullopt for a failure, "" when both paths are the same and nothing needs
// placing, otherwise the path of the finished copy. The caller must pass that on to
// putCopyInPlaceAtDestPath or delete it.
std::optional<QString> copyItemBesideDestPath(const QString& sourcePath, const QString& destPath, QString* errorOut)
{
    if (sourcePath.isEmpty() || destPath.isEmpty())
        return std::nullopt;
    if (isSamePath(sourcePath, destPath))
        return QString();
    if (!sourceAndDestinationUsable(sourcePath, destPath))
        return std::nullopt;
    QString error;
    const QString sibling = FileReplacement::copyBeside(sourcePath, destPath, &error);
    if (sibling.isEmpty()) {
        // errorOut is filled from here on; empty paths and a missing source return without
        // touching it.
        logCopyFailure(sourcePath, error, errorOut);
        return std::nullopt;
    }
    return sibling;
}

bool putCopyInPlaceAtDestPath(const QString& siblingPath, const QString& destPath, QString* errorOut)
{
    if (siblingPath.isEmpty())
        return true;
    QString error;
    if (FileReplacement::replaceWithSibling(siblingPath, destPath, &error))
        return true;
    // The finished copy would otherwise stay behind next to the destination.
    FileReplacement::removeItem(siblingPath);
    logCopyFailure(destPath, error, errorOut);
    return false;
}

bool moveItemAtPathToDestPath(const QString& sourcePath, const QString& destPath)
{
    if (sourcePath.isEmpty() || destPath.isEmpty())
        return false;
    if (isSamePath(sourcePath, destPath))
        return true;
    if (!sourceAndDestinationUsable(sourcePath, destPath))
        return false;
    QString error;
    if (!FileReplacement::moveReplacing(sourcePath, destPath, &error)) {
        if (error.isEmpty()) {
            VELL_LOG(QStringLiteral("File (%1) move error: nil").arg(QFileInfo(sourcePath).fileName()));
        } else {
            VELL_LOG(QStringLiteral("Move error: %1").arg(error));
            VELL_LOG(QStringLiteral("aSourcePath = '%1'").arg(sourcePath));
            VELL_LOG(QStringLiteral("aDestPath   = '%1'").arg(destPath));
        }
        return false;
    }
    return true;
}

bool renameItemAtPathToNewName(const QString& path, const QString& newName)
{
    if (path.isEmpty() || newName.isEmpty())
        return false;
    // The new name is joined to the item's own folder, so it should be a bare name and not a path.
    return moveItemAtPathToDestPath(path, joined(QFileInfo(path).absolutePath(), newName));
}

void deleteReportAndZipFiles()
{
    deleteReportFilesAndZipFile(ZipFiles::Delete);
}

void deleteReportFilesAndZipFile(ZipFiles zipFiles)
{
    static const char* const kReportEndings[] = {".pdf", ".zip", ".html", ".xml", ".fcpxml", ".txt",
                                                 ".csv", ".ale", ".rmd", ".rlp", ".lnz", ".xmp"};
    const QString folder = documentsPath();
    const QString archivePrefix = NSLocalizedString(QStringLiteral("Archive"));
    for (const QString& name : arrayOfItemsInDirectoryPath(folder).value_or(QStringList())) {
        const QString lower = name.toLower();
        // The folder made by pathForAvidLocatorsFolder has no report ending and so is matched by
        // name.
        bool isReport = name == QStringLiteral("Locators");
        for (const char* ending : kReportEndings)
            isReport = isReport || lower.endsWith(QLatin1String(ending));
        if (!isReport)
            continue;
        if (name == QStringLiteral("email_contents.txt") || name == QStringLiteral("productionGraphicBase64.txt")
            || name.endsWith(QStringLiteral("Logo")) || name.endsWith(QStringLiteral("LogoBase64.txt")))
            continue;
        // Archives stay whatever zipFiles says. An empty prefix would match all names and keep
        // every report, so it is tested first.
        if (!archivePrefix.isEmpty() && name.startsWith(archivePrefix))
            continue;
        // Compares the lower-case name, like the endings above, so "Day1.ZIP" is kept too.
        if (zipFiles == ZipFiles::Keep && lower.endsWith(QStringLiteral(".zip")))
            continue;
        deleteFileAtPath(joined(folder, name));
    }
}

namespace {
// Used both to name the temporary folder and to recognize it for removal, so the two must stay the
// same.
const QString kPrefsExportFolderHint = QStringLiteral("CVPrefsExport");
} // namespace

// Answers the settings file itself when it holds no token, otherwise a temporary copy without it,
// and a null string when nothing can be exported. Callers can pass either path to
// removePrefsPlistCopyForExport, which tells them apart.
QString pathForAppPrefsPlistForExport()
{
    const QString prefsPath = pathForAppPrefsPlist();
    if (prefsPath.isEmpty() || !QFileInfo(prefsPath).isFile())
        return QString();
    const QVariant settings = PlistFile::read(prefsPath);
    if (settings.typeId() != QMetaType::QVariantMap) {
        // What cannot be read cannot be shown to be free of the token.
        VELL_LOG(QStringLiteral("[CV-EXPORT] the prefs file cannot be read; nothing exported"));
        return QString();
    }
    QVariantMap values = settings.toMap();
    static const QString kTokenKeys[] = {QStringLiteral("cvcToken"), QStringLiteral("cvcTokenExpirationTime")};
    bool hadToken = false;
    // remove stands on the left of || so that it runs for both keys; the other way round, finding
    // the first would leave the second in place.
    for (const QString& key : kTokenKeys)
        hadToken = values.remove(key) > 0 || hadToken;
    if (!hadToken)
        return prefsPath;
    const QString folder = uniqueTemporaryFolder(kPrefsExportFolderHint);
    // The copy keeps the name of the settings file, so it is the folder that has to be unique.
    const QString copyPath = folder.isEmpty() ? QString() : joined(folder, prefsFileNameStr());
    if (copyPath.isEmpty() || !PlistFile::write(copyPath, values, PlistFile::Format::Binary)) {
        VELL_LOG(QStringLiteral("[CV-EXPORT] could not write the token-free prefs copy; nothing exported"));
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
        return QString();
    }
    return copyPath;
}

void removePrefsPlistCopyForExport(const QString& path)
{
    if (path.isEmpty())
        return;
    // Only a folder this process made for a copy goes, never the settings file's own.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    // Both must hold: the folder lies directly in the temporary folder, and its name starts with
    // "CVPrefsExport-". The settings file's own path, returned when there was no token, fails this
    // and is left alone.
    if (folder.absolutePath() != QFileInfo(QDir::tempPath()).absoluteFilePath()
        || !folder.fileName().startsWith(kPrefsExportFolderHint + QLatin1Char('-')))
        return;
    QDir(folder.absoluteFilePath()).removeRecursively();
}

QString pathToDupedPrefsFile()
{
    const QString exportPath = pathForAppPrefsPlistForExport();
    if (exportPath.isEmpty() || !QFileInfo(exportPath).isFile())
        return QString();
    const QString copyPath = pathForAppSupportFileNamed(prefsFileNameStr());
    QString error;
    const bool copied = FileReplacement::copyReplacing(exportPath, copyPath, &error);
    // Comes before the result is looked at, so the temporary copy goes away after a failed copy
    // too.
    removePrefsPlistCopyForExport(exportPath);
    if (!copied) {
        VELL_LOG(QStringLiteral("error = '%1'").arg(error));
        return QString();
    }
    return copyPath;
}

quint64 freeDiskspace()
{
    const QStorageInfo volume(documentsPath());
    if (!volume.isValid() || !volume.isReady()) {
        VELL_LOG(QStringLiteral("Error Obtaining System Memory Info: Domain = %1, Code = %2")
                     .arg(QStringLiteral("QStorageInfo"), QString::number(0)));
        return 0;
    }
    const auto total = static_cast<quint64>(volume.bytesTotal());
    // Counts what this user may still write, which can be less than all free blocks. The result is
    // in bytes; the log shifts by 20 bits to get megabytes, so 5368709120 is shown as 5120.
    const auto available = static_cast<quint64>(volume.bytesAvailable());
    VELL_LOG(QStringLiteral("Memory Capacity of %1 MB with %2 MB Free memory available.")
                 .arg(QString::number(total >> 20), QString::number(available >> 20)));
    return available;
}

bool addSkipBackupAttributeToItemAtURL(const QUrl& url)
{
    const QString path = url.toLocalFile();
    static const char kName[] = "user.xdg.robots.backup";
    static const char kValue[] = "false";
    // The size leaves out the closing zero byte, so five bytes are stored. With flags of 0 an
    // existing mark is overwritten, and a link is marked itself instead of its target.
    if (::lsetxattr(QFile::encodeName(path).constData(), kName, kValue, sizeof(kValue) - 1, 0) != 0) {
        VELL_LOG(QStringLiteral("Error excluding %1 from backup %2").arg(QFileInfo(path).fileName(), errnoText(errno)));
        return false;
    }
    return true;
}

bool addSkipBackupAttributeToItemAtPath(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return false;
    bool allMarked = addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(path));
    // A link to a folder is marked but not entered, so files outside the given tree are not
    // touched.
    if (info.isDir() && !info.isSymLink()) {
        QDirIterator items(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (items.hasNext())
            allMarked = addSkipBackupAttributeToItemAtURL(QUrl::fromLocalFile(items.next())) && allMarked;
    }
    return allMarked;
}

void moveDataFilesToAppSupportFolder() {}

void removeDataFilesFromAppSupportFolder() {}

} // namespace HistoryUtils

/*
 * Copies, moves and swaps files, links and folder trees, using POSIX calls where links or error
 * codes matter and Qt for paths, listings and file data. Both copyReplacing and moveReplacing
 * stage the new item under a name from siblingPathFor and finish in replaceWithSibling; copyBeside
 * fills the staged item through copyTree. The staged name lies in the destination's own folder
 * because a rename works only within one file system. No state is shared between calls: failure
 * comes back as a false or empty result.
 */
#include "FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace FileReplacement {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool lstatPath(const QString& path, struct stat* info)
{
    return ::lstat(encoded(path).constData(), info) == 0;
}

bool renamePath(const QString& from, const QString& to)
{
    return std::rename(encoded(from).constData(), encoded(to).constData()) == 0;
}

bool copyFileData(const QString& sourcePath, const QString& destPath, QString* error)
{
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(sourcePath, source.errorString());
        return false;
    }
    QFile dest(destPath);
    // NewOnly makes the open fail when something already has this name, so an existing file is
    // never overwritten here.
    if (!dest.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QStringLiteral("%1: %2").arg(destPath, dest.errorString());
        return false;
    }
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = source.read(buffer, sizeof buffer);
        if (got < 0) {
            *error = QStringLiteral("%1: %2").arg(sourcePath, source.errorString());
            return false;
        }
        // A read of zero bytes is the end of the file; errors were negative and have returned
        // above.
        if (got == 0)
            break;
        if (dest.write(buffer, got) != got) {
            *error = QStringLiteral("%1: %2").arg(destPath, dest.errorString());
            return false;
        }
    }
    // The flush hands QFile's own buffer to the system first; fsync alone would miss bytes still
    // held there.
    if (!dest.flush() || ::fsync(dest.handle()) != 0) {
        *error = QStringLiteral("%1: %2").arg(destPath, dest.errorString());
        return false;
    }
    // The mode is set after the data is written, and a refusal here does not fail the copy.
    dest.setPermissions(source.permissions());
    return true;
}

bool copyTree(const QString& sourcePath, const QString& destPath, QString* error)
{
    struct stat info {};
    if (!lstatPath(sourcePath, &info)) {
        *error = QStringLiteral("%1: %2").arg(sourcePath, errnoText(errno));
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        // For a link, st_size is the length of its target text. readlink adds no terminator, so
        // the result is cut to the length it returns: for the target "a/b" the buffer has 4 bytes,
        // length is 3, and left(3) gives a terminated string for symlink.
        QByteArray target(static_cast<qsizetype>(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(encoded(sourcePath).constData(), target.data(), static_cast<size_t>(target.size()));
        if (length < 0 || ::symlink(target.left(length).constData(), encoded(destPath).constData()) != 0) {
            *error = QStringLiteral("%1: %2").arg(sourcePath, errnoText(errno));
            return false;
        }
        return true;
    }
    if (S_ISREG(info.st_mode))
        return copyFileData(sourcePath, destPath, error);
    if (!S_ISDIR(info.st_mode)) {
        // Devices, pipes and sockets have no data to copy; reading a pipe
        // would wait forever.
        *error = QStringLiteral("%1: not a file, folder or link").arg(sourcePath);
        return false;
    }
    // The owner's read, write and search bits are added so that the children can be created
    // inside: a source folder of mode 0555 is requested as 0755, less the process's umask. The
    // added bits stay on the copy.
    if (::mkdir(encoded(destPath).constData(), (info.st_mode & 07777) | S_IRWXU) != 0) {
        *error = QStringLiteral("%1: %2").arg(destPath, errnoText(errno));
        return false;
    }
    // Hidden and System bring in dot files, broken links and special files. A special file thus
    // fails the copy in the check above instead of being left out silently.
    const QStringList names = QDir(sourcePath).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // The first child that fails ends the whole copy; copyBeside then removes the partial tree.
    for (const QString& name : names) {
        if (!copyTree(sourcePath + QLatin1Char('/') + name, destPath + QLatin1Char('/') + name, error))
            return false;
    }
    return true;
}

// The longest name, in bytes, that the folder's file system takes.
qsizetype nameLengthLimit(const QString& folder)
{
    // pathconf gives -1 both on failure and when there is no fixed limit; 255 then stands in.
    const long limit = ::pathconf(encoded(folder).constData(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<qsizetype>(limit) : 255;
}

// A folder copied or moved into itself would never end.
bool isInside(const QString& path, const QString& folder)
{
    // The paths are compared as text, with links not resolved. The added slash keeps "/a/bc" from
    // counting as inside "/a/b", and a path equal to the folder is not inside it either.
    const QString inner = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString outer = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return inner.startsWith(outer + QLatin1Char('/'));
}

} // namespace

QString siblingPathFor(const QString& destPath)
{
    const QFileInfo info(destPath);
    const QString folder = info.absolutePath();
    const QString unique = QStringLiteral(".vividodi-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // The unique part makes the name unique; the kept name only helps a
    // person tell what the sibling is. A kept name near the folder's limit
    // would push the sibling past it, so the kept name gives way, whole
    // characters at a time.
    const qsizetype room = nameLengthLimit(folder) - 1 - encoded(unique).size();
    // Under a limit of 255 bytes the unique part takes 22 and the leading dot 1, which leaves room
    // for 232: an ASCII name of 240 bytes loses its last 8.
    QString name = info.fileName();
    // The size is measured in encoded bytes, not QChars, since one character may take several
    // bytes. If room is negative the loop still ends, with an empty name.
    while (!name.isEmpty() && encoded(name).size() > room) {
        name.chop(1);
        // A character outside the basic plane is two QChars; once its low half is gone, the high
        // half left at the end must go too.
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return folder + QStringLiteral("/.") + name + unique;
}

bool flushToDisk(const QString& path, QString* error)
{
    // Read-only, because a folder cannot be opened for writing, and fsync accepts such a
    // descriptor.
    const int descriptor = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool flushed = descriptor >= 0 && ::fsync(descriptor) == 0;
    // The message is made before close, which could change errno.
    if (!flushed)
        *error = QStringLiteral("%1: %2").arg(path, errnoText(errno));
    if (descriptor >= 0)
        ::close(descriptor);
    return flushed;
}

bool removeItem(const QString& path)
{
    // An item that is already absent counts as removed, so cleanup may call this for a sibling
    // that was never created.
    struct stat info {};
    if (!lstatPath(path, &info))
        return errno == ENOENT;
    // lstat describes the link itself, so a link to a folder is unlinked here and does not reach
    // the recursive removal.
    if (!S_ISDIR(info.st_mode))
        return ::unlink(encoded(path).constData()) == 0;
    // removeRecursively deletes links found inside, never what they point to.
    return QDir(path).removeRecursively();
}

bool replaceWithSibling(const QString& siblingPath, const QString& destPath, QString* error)
{
    struct stat sibling {};
    struct stat dest {};
    const bool destExists = lstatPath(destPath, &dest);
    // If this fails, info stays zeroed and the sibling counts as no folder; the rename below then
    // reports the missing item.
    lstatPath(siblingPath, &sibling);
    // One rename is enough when the destination is free or neither item is a folder. If either one
    // is a folder and the destination exists, the old item is set aside first, even when it is an
    // empty folder.
    const bool plainRename = !destExists || (!S_ISDIR(dest.st_mode) && !S_ISDIR(sibling.st_mode));
    if (plainRename) {
        if (renamePath(siblingPath, destPath))
            return true;
        *error = QStringLiteral("%1: %2").arg(destPath, errnoText(errno));
        return false;
    }
    // A folder cannot be renamed over a non-empty folder, nor a file over a
    // folder: set the old item aside, and put it back if the new one fails.
    const QString aside = siblingPathFor(destPath);
    if (!renamePath(destPath, aside)) {
        *error = QStringLiteral("%1: %2").arg(destPath, errnoText(errno));
        return false;
    }
    // The message is made before the old item is renamed back, as that second rename could change
    // errno.
    if (!renamePath(siblingPath, destPath)) {
        *error = QStringLiteral("%1: %2").arg(destPath, errnoText(errno));
        renamePath(aside, destPath);
        return false;
    }
    // The new item is already in place, so the outcome of removing the old one does not alter the
    // result.
    removeItem(aside);
    return true;
}

bool copyReplacing(const QString& sourcePath, const QString& destPath, QString* error)
{
    const QString sibling = copyBeside(sourcePath, destPath, error);
    if (sibling.isEmpty())
        return false;
    // The copy is complete by now, but without its place it is of no use, so it is removed and the
    // source stays untouched.
    if (!replaceWithSibling(sibling, destPath, error)) {
        removeItem(sibling);
        return false;
    }
    return true;
}

QString copyBeside(const QString& sourcePath, const QString& destPath, QString* error)
{
    // Checked before anything is created: the sibling would lie inside the source too, and
    // copyTree would meet its own output.
    if (isInside(destPath, sourcePath)) {
        *error = QStringLiteral("%1 lies inside %2").arg(destPath, sourcePath);
        return QString();
    }
    const QString sibling = siblingPathFor(destPath);
    if (!copyTree(sourcePath, sibling, error)) {
        removeItem(sibling);
        return QString();
    }
    return sibling;
}

bool moveReplacing(const QString& sourcePath, const QString& destPath, QString* error)
{
    if (isInside(destPath, sourcePath)) {
        *error = QStringLiteral("%1 lies inside %2").arg(destPath, sourcePath);
        return false;
    }
    // Renaming inside one file system is atomic and keeps the data where it
    // is; staging it as a sibling first lets a folder replace a folder.
    const QString sibling = siblingPathFor(destPath);
    // Success shows that source and destination share a file system, so no data has to be copied.
    if (renamePath(sourcePath, sibling)) {
        if (replaceWithSibling(sibling, destPath, error))
            return true;
        // The staged item is the only copy of the source, so it is renamed back, not removed.
        renamePath(sibling, sourcePath);
        return false;
    }
    // Only a rename across file systems goes on to copying; any other error would not be cured by
    // it.
    if (errno != EXDEV) {
        *error = QStringLiteral("%1: %2").arg(sourcePath, errnoText(errno));
        return false;
    }
    if (!copyReplacing(sourcePath, destPath, error))
        return false;
    // True means that the destination is in place. If the source could not be removed, the result
    // is still true, and *error tells the caller that both now exist.
    if (!removeItem(sourcePath))
        *error = QStringLiteral("%1: copied, but the original could not be removed").arg(sourcePath);
    return true;
}

} // namespace FileReplacement

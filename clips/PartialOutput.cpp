#include "PartialOutput.h"

#include "FileReplacement.h"
#include "Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kBundleDocument = QStringLiteral("Info.fcpxml");

// A bundle folder with no document in it yet may be one an export is just
// making; one left so for this long is not.
constexpr qint64 kSettledSeconds = 60;

// The partial outputs that exports of this process are writing.
QMutex& claimsMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString>& claims()
{
    static QSet<QString> paths;
    return paths;
}

QString claimKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isClaimed(const QString& path)
{
    const QMutexLocker locker(&claimsMutex());
    return claims().contains(claimKey(path));
}

bool lstatPath(const QString& path, struct stat* info)
{
    return ::lstat(QFile::encodeName(path).constData(), info) == 0;
}

// Whether the plain file at path is free of an export's lock: the lock is
// taken and let go again at once. Not free when it cannot be told.
bool isUnlockedFile(const QString& path)
{
    struct stat info {};
    if (!lstatPath(path, &info) || !S_ISREG(info.st_mode))
        return false;
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    const bool unlocked = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    ::close(descriptor);
    return unlocked;
}

// A partial output that no export is writing any more.
bool isLeftover(const QString& path)
{
    struct stat info {};
    if (!lstatPath(path, &info))
        return false;
    if (S_ISREG(info.st_mode))
        return isUnlockedFile(path);
    if (!S_ISDIR(info.st_mode))
        return false;
    const QStringList items =
        QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (items.isEmpty())
        return QDateTime::currentSecsSinceEpoch() - qint64(info.st_mtime) >= kSettledSeconds;
    return items == QStringList{kBundleDocument} && isUnlockedFile(QDir(path).filePath(kBundleDocument));
}

} // namespace

PartialOutput::PartialOutput(const QString& destPath)
    : m_path(FileReplacement::siblingPathFor(destPath))
{
    const QMutexLocker locker(&claimsMutex());
    claims().insert(claimKey(m_path));
}

PartialOutput::~PartialOutput()
{
    const QMutexLocker locker(&claimsMutex());
    claims().remove(claimKey(m_path));
}

bool PartialOutput::lockWhileWriting(int fileDescriptor)
{
    return fileDescriptor >= 0 && ::flock(fileDescriptor, LOCK_EX | LOCK_NB) == 0;
}

bool PartialOutput::isPartialOutputName(const QString& name)
{
    static const QRegularExpression form(QStringLiteral("^\\..+\\.fcpxmld?\\.vividodi-[0-9a-f]{12}$"));
    return form.match(name).hasMatch();
}

QStringList PartialOutput::removeLeftoversInFolder(const QString& folder)
{
    QStringList removed;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!isPartialOutputName(name))
            continue;
        const QString path = dir.filePath(name);
        if (isClaimed(path) || !isLeftover(path))
            continue;
        if (FileReplacement::removeItem(path))
            removed << path;
        else
            VELL_LOG(QStringLiteral("the partial output %1 could not be removed").arg(path));
    }
    return removed;
}

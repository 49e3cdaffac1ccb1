#include "StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace StandardFolders {

namespace {
QString located(QStandardPaths::StandardLocation location)
{
    QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        path = QDir::homePath();
    ensureFolder(path);
    return QDir::cleanPath(path);
}
} // namespace

bool ensureFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QDir().mkpath(path);
}

namespace {
// Only its user may enter a runtime folder; Qt refuses any other mode.
constexpr mode_t kPrivateFolderMode = S_IRWXU;

// A folder of this user's that nobody else can reach, or can be made so.
bool isOwnPrivateFolder(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    return (info.st_mode & 07777) == kPrivateFolderMode || ::chmod(path.constData(), kPrivateFolderMode) == 0;
}
} // namespace

QString ensureRuntimeFolder()
{
    const QString named = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!named.isEmpty() && QFileInfo(named).isDir())
        return named;

    const QString base = QDir(QDir::tempPath())
                             .filePath(QStringLiteral("corvantide-vividodi-runtime-%1").arg(static_cast<qulonglong>(::getuid())));
    QByteArray path = QFile::encodeName(base);
    if (::mkdir(path.constData(), kPrivateFolderMode) != 0 && errno != EEXIST)
        return QString();
    if (!isOwnPrivateFolder(path)) {
        // Somebody else's, or a link: never used, and never removed either.
        path = QFile::encodeName(base + QStringLiteral("-XXXXXX"));
        if (::mkdtemp(path.data()) == nullptr)
            return QString();
    }
    qputenv("XDG_RUNTIME_DIR", path);
    return QFile::decodeName(path);
}

QString applicationSupport()
{
    return located(QStandardPaths::GenericDataLocation);
}

QString documents()
{
    return located(QStandardPaths::DocumentsLocation);
}

QString configuration()
{
    return located(QStandardPaths::GenericConfigLocation);
}

} // namespace StandardFolders

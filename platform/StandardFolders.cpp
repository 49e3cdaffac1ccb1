#include "StandardFolders.h"

#include <QDir>
#include <QStandardPaths>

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

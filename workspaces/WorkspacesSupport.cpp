#include "WorkspacesSupport.h"

#include "Log.h"

#include <QFile>
#include <QFileInfo>

namespace WorkspacesSupport {

QVariantList asVariantList(const QStringList& texts)
{
    QVariantList values;
    values.reserve(texts.size());
    for (const QString& text : texts)
        values << text;
    return values;
}

QString withSqlEnding(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".sql")) ? fileName : fileName + QStringLiteral(".sql");
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

void removeDatabaseFile(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = path + QLatin1String(suffix);
        if (QFileInfo(file).isFile() && !QFile::remove(file))
            VELL_LOG(QStringLiteral("could not remove %1").arg(file));
    }
}

} // namespace WorkspacesSupport

#include "OpenRequests.h"

#include <QFileInfo>

OpenRequestKind openRequestKindForPath(const QString& path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QString name = QFileInfo(trimmed).fileName().toLower();
    const QString extension = QFileInfo(name).suffix();
    if (extension == QLatin1String("qzbak"))
        return OpenRequestKind::Backup;
    if (extension == QLatin1String("fcpxml") || extension == QLatin1String("fcpxmld"))
        return OpenRequestKind::FCPXML;
    if (name == QLatin1String("userdata.sql") || extension == QLatin1String("cvlog"))
        return OpenRequestKind::CompanionLog;
    return OpenRequestKind::Unsupported;
}

#include "Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace Resources {

QString folder()
{
    const QString fromEnvironment = qEnvironmentVariable("VIVIDODI_RESOURCES");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment);
    if (!QCoreApplication::instance())
        return QString();
    // Beside the executable in the build tree; under share/ once installed.
    const QString executableFolder = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {executableFolder + QStringLiteral("/resources"),
                                     executableFolder + QStringLiteral("/../share/corvantide-vividodi/resources")}) {
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    }
    return QString();
}

QString preferredLocalization()
{
    const QStringList languages = QLocale().uiLanguages();
    if (languages.isEmpty())
        return QStringLiteral("en");
    QString first = languages.first();
    first = first.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0);
    return first.isEmpty() || first == QLatin1String("C") ? QStringLiteral("en") : first;
}

QStringList splitResourceName(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {fileName, QString()};
    return {fileName.left(dot), fileName.mid(dot + 1)};
}

QString pathForResource(const QString& name, const QString& type)
{
    const QString base = folder();
    if (base.isEmpty() || name.isEmpty())
        return QString();
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    // A resource name is one plain file name: never a path out of the folder.
    if (fileName.contains(QLatin1Char('/')) || fileName == QLatin1String("..") || fileName == QLatin1String("."))
        return QString();
    const QStringList candidates = {
        base + QLatin1Char('/') + preferredLocalization() + QStringLiteral(".lproj/") + fileName,
        base + QLatin1Char('/') + fileName,
        base + QStringLiteral("/en.lproj/") + fileName,
    };
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return QString();
}

} // namespace Resources

#include "PanelStartFolders.h"

#include "UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVariantMap>

namespace {

const QString kFoldersKey = QStringLiteral("NSNavLastRootDirectory");

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString typesKey(const QStringList& fileTypes)
{
    QStringList types;
    for (const QString& type : fileTypes)
        types << type.toLower();
    types.sort();
    types.removeDuplicates();
    return types.join(QLatin1Char(','));
}

} // namespace

PanelStartFolders::PanelStartFolders(UserDefaults& defaults)
    : m_defaults(defaults)
{
}

QString PanelStartFolders::startFolderForKind(const QString& kind) const
{
    const QVariant stored = m_defaults.objectForKey(kFoldersKey);
    const QString remembered = stored.typeId() == QMetaType::QVariantMap ? stored.toMap().value(kind).toString()
                                                                         : m_defaults.stringForKey(kFoldersKey);
    if (isFolder(remembered))
        return QDir::cleanPath(remembered);
    // Looked up, never made: a panel is no reason to add a folder to home.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (isFolder(documents))
        return QDir::cleanPath(documents);
    return QDir::homePath();
}

void PanelStartFolders::rememberFolderForKind(const QString& folder, const QString& kind)
{
    if (!isFolder(folder) || kind.isEmpty())
        return;
    const QVariant stored = m_defaults.objectForKey(kFoldersKey);
    QVariantMap folders = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
    folders.insert(kind, QFileInfo(folder).absoluteFilePath());
    m_defaults.setObjectForKey(folders, kFoldersKey);
}

QString PanelStartFolders::kindOfOpenPanel(const QStringList& fileTypes, bool chooseDirectories)
{
    if (chooseDirectories)
        return QStringLiteral("open folder");
    return QStringLiteral("open ") + typesKey(fileTypes);
}

QString PanelStartFolders::kindOfSavePanel(const QStringList& fileTypes)
{
    return QStringLiteral("save ") + typesKey(fileTypes);
}

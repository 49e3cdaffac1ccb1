/*
 * Puts the application's own settings on top of the inherited ones. Factory values are loaded from
 * a property list and registered with the store, and the accessors read and write single string
 * keys through the base class. Reading the clips sort key may also write, because an outdated name
 * is replaced in the store.
 */
#include "VividodiPrefs.h"

#include "Log.h"
#include "PlistFile.h"
#include "Resources.h"
#include "UserDefaults.h"

VividodiPrefs::VividodiPrefs(UserDefaults* store)
    : CorvantidePrefs(store)
{
}

void VividodiPrefs::registerPrefs()
{
    // Comes before the resource checks, so the early returns below can't skip it.
    moveSecretsToKeychain();
    const QString path = Resources::pathForResource(QStringLiteral("VividodiUserDefaults"), QStringLiteral("plist"));
    if (path.isEmpty()) {
        VELL_LOG(QStringLiteral("ERROR: no factory settings resource"));
        return;
    }
    const QVariant defaults = PlistFile::read(path);
    if (defaults.typeId() != QMetaType::QVariantMap) {
        VELL_LOG(QStringLiteral("ERROR: factory settings at '%1' are not a dictionary").arg(path));
        return;
    }
    store().registerDefaults(defaults.toMap());
}

void VividodiPrefs::savePrefsForKeyForStateOfCheckbox(const QString& key, int checkState)
{
    // Readers test for 1; Qt reports a ticked box as 2.
    store().setIntegerForKey(checkState == Qt::Unchecked ? 0 : 1, key);
}

// Each getter and setter pair repeats its key literal. Both must stay identical, or a written
// value would not be read back.
QString VividodiPrefs::currentProjectNameStr() { return stringForKey(QStringLiteral("currentProjectNameStr")); }
void VividodiPrefs::setCurrentProjectNameStr(const QString& value) { setStringForKey(value, QStringLiteral("currentProjectNameStr")); }
QString VividodiPrefs::currentClipsProject() { return stringForKey(QStringLiteral("currentClipsProject")); }
void VividodiPrefs::setCurrentClipsProject(const QString& value) { setStringForKey(value, QStringLiteral("currentClipsProject")); }
QString VividodiPrefs::watchFolderPath() { return stringForKey(QStringLiteral("watchFolderPath")); }
void VividodiPrefs::setWatchFolderPath(const QString& value) { setStringForKey(value, QStringLiteral("watchFolderPath")); }
QString VividodiPrefs::currentProject() { return stringForKey(QStringLiteral("currentProject")); }
void VividodiPrefs::setCurrentProject(const QString& value) { setStringForKey(value, QStringLiteral("currentProject")); }

// A stored "filename" is returned as "mediaFilename" and saved that way, so the next read takes
// the last branch and writes nothing. Unknown or empty values come back unchanged.
QString VividodiPrefs::clipsSortKey()
{
    const QString key = QStringLiteral("clipsSortKey");
    const QString value = stringForKey(key);
    QString mapped;
    if (value == QLatin1String("dateCreated"))
        mapped = QStringLiteral("matchDate");
    else if (value == QLatin1String("filename"))
        mapped = QStringLiteral("mediaFilename");
    else
        return value;
    setStringForKey(mapped, key);
    return mapped;
}

// Stores the name unmapped; an old one is translated at the next read.
void VividodiPrefs::setClipsSortKey(const QString& value)
{
    setStringForKey(value, QStringLiteral("clipsSortKey"));
}

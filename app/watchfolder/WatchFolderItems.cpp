/*
 * Finds the importable items of a folder and tells when one has stopped changing. nextReadyItem()
 * takes the names from candidateNames(), measures each with signatureOf() and compares the result
 * with the sighting kept in m_seen from the previous call. Readiness therefore needs at least two
 * calls on the same object, with a clock that moves forward.
 */
#include "WatchFolderItems.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace {

const QLatin1String kDocumentExtension("fcpxml");
const QLatin1String kBundleExtension("fcpxmld");
const QLatin1String kBundleDocument("Info.fcpxml");

} // namespace

QString WatchFolderItems::canonicalPath(const QString& path)
{
    // Qt gives an empty canonical path for something that does not exist, such as an "Imported"
    // folder not made yet; the cleaned absolute path stands in, with links left unresolved.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}

bool WatchFolderItems::isBundleName(const QString& name)
{
    return QFileInfo(name).suffix().compare(kBundleExtension, Qt::CaseInsensitive) == 0;
}

bool WatchFolderItems::isDocumentName(const QString& name)
{
    return isBundleName(name) || QFileInfo(name).suffix().compare(kDocumentExtension, Qt::CaseInsensitive) == 0;
}

QStringList WatchFolderItems::candidateNames(const QString& folder, const QString& importedFolder)
{
    const QDir dir(folder);
    QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Compares character codes, whatever the locale, so "B" comes before "a". This order decides
    // which of several ready items goes first.
    std::sort(names.begin(), names.end());
    const QString imported = canonicalPath(importedFolder);
    QStringList candidates;
    // "Imported" leading back into the folder itself: every move would bring
    // the item back for another import.
    if (imported == canonicalPath(folder))
        return candidates;
    for (const QString& name : names) {
        if (!isDocumentName(name))
            continue;
        const QString path = dir.filePath(name);
        // Catches a link with a document's name that leads to the imported folder.
        if (canonicalPath(path) == imported)
            continue;
        const QFileInfo item(path);
        // A plain document is a file, a bundle a folder; the other way round
        // it is not what its name says.
        if (isBundleName(name) ? !item.isDir() : !item.isFile())
            continue;
        candidates << name;
    }
    return candidates;
}

std::optional<WatchFolderItems::Signature> WatchFolderItems::signatureOf(const QString& path)
{
    const QFileInfo item(path);
    if (!item.isDir()) {
        if (!item.isFile())
            return std::nullopt;
        return Signature{item.size(), item.lastModified()};
    }
    if (!QFileInfo(QDir(path).filePath(kBundleDocument)).isFile())
        return std::nullopt;
    // A bundle is as settled as the newest of its files.
    Signature signature{0, item.lastModified()};
    // Sizes are added up and the latest time wins: files of 100 and 40 bytes give 140. A change in
    // any one of them thus changes the signature. Linked folders inside the bundle are not
    // entered.
    QDirIterator files(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        signature.size += file.size();
        signature.modified = std::max(signature.modified, file.lastModified());
    }
    return signature;
}

std::optional<QString> WatchFolderItems::nextReadyItem(const QString& folder, const QString& importedFolder,
                                                       double now)
{
    std::optional<QString> ready;
    QHash<QString, Sighting> seen;
    for (const QString& name : candidateNames(folder, importedFolder)) {
        const std::optional<Signature> signature = signatureOf(QDir(folder).filePath(name));
        // Left out of `seen` as well, so its settling starts only once it can be measured.
        if (!signature)
            continue;
        // The time restarts at `now` unless the signature is unchanged. With calls at 5, 10 and 15
        // seconds, an item first seen at 5 is ready at 10 (5 >= 3); if it changed by 10, it is
        // ready at 15 at the earliest.
        Sighting sighting{*signature, now};
        if (const auto earlier = m_seen.constFind(name);
            earlier != m_seen.constEnd() && earlier->signature == *signature)
            sighting.since = earlier->since;
        seen.insert(name, sighting);
        // The loop goes on after a hit, since leaving early would drop the later items' sightings.
        if (!ready && now - sighting.since >= kSettleSeconds)
            ready = name;
    }
    // Items that went away are forgotten; one that comes back starts again.
    m_seen = seen;
    return ready;
}

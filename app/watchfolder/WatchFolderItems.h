#pragma once

// What the watch folder holds and which of it is ready to import.
//
// An item is an FCPXML document, as a plain ".fcpxml" file or a ".fcpxmld"
// bundle (which needs its "Info.fcpxml"); anything else is left alone, and so
// is the "Imported" folder wherever a link or a spelling makes it appear. An
// item is ready once it has been seen with the same size and modification
// time for at least kSettleSeconds: a writer still busy changes one of them,
// and a plain file is held to the same test as a bundle.
//
// Time is the caller's clock (the scheduler's seconds), so a virtual clock
// drives it in tests exactly as the run loop does in the program.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class WatchFolderItems
{
public:
    static constexpr double kSettleSeconds = 3.0;

    // The folder's importable items, by name in plain text order.
    static QStringList candidateNames(const QString& folder, const QString& importedFolder);
    // The path with links and "..", "." and trailing slashes resolved (as
    // far as it exists), for comparing two folders.
    static QString canonicalPath(const QString& path);
    // "fcpxml" or "fcpxmld" (any case) names a document.
    static bool isDocumentName(const QString& name);
    static bool isBundleName(const QString& name);

    // The first item, by name, that is ready at `now`; looks at every
    // candidate so that each one's settling starts at its first sighting.
    std::optional<QString> nextReadyItem(const QString& folder, const QString& importedFolder, double now);

    // Starts afresh (another folder, or the timer stopped).
    void forget() { m_seen.clear(); }

private:
    struct Signature {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Signature& other) const = default;
    };
    struct Sighting {
        Signature signature;
        double since = 0;
    };

    // Nothing when the item cannot be read whole yet (a bundle without its
    // document).
    static std::optional<Signature> signatureOf(const QString& path);

    QHash<QString, Sighting> m_seen;
};

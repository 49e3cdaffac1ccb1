#pragma once

// The copy of an imported item that the "FCPX Import" folder keeps: that
// folder holds the last imported item and nothing else.
//
// The copy is written while the item is read, on a thread of its own,
// beside its place in the folder and with its data on the disk, so that the
// end of the read does not wait for it. It takes its place, and the rest of
// the folder goes, only when keep() is asked once the import has been
// stored; a copy that never takes its place is removed, so a failed import
// leaves the folder as it was.

#include <QString>

#include <future>
#include <optional>

class KeptImportCopy
{
public:
    // Starts copying the item (a document file or a bundle folder).
    explicit KeptImportCopy(const QString& itemPath);
    // Waits for the copy, and removes it unless it was kept.
    ~KeptImportCopy();
    KeptImportCopy(const KeptImportCopy&) = delete;
    KeptImportCopy& operator=(const KeptImportCopy&) = delete;

    // Waits for the copy, puts it in the item's place and clears the rest
    // of the folder; answers why the item could not be kept, empty when it
    // was or when there was nothing to keep. Asked once.
    QString keep();

private:
    struct Copy {
        // The copy written beside its place (empty when the item already
        // lies there); nothing when it could not be written.
        std::optional<QString> sibling;
        QString error;
    };

    QString m_itemName;
    QString m_folder;
    QString m_destination;
    // The answer when no copy was started.
    std::optional<QString> m_notStarted;
    std::future<Copy> m_copy;
};

#pragma once

// The clip data of one FCPXML import, written straight into the clip store's
// own file inside one transaction on a connection of its own. The
// transaction begins by emptying the store's clips, their formats, the
// element tree and the matches, and the reader fills and ties the rows
// together there; only when that has all gone well does replaceClipStore
// commit them. Until then every other connection still reads the clip store,
// its matches and the user's date and timecode edits exactly as they were,
// and a read that fails, or a process killed half way, leaves them so: the
// transaction is rolled back and nothing of the import is kept.
//
// Keys continue from the store's own, so a clip never comes back under a key
// that an earlier import gave to another clip.
//
// Every statement is watched: one that fails (a full disk, a locked file, a
// broken row) marks the store, and a marked store is never committed.

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class ClipFormats;
class ClipTags;
class Clips;

class ClipImportStore
{
public:
    // Begins an import on the database file of `store` (the clip store's
    // clips); null, with the reason, when it cannot begin.
    static std::unique_ptr<ClipImportStore> beginOn(Clips& store, QString* error);
    // Rolls back whatever was not committed and closes the connection.
    ~ClipImportStore();
    ClipImportStore(const ClipImportStore&) = delete;
    ClipImportStore& operator=(const ClipImportStore&) = delete;

    // The import's records. Element rows waiting to go in many at a time
    // (tagWriter) are written first, so whatever is asked through any of
    // them sees every row written so far.
    Clips& clips();
    ClipFormats& formats();
    ClipTags& tags();
    // The element rows' writer for a reader that only adds rows: they may
    // wait and go in many to a statement.
    ClipTags& tagWriter() { return *m_tags; }

    // Whether a statement of the import has failed, and the first failure.
    bool hasFailed() const;
    QString failureMessage() const;
    // Marks the import as failed for a reason found outside its statements.
    void markFailed(const QString& message);

    // The key the next row of a table will get.
    qint64 nextKeyOf(const char* table);

    // Makes the import's rows the clip store's: remakes the indexes set
    // aside for the read and commits. On failure nothing changed and error
    // says why.
    bool replaceClipStore(QString* error);

private:
    ClipImportStore() = default;
    void emptyTablesForImport();
    void countKeysOnFromKeptRows();

    std::unique_ptr<Clips> m_clips;
    std::unique_ptr<ClipFormats> m_formats;
    std::unique_ptr<ClipTags> m_tags;
    // Every table's last key before the read, by name.
    QHash<QString, qint64> m_keysBefore;
    // The statements that make again the indexes set aside for the read.
    QStringList m_droppedIndexes;
    QString m_failure;
};

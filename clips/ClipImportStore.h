#pragma once

// The clip data of one FCPXML import, built apart from the clip store: a
// fresh database file beside the store's own, holding the same three tables
// (clips, their formats and the element tree). The reader fills it row by
// row and ties it together there; only when that has all gone well does
// replaceClipStore put its rows in place of the store's, in one transaction
// that also empties the matches. Until then the clip store, its matches and
// the user's date and timecode edits stay exactly as they were, and a read
// that fails or is killed half way leaves at most this file behind, which
// the next import removes.
//
// Keys continue from the store's own, so a clip never comes back under a key
// that an earlier import gave to another clip.
//
// Every statement on the file is watched: one that fails (a full disk, a
// locked file, a broken row) marks the store, and a marked store is never
// put in place.

#include <QString>

#include <memory>

class ClipFormats;
class ClipTags;
class Clips;

class ClipImportStore
{
public:
    // A new empty store beside the database file of `store` (the clip
    // store's clips); null, with the reason, when it cannot be made.
    static std::unique_ptr<ClipImportStore> createBeside(Clips& store, QString* error);
    // Closes the file and removes it.
    ~ClipImportStore();
    ClipImportStore(const ClipImportStore&) = delete;
    ClipImportStore& operator=(const ClipImportStore&) = delete;

    // The store's records. Element rows waiting to go in many at a time
    // (tagWriter) are written first, so whatever is asked of the file
    // through any of them sees every row written so far.
    Clips& clips();
    ClipFormats& formats();
    ClipTags& tags();
    // The element rows' writer for a reader that only adds rows: they may
    // wait and go in many to a statement.
    ClipTags& tagWriter() { return *m_tags; }
    QString databasePath() const { return m_path; }

    // Whether a statement on the file has failed, and the first failure.
    bool hasFailed() const;
    QString failureMessage() const;
    // Marks the store as failed for a reason found outside its statements.
    void markFailed(const QString& message);

    // The key the next row of a table will get.
    qint64 nextKeyOf(const char* table);

    // Replaces every row of the clip store's clips, formats and element tree
    // with this store's rows and empties the matches, in one transaction on
    // the store's own file (the four tables live in that file). On failure
    // nothing changed and error says why.
    bool replaceClipStore(Clips& store, QString* error);

    // The name every store file begins with; anything of that name in the
    // folder is a leftover of an interrupted import.
    static const QString& fileNamePrefix();

private:
    explicit ClipImportStore(const QString& path);
    void useScratchFileSettings();
    void continueKeysOf(Clips& store);
    void dropIndexesNotLookedUp();
    void makeTablesKeyedByTheirWriters();

    QString m_path;
    std::unique_ptr<Clips> m_clips;
    std::unique_ptr<ClipFormats> m_formats;
    std::unique_ptr<ClipTags> m_tags;
    QString m_failure;
};

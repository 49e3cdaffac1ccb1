#pragma once

// The element tree of the FCPXML document imported last, from which the
// writer rebuilds the clips and resources of its output: one row of
// `clip_tags` per stored element, linked to its parent row or to its clip.
//
// Siblings are read in insertion order, which is document order. Every new
// row's `createDate` is strictly later than every stored one, even when the
// clock steps back or rows arrive within one tick, and lists order by
// `createDate` and then `pk`, so the written document keeps the order of
// the one that was read.

#include "VellActiveRecord.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace ClipStoreSupport {
class BoundStatement;
class RowInserter;
}

class ClipTags : public VellActiveRecord
{
public:
    static constexpr const char* kTableName = "clip_tags";

    // Row roles (`parent_type`).
    static constexpr const char* kVersionRole = "v";
    static constexpr const char* kLibraryRole = "l";
    static constexpr const char* kKeywordCollectionRole = "e";
    static constexpr const char* kMediaRole = "m";
    static constexpr const char* kAssetRole = "a";
    static constexpr const char* kClipChildRole = "c";
    static constexpr const char* kTopClipRole = "clip";
    static constexpr const char* kNestedRole = "t";

    static const QStringList& columnNames();
    static const QString& createTableSql();

    void wakeFromInit() override;
    void nuInstance() override;
    void loadFieldMembers() override;
    // A new row whose tag name begins "keyword" is not stored again when an
    // identical one exists; pk then stays 0.
    void save() override;

    qint64 idForTagParentTypeParentID(const QString& tagName, const QString& parentType, qint64 parentID);
    qint64 idForOldestTagParentID(const QString& tagName, qint64 parentID);
    qint64 idForNewestTagParentID(const QString& tagName, qint64 parentID);
    qint64 idForTagParentIDSortDateDescending(const QString& tagName, qint64 parentID, bool descending);
    qint64 idForTagParentTypeContents(const QString& tagName, const QString& parentType, const QString& contents);
    // pattern: an SQL LIKE pattern over the attributes' JSON text, wildcards
    // supplied by the caller; a backslash makes the character after it
    // literal (VellActiveRecord::likeEscaped).
    qint64 idForTagParentTypeAttribsSearchStr(const QString& tagName, const QString& parentType, const QString& pattern);
    QVariantList tagIDsForTagParentTypeParentID(const QString& tagName, const QString& parentType, qint64 parentID);
    QVariantList tagIDsForParentIDParentType(qint64 parentID, const QString& parentType);
    QVariantList tagIDsForTagName(const QString& tagName);
    // The media representation read inside an asset: rows are stored in
    // document order, so it is the first media-rep row after the asset's row
    // and before the next asset's; 0 when there is none.
    qint64 mediaRepIDInsideAssetTagID(qint64 assetTagID);
    QStringList contentsForTagName(const QString& tagName);
    void deleteAllForTagName(const QString& tagName);

    // ---- Reading every row at once ----
    // An export reads each element row several times and asks for the
    // children of each: holding the rows in memory makes those look-ups,
    // and openWithIntegerID, answer without a statement. While the rows are
    // held the table must not change (a save drops them). Answers whether
    // the rows are held; a table with a row the look-ups could not answer
    // from memory as the database would (a NULL or non-integer key column)
    // is left to the database.
    bool holdRowsForReading();
    void releaseRowsForReading();
    bool holdsRowsForReading() const { return m_held != nullptr; }
    // Hides the base's: a held row is loaded from memory.
    void openWithIntegerID(qint64 pk);

    // For an object that is the only writer of its table (a private import
    // file): the latest creation moment is read once and then followed in
    // memory, instead of asked of the table before every new row.
    void followCreateDatesInMemory() { m_followCreateDates = true; }
    // For the same writer: new rows, keyed from firstKey on, and the parents
    // set by saveParentForRecordWithID go through statements of this
    // object's own, compiled once; ownStatementFailure() names the first
    // that failed.
    // New rows may wait and go in rowsPerStatement at a time: every look-up
    // of this object writes them first, and so must whoever asks the table
    // anything through another object (writeWaitingRows).
    void writeThroughOwnStatements(qint64 firstKey, int rowsPerStatement = 1);
    // Then: statements of many new rows run on a thread of their own while
    // this object goes on taking rows (see RowInserter).
    void writeManyRowsApart();
    // Writes the new rows still waiting; answers whether all went in.
    bool writeWaitingRows();
    QString ownStatementFailure() const;
    bool hasOwnStatementFailed() const;
    // Moves a row under another parent; nothing else of it changes.
    void saveParentForRecordWithID(const QString& parentType, qint64 parentID, qint64 pk);
    // The same for a new row that still waits to be written, which then goes
    // in as it would have been stored after the move; answers false, changing
    // nothing, once it is no longer waiting.
    bool saveParentForWaitingRowWithID(const QString& parentType, qint64 parentID, qint64 pk);

    double createDate() const { return m_createDate; }
    void setCreateDate(double v) { m_createDate = v; }
    qint64 parent_id() const { return m_parent_id; }
    void setParent_id(qint64 v) { m_parent_id = v; }
    QString parent_type() const { return m_parent_type; }
    void setParent_type(const QString& v) { m_parent_type = v; }
    QString tag_name() const { return m_tag_name; }
    void setTag_name(const QString& v) { m_tag_name = v; }
    QString contents() const { return m_contents; }
    void setContents(const QString& v) { m_contents = v; }
    // A row opened from the held rows reads its attributes from their
    // stored text when first asked for.
    QVariantMap attribsDict() const;
    void setAttribsDict(const QVariantMap& v);
    // The attributes as the text a save stores, as jsonStringForDict
    // writes it, for a writer that has made it already.
    void setAttribsJsonText(const QString& text);
    // The same given as the UTF-8 of that text, which a new row of this
    // object's own statements stores as it is.
    void setAttribsJsonUtf8(const QByteArray& text);
    // The attributes' stored text (compact JSON in UTF-8) of a row opened
    // from the held rows, shared rather than copied, for a reader that takes
    // the texts as they are; empty for any other row, whose attribsDict()
    // then answers alone.
    const QByteArray& storedAttribsText() const { return m_storedAttribs; }

    // The insertion time of a new row: now, or just after the latest stored
    // one when the clock has not moved past it.
    static double nextCreateDate(double now, double latestStored);

private:
    struct HeldRows;

    qint64 firstID(const QString& where, bool newestFirst = false, const QVariantList& values = {});
    QVariantList ids(const QString& where, const QVariantList& values = {});

    double m_createDate = 0;
    qint64 m_parent_id = 0;
    QString m_parent_type;
    QString m_tag_name;
    QString m_contents;
    mutable QVariantMap m_attribsDict;
    // Set by setAttribsJsonText: the text a save stores, m_attribsDict read
    // from it only when asked for.
    std::optional<QString> m_attribsText;
    // Set by setAttribsJsonUtf8 instead.
    std::optional<QByteArray> m_attribsUtf8;
    // Of a row opened from the held rows: its stored attribute text, its
    // place among the held rows, and whether m_attribsDict was read from it.
    QByteArray m_storedAttribs;
    qsizetype m_heldAt = -1;
    mutable bool m_attribsParsed = true;
    std::shared_ptr<HeldRows> m_held;
    bool m_followCreateDates = false;
    struct OwnStatements;
    std::shared_ptr<OwnStatements> m_own;
    std::optional<double> m_latestCreateDate;
};

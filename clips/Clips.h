#pragma once

// The clips of the FCPXML document imported last: one row of `clips` per
// media asset or multi-camera clip. The reader fills the table, matching
// reads each clip's day, start timecode and duration, the writer reads the
// clips back, and the main window lists, re-dates, re-times and deletes them.
//
// Rows are read by column position; the three columns after `attribs` came
// with later layouts and are added by the upgrade, so rows of an older
// table load with their defaults until then.

#include "ReadAlongside.h"
#include "VellActiveRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class ClipFormats;
struct ClipRowValues;
namespace ClipStoreSupport {
class RowInserter;
class SpelledValues;
}

class Clips : public VellActiveRecord
{
public:
    // What a clip stands for.
    enum MulticamType : qint64 {
        OrdinaryAsset = 0,
        MulticamClip = 1, // made by the reader from a multi-camera clip
        MulticamChild = 2,
    };

    static constexpr const char* kTableName = "clips";

    // What a record does to the stored clips as it opens the table. An
    // import's record, whose rows are about to be replaced, leaves them for
    // the import's own repair at its end.
    enum class OnOpen { Repair, LeaveAsStored };
    explicit Clips(OnOpen onOpen = OnOpen::Repair)
        : m_onOpen(onOpen)
    {
    }
    // The sort key used when the stored one is no column of the list.
    static constexpr const char* kDefaultSortKey = "matchDate";
    static constexpr const char* kMatchCountSortKey = "matchCount";

    // Columns after `pk`, in table order.
    static const QStringList& columnNames();
    static const QString& createTableSql();

    void wakeFromInit() override;
    bool needsDataUpgrade() override;
    void upgradeAllData() override;
    void sanityCheckData();
    // The same repairs, falling back on the rates of these formats (those of
    // the clip store when none are given).
    void sanityCheckData(ClipFormats* fallbackFormats);
    // Whether a row this record saved may be one that sanityCheckData
    // repairs, as it was saved (in doubt, yes). A table holding only rows
    // saved by this record, none of them such, needs no repair.
    bool anySavedRowMayNeedRepair() const { return m_savedRowMayNeedRepair; }
    void nuInstance() override;
    void loadFieldMembers() override;
    // Makes a row read earlier (all columns, as `SELECT *` answers them) the
    // current one, as opening it by its key would.
    void openWithRow(const QVariantList& row);
    void save() override;
    // For the only writer of a private file: new rows, keyed from firstKey
    // on, go through INSERTs of this object's own, compiled once;
    // ownStatementFailure() names the first that failed.
    void writeThroughOwnStatements(qint64 firstKey);
    // For that writer adding many rows and asking nothing of the table
    // meanwhile: between these, new rows may wait and go in many to a
    // statement, on a thread of their own. The end writes the waiting rows
    // and answers whether all of them went in.
    void beginAddingRows();
    bool endAddingRows();
    QString ownStatementFailure() const;
    bool hasOwnStatementFailed() const;
    void deleteRecordWithID(qint64 pk) override;

    double firstValidFps();

    // The clip list: picture clips, sound clips or both (both flags alike
    // means every clip), ordered by a column of the list or by "matchCount".
    QVariantList idsForPictureClipsSoundClipsSortedByAscending(bool pictureClips, bool soundClips,
                                                              const QString& sortKey, bool ascending);
    QVariantList idsForClipsSortedByAscending(const QString& sortKey, bool ascending);
    // The key the list is really ordered by: the given one when it names a
    // column of the list or "matchCount", else the default.
    static QString usableSortKey(const QString& sortKey);

    // "startTC" or "endTC" of a row as timecode text at the row's own rate;
    // "-" when the row or the column does not exist.
    QString timecodeStrFromColumnForRecordWithID(const QString& column, qint64 pk);
    QString timecodeStrFromColumnForRecordWithIDMinusTime(const QString& column, qint64 pk, double seconds);

    bool isAudioClipForRecordID(qint64 pk);
    bool isAudioFilename(const QString& filename) const;

    // Narrowing a selection; the answer keeps the order of the given list.
    QVariantList idsForClipIDsInArrayWhere(const QVariantList& ids, const QString& condition);
    QVariantList idsForPictureClipIDsInArray(const QVariantList& ids);
    QVariantList idsForDateRevertableClipIDsInArray(const QVariantList& ids);
    QVariantList idsForTCRevertableClipIDsInArray(const QVariantList& ids);
    void revertDatesForClipIDs(const QVariantList& ids);
    void revertTimecodeForClipIDs(const QVariantList& ids);

    void resetAllMultiCamAngleIndexes();
    // Stores a clip's current angle; held rows follow.
    void saveAngleIndexForRecordWithID(qint64 angleIndex, qint64 pk);
    qint64 idForClipWithUUID(const QString& uid);
    void markMultiChildrenForAssetRefStr(const QString& assetID);

    // ---- Reading every row at once ----
    // An export opens every clip several times (for its elements, its
    // takes, its place in each sequence): holding the rows in memory, their
    // values converted once, lets openWithIntegerID answer without a
    // statement. While the rows are held the table may change only through
    // resetAllMultiCamAngleIndexes and saveAngleIndexForRecordWithID, which
    // keep them in step; a save or a delete drops them. Answers whether the
    // rows are held.
    bool holdRowsForReading();
    // The rows holdRowsForReading holds, read by `step` on any connection
    // and thread (it touches no record); nothing when a read fails.
    struct HeldRows;
    static std::shared_ptr<HeldRows> readRowsForReading(const ReadAlongside::StepRows& step);
    // Holds rows that readRowsForReading read in the state this record's
    // connection reads now.
    void holdRowsRead(std::shared_ptr<HeldRows> rows);
    void releaseRowsForReading();
    bool holdsRowsForReading() const { return m_held != nullptr; }
    // Hides the base's: a held row is loaded from memory.
    void openWithIntegerID(qint64 pk);

    // ---- The current row ----
    double matchDate() const { return m_matchDate; }
    void setMatchDate(double v) { m_matchDate = v; }
    double createDate() const { return m_createDate; }
    void setCreateDate(double v) { m_createDate = v; }
    double createTime() const { return m_createTime; }
    void setCreateTime(double v) { m_createTime = v; }
    double duration() const { return m_duration; }
    void setDuration(double v) { m_duration = v; }
    double startTC() const { return m_startTC; }
    void setStartTC(double v) { m_startTC = v; }
    double endTC() const { return m_endTC; }
    void setEndTC(double v) { m_endTC = v; }
    double fps() const { return m_fps; }
    void setFps(double v) { m_fps = v; }
    bool dropFrame() const { return m_dropFrame; }
    void setDropFrame(bool v) { m_dropFrame = v; }
    qint64 multicamType() const { return m_multicamType; }
    void setMulticamType(qint64 v) { m_multicamType = v; }
    qint64 angleCount() const { return m_angleCount; }
    void setAngleCount(qint64 v) { m_angleCount = v; }
    qint64 angleIndex() const { return m_angleIndex; }
    void setAngleIndex(qint64 v) { m_angleIndex = v; }
    QString asset_id_str() const { return m_asset_id_str; }
    void setAsset_id_str(const QString& v) { m_asset_id_str = v; }
    QString format_id_str() const { return m_format_id_str; }
    void setFormat_id_str(const QString& v) { m_format_id_str = v; }
    QString mediaFilename() const { return m_mediaFilename; }
    void setMediaFilename(const QString& v) { m_mediaFilename = v; }
    QString name() const { return m_name; }
    void setName(const QString& v) { m_name = v; }
    // Read from the row's text when first asked for.
    QVariantMap attribsDict() const;
    void setAttribsDict(const QVariantMap& v);
    // The attributes as the text jsonStringForDict made of them, stored as
    // it is unless they are asked for first.
    void setAttribsJsonText(const QString& text);
    // The same given as the UTF-8 of that text, which a new row of the own
    // statements stores as it is.
    void setAttribsJsonUtf8(const QByteArray& text);
    double origStartTC() const { return m_origStartTC; }
    void setOrigStartTC(double v) { m_origStartTC = v; }
    bool isAudioClip() const { return m_isAudioClip; }
    void setIsAudioClip(bool v) { m_isAudioClip = v; }
    QString uid() const { return m_uid; }
    void setUid(const QString& v) { m_uid = v; }
    QStringList audioFileExtensionsArray() const { return m_audioFileExtensionsArray; }

private:
    void spellRow(ClipStoreSupport::SpelledValues& row, const QString& attribs) const;
    void spellRow(ClipStoreSupport::SpelledValues& row, const QByteArray& attribsUtf8) const;
    void spellRow(ClipStoreSupport::SpelledValues& row, const std::function<void()>& spellAttribs) const;
    // Where a clip's file name ends as a sound file's does; empty without endings.
    QString audioFilenameCondition() const;
    bool currentRowMayNeedRepair() const;
    bool mayEndAsAudioFilename(const QString& filename) const;

    QVariantList idsWhere(const QVariantList& ids, const QString& condition);
    // Reads the stored rows of these keys into the held rows again.
    void refreshHeldRows(const QVariantList& ids);
    // Adds the rows of a `SELECT *` statement to the held rows.
    static bool holdRowsOfQuery(HeldRows& held, const QString& sql, const ReadAlongside::StepRows& step);
    void loadRowValues(const ClipRowValues& row);

    double m_matchDate = 0;
    double m_createDate = 0;
    double m_createTime = 0;
    double m_duration = 0;
    double m_startTC = 0;
    double m_endTC = 0;
    double m_fps = 30;
    bool m_dropFrame = false;
    qint64 m_multicamType = OrdinaryAsset;
    qint64 m_angleCount = 0;
    qint64 m_angleIndex = 0;
    QString m_asset_id_str;
    QString m_format_id_str;
    QString m_mediaFilename;
    QString m_name;
    // The attributes as stored, until they are asked for.
    mutable QVariantMap m_attribsDict;
    mutable QString m_attribsText;
    mutable bool m_attribsParsed = true;
    bool m_attribsTextIsWritten = false;
    // Loaded from a held row: the stored text's bytes, in place of
    // m_attribsText.
    mutable std::optional<QByteArray> m_attribsStored;
    // Set by setAttribsJsonUtf8, in place of m_attribsText.
    mutable std::optional<QByteArray> m_attribsUtf8;
    double m_origStartTC = 0;
    bool m_isAudioClip = false;
    QString m_uid;
    QStringList m_audioFileExtensionsArray;
    OnOpen m_onOpen = OnOpen::Repair;
    std::shared_ptr<HeldRows> m_held;
    std::shared_ptr<ClipStoreSupport::RowInserter> m_inserter;
    bool m_addingRows = false;
    bool m_savedRowMayNeedRepair = false;
};

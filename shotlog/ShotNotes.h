#pragma once

// The note record: one row of `shotnotes` per note a logger attached to a
// take (text, picture, voice, keywords, mixer, camera, marker, transcript,
// or a timed list note of the product's own list-logging mode). The object
// is the gateway to the table and the holder of one current note (`pk` 0
// means not stored yet).
//
// Guarantees the rest of the shot log relies on:
// - After every operation that changes a take's notes, the take's
//   `shots.notesCount` equals its number of notes and its notes carry marker
//   numbers 1, 2, 3 ... in start order.
// - A note's file name comes from imported data. Every operation that
//   lists, resolves or removes a note file accepts only one plain name
//   inside the Documents folder and acts only on a regular file there,
//   never on a link or a folder.
//
// Sources by concern: ShotNotes.cpp (row, save, kinds), ShotNotesTimed.cpp
// (timed notes and time queries), ShotNotesMaintenance.cpp (ids, counts,
// deletes, marker numbers), ShotNotesFiles.cpp (note files).

#include "VellActiveRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

// The current note's values, columns 2 to 22 of `shotnotes` in table order.
struct ShotNoteRow {
    qint64 history_id = 0;
    double dateCreated = 0;
    QString timecode;
    QString firstname;
    QString lastname;
    QString position;
    QString note;
    QString kind = QStringLiteral("text");
    QString filename;
    qint64 markerNumber = 1;
    QString unit;
    QString dept;
    QString colorName;
    QString note_uuid;
    QString timecodeOut;
    double dateOut = 0;
    double duration = 0;
    QString shot_uuid;
    QString multicamLetter;
    double autoStop = 0;
    QString gmtInfo;
};

// One note that overlaps a clip in time.
struct TimedNoteMatchRow {
    qint64 pk = 0;
    double dateCreated = 0;
    double dateOut = 0;
    QString kind;
};

// A note and the frame rate of its take.
struct NoteRateRow {
    qint64 pk = 0;
    QString fps;
    bool dropFrame = false;
};

// The timing columns of one note.
struct NoteTimingRow {
    QString timecode;
    QString timecodeOut;
    double dateCreated = 0;
    double dateOut = 0;
};

// An open timed note of a take.
struct ActiveTolvaneNoteRow {
    qint64 pk = 0;
    double autoStop = 0;
    QString kind;
    QString note;
};

#define SHOT_NOTE_FIELD(Type, name, setter)              \
    Type name() const { return m_row.name; }             \
    void setter(const Type& value) { m_row.name = value; }

class ShotNotes : public VellActiveRecord
{
public:
    static constexpr int kColumnCount = 23;
    // The oldest layout: up to `note`.
    static constexpr int kOldestColumnCount = 9;

    ShotNotes();
    ~ShotNotes() override;

    static QString createTableStatement();
    // Columns 1 to 22 in table order.
    static QStringList columnNames();

    // ---- Set-up and current row -------------------------------------------
    void wakeFromInit() override;
    void loadFieldMembers() override;
    void nuInstance() override;
    void save() override;

    void refreshTimeZoneInfo();
    void fixNullTimecodeStrings();

    // ---- Answers held for an export (ShotNotesHeld.cpp) ----
    // An export asks for every take's keyword notes and for single values of
    // the notes it writes. While held (see HeldAnswers), these are answered
    // from one read of the table per question, in the statements' own
    // orders. Answers whether they are held.
    bool holdAnswersForReading();
    void releaseAnswersForReading();
    bool holdsAnswersForReading() const { return m_held != nullptr; }
    QVariant valueFromColumnForRecordWithID(const QString& column, qint64 pk) override;
    // While held: a note's row as opening it would load it, without making it
    // the current note, read through one statement compiled once. Nothing
    // when not held, when the note is not found or when the table's rows are
    // narrower than the current layout: opening the note answers those.
    std::optional<ShotNoteRow> heldRowForNoteID(qint64 pk);
    // The same for the values a marker is written from (history_id,
    // timecode, note, timecodeOut) alone; the rest of the row is a new
    // note's.
    std::optional<ShotNoteRow> heldMarkerRowForNoteID(qint64 pk);
    // The notes a take's markers are written from: those that meet this
    // condition (SQL on the notes table).
    static const char* const kMarkerNoteCondition;
    // While held, from the same one reading of the table: the keys of a
    // take's notes that meet kMarkerNoteCondition, in the order of their
    // moments, as History::noteRecordsForHistoryIDWhere answers them; and
    // the count of a take's notes with a start timecode, as
    // Shots::countMarkerNotesForShotID answers it. Nothing when not held,
    // for take 0, and where the order of two notes is left to the database
    // (equal moments, moments that are not numbers).
    std::optional<QList<qint64>> heldMarkerNoteIDsForShotID(qint64 shotID);
    std::optional<qint64> heldMarkerNoteCountForShotID(qint64 shotID);

    // Fills a row from a stored row by place (value 0 is `pk`), as far as the
    // stored row reaches; the rest keep what the row holds. Values has
    // size() and at(i) giving the stored values as the results hold them.
    template <class Values>
    static void readRowValues(ShotNoteRow& row, const Values& values);

    // ---- Data upgrade (ShotNotesUpgrade.cpp) --------------------------------
    // The columns later layouts added, in the order they are added.
    static QList<QStringList> laterColumnPairs();
    // After one upgrade the test answers NO: every step only fills what is
    // empty, marks what is unmarked or deletes what is empty.
    bool needsDataUpgrade() override;
    void upgradeAllData() override;
    void updateUpSyncLogFilename(const QString& fileName);

    const ShotNoteRow& row() const { return m_row; }
    ShotNoteRow& row() { return m_row; }

    SHOT_NOTE_FIELD(qint64, history_id, setHistory_id)
    SHOT_NOTE_FIELD(double, dateCreated, setDateCreated)
    SHOT_NOTE_FIELD(QString, timecode, setTimecode)
    SHOT_NOTE_FIELD(QString, firstname, setFirstname)
    SHOT_NOTE_FIELD(QString, lastname, setLastname)
    SHOT_NOTE_FIELD(QString, position, setPosition)
    SHOT_NOTE_FIELD(QString, note, setNote)
    SHOT_NOTE_FIELD(QString, kind, setKind)
    SHOT_NOTE_FIELD(QString, filename, setFilename)
    SHOT_NOTE_FIELD(qint64, markerNumber, setMarkerNumber)
    SHOT_NOTE_FIELD(QString, unit, setUnit)
    SHOT_NOTE_FIELD(QString, dept, setDept)
    SHOT_NOTE_FIELD(QString, colorName, setColorName)
    SHOT_NOTE_FIELD(QString, note_uuid, setNote_uuid)
    SHOT_NOTE_FIELD(QString, timecodeOut, setTimecodeOut)
    SHOT_NOTE_FIELD(double, dateOut, setDateOut)
    SHOT_NOTE_FIELD(double, duration, setDuration)
    SHOT_NOTE_FIELD(QString, shot_uuid, setShot_uuid)
    SHOT_NOTE_FIELD(QString, multicamLetter, setMulticamLetter)
    SHOT_NOTE_FIELD(double, autoStop, setAutoStop)
    SHOT_NOTE_FIELD(QString, gmtInfo, setGmtInfo)

    // ---- Opening one note (the current row is reset when none is found) ----
    void openNotesOfKindForShotID(const QString& kind, qint64 shotID);
    void openMixerNotesForShotID(qint64 shotID);
    void openScriptNotesForShotID(qint64 shotID);
    void openKeywordNotesForShotID(qint64 shotID);
    void openNoteWithUUID(const QString& uuid);
    // Loads the display columns of the note with that id into the current
    // row; the other values are kept.
    void loadRowDataForShotID(qint64 noteID);

    // ---- Writing without a loaded row -----------------------------------------
    // loggerInfo: department, name, title, unit (a shorter list empties the
    // rest); nullopt keeps the department "Script".
    void saveNoteWithScriptLapsStrLoggerInfoArrayForShotID(const QString& laps,
                                                           const std::optional<QStringList>& loggerInfo,
                                                           qint64 shotID);
    void saveAutoStopDurationDateOutTimecodeOutColorNameForNoteID(double autoStop, double duration, double dateOut,
                                                                  const QString& timecodeOut,
                                                                  const QString& colorName, qint64 noteID);

    // ---- Kind texts ------------------------------------------------------------
    QString guiStrForTolvaneNoteKindStr(const QString& kind);
    QString cameraLetterForCameraNoteKind(const QString& kind);
    static QString inputFieldNameForNoteKind(const QString& kind);
    static QString trimPrefixesFromLapsStr(const QString& text);

    // ---- Timed notes and time queries ------------------------------------------
    // "`shotnotes` n LEFT JOIN `shots` s ... LEFT JOIN `projects` p ...".
    QString joinedTableStr() const;
    // The join followed by "WHERE s.`project_id` = '<id>'".
    QString joinedTableStrForProjectID(qint64 projectID) const;
    static QString whereStrForTolvaneListKind(const QString& listKind);

    // The notes of the project's list-logging takes whose span meets the
    // clip's, earliest first.
    QList<TimedNoteMatchRow> tolvaneNotesWithProjectIDClipStartDateTimeClipEndDateTime(qint64 projectID,
                                                                                       double clipStart,
                                                                                       double clipEnd);
    // Every note the question above can answer for the project, with a
    // start and an end, earliest first and then by key, for matching many
    // clips at once. Nothing when a note keeps a time as text or has no
    // kind: only the question above compares those as the database does.
    // Read from alongsideFile, when named, on a connection of its own.
    std::optional<QList<TimedNoteMatchRow>> tolvaneNotesWithProjectID(qint64 projectID,
                                                                      const QString& alongsideFile = QString());
    QList<NoteRateRow> noteIDsAndTimecodeInfoForShotIDs(const QList<qint64>& shotIDs);
    QList<NoteTimingRow> dateTimeFieldDateForNoteID(qint64 noteID);
    void removeTimecodeForNoteKinds(const QStringList& kinds);
    QList<qint64> tolvaneNoteIDsForShotID(qint64 shotID);

    void stopTolvaneWithNoteIDEndTimeEndTimecodeStr(qint64 noteID, double endTime, const QString& endTimecode);
    void stopAllVividodiForShotIDListKindEndTimeEndTimecodeStr(qint64 shotID, const QString& listKind,
                                                              double endTime, const QString& endTimecode);
    QList<ActiveTolvaneNoteRow> activeTolvaneNotesForShotID(qint64 shotID);
    static std::optional<ActiveTolvaneNoteRow> dictFromActiveTolvaneNotesArrayForSnippetStrNoteKind(
        const QList<ActiveTolvaneNoteRow>& notes, const QString& snippet, const QString& kind);
    qint64 countActiveVividodiForShotIDListKind(qint64 shotID, const QString& listKind);

    // sortBy must be a column of `shotnotes`; the condition is SQL made by
    // the caller over the join's aliases.
    QList<qint64> noteIDsForProjectIDDateRangeStrSortByAscending(qint64 projectID, const QString& condition,
                                                                const QString& sortBy, bool ascending);
    QStringList datesForNotesWithProjectID(qint64 projectID);
    QStringList arrayOfCameraLettersForShotIDs(const QList<qint64>& shotIDs);

    // ---- Ids and lookups -----------------------------------------------------------
    QList<qint64> noteIDsForShotID(qint64 shotID);
    QList<qint64> noteIDsForShotIDKind(qint64 shotID, const QString& kind);
    QList<qint64> cameraNoteIDsForShotID(qint64 shotID);
    qint64 idForCameraLetterShotID(const QString& letter, qint64 shotID);
    qint64 idForNoteWithShotID(const QString& text, qint64 shotID);
    QList<qint64> shotIDsForEmptyNotes();
    static QString emptyNotesWhereClause();

    // ---- Note files -------------------------------------------------------------------
    // Full paths in the Documents folder of the picture and voice notes' files.
    QStringList pathsForImageAndSoundNoteFilesWhere(const QString& condition);
    QStringList filenamesForKindWhere(const QString& kind, const QString& condition);
    qint64 countAllNoteFiles();
    qint64 countNoteFilesForProjectID(qint64 projectID);
    qint64 countNoteFilesForSoundRollWithProjectID(const QString& soundRoll, qint64 projectID);
    qint64 countNoteFilesForShotID(qint64 shotID);
    qint64 countNoteFilesOfKindForShotID(const QString& kind, qint64 shotID);

    // One plain name: not empty, not "." or "..", without "/", "\" or NUL.
    static bool isPlainNoteFileName(const QString& name);
    // The file's path in the Documents folder; empty for a name that is not
    // plain.
    static QString pathForNoteFileNamed(const QString& name);
    // A plain name whose path holds nothing, or a regular file (not a link).
    static bool isUsableNoteFileName(const QString& name);
    // Removes the note file of that name when it is a regular file in the
    // Documents folder; answers whether such a file was removed. Never
    // follows or removes a link, never removes a folder.
    static bool deleteNoteFileNamed(const QString& name);

    // ---- Deletes -----------------------------------------------------------------------
    void deleteAll() override;
    void deleteRecord() override;
    void deleteNotesForShot(qint64 shotID);
    // Hooks: deleting notes leaves their picture and voice files in place.
    virtual void deleteDocumentsFilesForShot(qint64 shotID);
    virtual void deleteDocumentsFileNamed(const QString& fileName);
    void deleteEmptyNotes();

    // ---- Re-attachment -------------------------------------------------------------------
    // The ids of the notes moved; empty when none moved.
    QList<qint64> addOrphanedNotesForShot(qint64 shotID);
    QList<qint64> addOrphanedNotesForShotMasterShotIDCameraLetter(qint64 shotID, qint64 masterShotID,
                                                                  const QString& cameraLetter);

    // ---- Counts and marker numbers ----------------------------------------------------------
    void updateNoteCountForShotID(qint64 shotID);
    void resetMarkerNumbersForShotID(qint64 shotID);
    void refreshMarkerNumbers();
    qint64 nextMarkerNumberForShotID(qint64 shotID);

    // ---- Report texts (ShotNotesReport.cpp) -----------------------------------------
    // The texts of the take's keywords notes, in id order.
    QStringList keywordsNoteTextForShotID(qint64 shotID);
    QString notesTextForShotIDJoinedByString(qint64 shotID, const QString& separator);
    double newestStartDateDoubleForShotID(qint64 shotID);
    // The one colour of the take's coloured notes; empty for none or several.
    QString hexNoteColorStrForShotID(qint64 shotID);
    QString cssClassNameForShotID(qint64 shotID);
    static QString cssClassForColorHexStr(const QString& hexColor);
    QString imageNotesHTMLforShotID(qint64 shotID);
    // The report context ends in "notescol" or "notesrow" for inline pictures.
    QString htmlNotesTextForShotIDIncludeLinksReportContext(qint64 shotID, bool includeLinks,
                                                            const QString& reportContext);
    QString soundReportNotesForShotID(qint64 shotID);
    static QString stringForNoteHTMLFileNameReportContext(const QString& noteHTML, const QString& fileName,
                                                          const QString& reportContext);
    static QString encodedStringForFormat(const QString& text, const QString& format);
    static QString encodedFilenameStringForFormat(const QString& text, const QString& format);
    // "`column` ASC"; empty unless the column is one of the table's and the
    // direction is "ASC" or "DESC".
    static QString buildSortStrForFieldSortDirection(const QString& column, const QString& direction);
    // Rows [pk, "shotnotes"]; the condition is SQL made by the caller.
    QVariantList notesForShotIDSearchClauseSortBySortDirection(qint64 shotID, const QString& condition,
                                                               const QString& sortBy, const QString& direction);
    // Rows [pk, table name, kind, sort value] of the take's notes and the
    // script notes of its scene, roll and day, or of every note holding all
    // the words of the search text; empty without the script notes table.
    QVariantList notesForScriptSceneScenePrefixSceneSetupTakeIDProjectIDDaySoundRollSearchKeywordsStrSortBySortDirection(
        const QString& scene, const QString& scenePrefix, const QString& sceneSetup, qint64 takeID, qint64 projectID,
        qint64 day, const QString& soundRoll, const QString& searchText, const QString& sortBy,
        const QString& direction);

private:
    QList<qint64> idsForQuery(const QString& sql);
    // The last fetch's rows of pk, dateCreated, dateOut and kind.
    QList<TimedNoteMatchRow> timedNoteMatchRows();
    QList<qint64> moveNotesAndRecount(const QString& selectSql, const QString& updateSql, qint64 shotID);
    void refreshShotUUIDForShotID(qint64 shotID);

    struct Held;
    // The held answers while they are good; forgets them when they are not.
    Held* heldAnswers();
    struct HeldNotes;
    const HeldNotes* heldNotes();
    std::optional<QStringList> heldKeywordNotesForShotID(qint64 shotID);

    ShotNoteRow m_row;
    std::shared_ptr<Held> m_held;
};

template <class Values>
void ShotNotes::readRowValues(ShotNoteRow& row, const Values& values)
{
    const qsizetype n = values.size();
    const auto text = [&](qsizetype i) { return i < n ? values.at(i).toString() : QString(); };
    const auto integer = [&](qsizetype i) { return i < n ? values.at(i).toLongLong() : 0; };
    const auto real = [&](qsizetype i) { return i < n ? values.at(i).toDouble() : 0.0; };
    row.history_id = integer(2);
    row.dateCreated = real(3);
    row.timecode = text(4);
    row.firstname = text(5);
    row.lastname = text(6);
    row.position = text(7);
    row.note = text(8);
    // Rows of older tables stop early; the rest keep what they hold.
    if (n > 9) row.kind = text(9);
    if (n > 10) row.filename = text(10);
    if (n > 11) row.markerNumber = integer(11);
    if (n > 12) row.unit = text(12);
    if (n > 13) row.dept = text(13);
    if (n > 14) row.colorName = text(14);
    if (n > 15) row.note_uuid = text(15);
    if (n > 16) row.timecodeOut = text(16);
    if (n > 17) row.dateOut = real(17);
    if (n > 18) row.duration = real(18);
    if (n > 19) row.shot_uuid = text(19);
    if (n > 20) row.multicamLetter = text(20);
    if (n > 21) row.autoStop = real(21);
    if (n > 22) row.gmtInfo = text(22);
}

#undef SHOT_NOTE_FIELD

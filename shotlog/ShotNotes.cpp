/*
 * Holds the current note in m_row and moves it between that struct and its table row. Loading
 * fills the row by column position, while save() completes the derived values (UUIDs, duration,
 * marker number, time zone), writes the columns in columnNames() order and then updates the take's
 * note count. The table statement, the name list, the value list in save() and readRowValues()
 * share one column order and must change together. Two writers need no opened note: the lap writer
 * builds a new row and saves it, the other updates stored columns directly. The kind functions
 * turn a kind into its display text or input field.
 */
#include "ShotNotes.h"

#include "ActionsDelegate.h"
#include "LocalizedStrings.h"
#include "Shots.h"
#include "VellDAO.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

const QString kTable = QStringLiteral("shotnotes");

QString idText(qint64 id)
{
    return QString::number(id);
}

// Texts stored by older versions for an empty timecode begin with "(null)".
QString withoutNullTimecode(const QString& timecode)
{
    return timecode.startsWith(QLatin1String("(null)")) ? QString() : timecode;
}

} // namespace

ShotNotes::ShotNotes() = default;
ShotNotes::~ShotNotes() = default;

// The positions matter: pk is value 0, userSort 1, history_id 2 and so on up to gmtInfo at 22, and
// rows are loaded by these numbers. A column inserted in the middle would shift each later one.
QString ShotNotes::createTableStatement()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS `shotnotes` (pk integer PRIMARY KEY AUTOINCREMENT, userSort integer, "
        "history_id integer, dateCreated double, timecode varchar(11), firstname varchar(63), "
        "lastname varchar(63), position varchar(63), note text, kind varchar(5), filename varchar(255), "
        "markerNumber integer, unit varchar(17), dept varchar(31), colorName varchar(7), "
        "note_uuid varchar(37), timecodeOut varchar(11), dateOut double, duration double, "
        "shot_uuid varchar(17), multicamLetter varchar(1), autoStop double, gmtInfo varchar(11))");
}

// Leaves out pk, which the table assigns itself. The names pair one to one with the value list in
// save(), so a name added here needs its value at the same place there.
QStringList ShotNotes::columnNames()
{
    return {QStringLiteral("userSort"),    QStringLiteral("history_id"),     QStringLiteral("dateCreated"),
            QStringLiteral("timecode"),    QStringLiteral("firstname"),      QStringLiteral("lastname"),
            QStringLiteral("position"),    QStringLiteral("note"),           QStringLiteral("kind"),
            QStringLiteral("filename"),    QStringLiteral("markerNumber"),   QStringLiteral("unit"),
            QStringLiteral("dept"),        QStringLiteral("colorName"),      QStringLiteral("note_uuid"),
            QStringLiteral("timecodeOut"), QStringLiteral("dateOut"),        QStringLiteral("duration"),
            QStringLiteral("shot_uuid"),   QStringLiteral("multicamLetter"), QStringLiteral("autoStop"),
            QStringLiteral("gmtInfo")};
}

// ---------------------------------------------------------------------------
// Set-up and current row

void ShotNotes::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    // The notes' connection keeps SQLite's defaults.
    wakeTable(kTable, createTableStatement(), ConnectionSettings::SQLiteDefaults);
    setHasUserSortField(true);
    addIndexToTableForFieldNamed(kTable, QStringLiteral("history_id"));
    addIndexToTableForFieldNamed(kTable, QStringLiteral("note"));
}

// Unsaved values in m_row are lost. The fresh row has kind "text" and marker number 1, which
// save() replaces with the take's next number.
void ShotNotes::nuInstance()
{
    VellActiveRecord::nuInstance();
    m_row = ShotNoteRow();
    refreshTimeZoneInfo();
}

// Uses the present moment, not the note's own start time.
void ShotNotes::refreshTimeZoneInfo()
{
    m_row.gmtInfo = Shots::gmtInfoAt(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

void ShotNotes::loadFieldMembers()
{
    // Resetting first means that an empty result leaves a new note behind, and that a row from a
    // narrower table leaves defaults in the columns it lacks instead of the previous note's
    // values.
    nuInstance();
    const QVariantList values = currentRow();
    if (values.isEmpty())
        return;
    setPk(integerAt(values, 0));
    setUserSort(integerAt(values, 1));
    readRowValues(m_row, values);
}

void ShotNotes::fixNullTimecodeStrings()
{
    m_row.timecode = withoutNullTimecode(m_row.timecode);
    m_row.timecodeOut = withoutNullTimecode(m_row.timecodeOut);
}

void ShotNotes::updateUpSyncLogFilename(const QString& fileName)
{
    if (fileName.isEmpty() || !myDao()->actionsDelegate())
        return;
    myDao()->actionsDelegate()->doActionNamedWithObject(QStringLiteral("updateUpSyncLogFilename"), fileName);
}

void ShotNotes::save()
{
    // Read once, before setPk(0) below, because it also decides after the write whether the file
    // name is reported.
    const bool stored = pk() > 0;
    // A note keeps its UUID once it has one, whereas the take's UUID is looked up again on each
    // save that has a take.
    if (m_row.note_uuid.isEmpty())
        m_row.note_uuid = stringWithNewUUID();
    if (m_row.history_id > 0)
        m_row.shot_uuid = uuidForShotID(m_row.history_id);
    // Only a note with a start has a duration: a new note's start may still
    // be 0 here and would make the end moment itself the duration.
    if (m_row.duration == 0 && m_row.dateOut > 0 && m_row.dateCreated > 0 && m_row.dateOut != m_row.dateCreated)
        m_row.duration = m_row.dateOut - m_row.dateCreated;
    if (m_row.kind == QLatin1String("script_lap"))
        m_row.note = trimPrefixesFromLapsStr(m_row.note);
    // Must run before the value list is built, so that a "(null)" timecode from an old row is
    // written back as empty.
    fixNullTimecodeStrings();

    qint64 sortValue = userSort();
    if (!stored) {
        // Filled in after the duration step above, so a new note with an end but no start stores
        // duration 0 and not a span measured from the moment of saving.
        if (m_row.dateCreated == 0)
            m_row.dateCreated = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
        // A new note gets its zone, marker number and sort value here, whatever the caller had
        // set; a stored note keeps its own.
        refreshTimeZoneInfo();
        m_row.markerNumber = nextMarkerNumberForShotID(m_row.history_id);
        sortValue = nextUserSort();
        setPk(0);
    }
    // Same order as columnNames(), beginning with the sort value.
    const QVariantList values = {
        sortValue,          m_row.history_id,  m_row.dateCreated, m_row.timecode,     m_row.firstname,
        m_row.lastname,     m_row.position,    m_row.note,        m_row.kind,         m_row.filename,
        m_row.markerNumber, m_row.unit,        m_row.dept,        m_row.colorName,    m_row.note_uuid,
        m_row.timecodeOut,  m_row.dateOut,     m_row.duration,    m_row.shot_uuid,    m_row.multicamLetter,
        m_row.autoStop,     m_row.gmtInfo};
    const bool saved = saveRowValues(columnNames(), values);
    if (!stored && saved)
        updateUpSyncLogFilename(m_row.filename);
    // Comes after the write so that a new note is included in the count.
    updateNoteCountForShotID(m_row.history_id);
}

// ---------------------------------------------------------------------------
// Opening one note

void ShotNotes::openNotesOfKindForShotID(const QString& kind, qint64 shotID)
{
    // One arg() call fills both places in a single pass, so a kind that contains "%2" is not
    // expanded again. There is no ORDER BY: if several notes match, the database decides which one
    // opens.
    openWhere(QStringLiteral("WHERE `kind` = '%1' AND `history_id` = '%2' LIMIT 1")
                  .arg(escape_str(kind), idText(shotID)));
}

void ShotNotes::openMixerNotesForShotID(qint64 shotID)
{
    openNotesOfKindForShotID(QStringLiteral("mixer"), shotID);
}

void ShotNotes::openScriptNotesForShotID(qint64 shotID)
{
    openNotesOfKindForShotID(QStringLiteral("script"), shotID);
}

void ShotNotes::openKeywordNotesForShotID(qint64 shotID)
{
    openNotesOfKindForShotID(QStringLiteral("keywords"), shotID);
}

void ShotNotes::openNoteWithUUID(const QString& uuid)
{
    openWhere(QStringLiteral("WHERE `note_uuid` = '%1' LIMIT 1").arg(escape_str(uuid)));
}

// The parameter is a note's pk, not a take's id. Neither pk nor history_id is assigned from the
// stored row, so after another note was loaded the current row mixes values of both.
void ShotNotes::loadRowDataForShotID(qint64 noteID)
{
    // The whole row, read by position, so an older table without the camera
    // letter column loads the rest.
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT * FROM `%1` WHERE `pk` = '%2' LIMIT 1").arg(myTableName(), idText(noteID)),
        ResultRowsAsArrays);
    const QVariantList values = currentRow();
    // Only a missing note clears the whole row, so no text of the previous note stays on display.
    if (values.isEmpty()) {
        nuInstance();
        return;
    }
    m_row.dateCreated = doubleAt(values, 3);
    m_row.timecode = stringAt(values, 4);
    m_row.note = stringAt(values, 8);
    m_row.kind = stringAt(values, 9);
    m_row.filename = stringAt(values, 10);
    m_row.markerNumber = integerAt(values, 11);
    m_row.colorName = stringAt(values, 14);
    m_row.timecodeOut = stringAt(values, 16);
    // A row without the letter column has at most 20 values, places 0 to 19; the letter already in
    // m_row then stays.
    if (values.size() > 20)
        m_row.multicamLetter = stringAt(values, 20);
    fixNullTimecodeStrings();
}

// ---------------------------------------------------------------------------
// Writing without a loaded row

void ShotNotes::saveNoteWithScriptLapsStrLoggerInfoArrayForShotID(const QString& laps,
                                                                  const std::optional<QStringList>& loggerInfo,
                                                                  qint64 shotID)
{
    if (shotID <= 0 || laps.isEmpty())
        return;
    // The previous current note is dropped, and the lap note is the current one afterwards.
    nuInstance();
    m_row.history_id = shotID;
    m_row.note = laps;
    // This kind makes save() shorten the lap times through trimPrefixesFromLapsStr().
    m_row.kind = QStringLiteral("script_lap");
    m_row.dept = QStringLiteral("Script");
    m_row.colorName = QStringLiteral("DADADA");
    // value() answers an empty string past the end of the list: two entries fill department and
    // first name and leave position and unit empty. An empty list even clears "Script".
    if (loggerInfo) {
        m_row.dept = loggerInfo->value(0);
        m_row.firstname = loggerInfo->value(1);
        m_row.position = loggerInfo->value(2);
        m_row.unit = loggerInfo->value(3);
    }
    save();
}

void ShotNotes::saveAutoStopDurationDateOutTimecodeOutColorNameForNoteID(double autoStop, double duration,
                                                                         double dateOut, const QString& timecodeOut,
                                                                         const QString& colorName, qint64 noteID)
{
    // Bypasses m_row: if this note is also the current one, its row keeps the old values, and a
    // later save() would write them back. The fixed format with six decimals keeps large times
    // exact enough, as in 1700000000.250000, where the default format would shorten the number to
    // 1.7e+09.
    doQuery(QStringLiteral("UPDATE `%1` SET `autoStop` = '%2', `duration` = '%3', `dateOut` = '%4', "
                           "`timecodeOut` = '%5', `colorName` = '%6' WHERE `pk` = '%7'")
                .arg(myTableName(), QString::number(autoStop, 'f', 6), QString::number(duration, 'f', 6),
                     QString::number(dateOut, 'f', 6), escape_str(timecodeOut), escape_str(colorName),
                     idText(noteID)));
}

// ---------------------------------------------------------------------------
// Kind texts

namespace {

// displayKey is a key for NSLocalizedString, not finished text; inputField is used as it stands.
struct KindTexts {
    const char* kind;
    const char* displayKey;
    const char* inputField;
};

// Kinds are matched whole, so the order of entries does not matter. "camera" stands here, but
// kinds beginning with "camera_" are handled by the callers before they look here, and "tolvane_F"
// has no entry because its text joins two localized words.
constexpr KindTexts kKindTexts[] = {
    {"text", "Note", "Notes"},
    {"image", "Image", "Notes"},
    {"voice", "Voice", "Notes"},
    {"keywords", "KeywordsNote", "Keywords"},
    {"mixer", "MixerNote", "SoundNotes"},
    {"mixer_next", "Note", "SoundNotes"},
    {"mixer_current", "Note", "SoundNotesCurrent"},
    {"script", "ScriptNote", "ScriptNotes"},
    {"script_lap", "PerformanceLaps", "Notes"},
    {"transcript", "Transcript", "Notes"},
    {"camera", "Camera", "CameraNotes"},
    {"marker", "marker", "Notes"},
    {"scene", "Note", "SceneNotes"},
    {"morescene", "Note", "SceneNotes"},
    {"prnote", "Note", "SceneNotes"},
    {"day", "Note", "scriptDayNotes"},
    {"soundroll", "Note", "SoundRollNotes"},
    {"tolvane_L", "Location", "Notes"},
    {"tolvane_P", "People", "Notes"},
    {"tolvane_A", "Activity", "Notes"},
    {"tolvane_T", "Topic", "Notes"},
    {"tolvane_M", "Marker", "Notes"},
    {"tolvane_R", "Note", "Notes"},
};

// The comparison is case-sensitive. For an unknown kind the callers turn nullptr into the defaults
// "Note" and "Notes".
const KindTexts* textsForKind(const QString& kind)
{
    for (const KindTexts& texts : kKindTexts) {
        if (kind == QLatin1String(texts.kind))
            return &texts;
    }
    return nullptr;
}

const QString kCameraKindPrefix = QStringLiteral("camera_");

} // namespace

QString ShotNotes::guiStrForTolvaneNoteKindStr(const QString& kind)
{
    if (kind == QLatin1String("tolvane_F"))
        return NSLocalizedString(QStringLiteral("Fav")) + QLatin1Char('/') + NSLocalizedString(QStringLiteral("Reject"));
    // With the label "Left" stored for camera B, "camera_b" gives the localized word for Camera
    // followed by "Left"; a bare "camera_" gives that word alone.
    if (kind.startsWith(kCameraKindPrefix)) {
        const QString label = cameraLetterForCameraNoteKind(kind);
        const QString camera = NSLocalizedString(QStringLiteral("Camera"));
        return label.isEmpty() ? camera : camera + QLatin1Char(' ') + label;
    }
    const KindTexts* texts = textsForKind(kind);
    return NSLocalizedString(QString::fromLatin1(texts ? texts->displayKey : "Note"));
}

QString ShotNotes::cameraLetterForCameraNoteKind(const QString& kind)
{
    if (!kind.startsWith(kCameraKindPrefix))
        return QString(QLatin1String(""));
    const QString rest = QString(kind).remove(kCameraKindPrefix);
    if (rest.isEmpty())
        return rest;
    // Only the first character picks the field, in either case; the fallback answers the rest of
    // the kind unchanged, so "camera_b" without a label gives "b".
    const QChar letter = rest.at(0).toUpper();
    if (letter < QLatin1Char('A') || letter > QLatin1Char('Z'))
        return rest;
    // The range test above keeps this within 1 to 26. For "b" it is 2, padded to two digits as
    // "MultiCam02"; the name is thus built from a number alone and needs no escaping.
    const int place = letter.unicode() - 'A' + 1;
    const QString fieldName = QStringLiteral("MultiCam%1").arg(place, 2, 10, QLatin1Char('0'));
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `label` FROM `textfields` WHERE `name` = '%1'").arg(fieldName),
                             ResultSingleColumnValues);
    const QVariantList& labels = myDao()->theResults();
    // No row or several rows count as no label. A single row with an empty label is answered as
    // empty.
    return labels.size() == 1 ? labels.first().toString() : rest;
}

QString ShotNotes::inputFieldNameForNoteKind(const QString& kind)
{
    // Tested before the table, so "camera_a" answers "scriptCameraNotes" while plain "camera"
    // finds its entry and answers "CameraNotes".
    if (kind.startsWith(kCameraKindPrefix))
        return QStringLiteral("scriptCameraNotes");
    const KindTexts* texts = textsForKind(kind);
    return QString::fromLatin1(texts ? texts->inputField : "Notes");
}

// Drops the hours only when each line has zero hours: "A = 00:01:20" and "B = 00:02:05" become "A
// = 01:20" and "B = 02:05". One line such as "C = 01:00:10", or an empty line in between, leaves
// all lines as they are, so shortened and full times never stand side by side.
QString ShotNotes::trimPrefixesFromLapsStr(const QString& text)
{
    static const QString zeroHours = QStringLiteral(" = 00:");
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    // The pair "\r\n" must come first; otherwise it would split twice, and the empty line between
    // would fail the test below.
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = trimmed.split(lineEnds);
    for (const QString& line : lines) {
        if (!line.contains(zeroHours))
            return trimmed;
    }
    return QString(trimmed).replace(zeroHours, QStringLiteral(" = ")).trimmed();
}

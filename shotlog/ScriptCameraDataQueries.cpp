// The camera rows' queries and small changes: a take's rows, values and
// lists per take, per shoot day or per list of takes, the texts that
// describe a take's cameras, print marks, deletes and copies to another
// take. Values are bound; a column name from a caller is used only when it
// is one of this table's.

#include "ScriptCameraData.h"

#include "HistoryQuerySupport.h"
#include "Log.h"
#include "VellDAO.h"
#include "VellUtils.h"

#include <algorithm>

using namespace HistoryQuerySupport;

namespace {

// The name carries its own backticks, so the statements put it in without quoting it again.
const QLatin1String kTable("`script_cameras`");
// Stands directly after IN in place of a bracketed list. Each use needs a boundListValue() among
// the values, at the position its mark has in the statement.
const QString kInList = QString::fromLatin1(kBoundList);

// The script department's takes of the project on the days.
QVariantList scriptDeptTakes(ScriptCameraData& record, const QList<qint64>& days, qint64 projectID)
{
    // The days go into the text as numbers, already parsed to integers, and only the project is
    // bound. Both callers return before this when there are no days.
    return boundRows(record,
                     QStringLiteral("SELECT `pk` FROM `shots` WHERE `project_id` = ? AND `sceneCompleted` = '1' AND "
                                    "`shootDay` IN (%1)")
                         .arg(numberListText(days)),
                     {projectID}, ResultSingleColumnValues);
}

// The rolls, one each, of a production's rows of a shoot day that meet the
// condition, whose "?" takes the value; none without a production or value.
QStringList rollsOfDay(ScriptCameraData& record, qint64 shootDay, qint64 projectID, const QString& condition,
                       const QString& value)
{
    // The condition must hold exactly one "?", since the value is bound last, after the day and
    // the project. Grouping by roll gives each roll once, and rows without a roll form a group of
    // their own unless the condition leaves them out.
    if (projectID == 0 || value.isEmpty())
        return {};
    return boundTextList(record,
                         QStringLiteral("SELECT `cam_roll` FROM %1 WHERE `shootDay` = ? AND `project_id` = ? AND %2 "
                                        "GROUP BY `cam_roll` ORDER BY `cam_roll` ASC")
                             .arg(kTable, condition),
                         {shootDay, projectID, value});
}

// A stored print mark: a number, not NULL (which reads as the empty text).
bool isStoredZero(const QVariant& value)
{
    // The type is tested first because an empty text also converts to 0, and a row without a mark
    // would then pass for a print.
    return value.typeId() != QMetaType::QString && value.toLongLong() == 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Opening and changing rows

void ScriptCameraData::openForShotIDCameraLetter(qint64 shotID, const QString& cameraLetter)
{
    // Without an ORDER BY, it is not settled which row opens when a take has two rows of the same
    // letter.
    const QVariant id = boundSingleAnswer(
        *this, QStringLiteral("SELECT `pk` FROM %1 WHERE `shot_id` = ? AND `cam_letter` = ? LIMIT 1").arg(kTable),
        {shotID, cameraLetter});
    if (id.isValid()) {
        open(id.toLongLong());
        return;
    }
    // Only the take and the letter are set on the new row. The caller must give it its project and
    // shoot day before save(), which itself fills in the take's identity text.
    nuInstance();
    m_row.shot_id = shotID;
    m_row.cam_letter = cameraLetter;
}

void ScriptCameraData::cloneCamerasFromShotIDToShotID(qint64 sourceShotID, qint64 targetShotID)
{
    // Target 0 means no take, and copies made for it would belong to nothing. Rows the target
    // already has are left as they are, so a second call adds a second set of copies.
    if (targetShotID == 0)
        return;
    // The ids are collected before the first copy is saved, so the loop never meets its own
    // copies, even when source and target are the same take.
    const QList<qint64> sourceIDs = cameraIDsForShotID(sourceShotID);
    for (qint64 id : sourceIDs) {
        open(id);
        // A row that did not open is skipped; otherwise the lines below would store a copy of
        // something other than the source row.
        if (pk() != id)
            continue;
        // With the id back at 0, save() inserts a new row instead of moving the source row to the
        // target. The project stays the source's, and save() looks up the target take's identity
        // text. After the loop the record holds the last copy.
        setPk(0);
        m_row.shot_id = targetShotID;
        save();
    }
}

// The mark is stored the other way round from the argument: circling ids 4 and 7 sets their
// `noprint` to 0, removing the circle sets it to 1. The change is made in the table only. If this
// record has one of those rows open, its member keeps the old mark, and a later save() writes that
// back.
void ScriptCameraData::circleTakesForIDsInArray(bool circle, const QVariantList& cameraIDs)
{
    if (cameraIDs.isEmpty())
        return;
    doQueryWithValuesAndFetchResultsAs(QStringLiteral("UPDATE %1 SET `noprint` = ? WHERE `pk` IN %2").arg(kTable, kInList),
                                       {circle ? 0 : 1, boundListValue(cameraIDs)}, ResultSingleColumnValues);
}

// Removes the rows of one letter from the takes and leaves the other letters' rows alone. The
// statement works on the table directly, so a deleted row that is open in this record stays in its
// members.
void ScriptCameraData::deleteForCameraLetterShotIDs(const QString& cameraLetter, const QVariantList& shotIDs)
{
    if (shotIDs.isEmpty())
        return;
    doQueryWithValuesAndFetchResultsAs(
        QStringLiteral("DELETE FROM %1 WHERE `cam_letter` = ? AND `shot_id` IN %2").arg(kTable, kInList),
        {cameraLetter, boundListValue(shotIDs)}, ResultSingleColumnValues);
}

// ---------------------------------------------------------------------------
// Single values

qint64 ScriptCameraData::mostRecentIDforCameraLetterProjectID(const QString& cameraLetter, qint64 projectID)
{
    // Ids grow as rows are inserted, so the highest one is the latest row added, which need not be
    // the one of the latest shoot day. The answer is 0 when there is none.
    return boundSingleAnswer(*this,
                             QStringLiteral("SELECT `pk` FROM %1 WHERE `cam_letter` = ? AND `project_id` = ? "
                                            "ORDER BY `pk` DESC LIMIT 1")
                                 .arg(kTable),
                             {cameraLetter, projectID})
        .toLongLong();
}

QString ScriptCameraData::labelForCameraLetterShotID(const QString& cameraLetter, qint64 shotID)
{
    // An empty answer can mean that there is no such row or that the row has no label; callers
    // can't tell the two apart.
    return boundSingleAnswer(
               *this,
               QStringLiteral("SELECT `camLabel` FROM %1 WHERE `cam_letter` = ? AND `shot_id` = ? LIMIT 1").arg(kTable),
               {cameraLetter, shotID})
        .toString();
}

QString ScriptCameraData::cameraRollForShotIDCameraLetter(qint64 shotID, const QString& cameraLetter)
{
    // As with the label, a missing row and an empty roll both read as the empty text.
    return boundSingleAnswer(
               *this,
               QStringLiteral("SELECT `cam_roll` FROM %1 WHERE `shot_id` = ? AND `cam_letter` = ? LIMIT 1").arg(kTable),
               {shotID, cameraLetter})
        .toString();
}

bool ScriptCameraData::shouldCircleCameraRollForShotIDCameraLetter(qint64 shotID, const QString& cameraLetter)
{
    // A missing row has to be ruled out on its own: an invalid value is no text and converts to 0,
    // so isStoredZero() alone would ask for a circle around a camera that isn't there.
    const QVariant mark = boundSingleAnswer(
        *this, QStringLiteral("SELECT `noprint` FROM %1 WHERE `shot_id` = ? AND `cam_letter` = ? LIMIT 1").arg(kTable),
        {shotID, cameraLetter});
    return mark.isValid() && isStoredZero(mark);
}

qint64 ScriptCameraData::oldestIDForLabelForCamLetterInShotIDsArray(const QString& cameraLetter,
                                                                   const QVariantList& shotIDs)
{
    // Takes the lowest id of each label and then the lowest of those. With label 1 on ids 5 and 9
    // and label 2 on id 7, the groups give 5 and 7, and the answer is 5.
    return boundSingleAnswer(*this,
                             QStringLiteral("SELECT MIN(`pk`) AS `oldest` FROM %1 WHERE `cam_letter` = ? AND "
                                            "`cam_letter` NOT NULL AND `shot_id` IN %2 GROUP BY `camLabel` "
                                            "ORDER BY `oldest` ASC LIMIT 1")
                                 .arg(kTable, kInList),
                             {cameraLetter, boundListValue(shotIDs)})
        .toLongLong();
}

qint64 ScriptCameraData::countRecordsForShotIDsArray(const QVariantList& shotIDs)
{
    const qint64 rows = boundCount(
        *this, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE `shot_id` IN %2").arg(kTable, kInList),
        {boundListValue(shotIDs)});
    // An answer of 1 stands for one row or for none, so this count can't be used to find out
    // whether a take has cameras.
    return std::max<qint64>(rows, 1);
}

qint64 ScriptCameraData::countSetupsForShotIDsArray(const QVariantList& shotIDs)
{
    // A setup is a distinct pair of letter and label: "A-1", "A-2" and "B-1" count as three,
    // however many takes they appear in. As above, 1 is also the answer for no rows.
    return std::max<qint64>(arrayOfCamLetterLabelsForShotIDsArray(shotIDs).size(), 1);
}

qint64 ScriptCameraData::lengthOfWidestRollForShootDaysProjectID(const QString& shootDays, qint64 projectID)
{
    // The result is a number of characters, and 0 when there is no project, no readable day or no
    // matching take.
    const QList<qint64> days = shootDaysFromListText(shootDays);
    if (projectID == 0 || days.isEmpty())
        return 0;
    const QVariantList takes = scriptDeptTakes(*this, days, projectID);
    if (takes.isEmpty())
        return 0;
    // Sorting by length in descending order puts NULL rolls last, so NULL comes back only when no
    // take has a roll, and it then converts to 0.
    const qint64 soundRoll = boundSingleAnswer(*this,
                                               QStringLiteral("SELECT LENGTH(`sound_roll`) FROM `shots` WHERE `pk` "
                                                              "IN %1 ORDER BY LENGTH(`sound_roll`) DESC LIMIT 1")
                                                   .arg(kInList),
                                               {boundListValue(takes)})
                                 .toLongLong();
    // Camera rows hold their own project and shoot day, so a row counts only if these match as
    // well as its take. The days are part of the text, which leaves the project and the take list
    // as the bound values, in that order.
    const qint64 cameraRoll = boundSingleAnswer(*this,
                                                QStringLiteral("SELECT LENGTH(`cam_roll`) FROM %1 WHERE "
                                                               "`project_id` = ? AND `shootDay` IN (%2) AND "
                                                               "`shot_id` IN %3 ORDER BY LENGTH(`cam_roll`) DESC "
                                                               "LIMIT 1")
                                                    .arg(kTable, numberListText(days), kInList),
                                                {projectID, boundListValue(takes)})
                                  .toLongLong();
    // With "S012" as the longest sound roll and "A0034" as the longest camera roll, the answer is
    // 5.
    return std::max(soundRoll, cameraRoll);
}

bool ScriptCameraData::shouldDrawDashedTakeCircleForShotID(qint64 shotID)
{
    // The take on this record's own file: the camera rows name it by its id there.
    const QVariant scriptDept = boundSingleAnswer(
        *this, QStringLiteral("SELECT `sceneCompleted` FROM `shots` WHERE `pk` = ? LIMIT 1"), {shotID});
    // The column is read as text and turned into a number, so a take that is not found or has no
    // value gives no dashed circle.
    if (VellUtils::integerValue(scriptDept.toString()) <= 0)
        return false;
    const qint64 cameras = countRecordsForShotIDsArray({shotID});
    // Three cameras with A and B as prints give 3 against 2, so the circle is dashed; with all
    // three as prints it is not. The lower bound of 2 is needed because the count never falls
    // below 1: a take without cameras would otherwise compare 1 with 0 prints and be dashed.
    return cameras >= 2 && cameras != printLettersForShotID(shotID).size();
}

// ---------------------------------------------------------------------------
// Lists

QVariantList ScriptCameraData::dataForShotID(qint64 shotID)
{
    return boundRows(*this,
                     QStringLiteral("SELECT `pk`, `cam_letter`, `cam_roll`, `cam_framing`, `cam_subject`, `noprint`, "
                                    "`camLabel`, `colorName` FROM %1 WHERE `shot_id` = ? ORDER BY `cam_letter` ASC")
                         .arg(kTable),
                     {shotID}, ResultRowsAsDictionaries);
}

// The values come without names, so callers depend on the order of the selected columns; a new one
// belongs at the end.
QVariantList ScriptCameraData::cameraRowDataForShotID(qint64 shotID)
{
    return boundRows(*this,
                     QStringLiteral("SELECT `cam_letter`, `cam_roll`, `noprint` FROM %1 WHERE `shot_id` = ? ORDER BY "
                                    "`cam_letter`")
                         .arg(kTable),
                     {shotID}, ResultRowsAsArrays);
}

QList<qint64> ScriptCameraData::cameraIDsForShotID(qint64 shotID)
{
    // Ordering by id makes cloneCamerasFromShotIDToShotID() store its copies in the order in which
    // the source rows were made.
    return boundIdList(*this, QStringLiteral("SELECT `pk` FROM %1 WHERE `shot_id` = ? ORDER BY `pk`").arg(kTable),
                       {shotID});
}

QStringList ScriptCameraData::printLettersForShotID(qint64 shotID)
{
    // A mark of NULL is neither 0 nor 1, so such a row is in neither this list nor the next one
    // until upgradeAllData() has set it to 0.
    return boundTextList(*this,
                         QStringLiteral("SELECT `cam_letter` FROM %1 WHERE `shot_id` = ? AND `noprint` = 0 ORDER BY "
                                        "`cam_letter` ASC")
                             .arg(kTable),
                         {shotID});
}

QStringList ScriptCameraData::noPrintLettersForShotID(qint64 shotID)
{
    return boundTextList(*this,
                         QStringLiteral("SELECT `cam_letter` FROM %1 WHERE `shot_id` = ? AND `noprint` = 1 ORDER BY "
                                        "`cam_letter` ASC")
                             .arg(kTable),
                         {shotID});
}

QStringList ScriptCameraData::progressDataForShootDayProjectIDCameraLetter(qint64 shootDay, qint64 projectID,
                                                                          const QString& cameraLabel)
{
    // The text is compared with `camLabel`, despite the method's name;
    // arrayOfRollsForShootDayProjectIDCameraLetter() is the one that compares the letter. Rows of
    // the label without a roll are not filtered out here.
    return rollsOfDay(*this, shootDay, projectID, QStringLiteral("`camLabel` = ?"), cameraLabel);
}

QStringList ScriptCameraData::progressDataForShootDayProjectIDCameraLabel(qint64 shootDay, qint64 projectID,
                                                                         const QString& cameraLabel)
{
    return rollsOfDay(*this, shootDay, projectID,
                      QStringLiteral("`camLabel` = ? AND `cam_roll` <> '' AND `cam_roll` IS NOT NULL"), cameraLabel);
}

QStringList ScriptCameraData::arrayOfRollsForShootDayProjectIDCameraLetter(qint64 shootDay, qint64 projectID,
                                                                          const QString& cameraLetter)
{
    return rollsOfDay(*this, shootDay, projectID, QStringLiteral("`cam_letter` = ?"), cameraLetter);
}

QVariantList ScriptCameraData::arrayOfCamLabelsAndColorsForShootDayProjectID(qint64 shootDay, qint64 projectID)
{
    if (projectID == 0)
        return {};
    // The sort is applied to the finished groups, one per label, so `colorName` and `pk` in it do
    // not choose the row whose colour stands for a label. When a label has several colours on one
    // day, any of them may be given.
    return boundRows(*this,
                     QStringLiteral("SELECT `camLabel`, `colorName` FROM %1 WHERE `shootDay` = ? AND `project_id` = ? "
                                    "GROUP BY `camLabel` ORDER BY `camLabel` ASC, `colorName` DESC, `pk` DESC")
                         .arg(kTable),
                     {shootDay, projectID}, ResultRowsAsDictionaries);
}

QList<qint64> ScriptCameraData::arrayOfCameraIDsForShootDayProjectID(qint64 shootDay, qint64 projectID)
{
    if (shootDay == 0 || projectID == 0)
        return {};
    // Gives one id per letter, taken from some row of that letter on the day, so it serves to
    // learn which cameras worked and not to reach all their rows. Rows with a NULL letter would
    // form a group of their own and are left out.
    return boundIdList(*this,
                       QStringLiteral("SELECT `pk` FROM %1 WHERE `shootDay` = ? AND `project_id` = ? AND `cam_letter` "
                                      "NOT NULL GROUP BY `cam_letter` ORDER BY `cam_letter` ASC")
                           .arg(kTable),
                       {shootDay, projectID});
}

// An empty text counts as set here, only NULL does not: a row with twelve empty descriptions still
// brings in its letter, while one with eleven filled and `fps` NULL does not.
QStringList ScriptCameraData::arrayOfCameraLettersForShootDaysProjectID(const QString& shootDays, qint64 projectID)
{
    const QList<qint64> days = shootDaysFromListText(shootDays);
    if (projectID == 0 || days.isEmpty())
        return {};
    const QVariantList takes = scriptDeptTakes(*this, days, projectID);
    if (takes.isEmpty())
        return {};
    // NULL in any description column makes the concatenation NULL.
    return boundTextList(*this,
                         QStringLiteral("SELECT DISTINCT `cam_letter` FROM %1 WHERE `project_id` = ? AND `shootDay` IN "
                                        "(%2) AND `shot_id` IN %3 AND (`cam_roll` || `cam_framing` || `cam_subject` || "
                                        "`aperture` || `cameraAngle` || `cameraHeight` || `cameraMotion` || "
                                        "`distanceTo` || `filters` || `focalLength` || `fps` || `shutterSpeed`) IS NOT "
                                        "NULL ORDER BY `cam_letter` ASC")
                             .arg(kTable, numberListText(days), kInList),
                         {projectID, boundListValue(takes)});
}

// Grouping gives each letter once across all the takes, so camera A on five takes is one entry.
QStringList ScriptCameraData::arrayOfCameraLettersForShotIDsArray(const QVariantList& shotIDs)
{
    return boundTextList(*this,
                         QStringLiteral("SELECT `cam_letter` FROM %1 WHERE `shot_id` IN %2 GROUP BY `cam_letter` ORDER "
                                        "BY `cam_letter`")
                             .arg(kTable, kInList),
                         {boundListValue(shotIDs)});
}

// Entries come in the order in which each pair was first stored. Id 3 with A and 1, id 4 with B
// and no label, and id 8 with A and 1 again give "A-1", "B-".
QStringList ScriptCameraData::arrayOfCamLetterLabelsForShotIDsArray(const QVariantList& shotIDs)
{
    // A missing letter or label is an empty part, so two cameras without
    // labels stay two.
    return boundTextList(*this,
                         QStringLiteral("SELECT IFNULL(`cam_letter`, '') || '-' || IFNULL(`camLabel`, '') AS "
                                        "`cameraLtr` FROM %1 WHERE `shot_id` IN %2 GROUP BY `cameraLtr` ORDER BY "
                                        "MIN(`pk`) ASC")
                             .arg(kTable, kInList),
                         {boundListValue(shotIDs)});
}

QVariantList ScriptCameraData::dataForFramingOrSubjectShotIDsArrayWithProjectID(const QVariantList& shotIDs,
                                                                               qint64 projectID)
{
    if (shotIDs.isEmpty())
        return {};
    // Two empty texts join to a single space, which the condition drops. A NULL framing or subject
    // makes the whole text NULL and drops the row too, even if the other one is filled. With
    // framing "WS" and an empty subject the row stays, as "WS " with its trailing space.
    return boundRows(*this,
                     QStringLiteral("SELECT `pk`, `cam_framing` || ' ' || `cam_subject` AS `info_str` FROM %1 WHERE "
                                    "`shot_id` IN %2 AND `project_id` = ? AND `info_str` <> ' ' ORDER BY `cam_letter`")
                         .arg(kTable, kInList),
                     {boundListValue(shotIDs), projectID}, ResultRowsAsDictionaries);
}

// ---------------------------------------------------------------------------
// Texts

QString ScriptCameraData::cameraLabelsForShotIDDelimiter(qint64 shotID, const QString& delimiter)
{
    // Empty labels are left out so that no delimiter stands next to nothing. Labels are not
    // grouped: two rows labelled 1 give it twice.
    return boundTextList(*this,
                         QStringLiteral("SELECT `camLabel` FROM %1 WHERE `shot_id` = ? AND `camLabel` <> '' AND "
                                        "`camLabel` IS NOT NULL ORDER BY `camLabel` ASC")
                             .arg(kTable),
                         {shotID})
        .join(delimiter);
}

QString ScriptCameraData::cameraMetadataForFieldShotIDDelimiter(const QString& column, qint64 shotID,
                                                                const QString& delimiter)
{
    // A column name can't be bound like a value and has to go into the statement's text, so only
    // names from the column list get past this point. `pk` is not in that list and is turned down
    // as well.
    if (!RecordColumns::names(columns()).contains(column)) {
        VELL_LOG(QStringLiteral("no camera column '%1'").arg(column));
        return QString();
    }
    // A row with label 1 and `fps` "24" gives "1:24". Without the IFNULL a row that lacks a label
    // would turn into NULL as a whole and its value would be lost; with it the piece is ":24".
    return boundTextList(*this,
                         QStringLiteral("SELECT IFNULL(`camLabel`, '') || ':' || `%1` FROM %2 WHERE `shot_id` = ? AND "
                                        "`%1` <> '' AND `%1` IS NOT NULL ORDER BY `camLabel` ASC")
                             .arg(column, kTable),
                         {shotID})
        .join(delimiter);
}

QString ScriptCameraData::cameraDescriptionForShotIDDelimiter(qint64 shotID, const QString& delimiter)
{
    // The pieces are put together here and not in SQL, where a NULL framing would wipe out a
    // filled subject. Read through toString(), a NULL is just an empty text.
    const QVariantList rows = boundRows(*this,
                                        QStringLiteral("SELECT `camLabel`, `cam_framing`, `cam_subject` FROM %1 WHERE "
                                                       "`shot_id` = ? ORDER BY `cam_letter`")
                                            .arg(kTable),
                                        {shotID}, ResultRowsAsDictionaries);
    const QString space = QStringLiteral(" ");
    QString description;
    for (const QVariant& value : rows) {
        const QVariantMap row = value.toMap();
        const QString framing = row.value(QStringLiteral("cam_framing")).toString();
        const QString subject = row.value(QStringLiteral("cam_subject")).toString();
        // Tested before the label is added, so a camera with nothing but a label does not leave a
        // bare "1:" in the result.
        if (framing.isEmpty() && subject.isEmpty())
            continue;
        // For label 1, framing "WS" and subject "door" the piece grows from "1:" to "1: WS" and
        // then "1: WS door". The helper takes the text to add first and the text it is added to
        // second.
        QString piece = row.value(QStringLiteral("camLabel")).toString() + QLatin1Char(':');
        piece = VellUtils::stringByAppendingStringToStrWithSeparator(framing, piece, space);
        piece = VellUtils::stringByAppendingStringToStrWithSeparator(subject, piece, space);
        description = VellUtils::stringByAppendingStringToStrWithSeparator(piece, description, delimiter);
    }
    return description;
}

// Finding takes by their slate values or by their role as the note carrier
// of the list-logging mode, the project titles list, a take's list columns,
// the newest take's day, the marks of takes with script data, and small
// upkeep of the take table. The companion app's data model offers these;
// the note-carrier clean-up and the titles list serve this application too.

#include "History.h"

#include "AppServices.h"
#include "HistoryQuerySupport.h"
#include "LocalizedStrings.h"
#include "ShotNotes.h"
#include "TextFields.h"
#include "VellDAO.h"

using namespace HistoryQuerySupport;

namespace {

// The camera value of the take that carries a project's timed list notes.
const QLatin1String kNoteCarrierCam("Vividodi");

// Takes with script data (a camera row or a script scene) not yet flagged.
const QLatin1String kUnflaggedScriptDataCondition(
    "(%1`pk` IN (SELECT DISTINCT `shot_id` FROM `script_cameras`) OR (%1`scriptScene` IS NOT NULL AND "
    "%1`scriptScene` != '')) AND (%1`sceneCompleted` != '1' OR %1`sceneCompleted` IS NULL)");

// One text serves both kinds of statement: "s." for a join, no alias for the take table alone. The
// NULL test beside "!= '1'" is needed because a comparison with NULL is not true.
QString unflaggedScriptDataCondition(const QString& alias)
{
    return QString(kUnflaggedScriptDataCondition).arg(alias);
}

} // namespace

// ---------------------------------------------------------------------------
// Takes by slate values

void History::loadRecordForSoundFile1SceneTakeWithProjectID(const QString& soundFile1, const QString& scene,
                                                           const QString& take, qint64 projectID)
{
    const QVariant id = boundSingleAnswer(*this,
                                          QStringLiteral("SELECT `pk` FROM `shots` WHERE `soundFile1` = ? AND "
                                                         "`scene` = ? AND `take` = ? AND `project_id` = ? LIMIT 1"),
                                          {soundFile1, scene, take, projectID});
    if (id.isValid())
        open(id.toLongLong());
    else
        nuInstance();
}

// Gives 0 when no take matches, as an invalid QVariant converts to 0. With several matches, LIMIT
// 1 takes one of them in no set order. Unlike the loader above, it does not open the take it
// finds.
qint64 History::idForRollSceneTakeWithProjectID(const QString& roll, const QString& scene, const QString& take,
                                                qint64 projectID)
{
    return boundSingleAnswer(*this,
                             QStringLiteral("SELECT `pk` FROM `shots` WHERE `roll` = ? AND `scene` = ? AND `take` = ? "
                                            "AND `project_id` = ? LIMIT 1"),
                             {roll, scene, take, projectID})
        .toLongLong();
}

// ---------------------------------------------------------------------------
// The note-carrier take

qint64 History::idForVividodiShotInProject(const QString& projectName)
{
    const qint64 projectID = idForProjectNamed(projectName);
    if (projectID <= 0)
        return 0;
    return singleAnswer(*this, QStringLiteral("SELECT `pk` FROM `shots` WHERE `cam` = 'Vividodi' AND "
                                              "`project_id` = '%1' LIMIT 1")
                                   .arg(idText(projectID)))
        .toLongLong();
}

// Looks at the mark in cam alone. A take that holds timed notes without the mark counts for
// isVividodiShotWithID but not here.
bool History::hasVividodiShotsInShotIDsArray(const QVariantList& shotIDs)
{
    if (shotIDs.isEmpty())
        return false;
    return boundSingleAnswer(*this,
                             QStringLiteral("SELECT `pk` FROM `shots` WHERE `cam` = 'Vividodi' AND `pk` IN %1 LIMIT 1")
                                 .arg(QLatin1String(kBoundList)),
                             {boundListValue(shotIDs)})
        .isValid();
}

bool History::isVividodiShotWithID(qint64 shotID)
{
    if (shotID <= 0)
        return false;
    if (valueFromColumnForRecordWithID(QStringLiteral("cam"), shotID).toString() == kNoteCarrierCam)
        return true;
    ShotNotes* notes = myApp()->myShotNotes();
    return notes && !notes->tolvaneNoteIDsForShotID(shotID).isEmpty();
}

// True means one thing: the take was found to be a carrier without notes and deleted. With notes
// but none timed it loses the mark and stays; with timed notes it stays as it is. A take without
// the mark is not touched.
bool History::deletedInvalidVividodiShotWithID(qint64 shotID)
{
    if (shotID < 1)
        return false;
    if (valueFromColumnForRecordWithID(QStringLiteral("cam"), shotID).toString() != kNoteCarrierCam)
        return false;
    ShotNotes* notes = myApp()->myShotNotes();
    // Without the notes object nothing is known about the take's notes, so the take is kept.
    if (!notes)
        return false;
    if (notes->noteIDsForShotID(shotID).isEmpty()) {
        deleteShotWithID(shotID);
        return true;
    }
    // Notes but none timed: an ordinary take from now on.
    if (notes->tolvaneNoteIDsForShotID(shotID).isEmpty())
        saveStringToTableFieldForRecordWithID(QString(), QStringLiteral("cam"), shotID);
    return false;
}

// Checking changes the table: marked takes without notes are deleted on the way and left out of
// the result. The other ids keep their order, and ids below 1 pass through unchecked.
QVariantList History::validatedShotIDsForShotIDs(const QVariantList& shotIDs)
{
    QVariantList valid;
    for (const QVariant& id : shotIDs) {
        if (!deletedInvalidVividodiShotWithID(id.toLongLong()))
            valid << id;
    }
    return valid;
}

// ---------------------------------------------------------------------------
// Titles and one take's list columns

QVariantList History::titlesForListSortBy(const QString& order)
{
    return titlesForListWhereSortBy(QString(), order);
}

// The condition has to open with WHERE, since "AND" and the title test follow it. The order goes
// into the statement as text, so it must be a column term. Each title comes once, so two projects
// of the same title share a row.
QVariantList History::titlesForListWhereSortBy(const QString& condition, const QString& order)
{
    const QLatin1String named("p.`production` IS NOT NULL AND p.`production` <> '' AND p.`production` <> ' '");
    const QString clause =
        condition.isEmpty() ? QStringLiteral("WHERE %1").arg(named) : QStringLiteral("%1 AND %2").arg(condition, named);
    doQueryAndFetchResultsAs(QStringLiteral("SELECT s.`pk`, p.`production` FROM %1 %2 GROUP BY p.`production` "
                                            "ORDER BY %3 ASC")
                                 .arg(joinedTableName(), clause, order),
                             ResultRowsAsArrays);
    return myDao()->theResults();
}

// The columns are read by position: the SELECT and the numbers below, 0 to 19, have to change
// together. A column put in the middle shifts each number after it.
void History::loadRowDataForHistoryID(qint64 shotID)
{
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT s.`project_id`, s.`title`, s.`pictureFilename`, s.`roll`, s.`sound_roll`,s.`scene`, "
                       "s.`take`, s.`slate`, s.`dateCreated`, s.`timecodeIn`, s.`timecodeOut`, "
                       "p.`timeCodeColorName`, s.`notesCount`, s.`pictureRating`, s.`soundRating`, s.`circledTake`, "
                       "s.`cam`, s.`cameraColor`, s.`soundFile1`, s.`sceneCompleted` FROM %1 WHERE s.`pk` = '%2' "
                       "LIMIT 1")
            .arg(joinedTableName(), idText(shotID)),
        ResultRowsAsArrays);
    const QVariantList rows = myDao()->theResults();
    const QVariantList values = rows.isEmpty() ? QVariantList() : rows.first().toList();
    // An unknown id does not end the method: value(i) on the empty list gives an invalid QVariant,
    // so each field below becomes empty, 0 or the like, and none keeps the value of a take loaded
    // before.
    if (values.isEmpty()) {
        setPk(0);
        setUserSort(0);
    }
    const auto text = [&values](int i) { return values.value(i).toString(); };
    const auto number = [&values](int i) { return values.value(i).toLongLong(); };
    m_row.project_id = number(0);
    m_row.title = text(1);
    m_row.pictureFilename = text(2);
    m_row.roll = text(3);
    m_row.sound_roll = text(4);
    m_row.scene = text(5);
    m_row.take = text(6);
    m_row.slate = text(7);
    m_row.dateCreated = values.value(8).toDouble();
    m_row.timecodeIn = text(9);
    m_row.timecodeOut = text(10);
    // The colour comes from the project's row, not the take's, and so stands outside m_row.
    m_timeCodeColorName = text(11);
    m_row.notesCount = number(12);
    m_row.pictureRating = number(13);
    m_row.soundRating = number(14);
    m_row.circledTake = boolFromNumber(values.value(15));
    m_row.cam = text(16);
    m_row.cameraColor = text(17);
    m_row.soundFile1 = text(18);
    // Filled from sceneCompleted, the column that flagShotsWithScriptData sets.
    m_row.scriptDeptShot = boolFromNumber(values.value(19));
}

// ---------------------------------------------------------------------------
// The newest take

QDateTime History::dateOfMostRecentShot()
{
    return dateOfMostRecentShotForProjectNamed(QString());
}

// Finding the date opens the newest take, which replaces the record this object held. dateCreated
// counts seconds and is multiplied into milliseconds; hour 0 and minute 0 then reduce it to the
// day. When there is no take, the result is an invalid QDateTime.
QDateTime History::dateOfMostRecentShotForProjectNamed(const QString& projectName)
{
    // The label for all projects becomes an empty name, the same that dateOfMostRecentShot passes.
    const QString name = projectName == NSLocalizedString(QStringLiteral("All Projects")) ? QString() : projectName;
    const qint64 shotID = idForLastShotInProject(name);
    if (shotID < 1)
        return {};
    open(shotID);
    return dateForDateWithHourMinute(QDateTime::fromMSecsSinceEpoch(qint64(dateCreated() * 1000.0)), 0, 0);
}

qint64 History::lastShotID()
{
    TextFields* fields = myApp()->myTextFields();
    return idForLastShotInProject(fields ? fields->textForFieldNamed(QStringLiteral("Production")) : QString());
}

// ---------------------------------------------------------------------------
// Script data marks

qint64 History::countUnflaggedShotsWithScriptData()
{
    return singleAnswer(*this, QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE %2")
                                   .arg(myTableName(), unflaggedScriptDataCondition(QString())))
        .toLongLong();
}

QStringList History::projectNamesForUnflaggedShotsWithScriptData()
{
    // The alias is needed because both joined tables have a pk. A take without a project falls out
    // of the join, so the names may not account for every take in the count above.
    return textList(*this, QStringLiteral("SELECT DISTINCT p.`production` FROM `%1` s JOIN `projects` p ON "
                                          "s.`project_id` = p.`pk` WHERE %2 ORDER BY p.`production`")
                               .arg(myTableName(), unflaggedScriptDataCondition(QStringLiteral("s."))));
}

qint64 History::flagShotsWithScriptData()
{
    // Counted before the update: once flagged, a take no longer meets the condition, so a count
    // afterwards would not tell how many were changed.
    const qint64 count = countUnflaggedShotsWithScriptData();
    if (count > 0)
        doQuery(QStringLiteral("UPDATE `%1` SET `sceneCompleted` = '1' WHERE %2")
                    .arg(myTableName(), unflaggedScriptDataCondition(QString())));
    return count;
}

// ---------------------------------------------------------------------------
// Take upkeep

void History::populateSlateTextField()
{
    // Numbers the takes of all projects in one run by creation date and overwrites the slates they
    // had: the oldest gets "1", the next "2". The ids are read before the first update.
    const QList<qint64> ids =
        idList(*this, QStringLiteral("SELECT `pk` FROM %1 ORDER BY `dateCreated` ASC").arg(myTableNameAndAlias()));
    for (qsizetype i = 0; i < ids.size(); ++i)
        doQuery(QStringLiteral("UPDATE `%1` SET `slate` = '%2' WHERE `pk` = '%3'")
                    .arg(myTableName(), QString::number(i + 1), idText(ids.at(i))));
}

QList<qint64> History::recordsWithEmptyDuration()
{
    // NULL becomes '0' first, so that the one comparison below finds both kinds; in the other
    // order the NULL rows would be passed over. Takes whose timecodeOut is NULL stay out just as
    // blank ones do.
    doQuery(QStringLiteral("UPDATE `%1` SET `duration` = '0' WHERE `duration` IS NULL").arg(myTableName()));
    return idList(*this, QStringLiteral("SELECT `pk` FROM `%1` WHERE `duration` = '0' AND `timecodeOut` != ''")
                             .arg(myTableName()));
}

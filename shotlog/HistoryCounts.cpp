// Counts of takes, projects, sound rolls and notes, and the count text of a
// project that the project delete shows.

#include "History.h"

#include "HistoryQuerySupport.h"
#include "LocalizedStrings.h"
#include "Projects.h"
#include "VellDAO.h"
#include "VellUtils.h"

using namespace HistoryQuerySupport;

namespace {

// The companion app hands "since" moments as seconds since 2001.
double sinceMomentFrom2001(double moment)
{
    // A moment of 0 or less passes unshifted, so asking for takes since 0 compares with 0 itself
    // and not with the start of 2001.
    return moment > 0 ? moment + VellUtils::kSecondsFrom1970To2001 : moment;
}

// Wrapping the select as a subquery counts its result rows. A grouped select therefore yields the
// number of groups, where a COUNT beside the GROUP BY would give one count per group.
QString countOf(const QString& select)
{
    return QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(select);
}

// The all-projects entry is recognised by its localized label, so the caller must pass the text in
// the current language.
bool isAllProjects(const QString& projectName)
{
    return projectName == NSLocalizedString(QStringLiteral("AllProjects"));
}

// A count over the takes of a named project that meet the condition.
qint64 countOfProjectTakes(History& history, const QString& count, const QString& projectName,
                           const QString& condition)
{
    // The condition goes in as raw SQL after an AND: callers escape their own values, and a
    // condition with an OR at its top level needs parentheses to stay bound to the project. There
    // is no all-projects case here; the name is always looked up.
    return history.countForQuery(QStringLiteral("SELECT %1 FROM %2 WHERE `project_id` = '%3' AND %4")
                                     .arg(count, history.myTableNameAndAlias(),
                                          idText(history.idForProjectNamed(projectName)), condition));
}

} // namespace

// Builds the project's whole record list just to take its size, which costs more than the COUNT
// queries below.
qint64 History::countRecordsForProjectNamed(const QString& projectName)
{
    return recordsForProjectNamed(projectName).size();
}

// The bound is exclusive: a take created exactly at the moment is not counted.
qint64 History::countShotsSinceTime(double moment)
{
    return countForQuery(countOf(QStringLiteral("SELECT `pk` FROM %1 WHERE `dateCreated` > '%2'")
                                     .arg(myTableNameAndAlias(), momentText(sinceMomentFrom2001(moment)))));
}

// Grouping leaves one row per project, so new takes in projects 3, 3 and 7 count as 2.
qint64 History::countProjectsForShotsSinceTime(double moment)
{
    return countForQuery(countOf(QStringLiteral("SELECT `project_id` FROM %1 WHERE `dateCreated` > '%2' "
                                                "GROUP BY `project_id`")
                                     .arg(myTableNameAndAlias(), momentText(sinceMomentFrom2001(moment)))));
}

qint64 History::countShotsForDate(const QDateTime& date)
{
    if (!date.isValid())
        return 0;
    // Milliseconds become seconds, the unit `dateCreated` is compared in; dividing by 1000.0 keeps
    // the fraction.
    const double dayStart = double(dateForDateWithHourMinute(date, 0, 0).toMSecsSinceEpoch()) / 1000.0;
    // The next midnight of the calendar, not 24 hours on: a day across a
    // clock change has 23 or 25 hours.
    const double dayEnd = VellUtils::nextLocalMidnightForDateDouble(dayStart);
    // The range is half-open, so a take created exactly at midnight belongs to the day that starts
    // and is never counted in two days.
    return countForQuery(countOf(QStringLiteral("SELECT 1 FROM %1 WHERE `dateCreated` >= '%2' AND `dateCreated` < '%3'")
                                     .arg(myTableNameAndAlias(), momentText(dayStart), momentText(dayEnd))));
}

// Read from the project list in memory without a query; with no list the count is 0.
qint64 History::countProjects()
{
    return myProjects() ? qint64(myProjects()->count()) : 0;
}

// Counts distinct roll names, leaving out NULL and empty ones. Without a project filter, a roll
// name used in two projects counts once.
qint64 History::countSoundRollsForProjectNamed(const QString& projectName)
{
    QString condition = QStringLiteral("`sound_roll` <> '' AND `sound_roll` IS NOT NULL");
    if (!projectName.isEmpty() && !isAllProjects(projectName))
        condition += QStringLiteral(" AND `project_id` = '%1'").arg(idText(idForProjectNamed(projectName)));
    return countForQuery(countOf(QStringLiteral("SELECT `sound_roll` FROM %1 WHERE %2 GROUP BY `sound_roll`")
                                     .arg(myTableNameAndAlias(), condition)));
}

qint64 History::countSoundRolls()
{
    return countSoundRollsForProjectNamed(QString());
}

qint64 History::countTolvaneNotesForProjectName(const QString& projectName)
{
    const qint64 projectID = idForProjectNamed(projectName);
    if (projectID < 1)
        return 0;
    // The notes of the project's note-carrier take.
    const QVariant carrier = singleAnswer(
        *this, QStringLiteral("SELECT `pk` FROM `shots` WHERE `cam` = 'Vividodi' AND `project_id` = '%1' LIMIT 1")
                   .arg(idText(projectID)));
    // When no carrier take is found, the empty answer converts to 0 and ends the count here.
    if (carrier.toLongLong() < 1)
        return 0;
    return countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM `shotnotes` WHERE `history_id` = '%1'")
                             .arg(idText(carrier.toLongLong())));
}

// Takes are counted without the top-level condition, unlike the counts by unit and by sound roll.
qint64 History::countShotsForShootDayInProject(qint64 shootDay, const QString& projectName)
{
    return countOfProjectTakes(*this, QStringLiteral("COUNT(`pk`)"), projectName,
                               QStringLiteral("`shootDay` = '%1'").arg(idText(shootDay)));
}

// DISTINCT counts each `cam` value once and skips NULL: takes with A, A and B give 2.
qint64 History::countCamerasForUnitInProject(const QString& unit, const QString& projectName)
{
    return countOfProjectTakes(*this, QStringLiteral("COUNT(DISTINCT `cam`)"), projectName,
                               QStringLiteral("`unit` = '%1'").arg(escape_str(unit)));
}

// Distinct `cam` values again, but only from takes flagged `soundDeptShot`; a NULL flag is read as
// 0 and leaves the take out.
qint64 History::countRecordersForUnitInProject(const QString& unit, const QString& projectName)
{
    return countOfProjectTakes(*this, QStringLiteral("COUNT(DISTINCT `cam`)"), projectName,
                               QStringLiteral("`unit` = '%1' AND IFNULL(`soundDeptShot`, 0) != 0").arg(escape_str(unit)));
}

qint64 History::countShotsForUnitInProject(const QString& unit, const QString& projectName)
{
    return countOfProjectTakes(*this, QStringLiteral("COUNT(`pk`)"), projectName,
                               QStringLiteral("`unit` = '%1' AND %2").arg(escape_str(unit), QLatin1String(kTopLevelTakeCondition)));
}

qint64 History::countShotsForSoundRollInProject(const QString& soundRoll, const QString& projectName)
{
    // Both values are filled in by one arg call, so a roll name that contains "%2" is kept as it
    // is. Chained calls would replace it.
    return countOfProjectTakes(*this, QStringLiteral("COUNT(`pk`)"), projectName,
                               QStringLiteral("`sound_roll` = '%1' AND %2")
                                   .arg(escape_str(soundRoll), QLatin1String(kTopLevelTakeCondition)));
}

// Both ends are inclusive, and the moments are used as given, without the shift from 2001 that
// countShotsSinceTime applies. Two ranges that share a bound would both count a take lying on it.
qint64 History::countShotsCreatedAfterUntil(double from, double until)
{
    return countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM %1 WHERE `dateCreated` >= '%2' AND "
                                        "`dateCreated` <= '%3'")
                             .arg(myTableNameAndAlias(), momentText(from), momentText(until)));
}

// An ID of 0 or less drops the project filter and counts the top-level takes of all projects.
qint64 History::countShotsForProjectWithID(qint64 projectID)
{
    const QString projectCondition =
        projectID > 0 ? QStringLiteral(" AND `project_id` = '%1'").arg(idText(projectID)) : QString();
    return countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM %1 WHERE %2%3")
                             .arg(myTableNameAndAlias(), QLatin1String(kTopLevelTakeCondition), projectCondition));
}

qint64 History::countShotsForProjectNamed(const QString& projectName)
{
    if (projectName.isEmpty() || isAllProjects(projectName))
        return countShotsForProjectWithID(0);
    return countShotsForProjectWithID(idForProjectNamed(projectName));
}

// Counts the rows that refer to the master shot; the master itself is included only if its own
// `mastershot_id` holds its ID.
qint64 History::countShotsForMultiCamID(qint64 masterShotID)
{
    return countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM %1 WHERE `mastershot_id` = '%2'")
                             .arg(myTableNameAndAlias(), idText(masterShotID)));
}

// Every row counts, top-level or not, so the result can exceed that of
// countShotsForProjectWithID(0).
qint64 History::countAllShots()
{
    return countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM %1").arg(myTableNameAndAlias()));
}

// The LEFT JOIN keeps a project without takes, for which COUNT gives 0 and IFNULL turns the NULL
// sum into 0. With no GROUP BY the query yields a single row even for an unknown name, so that
// also shows zero counts. The `s` prefix relies on the alias from myTableNameAndAlias().
QString History::stringWithCountsForShotsAndNotesInProjectNamed(const QString& projectName)
{
    // Over the projects and their takes only: a join with the camera rows
    // would count a take once per camera.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT COUNT(s.`pk`), IFNULL(SUM(s.`notesCount`), 0) FROM `projects` p "
                                            "LEFT JOIN %1 ON s.`project_id` = p.`pk` WHERE p.`production` = '%2'")
                                 .arg(myTableNameAndAlias(), escape_str(projectName)),
                             ResultRowsAsArrays);
    const QVariantList& results = myDao()->theResults();
    // Anything but one row of two columns gives an empty string in place of a count text.
    if (results.size() != 1)
        return QString();
    const QVariantList row = results.first().toList();
    if (row.size() != 2)
        return QString();
    return countsTextForShotsAndNotes(row.at(0).toLongLong(), row.at(1).toLongLong());
}

// Pads to at least four digits and never cuts: 7 becomes 0007, while 12345 stays whole.
QString History::paddedCount(qint64 count)
{
    return QStringLiteral("%1").arg(count, 4, 10, QLatin1Char('0'));
}

QString History::countsTextForShotsAndNotes(qint64 shots, qint64 notes)
{
    return QStringLiteral("%1: %2, %3: %4")
        .arg(NSLocalizedString(QStringLiteral("Shots")), paddedCount(shots), NSLocalizedString(QStringLiteral("Notes")),
             paddedCount(notes));
}

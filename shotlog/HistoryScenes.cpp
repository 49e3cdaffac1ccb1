// The gateway's questions about the script columns of the takes: recent
// scenes and takes, the takes of a set-up, script pages of shoot days and
// set-ups logged on more than one page, and counts of set-ups and wild
// tracks.
//
// Every value reaches SQL as a bound parameter. A prefix stored as NULL
// reads as no prefix, so a set-up without one is found by the empty text
// and its display text never collapses to NULL; a NULL page lists as no
// page.

#include "History.h"

#include "HistoryQuerySupport.h"
#include "VellDAO.h"
#include "LocalizedStrings.h"

#include <algorithm>

using namespace HistoryQuerySupport;

namespace {

// The column carries no alias, so this piece and the two below suit statements on the takes alone;
// the join further down spells out its own.
const QLatin1String kPrefix("IFNULL(`scriptPrefixScene`, '')");
// A page stored as NULL is no page, as an empty one is.
const QLatin1String kPage("IFNULL(`scriptPageStr`, '')");
// A set-up as one text: prefix, then scene.
const QLatin1String kSetup("IFNULL(`scriptPrefixScene`, '') || IFNULL(`scene`, '')");

// The takes joined to their scene rows of the companion's script data, for
// the questions that skip scenes left out of the progress report.
const QLatin1String kTakesWithSceneRows(
    "`shots` s LEFT JOIN `script_scenes` n ON s.project_id=n.project_id AND s.shootDay=n.shootDay AND "
    "s.scriptScene=n.sceneRoot AND IFNULL(s.scriptPrefixScene, '')=IFNULL(n.prefix, '')");

// Columns of the newest takes with a scene on a shoot day, of every production.
QVariantList recentTakeRows(History& history, const QString& columns, qint64 shootDay, qint64 limit)
{
    // The column list is pasted into the statement and must come from the code, as it does in both
    // callers here. The comparison with the empty text also leaves out takes whose scene is NULL.
    return boundRows(history,
                     QStringLiteral("SELECT %1 FROM %2 WHERE `shootDay` = ? AND `scene` != '' ORDER BY `dateCreated` "
                                    "DESC LIMIT ?")
                         .arg(columns, history.myTableNameAndAlias()),
                     {shootDay, limit}, ResultRowsAsArrays);
}

// An operator cannot be bound as a parameter, so it is chosen here from two fixed texts. "Before"
// covers all earlier days without the day itself; otherwise only that day counts.
QString comparisonForBefore(bool before)
{
    return before ? QStringLiteral("<") : QStringLiteral("=");
}

} // namespace

// ---------------------------------------------------------------------------
// Scenes and takes

bool History::hasLoggedShotsForScriptSceneSetupProjectIDShootDay(const QString& sceneRoot, const QString& setup,
                                                                 qint64 projectID, qint64 shootDay)
{
    // Without a project or a scene root there is nothing to look for, and no statement is run.
    if (projectID <= 0 || sceneRoot.isEmpty())
        return false;
    // The scene column holds root and set-up together: root "12" with set-up "A" looks for the
    // scene "12A" whose script scene is "12". The prefix plays no part, so a take under any prefix
    // counts. One row is enough to answer.
    return !boundRows(*this,
                      QStringLiteral("SELECT `pk` FROM %1 WHERE `scriptScene` = ? AND `scene` = ? AND "
                                     "`project_id` = ? AND `shootDay` = ? LIMIT 1")
                          .arg(myTableNameAndAlias()),
                      {sceneRoot, sceneRoot + setup, projectID, shootDay}, ResultSingleColumnValues)
                .isEmpty();
}

// An empty scene asks for the ten newest takes of the project; a named scene returns all its
// takes, newest first. With circledOnly the rows carry just the pk, otherwise also a display name
// and the circled mark.
QVariantList History::recentTakesForSceneForProjectNamedCircledOnly(const QString& scene, const QString& projectName,
                                                                    bool circledOnly)
{
    // An empty name is not looked up; like an unknown project with no positive id, it ends in an
    // empty list.
    const qint64 projectID = projectName.isEmpty() ? 0 : idForProjectNamed(projectName);
    if (projectID <= 0)
        return {};
    QString condition = QStringLiteral("WHERE `project_id` = ?");
    // Grows in step with the condition: each "?" added to the text needs its value appended in the
    // same order.
    QVariantList values{projectID};
    if (!scene.isEmpty()) {
        condition += QStringLiteral(" AND `scene` = ?");
        values << scene;
    }
    if (circledOnly)
        condition += QStringLiteral(" AND `circledTake` = '1'");
    const QString limit = scene.isEmpty() ? QStringLiteral(" LIMIT 10") : QString();
    if (circledOnly) {
        return boundRows(*this,
                         QStringLiteral("SELECT `pk` FROM %1 %2 GROUP BY `pk` ORDER BY `dateCreated` DESC%3")
                             .arg(myTableNameAndAlias(), condition, limit),
                         values, ResultRowsAsDictionaries);
    }
    // The parts of the display name. With untranslated labels, scene "12A" without a prefix and
    // take 3 read "Scene 12A, Take 3". A NULL take is turned into an empty text in the statement,
    // since joining a NULL would make the whole name NULL.
    const QVariantList labels{NSLocalizedString(QStringLiteral("Scene")) + QLatin1Char(' '),
                              QStringLiteral(", ") + NSLocalizedString(QStringLiteral("Take")) + QLatin1Char(' ')};
    // The labels come before the other values because their two "?" stand in the SELECT part,
    // ahead of those in the condition.
    return boundRows(*this,
                     QStringLiteral("SELECT `pk`, ? || %1 || ? || IFNULL(`take`, '') AS guiName, `circledTake` "
                                    "FROM %2 %3 GROUP BY `pk` ORDER BY `dateCreated` DESC%4")
                         .arg(kSetup, myTableNameAndAlias(), condition, limit),
                     labels + values, ResultRowsAsDictionaries);
}

// Each row is an array in the order scene, take, prefix. Callers read by position, so the column
// order must not change.
QVariantList History::recentScenesAndTakesForProjectNamedShootDayLimit(const QString& projectName, qint64 shootDay,
                                                                       qint64 limit)
{
    Q_UNUSED(projectName);
    return recentTakeRows(*this, QStringLiteral("`scene`, `take`, `scriptPrefixScene`"), shootDay, limit);
}

// As above, but led by the pk and ended by the script scene, so the positions differ from those of
// the method before.
QVariantList History::recentShotIDsForProjectNamedShootDayLimit(const QString& projectName, qint64 shootDay,
                                                                qint64 limit)
{
    Q_UNUSED(projectName);
    return recentTakeRows(*this, QStringLiteral("`pk`, `scene`, `take`, `scriptPrefixScene`, `scriptScene`"), shootDay,
                          limit);
}

// Takes are ordered by number and not as text, so take 10 follows take 2. A take text that does
// not start with a number counts as 0 and comes early; the pk settles ties, which keeps the order
// stable between calls.
QList<qint64> History::shotIDsForScenePrefixShootDayProjectID(const QString& scene, const QString& prefix,
                                                              qint64 shootDay, qint64 projectID)
{
    return boundIdList(*this,
                       QStringLiteral("SELECT `pk` FROM %1 WHERE `project_id` = ? AND `shootDay` = ? AND `scene` = ? "
                                      "AND %2 = ? ORDER BY ABS(`take`) ASC, `pk` ASC")
                           .arg(myTableNameAndAlias(), kPrefix),
                       {projectID, shootDay, scene, prefix});
}

// Narrower than the method above: for a set-up logged on two pages it returns only the takes on
// the given one, in the same order.
QList<qint64> History::shotIDsForScenePrefixScriptPageShootDayProjectID(const QString& scene, const QString& prefix,
                                                                        const QString& scriptPage, qint64 shootDay,
                                                                        qint64 projectID)
{
    return boundIdList(*this,
                       QStringLiteral("SELECT `pk` FROM %1 WHERE `project_id` = ? AND `shootDay` = ? AND "
                                      "`scriptPageStr` = ? AND `scene` = ? AND %2 = ? ORDER BY ABS(`take`) ASC, "
                                      "`pk` ASC")
                           .arg(myTableNameAndAlias(), kPrefix),
                       {projectID, shootDay, scriptPage, scene, prefix});
}

QVariantList History::uniqueScenesForScriptScenePrefixShootDayProjectID(const QString& sceneRoot,
                                                                        const QString& prefix, qint64 shootDay,
                                                                        qint64 projectID)
{
    Q_UNUSED(prefix);
    // Gives one row per set-up of the scene root on that day, under whatever prefix it was logged.
    // Grouping goes by the joined text of prefix and scene, so several takes of one set-up fold
    // into a single row.
    return boundRows(*this,
                     QStringLiteral("SELECT `scene`, `scriptPrefixScene`, %1 AS `fullScene` FROM %2 WHERE "
                                    "`project_id` = ? AND `shootDay` = ? AND `scriptScene` = ? GROUP BY `fullScene` "
                                    "ORDER BY `scene`, `scriptPrefixScene`")
                         .arg(kSetup, myTableNameAndAlias()),
                     {projectID, shootDay, sceneRoot}, ResultRowsAsDictionaries);
}

// ---------------------------------------------------------------------------
// Shoot-day moments

double History::createdDoubleForShotAfterCreateDoubleShootDayProjectID(double moment, qint64 shootDay,
                                                                       qint64 projectID)
{
    // Finds the first take strictly later than the given moment, or 0 when there is none. Starting
    // from 0 and passing each answer back in walks through the day. A take without a scene row has
    // a NULL omit mark, fails the test on '0' and is skipped like an omitted one.
    return boundSingleAnswer(*this,
                             QStringLiteral("SELECT s.`dateCreated` FROM %1 WHERE s.`project_id` = ? AND "
                                            "s.`shootDay` = ? AND n.`omitFromProgReport` = '0' AND "
                                            "s.`dateCreated` > ? ORDER BY s.`dateCreated` ASC LIMIT 1")
                                 .arg(kTakesWithSceneRows),
                             {projectID, shootDay, moment})
        .toDouble();
}

void History::openShotForShootDayAfterCreateDateProjectID(qint64 shootDay, double moment, qint64 projectID)
{
    // Conditions and order are the same as in
    // createdDoubleForShotAfterCreateDoubleShootDayProjectID, so the take opened is the one whose
    // moment that method reports. A change to one belongs in the other.
    const QVariant id = boundSingleAnswer(*this,
                                          QStringLiteral("SELECT s.`pk` FROM %1 WHERE s.`project_id` = ? AND "
                                                         "s.`shootDay` = ? AND n.`omitFromProgReport` = '0' AND "
                                                         "s.`dateCreated` > ? ORDER BY s.`dateCreated` ASC LIMIT 1")
                                              .arg(kTakesWithSceneRows),
                                          {projectID, shootDay, moment});
    // With no later take the answer is invalid and would convert to 0, so it is tested before
    // being used as an id.
    if (id.isValid())
        openWithIntegerID(id.toLongLong());
    else
        nuInstance();
}

double History::createdDoubleForLastShotOnShootDayProjectID(qint64 shootDay, qint64 projectID)
{
    // Scene rows are not consulted here, so a take of a scene omitted from the progress report can
    // be the last one. A day without takes gives 0.
    return boundSingleAnswer(*this,
                             QStringLiteral("SELECT `dateCreated` FROM %1 WHERE `project_id` = ? AND `shootDay` = ? "
                                            "ORDER BY `dateCreated` DESC LIMIT 1")
                                 .arg(myTableNameAndAlias()),
                             {projectID, shootDay})
        .toDouble();
}

// ---------------------------------------------------------------------------
// Script pages

QStringList History::uniqueScriptPagesInProject(const QString& projectName)
{
    // Takes with a NULL page and those with an empty one fold into a single empty entry. Pages
    // held as text are sorted as text here, so "10" comes before "2".
    return boundTextList(*this,
                         QStringLiteral("SELECT %1 AS `page` FROM %2 WHERE `project_id` = ? GROUP BY `page` ORDER BY "
                                        "`page`")
                             .arg(kPage, myTableNameAndAlias()),
                         {idForProjectNamed(projectName)});
}

QStringList History::uniqueScriptPagesForShootDaysStrInProject(const QString& shootDays, const QString& projectName)
{
    const QList<qint64> days = shootDaysFromListText(shootDays);
    // An empty day list means no pages, not the pages of the whole project.
    if (days.isEmpty())
        return {};
    // Sorting by number first and text second puts "2" before "10" and "10" before "10A"; an empty
    // page counts as 0. The days are pasted in rather than bound, which works because they have
    // already been read as integers.
    return boundTextList(*this,
                         QStringLiteral("SELECT %1 AS `page` FROM %2 WHERE `project_id` = ? AND `shootDay` IN (%3) "
                                        "GROUP BY `page` ORDER BY ABS(`page`), `page`")
                             .arg(kPage, myTableNameAndAlias(), numberListText(days)),
                         {idForProjectNamed(projectName)});
}

// The reverse question: the shoot days on which a page was logged, each day once and in ascending
// order.
QList<qint64> History::uniqueShootDaysForScriptPageStrInProject(const QString& scriptPage, const QString& projectName)
{
    return boundIdList(*this,
                       QStringLiteral("SELECT `shootDay` FROM %1 WHERE `project_id` = ? AND `scriptPageStr` = ? "
                                      "GROUP BY `shootDay` ORDER BY `shootDay`")
                           .arg(myTableNameAndAlias()),
                       {idForProjectNamed(projectName), scriptPage});
}

QVariantList History::scriptPagesWithCountsForShootDaysStrInProject(const QString& shootDays,
                                                                    const QString& projectName)
{
    const QList<qint64> days = shootDaysFromListText(shootDays);
    if (days.isEmpty())
        return {};
    // Counts set-ups and takes separately: two takes of 12A and one of 12B on a page give a
    // setupCount of 2 and a takeCount of 3. Takes with an empty or NULL page are left out, so no
    // row stands for "no page".
    return boundRows(*this,
                     QStringLiteral("SELECT `scriptPageStr` AS `page`, COUNT(DISTINCT %1) AS `setupCount`, COUNT(*) "
                                    "AS `takeCount` FROM %2 WHERE `project_id` = ? AND `shootDay` IN (%3) AND "
                                    "`scriptPageStr` <> '' GROUP BY `scriptPageStr` ORDER BY ABS(`scriptPageStr`), "
                                    "`scriptPageStr`")
                         .arg(kSetup, myTableNameAndAlias(), numberListText(days)),
                     {idForProjectNamed(projectName)}, ResultRowsAsDictionaries);
}

QVariantList History::pageAssignmentInconsistenciesForProjectID(qint64 projectID)
{
    // An empty day text means every shoot day to the method called.
    return pageAssignmentInconsistenciesForProjectIDShootDaysStr(projectID, QString());
}

QVariantList History::pageAssignmentInconsistenciesForProjectIDShootDaysStr(qint64 projectID,
                                                                            const QString& shootDays)
{
    const QList<qint64> days = shootDaysFromListText(shootDays);
    // Here an empty day list lifts the day limit, unlike in the page lists above, where it gives
    // an empty answer.
    const QString dayCondition =
        days.isEmpty() ? QString() : QStringLiteral(" AND `shootDay` IN (%1)").arg(numberListText(days));
    // Takes of 12A on pages 5, 5 and 6 give one row with a pageCount of 2 and a takeCount of 3. A
    // set-up kept to one page is dropped by the HAVING part. Takes without a page are ignored, so
    // a page missing on some takes is not reported as a difference.
    return boundRows(*this,
                     QStringLiteral("SELECT `scriptPrefixScene`, `scene`, %1 AS `setup`, GROUP_CONCAT(DISTINCT "
                                    "`scriptPageStr`) AS `pages`, COUNT(DISTINCT `scriptPageStr`) AS `pageCount`, "
                                    "COUNT(*) AS `takeCount` FROM %2 WHERE `project_id` = ?%3 AND `scene` <> '' AND "
                                    "`scriptPageStr` <> '' GROUP BY %4, `scene` HAVING COUNT(DISTINCT "
                                    "`scriptPageStr`) > 1 ORDER BY ABS(`scene`), `scene`, %4")
                         .arg(kSetup, myTableNameAndAlias(), dayCondition, kPrefix),
                     {projectID}, ResultRowsAsDictionaries);
}

QString History::establishedScriptPageForScenePrefixProjectID(const QString& scene, const QString& prefix,
                                                              qint64 projectID)
{
    // The page used by the most takes of the set-up wins; on a tie, the one with the newest take.
    // Three takes on page 5 and one on page 6 give "5". The answer is an empty text when no take
    // of the set-up has a page.
    return boundSingleAnswer(*this,
                             QStringLiteral("SELECT `scriptPageStr` FROM %1 WHERE `project_id` = ? AND `scene` = ? AND "
                                            "%2 = ? AND `scriptPageStr` <> '' GROUP BY `scriptPageStr` ORDER BY "
                                            "COUNT(*) DESC, MAX(`dateCreated`) DESC LIMIT 1")
                                 .arg(myTableNameAndAlias(), kPrefix),
                             {projectID, scene, prefix})
        .toString();
}

void History::setScriptPageForScenePrefixProjectID(const QString& scriptPage, const QString& scene,
                                                   const QString& prefix, qint64 projectID)
{
    // Writes the page to every take of the set-up in the project, on all shoot days and over any
    // page already there. Afterwards the set-up has a single page and no longer appears among the
    // inconsistencies. An empty text clears the page.
    doQueryWithValuesAndFetchResultsAs(QStringLiteral("UPDATE `shots` SET `scriptPageStr` = ? WHERE `project_id` = ? "
                                                      "AND `scene` = ? AND %1 = ?")
                                           .arg(kPrefix),
                                       {scriptPage, projectID, scene, prefix}, ResultSingleColumnValues);
}

// ---------------------------------------------------------------------------
// Counts

qint64 History::countWildTracksPriorToShootDayInProject(bool before, qint64 shootDay, const QString& projectName)
{
    // The inner statement gives one row per wild track and the outer one counts them. Grouping
    // spans all the days asked for, so a track completed on days 2 and 3 counts once for the days
    // before 4.
    return boundCount(*this,
                      QStringLiteral("SELECT COUNT(*) FROM (SELECT %1 AS `theScene` FROM %2 WHERE `project_id` = ? "
                                     "AND `sceneCompleted` = '1' AND `shootDay` %3 ? AND `scriptPrefixScene` = 'WT' "
                                     "GROUP BY `theScene`)")
                          .arg(kSetup, myTableNameAndAlias(), comparisonForBefore(before)),
                      {idForProjectNamed(projectName), shootDay});
}

// Adds up the set-ups day by day, so one worked on two earlier days is counted on each of them.
// Only takes marked as scene completed lead to a scene being looked at.
qint64 History::countSetupsPriorToShootDayInProject(bool before, qint64 shootDay, const QString& projectName)
{
    const qint64 projectID = idForProjectNamed(projectName);
    // Holds just the day itself, unless earlier days are asked for; then those days replace it.
    // With no earlier day the loop does not run and the total is 0.
    QList<qint64> days{shootDay};
    if (before) {
        days = boundIdList(*this,
                           QStringLiteral("SELECT DISTINCT(`shootDay`) FROM %1 WHERE `project_id` = ? AND "
                                          "`sceneCompleted` = '1' AND `shootDay` < ?")
                               .arg(myTableNameAndAlias()),
                           {projectID, shootDay});
    }
    qint64 total = 0;
    for (qint64 day : std::as_const(days)) {
        // DISTINCT applies to all four columns, not only to the joined text. Scenes without a
        // prefix therefore stay apart even though a NULL prefix makes `uniqueScene` NULL for each
        // of them. The rows are held in a list of their own while the counting below goes on.
        const QVariantList scenes =
            boundRows(*this,
                      QStringLiteral("SELECT DISTINCT (`scene` || `scriptPrefixScene`) AS `uniqueScene`, `scene`, "
                                     "`scriptPrefixScene`, `scriptScene` FROM %1 WHERE `project_id` = ? AND "
                                     "`sceneCompleted` = '1' AND `shootDay` = ? ORDER BY `shootDay`, `uniqueScene`")
                          .arg(myTableNameAndAlias()),
                      {projectID, day}, ResultRowsAsDictionaries);
        for (const QVariant& value : scenes) {
            const QVariantMap row = value.toMap();
            const QString scene = row.value(QStringLiteral("scene")).toString();
            const QString root = row.value(QStringLiteral("scriptScene")).toString();
            // The set-up is what follows the root: root "12" and scene "12AB" give "AB". A scene
            // equal to its root, or one that does not start with it, has an empty set-up.
            const QString setup = scene.startsWith(root) && scene != root ? scene.mid(root.size()) : QString();
            total += countSetupsForSceneRootSetupPrefixShootDayProjectIDShotIDs(
                root, setup, row.value(QStringLiteral("scriptPrefixScene")).toString(), day, projectID, {});
        }
    }
    return total;
}

// Counts by camera: each scene adds the number of different camera letters logged for its takes.
// Unlike countSetupsPriorToShootDayInProject it treats all the days asked for as one span and does
// not ask whether a scene was completed.
qint64 History::deprecatedCountSetupsPriorToShootDayInProject(bool before, qint64 shootDay,
                                                              const QString& projectName)
{
    const qint64 projectID = idForProjectNamed(projectName);
    const QString comparison = comparisonForBefore(before);
    // Scenes that differ only in letter case, such as "12a" and "12A", count as one.
    const QStringList scenes =
        boundTextList(*this,
                      QStringLiteral("SELECT DISTINCT LOWER(`scene`) FROM %1 WHERE `project_id` = ? AND `shootDay` %2 ?")
                          .arg(myTableNameAndAlias(), comparison),
                      {projectID, shootDay});
    qint64 total = 0;
    for (const QString& scene : scenes) {
        // Uses the same lower-case form and the same day comparison as the scene list, so the
        // takes found are those the scene name came from.
        const QList<qint64> takes =
            boundIdList(*this,
                        QStringLiteral("SELECT `pk` FROM %1 WHERE `project_id` = ? AND `shootDay` %2 ? AND "
                                       "LOWER(`scene`) = ? ORDER BY `pk`")
                            .arg(myTableNameAndAlias(), comparison),
                        {projectID, shootDay, scene});
        QVariantList takeIDs;
        for (qint64 take : takes)
            takeIDs << take;
        // All take ids travel as one bound value, so a scene with many takes does not run into the
        // limit on parameters.
        const qint64 letters =
            boundRows(*this,
                      QStringLiteral("SELECT DISTINCT `cam_letter` FROM `script_cameras` WHERE `project_id` = ? AND "
                                     "`shot_id` IN %1")
                          .arg(QLatin1String(kBoundList)),
                      {projectID, boundListValue(takeIDs)}, ResultSingleColumnValues)
                .size();
        // Takes with cameras A and B add 2. A scene whose takes have no camera rows still adds 1.
        total += std::max<qint64>(letters, 1);
    }
    return total;
}

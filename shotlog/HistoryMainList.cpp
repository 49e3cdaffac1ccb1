// The main window's log list and its day list: one statement each, run
// again at every reload and every change of the sort column. The list holds
// the takes and the notes of one project side by side, already in display
// order; the day list holds the days with log entries, earliest first.

#include "History.h"

#include "HistoryQuerySupport.h"
#include "VellDAO.h"
#include "VellUtilsDates.h"

#include <QSet>

using namespace HistoryQuerySupport;

namespace {

// Starts from the notes and reaches the project through the take. The caller's test on
// s.project_id drops a note whose take is gone, since its joined columns are NULL. The order
// expressions below rely on the aliases n and s.
const QString kNotesSource = QStringLiteral(
    "`shotnotes` n LEFT JOIN `shots` s ON n.history_id = s.pk LEFT JOIN `projects` p ON s.project_id = p.pk");
const QString kTakesSource = QStringLiteral("`projects` p LEFT JOIN `shots` s ON s.project_id=p.pk");

// Turns a sort key of the list into SQL for the notes half. Keys without a case of their own
// become a column name, so "timecode" gives n.`timecode`. The key is pasted in as it stands, which
// is why the caller passes it through usableLogSortKey first.
QString notesOrderExpression(const QString& key)
{
    if (key == QLatin1String("matchCount"))
        return QStringLiteral("(SELECT COUNT(cm.pk) FROM `clip_log_matches` cm WHERE cm.note_id=n.pk)");
    if (key == QLatin1String("note"))
        return QStringLiteral("(n.`note` COLLATE NOCASE)");
    // A note has its frame rate from the take it hangs on.
    if (key == QLatin1String("fps"))
        return QStringLiteral("s.`fps`");
    return QStringLiteral("n.`%1`").arg(key);
}

// The same keys for the takes half. It must answer each key that notesOrderExpression answers,
// because a UNION sorts both halves by the one `orderBy` column.
QString takesOrderExpression(const QString& key)
{
    if (key == QLatin1String("matchCount"))
        return QStringLiteral("(SELECT COUNT(cm.pk) FROM `clip_log_matches` cm WHERE cm.shot_id=s.pk)");
    // Takes have no value of their own for these two keys here, so within their group they run by
    // creation moment.
    if (key == QLatin1String("colorName") || key == QLatin1String("kind"))
        return QStringLiteral("s.`dateCreated`");
    // The picture's file name stands in the note column of a take, compared without regard to
    // letter case as the notes are.
    if (key == QLatin1String("note"))
        return QStringLiteral("(s.`pictureFilename` COLLATE NOCASE)");
    if (key == QLatin1String("timecode"))
        return QStringLiteral("s.`timecodeIn`");
    if (key == QLatin1String("fps"))
        return QStringLiteral("s.`fps`");
    return QStringLiteral("s.`%1`").arg(key);
}

} // namespace

// The whitelist of sort keys. A key added here also needs a look at both order functions, because
// without a case there it is taken as a column name in `shotnotes` and in `shots`.
const QStringList& History::logListSortKeys()
{
    static const QStringList keys = {
        QStringLiteral("colorName"), QStringLiteral("kind"),        QStringLiteral("note"),
        QStringLiteral("dateCreated"), QStringLiteral("timecode"), QStringLiteral("timecodeOut"),
        QStringLiteral("fps"),       QStringLiteral("matchCount"),
    };
    return keys;
}

// The match is exact, including letter case. An empty or unknown key falls back to the default
// one.
QString History::usableLogSortKey(const QString& sortKey)
{
    return logListSortKeys().contains(sortKey) ? sortKey : QString::fromLatin1(kDefaultLogSortKey);
}

// Builds a half-open window, so a moment at exactly the next midnight belongs to the following
// day. The next midnight is asked for rather than reckoned as 86400 seconds later, since a local
// day can last 23 or 25 hours.
QString History::logDayWindowClauseForMorning(double morning)
{
    const double nextMorning = VellUtils::nextLocalMidnightForDateDouble(morning);
    // No usable day gives an empty clause, which the log list reads as no date limit.
    if (morning <= 0 || nextMorning <= morning)
        return QString();
    return QStringLiteral("n.`dateCreated` >= '%1' AND n.`dateCreated` < '%2'")
        .arg(momentText(morning), momentText(nextMorning));
}

// Builds one half per table with matching columns and lets the database merge and sort them. Each
// row carries its table name beside the pk, because a note and a take can share a number.
QVariantList History::getIDsForShotsNotesWithProjectIDDateRangeStrSortByAscending(bool shots, bool notes,
                                                                                  qint64 projectID,
                                                                                  const QString& dateRange,
                                                                                  const QString& sortKey,
                                                                                  bool ascending)
{
    if (!shots && !notes)
        return {};
    // The key may come from the settings: only a column of the list reaches
    // the statement.
    const QString key = usableLogSortKey(sortKey);
    // The colour column runs the other way round: with ascending true, true != true is false and
    // the direction becomes DESC.
    const bool reversed = key == QLatin1String("colorName");
    const QString direction = (ascending != reversed) ? QStringLiteral("ASC") : QStringLiteral("DESC");
    const QString opposite = direction == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    // The range goes in as SQL text, so it must be a complete condition written for the alias n,
    // as logDayWindowClauseForMorning makes it.
    const QString extra = dateRange.isEmpty() ? QString() : QStringLiteral(" AND ") + dateRange;

    QString notesHalf;
    if (notes) {
        // A note stored as NULL fails the comparison with the empty text as well and is left out.
        notesHalf = QStringLiteral("SELECT n.`pk`, 'shotnotes' AS `tableName`, %1 as `orderBy` FROM %2 "
                                   "WHERE s.project_id = '%3' AND n.`note` != '' %4")
                        .arg(notesOrderExpression(key), kNotesSource, idText(projectID), extra);
    }
    QString takesHalf;
    if (shots) {
        QString takesExtra = extra;
        // The range was written for notes, so n.`dateCreated` becomes s.`dateCreated`. This
        // replaces every "n." in the text, so the range may hold that pair of characters only as
        // the alias.
        takesExtra.replace(QLatin1String("n."), QLatin1String("s."));
        takesHalf = QStringLiteral("SELECT s.`pk`, 'shots' AS `tableName`, %1 as `orderBy` FROM %2 "
                                   "WHERE s.project_id = '%3' AND `cam` != 'Vividodi' %4")
                        .arg(takesOrderExpression(key), kTakesSource, idText(projectID), takesExtra);
    }

    QString sql;
    if (shots && notes) {
        QString order;
        // The two halves hold different kinds of values for these keys, so rows are grouped by
        // table first. 'shotnotes' sorts before 'shots': for "kind" ascending, the table name runs
        // DESC and the takes come first.
        if (key == QLatin1String("colorName"))
            order = QStringLiteral("ORDER BY `tablename` %1, `orderBy` %1").arg(direction);
        else if (key == QLatin1String("kind"))
            order = QStringLiteral("ORDER BY `tablename` %1, `orderBy` %2").arg(opposite, direction);
        else
            order = QStringLiteral(" ORDER BY `orderBy` %1").arg(direction);
        sql = QStringLiteral("%1 UNION %2 %3").arg(notesHalf, takesHalf, order);
    } else {
        sql = (shots ? takesHalf : notesHalf) + QStringLiteral(" ORDER BY `orderBy` ") + direction;
    }
    doQueryAndFetchResultsAs(sql, ResultRowsAsArrays);
    return myDao()->theResults();
}

// Fetches the distinct moments in order and folds them into day names here, since the day depends
// on local time. The ascending order is needed both for the result and for the skip in the loop.
QStringList History::datesForShotsNotesWithProjectID(bool shots, bool notes, qint64 projectID)
{
    if (!shots && !notes)
        return {};
    const QString notesPart = QStringLiteral("SELECT DISTINCT(n.`dateCreated`) as `createdDate` FROM %1 "
                                             "WHERE s.project_id = '%2' AND n.`note` != ''")
                                  .arg(kNotesSource, idText(projectID));
    const QString takesPart = QStringLiteral("SELECT DISTINCT(s.`dateCreated`) as `createdDate` FROM %1 "
                                             "WHERE s.project_id = '%2' AND `cam` != 'Vividodi'")
                                  .arg(kTakesSource, idText(projectID));
    const QString order = QStringLiteral(" ORDER BY `createdDate` ASC");
    const QString sql = (shots && notes) ? QStringLiteral("%1 UNION %2 %3").arg(notesPart, takesPart, order)
                                         : (shots ? takesPart : notesPart) + order;
    doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    const QVariantList moments = myDao()->theResults();

    // A project logs thousands of moments on a few days: the moments come in
    // ascending order, so one that falls in the day just named is skipped
    // without formatting it again.
    QStringList days;
    QSet<QString> seen;
    // Equal bounds make an empty window, so the first moment is always formatted.
    double dayStart = 0;
    double dayEnd = 0;
    for (const QVariant& value : moments) {
        const double moment = value.toDouble();
        // With a window from 86400 to 172800, the moment 90000 opens the day and 100000 is skipped
        // here.
        if (moment >= dayStart && moment < dayEnd)
            continue;
        const QString day = VellUtils::shortStringWithLeadingZeroesFromDateDouble(moment);
        dayStart = VellUtils::localMidnightForDateDouble(moment);
        dayEnd = VellUtils::nextLocalMidnightForDateDouble(moment);
        // A window that does not hold its own moment is emptied, so that it cannot swallow moments
        // of another day. The next moment is then formatted afresh, and the set of seen names
        // keeps the day from being listed twice.
        if (!(dayStart <= moment && moment < dayEnd))
            dayStart = dayEnd = 0;
        if (!seen.contains(day)) {
            seen.insert(day);
            days.append(day);
        }
    }
    return days;
}

// Timed notes of the list-logging mode and the time queries over the notes:
// the clip-to-note match, re-timing rows and project lists.

#include "ShotNotes.h"

#include "HeldAnswers.h"
#include "HistoryQuerySupport.h"
#include "Log.h"
#include "SqlMoments.h"
#include "VellDAO.h"
#include "VellUtilsDates.h"

#include <sqlite3.h>

namespace {

QString idText(qint64 id)
{
    return QString::number(id);
}

// The notes a clip can meet: those of the list-logging takes that say something.
const QString kListNoteWithText = QStringLiteral("s.`cam` = 'Vividodi' AND n.`note` != ''");

QVariantList variantIDs(const QList<qint64>& ids)
{
    QVariantList values;
    values.reserve(ids.size());
    for (qint64 id : ids)
        values << id;
    return values;
}

} // namespace

QString ShotNotes::joinedTableStr() const
{
    return QStringLiteral("`%1` n LEFT JOIN `shots` s ON n.history_id=s.pk LEFT JOIN `projects` p ON s.project_id=p.pk")
        .arg(myTableName());
}

QString ShotNotes::joinedTableStrForProjectID(qint64 projectID) const
{
    return QStringLiteral("%1 WHERE s.`project_id` = '%2'").arg(joinedTableStr(), idText(projectID));
}

QString ShotNotes::whereStrForTolvaneListKind(const QString& listKind)
{
    if (listKind.isEmpty())
        return QStringLiteral(
            "`kind` IN ( 'tolvane_L', 'tolvane_P', 'tolvane_A', 'tolvane_T', 'tolvane_M', 'tolvane_F')");
    return QStringLiteral("`kind` = '%1'").arg(escape_str(QStringLiteral("tolvane_") + listKind.left(1)));
}

// The window is the clip's own span, both ends included for a note's start
// and the clip's start excluded for a note's end: a note that ends exactly
// where the clip starts did not run during it. An open note (end 0) still
// runs; a point marker without end counts only inside the span. A note
// without end whose start is 0 or before (or not a number) is undated and
// meets nothing: read as a moment it would run from 1970 and reach every
// clip. The clip's moments are written exactly, so touching spans are
// decided by value.
QList<TimedNoteMatchRow> ShotNotes::tolvaneNotesWithProjectIDClipStartDateTimeClipEndDateTime(qint64 projectID,
                                                                                              double clipStart,
                                                                                              double clipEnd)
{
    const QString start = SqlMoments::exactText(clipStart);
    const QString end = SqlMoments::exactText(clipEnd);
    const QString window =
        QStringLiteral("n.`dateCreated` <= '%1' AND (n.`dateOut` > '%2' OR (n.`dateOut` == 0 AND n.`dateCreated` > 0 AND "
                       "(n.`kind` NOT IN ('marker', 'tolvane_M') OR n.`dateCreated` >= '%2')))")
            .arg(end, start);
    doQueryAndFetchResultsAs(QStringLiteral("SELECT n.`pk`, n.`dateCreated`, n.`dateOut`, n.`kind` FROM %1 AND "
                                            "%2 AND %3 ORDER BY n.`dateCreated`")
                                 .arg(joinedTableStrForProjectID(projectID), kListNoteWithText, window),
                             ResultRowsAsArrays);
    return timedNoteMatchRows();
}

std::optional<QList<TimedNoteMatchRow>> ShotNotes::tolvaneNotesWithProjectID(qint64 projectID,
                                                                           const QString& alongsideFile)
{
    // The fifth column tells a note whose time is a text, or whose kind is
    // NULL, which compares in ways only the database itself reproduces: one
    // such note leaves the whole match to the database. One pass over the
    // notes answers both, read column by column without a row of values per
    // note.
    QList<TimedNoteMatchRow> rows;
    // A note without a start or an end never meets a clip.
    const auto readRow = [&](sqlite3_stmt* statement) {
        rows.append({sqlite3_column_int64(statement, 0), sqlite3_column_double(statement, 1),
                     sqlite3_column_double(statement, 2), StoredValue(statement, 3).toString()});
    };
    if (!HistoryQuerySupport::stepTimeMatchRows(
            *this,
            QStringLiteral("SELECT n.`pk`, n.`dateCreated`, n.`dateOut`, n.`kind`, "
                           "typeof(n.`dateCreated`) IN ('text', 'blob') OR typeof(n.`dateOut`) "
                           "IN ('text', 'blob') OR n.`kind` IS NULL, n.`dateCreated` IS NULL OR "
                           "n.`dateOut` IS NULL FROM %1 AND %2 ORDER BY n.`dateCreated`, n.`pk`")
                .arg(joinedTableStrForProjectID(projectID), kListNoteWithText),
            readRow, alongsideFile))
        return std::nullopt;
    return rows;
}

QList<TimedNoteMatchRow> ShotNotes::timedNoteMatchRows()
{
    QList<TimedNoteMatchRow> rows;
    rows.reserve(myDao()->theResults().size());
    for (const QVariant& result : myDao()->theResults()) {
        const QVariantList values = result.toList();
        rows.append({integerAt(values, 0), doubleAt(values, 1), doubleAt(values, 2), stringAt(values, 3)});
    }
    return rows;
}

QList<NoteRateRow> ShotNotes::noteIDsAndTimecodeInfoForShotIDs(const QList<qint64>& shotIDs)
{
    QList<NoteRateRow> rows;
    if (shotIDs.isEmpty())
        return rows;
    doQueryAndFetchResultsAs(QStringLiteral("SELECT n.`pk`, s.`fps`, s.`dropFrame` FROM %1 WHERE s.`pk` IN (%2)")
                                 .arg(joinedTableStr(), quoteDelimitedStringForComponentsInArray(variantIDs(shotIDs))),
                             ResultRowsAsArrays);
    for (const QVariant& result : myDao()->theResults()) {
        const QVariantList values = result.toList();
        rows.append({integerAt(values, 0), stringAt(values, 1), boolAt(values, 2)});
    }
    return rows;
}

QList<NoteTimingRow> ShotNotes::dateTimeFieldDateForNoteID(qint64 noteID)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `timecode`, `timecodeOut`, `dateCreated`, `dateOut` FROM `%1` "
                                            "WHERE `pk` = '%2' LIMIT 1")
                                 .arg(myTableName(), idText(noteID)),
                             ResultRowsAsArrays);
    QList<NoteTimingRow> rows;
    for (const QVariant& result : myDao()->theResults()) {
        const QVariantList values = result.toList();
        rows.append({stringAt(values, 0), stringAt(values, 1), doubleAt(values, 2), doubleAt(values, 3)});
    }
    return rows;
}

void ShotNotes::removeTimecodeForNoteKinds(const QStringList& kinds)
{
    if (kinds.isEmpty())
        return;
    QVariantList values;
    for (const QString& kind : kinds)
        values << kind;
    doQuery(QStringLiteral("UPDATE `%1` SET `timecode` = '',  `timecodeOut` = '' WHERE `kind` IN (%2)")
                .arg(myTableName(), quoteDelimitedStringForComponentsInArray(values)));
}

QList<qint64> ShotNotes::tolvaneNoteIDsForShotID(qint64 shotID)
{
    return idsForQuery(QStringLiteral("SELECT `pk` FROM `%1` WHERE `history_id` = '%2' AND `kind` LIKE 'tolvane%'")
                           .arg(myTableName(), idText(shotID)));
}

// ---------------------------------------------------------------------------
// Open timed notes

void ShotNotes::stopTolvaneWithNoteIDEndTimeEndTimecodeStr(qint64 noteID, double endTime, const QString& endTimecode)
{
    if (noteID <= 0)
        return;
    doQuery(QStringLiteral("UPDATE `%1` SET `timecodeOut` = '%2', `dateOut` = '%3', `autoStop` = '0'  WHERE `pk` = '%4'")
                .arg(myTableName(), escape_str(endTimecode), SqlMoments::exactText(endTime), idText(noteID)));
    doQuery(QStringLiteral("UPDATE `%1` SET `duration` = (`dateOut` - `dateCreated`) WHERE `pk` = '%2' AND `dateOut` > '0'")
                .arg(myTableName(), idText(noteID)));
}

void ShotNotes::stopAllVividodiForShotIDListKindEndTimeEndTimecodeStr(qint64 shotID, const QString& listKind,
                                                                     double endTime, const QString& endTimecode)
{
    if (shotID <= 0)
        return;
    const QString end = SqlMoments::exactText(endTime);
    doQuery(QStringLiteral("UPDATE `%1` SET `timecodeOut` = '%2', `dateOut` = '%3', `duration` = ('%3' - `dateCreated`), "
                           "`autoStop` = '0'  WHERE `history_id` = '%4' AND `timecodeOut` = '' AND %5")
                .arg(myTableName(), escape_str(endTimecode), end, idText(shotID), whereStrForTolvaneListKind(listKind)));
}

QList<ActiveTolvaneNoteRow> ShotNotes::activeTolvaneNotesForShotID(qint64 shotID)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk`, `autoStop`, `kind`,  `note`  FROM `%1` WHERE `history_id` = "
                                            "'%2' AND `timecodeOut` = '' AND %3")
                                 .arg(myTableName(), idText(shotID), whereStrForTolvaneListKind(QString())),
                             ResultRowsAsArrays);
    QList<ActiveTolvaneNoteRow> rows;
    for (const QVariant& result : myDao()->theResults()) {
        const QVariantList values = result.toList();
        rows.append({integerAt(values, 0), doubleAt(values, 1), stringAt(values, 2), stringAt(values, 3)});
    }
    return rows;
}

std::optional<ActiveTolvaneNoteRow> ShotNotes::dictFromActiveTolvaneNotesArrayForSnippetStrNoteKind(
    const QList<ActiveTolvaneNoteRow>& notes, const QString& snippet, const QString& kind)
{
    for (const ActiveTolvaneNoteRow& row : notes) {
        if (row.note == snippet && row.kind == kind)
            return row;
    }
    return std::nullopt;
}

qint64 ShotNotes::countActiveVividodiForShotIDListKind(qint64 shotID, const QString& listKind)
{
    return countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM `%1` WHERE `history_id` = '%2' AND %3 AND `timecodeOut` = ''")
                             .arg(myTableName(), idText(shotID), whereStrForTolvaneListKind(listKind)));
}

// ---------------------------------------------------------------------------
// A project's notes

QList<qint64> ShotNotes::noteIDsForProjectIDDateRangeStrSortByAscending(qint64 projectID, const QString& condition,
                                                                       const QString& sortBy, bool ascending)
{
    // The sort column is spliced into the statement: only a column of the table.
    if (sortBy != QLatin1String("pk") && !columnNames().contains(sortBy)) {
        VELL_LOG(QStringLiteral("unknown sort column '%1'").arg(sortBy));
        return {};
    }
    QString range = condition.trimmed();
    if (!range.isEmpty() && !range.startsWith(QLatin1String("AND")))
        range = QStringLiteral("AND ") + range;
    return idsForQuery(QStringLiteral("SELECT n.`pk` FROM %1 AND `note` != '' %2 ORDER BY n.`%3` %4")
                           .arg(joinedTableStrForProjectID(projectID), range, sortBy,
                                ascending ? QStringLiteral("ASC") : QStringLiteral("DESC")));
}

QStringList ShotNotes::datesForNotesWithProjectID(qint64 projectID)
{
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT DISTINCT(n.`dateCreated`) FROM %1 AND `note` != '' ORDER BY n.`dateCreated`")
            .arg(joinedTableStrForProjectID(projectID)),
        ResultSingleColumnValues);
    const QVariantList moments = myDao()->theResults();
    QStringList days;
    for (const QVariant& moment : moments) {
        const QString day = VellUtils::shortStringWithLeadingZeroesFromDateDouble(moment.toDouble());
        if (!days.contains(day))
            days << day;
    }
    return days;
}

QStringList ShotNotes::arrayOfCameraLettersForShotIDs(const QList<qint64>& shotIDs)
{
    if (shotIDs.isEmpty())
        return {};
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `kind` FROM `%1` WHERE `history_id` IN (%2) AND `kind` LIKE "
                                            "'camera_%' AND `note` IS NOT NULL GROUP BY `kind` ORDER BY `kind` ASC")
                                 .arg(myTableName(), delimitedStringForDataInArray(variantIDs(shotIDs))),
                             ResultSingleColumnValues);
    QStringList letters;
    for (const QVariant& kind : myDao()->theResults())
        letters << kind.toString().mid(7);
    return letters;
}

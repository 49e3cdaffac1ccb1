// The clip-to-take time match of the shot log gateway.

#include "HistoryTimeMatch.h"

#include "History.h"
#include "HeldAnswers.h"
#include "HistoryQuerySupport.h"
#include "SqlMoments.h"
#include "VellDAO.h"

#include <sqlite3.h>

#include <cmath>

namespace HistoryTimeMatch {

QString timeCondition(double clipStart, double clipEnd, double tolerance, EndTime end)
{
    QString condition = QStringLiteral("`dateCreated` >= '%1' AND `dateCreated` <= '%2'")
                            .arg(SqlMoments::textAtOrBelow(clipStart - tolerance),
                                 SqlMoments::textAtOrAbove(clipStart + tolerance));
    if (end == EndTime::Compared)
        condition += QStringLiteral(" AND `dateOut` >= '%1' AND `dateOut` <= '%2'")
                         .arg(SqlMoments::textAtOrBelow(clipEnd - tolerance),
                              SqlMoments::textAtOrAbove(clipEnd + tolerance));
    return condition;
}

std::optional<Bounds> boundsFor(double clipStart, double clipEnd, double tolerance)
{
    const double moments[] = {clipStart - tolerance, clipStart + tolerance, clipEnd - tolerance, clipEnd + tolerance};
    for (const double moment : moments) {
        if (!std::isfinite(moment))
            return std::nullopt;
    }
    // The very texts of the condition, read back as numbers.
    return Bounds{SqlMoments::valueAtOrBelow(moments[0]), SqlMoments::valueAtOrAbove(moments[1]),
                  SqlMoments::valueAtOrBelow(moments[2]), SqlMoments::valueAtOrAbove(moments[3])};
}

} // namespace HistoryTimeMatch

QList<ShotTimeMatchRow> History::shotsWithProjectIDClipStartDateTimeClipEndDateTimeToleranceIgnoreEndTime(
    qint64 projectID, double clipStart, double clipEnd, double tolerance, bool ignoreEndTime)
{
    using HistoryTimeMatch::EndTime;
    const QString condition = HistoryTimeMatch::timeCondition(clipStart, clipEnd, tolerance,
                                                              ignoreEndTime ? EndTime::Ignored : EndTime::Compared);
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk`, `pictureFilename` FROM %1 WHERE `project_id` = '%2' AND "
                                            "`cam` != 'MultiCam' AND `cam` != 'Vividodi' AND %3")
                                 .arg(myTableNameAndAlias(), QString::number(projectID), condition),
                             ResultRowsAsArrays);
    QList<ShotTimeMatchRow> rows;
    for (const QVariant& result : myDao()->theResults()) {
        const QVariantList values = result.toList();
        rows.append({integerAt(values, 0), stringAt(values, 1)});
    }
    return rows;
}

std::optional<QList<ShotTimeSpanRow>> History::timeMatchShotsWithProjectID(qint64 projectID,
                                                                           const QString& alongsideFile)
{
    // The fifth column tells a take whose moment is a text, which compares in
    // ways only the database itself reproduces: one such take leaves the
    // whole match to the database. One pass over the takes answers both,
    // read column by column without a row of values per take.
    QList<ShotTimeSpanRow> rows;
    // A take without a start meets no clip; an empty end reads as 0, as its
    // value would.
    const auto readRow = [&](sqlite3_stmt* statement) {
        rows.append({sqlite3_column_int64(statement, 0), StoredValue(statement, 1).toString(),
                     sqlite3_column_double(statement, 2), sqlite3_column_double(statement, 3)});
    };
    if (!HistoryQuerySupport::stepTimeMatchRows(
            *this,
            QStringLiteral("SELECT `pk`, `pictureFilename`, `dateCreated`, `dateOut`, "
                           "typeof(`dateCreated`) IN ('text', 'blob') OR typeof(`dateOut`) IN "
                           "('text', 'blob'), `dateCreated` IS NULL FROM %1 WHERE `project_id` = '%2' AND `cam` != "
                           "'MultiCam' AND `cam` != 'Vividodi'")
                .arg(myTableNameAndAlias(), QString::number(projectID)),
            readRow, alongsideFile))
        return std::nullopt;
    return rows;
}

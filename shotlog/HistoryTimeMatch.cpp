// The clip-to-take time match of the shot log gateway.

#include "HistoryTimeMatch.h"

#include "History.h"
#include "SqlMoments.h"
#include "VellDAO.h"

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

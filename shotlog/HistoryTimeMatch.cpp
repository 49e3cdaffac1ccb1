#include "HistoryTimeMatch.h"

#include "SqlMoments.h"
#include "VellActiveRecord.h"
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

QList<ShotTimeMatchRow> shotsWithProjectID(VellActiveRecord& shots, const QString& tableAndAlias, qint64 projectID,
                                           double clipStart, double clipEnd, double tolerance, EndTime end)
{
    shots.doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `pk`, `pictureFilename` FROM %1 WHERE `project_id` = '%2' AND `cam` != 'MultiCam' AND "
                       "`cam` != 'Vividodi' AND %3")
            .arg(tableAndAlias, QString::number(projectID), timeCondition(clipStart, clipEnd, tolerance, end)),
        ResultRowsAsArrays);
    QList<ShotTimeMatchRow> rows;
    for (const QVariant& result : shots.myDao()->theResults()) {
        const QVariantList values = result.toList();
        rows.append({values.value(0).toLongLong(), values.value(1).toString()});
    }
    return rows;
}

} // namespace HistoryTimeMatch

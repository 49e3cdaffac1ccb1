#include "HistoryQuerySupport.h"

#include "SqlMoments.h"
#include "VellActiveRecord.h"
#include "VellDAO.h"

#include <QStringList>

namespace HistoryQuerySupport {

QString idText(qint64 id)
{
    return QString::number(id);
}

QString momentText(double seconds)
{
    return SqlMoments::exactText(seconds);
}

QString directionText(const QString& direction)
{
    return direction.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DESC")
                                                                              : QStringLiteral("ASC");
}

QVariant singleAnswer(VellActiveRecord& record, const QString& sql)
{
    record.doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    const QVariantList& results = record.myDao()->theResults();
    return results.size() == 1 ? results.first() : QVariant();
}

QVariantList columnValues(VellActiveRecord& record, const QString& sql)
{
    record.doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    return record.myDao()->theResults();
}

QList<qint64> idList(VellActiveRecord& record, const QString& sql)
{
    const QVariantList values = columnValues(record, sql);
    QList<qint64> ids;
    ids.reserve(values.size());
    for (const QVariant& value : values)
        ids << value.toLongLong();
    return ids;
}

QStringList textList(VellActiveRecord& record, const QString& sql)
{
    const QVariantList values = columnValues(record, sql);
    QStringList texts;
    texts.reserve(values.size());
    for (const QVariant& value : values)
        texts << value.toString();
    return texts;
}

} // namespace HistoryQuerySupport

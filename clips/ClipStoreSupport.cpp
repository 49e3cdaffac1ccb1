#include "ClipStoreSupport.h"

#include "VellDAO.h"

#include <QSet>

namespace ClipStoreSupport {

void addIndexes(VellActiveRecord& record, const QString& table, const QStringList& columns)
{
    record.beginTransaction();
    for (const QString& column : columns)
        record.addIndexToTableForFieldNamed(table, column);
    record.endTransaction();
}

QList<qint64> keysOf(const QVariantList& ids)
{
    QList<qint64> keys;
    keys.reserve(ids.size());
    for (const QVariant& id : ids)
        keys << id.toLongLong();
    return keys;
}

QVariantList keysInOrderOf(const QVariantList& ids, const QVariantList& allowed)
{
    const QList<qint64> allowedKeys = keysOf(allowed);
    const QSet<qint64> allowedSet(allowedKeys.cbegin(), allowedKeys.cend());
    QVariantList result;
    for (const QVariant& id : ids) {
        if (allowedSet.contains(id.toLongLong()))
            result << QVariant(id.toLongLong());
    }
    return result;
}

double firstDoubleResult(VellActiveRecord& record)
{
    const QVariantList& results = record.myDao()->theResults();
    if (results.isEmpty())
        return 0;
    const QVariant& first = results.first();
    return first.typeId() == QMetaType::QVariantList ? first.toList().value(0).toDouble() : first.toDouble();
}

} // namespace ClipStoreSupport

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

QStringList dropIndexesOfTable(VellActiveRecord& record, const QString& table)
{
    return dropIndexesOfTableExcept(record, table, {});
}

QStringList dropIndexesOfTableExcept(VellActiveRecord& record, const QString& table, const QStringList& keptNames)
{
    if (!record.doQueryWithValuesAndFetchResultsAs(
            QStringLiteral("SELECT `name`, `sql` FROM `sqlite_master` WHERE `type` = 'index' AND `tbl_name` = ? "
                           "AND `sql` IS NOT NULL ORDER BY `rowid`"),
            {table}, ResultRowsAsArrays))
        return {};
    const QVariantList rows = record.myDao()->theResults();
    QStringList statements;
    for (const QVariant& row : rows) {
        const QVariantList cells = row.toList();
        const QString name = cells.value(0).toString();
        if (keptNames.contains(name))
            continue;
        if (!record.doQuery(QStringLiteral("DROP INDEX \"%1\"").arg(QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")))))
            break;
        statements << cells.value(1).toString();
    }
    return statements;
}

bool remakeIndexes(VellActiveRecord& record, const QStringList& createStatements)
{
    bool allMade = true;
    for (const QString& statement : createStatements)
        allMade = record.doQuery(statement) && allMade;
    return allMade;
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

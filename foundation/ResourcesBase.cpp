#include "ResourcesBase.h"

#include "VellDAO.h"

void ResourcesBase::nuInstance()
{
    VellActiveRecord::nuInstance();
    m_filename = QString(QLatin1String(""));
    m_guiname = QString(QLatin1String(""));
}

void ResourcesBase::loadFieldMembers()
{
    nuInstance();
    const QVariantList row = currentRow();
    if (row.isEmpty())
        return;
    setPk(integerAt(row, 0));
    m_filename = stringAt(row, 1);
    m_guiname = stringAt(row, 2);
}

QVariantList ResourcesBase::fileNamesArray()
{
    return arrayForField(QStringLiteral("filename"));
}

QVariantList ResourcesBase::guiNamesArray()
{
    return arrayForField(QStringLiteral("guiname"));
}

QVariantList ResourcesBase::arrayForField(const QString& column)
{
    return arrayForFieldSortBy(column, QStringLiteral("guiname"));
}

QVariantList ResourcesBase::arrayForFieldSortBy(const QString& column, const QString& sortColumn)
{
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT `%1` FROM `%2` ORDER BY `%3` ASC").arg(column, myTableName(), sortColumn),
        ResultSingleColumnValues);
    return myDao()->theResults();
}

QString ResourcesBase::fileNameForGuiName(const QString& guiName)
{
    return flatDataForQuery(QStringLiteral("SELECT `filename` FROM `%1` WHERE `guiname` = '%2' LIMIT 1")
                                .arg(myTableName(), escape_str(guiName)));
}

QString ResourcesBase::guiNameForFileName(const QString& fileName)
{
    return flatDataForQuery(QStringLiteral("SELECT `guiname` FROM `%1` WHERE `filename` = '%2' LIMIT 1")
                                .arg(myTableName(), escape_str(fileName)));
}

QString ResourcesBase::flatDataForQuery(const QString& sql)
{
    doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.size() == 1 ? results.first().toString() : QString(QLatin1String(""));
}

bool ResourcesBase::openWithFilename(const QString& fileName)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `filename` = '%2' LIMIT 1")
                                 .arg(myTableName(), escape_str(fileName)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    if (results.size() != 1)
        return false;
    open(results.first().toLongLong());
    return true;
}

qsizetype ResourcesBase::indexOfImageNamedInArray(const QString& name, const QStringList& names)
{
    Q_UNUSED(name);
    Q_UNUSED(names);
    return -1;
}

/*
 * Runs SQL through an active record and returns the rows as plain Qt lists, so that a test can
 * compare stored data in one assertion. The query and its results both go through the record's
 * DAO, so the fetch has to come before the results are read. Paths for new databases lie in a
 * temporary folder.
 */
#pragma once

// Shared helpers of the catalogue and filename-style tests.

#include "VellActiveRecord.h"
#include "VellDAO.h"

#include "DatabaseFixtures.h"
#include "TestEnvironment.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace CatalogueTest {

using DatabaseFixtures::makeDatabase;
using DatabaseFixtures::ResourcesFolderGuard;

inline QVariantList column(VellActiveRecord& record, const QString& sql)
{
    record.doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    return record.myDao()->theResults();
}

inline QStringList strings(VellActiveRecord& record, const QString& sql)
{
    QStringList values;
    for (const QVariant& value : column(record, sql))
        values << value.toString();
    return values;
}

// Every row of a table as text, in key order: a table's whole state.
inline QStringList dump(VellActiveRecord& record, const QString& table)
{
    // The table name goes into the SQL as text, and the table needs a pk column.
    record.doQueryAndFetchResultsAs(QStringLiteral("SELECT * FROM `%1` ORDER BY `pk`").arg(table), ResultRowsAsArrays);
    QStringList rows;
    for (const QVariant& row : record.myDao()->theResults()) {
        QStringList cells;
        // NULL is written out to keep it apart from empty text: 1, NULL and an empty cell give
        // "1|NULL|".
        for (const QVariant& cell : row.toList())
            cells << (cell.isNull() ? QStringLiteral("NULL") : cell.toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

inline QString freshDatabasePath(const QString& name = QStringLiteral("catalogue.zud"))
{
    return TestEnvironment::makeTempFolder() + QLatin1Char('/') + name;
}

} // namespace CatalogueTest

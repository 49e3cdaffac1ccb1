#pragma once

// Old-layout tables for the upgrade tests: the CREATE statement of a table
// as an older companion app wrote it, that is the current statement cut
// before the first column that later layouts added.

#include "ShotLogTestApp.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

namespace UpgradeTestSupport {

// The statement with the columns from firstLaterColumn on left out.
inline QString createStatementBefore(const QString& statement, const QString& firstLaterColumn)
{
    const qsizetype at = statement.indexOf(QRegularExpression(QStringLiteral("[ ,]%1 ").arg(firstLaterColumn)));
    EXPECT_GT(at, 0) << firstLaterColumn.toStdString();
    return statement.left(statement.lastIndexOf(QLatin1Char(','), at + 1)) + QLatin1Char(')');
}

// A new database file in a fresh folder, made with the statements.
inline QString makeFile(const QStringList& statements, const QString& name = QStringLiteral("userdata.sql"))
{
    const QString path = TestEnvironment::makeTempFolder(QStringLiteral("upgrade")) + QLatin1Char('/') + name;
    SqlFile file(path);
    for (const QString& sql : statements)
        EXPECT_TRUE(file.exec(sql)) << sql.toStdString();
    return path;
}

} // namespace UpgradeTestSupport

#pragma once

// A fixture over the main database of the test's temporary home: a
// connection of its own to read and seed rows, a scratch folder for
// companion logs, and digests of files.

#include "CompanionLogBuilder.h"
// Also shows QString values readably in failure messages.
#include "ScopedZoneAndLocale.h"
#include "TestEnvironment.h"
#include "VellDAO.h"
#include "Workspaces.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <memory>

class WorkspacesTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_main.openDatabase(QLatin1String(VellDAO::kMainDatabaseName)));
        // Each test starts from empty log tables and registry, also when the
        // whole binary runs in one process.
        for (const char* table : {"projects", "shots", "shotnotes", "sound_channels", "script_cameras"})
            ASSERT_TRUE(exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
        // A test may have dropped the registry; the next gateway object makes it again.
        exec(QStringLiteral("DELETE FROM workspaces"));
        m_folder = TestEnvironment::makeTempFolder(QStringLiteral("companion"));
    }

    // A new gateway object on the main database, as the command makes one per use.
    static std::unique_ptr<Workspaces> makeWorkspaces() { return VellActiveRecord::make<Workspaces>(); }

    QString companionPath(const QString& name = QStringLiteral("Day 1.cvlog")) const
    {
        return m_folder + QLatin1Char('/') + name;
    }

    // Writes the log into the scratch folder and answers its path.
    QString writeLog(const CompanionLogBuilder& log, const QString& name = QStringLiteral("Day 1.cvlog"),
                     CompanionLogBuilder::Journal journal = CompanionLogBuilder::Journal::Rollback) const
    {
        const QString path = companionPath(name);
        EXPECT_TRUE(log.writeTo(path, journal));
        return path;
    }

    bool exec(const QString& sql) { return m_main.doQuery(sql); }

    QList<QVariantMap> rows(const QString& sql)
    {
        EXPECT_TRUE(m_main.doQueryAndFetchResultsAs(sql, ResultRowsAsDictionaries)) << sql.toStdString();
        QList<QVariantMap> result;
        for (const QVariant& row : m_main.theResults())
            result << row.toMap();
        return result;
    }

    QVariant value(const QString& sql)
    {
        m_main.doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
        return m_main.theResults().value(0);
    }

    // The first column of every row the statement gives on that connection, as texts.
    static QStringList valuesOf(VellDAO& dao, const QString& sql)
    {
        EXPECT_TRUE(dao.doQueryAndFetchResultsAs(sql, ResultRowsAsArrays)) << sql.toStdString();
        QStringList values;
        for (const QVariant& row : dao.theResults())
            values << row.toList().value(0).toString();
        return values;
    }

    // The same on a file of its own (opened for the statement only).
    static QStringList valuesInFile(const QString& path, const QString& sql)
    {
        VellDAO file;
        EXPECT_TRUE(file.openDatabaseAtPath(path)) << path.toStdString();
        return valuesOf(file, sql);
    }

    QStringList mainValues(const QString& sql) { return valuesOf(m_main, sql); }

    qint64 count(const QString& table)
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table)).toLongLong();
    }

    // Every schema entry and every row of the main database, in a fixed
    // order, each value with its type: two dumps are equal only when the
    // database holds the same.
    QStringList dumpOfMainDatabase()
    {
        QStringList dump;
        for (const QVariantMap& entry : rows(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"))) {
            dump << entry.value(QStringLiteral("sql")).toString();
            if (entry.value(QStringLiteral("type")).toString() != QLatin1String("table"))
                continue;
            const QString table = entry.value(QStringLiteral("name")).toString();
            for (const QVariantMap& row : rows(QStringLiteral("SELECT * FROM `%1` ORDER BY rowid").arg(table))) {
                QStringList fields{table};
                for (auto it = row.cbegin(); it != row.cend(); ++it)
                    fields << QStringLiteral("%1=%2:%3").arg(it.key(), QLatin1String(it.value().typeName()), it.value().toString());
                dump << fields.join(QLatin1Char('|'));
            }
        }
        return dump;
    }

    static QByteArray digestOf(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        return hash.result();
    }

    // Entries of the data folder whose names begin so (left-over copies).
    static QStringList dataFolderEntriesStartingWith(const QString& prefix)
    {
        return QDir(VellDAO::defaultDataFolder()).entryList({prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    VellDAO m_main;
    QString m_folder;
};

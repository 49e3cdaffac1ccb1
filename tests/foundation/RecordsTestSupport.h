#pragma once

// A small table class written the way the application's table classes are,
// and helpers that build database files with the SQLite library itself, so
// fixtures do not depend on the record base under test.

#include "VellActiveRecord.h"
#include "VellDAO.h"

#include <QString>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace RecordsTest {

// Runs SQL on a file through its own connection; fails the test on error.
inline void execOnFile(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

// Points the resource lookup at a folder of the test's own for its lifetime.
class ResourcesFolderGuard
{
public:
    explicit ResourcesFolderGuard(const QString& folder)
        : m_hadValue(qEnvironmentVariableIsSet("VIVIDODI_RESOURCES"))
        , m_previous(qgetenv("VIVIDODI_RESOURCES"))
    {
        qputenv("VIVIDODI_RESOURCES", folder.toUtf8());
    }
    ~ResourcesFolderGuard()
    {
        if (m_hadValue)
            qputenv("VIVIDODI_RESOURCES", m_previous);
        else
            qunsetenv("VIVIDODI_RESOURCES");
    }

private:
    bool m_hadValue;
    QByteArray m_previous;
};

// The oldest layout of the test table; later columns arrive through addFields.
inline const char* oldestTakesLayout()
{
    return "CREATE TABLE IF NOT EXISTS takes (pk integer PRIMARY KEY AUTOINCREMENT, userSort integer, "
           "name varchar(255), timecodeOut varchar(32))";
}

class Takes : public VellActiveRecord
{
public:
    QString name;
    QString timecodeOut;
    double rating = 0;
    bool circled = false;
    QString note;
    qint64 markerNumber = 0;
    QString timecode;

    static QList<QStringList> laterColumns()
    {
        return {{"rating", "double"}, {"circled", "boolean"}, {"note", "text"},
                {"markerNumber", "integer"}, {"timecode", "varchar(32)"}, {"ratio", "real"}};
    }

    void wakeFromInit() override
    {
        VellActiveRecord::wakeFromInit();
        wakeTable(QStringLiteral("takes"),
                  QStringLiteral("CREATE TABLE IF NOT EXISTS takes (pk integer PRIMARY KEY AUTOINCREMENT, "
                                 "userSort integer, name varchar(255) UNIQUE, timecodeOut varchar(32), rating double, "
                                 "circled boolean, note text, markerNumber integer, timecode varchar(32), ratio real)"));
        setHasUserSortField(true);
        addFieldsAnswer = addFields(laterColumns());
    }

    void nuInstance() override
    {
        VellActiveRecord::nuInstance();
        name.clear();
        timecodeOut.clear();
        rating = 0;
        circled = false;
        note.clear();
        markerNumber = 0;
        timecode.clear();
    }

    void loadFieldMembers() override
    {
        nuInstance();
        const QVariantList row = currentRow();
        setPk(integerAt(row, 0));
        setUserSort(integerAt(row, 1));
        name = stringAt(row, 2);
        timecodeOut = stringAt(row, 3);
        rating = doubleAt(row, 4);
        circled = boolAt(row, 5);
        note = stringAt(row, 6);
        markerNumber = integerAt(row, 7);
        timecode = stringAt(row, 8);
    }

    void save() override
    {
        saveRowValues({"userSort", "name", "timecodeOut", "rating", "circled", "note", "markerNumber", "timecode"},
                      {userSort(), name, timecodeOut, rating, circled, note, markerNumber, timecode});
    }

    bool addFieldsAnswer = false;
};

inline QString mainDatabasePath()
{
    return VellDAO::defaultPathForDatabase(QString::fromLatin1(VellDAO::kMainDatabaseName));
}

} // namespace RecordsTest

#pragma once

// A small table class written the way the application's table classes are.

#include "VellActiveRecord.h"
#include "VellDAO.h"

#include "DatabaseFixtures.h"

#include <QString>

#include <gtest/gtest.h>

namespace RecordsTest {

using DatabaseFixtures::makeDatabase;
using DatabaseFixtures::ResourcesFolderGuard;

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

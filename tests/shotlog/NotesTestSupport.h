#pragma once

// Takes and notes for the note tests, written by SQL on the main database so
// the tests stand on the tables alone. Only the columns the note queries
// read are named; the take table is made here when the default database
// does not carry it.

#include "ShotNotes.h"
#include "VellDAO.h"

#include <QString>
#include <QVariant>

#include <cmath>

#include <gtest/gtest.h>

namespace NotesTest {

struct Take {
    qint64 projectID = 1;
    QVariant cam = QStringLiteral("A"); // a null QVariant stores NULL
    double start = 0;
    double end = 0;
    QString picture;
    QString uuid;
    QString soundRoll;
};

struct Note {
    qint64 takeID = 0;
    QString kind = QStringLiteral("text");
    QVariant text = QStringLiteral("a note"); // a null QVariant stores NULL
    double start = 0;
    double end = 0;
    QVariant filename = QString();
    QVariant markerNumber = 1;
    QString multicamLetter;
};

inline QString sqlValue(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + VellDAO::escape_str(value.toString()) + QLatin1Char('\'');
    // SQL has no word for infinity; a literal too large for a double reads as one.
    if (std::isinf(value.toDouble()))
        return value.toDouble() < 0 ? QStringLiteral("-1e999") : QStringLiteral("1e999");
    return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
}

inline void exec(VellActiveRecord& record, const QString& sql)
{
    ASSERT_TRUE(record.doQuery(sql)) << sql.toStdString();
}

inline QVariantList column(VellActiveRecord& record, const QString& sql)
{
    record.doQueryAndFetchResultsAs(sql, ResultSingleColumnValues);
    return record.myDao()->theResults();
}

inline QVariant value(VellActiveRecord& record, const QString& sql)
{
    return column(record, sql).value(0);
}

inline void makeShotTables(VellActiveRecord& record)
{
    exec(record, QStringLiteral(
                     "CREATE TABLE IF NOT EXISTS `shots` (pk integer PRIMARY KEY AUTOINCREMENT, project_id integer, "
                     "notesCount integer, dateCreated double, dateOut double, fps varchar(7), dropFrame boolean, "
                     "cam varchar(15), pictureFilename varchar(255), sound_roll varchar(31), shot_uuid varchar(37), "
                     "mastershot_id integer)"));
    exec(record, QStringLiteral("CREATE TABLE IF NOT EXISTS `projects` (pk integer PRIMARY KEY AUTOINCREMENT, "
                                "production varchar(255))"));
}

inline qint64 addTake(VellActiveRecord& record, const Take& take)
{
    record.doQuery(QStringLiteral("INSERT INTO `shots` (project_id, notesCount, dateCreated, dateOut, fps, dropFrame, "
                                  "cam, pictureFilename, sound_roll, shot_uuid, mastershot_id) VALUES (%1, 0, %2, %3, "
                                  "'23.976', 0, %4, %5, %6, %7, 0)")
                       .arg(QString::number(take.projectID), sqlValue(take.start), sqlValue(take.end),
                            sqlValue(take.cam), sqlValue(take.picture), sqlValue(take.soundRoll),
                            sqlValue(take.uuid)));
    return record.lastInsertID();
}

inline qint64 addNote(VellActiveRecord& record, const Note& note)
{
    record.doQuery(QStringLiteral("INSERT INTO `shotnotes` (userSort, history_id, dateCreated, dateOut, note, kind, "
                                  "filename, markerNumber, timecode, timecodeOut, multicamLetter, shot_uuid, duration, "
                                  "autoStop) VALUES (0, %1, %2, %3, %4, %5, %6, %7, '', '', %8, '', 0, 0)")
                       .arg(QString::number(note.takeID), sqlValue(note.start), sqlValue(note.end),
                            sqlValue(note.text), sqlValue(note.kind), sqlValue(note.filename),
                            sqlValue(note.markerNumber), sqlValue(note.multicamLetter)));
    return record.lastInsertID();
}

inline qint64 notesCount(VellActiveRecord& record, qint64 takeID)
{
    return value(record, QStringLiteral("SELECT notesCount FROM shots WHERE pk = %1").arg(takeID)).toLongLong();
}

// Changes made by this record's connection so far: tells whether an
// operation wrote anything.
inline qint64 totalChanges(VellActiveRecord& record)
{
    return value(record, QStringLiteral("SELECT total_changes()")).toLongLong();
}

// A notes record on the main database with the take tables beside it.
class NotesFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        notes = VellActiveRecord::make<ShotNotes>();
        makeShotTables(*notes);
    }

    std::unique_ptr<ShotNotes> notes;
};

} // namespace NotesTest

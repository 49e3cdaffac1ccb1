// The upgrade of a note table: later columns, old kinds, colours and end
// timecodes, identities, orphans and empty notes.

#include "ShotLogTestApp.h"
#include "ShotNotes.h"
#include "Shots.h"
#include "UpgradeTestSupport.h"

#include <gtest/gtest.h>

using UpgradeTestSupport::createStatementBefore;
using UpgradeTestSupport::makeFile;

namespace {

// Each test builds a log file in the state it needs, runs the upgrade on it and reads the columns
// back by SQL. A fresh record is made for each call of notes(), so needsDataUpgrade judges the
// file as it is at that moment and not what an earlier record had read.
class ShotNotesUpgradeTest : public ::testing::Test
{
protected:
    // Takes 1 to 3 exist; the notes table is the given one.
    void makeLog(const QString& notesTable = ShotNotes::createTableStatement())
    {
        // The takes start with a notesCount of 0, so any other count found later was written by
        // the upgrade.
        path = makeFile({Shots::createTableStatement(QStringLiteral("shots")), notesTable,
                         QStringLiteral("INSERT INTO shots (pk, shot_uuid, notesCount) VALUES (1, 'T-1', 0), "
                                        "(2, 'T-2', 0), (3, 'T-3', 0)")});
    }

    // A current note with every identity set.
    void addNote(qint64 takeID, const QString& note, const QString& kind = QStringLiteral("text"))
    {
        // Identity, colour, kind and zone are filled in, so a note added here gives no reason for
        // an upgrade except the one a test is after. The first arg call fills both places of %1,
        // which keeps shot_uuid in step with the take: take 2 gets T-2. A null note text arrives
        // as '' and not as NULL.
        SqlFile(path).exec(QStringLiteral("INSERT INTO shotnotes (history_id, shot_uuid, note, kind, filename, "
                                          "note_uuid, colorName, timecodeOut, gmtInfo) VALUES (%1, 'T-%1', '%2', "
                                          "'%3', '', lower(hex(randomblob(8))), 'FFF798', '', '3600')")
                               .arg(takeID)
                               .arg(note, kind));
    }

    QStringList column(const QString& sql) { return SqlFile(path).column(sql); }

    std::unique_ptr<ShotNotes> notes() { return VellActiveRecord::makeWithDatabasePath<ShotNotes>(path); }

    ShotLogTestApp app;
    QString path;
};

} // namespace

// The question is asked by takes: empty notes on takes 1 and 2 are tolerated, and the third take
// tips it. The empty marker on take 3 does not count, but the image with neither text nor file
// name does.
TEST_F(ShotNotesUpgradeTest, EmptyNotesOnThreeTakesAskForAPassOneOrTwoDoNot)
{
    makeLog();
    addNote(1, QStringLiteral("kept"));
    addNote(1, QString());
    addNote(2, QString());
    EXPECT_FALSE(notes()->needsDataUpgrade());
    addNote(3, QString(), QStringLiteral("marker"));
    EXPECT_FALSE(notes()->needsDataUpgrade()) << "an empty marker is not an empty note";
    addNote(3, QString(), QStringLiteral("image"));
    EXPECT_TRUE(notes()->needsDataUpgrade());

    notes()->upgradeAllData();
    // The pass removes the empty notes of all three takes and keeps the marker.
    EXPECT_EQ(column(QStringLiteral("SELECT history_id || ' ' || kind || ' ' || note FROM shotnotes ORDER BY pk")),
              (QStringList{QStringLiteral("1 text kept"), QStringLiteral("3 marker ")}));
    // The counts are redone after the removal: take 2 falls to 0, and the marker still counts for
    // take 3.
    EXPECT_EQ(column(QStringLiteral("SELECT notesCount FROM shots ORDER BY pk")),
              (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_FALSE(notes()->needsDataUpgrade());
}

TEST_F(ShotNotesUpgradeTest, ATableWithoutTheZoneColumnGainsItEmpty)
{
    // The create statement is cut off ahead of gmtInfo, which gives a table from before that
    // column.
    makeLog(createStatementBefore(ShotNotes::createTableStatement(), QStringLiteral("gmtInfo")));
    // The identities, kind and colour are set, which leaves the missing column as the reason for
    // the upgrade.
    SqlFile(path).exec(QStringLiteral("INSERT INTO shotnotes (history_id, shot_uuid, note, kind, note_uuid, colorName) "
                                      "VALUES (1, 'T-1', 'a', 'text', 'N-1', 'FFF798')"));
    EXPECT_TRUE(notes()->needsDataUpgrade());
    notes()->upgradeAllData();
    // quote() tells an empty text, shown as '', from NULL.
    EXPECT_EQ(column(QStringLiteral("SELECT quote(gmtInfo) FROM shotnotes")), QStringList{QStringLiteral("''")});
    EXPECT_FALSE(notes()->needsDataUpgrade());
}

TEST_F(ShotNotesUpgradeTest, OldestNotesGainKindsColoursIdentitiesAndOrphanMarks)
{
    // Cutting ahead of kind leaves a much older table, so the insert can name just the take and
    // the text.
    makeLog(createStatementBefore(ShotNotes::createTableStatement(), QStringLiteral("kind")));
    // Take 9 is not in the file; history_id 0 belongs to no take.
    SqlFile(path).exec(QStringLiteral("INSERT INTO shotnotes (history_id, note) VALUES (1, 'on one'), (9, 'lost'), "
                                      "(0, 'loose'), (2, '')"));
    ASSERT_TRUE(notes()->needsDataUpgrade());
    notes()->upgradeAllData();
    // Take 1 lends its identity, the unknown take 9 leads to the mark orphan, and history_id 0
    // keeps NULL because it names no take. The empty note on take 2 is gone. ifnull is needed
    // because joining with NULL would turn the whole row into NULL.
    EXPECT_EQ(column(QStringLiteral("SELECT history_id || '|' || kind || '|' || colorName || '|' || "
                                    "ifnull(shot_uuid, 'NULL') || '|' || length(note_uuid) || '|' || note FROM "
                                    "shotnotes ORDER BY pk")),
              (QStringList{QStringLiteral("1|text|FFF798|T-1|36|on one"), QStringLiteral("9|text|FFF798|orphan|36|lost"),
                           QStringLiteral("0|text|FFF798|NULL|36|loose")}));
    EXPECT_FALSE(notes()->needsDataUpgrade());
}

TEST_F(ShotNotesUpgradeTest, NullEndTimecodesAreEmptied)
{
    makeLog();
    addNote(1, QStringLiteral("a"));
    addNote(1, QStringLiteral("b"));
    addNote(1, QStringLiteral("c"));
    SqlFile file(path);
    file.exec(QStringLiteral("UPDATE shotnotes SET timecodeOut = '(null)' WHERE note = 'a'"));
    // A timecode that starts with (null) is emptied as a whole; the digits after it are not kept.
    file.exec(QStringLiteral("UPDATE shotnotes SET timecodeOut = '(null)10:00' WHERE note = 'b'"));
    // This note has a real end timecode, which must survive while its empty kind becomes text and
    // its NULL colour becomes FFF798.
    file.exec(QStringLiteral("UPDATE shotnotes SET timecodeOut = '10:00:00:00', kind = '', colorName = NULL WHERE note = 'c'"));
    ASSERT_TRUE(notes()->needsDataUpgrade());
    notes()->upgradeAllData();
    EXPECT_EQ(column(QStringLiteral("SELECT timecodeOut || '|' || kind || '|' || colorName FROM shotnotes ORDER BY pk")),
              (QStringList{QStringLiteral("|text|FFF798"), QStringLiteral("|text|FFF798"),
                           QStringLiteral("10:00:00:00|text|FFF798")}));
    // The repaired file must not ask again, or the pass would run on each opening.
    EXPECT_FALSE(notes()->needsDataUpgrade());
}

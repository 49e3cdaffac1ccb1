// The export's questions of matches, takes and notes, answered from rows
// held for the export, give exactly what the database gives (ties, empty
// moments and keys stored as text included), and go back to the database
// after a write, outside a transaction and once the scope ends.

#include "HeldLogAnswers.h"

#include "MatchingFixture.h"
#include "Projects.h"
#include "ShotNotes.h"

#include <QStringList>

#include <cstring>
#include <functional>
#include <variant>

namespace {

// The condition the export asks a take's marker notes with.
const QString kMarkerNotes = QStringLiteral("`note` != '' AND `kind` IN ('text', 'image', 'voice', 'mixer', 'camera')");

class HeldLogAnswersTest : public MatchingTestBase
{
protected:
    void addMatchRow(qint64 pk, const QString& clip, qint64 shot, qint64 note, qint64 type, const QString& start)
    {
        exec(QStringLiteral("INSERT INTO `clip_log_matches` (`pk`, `clip_id`, `shot_id`, `note_id`, `matchType`, "
                            "`startDate`, `endDate`) VALUES (%1, %2, %3, %4, %5, %6, 0)")
                 .arg(pk)
                 .arg(clip)
                 .arg(shot)
                 .arg(note)
                 .arg(type)
                 .arg(start));
    }

    void addTakeNote(qint64 pk, const QString& take, const QString& kind, const QString& text,
                     const QString& moment, const QString& timecode = QString())
    {
        exec(QStringLiteral("INSERT INTO `shotnotes` (`pk`, `history_id`, `kind`, `note`, `dateCreated`, `timecode`) "
                            "VALUES (%1, %2, '%3', '%4', %5, '%6')")
                 .arg(pk)
                 .arg(take, kind, text, moment, timecode));
    }

    // Rows written out of key order, with equal moments, NULL moments and
    // keys stored as text, so that every order and every tie is decided by
    // the statements' own terms.
    void writeRows()
    {
        clipA = addClip({.matchDate = 100});
        clipB = addClip({.matchDate = 200});
        takeOne = addTake({.start = 10});
        takeTwo = addTake({.start = 10});
        takeThree = addTake({.start = 5, .projectID = otherProjectID});
        const QString a = QString::number(clipA);
        const QString b = QString::number(clipB);

        // Clip A: takes two and one start together (the key decides), take
        // three earlier; take one's earliest row counts; a row without a
        // moment comes first.
        addMatchRow(900, a, takeTwo, 0, 0, "50");
        addMatchRow(800, a, takeOne, 0, 0, "50");
        addMatchRow(810, a, takeOne, 0, 0, "70");
        addMatchRow(820, a, takeThree, 0, 0, "20");
        addMatchRow(830, a, takeThree + 100, 0, 0, "NULL");
        // Notes of clip A: two markers of one moment, list notes of one
        // moment written against their key order, a match whose note is gone.
        noteOne = addNote({.text = "Bang"});
        noteTwo = addNote({.kind = "tolvane_P", .text = "Ana"});
        noteThree = addNote({.text = "Hall"});
        addMatchRow(700, a, 0, noteTwo, 7, "30");
        addMatchRow(600, a, 0, noteOne, 7, "30");
        addMatchRow(650, a, 0, noteThree, 1, "40");
        addMatchRow(640, a, 0, noteOne, 1, "40");
        addMatchRow(660, a, 0, noteOne + 500, 1, "10");
        addMatchRow(670, a, 0, noteTwo, 2, "35");
        // Clip B and rows of no clip: a key stored as text, clip 0.
        addMatchRow(500, b, takeOne, 0, 0, "5");
        addMatchRow(510, b, 0, noteThree, 7, "6");
        addMatchRow(520, "'x'", takeTwo, 0, 0, "1");
        addMatchRow(530, "0", takeTwo, noteTwo, 7, "2");

        // Take one's notes: two of one moment written against their key
        // order, one without a moment, keyword notes, a blank one.
        const QString one = QString::number(takeOne);
        addTakeNote(3000, one, "text", "late", "300", "01:00:00:00");
        addTakeNote(2900, one, "text", "same b", "200", "keywords");
        addTakeNote(2800, one, "voice", "same a", "200", "");
        addTakeNote(2700, one, "image", "no moment", "NULL", "10:00:00:00");
        addTakeNote(2600, one, "keywords", "Wide", "1");
        addTakeNote(2500, one, "keywords", "Close", "2");
        addTakeNote(2400, one, "keywords", "", "3");
        addTakeNote(2300, one, "text", "", "4");
        // Take two's notes in order; a note whose take is text.
        const QString two = QString::number(takeTwo);
        addTakeNote(3100, two, "text", "first", "10", "00:00:01:00");
        addTakeNote(3200, two, "camera", "second", "20", "mixer");
        addTakeNote(3300, two, "keywords", "Pan", "30");
        addTakeNote(3400, "'abc'", "text", "lost", "5");
        // Take three's timecodes that only some comparisons tell apart: a
        // kind word's bytes as a blob, a kind word in capitals, NULL.
        const QString three = QString::number(takeThree);
        addTakeNote(3500, three, "text", "number", "1", "12");
        addTakeNote(3600, three, "text", "blob", "2");
        addTakeNote(3700, three, "text", "capitals", "3", "Keywords");
        addTakeNote(3800, three, "text", "null", "4");
        exec("UPDATE `shotnotes` SET `timecode` = CAST('keywords' AS BLOB) WHERE `pk` = 3600");
        exec("UPDATE `shotnotes` SET `timecode` = NULL WHERE `pk` = 3800");
    }

    // Every answer the export may ask of these rows, as readable lines.
    QStringList answers()
    {
        QStringList lines;
        const auto ids = [](const QList<qint64>& list) {
            QStringList texts;
            for (const qint64 id : list)
                texts << QString::number(id);
            return texts.join(QLatin1Char(','));
        };
        for (const qint64 clip : {clipA, clipB, qint64(0), qint64(999)}) {
            const QString c = QString::number(clip);
            lines << c + " shots " + ids(app.matches->shotIDsForClipID(clip));
            lines << c + " notes " + ids(app.matches->noteIDsForClipID(clip));
            for (const qint64 type : {0, 1, 2, 7})
                lines << c + " type " + QString::number(type) + " " + ids(app.matches->noteIDsForClipIDMatchType(clip, type));
            for (const NoteMatchData& row : app.matches->noteDataForClipID(clip))
                lines << c + QStringLiteral(" data %1 %2 %3 %4").arg(row.startDate).arg(row.endDate).arg(row.matchType).arg(row.note);
        }
        for (const qint64 take : {takeOne, takeTwo, takeThree, qint64(4242)}) {
            const QString t = QString::number(take);
            lines << t + " markers " + ids(app.history->noteRecordsForHistoryIDWhere(take, kMarkerNotes));
            lines << t + " all " + ids(app.history->noteRecordsForHistoryIDWhere(take, QString()));
            lines << t + " either " + ids(app.history->noteRecordsForHistoryIDWhere(take, "`kind` = 'voice' OR `kind` = 'camera'"));
            lines << t + " count " + QString::number(app.history->countMarkerNotesForShotID(take));
            // As the export asks: held with the other notes, else as above.
            lines << t + " held markers "
                         + ids(app.notes->heldMarkerNoteIDsForShotID(take).value_or(
                             app.history->noteRecordsForHistoryIDWhere(take, ShotNotes::kMarkerNoteCondition)));
            lines << t + " held count "
                         + QString::number(app.notes->heldMarkerNoteCountForShotID(take).value_or(
                             app.history->countMarkerNotesForShotID(take)));
            lines << t + " keywords " + app.notes->keywordsNoteTextForShotID(take).join(QLatin1Char(','));
            app.history->openWithIntegerID(take);
            lines << t + " open " + QString::number(app.history->pk()) + " " + app.history->production() + " " +
                         app.history->myProjects()->production();
        }
        for (const qint64 note : {qint64(2800), qint64(3300), noteOne, qint64(0), qint64(77777)}) {
            const QString n = QString::number(note);
            lines << n + " note " + app.notes->valueFromColumnForRecordWithID("note", note).toString();
            lines << n + " moment " + app.notes->valueFromColumnForRecordWithID("dateCreated", note).toString();
        }
        return lines;
    }

    void beginSnapshots()
    {
        ASSERT_TRUE(app.matches->beginReadSnapshot());
        ASSERT_TRUE(app.history->beginReadSnapshot());
        ASSERT_TRUE(app.notes->beginReadSnapshot());
    }

    void endSnapshots()
    {
        app.notes->endReadSnapshot();
        app.history->endReadSnapshot();
        app.matches->endReadSnapshot();
    }

    bool anyHeld() const
    {
        return app.matches->holdsAnswersForReading() || app.history->holdsAnswersForReading() ||
               app.notes->holdsAnswersForReading();
    }

    qint64 clipA = 0;
    qint64 clipB = 0;
    qint64 takeOne = 0;
    qint64 takeTwo = 0;
    qint64 takeThree = 0;
    qint64 noteOne = 0;
    qint64 noteTwo = 0;
    qint64 noteThree = 0;
};

TEST_F(HeldLogAnswersTest, HeldAnswersAreTheDatabaseAnswersTiesIncluded)
{
    writeRows();
    const QStringList fromDatabase = answers();
    // The orders the fixture is made to test.
    EXPECT_TRUE(fromDatabase.contains(QStringLiteral("%1 shots %2,0,%3,%4,%5")
                                          .arg(clipA)
                                          .arg(takeThree + 100)
                                          .arg(takeThree)
                                          .arg(takeOne)
                                          .arg(takeTwo)))
        << fromDatabase.join('\n').toStdString();

    beginSnapshots();
    {
        const HeldLogAnswers held(app.matches.get(), app.history.get(), app.notes.get());
        EXPECT_EQ(answers(), fromDatabase);
        // Moments that tie or are no numbers leave the order to the database.
        EXPECT_TRUE(app.notes->heldMarkerNoteIDsForShotID(takeTwo));
        EXPECT_TRUE(app.notes->heldMarkerNoteIDsForShotID(takeThree));
        EXPECT_FALSE(app.notes->heldMarkerNoteIDsForShotID(takeOne));
        // Nothing had to be asked of the database again.
        EXPECT_TRUE(app.matches->holdsAnswersForReading());
        EXPECT_TRUE(app.history->holdsAnswersForReading());
        EXPECT_TRUE(app.notes->holdsAnswersForReading());
    }
    EXPECT_FALSE(anyHeld());
    EXPECT_EQ(answers(), fromDatabase);
    endSnapshots();

    // The projects' own snapshot ended with the scope: a write through their
    // connection is seen by another.
    app.history->myProjects()->saveStringToTableFieldForRecordWithID("Renamed", "production", projectID);
    EXPECT_EQ(values(QStringLiteral("SELECT `production` FROM `projects` WHERE `pk` = %1").arg(projectID)),
              QVariantList{"Renamed"});
}

// Where the notes' texts compare in other ways than by their bytes, the
// held answers still compare as the database does.
TEST_F(HeldLogAnswersTest, HeldAnswersCompareTextsAsTheColumnsDo)
{
    writeRows();
    QString create = ShotNotes::createTableStatement();
    for (const char* column : {"timecode varchar(11)", "note text", "kind varchar(5)"})
        create.replace(QLatin1String(column), QLatin1String(column) + QLatin1String(" COLLATE NOCASE"));
    ASSERT_TRUE(create.contains(QLatin1String("kind varchar(5) COLLATE NOCASE")));
    exec("ALTER TABLE `shotnotes` RENAME TO `shotnotes_bytes`");
    exec(create);
    exec("INSERT INTO `shotnotes` SELECT * FROM `shotnotes_bytes`");
    exec("DROP TABLE `shotnotes_bytes`");
    // A kind in capitals that only this collation takes for a marker note's.
    addTakeNote(3900, QString::number(takeTwo), "TEXT", "loud", "40", "MIXER");
    const QStringList fromDatabase = answers();
    ASSERT_TRUE(fromDatabase.contains(QStringLiteral("%1 held count 1").arg(takeTwo)))
        << fromDatabase.join('\n').toStdString();

    beginSnapshots();
    {
        const HeldLogAnswers held(app.matches.get(), app.history.get(), app.notes.get());
        EXPECT_EQ(answers(), fromDatabase);
        EXPECT_TRUE(app.notes->heldMarkerNoteIDsForShotID(takeTwo));
    }
    endSnapshots();
}

TEST_F(HeldLogAnswersTest, AWriteOrNoTransactionSendsTheQuestionsToTheDatabase)
{
    writeRows();
    {
        // Outside a transaction nothing is kept.
        const HeldLogAnswers held(app.matches.get(), app.history.get(), app.notes.get());
        answers();
        EXPECT_FALSE(anyHeld());
    }

    // A new take match, a new marker note and a changed keyword, each written
    // through the record that holds the answers (one writer at a time).
    const qint64 late = addTake({.start = 90});
    struct Case {
        const char* name;
        std::function<void()> write;
        std::function<void()> check;
        std::function<bool()> held;
    };
    const Case cases[] = {
        {"match",
         [&] {
             app.matches->nuInstance();
             app.matches->setClip_id(clipB);
             app.matches->setShot_id(late);
             app.matches->setStartDate(1);
             app.matches->save();
         },
         [&] { EXPECT_EQ(app.matches->shotIDsForClipID(clipB), (QList<qint64>{late, takeOne, 0})); },
         [&] { return app.matches->holdsAnswersForReading(); }},
        {"take note",
         [&] {
             ASSERT_TRUE(app.history->doQuery(QStringLiteral("INSERT INTO `shotnotes` (`history_id`, `kind`, `note`, "
                                                             "`dateCreated`) VALUES (%1, 'text', 'new', 1)")
                                                  .arg(takeTwo)));
         },
         [&] { EXPECT_EQ(app.history->noteRecordsForHistoryIDWhere(takeTwo, kMarkerNotes).size(), 3); },
         [&] { return app.history->holdsAnswersForReading(); }},
        {"keyword",
         [&] { ASSERT_TRUE(app.notes->doQuery("UPDATE `shotnotes` SET `note` = 'Tilt' WHERE `pk` = 3300")); },
         [&] { EXPECT_EQ(app.notes->keywordsNoteTextForShotID(takeTwo), QStringList{"Tilt"}); },
         [&] { return app.notes->holdsAnswersForReading(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beginSnapshots();
        {
            const HeldLogAnswers held(app.matches.get(), app.history.get(), app.notes.get());
            answers();
            ASSERT_TRUE(c.held());
            c.write();
            c.check();
            EXPECT_FALSE(c.held());
        }
        endSnapshots();
    }
}

// The columns in which two take rows differ, each value compared as stored
// (a real by its bits, a text with its null state).
QStringList differingColumns(const ShotRow& a, const ShotRow& b)
{
    QStringList names;
    for (const RecordColumn<ShotRow>& column : Shots::columns()) {
        const bool same = std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(a.*member)>;
                if constexpr (std::is_same_v<T, double>)
                    return std::memcmp(&(a.*member), &(b.*member), sizeof(double)) == 0;
                else if constexpr (std::is_same_v<T, QString>)
                    return a.*member == b.*member && (a.*member).isNull() == (b.*member).isNull();
                else
                    return a.*member == b.*member;
            },
            column.field);
        if (!same)
            names << QLatin1String(column.name);
    }
    return names;
}

QStringList noteValues(const ShotNoteRow& row)
{
    QStringList values;
    for (const QString* text : {&row.timecode, &row.firstname, &row.lastname, &row.position, &row.note, &row.kind,
                                &row.filename, &row.unit, &row.dept, &row.colorName, &row.note_uuid, &row.timecodeOut,
                                &row.shot_uuid, &row.multicamLetter, &row.gmtInfo})
        values << (text->isNull() ? QStringLiteral("<null>") : *text);
    for (const double real : {row.dateCreated, row.dateOut, row.duration, row.autoStop})
        values << QString::number(real, 'g', 17);
    values << QString::number(row.history_id) << QString::number(row.markerNumber);
    return values;
}

// A take or note read without opening it, while answers are held, is the
// row opening it loads, for values stored as another type than their
// column's, NULL, blobs, texts that are not plain ASCII or hold a NUL, long
// texts, and a scene with blanks around it.
TEST_F(HeldLogAnswersTest, HeldRowsAreTheRowsOpeningLoads)
{
    const char* const awkward[] = {
        "`scene` = ' 12A\t', `title` = 'Caf\u00e9 \u2615', `roll` = X'41420043', `cam` = 42, `fps` = 23.976, "
        "`slate` = CAST(X'410042' AS TEXT), `geoCity` = CAST(X'C328' AS TEXT), `pictureRating` = 'x7', "
        "`soundRating` = 2.7, `dateCreated` = '12.5', `dropFrame` = NULL, `circledTake` = 'yes', "
        "`attitudePitch` = 0.1, `attitudeRoll` = 3, `project_id` = NULL, `userBits` = ''",
        "`scene` = NULL, `take` = -7, `geoLatitude` = '1e400', `duration` = X'3132', `shotIndicators` = 9.99",
        // Texts of lengths that take more than one byte to keep.
        "`title` = hex(zeroblob(100)), `geoAddress` = hex(zeroblob(10000)), `roll` = zeroblob(300)",
    };
    QList<qint64> takes;
    for (const char* values : awkward) {
        const qint64 take = addTake({.start = 10});
        exec(QStringLiteral("UPDATE `shots` SET %1 WHERE `pk` = %2")
                 .arg(QString::fromUtf8(values))
                 .arg(take));
        takes << take;
    }
    exec("INSERT INTO `shotnotes` (`pk`, `history_id`, `dateCreated`, `timecode`, `note`, `kind`, `markerNumber`, "
         "`timecodeOut`, `dateOut`, `autoStop`) VALUES (4100, '12', '3.5', 10, CAST(X'C3A9' AS TEXT), NULL, 'x', "
         "X'00', 7, '1e400')");
    exec("INSERT INTO `shotnotes` (`pk`) VALUES (4200)");

    QList<int> everyColumn;
    for (int i = 0; i < int(Shots::columns().size()); ++i)
        everyColumn << i;
    beginSnapshots();
    {
        const HeldLogAnswers held(app.matches.get(), app.history.get(), app.notes.get());
        for (const qint64 take : takes) {
            SCOPED_TRACE(take);
            const std::optional<ShotRow> row = app.history->heldRowForShotID(take, everyColumn);
            ASSERT_TRUE(row.has_value());
            app.history->openWithIntegerID(take);
            EXPECT_EQ(differingColumns(*row, app.history->row()), QStringList());
        }
        for (const qint64 note : {4100, 4200}) {
            SCOPED_TRACE(note);
            const std::optional<ShotNoteRow> row = app.notes->heldRowForNoteID(note);
            const std::optional<ShotNoteRow> marker = app.notes->heldMarkerRowForNoteID(note);
            ASSERT_TRUE(row.has_value());
            ASSERT_TRUE(marker.has_value());
            app.notes->openWithIntegerID(note);
            const ShotNoteRow& opened = app.notes->row();
            EXPECT_EQ(noteValues(*row), noteValues(opened));
            EXPECT_EQ(marker->history_id, opened.history_id);
            EXPECT_EQ(marker->timecode, opened.timecode);
            EXPECT_EQ(marker->note, opened.note);
            EXPECT_EQ(marker->timecodeOut, opened.timecodeOut);
        }
        // Rows not found are left to opening, as are reads while not held.
        EXPECT_FALSE(app.history->heldRowForShotID(4242, everyColumn));
        EXPECT_FALSE(app.notes->heldRowForNoteID(4242));
        EXPECT_FALSE(app.notes->heldMarkerRowForNoteID(4242));
    }
    EXPECT_FALSE(app.history->heldRowForShotID(takes.first(), everyColumn));
    EXPECT_FALSE(app.notes->heldRowForNoteID(4100));
    EXPECT_FALSE(app.notes->heldMarkerRowForNoteID(4100));
    endSnapshots();
}

} // namespace

// The main window's log list query and day list: which takes and notes are
// listed, in which order for each sort key, and the days of the day list.

#include "LookupsTestSupport.h"
#include "ScopedZoneAndLocale.h"
#include "VellUtilsDates.h"

#include <QDateTime>

namespace {

// Fixture for the log list. Its helpers write takes and notes with few arguments and reduce the
// list query to short strings, so a whole order can be compared in one go.
class MainListTest : public LookupsTest
{
protected:
    MainListTest()
    {
        // The matchCount sort needs this table. IF NOT EXISTS lets the fixture work with a
        // database that already has it, and the delete below makes each test start without
        // matches.
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `clip_log_matches` (`pk` integer PRIMARY KEY "
                               "AUTOINCREMENT, `startDate` double, `endDate` double, `clip_id` integer, "
                               "`shot_id` integer, `note_id` integer, `matchType` integer)"));
        db.exec(QStringLiteral("DELETE FROM `clip_log_matches`"));
    }

    // Local time of the machine, on a day of March 2026. The tests that use it depend on the order
    // of the moments, not on their absolute value.
    static double at(int day, int hour, int minute = 0, int second = 0)
    {
        return double(QDateTime(QDate(2026, 3, day), QTime(hour, minute, second)).toSecsSinceEpoch());
    }

    // The picture name is stored as timecodeIn too. The camera is put into the SQL as it stands,
    // so the caller brings the quotes: "'A'" for a name, "''" for an empty one, NULL without
    // quotes for no value.
    qint64 take(qint64 project, const QString& picture, double created, const QString& fps = QStringLiteral("25"),
                const QString& cam = QStringLiteral("'A'"))
    {
        // The times are written without decimals, enough for the whole seconds used here. A null
        // QString as picture becomes an empty text in the row, not NULL.
        return addTake(QStringLiteral("project_id, pictureFilename, dateCreated, fps, cam, timecodeIn"),
                       QStringLiteral("%1, '%2', %3, '%4', %5, '%6'")
                           .arg(project)
                           .arg(picture)
                           .arg(created, 0, 'f', 0)
                           .arg(fps, cam, picture));
    }
    // The text serves as the note's timecode as well. A null QString for text or colour is stored
    // as an empty string.
    qint64 note(qint64 takeID, const QString& kind, const QString& text, const QString& color, double created)
    {
        return addNote(QStringLiteral("history_id, kind, note, colorName, dateCreated, timecode"),
                       QStringLiteral("%1, '%2', '%3', '%4', %5, '%6'")
                           .arg(takeID)
                           .arg(kind, text, color)
                           .arg(created, 0, 'f', 0)
                           .arg(text));
    }

    // "s<pk>" for a take, "n<pk>" for a note, in list order.
    QStringList list(bool shots, bool notes, qint64 project, const QString& key, bool ascending,
                     const QString& dayClause = QString())
    {
        QStringList rows;
        // The query takes the day clause before the sort key; here it comes last so that it can
        // default to empty, which means no limit by day.
        for (const QVariant& row : history().getIDsForShotsNotesWithProjectIDDateRangeStrSortByAscending(
                 shots, notes, project, dayClause, key, ascending)) {
            const QVariantList values = row.toList();
            // Each row starts with the pk, followed by the table it comes from. Takes and notes
            // have separate pk sequences, so the number alone would not tell them apart.
            rows << (values.value(1).toString() == QLatin1String("shots") ? QStringLiteral("s") : QStringLiteral("n"))
                        + values.value(0).toString();
        }
        return rows;
    }
};

// The project of a note is found through its take. The carrier is not listed itself, yet its note
// is, because leaving out the carrier applies to takes alone.
TEST_F(MainListTest, ListsTakesAndNotesOfTheProjectOnly)
{
    const qint64 show = addProject(QStringLiteral("Show"));
    const qint64 other = addProject(QStringLiteral("Other"));
    const qint64 t1 = take(show, QStringLiteral("A001"), at(14, 10));
    const qint64 carrier = take(show, QString(), at(14, 9), QStringLiteral("25"), QStringLiteral("'Vividodi'"));
    // A take with a NULL camera is not listed, while one with an empty camera is. The same happens
    // in SQL when a column is tested for being unequal to a name: the test is not true for NULL.
    const qint64 nullCam = take(show, QStringLiteral("N"), at(14, 11), QStringLiteral("25"), QStringLiteral("NULL"));
    const qint64 emptyCam = take(show, QStringLiteral("E"), at(14, 12), QStringLiteral("25"), QStringLiteral("''"));
    take(other, QStringLiteral("X"), at(14, 13));
    const qint64 onTake = note(t1, QStringLiteral("text"), QStringLiteral("Boom"), QString(), at(14, 10, 1));
    const qint64 timed = note(carrier, QStringLiteral("tolvane_L"), QStringLiteral("Pier"), QString(), at(14, 9, 30));
    // Notes without text and notes whose take does not exist are left out, the latter because
    // nothing ties them to the project.
    note(t1, QStringLiteral("text"), QString(), QString(), at(14, 10, 2));          // empty text
    note(9999, QStringLiteral("text"), QStringLiteral("Lost"), QString(), at(14, 8)); // no take
    Q_UNUSED(nullCam);

    // With both kinds switched off the list is empty; it does not fall back to showing everything.
    EXPECT_TRUE(list(false, false, show, QStringLiteral("dateCreated"), true).isEmpty());
    EXPECT_EQ(list(true, false, show, QStringLiteral("dateCreated"), true),
              (QStringList{QStringLiteral("s%1").arg(t1), QStringLiteral("s%1").arg(emptyCam)}));
    EXPECT_EQ(list(false, true, show, QStringLiteral("dateCreated"), true),
              (QStringList{QStringLiteral("n%1").arg(timed), QStringLiteral("n%1").arg(onTake)}));
    // The halves are merged by time: the carrier's note at 9:30, the take at 10:00, its note at
    // 10:01 and the take with the empty camera at 12:00. The two takes left out would have stood
    // at 9:00 and 11:00.
    EXPECT_EQ(list(true, true, show, QStringLiteral("dateCreated"), true),
              (QStringList{QStringLiteral("n%1").arg(timed), QStringLiteral("s%1").arg(t1),
                           QStringLiteral("n%1").arg(onTake), QStringLiteral("s%1").arg(emptyCam)}));
}

// Takes and notes have different columns, so each sort key needs a counterpart in both halves. The
// two takes and two notes are set up so that the keys lead to different orders.
TEST_F(MainListTest, SortKeysOrderBothHalves)
{
    const qint64 show = addProject(QStringLiteral("Show"));
    const qint64 a = take(show, QStringLiteral("b-take"), at(14, 10), QStringLiteral("25"));
    const qint64 b = take(show, QStringLiteral("D-take"), at(14, 11), QStringLiteral("29.97"));
    const qint64 red = note(a, QStringLiteral("text"), QStringLiteral("a note"), QStringLiteral("FF0000"), at(14, 12));
    const qint64 blue = note(b, QStringLiteral("tolvane_P"), QStringLiteral("C note"), QStringLiteral("0000FF"), at(14, 9));
    // The later take gets two matches, the blue note one, and the other two rows none. The first
    // argument fills both places of %1, so the two take rows share one id.
    db.exec(QStringLiteral("INSERT INTO clip_log_matches (clip_id, shot_id, note_id) VALUES (1, %1, 0), (2, %1, 0), "
                           "(1, 0, %2)")
                .arg(b)
                .arg(blue));
    const auto s = [](qint64 id) { return QStringLiteral("s%1").arg(id); };
    const auto n = [](qint64 id) { return QStringLiteral("n%1").arg(id); };

    // In the colour rows the notes run against the header: ascending lists FF0000 before 0000FF.
    // In the kind rows they follow it: descending lists "tolvane_P" before "text". In both, a
    // descending header puts the notes ahead of the takes.
    const struct {
        const char* name;
        const char* key;
        bool ascending;
        QStringList expected;
    } rows[] = {
        // Takes first under an ascending header, each group against it.
        {"colorName ascending", "colorName", true, {s(b), s(a), n(red), n(blue)}},
        {"colorName descending", "colorName", false, {n(blue), n(red), s(a), s(b)}},
        {"kind descending", "kind", false, {n(blue), n(red), s(b), s(a)}},
        {"kind ascending", "kind", true, {s(a), s(b), n(red), n(blue)}},
        // Interleaved, ignoring case: a note, b-take, C note, D-take.
        {"note", "note", true, {n(red), s(a), n(blue), s(b)}},
        {"dateCreated", "dateCreated", true, {n(blue), s(a), s(b), n(red)}},
        // A note sorts by its take's rate.
        {"fps", "fps", true, {s(a), n(red), s(b), n(blue)}},
        {"matchCount descending", "matchCount", false, {s(b), n(blue), s(a), n(red)}},
        // A key that names no column sorts as the first-use key.
        {"unknown key", "pk`; DROP TABLE shots; --", true, {n(blue), s(a), s(b), n(red)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList got = list(true, true, show, QString::fromLatin1(row.key), row.ascending);
        if (QLatin1String(row.key) == QLatin1String("fps")) {
            // Equal rates tie; only the rate groups are fixed.
            std::sort(got.begin(), got.begin() + 2);
            // Sorting each pair as text settles the ties on both sides alike, while a row that
            // strays from one rate group into the other still fails.
            std::sort(got.begin() + 2, got.end());
            QStringList expected = row.expected;
            std::sort(expected.begin(), expected.begin() + 2);
            std::sort(expected.begin() + 2, expected.end());
            EXPECT_EQ(got, expected);
        } else if (QLatin1String(row.key) == QLatin1String("matchCount")) {
            // The counts are 2, 1, 0 and 0. The last two rows tie, so their order is left open.
            EXPECT_EQ(got.mid(0, 2), row.expected.mid(0, 2));
        } else {
            EXPECT_EQ(got, row.expected);
        }
    }
    // The unknown key carries SQL text. Both takes are still there after the loop, so that text
    // was not run against the table.
    EXPECT_EQ(history().countAllShots(), 2);
}

// The list takes its day limit as an SQL clause built from the first moment of a day, and that
// clause has to find the next midnight by the calendar.
TEST_F(MainListTest, DayWindowFollowsTheCalendarAcrossAClockChange)
{
    ScopedZoneAndLocale berlin("Europe/Berlin", QStringLiteral("de_DE"));
    const qint64 show = addProject(QStringLiteral("Show"));
    // 29 March 2026 has 23 hours in Berlin.
    const double morning = double(QDate(2026, 3, 29).startOfDay().toSecsSinceEpoch());
    const double nextMorning = double(QDate(2026, 3, 30).startOfDay().toSecsSinceEpoch());
    // Makes sure that the zone is in effect. Without a clock change the two mornings would be 24
    // hours apart and the rest would prove nothing.
    ASSERT_EQ(nextMorning - morning, 23 * 3600);
    const qint64 late = take(show, QStringLiteral("late"), nextMorning - 1);
    take(show, QStringLiteral("next"), nextMorning);
    // Half an hour past the next midnight is still within 24 hours of the morning, since a fixed
    // window would run on to 1:00. This take shows the difference.
    take(show, QStringLiteral("after"), nextMorning + 1800);
    take(show, QStringLiteral("before"), morning - 1);
    const qint64 inDay = note(late, QStringLiteral("text"), QStringLiteral("in"), QString(), morning + 60);

    // The window ends at the next local midnight, 23 hours on: a take a
    // second before it is in, takes at and after it are out.
    const QString clause = History::logDayWindowClauseForMorning(morning);
    EXPECT_EQ(list(true, true, show, QStringLiteral("dateCreated"), true, clause),
              (QStringList{QStringLiteral("n%1").arg(inDay), QStringLiteral("s%1").arg(late)}));
    EXPECT_EQ(list(true, false, show, QStringLiteral("dateCreated"), true, clause),
              QStringList{QStringLiteral("s%1").arg(late)});
    // Morning 0 stands for no chosen day and gives an empty clause, which leaves the list
    // unlimited.
    EXPECT_TRUE(History::logDayWindowClauseForMorning(0).isEmpty());

    // Each day once, earliest first; the moments after midnight make the next day.
    const QStringList days = history().datesForShotsNotesWithProjectID(true, true, show);
    // The expected days pass through the same formatter as the moments, so the test does not
    // depend on the date format. Five takes and a note fall on the 28th, 29th and 30th; the two
    // takes after the second midnight share one entry.
    EXPECT_EQ(days, (QStringList{VellUtils::shortStringWithLeadingZeroesFromDateDouble(morning - 1),
                                 VellUtils::shortStringWithLeadingZeroesFromDateDouble(morning),
                                 VellUtils::shortStringWithLeadingZeroesFromDateDouble(nextMorning)}));
    EXPECT_TRUE(history().datesForShotsNotesWithProjectID(false, false, show).isEmpty());
}

} // namespace

// Clip date and start-timecode edits, their reverts, and the frame-rate
// change of takes, driven on the running main view with the small store.

#include "MainViewTestSupport.h"

#include "Clips.h"
#include "VellDAO.h"
#include "ShotNotes.h"
#include "VellUtilsTimecode.h"

#include <QMainWindow>

class MainViewClipEditsTest : public MainViewOnSmallStoreTest
{
protected:
    // Every match as "clip shot note type", sorted: what a rebuild leaves.
    QStringList matches()
    {
        Clips* store = app().myClips();
        store->doQueryAndFetchResultsAs(
            QStringLiteral("SELECT clip_id || ' ' || shot_id || ' ' || note_id || ' ' || matchType FROM "
                           "clip_log_matches ORDER BY 1"),
            ResultSingleColumnValues);
        QStringList rows;
        for (const QVariant& row : store->myDao()->theResults())
            rows << row.toString();
        return rows;
    }
    // The matches an edit left equal those of a fresh rebuild on its data.
    void expectMatchesOfAFreshRebuild(const char* edit)
    {
        const QStringList afterEdit = matches();
        app().rebuildMatches();
        EXPECT_EQ(afterEdit, matches()) << edit;
    }
};

TEST_F(MainViewClipEditsTest, DateEditsWriteTheDayAndRevertRestoresTheStoredDate)
{
    selectClips({1, 3});
    const double morning16 = double(QDate(2026, 3, 16).startOfDay().toSecsSinceEpoch());
    view().doActionNamedWithObject(QStringLiteral("clipsDateChanged"), QDateTime(QDate(2026, 3, 16), QTime(15, 7)));
    EXPECT_EQ(clipValue("matchDate", 1).toDouble(), morning16);
    EXPECT_EQ(clipValue("matchDate", 3).toDouble(), morning16);
    EXPECT_EQ(clipValue("matchDate", 2).toDouble(), morning14());
    EXPECT_EQ(view().arrayOfSelectedClipIDs().size(), 2);

    // No valid moment: nothing changes.
    view().doActionNamedWithObject(QStringLiteral("clipsDateChanged"), QDateTime());
    EXPECT_EQ(clipValue("matchDate", 1).toDouble(), morning16);

    for (const QString& match : matches())
        EXPECT_FALSE(match.startsWith(QLatin1String("1 "))) << "the clip left the take's day: " << match.toStdString();
    expectMatchesOfAFreshRebuild("date edit");

    selectClips({1, 3});
    view().runCommand(QStringLiteral("revertDateInSelectedClips"));
    EXPECT_EQ(clipValue("matchDate", 1).toDouble(), morning14());
    EXPECT_EQ(clipValue("matchDate", 3).toDouble(), morning14());
    expectMatchesOfAFreshRebuild("date revert");

    // Clips whose day is already their file's: nothing to revert.
    const QStringList before = matches();
    view().runCommand(QStringLiteral("revertDateInSelectedClips"));
    EXPECT_EQ(clipValue("matchDate", 1).toDouble(), morning14());
    EXPECT_EQ(matches(), before);
}

// Starts typed at each rate, around the minute boundaries where drop-frame
// timecode skips frame numbers: the stored start is the moment the text
// names (its frame at the exact rate) and the end keeps the duration.
TEST_F(MainViewClipEditsTest, TimecodeEditsAtEachRateSkipSoundClipsAndRevert)
{
    struct Case {
        const char* text;
        double fps;
        bool drop;
        double seconds;
    };
    const Case cases[] = {
        {"10:00:00:00", 23.976, false, 864000 * 1001.0 / 24000},
        {"00:01:00:00", 23.976, false, 1440 * 1001.0 / 24000},
        {"00:00:59:23", 23.976, false, 1439 * 1001.0 / 24000},
        {"01:00:00:12", 25, false, 3600.48},
        {"00:00:59:24", 25, false, 59.96},
        {"10:00:00;02", 29.97, true, (1078920 + 2) * 1001.0 / 30000},
        {"00:00:59;29", 29.97, true, 1799 * 1001.0 / 30000},
        {"00:01:00;02", 29.97, true, 1800 * 1001.0 / 30000},
        {"00:09:59;29", 29.97, true, 17981 * 1001.0 / 30000},
        {"00:10:00;00", 29.97, true, 17982 * 1001.0 / 30000},
        {"00:00:59;59", 59.94, true, 3599 * 1001.0 / 60000},
        {"00:01:00;04", 59.94, true, 3600 * 1001.0 / 60000},
        {"00:10:00;00", 59.94, true, 35964 * 1001.0 / 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        selectClips({1, 2});
        view().doActionNamedWithObject(QStringLiteral("clipsTimecodeChanged"),
                                       QVariantMap{{QStringLiteral("startTC"), QString::fromLatin1(c.text)},
                                                   {QStringLiteral("fps"), c.fps},
                                                   {QStringLiteral("dropFrame"), c.drop}});
        const double start = clipValue("startTC", 1).toDouble();
        EXPECT_NEAR(start, c.seconds, 1e-6);
        EXPECT_NEAR(clipValue("endTC", 1).toDouble(), start + 30, 1e-6);
        EXPECT_EQ(clipValue("startTC", 2).toDouble(), 36120) << "sound clips keep their times";
        EXPECT_EQ(view().arrayOfSelectedClipIDs(), (QVariantList{1, 2})) << "the selection stays";
        expectMatchesOfAFreshRebuild(c.text);
    }
    selectClips({1});
    view().runCommand(QStringLiteral("revertTCInSelectedClips"));
    EXPECT_EQ(clipValue("startTC", 1).toDouble(), 36000);
    EXPECT_EQ(clipValue("endTC", 1).toDouble(), 36030);
    expectMatchesOfAFreshRebuild("revert");
}

// Copying the selected take's day, start timecode or both to the selected
// clips; the take is s2 on the 14th at 10:02:00;00 (29.97 drop frame), the
// clip at 25 fps on the 13th at 10:00:00.
TEST_F(MainViewClipEditsTest, UseTakeDateTimecodeOrBothOnAClip)
{
    const double morning13 = double(QDate(2026, 3, 13).startOfDay().toSecsSinceEpoch());
    struct Case {
        const char* command;
        bool selectTake;
        double matchDate;
        double startTC;
    };
    const Case cases[] = {
        {"useShotDateInSelectedClips", true, morning14(), 36000},
        {"useShotTCInSelectedClips", true, morning13, 36120},
        {"useShotDateAndTCInSelectedClips", true, morning14(), 36120},
        {"useShotDateAndTCInSelectedClips", false, morning13, 36000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.selectTake ? "" : " without a take"));
        fillSmallStore();
        sql(QStringLiteral("UPDATE clips SET matchDate = %1 WHERE pk = 1").arg(n(morning13)));
        view().rebuildChoicesAndReloadData();
        QList<int> takeRow;
        for (size_t i = 0; i < logs().rows().size(); ++i) {
            if (c.selectTake && logs().rows()[i].isShot() && logs().rows()[i].pk == 2)
                takeRow << int(i);
        }
        selectRows(outlets().logsTableView, takeRow);
        selectClips({1});
        view().runCommand(QLatin1String(c.command));
        EXPECT_EQ(clipValue("matchDate", 1).toDouble(), c.matchDate);
        EXPECT_NEAR(clipValue("startTC", 1).toDouble(), c.startTC, 1e-6);
        EXPECT_NEAR(clipValue("endTC", 1).toDouble(), c.startTC + 30, 1e-6);
        EXPECT_EQ(view().arrayOfSelectedClipIDs(), QVariantList{1});
        expectMatchesOfAFreshRebuild(c.command);
    }
}

TEST_F(MainViewClipEditsTest, FrameRateChangeConvertsTheTakeAndItsNotesOnce)
{
    // Take s1 (25 fps) through one of its notes and the take row itself.
    QList<int> rows;
    for (size_t i = 0; i < logs().rows().size(); ++i) {
        const LogListRow& row = logs().rows()[i];
        if ((row.isShot() && row.pk == 1) || (!row.isShot() && row.pk == 5))
            rows << int(i);
    }
    ASSERT_EQ(rows.size(), 2);
    selectRows(outlets().logsTableView, rows);
    view().useFrameRateForString(QStringLiteral("29DF"));
    History* history = app().myHistory();
    EXPECT_EQ(history->valueFromColumnForRecordWithID(QStringLiteral("fps"), 1).toString(), QStringLiteral("29.97"));
    EXPECT_TRUE(VellActiveRecord::boolFromNumber(history->valueFromColumnForRecordWithID(QStringLiteral("dropFrame"), 1)));
    // The same moments (within a frame), written with ";" before the frames.
    ShotNotes* notes = app().myShotNotes();
    const struct {
        VellActiveRecord* store;
        const char* column;
        qint64 pk;
        double seconds;
    } moved[] = {{history, "timecodeIn", 1, 36000}, {history, "timecodeOut", 1, 36030},
                 {notes, "timecode", 1, 36010}, {notes, "timecode", 5, 36020}};
    for (const auto& m : moved) {
        const QString text = m.store->valueFromColumnForRecordWithID(QLatin1String(m.column), m.pk).toString();
        EXPECT_EQ(text.mid(8, 1), QStringLiteral(";")) << m.column << m.pk;
        EXPECT_NEAR(VellUtils::secondsFromStringFPSDropFrame(text, 29.97, true), m.seconds, 1.01 / 29.97)
                << m.column << m.pk << text.toStdString();
    }
    // The moments follow: each start is its day's midnight plus its timecode
    // read at the new rate, the notes' too.
    const struct {
        VellActiveRecord* store;
        const char* timecodeColumn;
        qint64 pk;
    } timed[] = {{history, "timecodeIn", 1}, {notes, "timecode", 1}, {notes, "timecode", 5}};
    for (const auto& t : timed) {
        const QString text = t.store->valueFromColumnForRecordWithID(QLatin1String(t.timecodeColumn), t.pk).toString();
        const double moment = t.store->valueFromColumnForRecordWithID(QStringLiteral("dateCreated"), t.pk).toDouble();
        EXPECT_NEAR(moment, morning14() + VellUtils::secondsFromStringFPSDropFrame(text, 29.97, true), 1e-6)
            << t.timecodeColumn << t.pk;
    }
    const double end = history->valueFromColumnForRecordWithID(QStringLiteral("dateOut"), 1).toDouble();
    EXPECT_NEAR(end, morning14() + VellUtils::secondsFromStringFPSDropFrame(
                         history->valueFromColumnForRecordWithID(QStringLiteral("timecodeOut"), 1).toString(), 29.97, true),
                1e-6);
    expectMatchesOfAFreshRebuild("rate change");
    // Take s2 was not selected.
    EXPECT_EQ(history->valueFromColumnForRecordWithID(QStringLiteral("timecodeIn"), 2).toString(),
              QStringLiteral("10:02:00;00"));
    EXPECT_EQ(outlets().logsFrameRateBtn->currentIndex(), 0);
}

// A list sorted again by an edit keeps the edited records selected, not the
// rows now standing where they stood, makes the first of them current and
// brings them into view: the next command acts on what was edited.
TEST_F(MainViewClipEditsTest, EditedRowsStaySelectedAndInViewWhereverTheListSortsThem)
{
    // Forty more clips on the 14th, after c1, so a moved row leaves the view.
    QStringList values;
    for (int i = 0; i < 40; ++i) {
        values << QStringLiteral("(%1, %2, %2, 0, 10, %3, %3 + 10, 25, 0, 0, 0, 0, 'r9', 'r1', 'F%1.mov', 'F%1', '', "
                                 "%3, 0, 'UF%1')")
                      .arg(10 + i)
                      .arg(n(morning14()))
                      .arg(37000 + i * 60);
    }
    sql(QStringLiteral("INSERT INTO clips (pk, matchDate, createDate, createTime, duration, startTC, endTC, fps, "
                       "dropFrame, multicamType, angleCount, angleIndex, asset_id_str, format_id_str, mediaFilename, "
                       "name, attribs, origStartTC, isAudioClip, uid) VALUES ")
        + values.join(QStringLiteral(", ")));
    app().window()->resize(1100, 700);
    app().window()->show();
    QTableView* table = outlets().clipsTableView;

    const auto expectOnlySelectedAndShown = [&](qint64 clip, const char* edit) {
        SCOPED_TRACE(edit);
        EXPECT_EQ(view().arrayOfSelectedClipIDs(), QVariantList{clip});
        const QList<int> rows = view().clipsTableIndexSetForClipIDsInArray({clip});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(table->currentIndex().row(), rows.first());
        EXPECT_TRUE(table->viewport()->rect().intersects(table->visualRect(clips().index(rows.first(), 0))))
            << "row " << rows.first() << " is out of view";
    };

    // By day: c1 moves from the top to the end.
    prefs().setStringForKey(QStringLiteral("matchDate"), QStringLiteral("clipsSortKey"));
    view().reloadData();
    selectClips({1});
    table->scrollToTop();
    view().doActionNamedWithObject(QStringLiteral("clipsDateChanged"), QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
    ASSERT_EQ(clipOrder().constLast(), QStringLiteral("c1"));
    expectOnlySelectedAndShown(1, "date");

    // By start: c3 (10:10:00) moves after every other clip.
    prefs().setStringForKey(QStringLiteral("startTC"), QStringLiteral("clipsSortKey"));
    view().reloadData();
    selectClips({3});
    table->scrollToTop();
    view().doActionNamedWithObject(QStringLiteral("clipsTimecodeChanged"),
                                   QVariantMap{{QStringLiteral("startTC"), QStringLiteral("23:00:00:00")},
                                               {QStringLiteral("fps"), 25},
                                               {QStringLiteral("dropFrame"), false}});
    ASSERT_EQ(clipOrder().constLast(), QStringLiteral("c3"));
    expectOnlySelectedAndShown(3, "start timecode");
    view().runCommand(QStringLiteral("revertTCInSelectedClips"));
    expectOnlySelectedAndShown(3, "timecode revert");

    // The log sorted by rate: take s1 keeps its selection when its rate changes.
    prefs().setStringForKey(QStringLiteral("fps"), QStringLiteral("logsSortKey"));
    view().reloadData();
    const auto rowOfTake = [this](qint64 pk) {
        for (size_t i = 0; i < logs().rows().size(); ++i) {
            if (logs().rows()[i].isShot() && logs().rows()[i].pk == pk)
                return int(i);
        }
        return -1;
    };
    const int before = rowOfTake(1);
    selectRows(outlets().logsTableView, {before});
    view().useFrameRateForString(QStringLiteral("59.94"));
    ASSERT_NE(rowOfTake(1), before) << "the rate change moved the take";
    const QModelIndexList selected = outlets().logsTableView->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), rowOfTake(1));
}

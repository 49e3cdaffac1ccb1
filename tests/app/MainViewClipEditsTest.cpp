// Clip date and start-timecode edits, their reverts, and the frame-rate
// change of takes, driven on the running main view with the small store.

#include "MainViewTestSupport.h"

#include "Clips.h"
#include "ShotNotes.h"
#include "VellUtilsTimecode.h"

class MainViewClipEditsTest : public MainViewTest
{
protected:
    void SetUp() override
    {
        resetSettings();
        launch();
        fillSmallStore();
        view().rebuildChoicesAndReloadData();
    }
    QVariant clipValue(const char* column, qint64 pk)
    {
        return app().myClips()->valueFromColumnForRecordWithID(QLatin1String(column), pk);
    }
    void selectClips(const QList<qint64>& ids)
    {
        QVariantList list;
        for (qint64 id : ids)
            list << id;
        selectRows(outlets().clipsTableView, view().clipsTableIndexSetForClipIDsInArray(list));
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

    selectClips({1, 3});
    view().runCommand(QStringLiteral("revertDateInSelectedClips"));
    EXPECT_EQ(clipValue("matchDate", 1).toDouble(), morning14());
    EXPECT_EQ(clipValue("matchDate", 3).toDouble(), morning14());
}

TEST_F(MainViewClipEditsTest, TimecodeEditsSkipSoundClipsAndRevert)
{
    struct Case {
        const char* text;
        double fps;
        bool drop;
        double seconds;
    };
    const Case cases[] = {
            {"01:00:00:12", 25, false, 3600.48},
            {"00:01:00:00", 23.976, false, 60.06},
            {"10:00:00;02", 29.97, true, 36000.0 + 2 / 29.97},
            {"00:10:00;00", 29.97, true, 600.0},
    };
    for (const Case& c : cases) {
        selectClips({1, 2});
        view().doActionNamedWithObject(QStringLiteral("clipsTimecodeChanged"),
                                       QVariantMap{{QStringLiteral("startTC"), QString::fromLatin1(c.text)},
                                                   {QStringLiteral("fps"), c.fps},
                                                   {QStringLiteral("dropFrame"), c.drop}});
        const double start = clipValue("startTC", 1).toDouble();
        EXPECT_NEAR(start, c.seconds, 0.05) << c.text;
        EXPECT_NEAR(clipValue("endTC", 1).toDouble(), start + 30, 1e-6) << c.text;
        EXPECT_EQ(clipValue("startTC", 2).toDouble(), 36120) << "sound clips keep their times";
    }
    selectClips({1});
    view().runCommand(QStringLiteral("revertTCInSelectedClips"));
    EXPECT_EQ(clipValue("startTC", 1).toDouble(), 36000);
    EXPECT_EQ(clipValue("endTC", 1).toDouble(), 36030);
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
    // Take s2 was not selected.
    EXPECT_EQ(history->valueFromColumnForRecordWithID(QStringLiteral("timecodeIn"), 2).toString(),
              QStringLiteral("10:02:00;00"));
    EXPECT_EQ(outlets().logsFrameRateBtn->currentIndex(), 0);
}

// The clip date and start-timecode popovers: their editing rules headless,
// and opened from the running main view on the small store, what they offer
// for the selected clips and what their answers write.

#include "MainViewTestSupport.h"

#include "Clips.h"
#include "DateViewController.h"
#include "LocalizedStrings.h"
#include "MainListColumns.h"
#include "Popover.h"
#include "TimecodeViewController.h"

#include <QImage>

#include <QPushButton>

using Field = TimecodeViewController::Field;
using Button = DateViewController::Button;

class MainViewPopoversTest : public MainViewOnSmallStoreTest
{
protected:
    static QDateTime midnight(int day) { return QDate(2026, 3, day).startOfDay(); }
    static double morning(int day) { return double(midnight(day).toSecsSinceEpoch()); }
    void advance(double seconds) { harness.clock().advance(seconds); }
    QStringList fieldTexts(const TimecodeViewController& tc)
    {
        return {tc.text(Field::Hours), tc.text(Field::Minutes), tc.text(Field::Seconds), tc.text(Field::Frames)};
    }
};

TEST_F(MainViewPopoversTest, FrameLimitsFollowTheRateAndSkipDroppedFrameNumbers)
{
    const struct {
        double fps;
        int last;
    } lasts[] = {{23.976, 23}, {24, 23}, {25, 24}, {29.97, 29}, {30, 29}, {59.94, 59}, {60, 59}};
    for (const auto& row : lasts)
        EXPECT_EQ(TimecodeViewController::lastFrameNumberForFPS(row.fps), row.last) << row.fps;

    const struct {
        double fps;
        bool drop;
        int minutes, seconds, first;
    } firsts[] = {{29.97, true, 1, 0, 2}, {29.97, true, 10, 0, 0}, {29.97, true, 1, 1, 0},
                  {59.94, true, 9, 0, 4}, {59.94, true, 20, 0, 0},  {29.97, false, 1, 0, 0}};
    for (const auto& row : firsts)
        EXPECT_EQ(TimecodeViewController::firstFrameNumber(row.minutes, row.seconds, row.fps, row.drop), row.first)
            << row.fps << " " << row.minutes << ":" << row.seconds;

    // The stepper in the frames field of 00:01:00 at 29.97 drop frame.
    TimecodeViewController tc;
    tc.useTimecodeStringCreateTimecodeStringFrameRateDropFrame(QStringLiteral("00:01:00;00"), QString(), 29.97, true);
    tc.focusOnTextField(Field::Frames);
    EXPECT_EQ(tc.stepperMinValue(), 2);
    EXPECT_EQ(tc.stepperMaxValue(), 29);
    tc.timecodeStepperAction(0);
    EXPECT_EQ(tc.text(Field::Frames), QStringLiteral("02"));
    tc.timecodeStepperAction(30);
    EXPECT_EQ(tc.text(Field::Frames), QStringLiteral("29"));
    // A dropped frame number typed in is moved on when the edit ends.
    tc.controlTextDidChange(Field::Frames, QStringLiteral("01"));
    tc.controlTextDidEndEditing(Field::Frames);
    EXPECT_EQ(tc.composedTimecode(), QStringLiteral("00:01:00;02"));
}

TEST_F(MainViewPopoversTest, TypingInTheTimecodeFields)
{
    TimecodeViewController tc;
    tc.useTimecodeStringCreateTimecodeStringFrameRateDropFrame(QStringLiteral("00:00:00:00"), QString(), 25, false);
    EXPECT_EQ(tc.currentTextField(), Field::Hours);

    tc.focusOnTextField(Field::Frames);
    tc.controlTextDidChange(Field::Frames, QStringLiteral("25"));
    EXPECT_EQ(tc.text(Field::Frames), QStringLiteral("24"));
    advance(0.1);
    EXPECT_EQ(tc.currentTextField(), Field::Hours) << "frames wrap to hours";

    tc.focusOnTextField(Field::Minutes);
    tc.controlTextDidChange(Field::Minutes, QStringLiteral("4"));
    advance(0.1);
    EXPECT_EQ(tc.currentTextField(), Field::Minutes) << "one digit stays";
    tc.controlTextDidChange(Field::Minutes, QStringLiteral("45"));
    advance(0.1);
    EXPECT_EQ(tc.currentTextField(), Field::Seconds);

    tc.focusOnTextField(Field::Minutes);
    tc.controlTextDidChange(Field::Minutes, QStringLiteral("7"));
    tc.controlTextDidChange(Field::Minutes, QStringLiteral("73"));
    EXPECT_EQ(tc.text(Field::Minutes), QStringLiteral("59"));
    tc.controlTextDidChange(Field::Hours, QStringLiteral("123"));
    EXPECT_EQ(tc.text(Field::Hours), QStringLiteral("23")) << "the last two digits, then the limit";
    advance(0.1);

    tc.focusOnTextField(Field::Seconds);
    EXPECT_FALSE(tc.textViewShouldChangeTextInRangeReplacementString(Field::Seconds, QStringLiteral(".")));
    EXPECT_EQ(tc.currentTextField(), Field::Frames) << "a separator moves on without being typed";
    EXPECT_FALSE(tc.textViewShouldChangeTextInRangeReplacementString(Field::Frames, QStringLiteral("x")));
    EXPECT_TRUE(tc.textViewShouldChangeTextInRangeReplacementString(Field::Frames, QStringLiteral("7")));
    EXPECT_TRUE(tc.textViewShouldChangeTextInRangeReplacementString(Field::Frames, QString()));

    tc.clearTimecodeBtnAction();
    EXPECT_EQ(fieldTexts(tc), (QStringList{QString(), QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00")}));
}

TEST_F(MainViewPopoversTest, TimecodePopoverOffersCreationTimesAndWritesTheStart)
{
    // One video clip starting at 0, its file made at 14:03:27.
    sql(QStringLiteral("UPDATE clips SET startTC = 0, endTC = 30, createTime = 50607 WHERE pk = 1"));
    view().reloadData();
    selectClips({1});
    view().runCommand(QStringLiteral("clipsTimecodeBtnAction"));
    TimecodeViewController* tc = view().timeViewController();
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->composedTimecode(), QStringLiteral("00:00:00:00"));
    EXPECT_TRUE(tc->isCreateTimecodeBtnShown());
    EXPECT_EQ(tc->createTimecodeBtnTitle(), NSLocalizedString(QStringLiteral("UseCreationTime")));
    EXPECT_EQ(tc->preferredContentSize(), QSize(180, 165));
    tc->createTimecodeBtnAction();
    EXPECT_EQ(tc->composedTimecode(), QStringLiteral("14:03:27:00"));
    tc->saveBtnAction();
    EXPECT_EQ(clipValue("startTC", 1).toDouble(), 50607);
    EXPECT_EQ(clipValue("endTC", 1).toDouble(), 50637);
    EXPECT_EQ(view().timeViewController(), nullptr) << "Save closes the popover";
    EXPECT_EQ(view().arrayOfSelectedClipIDs(), QVariantList{1});

    // Several clips all starting at 0: each takes its own creation time at once.
    sql(QStringLiteral("UPDATE clips SET startTC = 0, createTime = 50607 WHERE pk = 1"));
    sql(QStringLiteral("UPDATE clips SET startTC = 0, createTime = 40000 WHERE pk = 3"));
    view().reloadData();
    selectClips({1, 3});
    view().runCommand(QStringLiteral("clipsTimecodeBtnAction"));
    tc = view().timeViewController();
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->createTimecodeBtnTitle(), NSLocalizedString(QStringLiteral("UseCreationTimes")));
    tc->createTimecodeBtnAction();
    EXPECT_EQ(view().timeViewController(), nullptr);
    EXPECT_EQ(clipValue("startTC", 1).toDouble(), 50607);
    EXPECT_EQ(clipValue("startTC", 3).toDouble(), 40000);
    EXPECT_EQ(clipValue("endTC", 3).toDouble(), 40060);

    // A clip with a start: no creation button, the smaller popover; the
    // button again closes it.
    selectClips({1});
    view().runCommand(QStringLiteral("clipsTimecodeBtnAction"));
    tc = view().timeViewController();
    ASSERT_NE(tc, nullptr);
    EXPECT_FALSE(tc->isCreateTimecodeBtnShown());
    EXPECT_EQ(tc->preferredContentSize(), QSize(180, 125));
    view().runCommand(QStringLiteral("clipsTimecodeBtnAction"));
    EXPECT_EQ(view().timeViewController(), nullptr);
}

TEST_F(MainViewPopoversTest, TimecodePopoverAtDropFrameClearAndCancel)
{
    sql(QStringLiteral("UPDATE clips SET fps = 29.97, dropFrame = 1 WHERE pk = 1"));
    view().reloadData();
    selectClips({1});
    view().runCommand(QStringLiteral("clipsTimecodeBtnAction"));
    TimecodeViewController* tc = view().timeViewController();
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->colonLabel3Text(), QStringLiteral(";"));
    tc->updateTextFieldsWithTimecodeStr(QStringLiteral("10:00:00;02"));
    tc->saveBtnAction();
    EXPECT_NEAR(clipValue("startTC", 1).toDouble(), (1078920 + 2) * 1001.0 / 30000, 1e-6);

    // Shown again as it was typed.
    view().runCommand(QStringLiteral("clipsTimecodeBtnAction"));
    tc = view().timeViewController();
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->composedTimecode(), QStringLiteral("10:00:00;02"));
    tc->clearTimecodeBtnAction();
    tc->saveBtnAction();
    EXPECT_EQ(clipValue("startTC", 1).toDouble(), 0);
    EXPECT_EQ(clipValue("endTC", 1).toDouble(), 30);

    view().runCommand(QStringLiteral("clipsTimecodeBtnAction"));
    view().timeViewController()->cancelBtnAction();
    EXPECT_EQ(view().timeViewController(), nullptr);
    EXPECT_TRUE(view().arrayOfSelectedClipIDs().isEmpty());
    EXPECT_FALSE(outlets().clipsDateBtn->isEnabled());
    EXPECT_FALSE(outlets().clipsTimecodeBtn->isEnabled());
    EXPECT_EQ(clipValue("startTC", 1).toDouble(), 0);
}

TEST_F(MainViewPopoversTest, DatePopoverOffersTheFileDayAndTheChosenDay)
{
    // The clip's file was made on the 13th; it is matched on the 14th, the day chosen.
    sql(QStringLiteral("UPDATE clips SET createDate = %1 WHERE pk = 1").arg(n(morning(13))));
    view().reloadData();
    ASSERT_EQ(view().currentDateTitle(), app().stringFromDateDouble(morning(14)));
    selectClips({1});
    view().runCommand(QStringLiteral("clipsDateBtnAction"));
    DateViewController* dv = view().dateViewController();
    ASSERT_NE(dv, nullptr);
    EXPECT_EQ(dv->textualDate(), midnight(14));
    EXPECT_EQ(dv->graphicalDate(), midnight(14));
    EXPECT_EQ(dv->fileDate(), midnight(13));
    EXPECT_EQ(dv->defaultDate(), midnight(14));
    EXPECT_FALSE(dv->isButtonHidden(Button::FileDate));
    EXPECT_TRUE(dv->isButtonHidden(Button::ShotDate));
    EXPECT_FALSE(dv->isButtonHidden(Button::DefaultDate));
    EXPECT_EQ(dv->buttonTitle(Button::FileDate), NSLocalizedString(QStringLiteral("MediaFileDate")));
    EXPECT_EQ(dv->buttonTitle(Button::DefaultDate), view().currentDateTitle());
    EXPECT_EQ(dv->buttonFrame(Button::FileDate), QRect(25, 52, 156, 32));
    EXPECT_EQ(dv->buttonFrame(Button::DefaultDate), QRect(25, 52, 156, 32));
    EXPECT_EQ(dv->preferredContentSize(), QSize(210, 264));

    // The file's day: written at once, the popover closed, the selection kept.
    dv->fileDateBtnAction();
    EXPECT_EQ(clipValue("matchDate", 1).toDouble(), morning(13));
    EXPECT_EQ(view().dateViewController(), nullptr);
    EXPECT_EQ(view().arrayOfSelectedClipIDs(), QVariantList{1});
}

TEST_F(MainViewPopoversTest, DatePopoverPickersCalendarTextAndCancel)
{
    // A second day of takes gives the day popup its all-days entry.
    sql(QStringLiteral("INSERT INTO shots (pk, project_id, cam, pictureFilename, fps, dateCreated, dateOut, "
                       "timecodeIn, mastershot_id) VALUES (10, 1, 'A', 'LATE', '25', %1, %1, '10:00:00:00', 0)")
            .arg(n(morning(20) + 36000)));
    sql(QStringLiteral("UPDATE clips SET matchDate = %1 WHERE pk = 3").arg(n(morning(20))));
    view().rebuildChoicesAndReloadData();
    choose(outlets().dateChoiceBtn, 0);
    ASSERT_EQ(view().currentDateTitle(), NSLocalizedString(QStringLiteral("AllDates")));

    // Clips on different days under all days: today, no quick buttons.
    selectClips({1, 3});
    const QDateTime before = QDateTime::currentDateTime();
    view().runCommand(QStringLiteral("clipsDateBtnAction"));
    DateViewController* dv = view().dateViewController();
    ASSERT_NE(dv, nullptr);
    EXPECT_GE(dv->textualDate(), before.addSecs(-1));
    EXPECT_LE(dv->textualDate(), QDateTime::currentDateTime());
    for (Button button : {Button::FileDate, Button::ShotDate, Button::DefaultDate})
        EXPECT_TRUE(dv->isButtonHidden(button));

    // A typed date waits for Save.
    dv->dateValueChanged(DateViewController::Picker::Textual, midnight(17));
    EXPECT_EQ(dv->graphicalDate(), midnight(17));
    advance(1);
    EXPECT_EQ(clipValue("matchDate", 1).toDouble(), morning(14));
    dv->doneBtnAction();
    EXPECT_EQ(clipValue("matchDate", 1).toDouble(), morning(17));
    EXPECT_EQ(clipValue("matchDate", 3).toDouble(), morning(17));
    EXPECT_EQ(view().dateViewController(), nullptr);

    // A day clicked in the calendar applies a moment later, closing the popover.
    view().runCommand(QStringLiteral("clipsDateBtnAction"));
    dv = view().dateViewController();
    ASSERT_NE(dv, nullptr);
    EXPECT_EQ(dv->textualDate(), midnight(17)) << "their common day";
    dv->dateValueChanged(DateViewController::Picker::Graphical, midnight(18));
    EXPECT_EQ(clipValue("matchDate", 1).toDouble(), morning(17));
    advance(DateViewController::kCalendarReportDelay);
    EXPECT_EQ(clipValue("matchDate", 1).toDouble(), morning(18));
    EXPECT_EQ(view().dateViewController(), nullptr);

    // Cancel writes nothing and leaves no clip selected.
    view().runCommand(QStringLiteral("clipsDateBtnAction"));
    view().dateViewController()->cancelBtnAction();
    EXPECT_EQ(view().dateViewController(), nullptr);
    EXPECT_TRUE(view().arrayOfSelectedClipIDs().isEmpty());
    EXPECT_FALSE(outlets().clipsDateBtn->isEnabled());
    EXPECT_FALSE(outlets().clipsTimecodeBtn->isEnabled());
    EXPECT_EQ(clipValue("matchDate", 1).toDouble(), morning(18));
}

TEST_F(MainViewPopoversTest, UndatedClipsAreOfferedTheLogDayOrThePopover)
{
    sql(QStringLiteral("UPDATE clips SET matchDate = 0, createDate = 0 WHERE pk = 1"));
    view().reloadData();
    const QString day = view().currentDateTitle();
    const auto dateCellOfClip1 = [this] {
        const QList<int> rows = view().clipsTableIndexSetForClipIDsInArray({1});
        return rows.isEmpty() ? QString() : clips().cellText(rows.first(), MainListColumns::ClipDate);
    };
    EXPECT_EQ(dateCellOfClip1(), QStringLiteral("-"));

    view().offerDatesForUndatedClipIDs({1, 99});
    ASSERT_NE(harness.alerts().current(), nullptr);
    const AlertContent& alert = harness.alerts().current()->content;
    EXPECT_EQ(alert.title, NSLocalizedString(QStringLiteral("ClipDatesNotFoundTitle")));
    EXPECT_EQ(alert.message, NSLocalizedString(QStringLiteral("ClipDateNotFoundMsgOne")));
    const QString useDay = NSLocalizedString(QStringLiteral("UseLogDate")).arg(day);
    EXPECT_TRUE(alert.buttonTitles.contains(useDay));
    EXPECT_TRUE(alert.buttonTitles.contains(NSLocalizedString(QStringLiteral("ChooseDate"))));
    EXPECT_EQ(view().undatedClipIDsArray(), QVariantList{1});
    ASSERT_TRUE(harness.alerts().press(useDay));
    advance(1);
    EXPECT_EQ(clipValue("matchDate", 1).toDouble(), morning(14));
    EXPECT_EQ(dateCellOfClip1(), day);
    EXPECT_TRUE(view().arrayOfSelectedClipIDs().isEmpty());

    view().offerDatesForUndatedClipIDs({1});
    ASSERT_TRUE(harness.alerts().press(NSLocalizedString(QStringLiteral("ChooseDate"))));
    advance(1);
    ASSERT_NE(view().dateViewController(), nullptr);
    EXPECT_EQ(view().arrayOfSelectedClipIDs(), QVariantList{1});
    view().dateViewController()->close();

    // Clips no longer listed: no alert.
    const int alerts = harness.alerts().count();
    view().offerDatesForUndatedClipIDs({99});
    EXPECT_EQ(harness.alerts().count(), alerts);
}

// The appearance changed while a popover is open: the popover's own colours
// (the timecode box, the date pickers) follow at once.
TEST_F(MainViewPopoversTest, OpenPopoversTakeANewAppearanceAtOnce)
{
    // The mean lightness of what a widget shows, 0 (black) to 255.
    const auto lightness = [](QWidget* widget) {
        const QImage image = widget->grab().toImage();
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                sum += QColor(image.pixel(x, y)).lightness();
        }
        return image.isNull() ? -1 : int(sum / (qint64(image.width()) * image.height()));
    };
    struct Row {
        const char* name;
        const char* command;
        const char* child;
    };
    const Row rows[] = {{"timecode", "clipsTimecodeBtnAction", "timecodeBox"},
                        {"date", "clipsDateBtnAction", "textutalDatePicker"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        app().useDarkMode(false);
        selectClips({1});
        view().runCommand(QLatin1String(row.command));
        Popover* popover = view().timeViewController() ? view().timeViewController()->popover()
                                                       : view().dateViewController()->popover();
        ASSERT_NE(popover, nullptr);
        QWidget* shown = popover->findChild<QWidget*>(QLatin1String(row.child));
        ASSERT_NE(shown, nullptr);
        EXPECT_GT(lightness(shown), 170) << "light";
        app().useDarkMode(true);
        EXPECT_LT(lightness(shown), 85) << "dark while open";
        app().useDarkMode(false);
        EXPECT_GT(lightness(shown), 170) << "light again";
        popover->close();
    }
}

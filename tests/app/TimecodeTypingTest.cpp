// Typing a start timecode as an editor does: digits over the whole
// selected timecode fill it from the right, a field beyond its limit is
// marked and refused, and typed one field at a time the digits land in
// their fields however fast they come.

#include "MainViewTestSupport.h"

#include "Popover.h"
#include "RecordingDelegate.h"
#include "TimecodeView.h"
#include "TimecodeViewController.h"
#include "VellNSTextField.h"

#include <QApplication>
#include <QTest>

using Field = TimecodeViewController::Field;

class TimecodeTypingTest : public MainViewOnSmallStoreTest
{
protected:
    static QString marks(const TimecodeViewController& tc)
    {
        QString marked;
        const std::pair<Field, char> letters[] = {
            {Field::Hours, 'H'}, {Field::Minutes, 'M'}, {Field::Seconds, 'S'}, {Field::Frames, 'F'}};
        for (const auto& [field, letter] : letters) {
            if (tc.isFieldMarked(field))
                marked += QLatin1Char(letter);
        }
        return marked;
    }
};

TEST_F(TimecodeTypingTest, DigitsOverTheWholeTimecodeFillItFromTheRightAndOutOfRangeFieldsAreRefused)
{
    struct Row {
        const char* name;
        double fps;
        bool drop;
        const char* typed;
        const char* shown;
        const char* marked; // fields beyond their limit: H, M, S, F
        const char* saved;  // the timecode sent; empty when Save refuses
    };
    const Row rows[] = {
        {"eight digits", 25, false, "08363000", "08:36:30:00", "", "08:36:30:00"},
        {"fewer fill from the right", 25, false, "1000", "00:00:10:00", "", "00:00:10:00"},
        {"a ninth digit is ignored", 25, false, "083630001", "08:36:30:00", "", "08:36:30:00"},
        {"separators are passed over", 25, false, "08:36:30.00", "08:36:30:00", "", "08:36:30:00"},
        {"the last frame at 25", 25, false, "24", "00:00:00:24", "", "00:00:00:24"},
        {"a frame beyond it", 25, false, "25", "00:00:00:25", "F", ""},
        {"seconds beyond 59", 25, false, "7500", "00:00:75:00", "S", ""},
        {"hours beyond 23", 25, false, "24000000", "24:00:00:00", "H", ""},
        {"drop frame", 29.97, true, "10000002", "10:00:00;02", "", "10:00:00;02"},
        {"the last frame at 29.97", 29.97, true, "29", "00:00:00;29", "", "00:00:00;29"},
        {"frame 30 at 29.97", 29.97, true, "30", "00:00:00;30", "F", ""},
        {"a dropped frame number moves on", 29.97, true, "00010000", "00:01:00;00", "", "00:01:00;02"},
        {"minutes beyond 59 at 29.97", 29.97, true, "600000", "00:60:00;00", "M", ""},
        {"the last frame at 23.976", 23.976, false, "23", "00:00:00:23", "", "00:00:00:23"},
        {"frame 24 at 23.976", 23.976, false, "24", "00:00:00:24", "F", ""},
        {"every field at once at 23.976", 23.976, false, "99999999", "99:99:99:99", "HMSF", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingDelegate delegate;
        TimecodeViewController tc;
        tc.setActionsDelegate(&delegate);
        tc.useTimecodeStringCreateTimecodeStringFrameRateDropFrame(QStringLiteral("11:22:33:11"), QString(), row.fps,
                                                                   row.drop);
        tc.focusOnTextField(Field::Seconds);
        tc.selectWholeTimecode();
        ASSERT_TRUE(tc.isWholeTimecodeSelected());
        for (const QChar c : QString::fromLatin1(row.typed))
            EXPECT_TRUE(tc.typeBeforeTheFieldTakesIt(Field::Seconds, QString(c)));
        EXPECT_EQ(tc.composedTimecode(), QLatin1String(row.shown));
        EXPECT_EQ(marks(tc), QLatin1String(row.marked));
        tc.saveBtnAction();
        if (*row.saved == '\0') {
            EXPECT_TRUE(delegate.actions.isEmpty()) << "nothing is saved";
            EXPECT_EQ(marks(tc), QLatin1String(row.marked)) << "the field stays marked";
        } else {
            ASSERT_EQ(delegate.actions, QStringList{QStringLiteral("clipsTimecodeChanged")});
            EXPECT_EQ(delegate.objects.first().toMap().value(QStringLiteral("startTC")).toString(),
                      QLatin1String(row.saved));
        }
    }

    // Backspace takes the last digit back; a click or Tab ends the whole
    // selection, and the fields keep what was typed.
    TimecodeViewController tc;
    tc.useTimecodeStringCreateTimecodeStringFrameRateDropFrame(QStringLiteral("11:22:33:11"), QString(), 25, false);
    tc.selectWholeTimecode();
    tc.typeBeforeTheFieldTakesIt(Field::Hours, QStringLiteral("1000"));
    tc.deleteBackwardInWholeTimecode();
    EXPECT_EQ(tc.composedTimecode(), QStringLiteral("00:00:01:00"));
    tc.endWholeTimecodeEntry();
    EXPECT_FALSE(tc.isWholeTimecodeSelected());
    EXPECT_EQ(tc.composedTimecode(), QStringLiteral("00:00:01:00"));
}

// The keys themselves, in the popover opened over the running main view:
// Select All then digits, or digits field by field, typed at any pace, and
// Return saves.
TEST_F(TimecodeTypingTest, TypedKeysLandWhereTheEditorMeansThemAtAnyPace)
{
    struct Row {
        const char* name;
        bool selectAll;
        const char* keys;
        double secondsBetweenKeys;
        double start;
    };
    const Row rows[] = {
        {"select all, eight digits", true, "08363000", 0.0, 8 * 3600 + 36 * 60 + 30},
        {"select all, four digits", true, "1000", 0.05, 10},
        {"field by field at once", false, "08363000", 0.0, 8 * 3600 + 36 * 60 + 30},
        {"field by field, briskly", false, "08363000", 0.08, 8 * 3600 + 36 * 60 + 30},
        {"field by field, slowly", false, "08363000", 0.3, 8 * 3600 + 36 * 60 + 30},
        {"with separators, slowly", false, "08.36:30;00", 0.15, 8 * 3600 + 36 * 60 + 30},
        {"with separators, at once", false, "8.36.30.12", 0.0, 8 * 3600 + 36 * 60 + 30 + 12 / 25.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        selectClips({1});
        view().runCommand(QStringLiteral("clipsTimecodeBtnAction"));
        TimecodeViewController* tc = view().timeViewController();
        ASSERT_NE(tc, nullptr);
        QApplication::processEvents();
        auto* shown = qobject_cast<TimecodeView*>(tc->popover()->contentView());
        ASSERT_NE(shown, nullptr);
        const auto focused = [shown]() -> QWidget* {
            for (Field field : {Field::Hours, Field::Minutes, Field::Seconds, Field::Frames}) {
                if (shown->textField(field)->hasFocus())
                    return shown->textField(field);
            }
            return shown->textField(Field::Hours);
        };
        if (row.selectAll)
            QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        for (const char key : std::string(row.keys)) {
            QTest::keyClick(focused(), key);
            harness.clock().advance(row.secondsBetweenKeys);
        }
        QTest::keyClick(focused(), Qt::Key_Return);
        EXPECT_EQ(view().timeViewController(), nullptr) << "Return saves and closes";
        EXPECT_NEAR(clipValue("startTC", 1).toDouble(), row.start, 1e-6);
        if (view().timeViewController())
            view().timeViewController()->close();
    }
}

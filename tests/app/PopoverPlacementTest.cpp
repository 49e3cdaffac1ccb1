// Where the popovers open: beside what opened them, inside the window, and
// clear of the clips they edit and the lists' counters; first as the pure
// rule, then over the running main view.

#include "MainViewTestSupport.h"

#include "DateViewController.h"
#include "Popover.h"
#include "PopoverPlacement.h"
#include "TimecodeViewController.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

using PopoverPlacement::Obstacles;

TEST(PopoverPlacementTest, BesideTheAnchorInsideTheWindowClearOfWhatItMustNotCover)
{
    const QRect window(0, 0, 1000, 700);
    const QSize size(200, 160);
    const QRect button(300, 400, 100, 24);
    struct Row {
        const char* name;
        QRect anchor;
        PopoverEdge edge;
        Obstacles obstacles;
        QRect window;
        QPoint origin;
    };
    const Row rows[] = {
        {"on the side asked for, centred", button, PopoverEdge::MinX, {}, window, {96, 332}},
        {"the other side when the window ends", QRect(100, 400, 100, 24), PopoverEdge::MinX, {}, window, {204, 332}},
        {"slid along the side, clear of the edited row below", button, PopoverEdge::MinX,
         {{QRect(0, 440, 1000, 20)}, {}}, window, {96, 280}},
        {"below when both sides are taken", button, PopoverEdge::MinX,
         {{QRect(0, 200, 295, 221), QRect(405, 200, 595, 221)}, {}}, window, {250, 428}},
        {"what had better stay clear gives way first", button, PopoverEdge::MinX, {{}, {window}}, window, {96, 332}},
        {"what had better stay clear, kept clear when it can be", button, PopoverEdge::MinX,
         {{}, {QRect(0, 300, 299, 100)}}, window, {96, 400}},
        {"a row's cell: below the row", QRect(60, 440, 200, 20), PopoverEdge::MaxY,
         {{QRect(0, 440, 1000, 20)}, {}}, window, {60, 464}},
        {"a row's cell near the window's foot: above the row", QRect(60, 640, 200, 20), PopoverEdge::MaxY,
         {{QRect(0, 640, 1000, 20)}, {}}, window, {60, 476}},
        {"a window too small: its corner", QRect(50, 40, 40, 20), PopoverEdge::MinX, {}, QRect(0, 0, 150, 100),
         {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QPoint at = PopoverPlacement::origin(row.anchor, size, row.window, row.obstacles, row.edge);
        EXPECT_EQ(at, row.origin);
        const QRect placed(at, size);
        if (row.window == window) {
            EXPECT_TRUE(window.contains(placed));
            EXPECT_FALSE(placed.intersects(row.anchor)) << "covers its anchor";
        }
    }
}

class PopoverPlacementInWindowTest : public MainViewOnSmallStoreTest
{
protected:
    void SetUp() override
    {
        MainViewOnSmallStoreTest::SetUp();
        app().window()->resize(1100, 720);
        app().window()->show();
        QApplication::processEvents();
    }
    static QRect global(const QWidget* widget, QRect rect)
    {
        return QRect(widget->mapToGlobal(rect.topLeft()), rect.size());
    }
    // The popover lies inside the window and covers neither the edited
    // clip's row nor any counter's text.
    void expectWellPlaced(const Popover* popover, qint64 clip)
    {
        ASSERT_NE(popover, nullptr);
        const QRect placed = popover->geometry();
        const QWidget* window = app().window();
        EXPECT_TRUE(global(window, window->rect()).contains(placed));
        QTableView* table = outlets().clipsTableView;
        const int row = view().clipsTableIndexSetForClipIDsInArray({clip}).value(0, -1);
        ASSERT_GE(row, 0);
        QRect rowRect = table->visualRect(clips().index(row, 0));
        rowRect.setLeft(0);
        rowRect.setRight(table->viewport()->width() - 1);
        EXPECT_FALSE(placed.intersects(global(table->viewport(), rowRect))) << "covers the edited clip";
        for (const QLabel* counter : {outlets().logRowsCountLabel, outlets().logMatchCountLabel,
                                      outlets().clipRowsCountLabel, outlets().clipMatchCountLabel}) {
            const int width = std::min(counter->sizeHint().width(), counter->width());
            const int left = counter->alignment() & Qt::AlignRight ? counter->width() - width : 0;
            EXPECT_FALSE(placed.intersects(global(counter, QRect(left, 0, width, counter->height()))))
                << "covers " << counter->objectName().toStdString();
        }
    }
};

TEST_F(PopoverPlacementInWindowTest, PopoversOpenBesideTheirOpenerClearOfTheClipAndTheCounters)
{
    selectClips({1});
    view().runCommand(QStringLiteral("clipsTimecodeBtnAction"));
    ASSERT_NE(view().timeViewController(), nullptr);
    const Popover* timecode = view().timeViewController()->popover();
    expectWellPlaced(timecode, 1);
    const QRect button = global(outlets().clipsTimecodeBtn, outlets().clipsTimecodeBtn->rect());
    EXPECT_TRUE(timecode->geometry().adjusted(-8, -8, 8, 8).intersects(button)) << "beside its button";
    view().timeViewController()->close();

    view().runCommand(QStringLiteral("clipsDateBtnAction"));
    ASSERT_NE(view().dateViewController(), nullptr);
    expectWellPlaced(view().dateViewController()->popover(), 1);
    view().dateViewController()->close();

    // A double click on the clip: next to its row.
    QTableView* table = outlets().clipsTableView;
    const QModelIndex cell = clips().index(view().clipsTableIndexSetForClipIDsInArray({1}).value(0), 1);
    view().doubleClickForClipRow(cell);
    ASSERT_NE(view().dateViewController(), nullptr);
    const Popover* date = view().dateViewController()->popover();
    expectWellPlaced(date, 1);
    const QRect cellRect = global(table->viewport(), table->visualRect(cell));
    const QRect placed = date->geometry();
    EXPECT_TRUE(placed.top() - cellRect.bottom() <= PopoverPlacement::kGap + 1
                || cellRect.top() - placed.bottom() <= PopoverPlacement::kGap + 1)
        << "right above or below the row";
    view().dateViewController()->close();
}

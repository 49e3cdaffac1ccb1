// The main view's two lists in the running application: rows, cells,
// colours and sort orders over a small store, the filters and the matching
// controls, the reloads that rebuild the matches and the re-sorts that do
// not, and which menu commands are enabled.

#include "MainViewTestSupport.h"

#include "ClipKindIcons.h"
#include "LocalizedStrings.h"
#include "VellNSTextField.h"
#include "VellStepper.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

QString localized(const char* key)
{
    return NSLocalizedString(QString::fromLatin1(key));
}

void clickHeader(QTableView* table, int column)
{
    QHeaderView* header = table->horizontalHeader();
    const QPoint point(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
}

class MainViewListsTest : public MainViewOnSmallStoreTest
{
protected:
    QString d14() { return app().stringFromDateDouble(morning14()); }
    QString d15() { return app().stringFromDateDouble(morning14() + 86400); }
};

TEST_F(MainViewListsTest, RowsTextsAndColoursOfBothLists)
{
    EXPECT_EQ(popupTitles(outlets().projectChoiceBtn), (QStringList{QStringLiteral("Harbour"), QStringLiteral("Zephyr")}));
    EXPECT_EQ(view().currentProjectTitle(), QStringLiteral("Harbour"));
    // One day only: no every-day entry.
    EXPECT_EQ(popupTitles(outlets().dateChoiceBtn), QStringList{d14()});
    EXPECT_TRUE(outlets().dateChoiceBtn->isEnabled());

    const QString day = d14();
    EXPECT_EQ(logOrder(), (QStringList{QStringLiteral("n2"), QStringLiteral("s1"), QStringLiteral("n1"),
                                       QStringLiteral("n5"), QStringLiteral("s2"), QStringLiteral("n6"),
                                       QStringLiteral("n3"), QStringLiteral("s3")}));
    const QStringList expectedLogs = {
        QStringLiteral(" | Location | Pier 4 | %1 | 09:59:50:00 | 10:05:00:00 | 25 | 2").arg(day),
        QStringLiteral(" | Shot | A012C001 | %1 | 10:00:00:00 | 10:00:30:00 | 25 | 1").arg(day),
        QStringLiteral(" | Note | Boom in shot | %1 | 10:00:10:00 | - | 25 | +").arg(day),
        QStringLiteral(" | Keywords | neon | %1 | 10:00:20:00 | - | 25 | +").arg(day),
        QStringLiteral(" | Shot | a012c002 | %1 | 10:02:00;00 | 10:02:45;00 | 29DF | 0").arg(day),
        QStringLiteral(" | Mixer Note | fader | %1 | 10:02:20;00 | - | 29DF | -").arg(day),
        QStringLiteral(" | Fav/Reject | - | %1 | 11:00:00;00 | - | 29DF | 0").arg(day),
        QStringLiteral(" | Shot | B001C003 | %1 - %2 | 23:59:00:00 | 00:01:00:00 | 30 | 0").arg(day, d15()),
    };
    const QStringList gotLogs = texts(logs());
    ASSERT_EQ(gotLogs.size(), expectedLogs.size());
    for (int row = 0; row < expectedLogs.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(gotLogs.at(row), expectedLogs.at(row));
    }
    // Swatches: red for "FF0000" and "F00"; none for white, "FFFF" or no colour.
    const QList<QVariant> swatches = {QVariant(), QVariant(), QColor(Qt::red), QColor(Qt::red),
                                      QVariant(), QVariant(), QVariant(), QVariant()};
    for (int row = 0; row < swatches.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(logs().index(row, 0).data(MainListModel::SwatchColorRole), swatches.at(row));
        EXPECT_EQ(logs().index(row, 0).data(Qt::DecorationRole).isValid(), swatches.at(row).isValid());
    }

    EXPECT_EQ(clipOrder(), (QStringList{QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")}));
    EXPECT_EQ(texts(clips()),
              (QStringList{QStringLiteral(" | A012C001.mov | %1 | 10:00:00:00 | 10:00:30:00 | 25 | 2").arg(day),
                           QStringLiteral(" | Sound01.wav | %1 | 10:02:00:00 | 10:02:20:00 | 25 | 1").arg(day),
                           QStringLiteral(" | MC 14 | %1 | 10:10:00:00 | 10:11:00:00 | 25 | 0").arg(day)}));
    EXPECT_EQ(clips().index(0, 0).data(MainListModel::IconNameRole), QStringLiteral("filmclip_icon"));
    EXPECT_EQ(clips().index(1, 0).data(MainListModel::IconNameRole), QStringLiteral("audioclip_icon"));
    EXPECT_EQ(clips().index(2, 0).data(MainListModel::IconNameRole), QStringLiteral("multicam_icon"));
    EXPECT_EQ(clips().index(0, 1).data(Qt::ToolTipRole), QStringLiteral("A012C001"));

    EXPECT_EQ(outlets().logRowsCountLabel->text(), QStringLiteral("ITEMS: 8"));
    EXPECT_EQ(outlets().clipRowsCountLabel->text(), QStringLiteral("CLIPS: 3"));
    EXPECT_EQ(outlets().logMatchCountLabel->text(), localized("MatchedClips").toUpper() + QStringLiteral(": 2"));
    EXPECT_EQ(outlets().clipMatchCountLabel->text(),
              QStringLiteral("%1: 1   %2: 1").arg(localized("MatchedShots"), localized("Notes")).toUpper());
    EXPECT_EQ(outlets().clipsProjectLabel->text(), QStringLiteral("Day 1.fcpxml"));
    EXPECT_TRUE(outlets().noLogsDataLabel->isHidden());
    EXPECT_TRUE(outlets().noClipsDataLabel->isHidden());
    // The delegate holds the rows the matching reads.
    EXPECT_EQ(app().clipIDsArray(), (QVariantList{1, 2, 3}));
    EXPECT_EQ(app().logIDsArray().size(), 8);
}

TEST_F(MainViewListsTest, HeaderClicksSortBothListsAndKeepTheMatches)
{
    QTableView* logTable = outlets().logsTableView;
    clickHeader(logTable, 0);
    // Hue, ascending header: takes first by date descending, notes by colour descending.
    EXPECT_EQ(logOrder(), (QStringList{QStringLiteral("s3"), QStringLiteral("s2"), QStringLiteral("s1"),
                                       QStringLiteral("n2"), QStringLiteral("n6"), QStringLiteral("n1"),
                                       QStringLiteral("n5"), QStringLiteral("n3")}));
    clickHeader(logTable, 0);
    EXPECT_EQ(logOrder(), (QStringList{QStringLiteral("n3"), QStringLiteral("n5"), QStringLiteral("n1"),
                                       QStringLiteral("n6"), QStringLiteral("n2"), QStringLiteral("s1"),
                                       QStringLiteral("s2"), QStringLiteral("s3")}));
    EXPECT_EQ(prefs().stringForKey(QStringLiteral("logsSortKey")), QStringLiteral("colorName"));
    EXPECT_FALSE(prefs().booleanForKey(QStringLiteral("logsSortAscending")));
    EXPECT_EQ(logTable->horizontalHeader()->sortIndicatorSection(), 0);
    EXPECT_EQ(logTable->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    QTableView* clipTable = outlets().clipsTableView;
    const struct {
        const char* name;
        int column;
        QStringList expected;
    } clicks[] = {
        {"kind ascending: picture before sound, multicam last", 0,
         {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")}},
        {"kind descending", 0, {QStringLiteral("c3"), QStringLiteral("c2"), QStringLiteral("c1")}},
        {"file name", 1, {QStringLiteral("c1"), QStringLiteral("c3"), QStringLiteral("c2")}},
        {"match count ascending", 6, {QStringLiteral("c3"), QStringLiteral("c2"), QStringLiteral("c1")}},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.name);
        clickHeader(clipTable, click.column);
        EXPECT_EQ(clipOrder(), click.expected);
    }

    // A re-sort shows the stored matches as they are; a filter change rebuilds them.
    sql(QStringLiteral("DELETE FROM clip_log_matches"));
    clickHeader(clipTable, 1);
    EXPECT_EQ(clips().cellText(0, 6), QStringLiteral("0"));
    choose(outlets().clipsFilterChoiceBtn, 2);
    EXPECT_EQ(clips().cellText(clipOrder().indexOf(QStringLiteral("c1")), 6), QStringLiteral("2"));
}

TEST_F(MainViewListsTest, FiltersNarrowTheListsAndTheMatches)
{
    choose(outlets().shotsNotesChoiceBtn, 0);
    EXPECT_EQ(logOrder(), (QStringList{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")}));
    EXPECT_EQ(outlets().logRowsCountLabel->text(), localized("Shots").toUpper() + QStringLiteral(": 3"));
    EXPECT_EQ(outlets().clipMatchCountLabel->text(), localized("MatchedShots").toUpper() + QStringLiteral(": 1"));
    EXPECT_FALSE(outlets().shotClipMatchToleranceField->isHidden());

    // Notes only: timed notes match without the tolerance and end options.
    choose(outlets().shotsNotesChoiceBtn, 1);
    EXPECT_EQ(logOrder(), (QStringList{QStringLiteral("n2"), QStringLiteral("n1"), QStringLiteral("n5"),
                                       QStringLiteral("n6"), QStringLiteral("n3")}));
    EXPECT_EQ(outlets().logMatchCountLabel->text(), localized("MatchedClips").toUpper() + QStringLiteral(": 2"));
    EXPECT_EQ(outlets().clipMatchCountLabel->text(), localized("MatchedNotes").toUpper() + QStringLiteral(": 1"));
    for (QWidget* control : {static_cast<QWidget*>(outlets().shotClipMatchToleranceField),
                             static_cast<QWidget*>(outlets().shotClipMatchToleranceStepper),
                             static_cast<QWidget*>(outlets().strictShotMatchingCbox),
                             static_cast<QWidget*>(outlets().ignoreEndTCMatchingCbox)}) {
        EXPECT_TRUE(control->isHidden());
        EXPECT_FALSE(control->isEnabled());
    }
    EXPECT_TRUE(outlets().secondsLabel->isHidden());
    choose(outlets().shotsNotesChoiceBtn, 2);
    EXPECT_FALSE(outlets().strictShotMatchingCbox->isHidden());
    EXPECT_TRUE(outlets().strictShotMatchingCbox->isEnabled());
    EXPECT_EQ(prefs().integerForKey(QStringLiteral("shotsNotesIndex")), 2);

    // The picture filter: matching works on the clips shown.
    choose(outlets().clipsFilterChoiceBtn, 0);
    EXPECT_EQ(clipOrder(), (QStringList{QStringLiteral("c1"), QStringLiteral("c3")}));
    EXPECT_EQ(outlets().clipRowsCountLabel->text(), QStringLiteral("CLIPS: 2"));
    EXPECT_EQ(outlets().logMatchCountLabel->text(), localized("MatchedClips").toUpper() + QStringLiteral(": 1"));
    choose(outlets().clipsFilterChoiceBtn, 1);
    EXPECT_EQ(clipOrder(), QStringList{QStringLiteral("c2")});
    EXPECT_EQ(prefs().integerForKey(QStringLiteral("clipsFilterIndex")), 1);

    // A production without takes: an empty log list and no days.
    choose(outlets().clipsFilterChoiceBtn, 2);
    choose(outlets().projectChoiceBtn, 1);
    EXPECT_EQ(prefs().currentProjectNameStr(), QStringLiteral("Zephyr"));
    EXPECT_TRUE(logOrder().isEmpty());
    EXPECT_FALSE(outlets().logsTableView->isEnabled());
    EXPECT_EQ(popupTitles(outlets().dateChoiceBtn), QStringList{localized("NoDates")});
    EXPECT_FALSE(outlets().dateChoiceBtn->isEnabled());
    EXPECT_FALSE(outlets().noLogsDataLabel->isHidden());
    EXPECT_EQ(outlets().noLogsDataLabel->text(), localized("NoShotOrNotesData"));
    EXPECT_EQ(clips().cellText(0, 6), QStringLiteral("0"));
    EXPECT_EQ(clipOrder().size(), 3);
}

TEST_F(MainViewListsTest, DayFilterTakesCalendarDaysAcrossTheClockChange)
{
    // In Berlin 29 March 2026 has 23 hours; a fixed 24-hour window from its
    // midnight would reach 01:00 on the 30th.
    sql(QStringLiteral("INSERT INTO shots (pk, project_id, cam, pictureFilename, fps, dateCreated, dateOut, "
                       "timecodeIn, mastershot_id) VALUES (10, 1, 'A', 'LATE', '25', %1, %1, '23:30:00:00', 0), "
                       "(11, 1, 'A', 'EARLY', '25', %2, %2, '00:30:00:00', 0)")
            .arg(n(at(QDate(2026, 3, 29), 23, 30)), n(at(QDate(2026, 3, 30), 0, 30))));
    view().rebuildChoicesAndReloadData();
    const QString d29 = app().stringFromDateDouble(at(QDate(2026, 3, 29), 12));
    const QString d30 = app().stringFromDateDouble(at(QDate(2026, 3, 30), 12));
    EXPECT_EQ(popupTitles(outlets().dateChoiceBtn), (QStringList{localized("AllDates"), d14(), d29, d30}));
    // The day chosen before stays chosen.
    EXPECT_EQ(view().currentDateTitle(), d14());
    EXPECT_EQ(logOrder().size(), 8);
    choose(outlets().dateChoiceBtn, 0);
    EXPECT_EQ(logOrder().size(), 10);

    choose(outlets().dateChoiceBtn, 2);
    EXPECT_EQ(prefs().stringForKey(QStringLiteral("currentDate")), d29);
    EXPECT_EQ(logOrder(), QStringList{QStringLiteral("s10")});
    // The matches follow the day: nothing of the 14th matches now.
    EXPECT_EQ(clips().cellText(0, 6), QStringLiteral("0"));
    choose(outlets().dateChoiceBtn, 3);
    EXPECT_EQ(logOrder(), QStringList{QStringLiteral("s11")});
    choose(outlets().dateChoiceBtn, 1);
    EXPECT_EQ(logOrder().size(), 8);
    EXPECT_EQ(clips().cellText(0, 6), QStringLiteral("2"));
}

TEST_F(MainViewListsTest, ToleranceFieldKeepsThreeDigitsWithinTheStepper)
{
    VellNSTextField* field = outlets().shotClipMatchToleranceField;
    field->clear();
    QTest::keyClicks(field, QStringLiteral("1234"));
    EXPECT_EQ(field->text(), QStringLiteral("234"));
    EXPECT_EQ(outlets().shotClipMatchToleranceStepper->integerValue(), 234);
    EXPECT_EQ(prefs().integerForKey(QStringLiteral("shotClipMatchTolerance")), 234);
    QTest::keyClicks(field, QStringLiteral("x"));
    EXPECT_EQ(field->text(), QStringLiteral("234"));
    QTest::keyClicks(field, QStringLiteral("9"));
    EXPECT_EQ(field->text(), QString::number(outlets().shotClipMatchToleranceStepper->maxValue()));

    // The stepper steps, stores and reloads a moment later.
    outlets().shotClipMatchToleranceStepper->setIntegerValue(2);
    view().shotClipMatchToleranceChanged();
    outlets().shotClipMatchToleranceStepper->stepUp();
    EXPECT_EQ(field->text(), QStringLiteral("3"));
    EXPECT_EQ(prefs().integerForKey(QStringLiteral("shotClipMatchTolerance")), 3);
    sql(QStringLiteral("DELETE FROM clip_log_matches"));
    harness.clock().advance(0.2);
    EXPECT_EQ(clips().cellText(0, 6), QStringLiteral("2"));

    // The end-timecode option is stored as the checkbox's state.
    QTest::mouseClick(outlets().ignoreEndTCMatchingCbox, Qt::LeftButton);
    EXPECT_EQ(prefs().integerForKey(QStringLiteral("ignoreEndTCMatchingCbox")), 1);
    harness.clock().advance(0.2);
    // Without the end, the sound clip also matches the second take.
    EXPECT_EQ(clips().cellText(1, 6), QStringLiteral("2"));
}

TEST_F(MainViewListsTest, SelectionEnablesTheClipButtons)
{
    EXPECT_FALSE(outlets().clipsDateBtn->isEnabled());
    selectRows(outlets().clipsTableView, {1});
    EXPECT_TRUE(outlets().clipsDateBtn->isEnabled());
    EXPECT_FALSE(outlets().clipsTimecodeBtn->isEnabled());
    EXPECT_EQ(clips().index(1, 0).data(MainListModel::IconNameRole), QStringLiteral("audioclip_icon_white"));
    selectRows(outlets().clipsTableView, {0, 1});
    EXPECT_TRUE(outlets().clipsTimecodeBtn->isEnabled());
    EXPECT_EQ(view().arrayOfSelectedClipIDs(), (QVariantList{1, 2}));
    EXPECT_EQ(view().clipsTableIndexSetForClipIDsInArray({3, 1, 99}), (QList<int>{0, 2}));
    outlets().clipsTableView->clearSelection();
    EXPECT_EQ(clips().index(1, 0).data(MainListModel::IconNameRole), QStringLiteral("audioclip_icon"));

    selectRows(outlets().logsTableView, {1});
    EXPECT_EQ(view().idForSelectedSingleShot(), 1);
    selectRows(outlets().logsTableView, {0});
    EXPECT_EQ(view().idForSelectedSingleShot(), 0); // a note
    selectRows(outlets().logsTableView, {1, 4});
    EXPECT_EQ(view().idForSelectedSingleShot(), 0);

    // Select All with the focus in neither table does nothing.
    outlets().logsTableView->clearSelection();
    outlets().projectChoiceBtn->setFocus();
    EXPECT_EQ(view().tableViewWithFocus(), nullptr);
    view().selectAll();
    EXPECT_TRUE(outlets().logsTableView->selectionModel()->selectedRows().isEmpty());
    EXPECT_FALSE(view().validateMenuItem(QStringLiteral("selectAll")));
}

TEST_F(MainViewListsTest, MenuValidationFollowsTheListsAndSheets)
{
    QStringList ran;
    for (const char* name : {"useShotDateInSelectedClips"}) {
        const QString command = QString::fromLatin1(name);
        view().dispatcher().onCommand(command, [&ran, command] { ran << command; });
    }
    EXPECT_TRUE(view().validateMenuItem(QStringLiteral("deleteProjectLogData")));
    EXPECT_EQ(view().menuItemTitleForAction(QStringLiteral("deleteProjectLogData")), localized("DeleteLogDataProjects"));
    EXPECT_TRUE(view().validateMenuItem(QStringLiteral("mergeProjects")));
    EXPECT_TRUE(view().validateMenuItem(QStringLiteral("exportBtnAction")));
    // A command nobody has built is never enabled.
    EXPECT_FALSE(view().validateMenuItem(QStringLiteral("revertTCInSelectedClips")));

    // Delete is enabled by a selection in either list.
    EXPECT_FALSE(view().validateMenuItem(QStringLiteral("deleteSelectedDataRows")));
    selectRows(outlets().clipsTableView, {0});
    EXPECT_TRUE(view().validateMenuItem(QStringLiteral("deleteSelectedDataRows")));
    EXPECT_FALSE(view().validateMenuItem(QStringLiteral("useShotDateInSelectedClips")));
    selectRows(outlets().logsTableView, {1});
    EXPECT_TRUE(view().validateMenuItem(QStringLiteral("useShotDateInSelectedClips")));
    outlets().clipsTableView->clearSelection();
    EXPECT_TRUE(view().validateMenuItem(QStringLiteral("deleteSelectedDataRows")));
    EXPECT_TRUE(view().performMenuCommand(QStringLiteral("deleteSelectedDataRows")));
    ASSERT_NE(harness.alerts().current(), nullptr);
    EXPECT_EQ(harness.alerts().current()->content.title, localized("ConfirmDeleteSelectedLogData"));
    ASSERT_TRUE(harness.alerts().press(QStringLiteral("Cancel")));

    // While a sheet shows, nothing of the main view's menus runs.
    app().doAlertWithTitleMessage(QStringLiteral("Title"), QStringLiteral("Message"));
    EXPECT_FALSE(view().validateMenuItem(QStringLiteral("exportBtnAction")));
    EXPECT_FALSE(view().performMenuCommand(QStringLiteral("exportBtnAction")));
    ASSERT_TRUE(harness.alerts().press(QStringLiteral("OK")));
    EXPECT_TRUE(view().performMenuCommand(QStringLiteral("exportBtnAction")));
    EXPECT_NE(view().exportViewController(), nullptr);
    EXPECT_TRUE(ran.isEmpty());

    // One production left: the singular title, and nothing to merge.
    sql(QStringLiteral("DELETE FROM projects WHERE pk = 2"));
    view().rebuildChoicesAndReloadData();
    EXPECT_EQ(view().menuItemTitleForAction(QStringLiteral("deleteProjectLogData")), localized("DeleteLogDataProject"));
    EXPECT_FALSE(view().validateMenuItem(QStringLiteral("mergeProjects")));
}

TEST_F(MainViewListsTest, TheDispatcherTakesActionsByName)
{
    // The reader's "reload" action lists the clips again and rebuilds the matches.
    sql(QStringLiteral("DELETE FROM clips WHERE pk = 3"));
    sql(QStringLiteral("DELETE FROM clip_log_matches"));
    view().doActionNamedWithObject(QStringLiteral("reloadClipDataAndTable"), QString());
    EXPECT_EQ(clipOrder(), (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));
    EXPECT_EQ(clips().cellText(0, 6), QStringLiteral("2"));
    // Panels deliver {"actionName", "object"}; unknown names do nothing.
    QString got;
    view().dispatcher().onAction(QStringLiteral("testAction"), [&got](const QVariant& object) { got = object.toString(); });
    view().doActionForDict({{QStringLiteral("actionName"), QStringLiteral("testAction")},
                            {QStringLiteral("object"), QStringLiteral("/tmp/x")}});
    view().doActionNamedWithObject(QStringLiteral("noSuchAction"), QString());
    EXPECT_EQ(got, QStringLiteral("/tmp/x"));
    // The reader's alert action shows its title and message.
    view().doActionNamedWithObject(QStringLiteral("doAlertForMessageDict"),
                                   QVariantMap{{QStringLiteral("title"), QStringLiteral("T")},
                                               {QStringLiteral("message"), QStringLiteral("M")}});
    ASSERT_NE(harness.alerts().current(), nullptr);
    EXPECT_EQ(harness.alerts().current()->content.message, QStringLiteral("M"));
}

// An empty store, and settings that name no column or no filter entry.
class MainViewEmptyTest : public MainViewTest
{
};

TEST_F(MainViewEmptyTest, EmptyStoreAndUnusableSettings)
{
    resetSettings();
    {
        VividodiPrefs stored;
        stored.setStringForKey(QStringLiteral("pk` DESC; --"), QStringLiteral("clipsSortKey"));
        stored.setBooleanForKey(false, QStringLiteral("clipsSortAscending"));
        stored.setStringForKey(QStringLiteral("bogus"), QStringLiteral("logsSortKey"));
        stored.setIntegerForKey(5, QStringLiteral("shotsNotesIndex"));
        stored.setIntegerForKey(-1, QStringLiteral("clipsFilterIndex"));
        stored.setCurrentClipsProject(QStringLiteral("Gone.fcpxml"));
    }
    launch();
    clearStore();
    view().viewWillAppear();

    // The clip list starts by its Date column, ascending, with the indicator there.
    QHeaderView* clipHeader = outlets().clipsTableView->horizontalHeader();
    EXPECT_EQ(clipHeader->sortIndicatorSection(), int(MainListColumns::ClipDate));
    EXPECT_EQ(clipHeader->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(prefs().stringForKey(QStringLiteral("clipsSortKey")), QStringLiteral("matchDate"));
    EXPECT_EQ(prefs().stringForKey(QStringLiteral("logsSortKey")), QStringLiteral("dateCreated"));
    EXPECT_EQ(outlets().shotsNotesChoiceBtn->currentIndex(), 0);
    EXPECT_EQ(prefs().integerForKey(QStringLiteral("shotsNotesIndex")), 0);
    EXPECT_EQ(prefs().integerForKey(QStringLiteral("clipsFilterIndex")), 0);

    EXPECT_EQ(popupTitles(outlets().projectChoiceBtn), QStringList{localized("NoProjects")});
    EXPECT_FALSE(outlets().projectChoiceBtn->isEnabled());
    EXPECT_EQ(popupTitles(outlets().dateChoiceBtn), QStringList{localized("NoDates")});
    EXPECT_FALSE(outlets().dateChoiceBtn->isEnabled());
    EXPECT_EQ(view().currentProjectTitle(), QString());
    EXPECT_EQ(prefs().stringForKey(QStringLiteral("currentDate")), QString());
    EXPECT_EQ(logs().rowCount(), 0);
    EXPECT_EQ(clips().rowCount(), 0);
    EXPECT_FALSE(outlets().logsTableView->isEnabled());
    EXPECT_FALSE(outlets().noLogsDataLabel->isHidden());
    EXPECT_EQ(outlets().noLogsDataLabel->text(), localized("NoShotData"));
    EXPECT_EQ(outlets().noClipsDataLabel->text(), localized("NoPictureClipData"));
    EXPECT_EQ(outlets().logRowsCountLabel->text(), localized("Shots").toUpper() + QStringLiteral(": 0"));
    EXPECT_EQ(outlets().clipRowsCountLabel->text(), QStringLiteral("CLIPS: 0"));
    // No clip at all: the last import is forgotten.
    EXPECT_EQ(prefs().currentClipsProject(), QString());
    EXPECT_EQ(outlets().clipsProjectLabel->text(), QString());
    EXPECT_FALSE(view().validateMenuItem(QStringLiteral("selectAll")));
}

} // namespace

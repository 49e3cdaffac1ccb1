// The main window's strip of shortcut buttons: which items it shows in each
// state of the window, their titles and enabling, that each runs the same
// handler as its button or menu command; and the View menu's setting, which
// every window's strip follows.

#include "MainViewTestSupport.h"

#include "AboutWindowController.h"
#include "AppBuildSettings.h"
#include "DateViewController.h"
#include "ExportView.h"
#include "ExportViewController.h"
#include "ExportWindowController.h"
#include "LocalizedStrings.h"
#include "MainMenu.h"
#include "MainWindowController.h"
#include "PrefsViewController.h"
#include "PrefsWindowController.h"
#include "ShownStrips.h"
#include "TimecodeViewController.h"
#include "TouchBarForwarding.h"
#include "TouchBarIdentifiers.h"
#include "TouchBarStrip.h"
#include "UserDefaults.h"

#include <QAction>
#include <QPushButton>

#include <memory>

namespace {

QString id(const char* suffix)
{
    return TouchBarIdentifiers::identifier(QLatin1String(suffix));
}

// The bar as "<suffix>" per item, "+" before an enabled one, spaces as "_".
QStringList describe(const TouchBarStrip* strip)
{
    QStringList shown;
    if (!strip)
        return shown;
    for (const QString& identifier : strip->identifiers()) {
        if (identifier == TouchBarIdentifiers::kFixedSpaceLarge)
            shown << QStringLiteral("_");
        else if (identifier == TouchBarIdentifiers::kOtherItemsProxy)
            shown << QStringLiteral("others");
        else if (const QWidget* view = strip->itemView(identifier))
            shown << (view->isEnabled() ? QStringLiteral("+") : QString()) + TouchBarIdentifiers::suffixOf(identifier);
    }
    return shown;
}

} // namespace

class TouchBarStripTest : public MainViewOnSmallStoreTest
{
protected:
    const ShownStrips m_strips;

    TouchBarStrip* strip() { return view().myTouchBar(); }
    void selectLogRows(const QList<int>& rows)
    {
        selectRows(outlets().logsTableView, rows);
        view().enableOrDisableLogsFrameRateBtn();
    }
    QString titleOf(const char* suffix)
    {
        const TouchBarItem* item = strip() ? strip()->item(id(suffix)) : nullptr;
        return item ? item->title : QString();
    }
};

TEST_F(TouchBarStripTest, IdentifiersCarryTheBuildPrefix)
{
    EXPECT_EQ(TouchBarIdentifiers::prefix(), QString::fromUtf8(AppBuildSettings::touchBarIdentifierPrefix));
    EXPECT_FALSE(TouchBarIdentifiers::prefix().isEmpty());
    EXPECT_EQ(id(".main.date"), TouchBarIdentifiers::prefix() + QStringLiteral(".main.date"));
    EXPECT_EQ(TouchBarIdentifiers::suffixOf(id(".main.date")), QStringLiteral(".main.date"));
    EXPECT_EQ(TouchBarIdentifiers::suffixOf(QStringLiteral("other.main.date")), QString());
    EXPECT_FALSE(view().makeTouchbarItemForIdentifier(QStringLiteral(".main.date")).has_value())
        << "a bare suffix is no identifier of ours";
}

TEST_F(TouchBarStripTest, WindowStatesGiveTheirItemsTitlesAndEnabling)
{
    const QStringList imports{QStringLiteral("_"), QStringLiteral("+.main.cvlog"), QStringLiteral("+.main.reriziv"),
                              QStringLiteral("+.main.fcpxml"), QStringLiteral("_")};
    const QStringList importsDimmed{QStringLiteral("_"), QStringLiteral(".main.cvlog"), QStringLiteral(".main.reriziv"),
                                    QStringLiteral(".main.fcpxml"), QStringLiteral("_")};
    const QString day = view().currentDateTitle();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QStringList expected;
    };
    const Case cases[] = {
        {"nothing selected", [] {},
         imports + QStringList{".main.fps.dimmed", ".main.timecode", ".main.date", "others"}},
        {"a log row selected", [this] { selectLogRows({1}); },
         imports + QStringList{"+.main.fps.active", ".main.timecode", ".main.date", "others"}},
        {"a clip selected", [this] { selectClips({1}); },
         imports + QStringList{".main.fps.dimmed", "+.main.timecode", "+.main.date", "others"}},
        {"timecode popover open", [this] { selectClips({1}); view().clipsTimecodeBtnAction(); },
         importsDimmed + QStringList{"+.main.timecode.clear", "+.main.timecode.cancel", "+.main.timecode.save", "others"}},
        {"date popover open on a day", [this] { selectClips({1}); view().clipsDateBtnAction(); },
         importsDimmed + QStringList{"+.main.date.cancel", "+.main.date.current", "others"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectLogRows({});
        selectClips({});
        c.arrange();
        EXPECT_EQ(describe(strip()), c.expected);
        if (DateViewController* date = view().dateViewController())
            date->close();
        if (TimecodeViewController* timecode = view().timeViewController())
            timecode->close();
    }

    selectClips({1});
    view().clipsDateBtnAction();
    EXPECT_EQ(titleOf(".main.date.current"), day);
    EXPECT_EQ(titleOf(".main.date.cancel"), NSLocalizedString(QStringLiteral("Cancel")));
    view().dateViewController()->close();
    view().clipsTimecodeBtnAction();
    EXPECT_EQ(titleOf(".main.timecode.save"), NSLocalizedString(QStringLiteral("Save")));
    EXPECT_EQ(strip()->item(id(".main.timecode.save"))->bezelColor, QColor::fromRgbF(17 / 255.0f, 102 / 255.0f, 254 / 255.0f));
    view().timeViewController()->close();
    EXPECT_EQ(titleOf(".main.date"), NSLocalizedString(QStringLiteral("Date")));
    EXPECT_EQ(titleOf(".main.fcpxml"), NSLocalizedString(QStringLiteral("FCPXXMLFile")));

    // The clip selection enables the two buttons in place, without a new bar.
    selectClips({});
    QWidget* dateButton = strip()->itemView(id(".main.date"));
    selectClips({2});
    EXPECT_EQ(strip()->itemView(id(".main.date")), dateButton);
    EXPECT_TRUE(dateButton->isEnabled());
}

TEST_F(TouchBarStripTest, DatePopoverUnderAllDaysHasNoCurrentDayButton)
{
    sql(QStringLiteral("INSERT INTO shots (pk, project_id, cam, pictureFilename, fps, dateCreated, dateOut, "
                       "timecodeIn, mastershot_id) VALUES (10, 1, 'A', 'LATE', '25', %1, %1, '10:00:00:00', 0)")
            .arg(n(morning14() + 6 * 86400 + 36000)));
    view().rebuildChoicesAndReloadData();
    choose(outlets().dateChoiceBtn, 0);
    selectClips({1});
    view().clipsDateBtnAction();
    EXPECT_EQ(describe(strip()).mid(5), (QStringList{QStringLiteral("+.main.date.cancel"), QStringLiteral("others")}));
    view().dateViewController()->close();
}

TEST_F(TouchBarStripTest, EachItemRunsTheHandlerOfItsCommand)
{
    // The import items run the commands their buttons and menu items run.
    const struct {
        const char* suffix;
        const char* menuItem;
        const char* command;
    } imports[] = {{".main.cvlog", "importCorvantideFileMenuItem", "logsImportFileBtnAction"},
                   {".main.reriziv", "importCorvantideCloudMenuItem", "logsImportCloudBtnAction"},
                   {".main.fcpxml", "loadFCPXMLFileMenuItem", "clipsImportBtnAction"}};
    for (const auto& row : imports) {
        SCOPED_TRACE(row.suffix);
        const TouchBarItem* item = strip()->item(id(row.suffix));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->command, QLatin1String(row.command));
        for (const MainMenu::ItemSpec& spec : MainMenu::itemSpecs()) {
            if (QLatin1String(spec.outlet) == QLatin1String(row.menuItem)) {
                EXPECT_EQ(QLatin1String(spec.action), item->command);
            }
        }
        // Where no concern has built the command yet, a recorder shows both reach it.
        if (view().dispatcher().hasCommand(item->command))
            continue;
        auto ran = std::make_shared<int>(0);
        view().dispatcher().onCommand(item->command, [ran] { ++*ran; });
        EXPECT_TRUE(strip()->press(id(row.suffix)));
        app().mainMenu()->item(QLatin1String(row.menuItem))->trigger();
        EXPECT_EQ(*ran, 2);
    }

    // The date and timecode items open their popovers as the buttons do;
    // the popovers' items press the popovers' buttons.
    selectClips({1});
    ASSERT_TRUE(strip()->press(id(".main.date")));
    ASSERT_NE(view().dateViewController(), nullptr);
    sql(QStringLiteral("UPDATE clips SET matchDate = 0 WHERE pk = 1"));
    ASSERT_TRUE(strip()->press(id(".main.date.current")));
    EXPECT_EQ(clipValue("matchDate", 1).toDouble(), morning14());
    EXPECT_EQ(view().dateViewController(), nullptr);

    ASSERT_TRUE(strip()->press(id(".main.timecode")));
    ASSERT_NE(view().timeViewController(), nullptr);
    view().timeViewController()->updateTextFieldsWithTimecodeStr(QStringLiteral("11:00:00:00"));
    ASSERT_TRUE(strip()->press(id(".main.timecode.save")));
    EXPECT_EQ(clipValue("startTC", 1).toDouble(), 39600);
    EXPECT_EQ(view().timeViewController(), nullptr);
    ASSERT_TRUE(strip()->press(id(".main.timecode")));
    ASSERT_TRUE(strip()->press(id(".main.timecode.cancel")));
    EXPECT_EQ(view().timeViewController(), nullptr);
    EXPECT_TRUE(view().arrayOfSelectedClipIDs().isEmpty());
    EXPECT_FALSE(strip()->press(id(".main.date"))) << "disabled without a clip selected";

    // A rate picked in the strip's list changes the selected take as the popup does.
    int takeRow = -1;
    for (size_t i = 0; i < logs().rows().size(); ++i) {
        if (logs().rows()[i].isShot() && logs().rows()[i].pk == 1)
            takeRow = int(i);
    }
    selectLogRows({takeRow});
    const int entry = int(view().fpsTitlesArray().indexOf(QStringLiteral("30")));
    ASSERT_TRUE(strip()->press(id(".main.fps.active"), entry));
    EXPECT_EQ(app().myHistory()->valueFromColumnForRecordWithID(QStringLiteral("fps"), 1).toString(),
              QStringLiteral("25")) << "a moment later";
    harness.clock().advance(MainViewController::kScrubberPickDelay);
    EXPECT_EQ(app().myHistory()->valueFromColumnForRecordWithID(QStringLiteral("fps"), 1).toString(),
              QStringLiteral("30"));

    // A pick while no log row is selected applies nothing.
    selectLogRows({});
    view().scrubberDidSelectItemAtIndex(int(view().fpsTitlesArray().indexOf(QStringLiteral("24"))));
    harness.clock().advance(1);
    EXPECT_EQ(app().myHistory()->valueFromColumnForRecordWithID(QStringLiteral("fps"), 1).toString(),
              QStringLiteral("30"));
}

// A desktop has no bar: every window's strip stays away until the View menu
// turns the strips on, for every window that has a bar, until it turns them
// off again; the choice outlasts the run.
TEST(ShortcutStrips, OffUntilTurnedOnThenOnForEveryWindowAndRemembered)
{
    UserDefaults::standardUserDefaults().removeObjectForKey(TouchBarStrip::kShowSettingKey);
    AppHarness h;
    h.launch();
    VividodiAppDelegate& app = h.app();
    QAction* item = app.mainMenu()->item(QStringLiteral("showTouchBarStripMenuItem"));
    ASSERT_NE(item, nullptr);
    // The strip of a window shows, and with its bar.
    const auto shown = [](TouchBarForwarding& forwarding) {
        return forwarding.touchBar() != nullptr && !forwarding.strip()->isHidden()
            && !forwarding.touchBar()->items().empty();
    };
    AboutWindowController* about = app.aboutWindowController();
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(shown(about->touchBarForwarding())) << "the splash never has a bar";
    h.clock().advance(3);

    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(shown(app.mainWindowController()->touchBarForwarding()));
    app.showAboutPanel();
    EXPECT_FALSE(shown(about->touchBarForwarding()));

    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(shown(app.mainWindowController()->touchBarForwarding()));
    EXPECT_TRUE(shown(about->touchBarForwarding())) << "a window on screen follows at once";
    EXPECT_EQ(about->touchBarForwarding().touchBar()->identifiers().mid(1, 3),
              (QStringList{TouchBarIdentifiers::identifier(QStringLiteral(".about.website")),
                           TouchBarIdentifiers::identifier(QStringLiteral(".about.releasenotes")),
                           TouchBarIdentifiers::identifier(QStringLiteral(".about.userguide"))}));
    EXPECT_TRUE(about->touchBarForwarding().touchBar()->press(
        TouchBarIdentifiers::identifier(QStringLiteral(".about.userguide"))));
    EXPECT_EQ(h.desktop().documents.size(), 1);
    app.closeAboutWindow();

    // Sheets shown after the change follow it.
    ASSERT_TRUE(app.showPrefsWindow());
    EXPECT_TRUE(shown(app.prefsWindowController()->touchBarForwarding()));
    app.prefsViewController()->cancelBtnAction();
    ASSERT_TRUE(app.mainViewController()->runCommand(QStringLiteral("exportBtnAction")));
    ExportWindowController* exportWindow = app.mainViewController()->exportWindowController();
    ASSERT_NE(exportWindow, nullptr);
    EXPECT_TRUE(shown(exportWindow->touchBarForwarding()));
    app.mainViewController()->exportViewController()->cancelBtnAction();

    h.restart();
    h.launchAndSettle();
    EXPECT_TRUE(h.app().mainMenu()->item(QStringLiteral("showTouchBarStripMenuItem"))->isChecked());
    EXPECT_TRUE(shown(h.app().mainWindowController()->touchBarForwarding()));

    h.app().mainMenu()->item(QStringLiteral("showTouchBarStripMenuItem"))->trigger();
    EXPECT_FALSE(TouchBarStrip::isShownSetting());
    EXPECT_FALSE(shown(h.app().mainWindowController()->touchBarForwarding()));
    EXPECT_EQ(h.app().mainViewController()->myTouchBar(), nullptr);
    ASSERT_TRUE(h.app().showPrefsWindow());
    EXPECT_FALSE(shown(h.app().prefsWindowController()->touchBarForwarding()));
    h.app().prefsViewController()->cancelBtnAction();
}

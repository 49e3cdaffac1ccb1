// The menu bar: its items and shortcuts, whom each item asks and commands,
// and validation when a menu is about to show and again when an item is
// chosen.

#include "AppHarness.h"

#include "AboutWindowController.h"
#include "MainMenu.h"
#include "MainViewController.h"
#include "MenuTarget.h"
#include "RecordingMainView.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// A main view that takes the file and data commands: it answers each
// validation as told and records what it validated and carried out.
class MenuMainView : public RecordingMainView, public MenuTarget
{
public:
    // Holds the actions this view says yes to. An action missing from the set is refused, so an
    // empty set disables whatever asks this view.
    QSet<QString> enabled;
    QStringList validated;
    QStringList performed;

    // The action is recorded before the answer is worked out, so a refused action also shows up in
    // `validated`.
    bool validateMenuItem(const QString& action, QAction* item) override
    {
        Q_UNUSED(item);
        validated << action;
        return enabled.contains(action);
    }
    void performMenuAction(const QString& action, QAction* item) override
    {
        Q_UNUSED(item);
        performed << action;
    }
};

// What a sheet does that points Select All at itself while it shows.
class SheetTarget : public QObject, public MenuTarget
{
public:
    // Goes up by one for each command that arrives, whatever its action name, so the count proves
    // delivery but not which item sent it.
    int selectAlls = 0;
    bool validateMenuItem(const QString&, QAction*) override { return true; }
    void performMenuAction(const QString&, QAction*) override { ++selectAlls; }
};

} // namespace

TEST(Menus, ItemsCarryTheirTitlesShortcutsAndTargets)
{
    AppHarness h;
    h.launchAndSettle();
    VividodiAppDelegate& app = h.app();
    MainMenu& menu = *app.mainMenu();
    EXPECT_EQ(app.window()->menuBar(), menu.menuBar());

    struct Case {
        const char* outlet;
        const char* title;
        const char* shortcut;
    };
    // The titles hold non-ASCII characters such as the ellipsis, so they are read as UTF-8. An
    // empty shortcut string means the item has none, because an empty key sequence turns into an
    // empty string.
    const Case cases[] = {
        {"saveBackupFileMenuItem", "Save Backup\u2026", "Ctrl+Shift+B"},
        {"loadFCPXMLFileMenuItem", "Load FCPXML File\u2026", "Ctrl+O"},
        {"exportFCPXMLFileMenuItem", "Export FCPXML", "Ctrl+E"},
        {"feedbackMenuItem", "Send Feedback", ""},
        {"bugReportWithDataMenuItem", "Send Problem Report with Data", ""},
        {"preferencesMenuItem", "Preferences\u2026", "Ctrl+,"},
        {"quitMenuItem", "Quit Corvantide Vividodi", "Ctrl+Q"},
        {"vividodiHelpMenuItem", "Corvantide Vividodi Help", "F1"},
        {"autoUpdateWeeklyMenuItem", "Weekly", ""},
        {"systemModeMenuItem", "Follow the System Appearance", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outlet);
        QAction* item = menu.item(QString::fromLatin1(c.outlet));
        // Stops the test on an unknown outlet, since the checks below dereference the item.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(item->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(c.shortcut));
    }
    // An item with no data would convert to 0 here, so the comparison also proves that the
    // interval was stored on the item.
    EXPECT_EQ(menu.item(QStringLiteral("autoUpdateMonthlyMenuItem"))->data().toLongLong(), 2592000);
    EXPECT_TRUE(menu.item(QStringLiteral("systemModeMenuItem"))->isVisible());

    // Every item names an action and has a target.
    for (const QString& outlet : menu.outletsOwnedBy(MainMenu::Owner::Delegate))
        EXPECT_EQ(menu.targetOf(outlet), &app) << outlet.toStdString();
    // The real main view is in place here, so a non-null target is enough. The next test compares
    // against the exact object.
    for (const QString& outlet : menu.outletsOwnedBy(MainMenu::Owner::MainView))
        EXPECT_NE(menu.targetOf(outlet), nullptr) << outlet.toStdString();
    menu.validateMenu(menu.menu(QStringLiteral("FileMenu")));
    EXPECT_TRUE(menu.item(QStringLiteral("quitMenuItem"))->isEnabled());
}

TEST(Menus, MainViewItemsAskTheMainViewWhenShownAndAgainWhenChosen)
{
    AppHarness h;
    auto view = std::make_unique<MenuMainView>();
    // Ownership passes to the application on the next line, so the test keeps a plain pointer to
    // read the recordings through.
    MenuMainView* mainView = view.get();
    // Done before launching, so that the launch already runs with this view in place and the main
    // view items resolve to it.
    h.app().setMainViewController(std::move(view));
    h.launchAndSettle();
    MainMenu& menu = *h.app().mainMenu();
    for (const QString& outlet : menu.outletsOwnedBy(MainMenu::Owner::MainView))
        EXPECT_EQ(menu.targetOf(outlet), mainView) << outlet.toStdString();

    // The set holds action names, not outlet names: "exportBtnAction" is what the item
    // `exportFCPXMLFileMenuItem` asks about. Restore is left out so that it is the refused one.
    mainView->enabled = {QStringLiteral("saveBackup"), QStringLiteral("exportBtnAction")};
    QMenu* file = menu.menu(QStringLiteral("FileMenu"));
    menu.validateMenu(file);
    // Shows that the disabled state below came from asking the view, not from a default.
    EXPECT_TRUE(mainView->validated.contains(QStringLiteral("restoreBackup")));
    EXPECT_TRUE(menu.item(QStringLiteral("saveBackupFileMenuItem"))->isEnabled());
    EXPECT_FALSE(menu.item(QStringLiteral("restoreBackupFileMenuItem"))->isEnabled());

    // Closed, the menu's items are enabled so shortcuts reach them; the
    // command is validated at that moment and refused when disabled now.
    emit file->aboutToHide();
    // The menu was never really opened, so the test emitted the hide signal by hand to reach the
    // closed state. The item was disabled by validation above and must now be enabled again.
    QAction* restore = menu.item(QStringLiteral("restoreBackupFileMenuItem"));
    EXPECT_TRUE(restore->isEnabled());
    // QAction ignores `trigger()` on a disabled action, so the check just before matters: this
    // call gets through to the second validation, and the refusal comes from there.
    restore->trigger();
    menu.item(QStringLiteral("saveBackupFileMenuItem"))->trigger();
    // Export was allowed when the menu was validated and is withdrawn only now. An answer
    // remembered from that time would wrongly let the command run.
    mainView->enabled.remove(QStringLiteral("exportBtnAction"));
    menu.item(QStringLiteral("exportFCPXMLFileMenuItem"))->trigger();
    // Of the three triggers only the save is carried out: restore was never enabled, and export
    // was withdrawn just before it was chosen.
    EXPECT_EQ(mainView->performed, QStringList{QStringLiteral("saveBackup")});
}

TEST(Menus, TheRealMainViewAnswersForTheFileAndDataItems)
{
    AppHarness h;
    h.launchAndSettle();
    MainMenu& menu = *h.app().mainMenu();
    // Validation reaches the main view, which may retitle its items.
    menu.validateMenu(menu.menu(QStringLiteral("DataMenu")));
    // Asked after validation, so that the item and the view describe the same state.
    const QString title = h.app().mainViewController()->menuItemTitleForAction(QStringLiteral("deleteProjectLogData"));
    // Without this, an item with no text and a view with no title would count as a match.
    ASSERT_FALSE(title.isEmpty());
    EXPECT_EQ(menu.item(QStringLiteral("deleteProjectLogDataMenuItem"))->text(), title);
}

TEST(Menus, PreferencesWaitsWhileASheetIsAttached)
{
    AppHarness h;
    h.launchAndSettle();
    VividodiAppDelegate& app = h.app();
    MainMenu& menu = *app.mainMenu();
    QMenu* edit = menu.menu(QStringLiteral("EditMenu"));
    QAction* preferences = menu.item(QStringLiteral("preferencesMenuItem"));
    // Validated first without a sheet, to prove that the later refusal comes from the alert.
    menu.validateMenu(edit);
    EXPECT_TRUE(preferences->isEnabled());
    app.doAlertWithTitleMessage(QStringLiteral("Title"), QStringLiteral("Message"));
    // The enabled state is brought up to date by validation, so every check here is preceded by
    // another `validateMenu` call.
    menu.validateMenu(edit);
    EXPECT_FALSE(preferences->isEnabled());
    // Items that need no free window stay enabled.
    menu.validateMenu(menu.menu(QStringLiteral("HelpMenu")));
    EXPECT_TRUE(menu.item(QStringLiteral("feedbackMenuItem"))->isEnabled());
    // Answering the alert ends its sheet, which frees the window for Preferences again.
    h.alerts().press(QStringLiteral("OK"));
    menu.validateMenu(edit);
    EXPECT_TRUE(preferences->isEnabled());
}

TEST(Menus, ASheetMayTakeSelectAllWhileItShows)
{
    AppHarness h;
    h.launchAndSettle();
    MainMenu& menu = *h.app().mainMenu();
    QAction* selectAll = menu.item(QStringLiteral("selectAllMenuItem"));
    // Held by a unique pointer so that the test can destroy the target while the menu item still
    // refers to it.
    auto sheet = std::make_unique<SheetTarget>();
    menu.setTarget(QStringLiteral("selectAllMenuItem"), sheet.get());
    selectAll->trigger();
    EXPECT_EQ(sheet->selectAlls, 1);
    // A sheet that goes away leaves the item without a target, not dangling.
    sheet.reset();
    EXPECT_EQ(menu.targetOf(QStringLiteral("selectAllMenuItem")), nullptr);
    menu.validateMenu(menu.menu(QStringLiteral("EditMenu")));
    EXPECT_FALSE(selectAll->isEnabled());
    // No expectation follows. The test passes if choosing an item whose target is gone does
    // nothing and does not crash.
    selectAll->trigger();
}

TEST(Menus, QuitAndAboutFromTheMenu)
{
    AppHarness h;
    h.launchAndSettle();
    MainMenu& menu = *h.app().mainMenu();
    menu.item(QStringLiteral("aboutMenuItem"))->trigger();
    // The controller is dereferenced on the next line, so a null one has to end the test here.
    ASSERT_NE(h.app().aboutWindowController(), nullptr);
    EXPECT_TRUE(h.app().aboutWindowController()->window()->isVisible());
    menu.item(QStringLiteral("quitMenuItem"))->trigger();
    // The harness counts the request, so the test process carries on and can check that exactly
    // one was made.
    EXPECT_EQ(h.quitRequests(), 1);
}

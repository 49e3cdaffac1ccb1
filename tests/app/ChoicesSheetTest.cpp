// The choices sheet: its rules headless (ChoicesViewController), then its
// window over the running main window.

#include "AppHarness.h"
#include "ChoicesViewController.h"
#include "ChoicesWindowController.h"
#include "LocalizedStrings.h"
#include "MainListCells.h"
#include "MainMenu.h"
#include "SheetHost.h"
#include "VividodiPrefs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Answer {
    QVariantList choices;
    QString context;
};

class RecordingChoices : public ChoicesDelegate
{
public:
    void userChoseContext(const QVariant& choices, const QString& context) override
    {
        answers.push_back({choices.toList(), context});
    }
    std::vector<Answer> answers;
};

QString key(const char* text)
{
    return NSLocalizedString(QLatin1String(text));
}

const QStringList kNames = {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")};
const QVariantList kValues = {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")};

} // namespace

class ChoicesSheetTest : public ::testing::Test
{
protected:
    void SetUp() override { harness.launchAndSettle(); }

    // A showing on the controller alone; the sheet's ending is counted.
    void show(const QVariantList& chosen, const QStringList& options, bool multi, const QString& title,
              const QString& actionTitle = QStringLiteral("Go"), const QString& prompt = QString())
    {
        controller.setCloser([this] { ++closes; });
        controller.showChoicesOptionsValuesTitlePromptMultiChoiceChoicesDelegateActionBtnTitle(
            chosen, options, kValues.mid(0, options.size()), title, prompt, multi, &delegate, actionTitle);
    }

    AppHarness harness;
    ChoicesViewController controller;
    RecordingChoices delegate;
    int closes = 0;
};

TEST_F(ChoicesSheetTest, AnswersInTheOrderValuesWereChosen)
{
    struct Case {
        const char* name;
        std::function<void(ChoicesViewController&)> clicks;
        QVariantList expected;
    };
    const Case cases[] = {
        {"initial first, then clicks", [](ChoicesViewController& c) { c.choiceRowBtnAction(0, true); },
         {QStringLiteral("Charlie"), QStringLiteral("Alpha")}},
        {"Check All gives row order", [](ChoicesViewController& c) { c.checkAllBtnAction(); }, kValues},
        {"unchecking removes", [](ChoicesViewController& c) { c.choiceRowBtnAction(2, false); }, {}},
        {"Check None then nothing", [](ChoicesViewController& c) { c.checkNoneBtnAction(); }, {}},
        {"clicks outside the values are ignored",
         [](ChoicesViewController& c) {
             c.choiceRowBtnAction(-1, true);
             c.choiceRowBtnAction(3, true);
         },
         {QStringLiteral("Charlie")}},
        {"Select All from the menu", [](ChoicesViewController& c) { c.selectAll(); }, kValues},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        delegate.answers.clear();
        closes = 0;
        show({QStringLiteral("Charlie")}, kNames, true, QStringLiteral("Pick"));
        row.clicks(controller);
        controller.doneBtnAction();
        EXPECT_EQ(closes, 1);
        ASSERT_EQ(delegate.answers.size(), 1u);
        EXPECT_EQ(delegate.answers[0].choices, row.expected);
        EXPECT_EQ(delegate.answers[0].context, QStringLiteral("Pick"));
    }

    delegate.answers.clear();
    closes = 0;
    show({}, kNames, true, QStringLiteral("Pick"));
    controller.checkAllBtnAction();
    controller.cancelBtnAction();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(delegate.answers.empty());
}

TEST_F(ChoicesSheetTest, SingleChoiceKeepsOneValue)
{
    show({QStringLiteral("Bravo")}, kNames, false, QStringLiteral("One"), QString(), QStringLiteral("Which one?"));
    EXPECT_TRUE(controller.rowAt(1).checked);
    EXPECT_FALSE(controller.areCheckAllAndNoneShown());
    EXPECT_EQ(controller.prompt(), QStringLiteral("Which one?"));
    EXPECT_EQ(controller.doneBtnTitle(), key("Done"));
    controller.choiceRowBtnAction(2, true);
    controller.choiceRowBtnAction(2, false); // a radio button turning off changes nothing
    EXPECT_EQ(controller.choicesArray(), QVariantList({QStringLiteral("Charlie")}));
    controller.selectAll();
    EXPECT_TRUE(controller.rowAt(0).checked && controller.rowAt(1).checked && controller.rowAt(2).checked);
    EXPECT_TRUE(controller.validateMenuItem(QStringLiteral("selectNone")));
    EXPECT_FALSE(controller.validateMenuItem(QStringLiteral("copy")));
}

TEST_F(ChoicesSheetTest, RowsSplitTheirTextAtTheFirstTab)
{
    show({}, {QStringLiteral("Alpha\t25 fps, Shots: 0003"), QStringLiteral("Bravo"), QStringLiteral("Charlie\tx\ty")},
         true, QStringLiteral("Pick"));
    EXPECT_EQ(controller.rowAt(0).title, QStringLiteral("Alpha"));
    EXPECT_EQ(controller.rowAt(0).detail, QStringLiteral("25 fps, Shots: 0003"));
    EXPECT_TRUE(controller.rowAt(0).hasDetailColumn);
    EXPECT_EQ(controller.rowAt(1).detail, QString());
    EXPECT_FALSE(controller.rowAt(1).hasDetailColumn);
    EXPECT_EQ(controller.rowAt(2).detail, QStringLiteral("x"));
    EXPECT_EQ(controller.rowAt(7).title, QString());
}

TEST_F(ChoicesSheetTest, TheMergeTargetAlwaysStaysChosen)
{
    show({QStringLiteral("Bravo")}, kNames, true, key("MergeProjects"));
    EXPECT_TRUE(controller.isPopupShown());
    EXPECT_EQ(controller.popupSelectedTitle(), QStringLiteral("Bravo"));
    EXPECT_EQ(controller.popupLabel(), key("IntoProject").toUpper());
    EXPECT_TRUE(controller.rowAt(1).isMergeTarget);
    EXPECT_FALSE(controller.isDoneBtnEnabled());

    controller.checkAllBtnAction();
    controller.checkNoneBtnAction();
    EXPECT_EQ(controller.choicesArray(), QVariantList({QStringLiteral("Bravo")}));
    EXPECT_FALSE(controller.isDoneBtnEnabled());

    controller.choiceRowBtnAction(1, false);
    EXPECT_EQ(controller.choicesArray(), QVariantList({QStringLiteral("Bravo")}));

    controller.popupBtnAction(2);
    EXPECT_EQ(controller.choicesArray(), QVariantList({QStringLiteral("Bravo"), QStringLiteral("Charlie")}));
    EXPECT_TRUE(controller.isDoneBtnEnabled());
    controller.doneBtnAction();
    ASSERT_EQ(delegate.answers.size(), 1u);
    EXPECT_EQ(delegate.answers[0].context, key("MergeProjects") + QStringLiteral("Charlie"));
}

TEST_F(ChoicesSheetTest, TheReplaceCheckboxBelongsToTheImportChooserAndIsStoredAtOnce)
{
    for (const QString& title : {QStringLiteral("Pick"), key("MergeProjects"), key("ChooseProjectsToDelete")}) {
        show({}, kNames, true, title);
        EXPECT_FALSE(controller.isReplaceLogDataCboxShown()) << title.toStdString();
    }
    show({}, kNames, true, key("ChooseProjectsToImport"));
    EXPECT_TRUE(controller.isReplaceLogDataCboxShown());
    controller.replaceLogDataOnImportCboxAction(true);
    EXPECT_EQ(harness.app().prefs()->integerForKey(QStringLiteral("replaceLogDataOnImportCbox")), 1);
    controller.cancelBtnAction();
    EXPECT_TRUE(controller.replaceLogDataOnImport());
    controller.replaceLogDataOnImportCboxAction(false);
    EXPECT_EQ(harness.app().prefs()->integerForKey(QStringLiteral("replaceLogDataOnImportCbox")), 0);
}

TEST_F(ChoicesSheetTest, TheWindowShowsTheControllerAndHandsClicksBack)
{
    VividodiAppDelegate& app = harness.app();
    ASSERT_TRUE(app.showChoicesOptionsValuesTitlePromptMultiChoiceChoicesDelegateActionBtnTitle(
        {QStringLiteral("Alpha")}, {QStringLiteral("Alpha\t25 fps, Shots: 0003, Notes: 0001"), QStringLiteral("Bravo"),
                                    QStringLiteral("Charlie")},
        kValues, key("ChooseProjectsToImport"), QString(), true, &delegate, key("Import")));
    ChoicesWindowController* window = app.choicesWindowController();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(app.sheetHost().attachedSheet(), window->window());
    EXPECT_EQ(app.window()->windowTitle(), key("ChooseProjectsToImport"));
    // A second sheet is refused while this one shows.
    EXPECT_FALSE(app.showChoicesOptionsValuesTitlePromptMultiChoiceChoicesDelegateActionBtnTitle(
        {}, kNames, kValues, QStringLiteral("Other"), QString(), true, &delegate, QString()));

    ASSERT_EQ(window->choicesTableView()->count(), 3);
    EXPECT_EQ(window->cellAt(0)->checkBtn()->text(), QStringLiteral("Alpha"));
    EXPECT_TRUE(window->cellAt(0)->checkBtn()->isChecked());
    EXPECT_TRUE(window->cellAt(0)->radioBtn()->isHidden());
    EXPECT_EQ(window->cellAt(0)->detailLabel()->text(), QStringLiteral("25 fps, Shots: 0003, Notes: 0001"));
    EXPECT_EQ(window->cellAt(0)->detailLabel()->font(), MainListCells::monospacedDigitsFont());
    EXPECT_EQ(window->doneBtn()->text(), key("Import"));
    EXPECT_FALSE(window->replaceLogDataOnImportCbox()->isHidden());
    EXPECT_TRUE(window->popupBtn()->isHidden());
    EXPECT_TRUE(window->promptLabel()->isHidden());

    window->cellAt(2)->checkBtn()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->cellAt(2)->checkBtn()->isChecked());
    window->doneBtn()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(app.mainWindowHasSheet());
    ASSERT_EQ(delegate.answers.size(), 1u);
    EXPECT_EQ(delegate.answers[0].choices, QVariantList({QStringLiteral("Alpha"), QStringLiteral("Charlie")}));
    EXPECT_EQ(app.window()->windowTitle(), key("CorvantideVividodi"));
}

// While the sheet shows, the Edit menu's Select All and Select None are
// enabled and act on it, from the menu and by their keys in the sheet's
// window, in a single-choice list too; once it has gone they are the main
// view's again.
TEST_F(ChoicesSheetTest, TheEditMenusSelectAllAndNoneActOnTheShownSheet)
{
    VividodiAppDelegate& app = harness.app();
    MainMenu* menu = app.mainMenu();
    QAction* selectAll = menu->item(QStringLiteral("selectAllMenuItem"));
    QAction* selectNone = menu->item(QStringLiteral("selectNoneMenuItem"));
    const auto enabledItems = [&] {
        menu->validateMenu(menu->menu(QStringLiteral("EditMenu")));
        return selectAll->isEnabled() && selectNone->isEnabled();
    };
    EXPECT_FALSE(enabledItems()) << "the main view has no rows to select";

    for (const bool multi : {true, false}) {
        SCOPED_TRACE(multi ? "checkboxes" : "radio buttons");
        ASSERT_TRUE(app.showChoicesOptionsValuesTitlePromptMultiChoiceChoicesDelegateActionBtnTitle(
            {QStringLiteral("Bravo")}, kNames, kValues, QStringLiteral("Pick"), QString(), multi, &delegate, QString()));
        ChoicesViewController* sheet = app.choicesViewController();
        EXPECT_TRUE(enabledItems());
        EXPECT_TRUE(menu->performItem(selectAll));
        EXPECT_EQ(sheet->choicesArray(), kValues);
        EXPECT_TRUE(menu->performItem(selectNone));
        EXPECT_EQ(sheet->choicesArray(), QVariantList());

        QDialog* window = app.choicesWindowController()->window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(sheet->choicesArray(), kValues) << "the key reaches the item from the sheet";

        sheet->cancelBtnAction();
        QCoreApplication::processEvents();
        EXPECT_FALSE(app.mainWindowHasSheet());
        EXPECT_FALSE(enabledItems());
        EXPECT_FALSE(menu->performItem(selectAll));
    }
}

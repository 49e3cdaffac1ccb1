// Alerts, the progress sheet, the dimmer and the one-sheet rule over the
// main window, driven headless with the alerts answered by the test.

#include "AppHarness.h"
#include "RecordingDelegate.h"

#include "LocalizedStrings.h"
#include "MainViewController.h"
#include "MainWindowController.h"
#include "MessageBoxAlertPresenter.h"
#include "ProgressViewController.h"
#include "ProgressWindowController.h"
#include "SheetHost.h"
#include "WindowDimmer.h"

#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class SheetServices : public ::testing::Test
{
protected:
    void SetUp() override { h.launchAndSettle(); }

    VividodiAppDelegate& app() { return h.app(); }
    bool dimmed() { return app().windowDimmer().isDimmed(); }
    QString title() { return app().window()->windowTitle(); }

    AppHarness h;
};

} // namespace

TEST_F(SheetServices, AlertButtonsAnswerByActionName)
{
    struct Case {
        const char* name;
        QStringList actionNames;
        QStringList buttonTitles;
        QString pressed;
        QStringList expected;
    };
    const QString cancel = NSLocalizedString(QStringLiteral("Cancel"));
    const Case cases[] = {
        {"first button, first action", {"x", "y"}, {"A", "B"}, "A", {"x"}},
        {"second button, second action", {"x", "y"}, {"A", "B"}, "B", {"y"}},
        {"the added Cancel sends nothing", {"x", "y"}, {"A", "B"}, cancel, {}},
        {"a button without its action sends nothing", {"x"}, {"A", "B"}, "B", {}},
        {"no titles: one default button, no action", {"x", "y"}, {}, "OK", {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        RecordingDelegate receiver;
        app().doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
            QStringLiteral("Export complete"), QStringLiteral("12 takes"), row.actionNames, row.buttonTitles, &receiver);
        ASSERT_NE(app().myAlert(), nullptr);
        EXPECT_EQ(app().myAlert()->title, QStringLiteral("Export complete"));
        EXPECT_EQ(app().sheetHost().attachedSheet(), app().myAlertSheet());
        EXPECT_TRUE(dimmed());
        const QStringList shownTitles = h.alerts().current()->content.buttonTitles;
        EXPECT_EQ(shownTitles, row.buttonTitles.isEmpty() ? QStringList() : row.buttonTitles + QStringList{cancel});

        ASSERT_TRUE(h.alerts().press(row.pressed));
        EXPECT_EQ(receiver.actions, row.expected);
        if (!row.expected.isEmpty()) {
            const QVariantMap object = receiver.objects.value(0).toMap();
            EXPECT_EQ(object.value(QStringLiteral("message")).toString(), QStringLiteral("12 takes"));
        }
        EXPECT_EQ(app().myAlert(), nullptr);
        EXPECT_FALSE(dimmed());
        EXPECT_FALSE(app().mainWindowHasSheet());
    }
}

TEST_F(SheetServices, DismissingAnAlertClearsItSoTheNextOneShows)
{
    RecordingDelegate receiver;
    app().doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
        QStringLiteral("First"), QString(), {"x"}, {"A"}, &receiver);
    app().dismissAlert();
    EXPECT_EQ(app().myAlert(), nullptr);
    EXPECT_FALSE(dimmed());
    EXPECT_FALSE(app().mainWindowHasSheet());
    EXPECT_TRUE(receiver.actions.isEmpty());

    app().doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("ImportClipsError"), QStringLiteral("NoSuchKey"));
    ASSERT_NE(app().myAlert(), nullptr);
    EXPECT_EQ(app().myAlert()->title, NSLocalizedString(QStringLiteral("ImportClipsError")));
    EXPECT_EQ(h.alerts().count(), 2);
}

TEST_F(SheetServices, AlertOfADelegateThatIsGoneSendsNothing)
{
    auto receiver = std::make_unique<RecordingDelegate>();
    app().doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
        QStringLiteral("T"), QString(), {"x"}, {"A"}, receiver.get());
    receiver.reset();
    EXPECT_TRUE(h.alerts().press(QStringLiteral("A")));
    EXPECT_EQ(app().myAlert(), nullptr);
}

TEST_F(SheetServices, RealMessageBoxAnswersItsButtonsByIndex)
{
    MessageBoxAlertPresenter presenter;
    int response = -1;
    AlertContent content{QStringLiteral("Title"), QStringLiteral("Message"), {"A", "B", "Cancel"}, 2};
    QDialog* sheet = presenter.beginAlert(app().sheetHost(), content, [&](int r) { response = r; });
    auto* box = qobject_cast<QMessageBox*>(sheet);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(app().sheetHost().attachedSheet(), box);
    QAbstractButton* b = nullptr;
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QLatin1String("B"))
            b = button;
    }
    ASSERT_NE(b, nullptr);
    b->click();
    EXPECT_EQ(response, AlertPresenter::kFirstButtonResponse + 1);
    EXPECT_FALSE(app().mainWindowHasSheet());

    presenter.beginAlert(app().sheetHost(), content, [&](int r) { response = r; });
    app().sheetHost().endSheet(app().sheetHost().attachedSheet(), 0);
    EXPECT_EQ(response, AlertPresenter::kNoButtonResponse);
}

TEST_F(SheetServices, RealMessageBoxKeepsEachTabbedSummaryLineOnOneLine)
{
    MessageBoxAlertPresenter presenter;
    const QString message = QStringLiteral("2\ttakes exported\n26\ttimed notes exported\n19\tsequences exported");
    QDialog* sheet = presenter.beginAlert(app().sheetHost(), {QStringLiteral("Export Complete"), message, {}, -1}, nullptr);
    auto* label = sheet->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(label, nullptr);
    QTest::qWait(0);
    // As tall at its width as with room to spare: no line wrapped.
    EXPECT_EQ(label->heightForWidth(label->width()), label->heightForWidth(4000));
    app().sheetHost().endSheet(sheet, 0);
}

TEST_F(SheetServices, ProgressSheetShowsItsTextsAndBarAndUpdatesInPlace)
{
    app().showProgressWithTitleMessageShowSpinnerShowCancelBtnProgressActionDelegate(
        QStringLiteral("Importing"), QStringLiteral("Reading Day 1"), false, false, 40, nullptr);
    ProgressViewController* progress = app().progressViewController();
    ASSERT_NE(progress, nullptr);
    QDialog* window = app().progressWindowController()->window();
    EXPECT_EQ(app().sheetHost().attachedSheet(), window);
    EXPECT_TRUE(dimmed());
    EXPECT_EQ(progress->titleLabel()->text(), QStringLiteral("Importing"));
    EXPECT_EQ(progress->messageLabel()->text(), QStringLiteral("Reading Day 1"));
    EXPECT_TRUE(progress->progressIndicator()->isVisibleTo(progress->view()));
    EXPECT_EQ(progress->progressIndicator()->value(), 40);
    EXPECT_FALSE(progress->isCancelBtnShown());
    EXPECT_EQ(window->height(), ProgressWindowController::kHeightWithoutCancel);

    RecordingDelegate receiver;
    app().showProgressWithTitleMessageShowSpinnerShowCancelBtnProgressActionDelegate(
        QStringLiteral("Importing"), QStringLiteral("Matching"), true, true, 0, &receiver);
    EXPECT_EQ(app().sheetHost().attachedSheet(), window);
    EXPECT_EQ(progress->messageLabel()->text(), QStringLiteral("Matching"));
    EXPECT_FALSE(progress->progressIndicator()->isVisibleTo(progress->view()));
    EXPECT_TRUE(progress->isCancelBtnShown());
    EXPECT_EQ(window->height(), ProgressWindowController::kHeightWithCancel);

    progress->cancelBtn()->click();
    EXPECT_EQ(receiver.actions, QStringList{"progressViewDidCancel"});
    EXPECT_FALSE(app().mainWindowHasSheet());
    EXPECT_FALSE(dimmed());

    // Title and message only: no bar.
    app().showProgressWithTitleMessage(QStringLiteral("Backing up"), QStringLiteral("Copying"));
    EXPECT_FALSE(progress->progressIndicator()->isVisibleTo(progress->view()));
    app().closeProgressWindow();
    EXPECT_FALSE(app().mainWindowHasSheet());
    EXPECT_EQ(receiver.actions.size(), 1);
}

TEST_F(SheetServices, AtMostOneSheetShowsOverTheMainWindow)
{
    // A progress call over another sheet is ignored.
    auto* choices = new QDialog;
    ASSERT_TRUE(app().launchSheet(choices, QStringLiteral("Choose projects")));
    EXPECT_EQ(title(), QStringLiteral("Choose projects"));
    app().showProgressWithTitleMessage(QStringLiteral("Importing"), QString());
    EXPECT_EQ(app().sheetHost().attachedSheet(), choices);
    // A second launched sheet waits for none: it is refused.
    auto* other = new QDialog;
    EXPECT_FALSE(app().launchSheet(other, QStringLiteral("Other")));
    delete other;
    app().sheetHost().endSheet(choices, 1);
    EXPECT_FALSE(app().mainWindowHasSheet());
    EXPECT_FALSE(dimmed());
    EXPECT_EQ(title(), NSLocalizedString(QStringLiteral("CorvantideVividodi")));

    // Nor does a sheet open over an alert.
    app().doAlertWithLocalizedTitleLocalizedMessage(QStringLiteral("ImportClipsError"), QString());
    auto* late = new QDialog;
    EXPECT_FALSE(app().launchSheet(late, QStringLiteral("Late")));
    delete late;
    EXPECT_TRUE(h.alerts().press(QStringLiteral("OK")));
}

TEST_F(SheetServices, DimmingIsNotCountedAndUndimmingRestoresTheTitle)
{
    app().window()->setWindowTitle(QStringLiteral("Choose a file"));
    app().dimMainWindow(true);
    app().dimMainWindowAndShowSpinner();
    EXPECT_TRUE(app().windowDimmer().isSpinnerShown());
    app().undimMainWindow();
    EXPECT_FALSE(dimmed());
    EXPECT_EQ(title(), NSLocalizedString(QStringLiteral("CorvantideVividodi")));
}

TEST(SheetServicesWithoutDimmer, UndimBeforeAnyDimDoesNothing)
{
    AppHarness h;
    h.launchAndSettle();
    h.app().window()->setWindowTitle(QStringLiteral("Untouched"));
    h.app().undimMainWindow();
    EXPECT_FALSE(h.app().windowDimmer().hasDimmerView());
    EXPECT_EQ(h.app().window()->windowTitle(), QStringLiteral("Untouched"));
}

TEST_F(SheetServices, ClicksNeverReachWhatLiesBehindTheDimmer)
{
    auto* button = new QPushButton(QStringLiteral("Behind"), app().mainViewController()->view());
    app().mainViewController()->view()->layout()->addWidget(button);
    app().window()->resize(800, 600);
    QCoreApplication::processEvents();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    const QPoint centre = button->mapTo(app().window(), button->rect().center());

    app().dimMainWindow(true);
    QWidget* hit = app().window()->childAt(centre);
    EXPECT_NE(hit, button);
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(app().window(), centre));
    EXPECT_EQ(clicks, 0);

    app().dimMainWindow(false);
    QTest::mouseClick(app().window()->childAt(centre), Qt::LeftButton, {},
                      app().window()->childAt(centre)->mapFrom(app().window(), centre));
    EXPECT_EQ(clicks, 1);
}

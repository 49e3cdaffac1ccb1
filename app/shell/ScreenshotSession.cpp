#include "ScreenshotSession.h"

#include "AboutWindowController.h"
#include "ChoicesViewController.h"
#include "ExportViewController.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "MainMenu.h"
#include "MainViewController.h"
#include "MainWindowController.h"
#include "ReleaseNotesWindowController.h"
#include "Scheduler.h"
#include "VellDragAndDropView.h"
#include "VividodiAppDelegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

namespace {
// Time for a window to be drawn before its picture is taken.
constexpr double kSettle = 0.6;
constexpr double kPoll = 0.1;
} // namespace

ScreenshotSession* ScreenshotSession::fromEnvironment(VividodiAppDelegate& app, QObject* parent)
{
    const QString folder = qEnvironmentVariable("VIVIDODI_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return nullptr;
    const QString prefix = qEnvironmentVariable("VIVIDODI_SCREENSHOT_PREFIX", QStringLiteral("vividodi"));
    return new ScreenshotSession(app, folder, prefix, parent);
}

ScreenshotSession::ScreenshotSession(VividodiAppDelegate& app, const QString& folder, const QString& prefix,
                                     QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_folder(folder)
    , m_prefix(prefix)
{
    QDir().mkpath(m_folder);
}

void ScreenshotSession::start()
{
    m_app.scheduler().performAfterDelay(kSettle, [this] {
        if (m_app.aboutWindowController() && m_app.aboutWindowController()->window()->isVisible())
            shoot(QStringLiteral("splash"));
        waitForMainWindow(200);
    }, this);
}

void ScreenshotSession::waitForMainWindow(int triesLeft)
{
    const bool ready = m_app.window()->isVisible() && m_app.okToQuit();
    if (!ready && triesLeft > 0) {
        m_app.scheduler().performAfterDelay(kPoll, [this, triesLeft] { waitForMainWindow(triesLeft - 1); }, this);
        return;
    }
    m_app.scheduler().performAfterDelay(kSettle, [this] {
        shoot(QStringLiteral("main"));
        showSheets();
    }, this);
}

void ScreenshotSession::showSheets()
{
    m_app.showProgressWithTitleMessageShowSpinnerShowCancelBtnProgressActionDelegate(
        QStringLiteral("Importing Day 1.fcpxml"), QStringLiteral("Matching 248 clips with the log…"), false, true, 62,
        nullptr);
    Scheduler& later = m_app.scheduler();
    later.performAfterDelay(kSettle, [this, &later] {
        shoot(QStringLiteral("progress"));
        m_app.closeProgressWindow();
        m_app.doAlertWithTitleMessageActionNamesActionBtnTitlesActionDelegate(
            QStringLiteral("Export complete"),
            QStringLiteral("212\tTakes\n36\tTimed notes\n4\tSequences"),
            {QStringLiteral("showExportedXMLinFinder")}, {QStringLiteral("Show in Folder")}, nullptr);
        later.performAfterDelay(kSettle, [this, &later] {
            shoot(QStringLiteral("alert"));
            m_app.dismissAlert();
            showProductionChooser();
            later.performAfterDelay(kSettle, [this, &later] {
                shoot(QStringLiteral("chooser"));
                if (ChoicesViewController* chooser = m_app.choicesViewController())
                    chooser->cancelBtnAction();
                // A drag of a document over the window.
                const QPointer<VellDragAndDropView> drop =
                    m_app.mainViewController() ? m_app.mainViewController()->dragAndDropView() : nullptr;
                if (drop)
                    drop->setHighlighted(true);
                later.performAfterDelay(kSettle, [this, &later, drop] {
                    shoot(QStringLiteral("drop"));
                    if (drop)
                        drop->setHighlighted(false);
                    m_app.showAboutPanel();
                    later.performAfterDelay(kSettle, [this] {
                        shoot(QStringLiteral("about"));
                        m_app.closeAboutWindow();
                        showReleaseNotesAndMenus();
                    }, this);
                }, this);
            }, this);
        }, this);
    }, this);
}

void ScreenshotSession::showReleaseNotesAndMenus()
{
    m_app.showReleaseNotes();
    Scheduler& later = m_app.scheduler();
    later.performAfterDelay(kSettle, [this, &later] {
        shoot(QStringLiteral("releasenotes"));
        if (m_app.releaseNotesWindowController())
            m_app.releaseNotesWindowController()->window()->close();
        m_app.mainWindowController()->makeKeyAndOrderFront();
        openMenu(QStringLiteral("DataMenu"));
        later.performAfterDelay(kSettle, [this, &later] {
            shoot(QStringLiteral("menu-data"));
            openMenu(QStringLiteral("ViewMenu"));
            later.performAfterDelay(kSettle, [this, &later] {
                shoot(QStringLiteral("menu-view"));
                openMenu(QStringLiteral("HelpMenu"));
                later.performAfterDelay(kSettle, [this, &later] {
                    shoot(QStringLiteral("menu-help"));
                    if (QMenu* help = m_app.mainMenu()->menu(QStringLiteral("HelpMenu")))
                        help->hide();
                    const QPointer<MainViewController> view = m_app.mainViewController();
                    if (view)
                        view->runCommand(QStringLiteral("exportBtnAction"));
                    later.performAfterDelay(kSettle, [this, view] {
                        shoot(QStringLiteral("export"));
                        if (view && view->exportViewController())
                            view->exportViewController()->cancelBtnAction();
                        showAccountSheet();
                    }, this);
                }, this);
            }, this);
        }, this);
    }, this);
}

// Drops the menu down from its title in the menu bar, as a click would.
void ScreenshotSession::openMenu(const QString& titleKey)
{
    MainMenu* mainMenu = m_app.mainMenu();
    for (QMenu* open : {mainMenu->menu(QStringLiteral("DataMenu")), mainMenu->menu(QStringLiteral("ViewMenu")),
                        mainMenu->menu(QStringLiteral("HelpMenu"))}) {
        if (open)
            open->hide();
    }
    QMenu* menu = mainMenu->menu(titleKey);
    QMenuBar* bar = mainMenu->menuBar();
    if (menu == nullptr || bar == nullptr)
        return;
    const QRect title = bar->actionGeometry(menu->menuAction());
    menu->popup(bar->mapToGlobal(title.bottomLeft()));
}

void ScreenshotSession::showProductionChooser()
{
    const QStringList names = {QStringLiteral("Harbour Lights"), QStringLiteral("Night Market"),
                               QStringLiteral("Pickups")};
    const QStringList options = {
        QStringLiteral("Harbour Lights\t25 fps, Shots: 0212, Notes: 0036"),
        QStringLiteral("Night Market\t23.976 - 29.97DF fps, Shots: 0048, Notes: 0007"),
        QStringLiteral("Pickups\tShots: 0000, Notes: 0002"),
    };
    m_app.showChoicesOptionsValuesTitlePromptMultiChoiceChoicesDelegateActionBtnTitle(
        {names.at(0), names.at(1)}, options, {names.at(0), names.at(1), names.at(2)},
        NSLocalizedString(QStringLiteral("ChooseProjectsToImport")), QString(), true, nullptr,
        NSLocalizedString(QStringLiteral("Import")));
}

void ScreenshotSession::shoot(const QString& step)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QString path = QDir(m_folder).filePath(QStringLiteral("%1-%2.png").arg(m_prefix, step));
    if (!screen->grabWindow(0).save(path))
        VELL_LOG(QStringLiteral("could not save '%1'").arg(path));
}

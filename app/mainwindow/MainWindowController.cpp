/*
 * Builds the main window around one vertical layout and gives out the helpers that work on it. The
 * strip is added first and stays the last item: the main view goes in at the top, and other
 * widgets go in just above the strip. The layout gives the spare height to the main view.
 */
#include "MainWindowController.h"

#include "AppIcon.h"
#include "ContentDimmer.h"
#include "MainViewController.h"
#include "TouchBarForwarding.h"
#include "TouchBarStrip.h"
#include "WindowSheetHost.h"

#include <QMainWindow>
#include <QVBoxLayout>

namespace {
constexpr int kDefaultWidth = 1180;
constexpr int kDefaultHeight = 760;
} // namespace

MainWindowController::MainWindowController(QObject* parent)
    : QObject(parent)
    , m_window(new QMainWindow)
{
    m_window->setObjectName(QStringLiteral("MainWindow"));
    m_window->setWindowIcon(AppIcon::icon());
    m_window->resize(kDefaultWidth, kDefaultHeight);
    m_window->setMinimumSize(720, 480);
    m_contentView = new QWidget(m_window);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_contentLayout = new QVBoxLayout(m_contentView);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    m_window->setCentralWidget(m_contentView);
    m_sheetHost = std::make_unique<WindowSheetHost>(m_window);
    m_dimmer = std::make_unique<ContentDimmer>(m_contentView);
    auto* strip = new TouchBarStrip(m_contentView);
    m_contentLayout->addWidget(strip, 0);
    m_touchBar = new TouchBarForwarding(strip, this);
}

MainWindowController::~MainWindowController()
{
    // The dimmer and the sheet host were made on the content view and the window, so they go
    // before those widgets are deleted.
    m_dimmer.reset();
    m_sheetHost.reset();
    delete m_window;
}

QMainWindow* MainWindowController::window() const
{
    return m_window;
}

MainViewController* MainWindowController::viewController() const
{
    return m_viewController;
}

void MainWindowController::setViewController(MainViewController* viewController)
{
    m_viewController = viewController;
    if (viewController == nullptr || viewController->view() == nullptr)
        return;
    // Stretch 1 against the strip's 0 lets the view take the spare height. Inserting also makes
    // the content view its parent, so ~MainViewController then leaves it alone.
    m_contentLayout->insertWidget(0, viewController->view(), 1);
    m_touchBar->setViewController(viewController);
    m_touchBar->setTouchBar(nullptr);
}

TouchBarStrip* MainWindowController::touchBarStrip() const
{
    return m_touchBar->strip();
}

void MainWindowController::addBelowMainView(QWidget* widget)
{
    // The strip is last, so count() - 1 is its index. With the view and the strip the count is 2
    // and the widget lands at 1; the next one lands at 2, below the first.
    m_contentLayout->insertWidget(m_contentLayout->count() - 1, widget, 0);
}

SheetHost& MainWindowController::sheetHost()
{
    return *m_sheetHost;
}

WindowDimmer& MainWindowController::dimmer()
{
    return *m_dimmer;
}

void MainWindowController::makeKeyAndOrderFront()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void MainWindowController::orderOut()
{
    m_window->hide();
}

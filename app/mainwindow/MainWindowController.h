#pragma once

// The one main window ("MainWindow") and what hangs on it: the content view
// the main view lives in, the sheets shown over it (SheetHost) and the cover
// that dims it while work runs (WindowDimmer). The window is ordered out and
// back, never remade: closing it only hides it.
//
// Layout of the content, top to bottom: the main view (everything the
// MainViewController shows), then room for a strip of buttons below it.

#include <QObject>
#include <QPointer>

#include <memory>

class ContentDimmer;
class TouchBarForwarding;
class TouchBarStrip;
class MainViewController;
class QMainWindow;
class QVBoxLayout;
class QWidget;
class SheetHost;
class WindowDimmer;
class WindowSheetHost;

class MainWindowController : public QObject
{
    Q_OBJECT

public:
    explicit MainWindowController(QObject* parent = nullptr);
    ~MainWindowController() override;

    QMainWindow* window() const;
    // The widget that holds the main view; the dimmer covers all of it.
    QWidget* contentView() const { return m_contentView; }

    MainViewController* viewController() const;
    // Puts the controller's view into the content view, filling it.
    void setViewController(MainViewController* viewController);

    // Adds a widget below the main view (the strip of shortcut buttons).
    void addBelowMainView(QWidget* widget);

    // The strip of shortcut buttons below the main view, filled by the main
    // view through the forwarding (its bar is cleared to be made again).
    TouchBarForwarding& touchBarForwarding() { return *m_touchBar; }
    TouchBarStrip* touchBarStrip() const;

    SheetHost& sheetHost();
    WindowDimmer& dimmer();

    // Shown, raised and given the keyboard; and hidden again.
    void makeKeyAndOrderFront();
    void orderOut();

private:
    QPointer<QMainWindow> m_window;
    QPointer<QWidget> m_contentView;
    QVBoxLayout* m_contentLayout = nullptr;
    QPointer<MainViewController> m_viewController;
    std::unique_ptr<WindowSheetHost> m_sheetHost;
    std::unique_ptr<ContentDimmer> m_dimmer;
    TouchBarForwarding* m_touchBar = nullptr;
};

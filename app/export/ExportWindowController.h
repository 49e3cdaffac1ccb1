#pragma once

// The window of the export options sheet: owns the sheet dialog (its view
// shows the view controller's state) for as long as the main view keeps the
// pair, and lets the dialog go with it; hands the window's strip of shortcut
// buttons over to the view controller.

#include <QObject>
#include <QPointer>

class ExportView;
class ExportViewController;
class QWidget;
class TouchBarForwarding;

class ExportWindowController : public QObject
{
    Q_OBJECT

public:
    ExportWindowController(ExportViewController& viewController, QWidget* parent);
    ~ExportWindowController() override;

    ExportView* window() const { return m_window; }
    ExportViewController* viewController() const { return m_viewController; }
    TouchBarForwarding& touchBarForwarding() const { return *m_touchBar; }

private:
    QPointer<ExportViewController> m_viewController;
    QPointer<ExportView> m_window;
    TouchBarForwarding* m_touchBar = nullptr;
};

#pragma once

// The release notes window ("ReleaseNotesWindow"): an ordinary window of
// its own beside the main window, made once and reused.

#include <QObject>
#include <QPointer>

class ReleaseNotesViewController;
class QWidget;

class ReleaseNotesWindowController : public QObject
{
    Q_OBJECT

public:
    explicit ReleaseNotesWindowController(QObject* parent = nullptr);
    ~ReleaseNotesWindowController() override;

    QWidget* window() const { return m_window; }
    ReleaseNotesViewController* viewController() const;
    // Puts the view controller's view into the window, filling it.
    void setViewController(ReleaseNotesViewController* viewController);

private:
    QPointer<QWidget> m_window;
    QPointer<ReleaseNotesViewController> m_viewController;
};

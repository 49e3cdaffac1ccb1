#pragma once

// The About window ("AboutWindow"), shown two ways: as the start-up splash
// (no frame, no buttons, not movable) and as a panel from the menu (a close
// button in its frame, movable by its background). Its title is never shown.
// Below the view lies the window's strip of shortcut buttons, which the
// view controller fills for the panel and never for the splash.

#include <QObject>
#include <QPointer>

class AboutViewController;
class QWidget;
class TouchBarForwarding;

class AboutWindowController : public QObject
{
    Q_OBJECT

public:
    explicit AboutWindowController(QObject* parent = nullptr);
    ~AboutWindowController() override;

    QWidget* window() const;
    AboutViewController* viewController() const;
    // Puts the view controller's view into the window's content.
    void setViewController(AboutViewController* viewController);

    // The window's frame and behaviour for a splash or a panel; takes effect
    // the next time the window shows.
    void configureAsSplash(bool splash);
    bool isMovableByWindowBackground() const;

    TouchBarForwarding& touchBarForwarding() const { return *m_touchBar; }

private:
    QPointer<QWidget> m_window;
    QPointer<AboutViewController> m_viewController;
    TouchBarForwarding* m_touchBar = nullptr;
};

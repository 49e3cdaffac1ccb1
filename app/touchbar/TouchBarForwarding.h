#pragma once

// The part of a window controller that hands its strip over to its view
// controller: it asks the view controller for the bar and for each item,
// and shows them in the strip. A view controller rebuilds its bar through
// setTouchBar(nullptr), after which the bar is asked for again at once.
//
// The view controller is held weakly: once it is gone (or while the strips
// are turned off) the window has no bar and its strip is hidden. The bar is
// made again each time the window shows, so a window shown after the strips
// were turned on or off follows the setting.

#include "TouchBarProvider.h"
#include "WatchedPointer.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class TouchBarStrip;

class TouchBarForwarding : public QObject
{
    Q_OBJECT

public:
    // The strip lies in its window already.
    explicit TouchBarForwarding(TouchBarStrip* strip, QObject* parent = nullptr);
    ~TouchBarForwarding() override;

    // Whether there are strips at all: the View menu's setting.
    static bool hasTouchBarAPI();

    void setViewController(TouchBarProvider* viewController);
    TouchBarProvider* viewController() const;
    // A further condition for having a bar (the About window has none as a splash).
    void setBarCondition(std::function<bool()> condition) { m_condition = std::move(condition); }

    std::optional<QStringList> makeTouchBar();
    std::optional<TouchBarItem> touchBarMakeItemForIdentifier(const QString& identifier);

    // The strip while it shows a bar; null otherwise.
    TouchBarStrip* touchBar() const;
    // Drops the bar; it is made again at once from the view controller.
    void setTouchBar(std::nullptr_t);
    TouchBarStrip* strip() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TouchBarStrip> m_strip;
    QPointer<QWidget> m_window;
    WatchedPointer<TouchBarProvider> m_viewController;
    bool m_hasBar = false;
    std::function<bool()> m_condition;
};

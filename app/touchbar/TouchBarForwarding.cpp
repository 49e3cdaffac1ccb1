#include "TouchBarForwarding.h"

#include "TouchBarStrip.h"

#include <QEvent>

TouchBarForwarding::TouchBarForwarding(TouchBarStrip* strip, QObject* parent)
    : QObject(parent)
    , m_strip(strip)
    , m_window(strip ? strip->window() : nullptr)
{
    if (m_window)
        m_window->installEventFilter(this);
}

TouchBarForwarding::~TouchBarForwarding() = default;

bool TouchBarForwarding::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Show)
        setTouchBar(nullptr);
    return QObject::eventFilter(watched, event);
}

bool TouchBarForwarding::hasTouchBarAPI()
{
    return TouchBarStrip::isShownSetting();
}

void TouchBarForwarding::setViewController(TouchBarProvider* viewController)
{
    m_viewController = WatchedPointer<TouchBarProvider>(viewController);
}

TouchBarProvider* TouchBarForwarding::viewController() const
{
    return m_viewController.get();
}

std::optional<QStringList> TouchBarForwarding::makeTouchBar()
{
    TouchBarProvider* provider = viewController();
    if (!provider || !hasTouchBarAPI() || (m_condition && !m_condition()))
        return std::nullopt;
    return provider->makeTouchBar();
}

std::optional<TouchBarItem> TouchBarForwarding::touchBarMakeItemForIdentifier(const QString& identifier)
{
    TouchBarProvider* provider = viewController();
    if (!provider || !hasTouchBarAPI())
        return std::nullopt;
    return provider->makeTouchbarItemForIdentifier(identifier);
}

TouchBarStrip* TouchBarForwarding::strip() const
{
    return m_strip;
}

TouchBarStrip* TouchBarForwarding::touchBar() const
{
    return m_hasBar ? m_strip.data() : nullptr;
}

void TouchBarForwarding::setTouchBar(std::nullptr_t)
{
    if (!m_strip)
        return;
    const std::optional<QStringList> bar = makeTouchBar();
    m_hasBar = bar.has_value();
    if (!bar) {
        m_strip->clearBar();
        m_strip->hide();
        return;
    }
    m_strip->showBar(*bar, [this](const QString& identifier) { return touchBarMakeItemForIdentifier(identifier); });
    m_strip->show();
}

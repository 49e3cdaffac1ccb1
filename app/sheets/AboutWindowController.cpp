#include "AboutWindowController.h"

#include "AboutViewController.h"
#include "TouchBarForwarding.h"
#include "TouchBarStrip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The view's size; the strip, when shown, adds to the window's height.
constexpr QSize kViewSize(398, 458);

// A window that a drag anywhere on its background moves, when allowed.
class AboutWindow : public QWidget
{
public:
    AboutWindow() { setObjectName(QStringLiteral("AboutWindow")); }

    bool movableByBackground = false;

protected:
    // A thin edge, so the frameless splash stands apart from what lies behind.
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (movableByBackground && event->button() == Qt::LeftButton) {
            m_grab = event->globalPosition().toPoint() - frameGeometry().topLeft();
            m_dragging = true;
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_dragging && movableByBackground) {
            move(event->globalPosition().toPoint() - m_grab);
            event->accept();
            return;
        }
        QWidget::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        m_dragging = false;
        QWidget::mouseReleaseEvent(event);
    }

private:
    QPoint m_grab;
    bool m_dragging = false;
};

} // namespace

AboutWindowController::AboutWindowController(QObject* parent)
    : QObject(parent)
    , m_window(new AboutWindow)
{
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* strip = new TouchBarStrip(m_window);
    layout->addWidget(strip);
    m_touchBar = new TouchBarForwarding(strip, this);
    // No bar for the splash.
    m_touchBar->setBarCondition([this] { return isMovableByWindowBackground(); });
    configureAsSplash(false);
}

AboutWindowController::~AboutWindowController()
{
    delete m_window;
}

QWidget* AboutWindowController::window() const
{
    return m_window;
}

AboutViewController* AboutWindowController::viewController() const
{
    return m_viewController;
}

void AboutWindowController::setViewController(AboutViewController* viewController)
{
    if (viewController == nullptr || viewController->view() == nullptr)
        return;
    m_viewController = viewController;
    viewController->view()->setFixedSize(kViewSize);
    static_cast<QVBoxLayout*>(m_window->layout())->insertWidget(0, viewController->view());
    viewController->setWindow(m_window);
    m_touchBar->setViewController(viewController);
}

void AboutWindowController::configureAsSplash(bool splash)
{
    auto* window = static_cast<AboutWindow*>(m_window.data());
    // Minimise and zoom never show; the close button only as a panel.
    const Qt::WindowFlags flags = splash
        ? Qt::WindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
        : Qt::WindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    if (window->windowFlags() != flags)
        window->setWindowFlags(flags);
    window->movableByBackground = !splash;
}

bool AboutWindowController::isMovableByWindowBackground() const
{
    return static_cast<const AboutWindow*>(m_window.data())->movableByBackground;
}

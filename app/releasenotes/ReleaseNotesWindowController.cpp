#include "ReleaseNotesWindowController.h"

#include "ReleaseNotesViewController.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Tells its view controller when it shows, as a window's appearance does.
class ReleaseNotesWindow : public QWidget
{
public:
    QPointer<ReleaseNotesViewController> viewController;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Show && viewController)
            viewController->viewWillAppear();
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::Show && viewController)
            viewController->viewDidAppear();
        return handled;
    }
};

} // namespace

ReleaseNotesWindowController::ReleaseNotesWindowController(QObject* parent)
    : QObject(parent)
    , m_window(new ReleaseNotesWindow)
{
    m_window->setObjectName(QStringLiteral("ReleaseNotesWindow"));
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_window->resize(620, 640);
}

ReleaseNotesWindowController::~ReleaseNotesWindowController()
{
    delete m_window;
}

ReleaseNotesViewController* ReleaseNotesWindowController::viewController() const
{
    return m_viewController;
}

void ReleaseNotesWindowController::setViewController(ReleaseNotesViewController* viewController)
{
    if (viewController == nullptr || viewController->view() == nullptr)
        return;
    m_viewController = viewController;
    static_cast<ReleaseNotesWindow*>(m_window.data())->viewController = viewController;
    m_window->layout()->addWidget(viewController->view());
    viewController->setWindow(m_window);
}

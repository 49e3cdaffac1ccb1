#include "ProgressWindowController.h"

#include "ProgressViewController.h"
#include "SheetDialog.h"

#include <QVBoxLayout>

ProgressWindowController::ProgressWindowController(QObject* parent)
    : QObject(parent)
    , m_window(new SheetDialog)
{
    m_window->setObjectName(QStringLiteral("ProgressWindow"));
    m_window->setRejectHandler([] {});
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    setContentSize({kContentWidth, kHeightWithoutCancel});
}

ProgressWindowController::~ProgressWindowController()
{
    delete m_window;
}

QDialog* ProgressWindowController::window() const
{
    return m_window;
}

void ProgressWindowController::setViewController(ProgressViewController* viewController)
{
    if (viewController == nullptr || viewController->view() == nullptr)
        return;
    m_window->layout()->addWidget(viewController->view());
    viewController->setWindow(m_window);
    // Escape means cancel only while there is a cancel button to press.
    const QPointer<ProgressViewController> guard(viewController);
    m_window->setRejectHandler([guard] {
        if (guard && guard->isCancelBtnShown())
            guard->cancelBtnAction();
    });
}

QSize ProgressWindowController::contentSize() const
{
    return m_window->size();
}

void ProgressWindowController::setContentSize(const QSize& size)
{
    m_window->setFixedSize(size);
}

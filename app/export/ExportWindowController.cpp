#include "ExportWindowController.h"

#include "ExportView.h"
#include "ExportViewController.h"
#include "TouchBarForwarding.h"

ExportWindowController::ExportWindowController(ExportViewController& viewController, QWidget* parent)
    : m_viewController(&viewController)
    , m_window(new ExportView(viewController, parent))
{
    m_window->setWindowTitle(QStringLiteral("ExportWindow"));
    m_window->resize(860, 600);
    m_touchBar = new TouchBarForwarding(m_window->touchBarStrip(), this);
    m_touchBar->setViewController(&viewController);
}

ExportWindowController::~ExportWindowController()
{
    // The sheet may still be closing: it goes once its events are done.
    if (m_window)
        m_window->deleteLater();
}

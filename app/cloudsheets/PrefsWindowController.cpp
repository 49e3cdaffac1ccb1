#include "PrefsWindowController.h"

#include "LocalizedStrings.h"
#include "PrefsView.h"
#include "PrefsViewController.h"
#include "SheetDialog.h"
#include "TouchBarForwarding.h"
#include "TouchBarStrip.h"

#include <QVBoxLayout>

PrefsWindowController::PrefsWindowController(PrefsViewController& viewController, QObject* parent)
    : QObject(parent)
    , m_viewController(viewController)
    , m_window(new SheetDialog)
{
    m_window->setObjectName(QStringLiteral("PrefsWindow"));
    m_window->setWindowTitle(NSLocalizedString(QStringLiteral("CorvantideCloudPrefs")));
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_view = new PrefsView(viewController, m_window);
    layout->addWidget(m_view);
    auto* strip = new TouchBarStrip(m_window);
    layout->addWidget(strip);
    m_touchBar = new TouchBarForwarding(strip, this);
    m_touchBar->setViewController(&viewController);
    viewController.setWindow(m_window);
    viewController.setWindowController(this);
    const QPointer<PrefsViewController> guard(&viewController);
    m_window->setRejectHandler([guard] {
        if (guard)
            guard->cancelOperation();
    });
}

PrefsWindowController::~PrefsWindowController()
{
    delete m_window;
}

QDialog* PrefsWindowController::window() const
{
    return m_window;
}

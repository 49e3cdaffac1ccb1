#include "ListSheetWindowController.h"

#include "ChoicesViewController.h"
#include "LocalizedStrings.h"
#include "SheetDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ListSheetWindowController::ListSheetWindowController(ChoicesViewController* viewController, const QString& windowName,
                                                     const QString& viewName, QObject* parent)
    : QObject(parent)
    , m_viewController(viewController)
    , m_window(new SheetDialog)
{
    m_window->setObjectName(windowName);
    m_view = new QWidget(m_window);
    m_view->setObjectName(viewName);
    auto* outer = new QVBoxLayout(m_window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_view);

    // Sheets have no title bar of their own: a heading stands for it.
    m_titleLabel = new QLabel(m_view);
    QFont heading = m_titleLabel->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.15);
    m_titleLabel->setFont(heading);
    m_promptLabel = new QLabel(m_view);
    m_promptLabel->setWordWrap(true);

    m_layout = new QVBoxLayout(m_view);
    m_layout->setContentsMargins(20, 16, 20, 16);
    m_layout->addWidget(m_titleLabel);
    m_layout->addWidget(m_promptLabel);

    connect(viewController, &ChoicesViewController::changed, this, &ListSheetWindowController::reloadFromController);
    const QPointer<SheetDialog> window = m_window;
    viewController->setCloser([this, window] {
        sheetWillClose();
        if (window)
            window->done(0);
    });
    const QPointer<ChoicesViewController> guard(viewController);
    m_window->setRejectHandler([guard] {
        if (guard)
            guard->cancelBtnAction();
    });
}

ListSheetWindowController::~ListSheetWindowController()
{
    if (m_viewController)
        m_viewController->setCloser({});
    delete m_window;
}

QDialog* ListSheetWindowController::window() const
{
    return m_window;
}

ChoicesViewController* ListSheetWindowController::listViewController() const
{
    return m_viewController;
}

void ListSheetWindowController::setContentSize(const QSize& size)
{
    m_window->resize(size);
}

QListWidget* ListSheetWindowController::makeChoicesTableView(QWidget* parent)
{
    m_choicesTableView = new QListWidget(parent);
    m_choicesTableView->setAlternatingRowColors(true);
    return m_choicesTableView;
}

QHBoxLayout* ListSheetWindowController::addButtonRow()
{
    m_cancelBtn = new QPushButton(NSLocalizedString(QStringLiteral("Cancel")), m_view);
    m_cancelBtn->setAutoDefault(false);
    const QPointer<ChoicesViewController> controller = m_viewController;
    connect(m_cancelBtn, &QPushButton::clicked, controller, &ChoicesViewController::cancelBtnAction);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_cancelBtn);
    m_layout->addLayout(row);
    return row;
}

QWidget* ListSheetWindowController::cellWidgetAt(int row) const
{
    QListWidgetItem* item = m_choicesTableView->item(row);
    return item ? m_choicesTableView->itemWidget(item) : nullptr;
}

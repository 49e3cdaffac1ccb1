#include "ChoicesWindowController.h"

#include "AppServices.h"
#include "ChoicesViewController.h"
#include "LocalizedStrings.h"
#include "MainListCells.h"
#include "SheetDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The merge target's title: blue, or a warm yellow that reads on dark rows.
QColor mergeTargetColor()
{
    return myApp()->isDarkMode() ? QColor(254, 203, 39) : QColor(Qt::blue);
}

} // namespace

ChoicesTableCellView::ChoicesTableCellView(QWidget* parent)
    : QWidget(parent)
    , m_checkBtn(new QCheckBox(this))
    , m_radioBtn(new QRadioButton(this))
    , m_detailLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("ChoicesCell"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 2, 12, 2);
    layout->addWidget(m_checkBtn);
    layout->addWidget(m_radioBtn);
    layout->addStretch(1);
    layout->addWidget(m_detailLabel);
    m_detailLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each row is its own group: the controller decides which one is on.
    m_radioBtn->setAutoExclusive(false);
}

ChoicesWindowController::ChoicesWindowController(ChoicesViewController* viewController, QObject* parent)
    : QObject(parent)
    , m_viewController(viewController)
    , m_window(new SheetDialog)
{
    m_window->setObjectName(QStringLiteral("ChoicesWindow"));
    auto* view = new QWidget(m_window);
    view->setObjectName(QStringLiteral("ChoicesView"));
    auto* outer = new QVBoxLayout(m_window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(view);

    m_titleLabel = new QLabel(view);
    QFont heading = m_titleLabel->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.15);
    m_titleLabel->setFont(heading);
    m_promptLabel = new QLabel(view);
    m_promptLabel->setWordWrap(true);
    m_popupLabel = new QLabel(view);
    m_popupBtn = new QComboBox(view);
    m_choicesTableView = new QListWidget(view);
    m_choicesTableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_choicesTableView->setFocusPolicy(Qt::NoFocus);
    m_choicesTableView->setAlternatingRowColors(true);
    m_checkAllBtn = new QPushButton(NSLocalizedString(QStringLiteral("CheckAll")), view);
    m_checkNoneBtn = new QPushButton(NSLocalizedString(QStringLiteral("CheckNone")), view);
    m_replaceLogDataOnImportCbox = new QCheckBox(NSLocalizedString(QStringLiteral("ReplaceExistingLogData")), view);
    m_cancelBtn = new QPushButton(NSLocalizedString(QStringLiteral("Cancel")), view);
    m_doneBtn = new QPushButton(view);
    m_doneBtn->setDefault(true);
    for (QPushButton* button : {m_checkAllBtn, m_checkNoneBtn, m_cancelBtn})
        button->setAutoDefault(false);

    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_promptLabel);
    auto* popupRow = new QHBoxLayout;
    popupRow->addWidget(m_popupLabel);
    popupRow->addWidget(m_popupBtn, 1);
    layout->addLayout(popupRow);
    layout->addWidget(m_choicesTableView, 1);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(m_checkAllBtn);
    checkRow->addWidget(m_checkNoneBtn);
    checkRow->addSpacing(12);
    checkRow->addWidget(m_replaceLogDataOnImportCbox);
    checkRow->addStretch(1);
    layout->addLayout(checkRow);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_cancelBtn);
    buttonRow->addWidget(m_doneBtn);
    layout->addLayout(buttonRow);

    ChoicesViewController* controller = viewController;
    connect(m_doneBtn, &QPushButton::clicked, controller, &ChoicesViewController::doneBtnAction);
    connect(m_cancelBtn, &QPushButton::clicked, controller, &ChoicesViewController::cancelBtnAction);
    connect(m_checkAllBtn, &QPushButton::clicked, controller, &ChoicesViewController::checkAllBtnAction);
    connect(m_checkNoneBtn, &QPushButton::clicked, controller, &ChoicesViewController::checkNoneBtnAction);
    connect(m_replaceLogDataOnImportCbox, &QCheckBox::toggled, controller,
            &ChoicesViewController::replaceLogDataOnImportCboxAction);
    connect(m_popupBtn, &QComboBox::activated, controller, &ChoicesViewController::popupBtnAction);
    connect(controller, &ChoicesViewController::changed, this, &ChoicesWindowController::reloadFromController);

    const QPointer<SheetDialog> window = m_window;
    controller->setCloser([window] {
        if (window)
            window->done(0);
    });
    const QPointer<ChoicesViewController> guard(controller);
    m_window->setRejectHandler([guard] {
        if (guard)
            guard->cancelBtnAction();
    });
}

ChoicesWindowController::~ChoicesWindowController()
{
    if (m_viewController)
        m_viewController->setCloser({});
    delete m_window;
}

QDialog* ChoicesWindowController::window() const
{
    return m_window;
}

void ChoicesWindowController::setContentSize(const QSize& size)
{
    m_window->resize(size);
}

ChoicesTableCellView* ChoicesWindowController::cellAt(int row) const
{
    QListWidgetItem* item = m_choicesTableView->item(row);
    return item ? qobject_cast<ChoicesTableCellView*>(m_choicesTableView->itemWidget(item)) : nullptr;
}

void ChoicesWindowController::reloadFromController()
{
    const ChoicesViewController* c = m_viewController;
    if (c == nullptr)
        return;
    // Sheets have no title bar of their own: the question heads the sheet.
    m_titleLabel->setText(c->context());
    m_promptLabel->setVisible(c->isPromptShown());
    m_promptLabel->setText(c->prompt());
    m_checkAllBtn->setVisible(c->areCheckAllAndNoneShown());
    m_checkNoneBtn->setVisible(c->areCheckAllAndNoneShown());
    m_doneBtn->setText(c->doneBtnTitle());
    m_doneBtn->setEnabled(c->isDoneBtnEnabled());
    {
        const QSignalBlocker blocker(m_replaceLogDataOnImportCbox);
        m_replaceLogDataOnImportCbox->setVisible(c->isReplaceLogDataCboxShown());
        m_replaceLogDataOnImportCbox->setChecked(c->replaceLogDataOnImport());
    }
    {
        const QSignalBlocker blocker(m_popupBtn);
        m_popupLabel->setVisible(c->isPopupShown());
        m_popupLabel->setText(c->popupLabel());
        m_popupBtn->setVisible(c->isPopupShown());
        m_popupBtn->setEnabled(c->isPopupShown());
        const QStringList items = c->popupItems();
        QStringList shown;
        for (int i = 0; i < m_popupBtn->count(); ++i)
            shown << m_popupBtn->itemText(i);
        if (shown != items) {
            m_popupBtn->clear();
            m_popupBtn->addItems(items);
        }
        m_popupBtn->setCurrentIndex(c->popupSelectedIndex());
    }
    if (c->optionsArray() != m_shownOptions || c->isMultiChoice() != m_shownMultiChoice
        || m_choicesTableView->count() != c->numberOfRows())
        rebuildRows();
    refreshRows();
}

void ChoicesWindowController::rebuildRows()
{
    m_choicesTableView->clear();
    m_shownOptions = m_viewController->optionsArray();
    m_shownMultiChoice = m_viewController->isMultiChoice();
    for (int row = 0; row < m_viewController->numberOfRows(); ++row) {
        auto* item = new QListWidgetItem(m_choicesTableView);
        auto* cell = new ChoicesTableCellView;
        item->setSizeHint(cell->sizeHint());
        m_choicesTableView->setItemWidget(item, cell);
        const QPointer<ChoicesViewController> controller(m_viewController);
        // Queued: the click's own signal has finished before the rows change.
        connect(cell->checkBtn(), &QCheckBox::clicked, this, [controller, row](bool on) {
            if (controller)
                controller->choiceRowBtnAction(row, on);
        }, Qt::QueuedConnection);
        connect(cell->radioBtn(), &QRadioButton::clicked, this, [controller, row](bool on) {
            if (controller)
                controller->choiceRowBtnAction(row, on);
        }, Qt::QueuedConnection);
    }
}

void ChoicesWindowController::refreshRows()
{
    const bool multi = m_viewController->isMultiChoice();
    for (int row = 0; row < m_choicesTableView->count(); ++row) {
        ChoicesTableCellView* cell = cellAt(row);
        if (cell == nullptr)
            continue;
        const ChoicesViewController::Row shown = m_viewController->rowAt(row);
        const QSignalBlocker checkBlocker(cell->checkBtn());
        const QSignalBlocker radioBlocker(cell->radioBtn());
        cell->checkBtn()->setVisible(multi);
        cell->checkBtn()->setEnabled(multi);
        cell->radioBtn()->setVisible(!multi);
        cell->radioBtn()->setEnabled(!multi);
        QAbstractButton* button = multi ? static_cast<QAbstractButton*>(cell->checkBtn())
                                        : static_cast<QAbstractButton*>(cell->radioBtn());
        button->setText(shown.title);
        button->setChecked(shown.checked);
        // The box is filled with the button colour: on the list's own
        // colour it would vanish in the dark appearance.
        QPalette palette = m_window->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        if (shown.isMergeTarget) {
            palette.setColor(QPalette::WindowText, mergeTargetColor());
            palette.setColor(QPalette::ButtonText, mergeTargetColor());
        }
        button->setPalette(palette);
        cell->detailLabel()->setText(shown.detail);
        cell->detailLabel()->setFont(shown.hasDetailColumn ? MainListCells::monospacedDigitsFont() : QFont());
    }
}

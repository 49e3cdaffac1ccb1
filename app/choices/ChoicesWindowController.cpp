#include "ChoicesWindowController.h"

#include "AppServices.h"
#include "ChoicesViewController.h"
#include "LocalizedStrings.h"
#include "MainListCells.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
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
    : ListSheetWindowController(viewController, QStringLiteral("ChoicesWindow"), QStringLiteral("ChoicesView"), parent)
{
    QWidget* view = this->view();
    m_popupLabel = new QLabel(view);
    m_popupBtn = new QComboBox(view);
    QListWidget* list = makeChoicesTableView(view);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    m_checkAllBtn = new QPushButton(NSLocalizedString(QStringLiteral("CheckAll")), view);
    m_checkNoneBtn = new QPushButton(NSLocalizedString(QStringLiteral("CheckNone")), view);
    m_replaceLogDataOnImportCbox = new QCheckBox(NSLocalizedString(QStringLiteral("ReplaceExistingLogData")), view);
    for (QPushButton* button : {m_checkAllBtn, m_checkNoneBtn})
        button->setAutoDefault(false);

    QVBoxLayout* layout = viewLayout();
    auto* popupRow = new QHBoxLayout;
    popupRow->addWidget(m_popupLabel);
    popupRow->addWidget(m_popupBtn, 1);
    layout->addLayout(popupRow);
    layout->addWidget(list, 1);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(m_checkAllBtn);
    checkRow->addWidget(m_checkNoneBtn);
    checkRow->addSpacing(12);
    checkRow->addWidget(m_replaceLogDataOnImportCbox);
    checkRow->addStretch(1);
    layout->addLayout(checkRow);
    QHBoxLayout* buttonRow = addButtonRow();
    m_doneBtn = new QPushButton(view);
    m_doneBtn->setDefault(true);
    buttonRow->addWidget(m_doneBtn);

    ChoicesViewController* controller = viewController;
    connect(m_doneBtn, &QPushButton::clicked, controller, &ChoicesViewController::doneBtnAction);
    connect(m_checkAllBtn, &QPushButton::clicked, controller, &ChoicesViewController::checkAllBtnAction);
    connect(m_checkNoneBtn, &QPushButton::clicked, controller, &ChoicesViewController::checkNoneBtnAction);
    connect(m_replaceLogDataOnImportCbox, &QCheckBox::toggled, controller,
            &ChoicesViewController::replaceLogDataOnImportCboxAction);
    connect(m_popupBtn, &QComboBox::activated, controller, &ChoicesViewController::popupBtnAction);
}

ChoicesTableCellView* ChoicesWindowController::cellAt(int row) const
{
    return qobject_cast<ChoicesTableCellView*>(cellWidgetAt(row));
}

void ChoicesWindowController::reloadFromController()
{
    const ChoicesViewController* c = viewController();
    if (c == nullptr)
        return;
    // The question heads the sheet.
    titleLabel()->setText(c->context());
    promptLabel()->setVisible(c->isPromptShown());
    promptLabel()->setText(c->prompt());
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
        || choicesTableView()->count() != c->numberOfRows())
        rebuildRows();
    refreshRows();
}

void ChoicesWindowController::rebuildRows()
{
    QListWidget* list = choicesTableView();
    list->clear();
    m_shownOptions = viewController()->optionsArray();
    m_shownMultiChoice = viewController()->isMultiChoice();
    for (int row = 0; row < viewController()->numberOfRows(); ++row) {
        auto* item = new QListWidgetItem(list);
        auto* cell = new ChoicesTableCellView;
        item->setSizeHint(cell->sizeHint());
        list->setItemWidget(item, cell);
        const QPointer<ChoicesViewController> controller(viewController());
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
    const bool multi = viewController()->isMultiChoice();
    for (int row = 0; row < choicesTableView()->count(); ++row) {
        ChoicesTableCellView* cell = cellAt(row);
        if (cell == nullptr)
            continue;
        const ChoicesViewController::Row shown = viewController()->rowAt(row);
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
        QPalette palette = window()->palette();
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

#include "CloudBackupsWindowController.h"

#include "AppServices.h"
#include "CloudBackupsViewController.h"
#include "LocalizedStrings.h"
#include "TouchBarForwarding.h"
#include "TouchBarStrip.h"
#include "VellDimmerView.h"
#include "VellSpinnerView.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kStatusWidth = 320;
constexpr int kImageSide = 48;

// Red that reads on light and dark rows alike.
QColor warningColor()
{
    return myApp()->isDarkMode() ? QColor(255, 105, 97) : QColor(196, 30, 30);
}

} // namespace

CloudBackupsTableCellView::CloudBackupsTableCellView(QWidget* parent)
    : QWidget(parent)
    , m_textLabel(new QLabel(this))
    , m_detailLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("CloudBackupsCell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(1);
    QFont title = m_textLabel->font();
    title.setBold(true);
    m_textLabel->setFont(title);
    QFont detail = m_detailLabel->font();
    detail.setPointSizeF(detail.pointSizeF() * 0.9);
    m_detailLabel->setFont(detail);
    layout->addWidget(m_textLabel);
    layout->addWidget(m_detailLabel);
    // Clicks select the row underneath.
    m_textLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_detailLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

CloudBackupsWindowController::CloudBackupsWindowController(CloudBackupsViewController* viewController, QObject* parent)
    : ListSheetWindowController(viewController, QStringLiteral("CloudBackupsWindow"), QStringLiteral("CloudBackupsView"),
                                parent)
{
    QWidget* view = this->view();
    titleLabel()->setText(NSLocalizedString(QStringLiteral("ChooseBackupToImport")));
    m_searchField = new QLineEdit(view);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setClearButtonEnabled(true);

    m_listArea = new QWidget(view);
    auto* listLayout = new QVBoxLayout(m_listArea);
    listLayout->setContentsMargins(0, 0, 0, 0);
    QListWidget* list = makeChoicesTableView(m_listArea);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    listLayout->addWidget(list);
    m_dimmerView = new VellDimmerView(m_listArea);
    m_dimmerView->hide();

    m_downloadStatusView = new QWidget(m_listArea);
    m_downloadStatusView->setObjectName(QStringLiteral("downloadStatusView"));
    m_downloadStatusView->setAutoFillBackground(true);
    m_downloadImageView = new QLabel(m_downloadStatusView);
    m_downloadImageView->setFixedSize(kImageSide + 12, kImageSide + 12);
    m_downloadImageView->setAlignment(Qt::AlignCenter);
    m_downloadImageView->setStyleSheet(QStringLiteral("background-color: white; border-radius: 8px;"));
    m_downloadImageView->setPixmap(window()->style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(kImageSide, kImageSide));
    m_spinner = new VellSpinnerView(m_downloadStatusView);
    m_spinner->setFixedSize(28, 28);
    m_spinnerLabel = new QLabel(m_downloadStatusView);
    m_progressView = new QProgressBar(m_downloadStatusView);
    m_progressView->setRange(0, 100);
    m_progressView->setTextVisible(false);
    m_stopBtn = new QPushButton(m_downloadStatusView);
    m_stopBtn->setAutoDefault(false);
    auto* statusLayout = new QVBoxLayout(m_downloadStatusView);
    statusLayout->setContentsMargins(16, 14, 16, 14);
    statusLayout->addWidget(m_downloadImageView, 0, Qt::AlignHCenter);
    auto* countRow = new QHBoxLayout;
    countRow->addStretch(1);
    countRow->addWidget(m_spinner);
    countRow->addWidget(m_spinnerLabel);
    countRow->addStretch(1);
    statusLayout->addLayout(countRow);
    statusLayout->addWidget(m_progressView);
    statusLayout->addWidget(m_stopBtn, 0, Qt::AlignHCenter);
    m_downloadStatusView->hide();
    m_listArea->installEventFilter(this);

    QVBoxLayout* layout = viewLayout();
    layout->addWidget(m_searchField);
    layout->addWidget(m_listArea, 1);
    addButtonRow();
    auto* strip = new TouchBarStrip(window());
    window()->layout()->addWidget(strip);
    m_touchBar = new TouchBarForwarding(strip, this);
    m_touchBar->setViewController(viewController);

    CloudBackupsViewController* controller = viewController;
    connect(m_stopBtn, &QPushButton::clicked, controller, &CloudBackupsViewController::stopBtnAction);
    connect(m_searchField, &QLineEdit::textEdited, controller, &CloudBackupsViewController::controlTextDidChange);
    connect(m_searchField, &QLineEdit::textChanged, controller, [controller](const QString& text) {
        // The clear button changes the text without an edit.
        if (text.isEmpty() && !controller->searchText().isEmpty())
            controller->controlTextDidChange(text);
    });
    const QPointer<CloudBackupsViewController> guard(controller);
    // A selection, not the current row: the list makes its first row
    // current when it gains the focus, which is no choice. Queued: the
    // selection's own signal has finished before the rows change.
    connect(list, &QListWidget::itemSelectionChanged, this, [guard, list] {
        const QList<QListWidgetItem*> selected = list->selectedItems();
        if (selected.isEmpty())
            return;
        const int row = list->row(selected.first());
        QMetaObject::invokeMethod(guard, [guard, row] {
            if (guard)
                guard->tableViewSelectionDidChange(row);
        }, Qt::QueuedConnection);
    });
}

CloudBackupsViewController* CloudBackupsWindowController::viewController() const
{
    return static_cast<CloudBackupsViewController*>(listViewController());
}

void CloudBackupsWindowController::sheetWillClose()
{
    if (CloudBackupsViewController* controller = viewController())
        controller->viewWillDisappear();
}

CloudBackupsTableCellView* CloudBackupsWindowController::cellAt(int row) const
{
    return qobject_cast<CloudBackupsTableCellView*>(cellWidgetAt(row));
}

bool CloudBackupsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listArea && event->type() == QEvent::Resize)
        placeOverlay();
    return QObject::eventFilter(watched, event);
}

void CloudBackupsWindowController::placeOverlay()
{
    m_dimmerView->setGeometry(m_listArea->rect());
    const QSize status(qMin(kStatusWidth, m_listArea->width() - 20), m_downloadStatusView->sizeHint().height());
    m_downloadStatusView->setGeometry(QRect(QPoint((m_listArea->width() - status.width()) / 2,
                                                   (m_listArea->height() - status.height()) / 2),
                                            status));
}

void CloudBackupsWindowController::reloadFromController()
{
    const CloudBackupsViewController* c = viewController();
    if (c == nullptr)
        return;
    promptLabel()->setText(c->promptText());
    m_stopBtn->setText(c->stopBtnTitle());
    m_searchField->setPlaceholderText(c->searchPlaceholder());
    m_searchField->setVisible(c->isSearchFieldVisible());
    if (m_searchField->text() != c->searchText()) {
        const QSignalBlocker blocker(m_searchField);
        m_searchField->setText(c->searchText());
    }
    if (c->isSearchFieldFocused() && c->isSearchFieldVisible())
        m_searchField->setFocus();
    else if (m_searchField->hasFocus())
        m_searchField->clearFocus();

    m_spinnerLabel->setText(c->spinnerLabelText());
    m_progressView->setValue(qRound(c->progressValue()));
    placeOverlay();
    m_dimmerView->refreshLightOrDarkMode();
    m_dimmerView->spinner()->hide();
    m_dimmerView->setVisible(c->isListDimmed());
    m_dimmerView->raise();
    m_downloadStatusView->setVisible(c->isDownloadStatusViewVisible());
    m_downloadStatusView->raise();
    if (c->isDownloadStatusViewVisible())
        m_spinner->startAnimation();
    else
        m_spinner->stopAnimation();
    rebuildRows();
}

void CloudBackupsWindowController::rebuildRows()
{
    const CloudBackupsViewController* c = viewController();
    QListWidget* list = choicesTableView();
    const QSignalBlocker blocker(list);
    list->clear();
    const bool dark = myApp()->isDarkMode();
    for (int row = 0; row < c->numberOfRowsInTableView(); ++row) {
        const CloudBackupsViewController::BackupRow shown = c->rowAt(row);
        auto* item = new QListWidgetItem(list);
        auto* cell = new CloudBackupsTableCellView;
        cell->textLabel()->setText(shown.title);
        cell->detailLabel()->setText(shown.detail);
        // Style sheets, since the application's own can outrank a palette.
        cell->textLabel()->setStyleSheet(QStringLiteral("color: %1;").arg(dark ? QStringLiteral("white") : QStringLiteral("black")));
        cell->detailLabel()->setStyleSheet(
            QStringLiteral("color: %1;").arg((shown.detailIsWarning ? warningColor() : QColor(Qt::gray)).name()));
        item->setSizeHint(cell->sizeHint());
        list->setItemWidget(item, cell);
    }
    list->setCurrentRow(-1);
    list->clearSelection();
}

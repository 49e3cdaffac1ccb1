#include "ExportView.h"

#include "AppServices.h"
#include "CheckboxTableCellView.h"
#include "ExportViewController.h"
#include "TouchBarStrip.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

ExportView::ExportView(ExportViewController& controller, QWidget* parent)
    : SheetDialog(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("ExportView"));
    setRejectHandler([this] { m_controller.cancelBtnAction(); });

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(buildSequences());
    left->addWidget(buildOptions());
    left->addStretch(1);
    columns->addLayout(left, 3);
    columns->addWidget(buildKeywords(), 2);

    auto* cancelBtn = new QPushButton(controller.text(QStringLiteral("cancelBtn")), this);
    auto* exportBtn = new QPushButton(controller.text(QStringLiteral("exportBtn")), this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    exportBtn->setObjectName(QStringLiteral("exportBtn"));
    exportBtn->setDefault(true);
    m_controls.insert(QStringLiteral("cancelBtn"), cancelBtn);
    m_controls.insert(QStringLiteral("exportBtn"), exportBtn);
    connect(cancelBtn, &QPushButton::clicked, this, [this] { m_controller.cancelBtnAction(); });
    connect(exportBtn, &QPushButton::clicked, this, [this] { m_controller.exportBtnAction(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancelBtn);
    buttons->addWidget(exportBtn);

    // The window's own controls in the margins; the strip, below them, runs
    // from edge to edge.
    auto* content = new QVBoxLayout;
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    content->setContentsMargins(margin, margin, margin, margin);
    content->addLayout(columns, 1);
    content->addLayout(buttons);
    m_touchBarStrip = new TouchBarStrip(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(content, 1);
    layout->addWidget(m_touchBarStrip);

    // Select All and Select None act on the keyword list while the sheet is up.
    for (const auto& [command, keys] : {std::pair{QStringLiteral("selectAll"), QKeySequence(QKeySequence::SelectAll)},
                                        std::pair{QStringLiteral("selectNone"), QKeySequence(QStringLiteral("Ctrl+Shift+A"))}}) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, [this, command = command] { m_controller.performMenuCommand(command); });
        addAction(action);
    }

    connect(&controller, &ExportViewController::changed, this, &ExportView::refresh);
    refresh();
}

QLabel* ExportView::heading(const QString& name)
{
    auto* label = new QLabel(m_controller.text(name), this);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    m_controls.insert(name, label);
    return label;
}

QCheckBox* ExportView::checkbox(const QString& name, std::function<void(bool)> action)
{
    auto* box = new QCheckBox(m_controller.text(name), this);
    box->setObjectName(name);
    m_controls.insert(name, box);
    connect(box, &QCheckBox::clicked, this, [action = std::move(action)](bool on) { action(on); });
    return box;
}

QRadioButton* ExportView::radio(const QString& name, std::function<void()> action)
{
    auto* button = new QRadioButton(m_controller.text(name), this);
    button->setObjectName(name);
    // The pairs are exclusive by their stored value, not by the widget.
    button->setAutoExclusive(false);
    m_controls.insert(name, button);
    connect(button, &QRadioButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}

QPushButton* ExportView::badge(const QString& name)
{
    auto* button = new QPushButton(QStringLiteral("0"), this);
    button->setObjectName(name);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumWidth(44);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    m_controls.insert(name, button);
    return button;
}

QWidget* ExportView::buildSequences()
{
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(heading(QStringLiteral("shotCountLabel")), 0, 0);
    grid->addWidget(badge(QStringLiteral("shotCountBadge")), 0, 1, Qt::AlignRight);
    grid->addWidget(heading(QStringLiteral("sequencesLabel")), 1, 0);
    grid->addWidget(heading(QStringLiteral("sequenceCountsLabel")), 1, 1, Qt::AlignRight);
    int row = 2;
    for (const ExportViewController::SequenceKind& kind : ExportViewController::sequenceKinds()) {
        const QString key = QString::fromLatin1(kind.checkbox);
        grid->addWidget(checkbox(key, [this, key](bool on) { m_controller.sequenceCboxAction(key, on); }), row, 0);
        grid->addWidget(badge(QString::fromLatin1(kind.badge)), row, 1, Qt::AlignRight);
        ++row;
    }
    auto* counts = new QHBoxLayout;
    m_subclipsCountStepper = new QSpinBox(box);
    m_subclipsCountStepper->setObjectName(QStringLiteral("subclipsCountStepper"));
    m_subclipsCountStepper->setRange(int(ExportViewController::kMinSubclipsCount), int(ExportViewController::kMaxSubclipsCount));
    connect(m_subclipsCountStepper, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_refreshing)
            m_controller.subclipsCountStepperAction(value);
    });
    m_controls.insert(QStringLiteral("subclipsCountStepper"), m_subclipsCountStepper);
    auto* countsLabel = new QLabel(m_controller.text(QStringLiteral("subclipsCountLabel")), box);
    countsLabel->setObjectName(QStringLiteral("subclipsCountLabel"));
    counts->addWidget(m_subclipsCountStepper);
    counts->addWidget(countsLabel, 1);
    grid->addLayout(counts, row++, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    return box;
}

QWidget* ExportView::buildOptions()
{
    auto* box = new QGroupBox(this);
    auto* layout = new QVBoxLayout(box);

    layout->addWidget(checkbox(QStringLiteral("lowerThirdsCbox"), [this](bool on) { m_controller.lowerThirdsCboxAction(on); }));
    auto* subTitle = checkbox(QStringLiteral("lowerThirdsSubTitleCbox"),
                              [this](bool on) { m_controller.lowerThirdsSubTitleCboxAction(on); });
    auto* duration = new QHBoxLayout;
    duration->setContentsMargins(20, 0, 0, 0);
    duration->addWidget(subTitle, 1);
    m_lowerThirdsDurationStepper = new QSpinBox(box);
    m_lowerThirdsDurationStepper->setObjectName(QStringLiteral("lowerThirdsDurationStepper"));
    m_lowerThirdsDurationStepper->setRange(int(ExportViewController::kMinLowerThirdsDuration),
                                           int(ExportViewController::kMaxLowerThirdsDuration));
    connect(m_lowerThirdsDurationStepper, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_refreshing)
            m_controller.lowerThirdsDurationStepperAction(value);
    });
    m_controls.insert(QStringLiteral("lowerThirdsDurationStepper"), m_lowerThirdsDurationStepper);
    duration->addWidget(m_lowerThirdsDurationStepper);
    duration->addWidget(new QLabel(m_controller.text(QStringLiteral("lowerThirdsDurationLabel")), box));
    layout->addLayout(duration);

    layout->addSpacing(6);
    layout->addWidget(heading(QStringLiteral("sequenceGroupsLabel")));
    auto* lists = new QHBoxLayout;
    lists->addWidget(radio(QStringLiteral("listNamesRadio"), [this] { m_controller.listNamesRadioAction(); }));
    lists->addWidget(radio(QStringLiteral("snippetGroupsRadio"), [this] { m_controller.snippetGroupsRadioAction(); }));
    lists->addStretch(1);
    layout->addLayout(lists);

    layout->addWidget(heading(QStringLiteral("multicamOptionsLabel")));
    auto* angles = new QHBoxLayout;
    angles->addWidget(radio(QStringLiteral("firstAngleRadio"), [this] { m_controller.firstAngleRadioAction(); }));
    angles->addWidget(radio(QStringLiteral("switchAnglesRadio"), [this] { m_controller.switchAnglesRadioAction(); }));
    angles->addStretch(1);
    layout->addLayout(angles);

    layout->addWidget(heading(QStringLiteral("automationLabel")));
    auto* watch = new QHBoxLayout;
    watch->addWidget(checkbox(QStringLiteral("watchFolderCbox"), [this](bool) { m_controller.watchFolderCboxAction(); }), 1);
    auto* finder = new QToolButton(box);
    finder->setObjectName(QStringLiteral("watchFolderFinderBtn"));
    finder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    finder->setAutoRaise(true);
    connect(finder, &QToolButton::clicked, this, [this] { m_controller.watchFolderFinderBtnAction(); });
    m_controls.insert(QStringLiteral("watchFolderFinderBtn"), finder);
    watch->addWidget(finder);
    layout->addLayout(watch);
    layout->addWidget(checkbox(QStringLiteral("autoExportCbox"), [this](bool on) { m_controller.autoExportCboxAction(on); }));
    return box;
}

QWidget* ExportView::buildKeywords()
{
    auto* box = new QGroupBox(this);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(heading(QStringLiteral("keywordsLabel")));

    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_keywordsSegCtl = new QButtonGroup(this);
    m_keywordsSegCtl->setExclusive(true);
    const QStringList labels = m_controller.keywordSegmentLabels();
    for (int i = 0; i < labels.size(); ++i) {
        auto* segment = new QPushButton(labels.at(i), box);
        segment->setObjectName(QStringLiteral("keywordsSegCtl%1").arg(i));
        segment->setCheckable(true);
        m_keywordsSegCtl->addButton(segment, i);
        segments->addWidget(segment);
    }
    connect(m_keywordsSegCtl, &QButtonGroup::idClicked, this, [this](int id) { m_controller.keywordsSegCtlAction(id); });
    layout->addLayout(segments);

    m_keywordsTableView = new QTableWidget(0, 1, box);
    m_keywordsTableView->setObjectName(QStringLiteral("keywordsTableView"));
    m_keywordsTableView->horizontalHeader()->hide();
    m_keywordsTableView->horizontalHeader()->setStretchLastSection(true);
    m_keywordsTableView->verticalHeader()->hide();
    m_keywordsTableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_keywordsTableView->setShowGrid(false);
    m_keywordsTableView->setAlternatingRowColors(true);
    m_keywordsTableView->setMinimumHeight(200);
    m_controls.insert(QStringLiteral("keywordsTableView"), m_keywordsTableView);
    layout->addWidget(m_keywordsTableView, 1);

    auto* checks = new QHBoxLayout;
    for (const auto& [name, all] : {std::pair{QStringLiteral("checkAllBtn"), true}, std::pair{QStringLiteral("checkNoneBtn"), false}}) {
        auto* button = new QPushButton(m_controller.text(name), box);
        button->setObjectName(name);
        m_controls.insert(name, button);
        connect(button, &QPushButton::clicked, this, [this, all = all] {
            all ? m_controller.checkAllBtnAction() : m_controller.checkNoneBtnAction();
        });
        checks->addWidget(button);
    }
    checks->addStretch(1);
    layout->addLayout(checks);
    return box;
}

void ExportView::refresh()
{
    m_refreshing = true;
    for (const QString& key : ExportViewController::checkboxKeys())
        if (auto* box = qobject_cast<QCheckBox*>(m_controls.value(key)))
            box->setChecked(m_controller.checkboxState(key) != 0);
    auto* watch = qobject_cast<QCheckBox*>(m_controls.value(QStringLiteral("watchFolderCbox")));
    watch->setChecked(m_controller.checkboxState(QStringLiteral("watchFolderCbox")) != 0);
    watch->setToolTip(m_controller.toolTip(QStringLiteral("watchFolderCbox")));
    m_controls.value(QStringLiteral("lowerThirdsSubTitleCbox"))->setEnabled(m_controller.isLowerThirdsSubTitleEnabled());
    auto* autoExport = m_controls.value(QStringLiteral("autoExportCbox"));
    autoExport->setEnabled(m_controller.isAutoExportEnabled());
    autoExport->setToolTip(m_controller.toolTip(QStringLiteral("autoExportCbox")));
    auto* finder = m_controls.value(QStringLiteral("watchFolderFinderBtn"));
    finder->setVisible(m_controller.isWatchFolderFinderShown());
    finder->setToolTip(m_controller.toolTip(QStringLiteral("watchFolderFinderBtn")));
    m_controls.value(QStringLiteral("exportBtn"))->setEnabled(m_controller.isExportEnabled());

    const std::pair<const char*, qint64> radios[] = {{"listNamesRadio", 0}, {"snippetGroupsRadio", 1}};
    for (const auto& [name, value] : radios) {
        auto* button = qobject_cast<QRadioButton*>(m_controls.value(QString::fromLatin1(name)));
        button->setChecked(m_controller.sequenceEventTitles() == value);
        button->setToolTip(m_controller.toolTip(QString::fromLatin1(name)));
    }
    qobject_cast<QRadioButton*>(m_controls.value(QStringLiteral("firstAngleRadio")))->setChecked(m_controller.multiCamAngles() == 0);
    qobject_cast<QRadioButton*>(m_controls.value(QStringLiteral("switchAnglesRadio")))->setChecked(m_controller.multiCamAngles() == 1);
    m_subclipsCountStepper->setValue(int(m_controller.subclipsCount()));
    m_lowerThirdsDurationStepper->setValue(int(m_controller.lowerThirdsDuration()));

    QStringList badges{QStringLiteral("shotCountBadge")};
    for (const ExportViewController::SequenceKind& kind : ExportViewController::sequenceKinds())
        badges << QString::fromLatin1(kind.badge);
    for (const QString& name : badges) {
        auto* button = qobject_cast<QPushButton*>(m_controls.value(name));
        button->setText(m_controller.badgeTitle(name));
        button->setToolTip(m_controller.toolTip(name));
    }
    if (QAbstractButton* segment = m_keywordsSegCtl->button(m_controller.selectedKeywordSegment()))
        segment->setChecked(true);
    // A checked button reads little different in the dark palette: the
    // chosen category is also set in bold.
    for (QAbstractButton* segment : m_keywordsSegCtl->buttons()) {
        QFont font = segment->font();
        font.setBold(segment->isChecked());
        segment->setFont(font);
    }
    reloadKeywordRows();
    m_refreshing = false;
}

void ExportView::reloadKeywordRows()
{
    const auto& rows = m_controller.dataArray();
    const QStringList& names = m_controller.guinamesArray();
    const bool dark = myApp()->isDarkMode();
    m_keywordsTableView->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        auto* cell = qobject_cast<CheckboxTableCellView*>(m_keywordsTableView->cellWidget(row, 0));
        if (cell == nullptr) {
            cell = new CheckboxTableCellView;
            connect(cell->checkBtn(), &QCheckBox::clicked, this, [this, row](bool on) {
                m_controller.keywordCheckboxAction(row, on);
            });
            m_keywordsTableView->setCellWidget(row, 0, cell);
        }
        cell->checkBtn()->setText(names.value(row, rows.at(row).filename));
        cell->checkBtn()->setChecked(rows.at(row).enabled);
        auto* item = m_keywordsTableView->item(row, 0);
        if (item == nullptr) {
            item = new QTableWidgetItem;
            m_keywordsTableView->setItem(row, 0, item);
        }
        const auto grey = ExportViewController::rowBackgroundForRowDarkMode(row, dark);
        item->setBackground(grey ? QBrush(*grey) : QBrush());
    }
}

/*
 * Creates the widget tree of the main view and returns plain pointers into it. The build function
 * makes the splitter and two empty panes first, because buildLogs and buildClips read those panes
 * from the outlets struct and then fill them row by row, storing each widget in the same struct.
 * Small helpers give widgets of one kind their name and common settings. Qt's parent ownership
 * deletes the widgets along with the view, so the outlets own nothing and must not be used after
 * it is gone.
 */
#include "MainViewLayout.h"

#include "VellNSTextField.h"
#include "VellStepper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Returns the pointer with its own type, so a widget can be created, named and stored in one
// expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* label(QWidget* parent, const char* name)
{
    return named(new QLabel(parent), name);
}

QComboBox* popup(QWidget* parent, const char* name)
{
    auto* box = named(new QComboBox(parent), name);
    // The box is still empty here. This policy lets its size follow the entries whenever they
    // change, not just at the first show.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

QPushButton* button(QWidget* parent, const char* name)
{
    auto* push = named(new QPushButton(parent), name);
    // Push buttons inside a dialog are auto-default on their own, which would let the Return key
    // press them.
    push->setAutoDefault(false);
    return push;
}

QTableView* table(QWidget* parent, const char* name)
{
    auto* view = named(new QTableView(parent), name);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(22);
    view->horizontalHeader()->setHighlightSections(false);
    // Sections react to clicks and show an arrow, but the view's own sorting is not switched on
    // here. Putting the rows in order is left to code that listens to the header.
    view->horizontalHeader()->setSectionsClickable(true);
    view->horizontalHeader()->setSortIndicatorShown(true);
    view->horizontalHeader()->setStretchLastSection(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    return view;
}

// The "no data" message sits in the middle of its empty table.
QLabel* overlay(QTableView* view, const char* name)
{
    // The parent is the viewport, not the table, so the message covers the row area and leaves the
    // header free.
    auto* message = label(view->viewport(), name);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    // Mouse events pass through the label to the table beneath it; otherwise the label would take
    // them over the whole area it covers.
    message->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A layout on the viewport keeps the message centred as the table is resized.
    auto* layout = new QVBoxLayout(view->viewport());
    layout->addWidget(message);
    return message;
}

// Adding the new line to the column hands over its ownership and fixes its place, so the order of
// the calls is the order of the rows from top to bottom.
QHBoxLayout* row(QVBoxLayout* into)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    into->addLayout(line);
    return line;
}

// Needs o.logsView to be set. Widgets get the pane as parent when created, and the row layouts
// only position them.
void buildLogs(MainViewOutlets& o)
{
    QWidget* pane = o.logsView;
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(12, 10, 12, 6);
    column->setSpacing(6);

    QHBoxLayout* title = row(column);
    o.logsLabel = label(pane, "logsLabel");
    o.logsImportLabel = label(pane, "logsImportLabel");
    o.logsImportFileBtn = button(pane, "logsImportFileBtn");
    o.logsImportCloudBtn = button(pane, "logsImportCloudBtn");
    title->addWidget(o.logsLabel);
    // The stretch takes the spare width, which pushes the import controls to the right edge.
    title->addStretch(1);
    title->addWidget(o.logsImportLabel);
    title->addWidget(o.logsImportFileBtn);
    title->addWidget(o.logsImportCloudBtn);

    QHBoxLayout* filters = row(column);
    o.logsProjectLabel = label(pane, "logsProjectLabel");
    o.projectChoiceBtn = popup(pane, "projectChoiceBtn");
    o.shotsNotesChoiceBtn = popup(pane, "shotsNotesChoiceBtn");
    o.dateChoiceBtn = popup(pane, "dateChoiceBtn");
    o.logsFrameRateBtn = popup(pane, "logsFrameRateBtn");
    // Keeps room for about 16 characters, so the project box does not shrink to almost nothing
    // while it is empty or its names are short.
    o.projectChoiceBtn->setMinimumContentsLength(16);
    filters->addWidget(o.logsProjectLabel);
    filters->addWidget(o.projectChoiceBtn);
    filters->addWidget(o.shotsNotesChoiceBtn);
    filters->addWidget(o.dateChoiceBtn);
    filters->addStretch(1);
    filters->addWidget(o.logsFrameRateBtn);

    o.logsTableView = table(pane, "logsTableView");
    o.noLogsDataLabel = overlay(o.logsTableView, "noLogsDataLabel");
    // The table alone has a stretch factor in this column, so extra height goes to it while the
    // other rows keep their natural height.
    column->addWidget(o.logsTableView, 1);

    QHBoxLayout* counts = row(column);
    o.logRowsCountLabel = label(pane, "logRowsCountLabel");
    o.logMatchCountLabel = label(pane, "logMatchCountLabel");
    counts->addWidget(o.logRowsCountLabel);
    counts->addStretch(1);
    counts->addWidget(o.logMatchCountLabel);
}

// Same build-up as buildLogs, in o.clipsView, which has to be set beforehand.
void buildClips(MainViewOutlets& o)
{
    QWidget* pane = o.clipsView;
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(12, 6, 12, 10);
    column->setSpacing(6);

    QHBoxLayout* title = row(column);
    o.clipsLabel = label(pane, "clipsLabel");
    o.clipsProjectLabel = label(pane, "clipsProjectLabel");
    // Lets the user select the project text with the mouse and copy it.
    o.clipsProjectLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    o.clipsImportLabel = label(pane, "clipsImportLabel");
    o.clipsImportBtn = button(pane, "clipsImportBtn");
    o.exportBtn = button(pane, "exportBtn");
    title->addWidget(o.clipsLabel);
    // Here the label itself stretches in place of an empty spacer, so a long project text can use
    // the spare width.
    title->addWidget(o.clipsProjectLabel, 1);
    title->addWidget(o.clipsImportLabel);
    title->addWidget(o.clipsImportBtn);
    title->addSpacing(12);
    title->addWidget(o.exportBtn);

    QHBoxLayout* controls = row(column);
    o.clipsFilterChoiceBtn = popup(pane, "clipsFilterChoiceBtn");
    o.clipsDateBtn = button(pane, "clipsDateBtn");
    o.clipsTimecodeBtn = button(pane, "clipsTimecodeBtn");
    o.strictShotMatchingCbox = named(new QCheckBox(pane), "strictShotMatchingCbox");
    o.ignoreEndTCMatchingCbox = named(new QCheckBox(pane), "ignoreEndTCMatchingCbox");
    o.shotClipMatchToleranceLabel = label(pane, "shotClipMatchToleranceLabel");
    o.shotClipMatchToleranceField = named(new VellNSTextField(pane), "shotClipMatchToleranceField");
    o.shotClipMatchToleranceField->setAlignment(Qt::AlignRight);
    // Without a limit the field would compete with the row's stretch for width; 44 pixels is room
    // for a short number.
    o.shotClipMatchToleranceField->setMaximumWidth(44);
    o.shotClipMatchToleranceStepper = named(new VellStepper(pane), "shotClipMatchToleranceStepper");
    o.secondsLabel = label(pane, "secondsLabel");
    controls->addWidget(o.clipsFilterChoiceBtn);
    controls->addWidget(o.clipsDateBtn);
    controls->addWidget(o.clipsTimecodeBtn);
    controls->addStretch(1);
    controls->addWidget(o.strictShotMatchingCbox);
    controls->addWidget(o.ignoreEndTCMatchingCbox);
    controls->addSpacing(8);
    controls->addWidget(o.shotClipMatchToleranceLabel);
    controls->addWidget(o.shotClipMatchToleranceField);
    controls->addWidget(o.shotClipMatchToleranceStepper);
    controls->addWidget(o.secondsLabel);

    o.clipsTableView = table(pane, "clipsTableView");
    o.noClipsDataLabel = overlay(o.clipsTableView, "noClipsDataLabel");
    column->addWidget(o.clipsTableView, 1);

    QHBoxLayout* counts = row(column);
    o.clipRowsCountLabel = label(pane, "clipRowsCountLabel");
    o.clipMatchCountLabel = label(pane, "clipMatchCountLabel");
    counts->addWidget(o.clipRowsCountLabel);
    counts->addStretch(1);
    counts->addWidget(o.clipMatchCountLabel);
}

} // namespace

namespace MainViewLayout {

MainViewOutlets build(QWidget* view)
{
    MainViewOutlets o;
    o.view = view;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    o.mainSplitView = named(new QSplitter(Qt::Vertical, view), "mainSplitView");
    // Stops a pane from being dragged shut, so the minimum heights set below act as the limits of
    // the divider.
    o.mainSplitView->setChildrenCollapsible(false);
    layout->addWidget(o.mainSplitView);

    o.logsView = named(new QWidget(o.mainSplitView), "logsView");
    o.clipsView = named(new QWidget(o.mainSplitView), "clipsView");
    buildLogs(o);
    buildClips(o);
    o.logsView->setMinimumHeight(kMinTopHeight);
    // The bottom limit counts from the top edge of the divider, so the handle is part of it. With
    // a handle of 5 pixels the pane's minimum is 205, and 205 + 5 gives the 210 of
    // kMinBottomHeight.
    o.clipsView->setMinimumHeight(kMinBottomHeight - o.mainSplitView->handleWidth());
    // The order of these two calls makes the log pane index 0 and the clip pane index 1, which the
    // stretch factors below rely on.
    o.mainSplitView->addWidget(o.logsView);
    o.mainSplitView->addWidget(o.clipsView);
    // Equal factors let both panes grow with the window instead of favouring one.
    o.mainSplitView->setStretchFactor(0, 1);
    o.mainSplitView->setStretchFactor(1, 1);
    return o;
}

} // namespace MainViewLayout

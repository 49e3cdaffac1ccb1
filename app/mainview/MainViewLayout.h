#pragma once

// The widgets of the main view ("MainView"), made in code and named as the
// main view's outlets: the log list on top and the clip list below in a
// split view, each with its title, command buttons, filters and count
// labels, and the matching controls beside the clip list. The layout holds
// no rules: the main view fills, enables and hides everything.

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;
class QWidget;
class VellNSTextField;
class VellStepper;

struct MainViewOutlets {
    QWidget* view = nullptr;
    QSplitter* mainSplitView = nullptr;
    QWidget* logsView = nullptr;
    QWidget* clipsView = nullptr;
    QTableView* logsTableView = nullptr;
    QTableView* clipsTableView = nullptr;

    QCheckBox* ignoreEndTCMatchingCbox = nullptr;
    QCheckBox* strictShotMatchingCbox = nullptr;

    QPushButton* exportBtn = nullptr;
    QPushButton* clipsImportBtn = nullptr;
    QPushButton* clipsTimecodeBtn = nullptr;
    QPushButton* clipsDateBtn = nullptr;
    QPushButton* logsImportFileBtn = nullptr;
    QPushButton* logsImportCloudBtn = nullptr;

    QComboBox* projectChoiceBtn = nullptr;
    QComboBox* shotsNotesChoiceBtn = nullptr;
    QComboBox* clipsFilterChoiceBtn = nullptr;
    QComboBox* dateChoiceBtn = nullptr;
    QComboBox* logsFrameRateBtn = nullptr;

    QLabel* logsLabel = nullptr;
    QLabel* logsImportLabel = nullptr;
    QLabel* logsProjectLabel = nullptr;
    QLabel* logRowsCountLabel = nullptr;
    QLabel* logMatchCountLabel = nullptr;
    QLabel* noLogsDataLabel = nullptr;
    QLabel* clipsLabel = nullptr;
    QLabel* clipsImportLabel = nullptr;
    QLabel* clipsProjectLabel = nullptr;
    QLabel* clipRowsCountLabel = nullptr;
    QLabel* clipMatchCountLabel = nullptr;
    QLabel* noClipsDataLabel = nullptr;
    QLabel* secondsLabel = nullptr;
    QLabel* shotClipMatchToleranceLabel = nullptr;

    VellNSTextField* shotClipMatchToleranceField = nullptr;
    VellStepper* shotClipMatchToleranceStepper = nullptr;
};

namespace MainViewLayout {

// The split view's limits: the divider stays at least kMinTopHeight from
// the top and kMinBottomHeight from the bottom.
inline constexpr int kMinTopHeight = 200;
inline constexpr int kMinBottomHeight = 210;

// Builds the widgets inside `view` (which gets the layout) and names each
// after its outlet.
MainViewOutlets build(QWidget* view);

} // namespace MainViewLayout

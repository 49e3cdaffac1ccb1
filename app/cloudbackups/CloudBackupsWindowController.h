#pragma once

// The cloud backups list sheet's window ("CloudBackupsWindow" holding
// "CloudBackupsView"): the title and prompt, the search field, the list of
// backups (a title and a detail line per row, "CloudBackupsCell"), the
// dimmer that covers the list while pages arrive with the loading display
// over it (image, spinner, count, bar and Stop), and Cancel. It only lays out
// what CloudBackupsViewController says and hands the user's actions back to
// it; Escape means Cancel. Like the other sheets' windows it hands its strip
// of shortcut buttons over to its view controller.

#include "ListSheetWindowController.h"

#include <QWidget>

class CloudBackupsViewController;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TouchBarForwarding;
class VellDimmerView;
class VellSpinnerView;

// One row of the list.
class CloudBackupsTableCellView : public QWidget
{
    Q_OBJECT

public:
    explicit CloudBackupsTableCellView(QWidget* parent = nullptr);

    QLabel* textLabel() const { return m_textLabel; }
    QLabel* detailLabel() const { return m_detailLabel; }

private:
    QLabel* m_textLabel = nullptr;
    QLabel* m_detailLabel = nullptr;
};

class CloudBackupsWindowController : public ListSheetWindowController
{
    Q_OBJECT

public:
    explicit CloudBackupsWindowController(CloudBackupsViewController* viewController, QObject* parent = nullptr);

    CloudBackupsViewController* viewController() const;

    QLineEdit* searchField() const { return m_searchField; }
    QWidget* downloadStatusView() const { return m_downloadStatusView; }
    QLabel* spinnerLabel() const { return m_spinnerLabel; }
    QProgressBar* progressView() const { return m_progressView; }
    QPushButton* stopBtn() const { return m_stopBtn; }
    VellDimmerView* dimmerView() const { return m_dimmerView; }
    CloudBackupsTableCellView* cellAt(int row) const;
    TouchBarForwarding& touchBarForwarding() const { return *m_touchBar; }

    // Shows the controller's state.
    void reloadFromController() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void sheetWillClose() override;

private:
    void rebuildRows();
    void placeOverlay();

    QLineEdit* m_searchField = nullptr;
    QWidget* m_listArea = nullptr;
    VellDimmerView* m_dimmerView = nullptr;
    QWidget* m_downloadStatusView = nullptr;
    QLabel* m_downloadImageView = nullptr;
    VellSpinnerView* m_spinner = nullptr;
    QLabel* m_spinnerLabel = nullptr;
    QProgressBar* m_progressView = nullptr;
    QPushButton* m_stopBtn = nullptr;
    TouchBarForwarding* m_touchBar = nullptr;
};

#pragma once

// The cloud backups list sheet's window ("CloudBackupsWindow" holding
// "CloudBackupsView"): the title and prompt, the search field, the list of
// backups (a title and a detail line per row, "CloudBackupsCell"), the
// dimmer that covers the list while pages arrive with the loading display
// over it (image, spinner, count, bar and Stop), and Cancel. It only lays out
// what CloudBackupsViewController says and hands the user's actions back to
// it; Escape means Cancel.

#include <QObject>
#include <QPointer>
#include <QWidget>

class CloudBackupsViewController;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class SheetDialog;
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

class CloudBackupsWindowController : public QObject
{
    Q_OBJECT

public:
    explicit CloudBackupsWindowController(CloudBackupsViewController* viewController, QObject* parent = nullptr);
    ~CloudBackupsWindowController() override;

    QDialog* window() const;
    CloudBackupsViewController* viewController() const { return m_viewController; }
    void setContentSize(const QSize& size);

    QListWidget* choicesTableView() const { return m_choicesTableView; }
    QLineEdit* searchField() const { return m_searchField; }
    QLabel* promptLabel() const { return m_promptLabel; }
    QWidget* downloadStatusView() const { return m_downloadStatusView; }
    QLabel* spinnerLabel() const { return m_spinnerLabel; }
    QProgressBar* progressView() const { return m_progressView; }
    QPushButton* stopBtn() const { return m_stopBtn; }
    QPushButton* cancelBtn() const { return m_cancelBtn; }
    VellDimmerView* dimmerView() const { return m_dimmerView; }
    CloudBackupsTableCellView* cellAt(int row) const;

    // Shows the controller's state.
    void reloadFromController();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    void placeOverlay();

    QPointer<CloudBackupsViewController> m_viewController;
    QPointer<SheetDialog> m_window;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_promptLabel = nullptr;
    QLineEdit* m_searchField = nullptr;
    QWidget* m_listArea = nullptr;
    QListWidget* m_choicesTableView = nullptr;
    VellDimmerView* m_dimmerView = nullptr;
    QWidget* m_downloadStatusView = nullptr;
    QLabel* m_downloadImageView = nullptr;
    VellSpinnerView* m_spinner = nullptr;
    QLabel* m_spinnerLabel = nullptr;
    QProgressBar* m_progressView = nullptr;
    QPushButton* m_stopBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
};

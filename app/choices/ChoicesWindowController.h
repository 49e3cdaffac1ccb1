#pragma once

// The choices sheet's window ("ChoicesWindow" holding "ChoicesView"): the
// prompt, the merge popup with its caption, the list of rows (a checkbox or
// a radio button with the row title, and a right-hand detail), Check All,
// Check None, the replace-log-data checkbox, Cancel and the action button.
// It only lays out what ChoicesViewController says and hands clicks back
// to it; Escape means Cancel.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class ChoicesViewController;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class SheetDialog;

// One row of the list ("ChoicesCell").
class ChoicesTableCellView : public QWidget
{
    Q_OBJECT

public:
    explicit ChoicesTableCellView(QWidget* parent = nullptr);

    QCheckBox* checkBtn() const { return m_checkBtn; }
    QRadioButton* radioBtn() const { return m_radioBtn; }
    QLabel* detailLabel() const { return m_detailLabel; }

private:
    QCheckBox* m_checkBtn = nullptr;
    QRadioButton* m_radioBtn = nullptr;
    QLabel* m_detailLabel = nullptr;
};

class ChoicesWindowController : public QObject
{
    Q_OBJECT

public:
    explicit ChoicesWindowController(ChoicesViewController* viewController, QObject* parent = nullptr);
    ~ChoicesWindowController() override;

    QDialog* window() const;
    ChoicesViewController* viewController() const { return m_viewController; }

    QListWidget* choicesTableView() const { return m_choicesTableView; }
    QPushButton* doneBtn() const { return m_doneBtn; }
    QPushButton* cancelBtn() const { return m_cancelBtn; }
    QPushButton* checkAllBtn() const { return m_checkAllBtn; }
    QPushButton* checkNoneBtn() const { return m_checkNoneBtn; }
    QCheckBox* replaceLogDataOnImportCbox() const { return m_replaceLogDataOnImportCbox; }
    QComboBox* popupBtn() const { return m_popupBtn; }
    QLabel* popupLabel() const { return m_popupLabel; }
    QLabel* promptLabel() const { return m_promptLabel; }
    ChoicesTableCellView* cellAt(int row) const;

    // Shows the controller's state: rows, buttons, popup, checkbox.
    void reloadFromController();
    void setContentSize(const QSize& size);

private:
    void rebuildRows();
    void refreshRows();

    QPointer<ChoicesViewController> m_viewController;
    QPointer<SheetDialog> m_window;
    QListWidget* m_choicesTableView = nullptr;
    QPushButton* m_doneBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    QPushButton* m_checkAllBtn = nullptr;
    QPushButton* m_checkNoneBtn = nullptr;
    QCheckBox* m_replaceLogDataOnImportCbox = nullptr;
    QComboBox* m_popupBtn = nullptr;
    QLabel* m_popupLabel = nullptr;
    QLabel* m_promptLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QStringList m_shownOptions;
    bool m_shownMultiChoice = false;
};

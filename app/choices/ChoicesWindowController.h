#pragma once

// The choices sheet's window ("ChoicesWindow" holding "ChoicesView"): the
// prompt, the merge popup with its caption, the list of rows (a checkbox or
// a radio button with the row title, and a right-hand detail), Check All,
// Check None, the replace-log-data checkbox, Cancel and the action button.
// It only lays out what ChoicesViewController says and hands clicks back
// to it; Escape means Cancel.

#include "ListSheetWindowController.h"

#include <QStringList>
#include <QWidget>

class ChoicesViewController;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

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

class ChoicesWindowController : public ListSheetWindowController
{
    Q_OBJECT

public:
    explicit ChoicesWindowController(ChoicesViewController* viewController, QObject* parent = nullptr);

    ChoicesViewController* viewController() const { return listViewController(); }

    QPushButton* doneBtn() const { return m_doneBtn; }
    QPushButton* checkAllBtn() const { return m_checkAllBtn; }
    QPushButton* checkNoneBtn() const { return m_checkNoneBtn; }
    QCheckBox* replaceLogDataOnImportCbox() const { return m_replaceLogDataOnImportCbox; }
    QComboBox* popupBtn() const { return m_popupBtn; }
    QLabel* popupLabel() const { return m_popupLabel; }
    ChoicesTableCellView* cellAt(int row) const;

    // Shows the controller's state: rows, buttons, popup, checkbox.
    void reloadFromController() override;

private:
    void rebuildRows();
    void refreshRows();

    QPushButton* m_doneBtn = nullptr;
    QPushButton* m_checkAllBtn = nullptr;
    QPushButton* m_checkNoneBtn = nullptr;
    QCheckBox* m_replaceLogDataOnImportCbox = nullptr;
    QComboBox* m_popupBtn = nullptr;
    QLabel* m_popupLabel = nullptr;
    QStringList m_shownOptions;
    bool m_shownMultiChoice = false;
};

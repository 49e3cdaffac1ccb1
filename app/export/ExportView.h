#pragma once

// The export options sheet's window: lays out the controls, shows the
// presenter's state (redrawn on its changed()) and forwards every click to
// it; below the controls lies the window's strip of shortcut buttons, which
// ExportWindowController fills. Holds no rules of its own. Controls carry
// the presenter's names as object names, so tests and screenshots find them.

#include "SheetDialog.h"

#include <QHash>

class ExportViewController;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class TouchBarStrip;

class ExportView : public SheetDialog
{
    Q_OBJECT

public:
    ExportView(ExportViewController& controller, QWidget* parent = nullptr);

    QTableWidget* keywordsTableView() const { return m_keywordsTableView; }
    TouchBarStrip* touchBarStrip() const { return m_touchBarStrip; }
    // A control by its name ("eachLocationCbox", "exportBtn").
    QWidget* control(const QString& name) const { return m_controls.value(name); }

    // Draws every control from the presenter again.
    void refresh();

private:
    QWidget* buildSequences();
    QWidget* buildOptions();
    QWidget* buildKeywords();
    QLabel* heading(const QString& name);
    QCheckBox* checkbox(const QString& name, std::function<void(bool)> action);
    QRadioButton* radio(const QString& name, std::function<void()> action);
    QPushButton* badge(const QString& name);
    void reloadKeywordRows();

    ExportViewController& m_controller;
    QHash<QString, QWidget*> m_controls;
    QTableWidget* m_keywordsTableView = nullptr;
    TouchBarStrip* m_touchBarStrip = nullptr;
    QButtonGroup* m_keywordsSegCtl = nullptr;
    QSpinBox* m_subclipsCountStepper = nullptr;
    QSpinBox* m_lowerThirdsDurationStepper = nullptr;
    bool m_refreshing = false;
};

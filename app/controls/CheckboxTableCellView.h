#pragma once

// A table row's cell holding one check box ("CheckboxCell"), as the export
// sheet's keyword list shows them. The cell owns its check box.

#include <QWidget>

class QCheckBox;

class CheckboxTableCellView : public QWidget
{
    Q_OBJECT

public:
    explicit CheckboxTableCellView(QWidget* parent = nullptr);

    QCheckBox* checkBtn() const { return m_checkBtn; }
    // Takes the check box in place of the current one (which is deleted).
    void setCheckBtn(QCheckBox* checkBtn);

private:
    QCheckBox* m_checkBtn = nullptr;
};

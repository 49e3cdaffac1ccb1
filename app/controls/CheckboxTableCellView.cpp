#include "CheckboxTableCellView.h"

#include <QCheckBox>
#include <QHBoxLayout>

CheckboxTableCellView::CheckboxTableCellView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CheckboxCell"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    setCheckBtn(new QCheckBox(this));
}

void CheckboxTableCellView::setCheckBtn(QCheckBox* checkBtn)
{
    if (checkBtn == m_checkBtn)
        return;
    if (m_checkBtn) {
        layout()->removeWidget(m_checkBtn);
        delete m_checkBtn;
    }
    m_checkBtn = checkBtn;
    if (m_checkBtn) {
        m_checkBtn->setParent(this);
        layout()->addWidget(m_checkBtn);
        m_checkBtn->show();
    }
}

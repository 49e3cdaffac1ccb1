#include "SheetDialog.h"

SheetDialog::SheetDialog(QWidget* parent)
    : QDialog(parent)
{
}

void SheetDialog::reject()
{
    if (m_rejectHandler)
        m_rejectHandler();
    else
        QDialog::reject();
}

#pragma once

// Alerts as window-modal message boxes over the host's window. The box is
// deleted once it has ended.

#include "AlertPresenter.h"

class MessageBoxAlertPresenter : public AlertPresenter
{
public:
    QDialog* beginAlert(SheetHost& host, const AlertContent& alert, std::function<void(int response)> ended) override;
};

#pragma once

// The window of a sheet: a dialog that Escape or the window's close button
// does not end on its own when the sheet says what they mean (the progress
// sheet only ends when its work does, or through its cancel button).

#include <QDialog>

#include <functional>

class SheetDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SheetDialog(QWidget* parent = nullptr);

    // What Escape and closing the window do instead of ending the sheet;
    // unset, they end it as any dialog's would.
    void setRejectHandler(std::function<void()> handler) { m_rejectHandler = std::move(handler); }

    void reject() override;

private:
    std::function<void()> m_rejectHandler;
};

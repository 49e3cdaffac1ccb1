#pragma once

// The window side of an alert: shows a title, a message and buttons as a
// sheet and reports which button ended it. What the buttons mean (action
// names, the added Cancel button, dimming) is the application delegate's
// rule; a presenter only shows and answers.
//
// Responses follow the platform convention the callers compute with: the
// button at index i answers kFirstButtonResponse + i; an alert ended without
// a button (dismissed, closed by the window) answers kNoButtonResponse.

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class SheetHost;

struct AlertContent {
    QString title;   // the bold first line
    QString message; // the text below it
    // In order, left to right in reading order; empty for the platform's
    // single default button.
    QStringList buttonTitles;
    // The button that Escape presses; -1 for none.
    int cancelButtonIndex = -1;
};

class AlertPresenter
{
public:
    static constexpr int kFirstButtonResponse = 1000;
    static constexpr int kNoButtonResponse = 0;

    virtual ~AlertPresenter() = default;

    // Shows the alert as a sheet of `host` and answers its sheet dialog
    // (ending that sheet with kNoButtonResponse dismisses the alert).
    // `ended` runs once with the response.
    virtual QDialog* beginAlert(SheetHost& host, const AlertContent& alert,
                                std::function<void(int response)> ended) = 0;
};

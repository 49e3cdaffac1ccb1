#pragma once

// Alerts that a test answers: each alert is recorded with its content and
// shows as an empty sheet on the host; press() answers the alert showing
// now by its button's title, as a user's click would.
//
//     app.doAlertWith...(..., {"x", "y"}, {"A", "B"}, &receiver);
//     ASSERT_TRUE(alerts.press("B"));   // receiver gets "y"

#include "AlertPresenter.h"

#include <QPointer>

#include <functional>
#include <vector>

class FakeAlertPresenter : public AlertPresenter
{
public:
    struct Shown {
        AlertContent content;
        QPointer<QDialog> sheet;
        SheetHost* host = nullptr;
        bool ended = false;
        int response = kNoButtonResponse;
    };

    QDialog* beginAlert(SheetHost& host, const AlertContent& alert, std::function<void(int response)> ended) override;

    // Every alert begun, oldest first.
    const std::vector<Shown>& shown() const { return m_shown; }
    // The latest alert that has not ended; null when none.
    const Shown* current() const;
    int count() const { return static_cast<int>(m_shown.size()); }

    // Presses the button of the current alert with that title (the single
    // default button is "OK"); false when there is no such alert or button.
    bool press(const QString& buttonTitle);
    // Ends the current alert with any response.
    bool answer(int response);

private:
    std::vector<Shown> m_shown;
};

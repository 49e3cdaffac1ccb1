#pragma once

// The widgets of the clip start-timecode popover, named as
// TimecodeViewController's outlets: the box with the four two-digit fields
// and their separators, the stepper, the clear and creation-time buttons,
// Cancel and Save. It shows what the controller holds and hands every edit
// and click back.

#include "TimecodeViewController.h"

#include <QFrame>

#include <array>

class QKeyEvent;
class QLabel;
class QPushButton;
class QToolButton;
class VellNSTextField;
class VellStepper;

class TimecodeView : public QWidget
{
    Q_OBJECT

public:
    TimecodeView(TimecodeViewController& controller, QWidget* parent = nullptr);
    ~TimecodeView() override;

    VellNSTextField* textField(TimecodeViewController::Field field) const { return m_fields.at(size_t(field)); }
    QLabel* colonLabel3() const { return m_colons[2]; }
    VellStepper* timecodeStepper() const { return m_stepper; }
    QToolButton* clearTimecodeBtn() const { return m_clearBtn; }
    QPushButton* createTimecodeBtn() const { return m_createBtn; }
    QPushButton* saveBtn() const { return m_saveBtn; }
    QPushButton* cancelBtn() const { return m_cancelBtn; }

    void refreshLightOrDarkMode(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    bool handleKey(TimecodeViewController::Field field, QKeyEvent& key);
    void applyFieldStyle(TimecodeViewController::Field field);
    std::optional<TimecodeViewController::Field> fieldOf(QObject* object) const;

    TimecodeViewController& m_controller;
    QFrame* m_timecodeBox = nullptr;
    std::array<VellNSTextField*, 4> m_fields{};
    std::array<QLabel*, 3> m_colons{};
    VellStepper* m_stepper = nullptr;
    QToolButton* m_clearBtn = nullptr;
    QPushButton* m_createBtn = nullptr;
    QPushButton* m_saveBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    quint64 m_focusObserver = 0;
    bool m_refreshing = false;
    bool m_dark = false;
};

#pragma once

// A stepper: two small arrow buttons that step an integer value up and down
// within its limits, beside a text field that shows the value. It holds no
// text of its own; the controller keeps the field and the value in step.

#include <QWidget>

class QToolButton;

class VellStepper : public QWidget
{
    Q_OBJECT

public:
    explicit VellStepper(QWidget* parent = nullptr);

    qint64 integerValue() const { return m_value; }
    // Clamped to the limits; emits nothing.
    void setIntegerValue(qint64 value);
    qint64 minValue() const { return m_min; }
    qint64 maxValue() const { return m_max; }
    void setLimits(qint64 minimum, qint64 maximum);
    qint64 increment() const { return m_increment; }
    void setIncrement(qint64 increment) { m_increment = increment > 0 ? increment : 1; }

    // One step as a click does it: the value changes, then action is emitted.
    void stepUp();
    void stepDown();

signals:
    // The user stepped the value.
    void action();

private:
    void stepBy(qint64 delta);

    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    qint64 m_value = 0;
    qint64 m_min = 0;
    qint64 m_max = 100;
    qint64 m_increment = 1;
};

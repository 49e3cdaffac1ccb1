/*
 * Steps an integer with two stacked arrow buttons. A click goes through stepUp or stepDown to
 * stepBy, which lets setIntegerValue clamp the sum and emits action only if the value moved, so a
 * click at a limit stays silent.
 */
#include "VellStepper.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

VellStepper::VellStepper(QWidget* parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {m_up, m_down}) {
        button->setAutoRepeat(true);
        button->setFixedSize(18, 11);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
    connect(m_up, &QToolButton::clicked, this, &VellStepper::stepUp);
    connect(m_down, &QToolButton::clicked, this, &VellStepper::stepDown);
}

void VellStepper::setIntegerValue(qint64 value)
{
    m_value = std::clamp(value, m_min, m_max);
}

void VellStepper::setLimits(qint64 minimum, qint64 maximum)
{
    // std::clamp needs its lower bound first, so swapped arguments are put in order: setLimits(10,
    // 0) gives 0 to 10, and a value of 15 becomes 10.
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
    setIntegerValue(m_value);
}

void VellStepper::stepUp()
{
    stepBy(m_increment);
}

void VellStepper::stepDown()
{
    stepBy(-m_increment);
}

void VellStepper::stepBy(qint64 delta)
{
    const qint64 before = m_value;
    setIntegerValue(m_value + delta);
    if (m_value != before)
        emit action();
}

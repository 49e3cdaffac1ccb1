#include "VellSpinnerView.h"

#include <QPainter>
#include <QTimerEvent>

namespace {
// One step of the ring per tick: a full turn a second with twelve lines.
constexpr int kStepMs = 83;
} // namespace

VellSpinnerView::VellSpinnerView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void VellSpinnerView::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QColor VellSpinnerView::color() const
{
    return m_color.isValid() ? m_color : palette().color(QPalette::WindowText);
}

void VellSpinnerView::startAnimation()
{
    if (!m_timer.isActive())
        m_timer.start(kStepMs, this);
}

void VellSpinnerView::stopAnimation()
{
    m_timer.stop();
    update();
}

QSize VellSpinnerView::sizeHint() const
{
    const int side = 2 * (m_innerMargin + m_lineLength) + 2 * m_lineWidth;
    return {side, side};
}

void VellSpinnerView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_step = (m_step + 1) % m_lines;
    update();
}

void VellSpinnerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const double scale = qMin(width(), height()) / static_cast<double>(sizeHint().width());
    painter.scale(scale, scale);
    const QColor ink = color();
    for (int i = 0; i < m_lines; ++i) {
        // The line at the current step is opaque; the ones behind it fade.
        const int behind = (m_step - i + m_lines) % m_lines;
        QColor lineColor = ink;
        lineColor.setAlphaF(isAnimating() ? 1.0 - 0.85 * behind / m_lines : 0.35);
        QPen pen(lineColor, qMax(1, m_lineWidth * 2), Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / m_lines);
        painter.drawLine(QPointF(0, -m_innerMargin), QPointF(0, -(m_innerMargin + m_lineLength)));
        painter.restore();
    }
}

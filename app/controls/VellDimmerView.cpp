#include "VellDimmerView.h"

#include "AppServices.h"
#include "VellSpinnerView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

VellDimmerView::VellDimmerView(QWidget* parent)
    : QWidget(parent)
{
    wakeup();
}

void VellDimmerView::wakeup()
{
    setObjectName(QStringLiteral("dimmerView"));
    setAttribute(Qt::WA_NoMousePropagation);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::StrongFocus);
    refreshLightOrDarkMode();
    if (m_spinner == nullptr) {
        m_spinner = new VellSpinnerView(this);
        m_spinner->setObjectName(QStringLiteral("spinner"));
        m_spinner->setColor(Qt::white);
        m_spinner->setLineLength(15);
        m_spinner->setLineWidth(1);
        m_spinner->setNumberOfLines(12);
        m_spinner->setInnerMargin(10);
        m_spinner->resize(kSpinnerSide, kSpinnerSide);
        m_spinner->startAnimation();
        centreSpinner();
    }
}

bool VellDimmerView::isDarkMode() const
{
    return myApp()->isDarkMode();
}

double VellDimmerView::coverOpacity() const
{
    return m_dark ? 0.75 : 0.6;
}

void VellDimmerView::refreshLightOrDarkMode()
{
    m_dark = isDarkMode();
    update();
}

void VellDimmerView::centreSpinner()
{
    if (m_spinner)
        m_spinner->move((width() - kSpinnerSide) / 2, (height() - kSpinnerSide) / 2);
}

void VellDimmerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    centreSpinner();
}

void VellDimmerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor cover(Qt::black);
    cover.setAlphaF(coverOpacity());
    painter.fillRect(rect(), cover);
}

void VellDimmerView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void VellDimmerView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void VellDimmerView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void VellDimmerView::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void VellDimmerView::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

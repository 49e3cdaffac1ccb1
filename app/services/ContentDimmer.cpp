#include "ContentDimmer.h"

#include "VellDimmerView.h"
#include "VellSpinnerView.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

ContentDimmer::ContentDimmer(QWidget* content, QObject* parent)
    : QObject(parent)
    , m_content(content)
{
    if (m_content)
        m_content->installEventFilter(this);
}

void ContentDimmer::dim(bool withSpinner)
{
    if (m_content.isNull())
        return;
    if (m_dimmer.isNull()) {
        m_dimmer = new VellDimmerView(m_content);
        m_dimmer->hide();
    }
    m_dimmer->setGeometry(m_content->rect());
    // Always the last child, so it lies over every other view.
    m_dimmer->raise();
    m_dimmer->refreshLightOrDarkMode();
    m_dimmer->spinner()->setVisible(withSpinner);
    if (withSpinner)
        m_dimmer->spinner()->startAnimation();
    else
        m_dimmer->spinner()->stopAnimation();
    if (!m_dimmer->isVisible()) {
        QWidget* focused = QApplication::focusWidget();
        if (focused && m_content->isAncestorOf(focused) && focused != m_dimmer)
            m_focusBeforeDim = focused;
    }
    m_dimmer->show();
    m_dimmer->setFocus(Qt::OtherFocusReason);
}

void ContentDimmer::undim()
{
    if (m_dimmer.isNull())
        return;
    m_dimmer->clearFocus();
    m_dimmer->hide();
    m_dimmer->spinner()->stopAnimation();
    if (m_focusBeforeDim)
        m_focusBeforeDim->setFocus(Qt::OtherFocusReason);
    m_focusBeforeDim = nullptr;
}

bool ContentDimmer::hasDimmerView() const
{
    return !m_dimmer.isNull();
}

VellDimmerView* ContentDimmer::dimmerView() const
{
    return m_dimmer;
}

bool ContentDimmer::isDimmed() const
{
    return !m_dimmer.isNull() && m_dimmer->isVisibleTo(m_content);
}

bool ContentDimmer::isSpinnerShown() const
{
    return isDimmed() && m_dimmer->spinner()->isVisibleTo(m_dimmer) && m_dimmer->spinner()->isAnimating();
}

void ContentDimmer::refreshLightOrDarkMode()
{
    if (m_dimmer)
        m_dimmer->refreshLightOrDarkMode();
}

bool ContentDimmer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::Resize && m_dimmer)
        m_dimmer->setGeometry(m_content->rect());
    return QObject::eventFilter(watched, event);
}

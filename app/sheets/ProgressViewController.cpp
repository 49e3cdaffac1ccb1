#include "ProgressViewController.h"

#include "AppServices.h"
#include "LocalizedStrings.h"
#include "VellSpinnerView.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

ProgressViewController::ProgressViewController(QObject* parent)
    : QObject(parent)
    , m_view(new QWidget)
{
    m_view->setObjectName(QStringLiteral("ProgressView"));
    m_titleLabel = new QLabel(m_view);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = m_titleLabel->font();
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_messageLabel = new QLabel(m_view);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    m_messageLabel->setWordWrap(true);
    m_spinner = new VellSpinnerView(m_view);
    m_spinner->setObjectName(QStringLiteral("spinner"));
    m_spinner->setLineLength(6);
    m_spinner->setInnerMargin(5);
    m_spinner->setFixedSize(24, 24);
    m_progressIndicator = new QProgressBar(m_view);
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    m_progressIndicator->setRange(0, 100);
    m_progressIndicator->setTextVisible(false);
    m_cancelBtn = new QPushButton(NSLocalizedString(QStringLiteral("Cancel")), m_view);
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    connect(m_cancelBtn, &QPushButton::clicked, this, &ProgressViewController::cancelBtnAction);

    auto* indicatorRow = new QHBoxLayout;
    indicatorRow->addWidget(m_spinner);
    indicatorRow->addWidget(m_progressIndicator, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_cancelBtn);
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_messageLabel);
    layout->addLayout(indicatorRow);
    layout->addStretch(1);
    layout->addLayout(buttonRow);
    showCancelBtn(false);
}

ProgressViewController::~ProgressViewController()
{
    // The view lives in the window's content once shown; alone it is ours.
    if (m_view && m_view->parent() == nullptr)
        delete m_view;
}

void ProgressViewController::setTitle(const QString& title)
{
    m_titleLabel->setText(title);
}

void ProgressViewController::setMessage(const QString& message)
{
    m_messageLabel->setText(message);
}

void ProgressViewController::showSpinner()
{
    m_progressIndicator->hide();
    m_spinner->show();
    m_spinner->startAnimation();
}

void ProgressViewController::showProgress(double percent)
{
    m_spinner->stopAnimation();
    m_spinner->hide();
    const double bounded = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 0.0;
    m_progressIndicator->setValue(static_cast<int>(std::lround(bounded)));
    m_progressIndicator->show();
}

void ProgressViewController::hideProgress()
{
    m_progressIndicator->hide();
}

void ProgressViewController::showCancelBtn(bool show)
{
    m_cancelBtn->setVisible(show);
}

bool ProgressViewController::isCancelBtnShown() const
{
    return m_cancelBtn->isVisibleTo(m_view);
}

void ProgressViewController::close()
{
    if (m_window)
        m_window->done(0);
}

void ProgressViewController::cancelBtnAction()
{
    close();
    m_actionsDelegate.send(QStringLiteral("progressViewDidCancel"), QVariant::fromValue<QObject*>(this));
}

void ProgressViewController::refreshLightOrDarkMode()
{
    m_spinner->setColor(myApp()->isDarkMode() ? Qt::white : Qt::black);
}

void ProgressViewController::viewWillAppear()
{
    refreshLightOrDarkMode();
}

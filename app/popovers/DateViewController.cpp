#include "DateViewController.h"

#include "AppServices.h"
#include "LocalizedStrings.h"
#include "Popover.h"
#include "Scheduler.h"
#include "VellUtilsDates.h"

namespace {

constexpr int kButtonX = 25;
constexpr int kButtonWidth = 156;
constexpr int kButtonHeight = 32;
constexpr int kDoneY = 20;
constexpr int kLowerSlotY = 52;
constexpr int kUpperSlotY = 84;
constexpr int kContentWidth = 210;

QRect slot(int y)
{
    return {kButtonX, y, kButtonWidth, kButtonHeight};
}

} // namespace

DateViewController::DateViewController(QObject* parent)
    : QObject(parent)
{
    m_frames[int(Button::Done)] = slot(kDoneY);
}

DateViewController::~DateViewController() = default;

QString DateViewController::buttonTitle(Button button) const
{
    switch (button) {
    case Button::FileDate:
        return NSLocalizedString(QStringLiteral("MediaFileDate"));
    case Button::ShotDate:
        return NSLocalizedString(QStringLiteral("CorvantideShotDate"));
    case Button::DefaultDate:
        if (m_defaultDate)
            return VellUtils::shortStringWithLeadingZeroesFromDateDouble(double(m_defaultDate->toSecsSinceEpoch()));
        return NSLocalizedString(QStringLiteral("Date"));
    case Button::Done:
        break;
    }
    return NSLocalizedString(QStringLiteral("Save"));
}

bool DateViewController::isButtonHidden(Button button) const
{
    switch (button) {
    case Button::FileDate:
        return !m_fileDate;
    case Button::ShotDate:
        return !m_shotDate;
    case Button::DefaultDate:
        return !m_defaultDate;
    case Button::Done:
        break;
    }
    return false;
}

QRect DateViewController::buttonFrame(Button button) const
{
    return m_frames[int(button)];
}

QSize DateViewController::preferredContentSize() const
{
    int height = 264;
    if (m_fileDate && m_shotDate && m_defaultDate)
        height = 360;
    else if (m_fileDate && m_shotDate)
        height = 328;
    else if (m_defaultDate && !m_fileDate && !m_shotDate)
        height = 296;
    return {kContentWidth, height};
}

void DateViewController::setActionsDelegate(ActionsDelegate* delegate)
{
    m_actionsDelegate = ActionsDelegateHandle(delegate);
}

void DateViewController::setPopover(Popover* popover)
{
    m_popover = popover;
}

Popover* DateViewController::popover() const
{
    return qobject_cast<Popover*>(m_popover.data());
}

void DateViewController::showDateBtnForFileDateBtnForShotDateBtnForDefaultDate(
    const QDateTime& date, const std::optional<QDateTime>& fileDate, const std::optional<QDateTime>& shotDate,
    const std::optional<QDateTime>& defaultDate)
{
    m_textualDate = date;
    m_graphicalDate = date;
    m_fileDate = fileDate;
    m_shotDate = shotDate;
    m_defaultDate = defaultDate;
    layoutButtons();
    emit changed();
}

void DateViewController::layoutButtons()
{
    m_frames[int(Button::Done)] = slot(kDoneY);
    if (m_fileDate && m_shotDate) {
        m_frames[int(Button::FileDate)] = slot(kUpperSlotY);
        m_frames[int(Button::ShotDate)] = slot(kLowerSlotY);
        m_frames[int(Button::DefaultDate)] = slot(kLowerSlotY);
        return;
    }
    for (Button button : {Button::FileDate, Button::ShotDate, Button::DefaultDate})
        m_frames[int(button)] = slot(kLowerSlotY);
}

// ---- Actions --------------------------------------------------------------------------------------

void DateViewController::dateValueChanged(Picker sender, const QDateTime& date)
{
    m_textualDate = date;
    m_graphicalDate = date;
    emit changed();
    if (sender == Picker::Textual)
        return;
    // Reported from the delegate's side (its object is the task's context),
    // so a popover closed meanwhile still delivers the click.
    QObject* context = m_actionsDelegate.object();
    if (context == nullptr)
        return;
    const ActionsDelegateHandle delegate = m_actionsDelegate;
    myApp()->scheduler().performAfterDelay(
        kCalendarReportDelay, [delegate, date] { delegate.send(QStringLiteral("clipsDateChanged"), date); }, context);
}

void DateViewController::doneBtnAction()
{
    sendCurrentDateToActionDelegate();
}

void DateViewController::cancelBtnAction()
{
    close();
    m_actionsDelegate.send(QStringLiteral("clipsDateCanceled"), QString());
}

void DateViewController::fileDateBtnAction()
{
    if (m_fileDate)
        useDate(*m_fileDate);
}

void DateViewController::shotDateBtnAction()
{
    if (m_shotDate)
        useDate(*m_shotDate);
}

void DateViewController::defaultDateBtnAction()
{
    if (m_defaultDate)
        useDate(*m_defaultDate);
}

void DateViewController::useDate(const QDateTime& date)
{
    m_textualDate = date;
    m_graphicalDate = date;
    emit changed();
    sendCurrentDateToActionDelegate();
}

void DateViewController::sendCurrentDateToActionDelegate()
{
    m_actionsDelegate.send(QStringLiteral("clipsDateChanged"), m_textualDate);
}

void DateViewController::refreshLightOrDarkMode()
{
    m_darkMode = myApp()->isDarkMode();
    emit appearanceChanged(m_darkMode);
}

void DateViewController::close()
{
    if (Popover* shown = popover())
        shown->close();
}

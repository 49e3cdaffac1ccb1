#pragma once

// The clip date popover ("DateView"): a date picker in text form above one
// in calendar form, quick buttons for the media file's day, the take's day
// and the day chosen in the main window, and Save and Cancel. It reports to
// its actions delegate: "clipsDateChanged" with the text picker's date, or
// "clipsDateCanceled".
//
// The controller holds the dates and which buttons show where; DateView
// only shows them and hands the pickers' changes back, so the rules run
// headless. A quick button is hidden when its date is absent.

#include "ActionsDelegateHandle.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <optional>

class Popover;

class DateViewController : public QObject
{
    Q_OBJECT

public:
    enum class Picker { Textual, Graphical };
    enum class Button { FileDate, ShotDate, DefaultDate, Done };
    Q_ENUM(Button)

    // Seconds between a click on a day in the calendar and its report.
    static constexpr double kCalendarReportDelay = 0.25;

    explicit DateViewController(QObject* parent = nullptr);
    ~DateViewController() override;

    // ---- What the view shows ---------------------------------------------------------
    QDateTime textualDate() const { return m_textualDate; }
    QDateTime graphicalDate() const { return m_graphicalDate; }
    std::optional<QDateTime> fileDate() const { return m_fileDate; }
    std::optional<QDateTime> shotDate() const { return m_shotDate; }
    std::optional<QDateTime> defaultDate() const { return m_defaultDate; }
    QString buttonTitle(Button button) const;
    bool isButtonHidden(Button button) const;
    // The frame of a button in the view, the origin at the bottom left (the
    // view stacks the buttons in that order, the highest first).
    QRect buttonFrame(Button button) const;
    QSize preferredContentSize() const;

    // ---- Set-up ----------------------------------------------------------------------
    void setActionsDelegate(ActionsDelegate* delegate);
    ActionsDelegate* actionsDelegate() const { return m_actionsDelegate.get(); }
    void setPopover(Popover* popover);
    Popover* popover() const;

    void showDateBtnForFileDateBtnForShotDateBtnForDefaultDate(const QDateTime& date,
                                                               const std::optional<QDateTime>& fileDate,
                                                               const std::optional<QDateTime>& shotDate,
                                                               const std::optional<QDateTime>& defaultDate);
    void layoutButtons();

    // ---- Actions ---------------------------------------------------------------------
    // A picker's new date: the other picker follows; a day clicked in the
    // calendar is reported a moment later.
    void dateValueChanged(Picker sender, const QDateTime& date);
    void doneBtnAction();
    void cancelBtnAction();
    void fileDateBtnAction();
    void shotDateBtnAction();
    void defaultDateBtnAction();
    void useDate(const QDateTime& date);
    void sendCurrentDateToActionDelegate();
    void close();
    // The appearance of the main window, taken again when it changes while
    // the popover is open: the view repaints its own colours.
    void refreshLightOrDarkMode();
    bool isDarkMode() const { return m_darkMode; }

signals:
    void appearanceChanged(bool dark);
    void changed();

private:
    QDateTime m_textualDate;
    QDateTime m_graphicalDate;
    std::optional<QDateTime> m_fileDate;
    std::optional<QDateTime> m_shotDate;
    std::optional<QDateTime> m_defaultDate;
    QRect m_frames[4];
    ActionsDelegateHandle m_actionsDelegate;
    QPointer<QObject> m_popover;
    bool m_darkMode = false;
};

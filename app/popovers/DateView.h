#pragma once

// The widgets of the clip date popover, named as DateViewController's
// outlets: the text picker, the calendar, the quick buttons, Cancel and
// Save. It shows what the controller holds and hands every click back.

#include <QWidget>

class DateViewController;
class QCalendarWidget;
class QDateEdit;
class QPushButton;
class QVBoxLayout;

class DateView : public QWidget
{
    Q_OBJECT

public:
    DateView(DateViewController& controller, QWidget* parent = nullptr);

    QDateEdit* textutalDatePicker() const { return m_textual; }
    QCalendarWidget* graphicalDatePicker() const { return m_graphical; }
    QPushButton* fileDateBtn() const { return m_fileDateBtn; }
    QPushButton* shotDateBtn() const { return m_shotDateBtn; }
    QPushButton* defaultDateBtn() const { return m_defaultDateBtn; }
    QPushButton* cancelBtn() const { return m_cancelBtn; }
    QPushButton* doneBtn() const { return m_doneBtn; }

    void refreshLightOrDarkMode(bool dark);

private:
    void refresh();

    DateViewController& m_controller;
    QDateEdit* m_textual = nullptr;
    QCalendarWidget* m_graphical = nullptr;
    QVBoxLayout* m_quickButtons = nullptr;
    QPushButton* m_fileDateBtn = nullptr;
    QPushButton* m_shotDateBtn = nullptr;
    QPushButton* m_defaultDateBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    QPushButton* m_doneBtn = nullptr;
    bool m_refreshing = false;
};

#include "DateView.h"

#include "DateViewController.h"
#include "LocalizedStrings.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

DateView::DateView(DateViewController& controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("DateView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    m_textual = new QDateEdit(this);
    m_textual->setObjectName(QStringLiteral("textutalDatePicker"));
    m_textual->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_graphical = new QCalendarWidget(this);
    m_graphical->setObjectName(QStringLiteral("graphicalDatePicker"));
    m_graphical->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_graphical->setGridVisible(false);
    layout->addWidget(m_textual);
    layout->addWidget(m_graphical);

    auto button = [this](const char* name) {
        auto* made = new QPushButton(this);
        made->setObjectName(QLatin1String(name));
        made->setAutoDefault(false);
        return made;
    };
    m_fileDateBtn = button("fileDateBtn");
    m_shotDateBtn = button("shotDateBtn");
    m_defaultDateBtn = button("defaultDateBtn");
    m_quickButtons = new QVBoxLayout;
    layout->addLayout(m_quickButtons);

    auto* bottom = new QHBoxLayout;
    m_cancelBtn = button("cancelBtn");
    m_cancelBtn->setText(NSLocalizedString(QStringLiteral("Cancel")));
    m_doneBtn = button("doneBtn");
    m_doneBtn->setDefault(true);
    m_doneBtn->setText(NSLocalizedString(QStringLiteral("Save")));
    bottom->addWidget(m_cancelBtn);
    bottom->addWidget(m_doneBtn);
    layout->addLayout(bottom);

    connect(m_textual, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        if (!m_refreshing)
            m_controller.dateValueChanged(DateViewController::Picker::Textual, day.startOfDay());
    });
    connect(m_graphical, &QCalendarWidget::clicked, this, [this](const QDate& day) {
        if (!m_refreshing)
            m_controller.dateValueChanged(DateViewController::Picker::Graphical, day.startOfDay());
    });
    connect(m_fileDateBtn, &QPushButton::clicked, &m_controller, &DateViewController::fileDateBtnAction);
    connect(m_shotDateBtn, &QPushButton::clicked, &m_controller, &DateViewController::shotDateBtnAction);
    connect(m_defaultDateBtn, &QPushButton::clicked, &m_controller, &DateViewController::defaultDateBtnAction);
    connect(m_cancelBtn, &QPushButton::clicked, &m_controller, &DateViewController::cancelBtnAction);
    connect(m_doneBtn, &QPushButton::clicked, &m_controller, &DateViewController::doneBtnAction);
    connect(&m_controller, &DateViewController::changed, this, [this] { refresh(); });
    connect(&m_controller, &DateViewController::appearanceChanged, this,
            [this](bool dark) { refreshLightOrDarkMode(dark); });
    refreshLightOrDarkMode(m_controller.isDarkMode());
    refresh();
}

// The quick buttons stack from the highest frame down; buttons sharing a
// frame keep the order file, take, chosen day.
void DateView::refresh()
{
    m_refreshing = true;
    m_textual->setDate(m_controller.textualDate().date());
    m_graphical->setSelectedDate(m_controller.graphicalDate().date());
    using Button = DateViewController::Button;
    struct Quick {
        Button button;
        QPushButton* widget;
    };
    std::vector<Quick> quick{{Button::FileDate, m_fileDateBtn},
                             {Button::ShotDate, m_shotDateBtn},
                             {Button::DefaultDate, m_defaultDateBtn}};
    std::stable_sort(quick.begin(), quick.end(), [this](const Quick& a, const Quick& b) {
        return m_controller.buttonFrame(a.button).y() > m_controller.buttonFrame(b.button).y();
    });
    for (const Quick& q : quick) {
        m_quickButtons->removeWidget(q.widget);
        m_quickButtons->addWidget(q.widget);
        q.widget->setText(m_controller.buttonTitle(q.button));
        q.widget->setVisible(!m_controller.isButtonHidden(q.button));
    }
    m_refreshing = false;
}

void DateView::refreshLightOrDarkMode(bool dark)
{
    const QString style = dark ? QStringLiteral("background: black; color: white;")
                               : QStringLiteral("background: white; color: black;");
    m_textual->setStyleSheet(QStringLiteral("QDateEdit { %1 }").arg(style));
    m_graphical->setStyleSheet(QStringLiteral("QCalendarWidget QAbstractItemView { %1 }").arg(style));
}

#include "TimecodeView.h"

#include "LocalizedStrings.h"
#include "NotificationCenter.h"
#include "VellNSTextField.h"
#include "VellStepper.h"

#include <QEvent>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using Field = TimecodeViewController::Field;

namespace {
const char* const kFieldNames[] = {"hoursTextField", "minutesTextField", "secondsTextField", "framesTextField"};
} // namespace

TimecodeView::TimecodeView(TimecodeViewController& controller, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("TimecodeView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);

    auto* top = new QHBoxLayout;
    m_timecodeBox = new QFrame(this);
    m_timecodeBox->setObjectName(QStringLiteral("timecodeBox"));
    m_timecodeBox->setFrameShape(QFrame::StyledPanel);
    m_timecodeBox->setAutoFillBackground(true);
    auto* box = new QHBoxLayout(m_timecodeBox);
    box->setContentsMargins(4, 2, 4, 2);
    box->setSpacing(0);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSize(13);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        auto* field = new VellNSTextField(m_timecodeBox);
        field->setObjectName(QLatin1String(kFieldNames[i]));
        field->setFont(digits);
        field->setAlignment(Qt::AlignCenter);
        field->setFrame(false);
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 4);
        m_fields[i] = field;
        box->addWidget(field);
        if (i < m_colons.size()) {
            m_colons[i] = new QLabel(QStringLiteral(":"), m_timecodeBox);
            m_colons[i]->setObjectName(QStringLiteral("colonLabel%1").arg(i + 1));
            m_colons[i]->setFont(digits);
            box->addWidget(m_colons[i]);
        }
        const Field which = Field(i);
        field->setShouldChangeText([this, which](int, int, const QString& replacement) {
            return m_refreshing || m_controller.textViewShouldChangeTextInRangeReplacementString(which, replacement);
        });
        connect(field, &QLineEdit::textEdited, this,
                [this, which](const QString& text) { m_controller.controlTextDidChange(which, text); });
        connect(field, &QLineEdit::editingFinished, this,
                [this, which] { m_controller.controlTextDidEndEditing(which); });
        field->installEventFilter(this);
    }
    top->addWidget(m_timecodeBox);
    m_stepper = new VellStepper(this);
    m_stepper->setObjectName(QStringLiteral("timecodeStepper"));
    top->addWidget(m_stepper);
    m_clearBtn = new QToolButton(this);
    m_clearBtn->setObjectName(QStringLiteral("clearTimecodeBtn"));
    m_clearBtn->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    m_clearBtn->setAutoRaise(true);
    top->addWidget(m_clearBtn);
    layout->addLayout(top);

    m_createBtn = new QPushButton(this);
    m_createBtn->setObjectName(QStringLiteral("createTimecodeBtn"));
    m_createBtn->setAutoDefault(false);
    layout->addWidget(m_createBtn);
    layout->addStretch(1);

    auto* bottom = new QHBoxLayout;
    m_cancelBtn = new QPushButton(NSLocalizedString(QStringLiteral("Cancel")), this);
    m_cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    m_cancelBtn->setAutoDefault(false);
    m_saveBtn = new QPushButton(NSLocalizedString(QStringLiteral("Save")), this);
    m_saveBtn->setObjectName(QStringLiteral("saveBtn"));
    m_saveBtn->setDefault(true);
    bottom->addWidget(m_cancelBtn);
    bottom->addWidget(m_saveBtn);
    layout->addLayout(bottom);

    connect(m_stepper, &VellStepper::action, this,
            [this] { m_controller.timecodeStepperAction(m_stepper->integerValue()); });
    connect(m_clearBtn, &QToolButton::clicked, &m_controller, &TimecodeViewController::clearTimecodeBtnAction);
    connect(m_createBtn, &QPushButton::clicked, &m_controller, &TimecodeViewController::createTimecodeBtnAction);
    connect(m_cancelBtn, &QPushButton::clicked, &m_controller, &TimecodeViewController::cancelBtnAction);
    connect(m_saveBtn, &QPushButton::clicked, &m_controller, &TimecodeViewController::saveBtnAction);
    connect(&m_controller, &TimecodeViewController::changed, this, [this] { refresh(); });
    connect(&m_controller, &TimecodeViewController::focusRequested, this,
            [this](Field field) { textField(field)->setFocus(Qt::OtherFocusReason); });
    connect(&m_controller, &TimecodeViewController::selectAllRequested, this, [this](Field field) {
        VellNSTextField* edited = textField(field);
        edited->end(false);
        edited->selectAll();
    });
    connect(&m_controller, &TimecodeViewController::appearanceChanged, this,
            [this](bool dark) { refreshLightOrDarkMode(dark); });
    refreshLightOrDarkMode(m_controller.isDarkMode());
    m_focusObserver = NotificationCenter::defaultCenter().addObjectObserver(
        VellNSTextField::kBecameFirstResponderNotification,
        [this](QObject* object) {
            if (const auto field = fieldOf(object))
                m_controller.textFieldGotFocus(*field);
        },
        this);
    refresh();
}

TimecodeView::~TimecodeView()
{
    NotificationCenter::defaultCenter().removeObserver(m_focusObserver);
}

std::optional<Field> TimecodeView::fieldOf(QObject* object) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i] == object)
            return Field(i);
    }
    return std::nullopt;
}

// A field that gains the focus begins its edit; a click in a field ends
// typing over the whole timecode.
bool TimecodeView::eventFilter(QObject* watched, QEvent* event)
{
    if (const auto field = fieldOf(watched)) {
        if (event->type() == QEvent::FocusIn)
            m_controller.controlTextDidBeginEditing(*field);
        else if (event->type() == QEvent::MouseButtonPress)
            m_controller.endWholeTimecodeEntry();
        else if (event->type() == QEvent::KeyPress && handleKey(*field, *static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Select All selects the whole timecode; while it is selected, digits (and
// pasted text) fill it and Backspace takes the last digit back. Return and
// Escape keep their meaning; any other key ends the whole selection.
bool TimecodeView::handleKey(Field field, QKeyEvent& key)
{
    if (key.matches(QKeySequence::SelectAll)) {
        m_controller.selectWholeTimecode();
        return true;
    }
    if (!m_controller.isWholeTimecodeSelected()) {
        const QString typed = key.text();
        return !typed.isEmpty() && typed.at(0).isPrint() && m_controller.typeBeforeTheFieldTakesIt(field, typed);
    }
    if (key.matches(QKeySequence::Paste)) {
        m_controller.typeOverWholeTimecode(QGuiApplication::clipboard()->text());
        return true;
    }
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        m_controller.deleteBackwardInWholeTimecode();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return false;
    default:
        break;
    }
    const QString typed = key.text();
    if (!typed.isEmpty() && typed.at(0).isPrint())
        return m_controller.typeBeforeTheFieldTakesIt(field, typed);
    m_controller.endWholeTimecodeEntry();
    return false;
}

void TimecodeView::refresh()
{
    m_refreshing = true;
    // Selected whole, before a digit is typed over it, every field shows
    // its text selected.
    const bool wholeSelected =
        m_controller.isWholeTimecodeSelected() && m_controller.wholeTimecodeDigits().isEmpty();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const QString text = m_controller.text(Field(i));
        if (m_fields[i]->text() != text)
            m_fields[i]->setText(text);
        if (wholeSelected)
            m_fields[i]->selectAll();
        applyFieldStyle(Field(i));
    }
    m_colons[2]->setText(m_controller.colonLabel3Text());
    m_stepper->setLimits(m_controller.stepperMinValue(), m_controller.stepperMaxValue());
    m_stepper->setIntegerValue(m_controller.stepperValue());
    m_createBtn->setVisible(m_controller.isCreateTimecodeBtnShown());
    m_createBtn->setEnabled(m_controller.isCreateTimecodeBtnEnabled());
    m_createBtn->setText(m_controller.createTimecodeBtnTitle());
    m_createBtn->setToolTip(m_controller.createTimecodeBtnToolTip());
    m_refreshing = false;
}

void TimecodeView::refreshLightOrDarkMode(bool dark)
{
    m_dark = dark;
    const QString colour = dark ? QStringLiteral("white") : QStringLiteral("black");
    m_timecodeBox->setStyleSheet(QStringLiteral("QFrame#timecodeBox { background: %1; }")
                                     .arg(dark ? QStringLiteral("black") : QStringLiteral("white")));
    for (size_t i = 0; i < m_fields.size(); ++i)
        applyFieldStyle(Field(i));
    for (QLabel* colon : m_colons)
        colon->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
}

// A marked field (beyond its limit) stands out in white on red, at over
// 5:1 in both appearances.
void TimecodeView::applyFieldStyle(Field field)
{
    VellNSTextField* edit = textField(field);
    const bool marked = m_controller.isFieldMarked(field);
    const QString style = marked ? QStringLiteral("color: white; background: #c62828;")
                                 : QStringLiteral("color: %1; background: transparent;")
                                       .arg(m_dark ? QStringLiteral("white") : QStringLiteral("black"));
    if (edit->styleSheet() != style)
        edit->setStyleSheet(style);
    edit->setProperty("marked", marked);
}

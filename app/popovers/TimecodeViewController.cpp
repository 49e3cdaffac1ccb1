#include "TimecodeViewController.h"

#include "AppServices.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "Popover.h"
#include "Scheduler.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kContentWidth = 180;
constexpr int kContentHeightWithCreateButton = 165;
constexpr int kContentHeight = 125;

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

TimecodeViewController::TimecodeViewController(QObject* parent)
    : QObject(parent)
{
    m_texts.fill(QStringLiteral("00"));
}

TimecodeViewController::~TimecodeViewController() = default;

void TimecodeViewController::setPopover(Popover* popover)
{
    m_popover = popover;
}

Popover* TimecodeViewController::popover() const
{
    return qobject_cast<Popover*>(m_popover.data());
}

QString TimecodeViewController::colonLabel3Text() const
{
    return m_dropFrame ? QStringLiteral(";") : QStringLiteral(":");
}

QString TimecodeViewController::createTimecodeBtnTitle() const
{
    if (m_createTimecodeStr.isEmpty())
        return QString();
    return NSLocalizedString(m_createTimecodeStr == QLatin1String("multi") ? QStringLiteral("UseCreationTimes")
                                                                           : QStringLiteral("UseCreationTime"));
}

QString TimecodeViewController::createTimecodeBtnToolTip() const
{
    if (m_createTimecodeStr.isEmpty())
        return QString();
    if (m_createTimecodeStr == QLatin1String("multi"))
        return NSLocalizedString(QStringLiteral("UseCreationTimesToolTip"));
    return QStringLiteral("%1 '%2'").arg(NSLocalizedString(QStringLiteral("UseCreationTimeToolTip")),
                                         m_createTimecodeStr);
}

QSize TimecodeViewController::preferredContentSize() const
{
    return {kContentWidth, isCreateTimecodeBtnShown() ? kContentHeightWithCreateButton : kContentHeight};
}

// 23.976 counts 24 frames to its timecode second, 29.97 counts 30 and 59.94
// counts 60: the nominal count is the rate rounded to a whole number.
int TimecodeViewController::lastFrameNumberForFPS(double fps)
{
    const int nominal = int(std::lround(fps));
    return nominal > 0 ? nominal - 1 : 0;
}

int TimecodeViewController::firstFrameNumber(int minutes, int seconds, double fps, bool dropFrame)
{
    if (!dropFrame || seconds != 0 || minutes % 10 == 0)
        return 0;
    // Two frame numbers per 30 nominal frames are dropped each minute.
    return int(std::lround(fps)) / 15;
}

// ---- Set-up -----------------------------------------------------------------------------------

void TimecodeViewController::useTimecodeStringCreateTimecodeStringFrameRateDropFrame(const QString& timecode,
                                                                                     const QString& createTimecode,
                                                                                     double fps, bool dropFrame)
{
    m_fps = fps;
    m_dropFrame = dropFrame;
    m_createTimecodeStr = createTimecode;
    updateTextFieldsWithTimecodeStr(timecode);
}

void TimecodeViewController::updateTextFieldsWithTimecodeStr(const QString& timecode)
{
    QString text = timecode;
    const QStringList parts = text.replace(QLatin1Char(';'), QLatin1Char(':')).split(QLatin1Char(':'));
    for (size_t i = 0; i < m_texts.size(); ++i)
        m_texts[i] = qsizetype(i) < parts.size() ? parts.at(qsizetype(i)) : QStringLiteral("00");
    emit changed();
    focusOnTextField(Field::Hours);
}

// ---- Buttons ------------------------------------------------------------------------------------

void TimecodeViewController::clearTimecodeBtnAction()
{
    updateTextFieldsWithTimecodeStr(QString());
}

void TimecodeViewController::timecodeStepperAction(qint64 value)
{
    if (!m_currentTextField)
        return;
    m_stepperValue = qBound(m_stepperMin, value, m_stepperMax);
    setText(*m_currentTextField, twoDigits(m_stepperValue));
}

void TimecodeViewController::cancelBtnAction()
{
    close();
    m_actionsDelegate.send(QStringLiteral("clipsTimecodeCanceled"), QString());
}

void TimecodeViewController::createTimecodeBtnAction()
{
    if (m_createTimecodeStr == QLatin1String("multi")) {
        close();
        haveDelegateUseTimecodeStr(m_createTimecodeStr);
        return;
    }
    updateTextFieldsWithTimecodeStr(m_createTimecodeStr);
}

void TimecodeViewController::saveBtnAction()
{
    close();
    clampFramesToTheirLimits();
    const QString timecode = composedTimecode();
    VELL_LOG(QStringLiteral("theTimecodeStr = '%1'").arg(timecode));
    haveDelegateUseTimecodeStr(timecode);
}

QString TimecodeViewController::composedTimecode() const
{
    return QStringLiteral("%1:%2:%3%4%5")
        .arg(text(Field::Hours), text(Field::Minutes), text(Field::Seconds), colonLabel3Text(), text(Field::Frames));
}

void TimecodeViewController::haveDelegateUseTimecodeStr(const QString& timecode)
{
    if (!m_actionsDelegate)
        return;
    const QVariantMap dict{{QStringLiteral("startTC"), timecode},
                           {QStringLiteral("fps"), float(m_fps)},
                           {QStringLiteral("dropFrame"), m_dropFrame}};
    VELL_LOG(QStringLiteral("theDict = '%1' %2 %3").arg(timecode).arg(m_fps).arg(m_dropFrame ? "YES" : "NO"));
    m_actionsDelegate.send(QStringLiteral("clipsTimecodeChanged"), dict);
}

void TimecodeViewController::close()
{
    if (Popover* shown = popover())
        shown->close();
}

// ---- Field editing ------------------------------------------------------------------------------

bool TimecodeViewController::textViewShouldChangeTextInRangeReplacementString(Field field,
                                                                             const QString& replacement)
{
    Q_UNUSED(field);
    if (replacement.isEmpty())
        return true;
    if (replacement.endsWith(QLatin1Char('.')) || replacement.endsWith(QLatin1Char(':'))
        || replacement.endsWith(QLatin1Char(';'))) {
        tabToNextField();
        return false;
    }
    for (const QChar c : replacement) {
        if (c.isDigit())
            return true;
    }
    return false;
}

void TimecodeViewController::controlTextDidBeginEditing(Field field)
{
    if (m_currentTextField != field)
        myApp()->scheduler().performAfterDelay(kFieldStepDelay, [this, field] { selectAllTextInField(field); }, this);
    refreshStepperForTextField(field);
}

void TimecodeViewController::controlTextDidChange(Field field, const QString& typed)
{
    QString text = typed;
    if (text.size() >= 3)
        text = text.right(2);
    const qint64 value = text.toLongLong();
    bool replaced = false;
    const qint64 maximum = field == Field::Hours ? 23 : field == Field::Frames ? lastFrameNumberForFPS(m_fps) : 59;
    if (value > maximum) {
        text = QString::number(maximum);
        replaced = true;
    }
    setText(field, text);
    if (replaced || text.size() == 2)
        myApp()->scheduler().performAfterDelay(kFieldStepDelay, [this] { tabToNextField(); }, this);
    m_stepperValue = text.toLongLong();
    emit changed();
}

void TimecodeViewController::controlTextDidEndEditing(Field field)
{
    if (m_currentTextField != field)
        return;
    setText(field, twoDigits(text(field).toLongLong()));
    if (field == Field::Frames)
        clampFramesToTheirLimits();
    m_stepperValue = text(field).toLongLong();
    emit changed();
}

void TimecodeViewController::textFieldGotFocus(Field field)
{
    refreshStepperForTextField(field);
    myApp()->scheduler().performAfterDelay(kFieldStepDelay, [this, field] { selectAllTextInField(field); }, this);
}

void TimecodeViewController::focusOnTextField(Field field)
{
    emit focusRequested(field);
    selectAllTextInField(field);
    refreshStepperForTextField(field);
}

void TimecodeViewController::selectAllTextInField(Field field)
{
    emit selectAllRequested(field);
}

void TimecodeViewController::refreshStepperForTextField(Field field)
{
    m_currentTextField = field;
    m_stepperValue = text(field).toLongLong();
    m_stepperMin = 0;
    switch (field) {
    case Field::Hours:
        m_stepperMax = 23;
        break;
    case Field::Minutes:
    case Field::Seconds:
        m_stepperMax = 59;
        break;
    case Field::Frames:
        m_stepperMin = firstFrameNumber(int(text(Field::Minutes).toLongLong()), int(text(Field::Seconds).toLongLong()),
                                        m_fps, m_dropFrame);
        m_stepperMax = lastFrameNumberForFPS(m_fps);
        break;
    }
    emit changed();
}

void TimecodeViewController::tabToNextField()
{
    if (!m_currentTextField)
        return;
    focusOnTextField(Field((int(*m_currentTextField) + 1) % 4));
}

void TimecodeViewController::setText(Field field, const QString& text)
{
    if (m_texts[size_t(field)] == text)
        return;
    m_texts[size_t(field)] = text;
    emit changed();
}

// A frame number the timecode cannot hold moves to the nearest one it can.
void TimecodeViewController::clampFramesToTheirLimits()
{
    if (text(Field::Frames).isEmpty())
        return;
    const int first = firstFrameNumber(int(text(Field::Minutes).toLongLong()), int(text(Field::Seconds).toLongLong()),
                                       m_fps, m_dropFrame);
    const qint64 frames = std::clamp<qint64>(text(Field::Frames).toLongLong(), first, lastFrameNumberForFPS(m_fps));
    setText(Field::Frames, twoDigits(frames));
}

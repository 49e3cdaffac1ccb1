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

int TimecodeViewController::lastFrameNumberForFPS(double fps)
{
    return TimecodeEntry::fieldLimit(TimecodeEntry::Frames, fps);
}

bool TimecodeViewController::isFieldMarked(Field field) const
{
    return TimecodeEntry::isOutOfRange(TimecodeEntry::Field(field), text(field), m_fps);
}

bool TimecodeViewController::hasMarkedField() const
{
    for (Field field : {Field::Hours, Field::Minutes, Field::Seconds, Field::Frames}) {
        if (isFieldMarked(field))
            return true;
    }
    return false;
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
    m_wholeEntry.reset();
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
    m_wholeEntry.reset();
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
    // A field beyond its limit names no timecode: nothing is saved, the
    // popover stays with the field marked.
    if (hasMarkedField()) {
        VELL_LOG(QStringLiteral("refused '%1': a field is beyond its limit").arg(composedTimecode()));
        emit changed();
        return;
    }
    close();
    raiseDroppedFrameNumber();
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

void TimecodeViewController::refreshLightOrDarkMode()
{
    m_darkMode = myApp()->isDarkMode();
    emit appearanceChanged(m_darkMode);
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

bool TimecodeViewController::typeBeforeTheFieldTakesIt(Field field, const QString& typed)
{
    if (typeOverWholeTimecode(typed))
        return true;
    if (typed.isEmpty())
        return false;
    // A separator ends the field; typed right after a full field handed
    // over to this one, it only confirms that hand-over.
    const QChar last = typed.back();
    if (last == QLatin1Char('.') || last == QLatin1Char(':') || last == QLatin1Char(';')) {
        if (m_handedOverTo != field || m_editsAtHandOver != m_editCount)
            tabToNextField();
        return true;
    }
    // The field is full and about to hand over: a digit goes to the next
    // field now, rather than in place of this field's.
    if (!m_tabPending || m_currentTextField != field || !typed.at(0).isDigit())
        return false;
    handOverToNextField();
    if (m_currentTextField)
        controlTextDidChange(*m_currentTextField, typed);
    return true;
}

void TimecodeViewController::controlTextDidBeginEditing(Field field)
{
    if (m_currentTextField != field)
        selectAllTextInFieldSoon(field);
    refreshStepperForTextField(field);
}

void TimecodeViewController::controlTextDidChange(Field field, const QString& typed)
{
    // A refused keystroke reports the field's text as it was: no change.
    if (typed == text(field))
        return;
    ++m_editCount;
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
        tabToNextFieldSoon();
    m_stepperValue = text.toLongLong();
    emit changed();
}

void TimecodeViewController::controlTextDidEndEditing(Field field)
{
    if (m_currentTextField != field)
        return;
    setText(field, twoDigits(text(field).toLongLong()));
    if (field == Field::Frames)
        raiseDroppedFrameNumber();
    m_stepperValue = text(field).toLongLong();
    emit changed();
}

void TimecodeViewController::textFieldGotFocus(Field field)
{
    refreshStepperForTextField(field);
    selectAllTextInFieldSoon(field);
}

void TimecodeViewController::selectAllTextInFieldSoon(Field field)
{
    const quint64 edits = m_editCount;
    myApp()->scheduler().performAfterDelay(kFieldStepDelay, [this, field, edits] {
        // Typed into meanwhile: selecting now would let the next digit
        // replace the one just typed.
        if (edits == m_editCount)
            selectAllTextInField(field);
    }, this);
}

void TimecodeViewController::tabToNextFieldSoon()
{
    const quint64 generation = ++m_tabGeneration;
    m_tabPending = true;
    myApp()->scheduler().performAfterDelay(kFieldStepDelay, [this, generation] {
        if (generation == m_tabGeneration)
            handOverToNextField();
    }, this);
}

void TimecodeViewController::handOverToNextField()
{
    tabToNextField();
    m_handedOverTo = m_currentTextField;
    m_editsAtHandOver = m_editCount;
}

void TimecodeViewController::focusOnTextField(Field field)
{
    m_wholeEntry.reset();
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
    ++m_tabGeneration;
    m_tabPending = false;
    if (!m_currentTextField)
        return;
    focusOnTextField(Field((int(*m_currentTextField) + 1) % 4));
}

// ---- The whole timecode ---------------------------------------------------------------------

void TimecodeViewController::selectWholeTimecode()
{
    ++m_tabGeneration;
    m_tabPending = false;
    m_wholeEntry.emplace(m_fps);
    emit changed();
}

bool TimecodeViewController::typeOverWholeTimecode(const QString& typed)
{
    if (!m_wholeEntry)
        return false;
    if (m_wholeEntry->type(typed))
        showWholeTimecodeEntry();
    return true;
}

void TimecodeViewController::deleteBackwardInWholeTimecode()
{
    if (!m_wholeEntry || m_wholeEntry->digits().isEmpty())
        return;
    m_wholeEntry->deleteBackward();
    showWholeTimecodeEntry();
}

void TimecodeViewController::showWholeTimecodeEntry()
{
    ++m_editCount;
    const std::array<QString, TimecodeEntry::kFieldCount> fields = m_wholeEntry->fields();
    for (size_t i = 0; i < fields.size(); ++i)
        m_texts[i] = fields[i];
    if (m_currentTextField)
        m_stepperValue = text(*m_currentTextField).toLongLong();
    emit changed();
}

void TimecodeViewController::endWholeTimecodeEntry()
{
    if (!m_wholeEntry)
        return;
    m_wholeEntry.reset();
    emit changed();
}

void TimecodeViewController::setText(Field field, const QString& text)
{
    if (m_texts[size_t(field)] == text)
        return;
    m_texts[size_t(field)] = text;
    emit changed();
}

// A frame number that drop-frame timecode skips moves on to the first one it
// counts; one beyond the last frame stays, marked.
void TimecodeViewController::raiseDroppedFrameNumber()
{
    if (text(Field::Frames).isEmpty())
        return;
    const int first = firstFrameNumber(int(text(Field::Minutes).toLongLong()), int(text(Field::Seconds).toLongLong()),
                                       m_fps, m_dropFrame);
    if (text(Field::Frames).toLongLong() < first)
        setText(Field::Frames, twoDigits(first));
}

#pragma once

// The clip start-timecode popover ("TimecodeView"): hours, minutes, seconds
// and frames fields with one stepper for the field being edited, a clear
// button and an optional button that uses the files' creation times. It
// reports the typed timecode with the clip's rate and drop-frame flag to its
// actions delegate ("clipsTimecodeChanged" with {"startTC", "fps",
// "dropFrame"}, or "clipsTimecodeCanceled").
//
// The controller holds every text and the stepper's state; TimecodeView only
// shows them and hands each edit back, so the editing rules run headless.
// The frames never reach the rate's nominal frame count (29 is the last
// frame at 29.97), and in drop-frame timecode the dropped frame numbers of a
// minute's first second are skipped.
//
// Select All in a field selects the whole timecode; digits typed over it
// fill it from the right (TimecodeEntry). A field typed beyond its limit
// that way is marked, and Save refuses the timecode until it is mended.
// Typed one field at a time, a field full with two digits hands the next
// digit to the following field at once, however fast the typing.

#include "ActionsDelegateHandle.h"
#include "TimecodeEntry.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

class Popover;

class TimecodeViewController : public QObject
{
    Q_OBJECT

public:
    enum class Field { Hours, Minutes, Seconds, Frames };
    Q_ENUM(Field)

    // Seconds before a field's text is selected or the next field takes over.
    static constexpr double kFieldStepDelay = 0.1;

    explicit TimecodeViewController(QObject* parent = nullptr);
    ~TimecodeViewController() override;

    // ---- What the view shows ---------------------------------------------------------
    double fps() const { return m_fps; }
    bool dropFrame() const { return m_dropFrame; }
    QString createTimecodeStr() const { return m_createTimecodeStr; }
    QString text(Field field) const { return m_texts.at(size_t(field)); }
    // The separator before the frames: ";" for drop frame.
    QString colonLabel3Text() const;
    std::optional<Field> currentTextField() const { return m_currentTextField; }
    qint64 stepperValue() const { return m_stepperValue; }
    qint64 stepperMinValue() const { return m_stepperMin; }
    qint64 stepperMaxValue() const { return m_stepperMax; }
    // A field whose value lies beyond its limit: shown marked, and Save
    // refuses the timecode.
    bool isFieldMarked(Field field) const;
    bool hasMarkedField() const;
    // The whole timecode is selected (Select All in a field): digits typed
    // now fill it from the right.
    bool isWholeTimecodeSelected() const { return m_wholeEntry.has_value(); }
    // Digits typed over the whole selection so far.
    QString wholeTimecodeDigits() const { return m_wholeEntry ? m_wholeEntry->digits() : QString(); }
    bool isCreateTimecodeBtnShown() const { return !m_createTimecodeStr.isEmpty(); }
    bool isCreateTimecodeBtnEnabled() const { return !m_createTimecodeStr.isEmpty(); }
    QString createTimecodeBtnTitle() const;
    QString createTimecodeBtnToolTip() const;
    QSize preferredContentSize() const;

    // The last frame number at a rate: its nominal frame count minus one.
    static int lastFrameNumberForFPS(double fps);
    // The first frame number that exists at a timecode's minute and second:
    // drop-frame timecode has no frames 0 and 1 (0 to 3 at 59.94) in the
    // first second of each minute but every tenth.
    static int firstFrameNumber(int minutes, int seconds, double fps, bool dropFrame);

    // ---- Set-up ----------------------------------------------------------------------
    void setActionsDelegate(ActionsDelegate* delegate) { m_actionsDelegate = ActionsDelegateHandle(delegate); }
    ActionsDelegate* actionsDelegate() const { return m_actionsDelegate.get(); }
    void setPopover(Popover* popover);
    Popover* popover() const;

    void useTimecodeStringCreateTimecodeStringFrameRateDropFrame(const QString& timecode,
                                                                   const QString& createTimecode, double fps,
                                                                   bool dropFrame);
    void updateTextFieldsWithTimecodeStr(const QString& timecode);

    // ---- Buttons -----------------------------------------------------------------------
    void clearTimecodeBtnAction();
    void timecodeStepperAction(qint64 value);
    void cancelBtnAction();
    void createTimecodeBtnAction();
    void saveBtnAction();
    void haveDelegateUseTimecodeStr(const QString& timecode);
    void close();
    // The appearance of the main window, taken again when it changes while
    // the popover is open: the view repaints its own colours.
    void refreshLightOrDarkMode();
    bool isDarkMode() const { return m_darkMode; }

    // ---- Field editing (the view reports, the controller decides) --------------------
    // A key's text before the field sees it: typed over the whole timecode,
    // or handed to the next field when this one is full. Answers whether it
    // was taken, so the field must not take it too.
    bool typeBeforeTheFieldTakesIt(Field field, const QString& typed);
    bool textViewShouldChangeTextInRangeReplacementString(Field field, const QString& replacement);
    void controlTextDidBeginEditing(Field field);
    void controlTextDidChange(Field field, const QString& text);
    void controlTextDidEndEditing(Field field);
    void textFieldGotFocus(Field field);
    void focusOnTextField(Field field);
    void selectAllTextInField(Field field);
    void refreshStepperForTextField(Field field);
    void tabToNextField();

    // ---- The whole timecode --------------------------------------------------------
    void selectWholeTimecode();
    // Digits typed over the whole selection; answers whether it took them
    // (false when the whole timecode is not selected).
    bool typeOverWholeTimecode(const QString& text);
    void deleteBackwardInWholeTimecode();
    // A click, Tab or another key ends typing over the whole timecode; the
    // fields keep what was typed.
    void endWholeTimecodeEntry();

    // The timecode the fields compose, as Save sends it.
    QString composedTimecode() const;

signals:
    void appearanceChanged(bool dark);
    // A text, the separator, the stepper or the creation button changed.
    void changed();
    // The view gives the field the keyboard focus, or selects its text.
    void focusRequested(TimecodeViewController::Field field);
    void selectAllRequested(TimecodeViewController::Field field);

private:
    void setText(Field field, const QString& text);
    void raiseDroppedFrameNumber();
    void showWholeTimecodeEntry();
    void tabToNextFieldSoon();
    // A full field moves the editing on to the next one.
    void handOverToNextField();
    // Selects the field's text a moment later, unless it is typed into first.
    void selectAllTextInFieldSoon(Field field);

    double m_fps = 30;
    bool m_dropFrame = false;
    QString m_createTimecodeStr;
    std::array<QString, 4> m_texts;
    std::optional<Field> m_currentTextField;
    qint64 m_stepperValue = 0;
    qint64 m_stepperMin = 0;
    qint64 m_stepperMax = 59;
    ActionsDelegateHandle m_actionsDelegate;
    QPointer<QObject> m_popover;
    bool m_darkMode = false;
    std::optional<TimecodeEntry> m_wholeEntry;
    // Which delayed tab and selection are still wanted: a later one, or a
    // digit typed in between, makes an earlier one stale.
    quint64 m_tabGeneration = 0;
    bool m_tabPending = false;
    quint64 m_editCount = 0;
    // The field a full field last handed over to, and the edits then.
    std::optional<Field> m_handedOverTo;
    quint64 m_editsAtHandOver = 0;
};

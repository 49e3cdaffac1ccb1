#pragma once

// A one-line text field that announces when it gains the keyboard focus:
// it posts "VellTextFieldBecameFirstResponder" on the default notification
// centre with itself as the object, synchronously, so a controller can react
// to the field the user is about to type in (the matching tolerance, the
// timecode popover).
//
// Its delegate may veto each edit the user makes: shouldChangeText gets the
// range of the old text being replaced and the replacement, and the edit is
// refused when it answers false. Without a delegate every edit is allowed.
// Text set from code while the field does not have the focus is not asked
// about.

#include <QLineEdit>

#include <functional>

class VellNSTextField : public QLineEdit
{
    Q_OBJECT

public:
    static const QString kBecameFirstResponderNotification;

    // (start, length) of the old text that `replacement` takes the place of.
    using ShouldChangeText = std::function<bool(int start, int length, const QString& replacement)>;

    explicit VellNSTextField(QWidget* parent = nullptr);

    // Always true: the field takes the keyboard focus when asked.
    bool acceptsFirstResponder() const { return true; }

    // Asks for the keyboard focus. Whatever the answer, the notification is
    // posted once; answers whether the field could take the focus (false
    // when it is disabled or hidden).
    bool becomeFirstResponder();

    void setShouldChangeText(ShouldChangeText delegate);
    bool textViewShouldChangeTextInRangeReplacementString(int start, int length, const QString& replacement) const;

    // The edit between two texts as (start, length, replacement): the common
    // beginning and end are left out.
    struct Change {
        int start = 0;
        int length = 0;
        QString replacement;
    };
    static Change changeBetween(const QString& before, const QString& after);

    // Whether an edit now comes from the user (typing, input method, drop,
    // or any edit while the field has the focus).
    bool isUserEditing() const { return m_userEvents > 0 || hasFocus(); }
    // The text before the edit being checked.
    QString lastText() const { return m_lastText; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void announce();

    ShouldChangeText m_shouldChangeText;
    QString m_lastText;
    int m_userEvents = 0;
    // Set while becomeFirstResponder runs, so its own focus event does not
    // announce a second time.
    bool m_announcing = false;
    bool m_announcedDuringRequest = false;
};

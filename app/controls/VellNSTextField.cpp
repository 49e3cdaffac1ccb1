#include "VellNSTextField.h"

#include "NotificationCenter.h"

#include <QValidator>

const QString VellNSTextField::kBecameFirstResponderNotification = QStringLiteral("VellTextFieldBecameFirstResponder");

namespace {

// Hands every edit the user makes to the field's delegate.
class ChangeVeto : public QValidator
{
public:
    explicit ChangeVeto(VellNSTextField* field)
        : QValidator(field)
        , m_field(field)
    {
    }

    // Runs before the field takes the new text, while lastText() still holds
    // the old one.
    State validate(QString& input, int&) const override
    {
        if (!m_field->isUserEditing())
            return Acceptable;
        const VellNSTextField::Change change = VellNSTextField::changeBetween(m_field->lastText(), input);
        return m_field->textViewShouldChangeTextInRangeReplacementString(change.start, change.length, change.replacement)
            ? Acceptable
            : Invalid;
    }

private:
    VellNSTextField* m_field;
};

} // namespace

VellNSTextField::VellNSTextField(QWidget* parent)
    : QLineEdit(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // The field's text as it stands, not the signal's: a delegate that
    // rewrites the text while an edit is announced makes the signal carry
    // the text before the rewrite.
    connect(this, &QLineEdit::textChanged, this, [this] { m_lastText = text(); });
}

// Each user event counts as an edit of the user for the time it runs.
void VellNSTextField::keyPressEvent(QKeyEvent* event)
{
    ++m_userEvents;
    QLineEdit::keyPressEvent(event);
    --m_userEvents;
}

void VellNSTextField::inputMethodEvent(QInputMethodEvent* event)
{
    ++m_userEvents;
    QLineEdit::inputMethodEvent(event);
    --m_userEvents;
}

void VellNSTextField::dropEvent(QDropEvent* event)
{
    ++m_userEvents;
    QLineEdit::dropEvent(event);
    --m_userEvents;
}

void VellNSTextField::announce()
{
    if (m_announcing)
        m_announcedDuringRequest = true;
    NotificationCenter::defaultCenter().postNotificationNameObject(kBecameFirstResponderNotification, this);
}

void VellNSTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!(m_announcing && m_announcedDuringRequest))
        announce();
}

bool VellNSTextField::becomeFirstResponder()
{
    const bool canTakeFocus = isEnabled() && isVisible() && focusPolicy() != Qt::NoFocus;
    m_announcing = true;
    m_announcedDuringRequest = false;
    if (canTakeFocus)
        setFocus(Qt::OtherFocusReason);
    const bool announced = m_announcedDuringRequest;
    m_announcing = false;
    if (!announced)
        announce();
    return canTakeFocus;
}

void VellNSTextField::setShouldChangeText(ShouldChangeText delegate)
{
    m_shouldChangeText = std::move(delegate);
    if (m_shouldChangeText && validator() == nullptr)
        setValidator(new ChangeVeto(this));
}

bool VellNSTextField::textViewShouldChangeTextInRangeReplacementString(int start, int length,
                                                                       const QString& replacement) const
{
    return m_shouldChangeText ? m_shouldChangeText(start, length, replacement) : true;
}

VellNSTextField::Change VellNSTextField::changeBetween(const QString& before, const QString& after)
{
    int prefix = 0;
    const int shorter = static_cast<int>(qMin(before.size(), after.size()));
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    int suffix = 0;
    while (suffix < shorter - prefix
           && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    Change change;
    change.start = prefix;
    change.length = static_cast<int>(before.size()) - prefix - suffix;
    change.replacement = after.mid(prefix, after.size() - prefix - suffix);
    return change;
}

#include "VellButton.h"

#include <QAbstractButton>
#include <QPalette>

namespace VellButton {

namespace {
// Where the colour set here is kept, so reading it back does not depend on
// which palette role a style draws the title with.
const char* const kTitleColorProperty = "vellTitleTextColor";
} // namespace

void setTitleTextColor(QAbstractButton* button, const QColor& color)
{
    if (button == nullptr)
        return;
    QPalette palette = button->palette();
    // Push buttons draw their title with ButtonText, check boxes and radio
    // buttons with WindowText.
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::WindowText, color);
    button->setPalette(palette);
    button->setProperty(kTitleColorProperty, color);
}

QColor titleTextColor(const QAbstractButton* button)
{
    if (button == nullptr)
        return QColor();
    if (button->text().isEmpty())
        return button->palette().color(QPalette::ButtonText);
    return button->property(kTitleColorProperty).value<QColor>();
}

} // namespace VellButton

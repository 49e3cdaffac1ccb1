#pragma once

// The colour of a button's title. The title keeps its text and font; only
// the colour the title is drawn in changes (push buttons and the labels of
// check boxes and radio buttons alike).

#include <QColor>

class QAbstractButton;

namespace VellButton {

void setTitleTextColor(QAbstractButton* button, const QColor& color);

// The control text colour of the palette when the title is empty; otherwise
// the colour set with setTitleTextColor, invalid when none was set.
QColor titleTextColor(const QAbstractButton* button);

} // namespace VellButton

#pragma once

// Light and dark appearance for every window: one style (Fusion, the same
// on every desktop) with a palette of the chosen appearance set on the whole
// application. Widgets take their colours from the palette, so none needs a
// case of its own for dark mode.

#include <QPalette>
#include <QString>

#include <optional>

class QWidget;
class VellPrefs;

namespace Appearance {

enum class Mode { Light, Dark, System };

// The palette of an appearance.
QPalette palette(bool dark);

// The contrast ratio of two colours as WCAG 2 defines it, from their
// relative luminance: 1 (equal) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);
// The colour the style outlines controls with in a palette (its current
// colour group): the window text blended into the window colour just far
// enough for 3:1 against the window, the list and text-field bases and the
// button colour, the backgrounds a control stands on or is filled with. A
// disabled group may stay below it.
QColor controlOutlineColor(const QPalette& palette);

// Gives a push button a bezel of its own colour with white text (an
// invalid colour gives it the window's again). The style fills such a
// button flat with the colour: the base style's washed-out gradient would
// leave white text at about 2:1 on a bright blue.
void setBezelColor(QWidget* button, const QColor& colour);
// Whether the style fills this widget with a bezel colour of its own.
bool hasBezelColor(const QWidget* widget);

// Gives the application the appearance; nothing when it has it already.
void apply(bool dark);
// Whether the application wears the dark appearance now.
bool isAppliedDark();

// Whether the desktop asks for dark windows, as its theme's palette stood
// before the application set its own.
bool isSystemDark();

// "light", "dark" or "system" (any case); nullopt for anything else.
std::optional<Mode> modeFromName(const QString& name);

// Stores a choice as the appearance menu does: "darkMode" and
// "systemDarkMode".
void storeChoice(VellPrefs& prefs, Mode mode);

} // namespace Appearance

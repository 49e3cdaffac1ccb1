#pragma once

// Colours from and to hexadecimal colour texts ("#FFF798", "FA0"), as the
// companion app stores them for log rows. Imported logs may carry a damaged
// text, so a wrong length gives kFallbackColor and a log line, never an
// exception.

#include <QColor>
#include <QString>

namespace ColorHex {

// A neutral grey: a bad colour still shows a swatch, and matches no note
// colour of the companion app.
inline const QColor kFallbackColor = QColor(0x80, 0x80, 0x80);

// Every "#" is ignored; 3 digits count twice each ("FA0" is "FFAA00").
QColor colorWithHex(const QString& hex);
// "#RRGGBB" in upper case, each component cut (not rounded) to 0..255.
QString hexColor(const QColor& color);
QColor cvColorForRedGreenBlue(int red, int green, int blue);
QColor cvColorForRedGreenBlueAlpha(int red, int green, int blue, double alpha);

} // namespace ColorHex

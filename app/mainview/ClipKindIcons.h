#pragma once

// The clip kind images of the clip list, drawn in code so they stay sharp
// at any scale: "filmclip_icon" (a strip of film), "audioclip_icon" (a
// waveform), "multicam_icon" (four angles), each also as "<name>_white" for
// a selected row. The plain images take the colour of the palette's text,
// so they read in light and dark mode alike.

#include <QPixmap>
#include <QString>

namespace ClipKindIcons {

// A square image of `size` logical pixels; a null pixmap for an unknown name.
QPixmap imageNamed(const QString& name, int size = 16, qreal devicePixelRatio = 1.0);

} // namespace ClipKindIcons

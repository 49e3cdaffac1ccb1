#pragma once

// The application's icon, drawn from the same picture the desktop entry
// installs, at any size.

#include <QIcon>

namespace AppIcon {

QIcon icon();

} // namespace AppIcon

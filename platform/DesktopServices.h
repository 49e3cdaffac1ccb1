#pragma once

// Hands a file or folder to the desktop: opened with the application the
// user's desktop chooses for it, or shown in the file manager. Needs a GUI
// application; without one nothing is opened and the answer is false.

#include <QString>

namespace DesktopServices {

// False when the path does not exist or no handler accepted it.
bool openWithDefaultApplication(const QString& path);

// Opens the folder that holds the item.
bool showInContainingFolder(const QString& path);

// Opens a web address (http or https only) in the user's browser.
bool openWebAddress(const QString& urlString);

} // namespace DesktopServices

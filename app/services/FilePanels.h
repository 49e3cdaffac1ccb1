#pragma once

// The window side of the open and save panels: shows a panel as a sheet of
// the host and reports the chosen path, or the empty text when the user
// cancelled. What a choice means (the action name it is delivered under,
// dimming, the delay before the work starts) is the caller's rule.
//
//     panels.beginOpenPanel(host, request, [this](const QString& path) {
//         if (!path.isEmpty()) ...;
//     });

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class SheetHost;

struct OpenPanelRequest {
    QString title;
    QString message;
    // Extensions without the dot ("fcpxml"); empty lets every file through.
    // A folder with one of these extensions (a bundle such as "fcpxmld" or
    // "qzbak") is chosen as an item, not opened.
    QStringList fileTypes;
    // Folders instead of files (never both).
    bool chooseDirectories = false;
    // Which files may be chosen beyond their extension; unset allows all.
    std::function<bool(const QString& path)> shouldEnablePath;
};

struct SavePanelRequest {
    QString title;
    QString message;
    QString fileName;
    // The first one is added when the user types a name without it.
    QStringList fileTypes;
};

class FilePanels
{
public:
    virtual ~FilePanels() = default;

    // Each answers the panel's sheet dialog; `chosen` runs once with the
    // chosen path (symbolic links resolved for an open panel) or "".
    virtual QDialog* beginOpenPanel(SheetHost& host, const OpenPanelRequest& request,
                                    std::function<void(const QString& path)> chosen) = 0;
    virtual QDialog* beginSavePanel(SheetHost& host, const SavePanelRequest& request,
                                    std::function<void(const QString& path)> chosen) = 0;
};

#pragma once

// Open and save panels as window-modal file dialogs over the host's window
// (the dialogs of Qt itself, so they look and behave the same on every
// desktop and under a virtual display). A dialog is deleted once it ended.
// Each starts in the folder its kind of panel was last left in (see
// PanelStartFolders).

#include "FilePanels.h"
#include "PanelStartFolders.h"

class UserDefaults;

class DialogFilePanels : public FilePanels
{
public:
    // Start folders are remembered in these settings (the application's own
    // unless a test gives others).
    explicit DialogFilePanels(UserDefaults* defaults = nullptr);

    QDialog* beginOpenPanel(SheetHost& host, const OpenPanelRequest& request,
                            std::function<void(const QString& path)> chosen) override;
    QDialog* beginSavePanel(SheetHost& host, const SavePanelRequest& request,
                            std::function<void(const QString& path)> chosen) override;

    // The name filter of a panel for the extensions ("" for every file).
    static QString nameFilterForFileTypes(const QStringList& fileTypes);
    // Whether a folder counts as one chosen item: a bundle with one of the
    // extensions.
    static bool isBundleOfFileTypes(const QString& folderPath, const QStringList& fileTypes);

private:
    PanelStartFolders m_startFolders;
};

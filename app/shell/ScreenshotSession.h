#pragma once

// Pictures of the screen while the program starts, for anyone checking what
// it shows: the splash, the main window, the main window under the progress
// sheet and under an alert, the About panel, the release notes, the main
// window with its Data, View and Help menus open, the account sheet, the
// import-from-cloud sheet, the clip date and timecode popovers, the cloud
// backups list; then, with the strips of shortcut buttons turned on, the main
// window, the About panel, the account, import-from-cloud and export sheets;
// then the run ends. It runs only when the environment names a folder
// (VIVIDODI_SCREENSHOT_DIR; the files are "<prefix>-<step>.png" with
// VIVIDODI_SCREENSHOT_PREFIX), which scripts/screenshot.sh does under a
// virtual display.

#include <QObject>
#include <QString>

class VividodiAppDelegate;

class ScreenshotSession : public QObject
{
    Q_OBJECT

public:
    // The session the environment asks for; null when it asks for none.
    static ScreenshotSession* fromEnvironment(VividodiAppDelegate& app, QObject* parent = nullptr);

    ScreenshotSession(VividodiAppDelegate& app, const QString& folder, const QString& prefix,
                      QObject* parent = nullptr);

    // Starts taking pictures as the launch goes on.
    void start();

private:
    void waitForMainWindow(int triesLeft);
    void showSheets();
    void showReleaseNotesAndMenus();
    void openMenu(const QString& titleKey);
    // The account sheet signed out, its create-account pane with a check
    // refusing, and the sheet signed in (ScreenshotSessionAccount.cpp).
    void showAccountSheet();
    // The import-from-cloud sheet, without and with groups
    // (ScreenshotSessionCloudImport.cpp).
    void showCloudImportSheet();
    void showProductionChooser();
    // The clip date and start-timecode popovers (ScreenshotSessionPopovers.cpp).
    void showPopovers();
    // The cloud backups list while its pages arrive and when complete
    // (ScreenshotSessionCloudBackups.cpp).
    void showCloudBackupsList();
    // The windows with their strips turned on (ScreenshotSessionStrips.cpp);
    // then the run ends.
    void showStrips();
    void shoot(const QString& step);

    VividodiAppDelegate& m_app;
    QString m_folder;
    QString m_prefix;
};

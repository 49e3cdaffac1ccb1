#pragma once

// The whole application, headless, on a virtual clock: the real delegate
// with its real main window (offscreen), with alerts and file panels that
// the test answers, a quit that is only counted, a desktop colour scheme
// the test sets, a desktop that only records what it is handed, and an
// update feed on a loopback port where nothing listens, and network
// monitors the test sets. Made in the test's
// temporary home, so a launch is a first launch unless the test prepared
// the data folder.
//
//     AppHarness h;
//     h.launch();              // will-finish, open requests, did-finish
//     h.clock().advance(2.0);  // the splash is over
//     h.app().doAlertWith...;  h.alerts().press("OK");

#include "FakeAlertPresenter.h"
#include "FakeColorScheme.h"
#include "FakeFilePanels.h"
#include "FakeNetworkMonitors.h"
#include "RecordingDesktopHandoff.h"
#include "VirtualClockScheduler.h"
#include "VividodiAppDelegate.h"

#include <memory>

class AppHarness
{
public:
    AppHarness();
    ~AppHarness();

    VividodiAppDelegate& app() { return *m_app; }
    VirtualClockScheduler& clock() { return m_clock; }
    FakeAlertPresenter& alerts() { return m_alerts; }
    FakeFilePanels& panels() { return m_panels; }
    FakeColorScheme& colorScheme() { return m_colorScheme; }
    RecordingDesktopHandoff& desktop() { return m_desktop; }
    // The internet and Wi-Fi: reachable until the test says otherwise.
    FakeNetworkMonitors& network() { return m_network; }
    // Before launch (or restart): the update feed's address.
    void setUpdateFeedURL(const QString& url) { m_updateFeedURL = url; }
    // How often the application asked to quit.
    int quitRequests() const { return m_quitRequests; }

    void launch(const QStringList& paths = {});
    // Launches and runs the start-up chain to its end (the splash is over).
    void launchAndSettle(const QStringList& paths = {});

    // Ends this application and starts a new one on the same home folder,
    // as quitting and starting the program again would.
    void restart();

private:
    void make();

    VirtualClockScheduler m_clock;
    FakeAlertPresenter m_alerts;
    FakeFilePanels m_panels;
    FakeColorScheme m_colorScheme;
    RecordingDesktopHandoff m_desktop;
    FakeNetworkMonitors m_network;
    QString m_updateFeedURL = QStringLiteral("http://127.0.0.1:9/feed.json");
    int m_quitRequests = 0;
    std::unique_ptr<VividodiAppDelegate> m_app;
};

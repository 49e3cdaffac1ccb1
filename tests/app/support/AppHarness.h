#pragma once

// The whole application, headless, on a virtual clock: the real delegate
// with its real main window (offscreen), with alerts and file panels that
// the test answers and a quit that is only counted. Made in the test's
// temporary home, so a launch is a first launch unless the test prepared
// the data folder.
//
//     AppHarness h;
//     h.launch();              // will-finish, open requests, did-finish
//     h.clock().advance(2.0);  // the splash is over
//     h.app().doAlertWith...;  h.alerts().press("OK");

#include "FakeAlertPresenter.h"
#include "FakeFilePanels.h"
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
    int m_quitRequests = 0;
    std::unique_ptr<VividodiAppDelegate> m_app;
};

#include "AppHarness.h"

AppHarness::AppHarness()
{
    make();
}

AppHarness::~AppHarness() = default;

void AppHarness::make()
{
    AppPorts ports;
    ports.scheduler = &m_clock;
    ports.alerts = &m_alerts;
    ports.panels = &m_panels;
    ports.quit = [this] { ++m_quitRequests; };
    ports.colorScheme = &m_colorScheme;
    ports.desktop = &m_desktop;
    ports.updateFeedURL = m_updateFeedURL;
    ports.networkMonitors = [this](NetworkMonitor::Kind kind) { return m_network.make(kind); };
    m_app = std::make_unique<VividodiAppDelegate>(ports);
}

void AppHarness::launch(const QStringList& paths)
{
    m_app->launch(paths);
}

void AppHarness::launchAndSettle(const QStringList& paths)
{
    launch(paths);
    m_clock.advance(VividodiAppDelegate::kWatchFolderStartDelay + 1);
}

void AppHarness::restart()
{
    m_app.reset();
    make();
}

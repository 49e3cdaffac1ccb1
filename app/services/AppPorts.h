#pragma once

// What the application's delegate reaches the world through where tests put
// a stand-in: the clock of every delayed step, the alerts and file panels
// that wait for a person, what quitting does, the desktop's colour scheme,
// what is handed to the desktop (web pages, documents, mail), the update
// feed's address and the network monitors. Each one left null or empty gets
// the real thing (event-loop timers, message boxes, file dialogs,
// QCoreApplication::quit, the desktop portal, the desktop's handlers, the
// build's feed, the desktop's network information). Not owned: each must
// outlive the delegate.

#include "NetworkMonitor.h"

#include <QString>

#include <functional>
#include <memory>

class AlertPresenter;
class DesktopHandoff;
class FilePanels;
class Scheduler;
class SystemColorScheme;

struct AppPorts {
    Scheduler* scheduler = nullptr;
    AlertPresenter* alerts = nullptr;
    FilePanels* panels = nullptr;
    std::function<void()> quit;
    SystemColorScheme* colorScheme = nullptr;
    DesktopHandoff* desktop = nullptr;
    QString updateFeedURL;
    // Makes the monitor of a kind, once per kind, at the first activation.
    std::function<std::unique_ptr<NetworkMonitor>(NetworkMonitor::Kind)> networkMonitors;
};

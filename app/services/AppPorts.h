#pragma once

// What the application's delegate reaches the world through where tests put
// a stand-in: the clock of every delayed step, the alerts and file panels
// that wait for a person, and what quitting does. Each one left null gets the
// real thing (event-loop timers, message boxes, file dialogs,
// QCoreApplication::quit). Not owned: each must outlive the delegate.

#include <functional>

class AlertPresenter;
class FilePanels;
class Scheduler;

struct AppPorts {
    Scheduler* scheduler = nullptr;
    AlertPresenter* alerts = nullptr;
    FilePanels* panels = nullptr;
    std::function<void()> quit;
};

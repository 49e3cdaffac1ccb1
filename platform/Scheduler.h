#pragma once

// "Later, on the main run loop": the one way the application defers work.
// Every delay of the start-up chain, every next step of a long command and
// the repeating watch-folder tick go through a Scheduler, so the program runs
// them on the event loop's timers (QtScheduler) while tests run the very same
// chains on a virtual clock in milliseconds.
//
// Guarantees of every implementation:
// - A task runs on the thread of the event loop, never inside the call that
//   scheduled it, even with a delay of 0.
// - Tasks due at the same moment run in the order they were scheduled.
// - A task given a context object does not run once that object is gone.
// - A cancelled task, or a repeating timer that was invalidated or
//   destroyed, never runs again.

#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;

// A timer that runs its task every interval until it is invalidated or
// destroyed (holding one in a std::unique_ptr stops it with its owner).
class RepeatingTimer
{
public:
    virtual ~RepeatingTimer() = default;
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
    // Seconds between two runs.
    virtual double interval() const = 0;
};

class Scheduler
{
public:
    using Task = std::function<void()>;
    // Names one scheduled task; 0 names none.
    using TaskId = quint64;

    virtual ~Scheduler() = default;

    // Runs task once, `seconds` from now (a negative delay counts as 0).
    virtual TaskId performAfterDelay(double seconds, Task task, const QObject* context = nullptr) = 0;

    // Drops a task that has not run yet; nothing for one that ran or an
    // unknown id.
    virtual void cancel(TaskId id) = 0;

    // Runs task every `seconds` (the first run one interval from now).
    virtual std::unique_ptr<RepeatingTimer> scheduledTimer(double seconds, Task task,
                                                           const QObject* context = nullptr) = 0;
};

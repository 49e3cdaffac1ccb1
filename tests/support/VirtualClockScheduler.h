#pragma once

// A Scheduler on a virtual clock: nothing runs until the test moves the
// clock, and then every task that falls due runs in time order (ties in the
// order they were scheduled), including tasks that running tasks schedule.
// A whole start-up of several seconds of delays runs in milliseconds.
//
//     VirtualClockScheduler clock;
//     VividodiAppDelegate app(ports with &clock);
//     app.launch();
//     clock.advance(1.5);   // the splash closes
//     clock.runUntilIdle(); // every chained step, however long the chain

#include "Scheduler.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class VirtualClockScheduler : public Scheduler
{
public:
    VirtualClockScheduler();
    ~VirtualClockScheduler() override;

    TaskId performAfterDelay(double seconds, Task task, const QObject* context = nullptr) override;
    void cancel(TaskId id) override;
    std::unique_ptr<RepeatingTimer> scheduledTimer(double seconds, Task task,
                                                   const QObject* context = nullptr) override;

    // Seconds since the clock was made.
    double now() const { return m_now; }

    // Moves the clock `seconds` ahead, running what falls due on the way.
    void advance(double seconds);

    // Runs the tasks due now (delays of 0) without moving the clock.
    void runDueTasks() { advance(0); }

    // Moves the clock from due task to due task until none is left, or until
    // `limitSeconds` have passed (a repeating timer never runs out); answers
    // whether nothing is left.
    bool runUntilIdle(double limitSeconds = 3600);

    // Tasks and timers waiting; when the next one is due.
    int pendingCount() const { return static_cast<int>(m_entries.size()); }
    std::optional<double> nextDueTime() const;

private:
    struct Entry {
        TaskId id = 0;
        double due = 0;
        quint64 order = 0;
        double interval = 0; // 0 for a single-shot task
        Task task;
        bool hasContext = false;
        QPointer<QObject> context;
    };

    TaskId add(double delay, double interval, Task task, const QObject* context);
    // Index of the first entry due at or before `limit`; -1 when none.
    int nextDueIndex(double limit) const;

    std::vector<Entry> m_entries;
    double m_now = 0;
    TaskId m_nextId = 1;
    quint64 m_nextOrder = 1;
    // Lets timers outlive the clock harmlessly.
    std::shared_ptr<VirtualClockScheduler*> m_self;
};

#pragma once

// The program's scheduler: each task is a single-shot QTimer of the thread
// the scheduler lives on (the main thread), so tasks run as later events of
// the event loop, exactly like any other timer. Delays are rounded to whole
// milliseconds.

#include "Scheduler.h"

#include <QObject>

#include <unordered_map>

class QTimer;

class QtScheduler : public Scheduler
{
public:
    QtScheduler();
    ~QtScheduler() override;

    TaskId performAfterDelay(double seconds, Task task, const QObject* context = nullptr) override;
    void cancel(TaskId id) override;
    std::unique_ptr<RepeatingTimer> scheduledTimer(double seconds, Task task,
                                                   const QObject* context = nullptr) override;

    // Milliseconds of a delay in seconds; negative delays count as 0.
    static int millisecondsForSeconds(double seconds);

private:
    struct Pending {
        QTimer* timer = nullptr;
        // Cancels the task when its context goes first; dropped with the task.
        QMetaObject::Connection contextWatch;
    };

    // Forgets a pending task and disposes of its timer.
    void release(std::unordered_map<TaskId, Pending>::iterator it);

    QObject m_owner;
    std::unordered_map<TaskId, Pending> m_pending;
    TaskId m_nextId = 1;
};

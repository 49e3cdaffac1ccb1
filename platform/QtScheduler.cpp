#include "QtScheduler.h"

#include <QPointer>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// The task's context, when it has one, as a guard that goes null with it.
struct ContextGuard {
    explicit ContextGuard(const QObject* context)
        : hasContext(context != nullptr)
        , object(const_cast<QObject*>(context))
    {
    }

    bool allowsRun() const { return !hasContext || !object.isNull(); }

    bool hasContext;
    QPointer<QObject> object;
};

class QtRepeatingTimer : public RepeatingTimer
{
public:
    QtRepeatingTimer(double seconds, Scheduler::Task task, const QObject* context)
        : m_interval(seconds)
    {
        m_timer.setInterval(QtScheduler::millisecondsForSeconds(seconds));
        const ContextGuard guard(context);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [guard, task = std::move(task)] {
            if (guard.allowsRun())
                task();
        });
        m_timer.start();
    }

    void invalidate() override { m_timer.stop(); }
    bool isValid() const override { return m_timer.isActive(); }
    double interval() const override { return m_interval; }

private:
    QTimer m_timer;
    double m_interval;
};

} // namespace

QtScheduler::QtScheduler() = default;

QtScheduler::~QtScheduler() = default;

int QtScheduler::millisecondsForSeconds(double seconds)
{
    if (!(seconds > 0))
        return 0;
    const double ms = std::round(seconds * 1000.0);
    return ms > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(ms);
}

Scheduler::TaskId QtScheduler::performAfterDelay(double seconds, Task task, const QObject* context)
{
    const TaskId id = m_nextId++;
    auto* timer = new QTimer(&m_owner);
    timer->setSingleShot(true);
    const ContextGuard guard(context);
    QObject::connect(timer, &QTimer::timeout, &m_owner, [this, id, guard, task = std::move(task)] {
        auto it = m_pending.find(id);
        if (it == m_pending.end())
            return;
        release(it);
        if (guard.allowsRun())
            task();
    });
    Pending pending;
    pending.timer = timer;
    if (context)
        pending.contextWatch = QObject::connect(context, &QObject::destroyed, &m_owner, [this, id] { cancel(id); });
    m_pending.emplace(id, pending);
    timer->start(millisecondsForSeconds(seconds));
    return id;
}

void QtScheduler::cancel(TaskId id)
{
    auto it = m_pending.find(id);
    if (it != m_pending.end())
        release(it);
}

void QtScheduler::release(std::unordered_map<TaskId, Pending>::iterator it)
{
    QObject::disconnect(it->second.contextWatch);
    it->second.timer->stop();
    it->second.timer->deleteLater();
    m_pending.erase(it);
}

std::unique_ptr<RepeatingTimer> QtScheduler::scheduledTimer(double seconds, Task task, const QObject* context)
{
    return std::make_unique<QtRepeatingTimer>(seconds, std::move(task), context);
}

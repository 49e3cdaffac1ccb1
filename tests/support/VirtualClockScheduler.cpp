#include "VirtualClockScheduler.h"

#include <algorithm>
#include <limits>

namespace {

class VirtualRepeatingTimer : public RepeatingTimer
{
public:
    VirtualRepeatingTimer(std::weak_ptr<VirtualClockScheduler*> clock, Scheduler::TaskId id, double interval)
        : m_clock(std::move(clock))
        , m_id(id)
        , m_interval(interval)
    {
    }

    ~VirtualRepeatingTimer() override { invalidate(); }

    void invalidate() override
    {
        if (auto clock = m_clock.lock())
            (*clock)->cancel(m_id);
        m_valid = false;
    }

    bool isValid() const override { return m_valid && !m_clock.expired(); }
    double interval() const override { return m_interval; }

private:
    std::weak_ptr<VirtualClockScheduler*> m_clock;
    Scheduler::TaskId m_id;
    double m_interval;
    bool m_valid = true;
};

} // namespace

VirtualClockScheduler::VirtualClockScheduler()
    : m_self(std::make_shared<VirtualClockScheduler*>(this))
{
}

VirtualClockScheduler::~VirtualClockScheduler() = default;

Scheduler::TaskId VirtualClockScheduler::add(double delay, double interval, Task task, const QObject* context)
{
    Entry entry;
    entry.id = m_nextId++;
    entry.due = m_now + std::max(0.0, delay);
    entry.order = m_nextOrder++;
    entry.interval = interval;
    entry.task = std::move(task);
    entry.hasContext = context != nullptr;
    entry.context = const_cast<QObject*>(context);
    m_entries.push_back(std::move(entry));
    return m_entries.back().id;
}

Scheduler::TaskId VirtualClockScheduler::performAfterDelay(double seconds, Task task, const QObject* context)
{
    return add(seconds, 0, std::move(task), context);
}

void VirtualClockScheduler::cancel(TaskId id)
{
    std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; });
}

std::unique_ptr<RepeatingTimer> VirtualClockScheduler::scheduledTimer(double seconds, Task task,
                                                                      const QObject* context)
{
    // A zero interval would never let the clock move on.
    const double interval = std::max(seconds, 0.001);
    const TaskId id = add(interval, interval, std::move(task), context);
    return std::make_unique<VirtualRepeatingTimer>(m_self, id, interval);
}

int VirtualClockScheduler::nextDueIndex(double limit) const
{
    int best = -1;
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
        const Entry& e = m_entries[static_cast<size_t>(i)];
        if (e.due > limit)
            continue;
        if (best < 0 || e.due < m_entries[static_cast<size_t>(best)].due
            || (e.due == m_entries[static_cast<size_t>(best)].due && e.order < m_entries[static_cast<size_t>(best)].order))
            best = i;
    }
    return best;
}

void VirtualClockScheduler::advance(double seconds)
{
    const double target = m_now + std::max(0.0, seconds);
    for (int index = nextDueIndex(target); index >= 0; index = nextDueIndex(target)) {
        Entry entry = m_entries[static_cast<size_t>(index)];
        m_now = std::max(m_now, entry.due);
        if (entry.interval > 0) {
            // Stays scheduled for its next run unless the task invalidates it.
            Entry& kept = m_entries[static_cast<size_t>(index)];
            kept.due += kept.interval;
            kept.order = m_nextOrder++;
        } else {
            m_entries.erase(m_entries.begin() + index);
        }
        if (entry.hasContext && entry.context.isNull()) {
            if (entry.interval > 0)
                cancel(entry.id);
            continue;
        }
        entry.task();
    }
    m_now = target;
}

bool VirtualClockScheduler::runUntilIdle(double limitSeconds)
{
    const double limit = m_now + limitSeconds;
    while (true) {
        const std::optional<double> next = nextDueTime();
        if (!next)
            return true;
        if (*next > limit) {
            advance(limit - m_now);
            return false;
        }
        advance(*next - m_now);
    }
}

std::optional<double> VirtualClockScheduler::nextDueTime() const
{
    const int index = nextDueIndex(std::numeric_limits<double>::infinity());
    if (index < 0)
        return std::nullopt;
    return m_entries[static_cast<size_t>(index)].due;
}

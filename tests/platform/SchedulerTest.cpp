// The guarantees every Scheduler gives, checked on the event loop's timers
// and on the tests' virtual clock alike.

#include "QtScheduler.h"
#include "VirtualClockScheduler.h"

#include <QObject>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Lets `seconds` pass for the scheduler under test.
struct VirtualClockDriver {
    static constexpr double unit = 1.0;
    VirtualClockScheduler scheduler;
    void pass(double seconds) { scheduler.advance(seconds); }
};

struct EventLoopDriver {
    // Real timers on a busy machine fire late; gaps ten times wider keep the
    // order under test from hanging on the machine's load.
    static constexpr double unit = 10.0;
    QtScheduler scheduler;
    void pass(double seconds) { QTest::qWait(static_cast<int>(seconds * 1000) + 30); }
};

template <class Driver>
class SchedulerContract : public ::testing::Test
{
protected:
    Driver driver;
    Scheduler& scheduler() { return driver.scheduler; }
};

using Drivers = ::testing::Types<VirtualClockDriver, EventLoopDriver>;
TYPED_TEST_SUITE(SchedulerContract, Drivers);

TYPED_TEST(SchedulerContract, RunsLaterInTimeOrderWithTiesInScheduleOrder)
{
    QStringList ran;
    Scheduler& s = this->scheduler();
    const double unit = TypeParam::unit;
    s.performAfterDelay(0.04 * unit, [&] { ran << "late"; });
    s.performAfterDelay(0, [&] { ran << "first"; });
    s.performAfterDelay(0, [&] { ran << "second"; });
    s.performAfterDelay(0.02 * unit, [&] {
        ran << "middle";
        // A task may schedule the next step of a chain.
        s.performAfterDelay(0, [&] { ran << "chained"; });
    });
    EXPECT_TRUE(ran.isEmpty()) << "nothing runs inside the call that schedules it";
    this->driver.pass(0.1 * unit);
    EXPECT_EQ(ran, (QStringList{"first", "second", "middle", "chained", "late"}));
}

TYPED_TEST(SchedulerContract, CancelledTasksAndTasksOfGoneContextsNeverRun)
{
    QStringList ran;
    Scheduler& s = this->scheduler();
    auto context = std::make_unique<QObject>();
    s.performAfterDelay(0.01, [&] { ran << "orphan"; }, context.get());
    const Scheduler::TaskId cancelled = s.performAfterDelay(0.01, [&] { ran << "cancelled"; });
    s.performAfterDelay(0.01, [&] { ran << "kept"; });
    context.reset();
    s.cancel(cancelled);
    s.cancel(987654); // an unknown id is nothing to cancel
    this->driver.pass(0.05 * TypeParam::unit);
    EXPECT_EQ(ran, QStringList{"kept"});
}

TYPED_TEST(SchedulerContract, RepeatingTimerRunsUntilInvalidatedOrDestroyed)
{
    int ticks = 0;
    Scheduler& s = this->scheduler();
    std::unique_ptr<RepeatingTimer> timer = s.scheduledTimer(0.01, [&] { ++ticks; });
    EXPECT_TRUE(timer->isValid());
    EXPECT_DOUBLE_EQ(timer->interval(), 0.01);
    this->driver.pass(0.1);
    EXPECT_GE(ticks, 3);
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    const int stopped = ticks;
    this->driver.pass(0.05);
    EXPECT_EQ(ticks, stopped);

    int other = 0;
    timer = s.scheduledTimer(0.01, [&] { ++other; });
    timer.reset();
    this->driver.pass(0.05);
    EXPECT_EQ(other, 0);
}

} // namespace

TEST(VirtualClockScheduler, AdvancesExactlyAndReportsWhatIsLeft)
{
    VirtualClockScheduler clock;
    QStringList ran;
    clock.performAfterDelay(1.5, [&] { ran << QString::number(clock.now()); });
    clock.performAfterDelay(-3, [&] { ran << QStringLiteral("negative delay runs now"); });
    EXPECT_EQ(clock.pendingCount(), 2);
    EXPECT_EQ(clock.nextDueTime(), 0.0);
    clock.advance(1.49);
    EXPECT_EQ(ran, QStringList{"negative delay runs now"});
    clock.advance(0.01);
    EXPECT_EQ(ran.last(), QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(clock.now(), 1.5);

    auto timer = clock.scheduledTimer(5, [] {});
    EXPECT_FALSE(clock.runUntilIdle(12));
    EXPECT_DOUBLE_EQ(clock.now(), 13.5);
    timer.reset();
    EXPECT_TRUE(clock.runUntilIdle());
}

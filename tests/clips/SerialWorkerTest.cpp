#include "SerialWorker.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Only the worker's thread touches `ran` until the test has waited for it.
void postNumbers(SerialWorker& worker, std::vector<int>& ran, int first, int count)
{
    for (int number = first; number < first + count; ++number) {
        worker.post([&ran, number] {
            // Now and then slower than the poster, so jobs queue up.
            if (number % 16 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ran.push_back(number);
        });
    }
}

std::vector<int> numbersFrom(int first, int count)
{
    std::vector<int> numbers;
    for (int number = first; number < first + count; ++number)
        numbers.push_back(number);
    return numbers;
}

} // namespace

TEST(SerialWorkerTest, RunsEveryJobInOrderBeforeIdleAndBeforeItEnds)
{
    std::vector<int> ran;
    {
        SerialWorker worker(2);
        postNumbers(worker, ran, 0, 100);
        worker.waitUntilIdle();
        EXPECT_EQ(ran, numbersFrom(0, 100));
        worker.waitUntilIdle();
        postNumbers(worker, ran, 100, 50);
    }
    EXPECT_EQ(ran, numbersFrom(0, 150));
}

TEST(SerialWorkerTest, HoldsNoMoreWaitingJobsThanAllowed)
{
    std::atomic<bool> release{false};
    std::atomic<int> posted{0};
    SerialWorker worker(3);
    std::thread poster([&] {
        worker.post([&release] {
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        for (int job = 0; job < 10; ++job) {
            worker.post([] {});
            ++posted;
        }
    });
    // The first job runs and blocks; three more wait; the poster waits too,
    // however long it is given.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (posted < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(posted.load(), 3);
    release = true;
    poster.join();
    worker.waitUntilIdle();
    EXPECT_EQ(posted.load(), 10);
}

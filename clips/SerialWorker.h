#pragma once

// A thread of its own that runs jobs one after the other, in the order they
// were handed over, while the thread that hands them over goes on with its
// own work. A writer that spends half its time making rows and half storing
// them does both at once this way.
//
// Guarantees: jobs run in order, never two at a time; post() waits while
// the most jobs allowed are already waiting, so a fast producer holds at
// most that many in memory; waitUntilIdle() answers once every job handed
// over before it has run; the destructor runs the jobs still waiting and
// then ends the thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class SerialWorker
{
public:
    explicit SerialWorker(int mostWaitingJobs);
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void post(std::function<void()> job);
    void waitUntilIdle();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    const std::size_t m_mostWaiting;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

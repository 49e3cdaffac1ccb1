#include "SerialWorker.h"

#include <algorithm>

SerialWorker::SerialWorker(int mostWaitingJobs)
    : m_mostWaiting(std::size_t(std::max(mostWaitingJobs, 1)))
    , m_thread(&SerialWorker::run, this)
{
}

SerialWorker::~SerialWorker()
{
    {
        const std::lock_guard guard(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void SerialWorker::post(std::function<void()> job)
{
    {
        std::unique_lock guard(m_mutex);
        m_changed.wait(guard, [this] { return m_jobs.size() < m_mostWaiting; });
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_all();
}

void SerialWorker::waitUntilIdle()
{
    std::unique_lock guard(m_mutex);
    m_changed.wait(guard, [this] { return m_jobs.empty() && !m_running; });
}

void SerialWorker::run()
{
    std::unique_lock guard(m_mutex);
    for (;;) {
        m_changed.wait(guard, [this] { return !m_jobs.empty() || m_stopping; });
        if (m_jobs.empty())
            return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_running = true;
        guard.unlock();
        m_changed.notify_all();
        job();
        job = nullptr;
        guard.lock();
        m_running = false;
        m_changed.notify_all();
    }
}

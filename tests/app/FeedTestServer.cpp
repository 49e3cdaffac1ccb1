/*
 * Runs an HTTP server on its own thread while the test thread scripts its answers through one
 * shared state. The handler records the query, then reads the silent flag, status and body under
 * the same mutex that the setters and queries() take. Destruction first sets closing and wakes the
 * held answers, then stops the server and joins the thread.
 */
#include "FeedTestServer.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

struct FeedTestServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::condition_variable released;
    bool closing = false;
    QByteArray body;
    int status = 200;
    bool silent = false;
    QStringList queries;
};

FeedTestServer::FeedTestServer()
    : d(std::make_unique<Impl>())
{
    d->server.Get("/feed.json", [this](const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(d->mutex);
        QStringList items;
        for (const auto& [key, value] : request.params)
            items << QString::fromStdString(key + "=" + value);
        // Sorting makes the record independent of parameter order: b=2&a=1 is kept as a=1&b=2.
        items.sort();
        d->queries << items.join(QLatin1Char('&'));
        // The wait gives up the mutex, so setters and queries() still work while an answer is
        // held.
        if (d->silent)
            d->released.wait(lock, [this] { return d->closing; });
        response.status = d->status;
        response.set_content(d->body.toStdString(), "application/json");
    });
    // Binding before the thread starts fixes the port before the constructor returns, so feedURL()
    // can read it without the lock.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
}

FeedTestServer::~FeedTestServer()
{
    {
        std::lock_guard lock(d->mutex);
        d->closing = true;
    }
    // A handler left waiting would keep the join below from returning.
    d->released.notify_all();
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
}

QString FeedTestServer::feedURL() const
{
    return QStringLiteral("http://127.0.0.1:%1/feed.json").arg(d->port);
}

void FeedTestServer::setAnswer(const QByteArray& body, int status)
{
    std::lock_guard lock(d->mutex);
    d->body = body;
    d->status = status;
}

void FeedTestServer::setSilent(bool silent)
{
    std::lock_guard lock(d->mutex);
    d->silent = silent;
}

QStringList FeedTestServer::queries() const
{
    std::lock_guard lock(d->mutex);
    return d->queries;
}

#pragma once

// An update feed on 127.0.0.1 for the update checker's tests: a real HTTP
// server on a free port that answers GET /feed.json with the body and status
// the test sets, or holds the answer back until the test ends (a server
// that does not answer in time). Every request's query is recorded.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class FeedTestServer
{
public:
    FeedTestServer();
    ~FeedTestServer();
    FeedTestServer(const FeedTestServer&) = delete;
    FeedTestServer& operator=(const FeedTestServer&) = delete;

    // "http://127.0.0.1:<port>/feed.json"
    QString feedURL() const;

    void setAnswer(const QByteArray& body, int status = 200);
    // Holds every answer back until the server is destroyed.
    void setSilent(bool silent);

    // The query texts of the requests so far, in order.
    QStringList queries() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

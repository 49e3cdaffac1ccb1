#pragma once

// One read of a database file on a thread and a connection of its own, so
// that a long read (a check of every page) runs while the caller's own
// connection does other work. The file must not change while it runs: it
// suits a private copy that nothing writes.
//
// The connection is opened read-only, used only on that thread and closed
// there. The destructor waits for the thread, so no way out of the caller's
// scope leaves it running.

#include <QString>
#include <QStringList>

#include <thread>

class QueryAlongside
{
public:
    // Starts reading the first column of every row `sql` answers.
    QueryAlongside(const QString& path, const char* sql);
    ~QueryAlongside();
    QueryAlongside(const QueryAlongside&) = delete;
    QueryAlongside& operator=(const QueryAlongside&) = delete;

    // Waits for the read; false when the file could not be opened or the
    // statement failed, with SQLite's message in failure().
    bool succeeded();
    // The values read, in order; the rows before a failure when it failed.
    const QStringList& values();
    const QString& failure();

private:
    void read(const QString& path, const QString& sql);
    void wait();

    bool m_succeeded = false;
    QStringList m_values;
    QString m_failure;
    std::thread m_thread;
};

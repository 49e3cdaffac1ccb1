/*
 * Starts a query's read on its own thread and joins that thread in each accessor before handing
 * out a member.
 */
#include "QueryAlongside.h"

#include "ReadAlongside.h"

#include <sqlite3.h>

// m_thread is declared last, so the members that read() fills exist before it starts.
QueryAlongside::QueryAlongside(const QString& path, const char* sql)
    : m_thread(&QueryAlongside::read, this, path, QString::fromLatin1(sql))
{
}

QueryAlongside::~QueryAlongside()
{
    wait();
}

bool QueryAlongside::succeeded()
{
    wait();
    return m_succeeded;
}

const QStringList& QueryAlongside::values()
{
    wait();
    return m_values;
}

const QString& QueryAlongside::failure()
{
    wait();
    return m_failure;
}

void QueryAlongside::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

// Runs on the thread; touches the members only until the caller's wait()
// has joined it.
void QueryAlongside::read(const QString& path, const QString& sql)
{
    const auto keepValue = [this](sqlite3_stmt* row) {
        // The text is fetched before its length, because fetching may convert the value and change
        // the byte count.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        m_values << QString::fromUtf8(text, sqlite3_column_bytes(row, 0));
    };
    m_succeeded = ReadAlongside::stepRowsOfQuery(path, sql, keepValue, &m_failure);
}

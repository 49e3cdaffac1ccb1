#pragma once

// Database fixtures built with the SQLite library itself, so they do not
// depend on the classes under test, and a guard that points the resource
// lookup at a test's own folder (for a resource database of its own).

#include <QByteArray>
#include <QString>

namespace DatabaseFixtures {

// Runs SQL on the file (made when missing); fails the test on an error.
void makeDatabase(const QString& path, const char* sql);

// Points VIVIDODI_RESOURCES at the folder while it lives, then restores it.
class ResourcesFolderGuard
{
public:
    explicit ResourcesFolderGuard(const QString& folder);
    ~ResourcesFolderGuard();
    ResourcesFolderGuard(const ResourcesFolderGuard&) = delete;
    ResourcesFolderGuard& operator=(const ResourcesFolderGuard&) = delete;

private:
    bool m_hadValue;
    QByteArray m_previous;
};

} // namespace DatabaseFixtures

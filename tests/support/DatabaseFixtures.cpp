#include "DatabaseFixtures.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace DatabaseFixtures {

void makeDatabase(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

ResourcesFolderGuard::ResourcesFolderGuard(const QString& folder)
    : m_hadValue(qEnvironmentVariableIsSet("VIVIDODI_RESOURCES"))
    , m_previous(qgetenv("VIVIDODI_RESOURCES"))
{
    qputenv("VIVIDODI_RESOURCES", folder.toUtf8());
}

ResourcesFolderGuard::~ResourcesFolderGuard()
{
    if (m_hadValue)
        qputenv("VIVIDODI_RESOURCES", m_previous);
    else
        qunsetenv("VIVIDODI_RESOURCES");
}

} // namespace DatabaseFixtures

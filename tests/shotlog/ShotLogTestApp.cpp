#include "ShotLogTestApp.h"

#include "History.h"
#include "TextFields.h"
#include "VellActiveRecord.h"
#include "VellDAO.h"
#include "VividodiPrefs.h"

#include <QStringList>

#include <sqlite3.h>

ShotLogTestApp::ShotLogTestApp()
    : m_prefs(std::make_unique<VividodiPrefs>())
{
    setMyApp(this);
}

ShotLogTestApp::~ShotLogTestApp()
{
    // The gateways go while the delegate is still registered, so it can still be reached during
    // their destruction; clearing the registration last leaves no dangling pointer.
    m_history.reset();
    m_textFields.reset();
    setMyApp(nullptr);
}

History* ShotLogTestApp::makeLongLivedHistory()
{
    m_history = VellActiveRecord::make<History>();
    m_history->setDaoActionsDelegate(this);
    return m_history.get();
}

TextFields* ShotLogTestApp::makeTextFields()
{
    m_textFields = VellActiveRecord::make<TextFields>();
    return m_textFields.get();
}

struct SqlFile::Handle {
    sqlite3* db = nullptr;
    ~Handle()
    {
        if (db)
            sqlite3_close(db);
    }
};

SqlFile::SqlFile(const QString& path)
    : m_handle(std::make_unique<Handle>())
{
    sqlite3_open(path.toUtf8().constData(), &m_handle->db);
    // Waits up to five seconds for a lock held by another connection instead of failing at once.
    sqlite3_busy_timeout(m_handle->db, 5000);
}

// Defined here because the unique_ptr can only destroy Handle where its type is complete.
SqlFile::~SqlFile() = default;

bool SqlFile::exec(const QString& sql)
{
    return sqlite3_exec(m_handle->db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A statement that fails to prepare gives an empty list, just like one that selects no rows.
QStringList SqlFile::column(const QString& sql)
{
    QStringList values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_handle->db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        return values;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        values << (sqlite3_column_type(statement, 0) == SQLITE_NULL ? QStringLiteral("<NULL>")
                                                                    : QString::fromUtf8(text ? text : ""));
    }
    sqlite3_finalize(statement);
    return values;
}

// No row gives a null QString, while a NULL cell gives the text "<NULL>", so a test can tell them
// apart.
QString SqlFile::value(const QString& sql)
{
    const QStringList values = column(sql);
    return values.isEmpty() ? QString() : values.first();
}

QStringList SqlFile::columnNames(const QString& table)
{
    return column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
}

QStringList SqlFile::columnTypes(const QString& table)
{
    return column(QStringLiteral("SELECT type FROM pragma_table_info('%1')").arg(table));
}

QString mainDatabasePath()
{
    return VellDAO::defaultPathForDatabase(QLatin1String(VellDAO::kMainDatabaseName));
}

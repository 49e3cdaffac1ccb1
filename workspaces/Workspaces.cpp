// The registry table's set-up and the attachment of a second database file.

#include "Workspaces.h"

#include "Log.h"
#include "VellDAO.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

namespace {

// Main thread only, like every caller of the import and merge operations.
bool s_attachmentLocked = false;
QStringList s_relinkProjectUUIDs;

constexpr const char* kTableName = "workspaces";
constexpr const char* kBundleSource = "bundle";

struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString withSqlEnding(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".sql")) ? fileName : fileName + QLatin1String(".sql");
}

} // namespace

QString ProjectImportChoice::optionText() const
{
    return detail.isEmpty() ? name : name + QLatin1Char('\t') + detail;
}

Workspaces::Workspaces() = default;
Workspaces::~Workspaces() = default;

void Workspaces::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    const QString table = QLatin1String(kTableName);
    wakeTable(table,
              QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (pk integer PRIMARY KEY AUTOINCREMENT,createDate double,"
                             "uuid varchar(37),name varchar(63),source varchar(31),cvcShareCode varchar(31),"
                             "creatorName varchar(63))")
                  .arg(table),
              ConnectionSettings::SQLiteDefaults);
    addFields({{QStringLiteral("cvcShareCode"), QStringLiteral("varchar(31)")},
               {QStringLiteral("creatorName"), QStringLiteral("varchar(63)")}});
    beginTransaction();
    for (const char* column : {"uuid", "name", "source"})
        addIndexToTableForFieldNamed(table, QLatin1String(column));
    endTransaction();
}

// ---------------------------------------------------------------------------
// Attachment

bool Workspaces::attachDatabaseAtPath(const QString& path)
{
    if (s_attachmentLocked)
        return false;
    VellDAO* dao = myDao();
    auto guard = dao->lock();
    sqlite3* db = dao->handle();
    if (!db) {
        VELL_LOG(QStringLiteral("no connection to attach %1 to").arg(path));
        return false;
    }
    // Nothing read from the attached file may rewrite a schema or reach the
    // pages behind SQLite's back; the connection keeps this setting.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, static_cast<int*>(nullptr));

    const QByteArray sql = QByteArrayLiteral("ATTACH DATABASE ? AS ") + kAttachedAlias;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        VELL_LOG(QStringLiteral("Prepare-error: %1").arg(dao->lastErrorMessage()));
        return false;
    }
    StatementPtr statement(raw);
    const QByteArray utf8Path = path.toUtf8();
    sqlite3_bind_text(statement.get(), 1, utf8Path.constData(), static_cast<int>(utf8Path.size()), SQLITE_TRANSIENT);
    return dao->doQueryWithStatement(statement.get());
}

bool Workspaces::attachDatabaseWithFilename(const QString& fileName)
{
    if (s_attachmentLocked)
        return false;
    // The name may come from a reply of the cloud service: one plain name
    // inside the data folder, or nothing.
    if (!isPlainFileName(fileName)) {
        VELL_LOG(QStringLiteral("'%1' is not a plain file name").arg(fileName));
        return false;
    }
    const QString name = withSqlEnding(fileName);
    const bool isSharedData = name == QLatin1String(kSharedDataFileName);
    const qint64 workspaceID = idForWorkspaceUUID(name);
    if (workspaceID == 0 && !isSharedData) {
        VELL_LOG(QStringLiteral("No ID found for Filename: '%1'").arg(name));
        return false;
    }
    QString path;
    if (!isSharedData && isBundleWorkspaceWithID(workspaceID))
        path = VellDAO::fullyQualifiedPathForDatabaseInBundle(name);
    else
        path = VellDAO::defaultPathForDatabase(name);
    // An empty path would attach a new, empty temporary database instead.
    if (path.isEmpty()) {
        VELL_LOG(QStringLiteral("no database file for '%1'").arg(name));
        return false;
    }
    return attachDatabaseAtPath(path);
}

void Workspaces::detachExternalDatabaseAlias(const QString& alias)
{
    if (s_attachmentLocked)
        return;
    if (alias != QLatin1String(kAttachedAlias)) {
        VELL_LOG(QStringLiteral("'%1' is not an alias of this class").arg(alias));
        return;
    }
    doQuery(QStringLiteral("DETACH DATABASE `%1`").arg(alias));
}

void Workspaces::setAttachmentLocked(bool locked)
{
    s_attachmentLocked = locked;
}

bool Workspaces::isAttachmentLocked()
{
    return s_attachmentLocked;
}

void Workspaces::setRelinkProjectUUIDs(const QStringList& projectUUIDs)
{
    s_relinkProjectUUIDs = projectUUIDs;
}

QStringList Workspaces::relinkProjectUUIDs()
{
    return s_relinkProjectUUIDs;
}

// ---------------------------------------------------------------------------
// Registry lookups

qint64 Workspaces::idForWorkspaceUUID(const QString& uuidOrFileName)
{
    const QString uuid = QString(uuidOrFileName).remove(QLatin1String(".sql"));
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM %1 WHERE `uuid` = '%2' LIMIT 1")
                                 .arg(myTableName(), escape_str(uuid)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.size() == 1 ? results.first().toLongLong() : 0;
}

bool Workspaces::isBundleWorkspaceWithID(qint64 workspaceID)
{
    return valueFromColumnForRecordWithID(QStringLiteral("source"), workspaceID).toString()
        == QLatin1String(kBundleSource);
}

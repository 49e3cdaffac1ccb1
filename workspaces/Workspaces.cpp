// The registry table's set-up and the attachment of a second database file.

#include "Workspaces.h"

#include "Log.h"
#include "SqliteHandles.h"
#include "VellDAO.h"
#include "WorkspacesSupport.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

namespace {

// Main thread only, like every caller of the import and merge operations.
bool s_attachmentLocked = false;
QStringList s_relinkProjectUUIDs;

constexpr const char* kTableName = "workspaces";

} // namespace

using WorkspacesSupport::isPlainFileName;
using WorkspacesSupport::withSqlEnding;

QString ProjectImportChoice::optionText() const
{
    // Without a detail there is no tab either, so the text is then exactly the stored name.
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
    // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so a table without these two
    // columns gets them only through this step.
    addFields({{QStringLiteral("cvcShareCode"), QStringLiteral("varchar(31)")},
               {QStringLiteral("creatorName"), QStringLiteral("varchar(63)")}});
    // One transaction around the three indexes means one commit instead of three.
    beginTransaction();
    for (const char* column : {"uuid", "name", "source"})
        addIndexToTableForFieldNamed(table, QLatin1String(column));
    endTransaction();
}

// ---------------------------------------------------------------------------
// Attachment

bool Workspaces::attachDatabaseAtPath(const QString& path)
{
    // False here means only that this call attached nothing. Under the lock an earlier attachment
    // may well be in place, so a step inside a locked span must not take the answer for a missing
    // file.
    if (s_attachmentLocked)
        return false;
    VellDAO* dao = myDao();
    // Held until the method returns. The statement below is declared later and therefore destroyed
    // first, while the connection is still locked.
    auto guard = dao->lock();
    sqlite3* db = dao->handle();
    if (!db) {
        VELL_LOG(QStringLiteral("no connection to attach %1 to").arg(path));
        return false;
    }
    // Nothing read from the attached file may rewrite a schema or reach the
    // pages behind SQLite's back; the connection keeps this setting.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, static_cast<int*>(nullptr));

    // The alias is a constant and can be joined into the text; the path is bound, so quotes or
    // other special characters in it need no escaping. SQLite refuses an alias already in use, so
    // the previous file has to be detached first.
    const QByteArray sql = QByteArrayLiteral("ATTACH DATABASE ? AS ") + kAttachedAlias;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        VELL_LOG(QStringLiteral("Prepare-error: %1").arg(dao->lastErrorMessage()));
        return false;
    }
    StatementPtr statement(raw);
    const QByteArray utf8Path = path.toUtf8();
    // The length is counted in UTF-8 bytes, not in QString characters: "é.sql" has 5 characters
    // but 6 bytes. SQLITE_TRANSIENT makes SQLite take its own copy of them.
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
    // The shared data file is the one name accepted without a registry row, so an ID of 0 does not
    // end the call for it.
    const bool isSharedData = name == QLatin1String(kSharedDataFileName);
    const qint64 workspaceID = idForWorkspaceUUID(name);
    if (workspaceID == 0 && !isSharedData) {
        VELL_LOG(QStringLiteral("No ID found for Filename: '%1'").arg(name));
        return false;
    }
    QString path;
    // This test comes first because the shared file's ID may be 0, which the bundle test should
    // not be asked about. A registered name that is neither the bundle's nor of the workspace form
    // ends in the refusal below.
    if (isSharedData) {
        path = VellDAO::defaultPathForDatabase(name);
    } else if (isBundleWorkspaceWithID(workspaceID)) {
        path = VellDAO::fullyQualifiedPathForDatabaseInBundle(name);
    } else if (!workspaceUUIDForFileName(name).isEmpty()) {
        path = VellDAO::defaultPathForDatabase(name);
    } else {
        VELL_LOG(QStringLiteral("'%1' names no workspace file").arg(name));
        return false;
    }
    // An empty path, or one naming no file, would attach a new, empty
    // database instead.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        VELL_LOG(QStringLiteral("no database file for '%1'").arg(name));
        return false;
    }
    return attachDatabaseAtPath(path);
}

void Workspaces::detachExternalDatabaseAlias(const QString& alias)
{
    if (s_attachmentLocked)
        return;
    // The comparison is exact, including case, so the only text that can reach the statement below
    // is the constant, which needs no escaping.
    if (alias != QLatin1String(kAttachedAlias)) {
        VELL_LOG(QStringLiteral("'%1' is not an alias of this class").arg(alias));
        return;
    }
    doQuery(QStringLiteral("DETACH DATABASE `%1`").arg(alias));
}

void Workspaces::setAttachmentLocked(bool locked)
{
    // A plain flag, not a counter: after two calls with true, a single false unlocks. The holder
    // of the lock must also release it before its own final detach, which would otherwise do
    // nothing.
    s_attachmentLocked = locked;
}

bool Workspaces::isAttachmentLocked()
{
    return s_attachmentLocked;
}

void Workspaces::setRelinkProjectUUIDs(const QStringList& projectUUIDs)
{
    // Replaces the previous list and stays in force until the next call, so a limit meant for one
    // relink has to be cleared with an empty list.
    s_relinkProjectUUIDs = projectUUIDs;
}

QStringList Workspaces::relinkProjectUUIDs()
{
    return s_relinkProjectUUIDs;
}

// ---------------------------------------------------------------------------
// Helpers of the copies between two databases

QString Workspaces::quotedIdentifier(const QString& name)
{
    // The result includes the enclosing backquotes, so callers add none: a`b becomes `a``b`. The
    // copy is needed because replace() changes the string it is called on.
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

QStringList Workspaces::commonColumnsForTable(const QString& table, const QString& sourceSchema,
                                              const QString& destSchema)
{
    // The field lookup is given an empty alias for the main database, so "main" is translated for
    // both sides.
    const QString source = sourceSchema == QLatin1String("main") ? QString() : sourceSchema;
    const QString dest = destSchema == QLatin1String("main") ? QString() : destSchema;
    const QStringList sourceColumns = fieldNamesArrayForTableNamedDatabaseAlias(table, source);
    QStringList columns;
    // Names match regardless of case, as in SQLite, and keep the destination's spelling:
    // destination (pk, name, uuid) and source (UUID, pk, extra) give pk, uuid. Without a match the
    // list is empty, which a caller must check before building a column list from it.
    for (const QString& column : fieldNamesArrayForTableNamedDatabaseAlias(table, dest)) {
        if (sourceColumns.contains(column, Qt::CaseInsensitive))
            columns << column;
    }
    return columns;
}

#pragma once

// Small helpers shared by the sources of the workspaces library; not part
// of its interface.

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace WorkspacesSupport {

QVariantList asVariantList(const QStringList& texts);

// The name with ".sql" added when it does not end so.
QString withSqlEnding(const QString& fileName);

// One name inside a folder: no separator, no "." or "..", no NUL.
bool isPlainFileName(const QString& name);

// Removes a database file with its "-wal", "-shm" and "-journal" files.
void removeDatabaseFile(const QString& path);

// The texts as SQL text literals joined by ", "; "''" (matching nothing)
// for no texts.
QString literalList(const QStringList& values);

// The FROM clause that finds the attached shared file's copy `f` of the
// main take `main`.`shots` among the given productions.
QString sharedTwinTakeClause(const QStringList& projectUUIDs);

// Main takes whose copy in the shared file (found by `twinClause`) gives a
// different script page: both have one, and they differ.
QString pageDiffersFromTwinCondition(const QString& twinClause);

// The companion app's script-department tables, whose rows belong to a
// production by `project_uuid`; this application never makes them.
const QStringList& scriptTables();

} // namespace WorkspacesSupport

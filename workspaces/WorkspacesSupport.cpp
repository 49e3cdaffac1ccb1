/*
 * Provides file name checks, database file removal and SQL text pieces for the workspace code. The
 * SQL helpers return fragments, not whole statements: literalList fills IN lists,
 * sharedTwinTakeClause builds on it, and its result is meant to go into
 * pageDiffersFromTwinCondition, so both must keep using the alias `f`.
 */
#include "WorkspacesSupport.h"

#include "Log.h"
#include "Workspaces.h"
#include "VellActiveRecord.h"

#include <QFile>
#include <QFileInfo>

namespace WorkspacesSupport {

QVariantList asVariantList(const QStringList& texts)
{
    QVariantList values;
    values.reserve(texts.size());
    for (const QString& text : texts)
        values << text;
    return values;
}

QString withSqlEnding(const QString& fileName)
{
    // The check is case-sensitive: "show" becomes "show.sql", and "show.SQL" becomes
    // "show.SQL.sql".
    return fileName.endsWith(QLatin1String(".sql")) ? fileName : fileName + QStringLiteral(".sql");
}

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

void removeDatabaseFile(const QString& path)
{
    // The empty suffix stands for the database file itself. Missing files are passed over, and a
    // failed removal is logged without stopping the others.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = path + QLatin1String(suffix);
        if (QFileInfo(file).isFile() && !QFile::remove(file))
            VELL_LOG(QStringLiteral("could not remove %1").arg(file));
    }
}

QString literalList(const QStringList& values)
{
    return values.isEmpty() ? QStringLiteral("''")
                            : VellActiveRecord::quoteDelimitedStringForComponentsInArray(asVariantList(values));
}

QString sharedTwinTakeClause(const QStringList& projectUUIDs)
{
    // The unary plus keeps SQLite from using an index on `project_uuid`, leaving `shot_uuid` to
    // drive the lookup.
    return QStringLiteral("FROM `%1`.`shots` f WHERE f.`shot_uuid` = `main`.`shots`.`shot_uuid` AND "
                          "+f.`project_uuid` IN (%2)")
        .arg(QLatin1String(Workspaces::kAttachedAlias), literalList(projectUUIDs));
}

QString pageDiffersFromTwinCondition(const QString& twinClause)
{
    // The clause ends inside its WHERE, so further AND terms can follow. IFNULL treats NULL like
    // an empty page: "12" against "13" meets the condition, "12" against NULL does not.
    return QStringLiteral("IFNULL(`main`.`shots`.`scriptPageStr`,'') <> '' AND EXISTS (SELECT 1 %1 AND "
                          "IFNULL(f.`scriptPageStr`,'') <> '' AND f.`scriptPageStr` <> `main`.`shots`.`scriptPageStr`)")
        .arg(twinClause);
}

const QStringList& scriptTables()
{
    static const QStringList tables = {
        QStringLiteral("scripts"),                   QStringLiteral("script_shootdays"),
        QStringLiteral("script_scenes"),             QStringLiteral("script_scenes_more"),
        QStringLiteral("script_scene_setups"),       QStringLiteral("script_notes"),
        QStringLiteral("script_actors"),             QStringLiteral("script_layers"),
        QStringLiteral("script_breakdown_cast"),     QStringLiteral("script_breakdown_scenes"),
        QStringLiteral("script_breakdown_elements"), QStringLiteral("script_breakdown_shootdays"),
    };
    return tables;
}

} // namespace WorkspacesSupport

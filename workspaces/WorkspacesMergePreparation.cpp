// Preparing an attached shared data file for the merge: folded productions
// take the local project's identifier, shoot days come to the local scale,
// and breakdown scenes the local project has under another identifier are
// dropped. Only the attached file changes (it is thrown away after the
// import), except where a local project has to switch to a decimal scale.
//
// Every step looks at which tables each side has first, so a file or a main
// database without a script table leaves that table's steps without effect
// instead of failing the merge around them.

#include "Workspaces.h"

#include "Log.h"
#include "Projects.h"
#include "VellDAO.h"
#include "WorkspacesSupport.h"

namespace {

const QString kAlias = QLatin1String(Workspaces::kAttachedAlias);
const QString kNew = QStringLiteral("new");

// Breakdown shoot days from this value up are no days but markers; scaled
// days stay below it.
constexpr qint64 kBreakdownDayMarker = 32766;
constexpr qint64 kBreakdownDayCap = 32765;

// Tables whose rows carry the production's identifier. The camera rows and
// breakdown elements carry it too: without them a folded production's
// camera rows would keep an identifier no local project has.
const QStringList& foldTables()
{
    static const QStringList tables = QStringList{QStringLiteral("projects")} + WorkspacesSupport::scriptTables()
        + QStringList{QStringLiteral("shots"), QStringLiteral("script_cameras")};
    return tables;
}

// The main tables whose shoot days a project's scale applies to.
const QStringList& localDayTables()
{
    static const QStringList tables = {
        QStringLiteral("shots"),         QStringLiteral("script_shootdays"), QStringLiteral("script_scenes"),
        QStringLiteral("script_notes"),  QStringLiteral("scripts"),          QStringLiteral("script_cameras"),
        QStringLiteral("script_scenes_more"), QStringLiteral("script_scene_setups"),
    };
    return tables;
}

} // namespace

using WorkspacesSupport::literalList;

const QStringList& Workspaces::cv_sharedDayTablesByProjectUUID()
{
    static const QStringList tables = {
        QStringLiteral("shots"),        QStringLiteral("scripts"),            QStringLiteral("script_shootdays"),
        QStringLiteral("script_scenes"), QStringLiteral("script_scenes_more"), QStringLiteral("script_scene_setups"),
        QStringLiteral("script_notes"), QStringLiteral("script_cameras"),
    };
    return tables;
}

bool Workspaces::isFoldingResolution(const QString& localUUID)
{
    // A production folds only into a project this database has; any other
    // answer imports it as it comes.
    if (localUUID.isEmpty() || localUUID == kNew)
        return false;
    doQueryAndFetchResultsAs(QStringLiteral("SELECT COUNT(*) FROM `main`.`projects` WHERE `project_uuid` = '%1'")
                                 .arg(escape_str(localUUID)),
                             ResultSingleColumnValues);
    return myDao()->theResults().value(0).toLongLong() > 0;
}

bool Workspaces::hasColumnInSchema(const QString& table, const QString& column, const QString& schema)
{
    return fieldNamesArrayForTableNamedDatabaseAlias(table, schema == QLatin1String("main") ? QString() : schema)
        .contains(column, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------
// Match resolutions

void Workspaces::cv_applyMatchResolutionsInAttachedSharedDB()
{
    for (auto entry = m_matchResolutionMap.cbegin(); entry != m_matchResolutionMap.cend(); ++entry) {
        const QString localUUID = entry.value();
        if (!isFoldingResolution(localUUID))
            continue;
        doQueryAndFetchResultsAs(QStringLiteral("SELECT `project_uuid` FROM `%1`.`projects` WHERE `production` = '%2' "
                                                "LIMIT 1")
                                     .arg(kAlias, escape_str(entry.key())),
                                 ResultSingleColumnValues);
        const QString incomingUUID = myDao()->theResults().value(0).toString();
        if (incomingUUID.isEmpty() || incomingUUID == localUUID)
            continue;
        for (const QString& table : foldTables()) {
            if (!hasColumnInSchema(table, QStringLiteral("project_uuid"), kAlias))
                continue;
            doQuery(QStringLiteral("UPDATE `%1`.%2 SET `project_uuid` = '%3' WHERE `project_uuid` = '%4'")
                        .arg(kAlias, quotedIdentifier(table), escape_str(localUUID), escape_str(incomingUUID)));
        }
    }
}

void Workspaces::cv_dropFoldedIncomingProjectsRowsForMerge()
{
    if (m_matchResolutionMap.isEmpty())
        return;
    if (!attachDatabaseWithFilename(QLatin1String(kSharedDataFileName)) && !isAttachmentLocked())
        return;
    // The local project keeps its own row, name and settings.
    for (auto entry = m_matchResolutionMap.cbegin(); entry != m_matchResolutionMap.cend(); ++entry) {
        if (isFoldingResolution(entry.value()))
            doQuery(QStringLiteral("DELETE FROM `%1`.`projects` WHERE `production` = '%2'")
                        .arg(kAlias, escape_str(entry.key())));
    }
    detachExternalDatabaseAlias(kAlias);
}

QStringList Workspaces::cv_incomingProjectUUIDsForProjectNames(const QStringList& projectNames)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `project_uuid` FROM `%1`.`projects` WHERE `production` IN (%2) "
                                            "GROUP BY `project_uuid` ORDER BY `project_uuid`")
                                 .arg(kAlias, literalList(projectNames)),
                             ResultSingleColumnValues);
    QStringList uuids;
    for (const QVariant& value : myDao()->theResults())
        uuids << value.toString();
    return uuids;
}

// ---------------------------------------------------------------------------
// Shoot-day scales

void Workspaces::cv_ensureAttachedSharedProjectsHasShootDayScaleColumn()
{
    if (!hasColumnInSchema(QStringLiteral("projects"), QStringLiteral("shootDayScale"), kAlias))
        doQuery(QStringLiteral("ALTER TABLE `%1`.`projects` ADD COLUMN `shootDayScale` integer").arg(kAlias));
}

qint64 Workspaces::cv_incomingShootDayScaleForProjectUUID(const QString& projectUUID)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT MAX(IFNULL(`shootDayScale`, 0)) FROM `%1`.`projects` WHERE "
                                            "`project_uuid` = '%2'")
                                 .arg(kAlias, escape_str(projectUUID)),
                             ResultSingleColumnValues);
    return Projects::normalizedShootDayScale(myDao()->theResults().value(0).toLongLong());
}

qint64 Workspaces::localShootDayScaleForProjectID(qint64 projectID)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT IFNULL(`shootDayScale`, 0) FROM `main`.`projects` WHERE `pk` = '%1'")
                                 .arg(projectID),
                             ResultSingleColumnValues);
    return Projects::normalizedShootDayScale(myDao()->theResults().value(0).toLongLong());
}

bool Workspaces::cv_incomingDaysAreWholeForProjectUUIDScale(const QString& projectUUID, qint64 scale)
{
    if (scale <= 1)
        return true;
    const QString uuid = escape_str(projectUUID);
    for (const QString& table : cv_sharedDayTablesByProjectUUID()) {
        if (!hasTableInSchema(table, kAlias))
            continue;
        if (countForQuery(QStringLiteral("SELECT COUNT(*) FROM `%1`.%2 WHERE `project_uuid` = '%3' AND "
                                         "(`shootDay` % %4) != 0")
                              .arg(kAlias, quotedIdentifier(table), uuid, QString::number(scale)))
            > 0)
            return false;
    }
    if (hasTableInSchema(QStringLiteral("script_breakdown_shootdays"), kAlias)
        && countForQuery(QStringLiteral("SELECT COUNT(*) FROM `%1`.`script_breakdown_shootdays` WHERE `project_uuid` = "
                                        "'%2' AND `shootDay` < %3 AND (`shootDay` % %4) != 0")
                             .arg(kAlias, uuid, QString::number(kBreakdownDayMarker), QString::number(scale)))
            > 0)
        return false;
    return true;
}

void Workspaces::cv_rescaleIncomingDaysForProjectUUIDFactor(const QString& projectUUID, qint64 factor)
{
    if (factor == 0 || factor == 1 || factor == -1)
        return;
    const QString expression = factor >= 1 ? QStringLiteral("`shootDay` * %1").arg(factor)
                                            : QStringLiteral("`shootDay` / %1").arg(-factor);
    const QString uuid = escape_str(projectUUID);
    for (const QString& table : cv_sharedDayTablesByProjectUUID()) {
        if (hasTableInSchema(table, kAlias))
            doQuery(QStringLiteral("UPDATE `%1`.%2 SET `shootDay` = %3 WHERE `project_uuid` = '%4'")
                        .arg(kAlias, quotedIdentifier(table), expression, uuid));
    }
    if (hasTableInSchema(QStringLiteral("script_breakdown_shootdays"), kAlias))
        doQuery(QStringLiteral("UPDATE `%1`.`script_breakdown_shootdays` SET `shootDay` = MIN(%2, %3) WHERE "
                               "`project_uuid` = '%4' AND `shootDay` < %5")
                    .arg(kAlias, expression, QString::number(kBreakdownDayCap), uuid,
                         QString::number(kBreakdownDayMarker)));
}

void Workspaces::convertLocalProjectToShootDayScale(qint64 projectID, qint64 factor, qint64 newScale)
{
    // The project record's conversion, on this connection: the merge holds
    // the main database in its own transaction, which another connection
    // could not write into. Unlike the record's, it also takes a project
    // from one decimal scale to a finer one.
    const QString id = QString::number(projectID);
    const auto hasDays = [this](const QString& table) {
        return hasColumnInSchema(table, QStringLiteral("shootDay"), QStringLiteral("main"))
            && hasColumnInSchema(table, QStringLiteral("project_id"), QStringLiteral("main"));
    };
    for (const QString& table : localDayTables()) {
        if (hasDays(table))
            doQuery(QStringLiteral("UPDATE `main`.%1 SET `shootDay` = `shootDay` * %2 WHERE `project_id` = '%3'")
                        .arg(quotedIdentifier(table), QString::number(factor), id));
    }
    if (hasDays(QStringLiteral("script_breakdown_shootdays")))
        doQuery(QStringLiteral("UPDATE `main`.`script_breakdown_shootdays` SET `shootDay` = MIN(`shootDay` * %1, %2) "
                               "WHERE `project_id` = '%3' AND `shootDay` < %4")
                    .arg(QString::number(factor), QString::number(kBreakdownDayCap), id,
                         QString::number(kBreakdownDayMarker)));
    doQuery(QStringLiteral("UPDATE `main`.`projects` SET `shootDayScale` = '%1' WHERE `pk` = '%2'")
                .arg(QString::number(newScale), id));
    VELL_LOG(QStringLiteral("[SHARE-DIAG] local project %1 switched to shoot-day scale %2").arg(id).arg(newScale));
}

void Workspaces::cv_alignIncomingShootDayScalesInAttachedSharedDBForProjectNames(const QStringList& projectNames)
{
    cv_ensureAttachedSharedProjectsHasShootDayScaleColumn();
    for (const QString& uuid : cv_incomingProjectUUIDsForProjectNames(projectNames)) {
        doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `main`.`projects` WHERE `project_uuid` = '%1' LIMIT 1")
                                     .arg(escape_str(uuid)),
                                 ResultSingleColumnValues);
        const qint64 localID = myDao()->theResults().value(0).toLongLong();
        if (localID <= 0)
            continue;
        const qint64 local = localShootDayScaleForProjectID(localID);
        const qint64 incoming = cv_incomingShootDayScaleForProjectUUID(uuid);
        qint64 result = local;
        if (local != 1 && incoming == 1) {
            cv_rescaleIncomingDaysForProjectUUIDFactor(uuid, local);
        } else if (local == 1 && incoming != 1) {
            if (cv_incomingDaysAreWholeForProjectUUIDScale(uuid, incoming)) {
                cv_rescaleIncomingDaysForProjectUUIDFactor(uuid, -incoming);
            } else {
                convertLocalProjectToShootDayScale(localID, incoming, incoming);
                result = incoming;
            }
        } else if (local != incoming) {
            // Two decimal scales: the coarser side comes to the finer one
            // where the factor between them is whole, so no day changes
            // its meaning.
            if (local > incoming && local % incoming == 0) {
                cv_rescaleIncomingDaysForProjectUUIDFactor(uuid, local / incoming);
            } else if (incoming > local && incoming % local == 0) {
                convertLocalProjectToShootDayScale(localID, incoming / local, incoming);
                result = incoming;
            } else {
                VELL_LOG(QStringLiteral("[SHARE-DIAG] shoot-day scales %1 and %2 of %3 do not convert; the incoming "
                                        "days are read at the local scale")
                             .arg(local)
                             .arg(incoming)
                             .arg(uuid));
            }
        }
        // A stored scale that already means the result stays as it is, so
        // merging the same data again writes the same row.
        if (result != incoming)
            doQuery(QStringLiteral("UPDATE `%1`.`projects` SET `shootDayScale` = '%2' WHERE `project_uuid` = '%3'")
                        .arg(kAlias, QString::number(result), escape_str(uuid)));
    }
}

// ---------------------------------------------------------------------------
// Breakdown scenes the local project has already

void Workspaces::cv_dropDuplicateIncomingBreakdownScenesForProjectUUIDs(const QStringList& projectUUIDs)
{
    if (!hasTableInBothSchemas(QStringLiteral("script_breakdown_scenes")))
        return;
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT f.`scene_uuid` FROM `%1`.`script_breakdown_scenes` f WHERE f.`project_uuid` IN (%2) AND "
                       "COALESCE(f.`scene`,'') != '' AND COALESCE(f.`scene_uuid`,'') != '' AND NOT EXISTS (SELECT 1 "
                       "FROM `main`.`script_breakdown_scenes` s WHERE s.`scene_uuid` = f.`scene_uuid`) AND EXISTS "
                       "(SELECT 1 FROM `main`.`script_breakdown_scenes` s JOIN `main`.`projects` p ON p.`pk` = "
                       "s.`project_id` WHERE p.`project_uuid` = f.`project_uuid` AND s.`scene` = f.`scene` AND "
                       "COALESCE(s.`act`,'') = COALESCE(f.`act`,''))")
            .arg(kAlias, literalList(projectUUIDs)),
        ResultSingleColumnValues);
    const QVariantList duplicates = myDao()->theResults();
    if (duplicates.isEmpty())
        return;
    const QString scenes = quoteDelimitedStringForComponentsInArray(duplicates);
    for (const char* table : {"script_breakdown_elements", "script_breakdown_shootdays", "script_breakdown_scenes"}) {
        if (hasTableInSchema(QLatin1String(table), kAlias))
            doQuery(QStringLiteral("DELETE FROM `%1`.`%2` WHERE `scene_uuid` IN (%3)")
                        .arg(kAlias, QLatin1String(table), scenes));
    }
    VELL_LOG(QStringLiteral("[SHARE-DIAG] merge skipped %1 incoming breakdown scene(s) we already have by act + scene "
                            "number")
                 .arg(duplicates.size()));
}

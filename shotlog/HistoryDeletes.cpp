// Deleting a project with everything logged in it, and settling projects
// that share one name.

#include "History.h"

#include "Log.h"
#include "Projects.h"
#include "ShotNotes.h"
#include "VellDAO.h"

#include <QMap>

#include <algorithm>

void History::deleteForProjectID(qint64 projectID)
{
    if (projectID <= 0)
        return;
    const QString id = QString::number(projectID);
    doQueryAndFetchResultsAs(QStringLiteral("SELECT d.`filename` FROM `shotnotes` d LEFT JOIN `shots` h ON "
                                            "d.`history_id` = h.`pk` WHERE h.`project_id` = '%1' AND d.`filename` <> ''")
                                 .arg(id),
                             ResultSingleColumnValues);
    const QVariantList fileNames = myDao()->theResults();
    // Only plain names inside the notes folder, only regular files.
    for (const QVariant& fileName : fileNames)
        ShotNotes::deleteNoteFileNamed(fileName.toString());
    doQuery(QStringLiteral("DELETE FROM `shotnotes` WHERE `history_id` IN (SELECT h.`pk` FROM `shotnotes` d LEFT JOIN "
                           "`shots` h ON d.`history_id` = h.`pk` WHERE h.`project_id` = '%1')")
                .arg(id));
    doQuery(QStringLiteral("DELETE FROM `sound_channels` WHERE `shot_id` IN (SELECT h.`pk` FROM `sound_channels` d "
                           "LEFT JOIN `shots` h ON d.`shot_id` = h.`pk` WHERE h.`project_id` = '%1')")
                .arg(id));
    doQuery(QStringLiteral("DELETE FROM `shots` WHERE `project_id` = '%1'").arg(id));
    m_myProjects->deleteForProjectID(projectID);
    vacuum();
}

QVariantList History::dupedProjectNames()
{
    doQueryAndFetchResultsAs(
        QStringLiteral("SELECT h1.`pk` as `idOne`, h2.`pk` as `idTwo`, h1.`project_name` from `projects` h1 left join "
                       "`projects` h2 on h1.`project_name` = h2.`project_name` where h1.`pk` <> h2.`pk` AND "
                       "h1.`project_name` <> '' ORDER BY h1.`pk`, h1.`project_name` ASC"),
        ResultRowsAsDictionaries);
    return myDao()->theResults();
}

void History::clearDupedProjects()
{
    // Every project of a shared name, in id order, grouped by name in the
    // order the names first appear.
    QStringList names;
    QMap<QString, QList<qint64>> projectsByName;
    for (const QVariant& entry : dupedProjectNames()) {
        const QVariantMap pair = entry.toMap();
        const QString name = pair.value(QStringLiteral("project_name")).toString();
        if (!projectsByName.contains(name))
            names << name;
        QList<qint64>& ids = projectsByName[name];
        for (const char* key : {"idOne", "idTwo"}) {
            const qint64 id = pair.value(QLatin1String(key)).toLongLong();
            if (!ids.contains(id))
                ids << id;
        }
    }
    for (const QString& name : std::as_const(names)) {
        QList<qint64> ids = projectsByName.value(name);
        std::sort(ids.begin(), ids.end());
        qint64 kept = ids.last();
        for (qint64 id : std::as_const(ids)) {
            if (m_myProjects->countShotsForProjectWithID(id) > 0) {
                kept = id;
                break;
            }
        }
        for (qint64 id : std::as_const(ids)) {
            if (id == kept)
                continue;
            if (countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM `shots` WHERE `project_id` = '%1'").arg(id)) > 0) {
                VELL_LOG(QStringLiteral("Reassigning data from project with ID = '%1 to ID = '%2'").arg(id).arg(kept));
                moveShotsFromProjectIDToProjectID(id, kept);
                if (hasExistingTableNamed(QStringLiteral("script_cameras")))
                    doQuery(QStringLiteral("UPDATE `script_cameras` SET `project_id` = '%1', `project_uuid` = '%2' "
                                           "WHERE `project_id` = '%3'")
                                .arg(kept)
                                .arg(escape_str(uuidForProjectID(kept)))
                                .arg(id));
                for (const QString& table : scriptTableNamesArray())
                    doQuery(QStringLiteral("UPDATE `%1` SET `project_id` = '%2' WHERE `project_id` = '%3'")
                                .arg(table)
                                .arg(kept)
                                .arg(id));
            }
            VELL_LOG(QStringLiteral("Deleting duplicate project with ID    = '%1'").arg(id));
            deleteForProjectID(id);
        }
    }
}

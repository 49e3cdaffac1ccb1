// Deleting takes with what belongs to them: one take, a multi-camera group,
// a sound roll or a shoot day of a project, whole projects, the whole log,
// the main window's selected log rows; merging projects and settling
// projects that share one name.
//
// Implementation note: every delete is one batch on the gateway's own
// connection, including the statements on the notes, sound channels,
// camera rows and projects, which live in the same database file. The
// companion records have connections of their own, so going through them
// would split a delete over several transactions. What cannot be undone by
// a rollback waits until the batch has committed: removing note files, the
// compaction (which cannot run inside a transaction) and the in-progress
// settings.

#include "History.h"

#include "AppServices.h"
#include "HistoryQuerySupport.h"
#include "HistoryUtilsFiles.h"
#include "Log.h"
#include "Projects.h"
#include "ShotNotes.h"
#include "VellDAO.h"
#include "VividodiPrefs.h"

#include <QMap>
#include <QSet>

#include <algorithm>

using namespace HistoryQuerySupport;

namespace {

const QLatin1String kMultiCam("MultiCam");

} // namespace

// What a delete leaves to do once its batch has committed.
struct History::DeleteAftermath {
    // Note files of deleted notes that are to go with them.
    QStringList noteFiles;
    QSet<qint64> deletedTakes;
    bool resetInProgressTakes = false;
    bool vacuum = false;
};

// ---------------------------------------------------------------------------
// The batch and its shared statements

bool History::runDeleteBatch(const std::function<void(DeleteAftermath&)>& statements)
{
    DeleteAftermath after;
    if (!beginTransaction()) {
        endTransaction();
        VELL_LOG(QStringLiteral("delete refused: the log database is busy"));
        return false;
    }
    statements(after);
    if (!endTransaction()) {
        VELL_LOG(QStringLiteral("delete rolled back; nothing was deleted"));
        return false;
    }
    finishDelete(after);
    return true;
}

void History::finishDelete(const DeleteAftermath& after)
{
    for (const QString& name : after.noteFiles) {
        // A file that a remaining note still names stays.
        if (boundCount(*this, QStringLiteral("SELECT COUNT(`pk`) FROM `shotnotes` WHERE `filename` = ?"), {name}) == 0)
            ShotNotes::deleteNoteFileNamed(name);
    }
    if (after.vacuum)
        vacuum();
    VividodiPrefs* prefs = myApp()->prefs();
    if (!prefs)
        return;
    bool changed = false;
    if (prefs->takeInProgressID() != 0
        && (after.resetInProgressTakes || after.deletedTakes.contains(prefs->takeInProgressID()))) {
        prefs->setTakeInProgressID(0);
        changed = true;
    }
    if (prefs->multiCamShotID() != 0
        && (after.resetInProgressTakes || after.deletedTakes.contains(prefs->multiCamShotID()))) {
        prefs->setMultiCamShotID(0);
        changed = true;
    }
    if (changed)
        myApp()->configAppBadges();
}

void History::deleteTakesStatements(const QList<qint64>& shotIDs, DeleteAftermath& after)
{
    if (shotIDs.isEmpty())
        return;
    const QString list = numberListText(shotIDs);
    doQuery(QStringLiteral("DELETE FROM `shotnotes` WHERE `history_id` IN (%1)").arg(list));
    for (const char* table : {"sound_channels", "script_cameras"}) {
        const QString name = QLatin1String(table);
        if (hasExistingTableNamed(name))
            doQuery(QStringLiteral("DELETE FROM `%1` WHERE `shot_id` IN (%2)").arg(name, list));
    }
    doQuery(QStringLiteral("DELETE FROM `shots` WHERE `pk` IN (%1)").arg(list));
    for (qint64 id : shotIDs)
        after.deletedTakes.insert(id);
}

QStringList History::noteFileNamesForShotIDs(const QList<qint64>& shotIDs)
{
    if (shotIDs.isEmpty())
        return {};
    return textList(*this, QStringLiteral("SELECT DISTINCT `filename` FROM `shotnotes` WHERE `filename` <> '' AND "
                                          "`history_id` IN (%1)")
                               .arg(numberListText(shotIDs)));
}

void History::deleteShotStatements(qint64 shotID, DeleteAftermath& after)
{
    if (shotID <= 0)
        return;
    if (valueFromColumnForRecordWithID(QStringLiteral("cam"), shotID).toString() == kMultiCam) {
        deleteGroupStatements(shotID, after);
        return;
    }
    // A single take's note files stay on disk.
    deleteTakesStatements({shotID}, after);
}

void History::deleteGroupStatements(qint64 masterShotID, DeleteAftermath& after)
{
    if (masterShotID <= 0)
        return;
    // The master and its own camera takes, by id: nothing of another group.
    const QString id = idText(masterShotID);
    const QList<qint64> group = idList(
        *this, QStringLiteral("SELECT `pk` FROM `shots` WHERE `pk` = '%1' OR `mastershot_id` = '%1'").arg(id));
    after.noteFiles << noteFileNamesForShotIDs(group);
    deleteTakesStatements(group, after);
}

void History::deleteProjectStatements(qint64 projectID, DeleteAftermath& after)
{
    if (projectID <= 0)
        return;
    const QList<qint64> takes = recordsForProjectID(projectID);
    after.noteFiles << noteFileNamesForShotIDs(takes);
    deleteTakesStatements(takes, after);
    doQuery(QStringLiteral("DELETE FROM `projects` WHERE `pk` = '%1'").arg(idText(projectID)));
    after.vacuum = true;
}

// ---------------------------------------------------------------------------
// Takes

void History::deleteRecord()
{
    if (pk() > 0)
        deleteShotWithID(pk());
}

void History::deleteRecordWithID(qint64 pk)
{
    deleteRecordWithIDVacuum(pk, false);
}

void History::deleteRecordWithIDVacuum(qint64 pk, bool vacuumAfter)
{
    runDeleteBatch([&](DeleteAftermath& after) {
        deleteShotStatements(pk, after);
        after.vacuum = vacuumAfter;
    });
}

void History::deleteShotWithID(qint64 shotID)
{
    if (shotID > 0)
        runDeleteBatch([&](DeleteAftermath& after) { deleteShotStatements(shotID, after); });
}

void History::deleteForMultiCamShotID(qint64 masterShotID)
{
    if (masterShotID > 0)
        runDeleteBatch([&](DeleteAftermath& after) { deleteGroupStatements(masterShotID, after); });
}

void History::deleteSoundRollWithProjectID(const QString& soundRoll, qint64 projectID)
{
    if (projectID == 0 || soundRoll.isEmpty())
        return;
    // Multi-camera masters are not selected; their camera takes are.
    const QList<qint64> takes = boundIdList(*this, QStringLiteral("SELECT `pk` FROM %1 WHERE `project_id` = ? AND "
                                                                   "`sound_roll` = ? AND `cam` <> 'MultiCam'")
                                                        .arg(myTableNameAndAlias()),
                                            {projectID, soundRoll});
    if (!takes.isEmpty())
        runDeleteBatch([&](DeleteAftermath& after) { deleteTakesStatements(takes, after); });
}

void History::deleteShootDayWithProjectID(qint64 shootDay, qint64 projectID)
{
    if (projectID == 0)
        return;
    const QList<qint64> takes = idList(*this, QStringLiteral("SELECT `pk` FROM %1 WHERE `project_id` = '%2' AND "
                                                             "`shootDay` = '%3' AND `cam` <> 'MultiCam'")
                                                  .arg(myTableNameAndAlias(), idText(projectID), idText(shootDay)));
    if (!takes.isEmpty())
        runDeleteBatch([&](DeleteAftermath& after) { deleteTakesStatements(takes, after); });
}

bool History::deleteLogRows(const QVariantList& rows)
{
    return runDeleteBatch([&](DeleteAftermath& after) {
        QSet<qint64> touchedTakes;
        for (const QVariant& entry : rows) {
            const QVariantList row = entry.toList();
            const qint64 id = row.value(0).toLongLong();
            const QString table = row.value(1).toString();
            if (id <= 0)
                continue;
            if (table == QLatin1String("shots")) {
                deleteShotStatements(id, after);
            } else if (table == QLatin1String("shotnotes")) {
                // A note of a take deleted before it is gone already.
                const QVariant shotID = singleAnswer(
                    *this, QStringLiteral("SELECT `history_id` FROM `shotnotes` WHERE `pk` = '%1'").arg(idText(id)));
                if (!shotID.isValid())
                    continue;
                doQuery(QStringLiteral("DELETE FROM `shotnotes` WHERE `pk` = '%1'").arg(idText(id)));
                touchedTakes.insert(shotID.toLongLong());
            }
        }
        // The takes that lost notes count them again: the project counts read them.
        for (qint64 shotID : std::as_const(touchedTakes)) {
            doQuery(QStringLiteral("UPDATE `shots` SET `notesCount` = (SELECT COUNT(`pk`) FROM `shotnotes` WHERE "
                                   "`history_id` = '%1') WHERE `pk` = '%1'")
                        .arg(idText(shotID)));
        }
    });
}

// ---------------------------------------------------------------------------
// Projects and the whole log

void History::deleteForProjectNamed(const QString& name)
{
    deleteForProjectID(idForProjectNamed(name));
}

void History::deleteForProjectID(qint64 projectID)
{
    if (projectID > 0)
        runDeleteBatch([&](DeleteAftermath& after) { deleteProjectStatements(projectID, after); });
}

bool History::deleteForProjectsNamed(const QStringList& names)
{
    return runDeleteBatch([&](DeleteAftermath& after) {
        for (const QString& name : names)
            deleteProjectStatements(idForProjectNamed(name), after);
    });
}

QStringList History::logTableNames()
{
    return {QStringLiteral("shotnotes"), QStringLiteral("shots"), QStringLiteral("projects"),
            QStringLiteral("sound_channels"), QStringLiteral("script_cameras")};
}

void History::deleteAll()
{
    // Note files stay: a delete of everything is also the first step of a
    // restore and of replacing the log by an import.
    runDeleteBatch([&](DeleteAftermath& after) {
        for (const QString& name : logTableNames()) {
            if (hasExistingTableNamed(name))
                doQuery(QStringLiteral("DELETE FROM `%1`").arg(name));
        }
        after.resetInProgressTakes = true;
        after.vacuum = true;
    });
}

void History::finishDeleteAll()
{
    DeleteAftermath after;
    after.resetInProgressTakes = true;
    after.vacuum = true;
    finishDelete(after);
}

QString History::documentsPath()
{
    return HistoryUtils::documentsPath();
}

// ---------------------------------------------------------------------------
// Merges and duplicated projects

bool History::mergeProjectIDsIntoProjectID(const QList<qint64>& sourceIDs, qint64 targetID)
{
    if (targetID <= 0)
        return false;
    return runDeleteBatch([&](DeleteAftermath& after) {
        if (countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM `projects` WHERE `pk` = '%1'").arg(idText(targetID)))
            != 1) {
            abandonTransaction();
            return;
        }
        const QString targetUUID = escape_str(uuidForProjectID(targetID));
        for (qint64 sourceID : sourceIDs) {
            if (sourceID <= 0 || sourceID == targetID)
                continue;
            const QString source = idText(sourceID);
            moveShotsFromProjectIDToProjectID(sourceID, targetID);
            if (hasExistingTableNamed(QStringLiteral("script_cameras")))
                doQuery(QStringLiteral("UPDATE `script_cameras` SET `project_id` = '%1', `project_uuid` = '%2' "
                                       "WHERE `project_id` = '%3'")
                            .arg(idText(targetID), targetUUID, source));
            for (const QString& table : scriptTableNamesArray())
                doQuery(QStringLiteral("UPDATE `%1` SET `project_id` = '%2' WHERE `project_id` = '%3'")
                            .arg(table, idText(targetID), source));
            // A project that still has takes is never deleted here.
            if (countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM `shots` WHERE `project_id` = '%1'").arg(source))
                == 0) {
                doQuery(QStringLiteral("DELETE FROM `projects` WHERE `pk` = '%1'").arg(source));
                after.vacuum = true;
            }
        }
    });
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
        QList<qint64> others;
        for (qint64 id : std::as_const(ids)) {
            if (id == kept)
                continue;
            if (countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM `shots` WHERE `project_id` = '%1'").arg(id)) > 0)
                VELL_LOG(QStringLiteral("Reassigning data from project with ID = '%1 to ID = '%2'").arg(id).arg(kept));
            VELL_LOG(QStringLiteral("Deleting duplicate project with ID    = '%1'").arg(id));
            others << id;
        }
        mergeProjectIDsIntoProjectID(others, kept);
    }
}

// Importing shared productions from the shared data file: REPLACE takes the
// sender's version of a production whose identifier is local, MERGE folds
// the sender's rows into the local ones.
//
// The project data moves in one transaction on this object's connection,
// with the file attached once: every attach and detach of the copy steps
// does nothing while the attachment lock is on. A failed statement rolls
// the whole import back, so the main database is as it was and the file
// stays for another try. What goes through other records or the user
// defaults (the catalogue's upgrade, composed file names, settings values)
// and the removal of files follow after the commit.
//
// Only rows of the incoming productions are written: deletes and relinks
// are limited to their identifiers.

#include "Workspaces.h"

#include "Log.h"
#include "ShotNotes.h"
#include "VellDAO.h"
#include "WorkspacesSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

namespace {

const QString kAlias = QLatin1String(Workspaces::kAttachedAlias);
// Schema name of the local database in the column and table checks; the SQL texts spell it out
// themselves.
const QString kMain = QStringLiteral("main");

// Main thread only, like every caller of the merge.
bool s_mergeUsesSenderPages = false;

// The tables whose `project_id` is relinked from `project_uuid`, in order.
QStringList relinkTables()
{
    // The two additions stand outside scriptTables() because the import treats them apart: takes
    // and cameras are copied after the script tables.
    return QStringList{QStringLiteral("shots")} + WorkspacesSupport::scriptTables()
        + QStringList{QStringLiteral("script_cameras")};
}

// What makes a main row the same row as an incoming one: a key column, or
// a key expression evaluated on both sides.
struct MergeKey {
    // An entry fills either the column or the expression and leaves the other empty. Should both
    // be filled, the delete uses the column and ignores the expression.
    const char* table;
    const char* column;
    const char* expression;
};

// Column names carry no schema, so the same text can be evaluated on both sides: identifier P, day
// 3, root 12 and prefix A give "P-3-12-A". A NULL in any part makes the whole key NULL, and such a
// row matches nothing and stays. Most keys contain the shoot day, which is why the import aligns
// the day scales before these keys are compared.
const MergeKey kScriptMergeKeys[] = {
    {"scripts", "", "project_uuid || '-' || shootDay"},
    {"script_shootdays", "", "project_uuid || '-' || shootDay"},
    {"script_scenes", "", "project_uuid || '-' || shootDay || '-' || sceneRoot || '-' || prefix"},
    {"script_scenes_more", "",
     "project_uuid || '-' || shootDay || '-' || sceneRoot || '-' || relatedScene || '-' || relatedSetup"},
    {"script_scene_setups", "", "project_uuid || '-' || shootDay || '-' || prefix || '-' ||scene || '-' || setup"},
    {"script_notes", "", "project_uuid || '-' || shootDay || '-' || keyStr || '-' || keyValueStr"},
    {"script_actors", "", "project_uuid || '-' || actorName"},
    {"script_layers", "", "project_uuid || '-' || layerKey"},
    {"script_breakdown_cast", "", "project_uuid || '-' || actorName"},
    {"script_breakdown_scenes", "", "project_uuid || '-' || scene_uuid"},
    {"script_breakdown_elements", "scene_uuid", ""},
    {"script_breakdown_shootdays", "scene_uuid", ""},
};
// Kept apart from the script keys because these rows hang on takes: they are handled in a second
// pass, after the takes have been copied.
const MergeKey kTakeRowMergeKeys[] = {
    {"sound_channels", "shot_uuid", ""},
    {"script_cameras", "", "project_uuid || '-' || shot_uuid || '-' || shootDay || '-' || cam_letter"},
};

} // namespace

using WorkspacesSupport::literalList;
using WorkspacesSupport::scriptTables;

void Workspaces::cv_setMergeUsesSenderPages(bool senderPages)
{
    // The choice holds for one merge. The refresh of existing takes reads it and sets it back to
    // false, so it has to be made again before the next one.
    s_mergeUsesSenderPages = senderPages;
}

bool Workspaces::mergeUsesSenderPages()
{
    return s_mergeUsesSenderPages;
}

qint64 Workspaces::countRowsOfMainTable(const QString& table)
{
    // A missing table counts as empty, so the before-and-after differences in the import come out
    // as 0 and not as a failed query.
    if (!hasTableInSchema(table, kMain))
        return 0;
    return countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM `main`.%1").arg(quotedIdentifier(table)));
}

// ---------------------------------------------------------------------------
// The import

SharedProjectImportCounts Workspaces::importSharedProjectsWorkspaceCategories(const QStringList& projectNames,
                                                                              const QStringList& categories)
{
    const QString fileName = QLatin1String(kSharedDataFileName);
    const QString path = VellDAO::defaultPathForDatabase(fileName);
    // Without a file the counts come back untouched. A caller can tell that from an import that
    // ran but added nothing by `imported`, which is set only at the very end of a success.
    if (!QFileInfo(path).isFile())
        return {};
    // A single category name chooses the mode; without it the import replaces.
    const bool merge = categories.contains(QStringLiteral("projects_merge"));
    // Read through the slate-field and project records, before the
    // transaction holds the main database.
    const QString fieldCondition = textFieldValuesCondition();

    // Lives outside the transaction and is filled inside it: counts, pending settings and the
    // names of replaced note files are carried over to the steps after the commit.
    SharedProjectImport import;
    import.merge = merge;
    const bool committed = inOneTransactionWithFileNamed(fileName, [&] {
        // Only the part of the settings that can be rolled back happens here. What is still to be
        // done is returned and finished after the commit.
        if (!categories.isEmpty())
            import.pendingSettings = loadSettingsTablesFromDB(fileName, categories);
        importTextFieldValuesFromDBWhere(fileName, fieldCondition);
        importSharedProjectsInTransaction(projectNames, import);
    });
    // The return comes before any file is removed, so after a failure both the note files and the
    // shared data file are still there.
    if (!committed) {
        VELL_LOG(QStringLiteral("[SHARE-DIAG] import %1 failed: nothing changed, the shared data file is kept")
                     .arg(merge ? QStringLiteral("MERGE") : QStringLiteral("REPLACE")));
        return {};
    }

    // A removed file cannot be rolled back, so this waits for the commit. By then the sender's
    // notes are in the table as well, and the files they name are kept.
    removeNoteFilesNoNoteNames(import.replacedNoteFiles);
    if (!categories.isEmpty())
        finishLoadingSettingsFromDB(fileName, categories, import.pendingSettings);
    // The file goes last, since the settings step above still gets its name.
    WorkspacesSupport::removeDatabaseFile(path);
    VELL_LOG(QStringLiteral("[SHARE-DIAG] imported %1 project(s), %2 take(s), %3 note(s), %4 scene(s)")
                 .arg(import.counts.project_count)
                 .arg(import.counts.shot_count)
                 .arg(import.counts.notes_count)
                 .arg(import.counts.scene_count));
    import.counts.imported = true;
    return import.counts;
}

void Workspaces::importSharedProjectsInTransaction(const QStringList& projectNames, SharedProjectImport& import)
{
    const bool merge = import.merge;
    // May change the attached copy, so it runs before anything reads identifiers from it.
    cv_applyMatchResolutionsInAttachedSharedDB();
    if (merge)
        cv_alignIncomingShootDayScalesInAttachedSharedDBForProjectNames(projectNames);

    // Looked up once, after the resolutions. Every later step is limited to this list, so a
    // production that was not selected stays as it is.
    const QStringList uuids = cv_incomingProjectUUIDsForProjectNames(projectNames);
    // Serves the log only: all productions in the file, next to the selected ones.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `production` || ' [' || `project_uuid` || ']' FROM `%1`.`projects` "
                                            "ORDER BY `production`")
                                 .arg(kAlias),
                             ResultSingleColumnValues);
    QStringList fileProjects;
    for (const QVariant& value : myDao()->theResults())
        fileProjects << value.toString();
    VELL_LOG(QStringLiteral("[SHARE-DIAG] import %1: file projects %2; selected %3")
                 .arg(merge ? QStringLiteral("MERGE") : QStringLiteral("REPLACE"),
                      fileProjects.join(QStringLiteral(", ")), literalList(uuids)));
    // The file's duplicates go before its rows are compared or copied; afterwards they would
    // already be in the local tables.
    if (merge && !uuids.isEmpty())
        cv_dropDuplicateIncomingBreakdownScenesForProjectUUIDs(uuids);

    const QString list = literalList(uuids);
    const QString path = VellDAO::defaultPathForDatabase(QLatin1String(kSharedDataFileName));
    // Both branches make room for the sender's rows. A merge updates project rows in place and
    // deletes only script rows that have an incoming counterpart; a replace deletes the local
    // production with everything that hangs on it.
    if (merge) {
        cv_dropFoldedIncomingProjectsRowsForMerge();
        replaceMatchedProjectRowsInPlace(uuids);
        for (const MergeKey& key : kScriptMergeKeys)
            deleteMatchedRecordsFromDatabaseAtPathForTableUUIDfieldMatchFieldStrProjectUUIDs(
                path, QLatin1String(key.table), QLatin1String(key.column), QLatin1String(key.expression), uuids);
    } else {
        import.replacedNoteFiles = deleteLocalProjectsWithUUIDs(uuids);
    }

    // Taken after the deletes, so the count covers what was copied in, including rows that took
    // the place of local ones. With 40 scenes, 10 of them deleted as matches and 12 copied, it is
    // 42 - 30 = 12.
    const qint64 scenesBefore = countRowsOfMainTable(QStringLiteral("script_scenes"))
        + countRowsOfMainTable(QStringLiteral("script_breakdown_scenes"));
    const QString ofIncomingProjects = QStringLiteral("WHERE f.`project_uuid` IN (%1)").arg(list);
    // The number is the growth of the table, so a production updated in place by the merge adds
    // nothing to it.
    const qint64 projectsBefore = countRowsOfMainTable(QStringLiteral("projects"));
    importSharedDataRecordsForTableUUIDfieldWhere(QStringLiteral("projects"), QStringLiteral("project_uuid"),
                                                  ofIncomingProjects);
    import.counts.project_count = countRowsOfMainTable(QStringLiteral("projects")) - projectsBefore;
    for (const QString& table : scriptTables())
        importSharedDataRecordsForTableUUIDfieldWhere(table, QStringLiteral("project_uuid"), ofIncomingProjects);
    import.counts.scene_count = countRowsOfMainTable(QStringLiteral("script_scenes"))
        + countRowsOfMainTable(QStringLiteral("script_breakdown_scenes")) - scenesBefore;

    copyStopwatchLapsIntoEmptyTable();

    // Existing takes are refreshed before the new ones are copied. The other way round, every take
    // just copied would have a twin in the file and be counted and updated as one we already had.
    if (merge) {
        // Puts the script rows copied so far under the local project numbers. Takes and cameras
        // copied later are covered by the second relink at the end.
        cv_relinkImportedProjectIDsForUUIDs(uuids);
        cv_mergeRefreshExistingShotsForProjectUUIDs(uuids);
    }
    const qint64 takesBefore = countRowsOfMainTable(QStringLiteral("shots"));
    importSharedDataRecordsForTableUUIDfieldWhere(QStringLiteral("shots"), QStringLiteral("shot_uuid"),
                                                  ofIncomingProjects);
    import.counts.shot_count = countRowsOfMainTable(QStringLiteral("shots")) - takesBefore;
    const qint64 notesBefore = countRowsOfMainTable(QStringLiteral("shotnotes"));
    // Notes are reached through their take in the file, where `f` is the note and `s` the take.
    // The WHERE on `s` makes the LEFT JOIN act like an inner one: a note whose take is not in the
    // file is not copied.
    importSharedDataRecordsForTableUUIDfieldWhere(
        QStringLiteral("shotnotes"), QStringLiteral("note_uuid"),
        QStringLiteral("LEFT JOIN `%1`.`shots` AS s on f.shot_uuid=s.shot_uuid WHERE s.project_uuid IN (%2)")
            .arg(kAlias, list));
    import.counts.notes_count = countRowsOfMainTable(QStringLiteral("shotnotes")) - notesBefore;

    // Channels and cameras that both sides have are deleted right before the sender's are copied.
    // A replace needs no such step, having removed them with the production.
    if (merge) {
        for (const MergeKey& key : kTakeRowMergeKeys)
            deleteMatchedRecordsFromDatabaseAtPathForTableUUIDfieldMatchFieldStrProjectUUIDs(
                path, QLatin1String(key.table), QLatin1String(key.column), QLatin1String(key.expression), uuids);
    }
    const QString ofIncomingTakes =
        QStringLiteral("LEFT JOIN `%1`.`shots` s on f.shot_uuid=s.shot_uuid WHERE s.project_uuid IN (%2)").arg(kAlias, list);
    importSharedDataRecordsForTableUUIDfieldWhere(QStringLiteral("sound_channels"), QStringLiteral("shot_uuid"),
                                                  ofIncomingTakes);
    importSharedDataRecordsForTableUUIDfieldWhere(QStringLiteral("script_cameras"), QStringLiteral("shot_uuid"),
                                                  ofIncomingTakes);

    // The copied rows still carry the sender's row numbers, which mean something else in this
    // database. They are looked up anew from the identifiers, once all rows are in.
    cv_relinkImportedProjectIDsForUUIDs(uuids);
    cv_relinkImportedShotIDsForUUIDs(uuids);
}

void Workspaces::importSharedDataRecordsForTableUUIDfieldWhere(const QString& table, const QString& uuidField,
                                                               const QString& condition)
{
    // During the import the lock is on and the call goes straight on to the copy. The condition is
    // SQL that follows the table name and refers to the file's row as `f`.
    if (!attachDatabaseWithFilename(QLatin1String(kSharedDataFileName)) && !isAttachmentLocked())
        return;
    importDataRecordsForTableUUIDfieldWhere(table, uuidField, condition);
}

// ---------------------------------------------------------------------------
// REPLACE: the local version of an incoming production goes first

QStringList Workspaces::deleteLocalProjectsWithUUIDs(const QStringList& projectUUIDs)
{
    QStringList noteFiles;
    if (projectUUIDs.isEmpty())
        return noteFiles;
    const QString list = literalList(projectUUIDs);
    // The texts are nested: takes are found through the projects' row numbers, notes and channels
    // through the takes' row numbers. They are evaluated afresh by each statement, so every level
    // must still exist when the level below it is deleted.
    const QString projects = QStringLiteral("SELECT `pk` FROM `main`.`projects` WHERE `project_uuid` IN (%1)").arg(list);
    const QString takes = QStringLiteral("SELECT `pk` FROM `main`.`shots` WHERE `project_id` IN (%1)").arg(projects);
    // Read before the first delete, while the notes still exist. The comparison with an empty text
    // also leaves out NULL names.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `filename` FROM `main`.`shotnotes` WHERE `history_id` IN (%1) AND "
                                            "`filename` <> ''")
                                 .arg(takes),
                             ResultSingleColumnValues);
    for (const QVariant& fileName : myDao()->theResults())
        noteFiles << fileName.toString();
    // The projects go last: the statements before find their takes through them.
    doQuery(QStringLiteral("DELETE FROM `main`.`shotnotes` WHERE `history_id` IN (%1)").arg(takes));
    doQuery(QStringLiteral("DELETE FROM `main`.`sound_channels` WHERE `shot_id` IN (%1)").arg(takes));
    doQuery(QStringLiteral("DELETE FROM `main`.`shots` WHERE `project_id` IN (%1)").arg(projects));
    doQuery(QStringLiteral("DELETE FROM `main`.`projects` WHERE `project_uuid` IN (%1)").arg(list));
    // Rows keyed by the production's identifier come again from the file,
    // so the local ones of the same identifier go, and no others.
    for (const QString& table : scriptTables() + QStringList{QStringLiteral("script_cameras")}) {
        // These rows are found by their own identifier and not through the deleted projects. A
        // table that is missing or has no such column is passed over.
        if (hasColumnInSchema(table, QStringLiteral("project_uuid"), kMain))
            doQuery(QStringLiteral("DELETE FROM `main`.%1 WHERE `project_uuid` IN (%2)").arg(quotedIdentifier(table), list));
    }
    return noteFiles;
}

void Workspaces::removeNoteFilesNoNoteNames(const QStringList& fileNames)
{
    // A replaced production's notes often come back naming the same files:
    // only a file that no note names any more is removed.
    if (fileNames.isEmpty())
        return;
    // The question goes to all notes and not just those of the imported productions, so a file
    // that another production's note names is kept too.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT DISTINCT `filename` FROM `main`.`shotnotes` WHERE `filename` IN (%1)")
                                 .arg(literalList(fileNames)),
                             ResultSingleColumnValues);
    QSet<QString> named;
    for (const QVariant& value : myDao()->theResults())
        named.insert(value.toString());
    for (const QString& fileName : fileNames) {
        if (!named.contains(fileName))
            ShotNotes::deleteNoteFileNamed(fileName);
    }
}

// ---------------------------------------------------------------------------
// MERGE: rows both sides have

void Workspaces::replaceMatchedProjectRowsInPlace(const QStringList& projectUUIDs)
{
    // The sender's version of a project both sides have replaces the local
    // row's values and keeps its number, so the rows that point at it stay
    // right.
    if (projectUUIDs.isEmpty())
        return;
    QStringList columns;
    QStringList values;
    // Only columns that both databases have are copied; a value the file does not know keeps its
    // local content.
    for (const QString& column : commonColumnsForTable(QStringLiteral("projects"), kAlias, kMain)) {
        if (column.compare(QLatin1String("pk"), Qt::CaseInsensitive) == 0
            || column.compare(QLatin1String("project_uuid"), Qt::CaseInsensitive) == 0)
            continue;
        // The two lists run in parallel: the UPDATE pairs names and values by position, so a
        // column must be added to both or to neither.
        columns << quotedIdentifier(column);
        values << copiedColumnExpression(QStringLiteral("projects"), column);
    }
    if (columns.isEmpty())
        return;
    // The EXISTS test is essential: for a local row without an incoming one the inner SELECT would
    // yield nothing, and every listed column would be set to NULL. If the file has several rows
    // with the identifier, the one with the lowest `pk` is used.
    doQuery(QStringLiteral("UPDATE `main`.`projects` SET (%1) = (SELECT %2 FROM `%3`.`projects` f WHERE f.`project_uuid` "
                           "= `main`.`projects`.`project_uuid` ORDER BY f.`pk` LIMIT 1) WHERE `project_uuid` IN (%4) AND "
                           "EXISTS (SELECT 1 FROM `%3`.`projects` f WHERE f.`project_uuid` = `main`.`projects`.`project_uuid`)")
                .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), kAlias,
                     literalList(projectUUIDs)));
}

void Workspaces::deleteMatchedRecordsFromDatabaseAtPathForTableUUIDfieldMatchFieldStrProjectUUIDs(
    const QString& path, const QString& table, const QString& keyColumn, const QString& matchExpression,
    const QStringList& projectUUIDs)
{
    // Takes a path where the other methods take the file name, and can so be used outside the
    // import. There it attaches and detaches by itself; under the lock both do nothing.
    if (!attachDatabaseAtPath(path) && !isAttachmentLocked())
        return;
    // A table only one side has can hold no matches. The attachment made above is given back here
    // too, as on every way out after it.
    if (projectUUIDs.isEmpty() || !hasTableInBothSchemas(table)) {
        detachExternalDatabaseAlias(kAlias);
        return;
    }
    const QString list = literalList(projectUUIDs);
    const QString file = QStringLiteral("`%1`.%2").arg(kAlias, quotedIdentifier(table));
    const QString destination = QStringLiteral("`main`.%1").arg(quotedIdentifier(table));
    const qint64 before = countRowsOfMainTable(table);
    // Limits the file's side to the incoming productions. A table without the identifier, as far
    // as the file is concerned, is reached through its takes by `shot_uuid`.
    const QString scope = hasColumnInSchema(table, QStringLiteral("project_uuid"), kAlias)
        ? QStringLiteral("`project_uuid` IN (%1)").arg(list)
        : QStringLiteral("`shot_uuid` IN (SELECT `shot_uuid` FROM `%1`.`shots` WHERE `project_uuid` IN (%2))").arg(kAlias, list);

    // A key column need not be unique, so it replaces whole groups. If a scene has 5 local
    // elements and 3 incoming ones, all 5 are deleted and the 3 are copied; a scene without
    // incoming elements keeps its own.
    if (!keyColumn.isEmpty()) {
        const QString key = quotedIdentifier(keyColumn);
        // Narrows the local side as well where the column exists. Without it, the key values
        // chosen from the file are the only limit.
        const QString ofIncomingProjects = hasColumnInSchema(table, QStringLiteral("project_uuid"), kMain)
            ? QStringLiteral(" AND `project_uuid` IN (%1)").arg(list)
            : QString();
        doQuery(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT %2 FROM %3 WHERE %2 IS NOT NULL AND %4)%5")
                    .arg(destination, key, file, scope, ofIncomingProjects));
    } else if (!matchExpression.isEmpty()) {
        // The expression holds the production's identifier, so only rows of
        // the incoming productions can match.
        doQuery(QStringLiteral("DELETE FROM %1 WHERE (%2) IN (SELECT %2 AS `match_key` FROM %3 WHERE `project_id` IS "
                               "NOT NULL AND %4)")
                    .arg(destination, matchExpression, file, scope));
    }
    // The difference is for the log alone; nothing depends on it.
    const qint64 removed = before - countRowsOfMainTable(table);
    if (removed > 0)
        VELL_LOG(QStringLiteral("[SHARE-DIAG] merge replaced %1 '%2' row(s)").arg(removed).arg(table));
    detachExternalDatabaseAlias(kAlias);
}

qint64 Workspaces::cv_countMainShotsWhere(const QString& condition)
{
    // The condition goes into the query as it is, so values in it must be escaped beforehand. If
    // it refers to the file, the file has to be attached at the time of the call.
    return countForQuery(QStringLiteral("SELECT COUNT(*) FROM `main`.`shots` WHERE %1").arg(condition));
}

void Workspaces::cv_mergeRefreshExistingShotsForProjectUUIDs(const QStringList& projectUUIDs)
{
    // Read and cleared before the first return, so a merge that finds no shared take cannot pass
    // the choice on to the next merge.
    const bool senderPages = s_mergeUsesSenderPages;
    s_mergeUsesSenderPages = false;
    if (!attachDatabaseWithFilename(QLatin1String(kSharedDataFileName)) && !isAttachmentLocked())
        return;
    // The clause starts at FROM, names the file's take `f` and ties it to the current row of
    // `main`.`shots`. It is used below after "SELECT 1" and "SELECT f.x", and further conditions
    // are added with AND.
    const QString twin = WorkspacesSupport::sharedTwinTakeClause(projectUUIDs);
    const QString hasTwin = QStringLiteral("EXISTS (SELECT 1 %1)").arg(twin);
    // Takes present on both sides. With none, the method ends before a transaction is begun.
    const qint64 shared = projectUUIDs.isEmpty() || !hasTableInBothSchemas(QStringLiteral("shots"))
        ? 0
        : cv_countMainShotsWhere(hasTwin);
    if (shared == 0) {
        detachExternalDatabaseAlias(kAlias);
        return;
    }
    QElapsedTimer started;
    started.start();
    beginTransaction();
    QStringList columns;
    for (const QString& column : commonColumnsForTable(QStringLiteral("shots"), kAlias, kMain)) {
        // Left out are row numbers and links, which are valid only in the database they come from,
        // and the identifiers, by which the two takes were paired.
        if (!QStringList{QStringLiteral("pk"), QStringLiteral("project_id"), QStringLiteral("cdl_id"),
                         QStringLiteral("mastershot_id"), QStringLiteral("shot_uuid"), QStringLiteral("project_uuid")}
                 .contains(column, Qt::CaseInsensitive))
            columns << column;
    }

    // A circle is only ever added, a rating only ever raised.
    const QString circled = QStringLiteral("IFNULL(`circledTake`,0) = 0 AND EXISTS (SELECT 1 %1 AND f.`circledTake` = 1)").arg(twin);
    qint64 circledCount = 0;
    if (columns.contains(QStringLiteral("circledTake"))) {
        // Counted before the update: afterwards the take is circled, the condition no longer holds
        // and the count would be 0. The ratings, pages and empty fields below are counted first
        // for the same reason.
        circledCount = cv_countMainShotsWhere(circled);
        doQuery(QStringLiteral("UPDATE `main`.`shots` SET `circledTake` = 1 WHERE %1").arg(circled));
    }
    qint64 ratings = 0;
    for (const char* rating : {"pictureRating", "soundRating"}) {
        const QString column = QLatin1String(rating);
        if (!columns.contains(column))
            continue;
        // A missing rating counts as 0 on both sides. A local 3 against the sender's 5 becomes 5,
        // while a local 4 against a 2 stays 4.
        const QString raised = QStringLiteral("EXISTS (SELECT 1 %1 AND IFNULL(f.`%2`,0) > IFNULL(`main`.`shots`.`%2`,0))")
                                   .arg(twin, column);
        // Adds up ratings, not takes: a take raised in both picture and sound counts twice.
        ratings += cv_countMainShotsWhere(raised);
        doQuery(QStringLiteral("UPDATE `main`.`shots` SET `%1` = (SELECT f.`%1` %2) WHERE %3").arg(column, twin, raised));
    }
    // These three have rules of their own and must not be touched again by the filling of empty
    // fields.
    for (const char* done : {"circledTake", "pictureRating", "soundRating"})
        columns.removeAll(QLatin1String(done));

    qint64 pages = 0;
    // The page columns stay in the list whatever the choice. Without sender pages a differing page
    // is kept, but an empty one can still be filled by the last step.
    if (senderPages && columns.contains(QStringLiteral("scriptPageStr"))) {
        const QString differs = WorkspacesSupport::pageDiffersFromTwinCondition(twin);
        pages = cv_countMainShotsWhere(differs);
        if (pages > 0) {
            // The page fields change in a single UPDATE. One statement for each would go wrong:
            // once `scriptPageStr` is equal, the take no longer differs and its other page fields
            // would not be updated.
            QStringList assignments;
            for (const char* page : {"scriptPageStr", "scriptPageNumber", "scriptPageID"}) {
                if (columns.contains(QLatin1String(page)))
                    assignments << QStringLiteral("`%1` = (SELECT f.`%1` %2)").arg(QLatin1String(page), twin);
            }
            doQuery(QStringLiteral("UPDATE `main`.`shots` SET %1 WHERE %2").arg(assignments.join(QStringLiteral(", ")), differs));
        }
    }

    // Only empty local values are filled, and only from the sender's texts.
    qint64 filled = 0;
    // Sorted so that the updates run in the same order each time, whatever order the schema lists
    // its columns in.
    columns.sort();
    for (const QString& column : std::as_const(columns)) {
        // NULL and an empty text count as empty, a stored 0 does not. On the sender's side typeof
        // lets only real texts through, so numbers and binary data are never copied here.
        const QString empty = QStringLiteral("IFNULL(`main`.`shots`.%1,'') = '' AND EXISTS (SELECT 1 %2 AND "
                                             "typeof(f.%1) = 'text' AND f.%1 <> '')")
                                  .arg(quotedIdentifier(column), twin);
        // Most of the cost is one count for each column; the UPDATE is issued only where there is
        // something to fill. The total is of fields, so one take can add several.
        const qint64 emptyCount = cv_countMainShotsWhere(empty);
        if (emptyCount == 0)
            continue;
        filled += emptyCount;
        doQuery(QStringLiteral("UPDATE `main`.`shots` SET %1 = (SELECT f.%1 %2) WHERE %3")
                    .arg(quotedIdentifier(column), twin, empty));
    }
    endTransaction();
    VELL_LOG(QStringLiteral("[SHARE-DIAG] merge refreshed takes we already had: %1 shared, %2 circled, %3 rating(s) "
                            "raised, %4 page(s) taken from the sender, %5 empty field(s) filled (%6 s)")
                 .arg(shared)
                 .arg(circledCount)
                 .arg(ratings)
                 .arg(pages)
                 .arg(filled)
                 .arg(QString::number(static_cast<double>(started.elapsed()) / 1000.0, 'f', 1)));
    detachExternalDatabaseAlias(kAlias);
}

// ---------------------------------------------------------------------------
// Stopwatch laps and relinks

void Workspaces::copyStopwatchLapsIntoEmptyTable()
{
    // Laps the main database has already are never mixed with the sender's.
    const QString table = QStringLiteral("script_laps");
    // Laps are taken all or none. A second import finds the table filled and leaves it alone.
    if (!hasTableInBothSchemas(table) || countRowsOfMainTable(table) > 0)
        return;
    QStringList columns;
    QStringList values;
    // All shared columns are copied, `pk` included if both sides have it: in an empty table the
    // sender's numbers cannot collide.
    for (const QString& column : commonColumnsForTable(table, kAlias, kMain)) {
        columns << quotedIdentifier(column);
        values << QStringLiteral("f.%1").arg(quotedIdentifier(column));
    }
    // There is no filter by production, the file's laps come in whole.
    doQuery(QStringLiteral("INSERT INTO `main`.`script_laps` (%1) SELECT %2 FROM `%3`.`script_laps` f")
                .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), kAlias));
    VELL_LOG(QStringLiteral("[SHARE-DIAG] stopwatch laps taken from the sender (%1)").arg(countRowsOfMainTable(table)));
}

void Workspaces::cv_relinkImportedProjectIDsForUUIDs(const QStringList& projectUUIDs)
{
    // Without incoming projects there is nothing to relink: an empty filter
    // would relink whole tables.
    if (projectUUIDs.isEmpty())
        return;
    // The filter is state of this object and is in force for the calls in the loop. It is emptied
    // afterwards, so a later relink elsewhere is not limited to these productions.
    setRelinkProjectUUIDs(projectUUIDs);
    for (const QString& table : relinkTables()) {
        // The number is derived from the identifier, so a table needs both columns; others are
        // passed over.
        if (hasColumnInSchema(table, QStringLiteral("project_id"), kMain)
            && hasColumnInSchema(table, QStringLiteral("project_uuid"), kMain))
            updateProjectIDinTableNamed(table);
    }
    setRelinkProjectUUIDs({});
}

void Workspaces::cv_relinkImportedShotIDsForUUIDs(const QStringList& projectUUIDs)
{
    if (projectUUIDs.isEmpty())
        return;
    const QString list = literalList(projectUUIDs);
    // Finds the master take by its identifier and stores its local number: a master that was 7 at
    // the sender's and became 120 here gives 120. If the master is not in this database the link
    // becomes NULL, which is better than a number that points at another take. Takes without a
    // master are not touched.
    doQuery(QStringLiteral("UPDATE `main`.`shots` SET `mastershot_id` = (SELECT `pk` FROM `main`.`shots` s WHERE "
                           "s.shot_uuid = `shots`.`mastershot_uuid`) WHERE `project_uuid` IN (%1) AND `mastershot_uuid` "
                           "<> '' AND `mastershot_uuid` IS NOT NULL")
                .arg(list));
    // Asks the local takes and not the file, so the takes must have been copied before. It also
    // ensures that the lookup below finds a take for each row it changes, so no link is set to
    // NULL.
    const QString ofIncomingTakes =
        QStringLiteral("`shot_uuid` IN (SELECT `shot_uuid` FROM `main`.`shots` WHERE `project_uuid` IN (%1))").arg(list);
    // The same link has two names, `history_id` for notes and `shot_id` for channels and cameras,
    // so each table comes with its column.
    for (const auto& [table, column] : {std::pair{"shotnotes", "history_id"}, std::pair{"sound_channels", "shot_id"},
                                        std::pair{"script_cameras", "shot_id"}}) {
        // A table that is missing or has no take identifier gives no way to find the local number,
        // and its links stay as they are.
        if (!hasColumnInSchema(QLatin1String(table), QStringLiteral("shot_uuid"), kMain))
            continue;
        doQuery(QStringLiteral("UPDATE `main`.`%1` SET `%2` = (SELECT `pk` FROM `main`.`shots` s WHERE s.shot_uuid = "
                               "`%1`.shot_uuid) WHERE %3")
                    .arg(QLatin1String(table), QLatin1String(column), ofIncomingTakes));
    }
}

#pragma once

// The workspace registry's table class and the gateway for every operation
// that reads a second database file next to the main database.
//
// The registry is the table `workspaces` of the main database: one row per
// workspace file of the data folder (a named set of settings tables, named
// "ws-cv-" + UUID + ".sql") and one row for the default set that the
// application carries as its resource "userdata.sql". A workspace file's
// name is only ever made from a registry uuid of that form; a uuid of any
// other form names no file, so data from a file or the cloud service can
// never point an operation at another path.
//
// The same object copies projects, takes and notes from a companion log
// (WorkspacesImport.cpp), moves settings tables between the main database
// and a workspace file (WorkspacesSettings*.cpp), and makes the shared data
// file (WorkspacesSharedData.cpp).
//
// A second file is attached to this object's own connection under the one
// alias "AttachedDB", right before the statements that need it and detached
// right after, so between two operations nothing is attached.
//
// A companion log is outside input. The operations that take its path never
// attach it as it is: they work on a private copy in the data folder
// (CompanionDatabaseCopy), which is removed afterwards, so the user's file
// is never changed, not even by a checkpoint of its write-ahead log. Paths
// are bound as statement parameters and the connection runs with SQLite's
// defensive settings while something is attached.
//
// Copies between two databases name their columns: those both tables have,
// each quoted. They never write to the database they read from, and a copy
// that replaces rows is one transaction.
//
// The import adds only rows whose identifier (project_uuid, shot_uuid,
// note_uuid) the main database does not hold yet, and of rows that share an
// identifier inside the file only the first by key; every link between the
// tables is rebuilt from the identifiers afterwards. It is all or nothing:
// the private copy is checked first (PRAGMA quick_check and the tables and
// identifier columns the import needs), and every copy and relink runs in
// one transaction on the main database that any failing statement rolls
// back. A refused import answers why in words the user can act on.

#include "SharedProjectRecords.h"
#include "VellActiveRecord.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QueryAlongside;

// What one import added: the growth of the main database's `projects`,
// `shots` and `shotnotes` tables over their copy steps. A refused import
// added nothing and says why in `failure`, a localized sentence naming the
// file and the cause, ready for one alert.
struct ProjectImportCounts {
    qint64 project_count = 0;
    qint64 shot_count = 0;
    qint64 notes_count = 0;
    QString failure;

    bool failed() const { return !failure.isEmpty(); }
    bool addedNothing() const { return project_count == 0 && shot_count == 0 && notes_count == 0; }
};

// One production of a companion log as the project chooser offers it.
struct ProjectImportChoice {
    QString name;   // exactly as stored in the file; the import selects by it
    QString detail; // frame rates and counts; empty when the file cannot say
    // Productions with takes are chosen in advance; one without is not.
    bool chosenInAdvance = false;

    // The chooser's option text: name and detail separated by a tab.
    QString optionText() const;
};

class Workspaces : public VellActiveRecord
{
public:
    static constexpr const char* kAttachedAlias = "AttachedDB";
    static constexpr const char* kSharedDataFileName = "sharedData.sql";
    static constexpr const char* kTemplateDatabaseName = "ws.sql";
    static constexpr const char* kDefaultWorkspaceUUID = "userdata";
    static constexpr const char* kUUIDPrefix = "ws-cv-";
    static constexpr const char* kSourceBundle = "bundle";
    static constexpr const char* kSourceLocal = "local";
    static constexpr const char* kSourceCloud = "cvcloud";
    // No production is named at such length; the chooser and the main
    // window lay out every name whole, so a longer one (a damaged or hostile
    // log) is left out of the productions offered.
    static constexpr int kMaxProductionNameLength = 1000;

    // Whether a replacing copy first deletes the destination's rows of its
    // condition.
    enum class DeleteDest { No, Yes };

    Workspaces();
    ~Workspaces() override;

    void wakeFromInit() override;
    void loadFieldMembers() override;
    void nuInstance() override;
    void save() override;
    // The statement save() runs for the current row on the registry.
    QString sqlForSave();

    // ---- Workspace file names ------------------------------------------------
    // "ws-cv-" followed by a UUID; nothing else names a workspace file.
    static bool isWorkspaceUUID(const QString& uuid);
    // The uuid followed by ".sql"; empty for a uuid that is no workspace uuid.
    static QString workspaceFileNameForUUID(const QString& uuid);
    // The uuid of a workspace file name ("ws-cv-<UUID>.sql"); empty otherwise.
    static QString workspaceUUIDForFileName(const QString& fileName);

    // ---- Attachment ---------------------------------------------------------
    // Attaches the file at the path as it is (callers pass files of their
    // own: a companion copy, a workspace file). Answers whether it is
    // attached; with the attachment lock on, does nothing and answers false.
    bool attachDatabaseAtPath(const QString& path);
    // Attaches a data-folder file by name: a registered workspace file (or
    // its uuid), the bundle's default workspace, or the shared data file.
    // Only a plain file name is accepted.
    bool attachDatabaseWithFilename(const QString& fileName);
    // Detaches the alias; only "AttachedDB" is ever attached.
    void detachExternalDatabaseAlias(const QString& alias);

    // While locked, attaching and detaching do nothing, so one attachment
    // and one transaction can span several copy steps. Process-wide.
    static void setAttachmentLocked(bool locked);
    static bool isAttachmentLocked();

    // Limits the relink of `project_id` to rows of these projects; empty
    // relinks whole tables. Process-wide.
    static void setRelinkProjectUUIDs(const QStringList& projectUUIDs);
    static QStringList relinkProjectUUIDs();

    // ---- Registry -----------------------------------------------------------
    // Drops rows whose file is gone, registers workspace files that have no
    // row, and adds the default row when it is missing.
    void validateWorkspaces();
    // Registers a workspace file of the data folder from its own `workspace`
    // row; refuses any name that is not a workspace file name.
    void addRecordForFilename(const QString& fileName);
    // Ordered by source, name and creation time.
    QList<qint64> workspaceIDsArray();
    // The files of every row that is not the bundle's, by uuid.
    QStringList pathsForWorkspaceFiles();
    qint64 countEditableWorkspaces();
    bool canEditWorkspaceID(qint64 workspaceID);
    bool isBundleWorkspaceWithID(qint64 workspaceID);
    // Loads the row; the default row answers the localized default name.
    QString nameForWorkspaceID(qint64 workspaceID);
    QString filenameForWorkspaceID(qint64 workspaceID);
    QString cvcShareCodeForLocallyOwnedWorkspaceWithID(qint64 workspaceID);
    qint64 idForWorkspaceUUID(const QString& uuidOrFileName);
    qint64 idForWorkspaceWithShareCode(const QString& shareCode);
    // Removes the row and its workspace file.
    void deleteRecordWithID(qint64 workspaceID) override;
    // Removes the row and leaves any file.
    void deleteRecordWithUUID(const QString& uuid);
    // The current row's workspace file; empty when its uuid names none.
    QString filepath();
    void saveCVCshareCodeCreatorNameForWorkspaceNamed(const QString& shareCode, const QString& creatorName,
                                                      const QString& fileName);
    // Gives the file's `workspace` table the columns later versions added.
    void upgradeDatabaseStructureForFilenamed(const QString& fileNameOrUUID);
    // Makes the main database's tables (with their indexes) in the file,
    // skipping tables the main database lacks and tables the file has.
    void addTablesFromArrayToAttachedDatabaseNamed(const QStringList& tables, const QString& fileName);
    QString statementToCreateTableNamedDatabaseName(const QString& table, const QString& alias);
    QStringList statementsToCreateIndexesForTableNamedDatabaseName(const QString& table, const QString& alias);

    // ---- Settings copies and merges (WorkspacesSettings*.cpp) -----------------
    // Copies one table between the main database and a workspace file (the
    // direction follows which of the two names is the main database). Only
    // columns both tables have are copied; rows keep their `pk` unless the
    // destination holds that `pk` already. With DeleteDest::Yes and the main
    // database as destination, the rows of the condition go first, in the
    // same transaction. Answers whether the rows were copied.
    bool importRecordsForTableFromDBToDBWhereDeleteDest(const QString& table, const QString& fromFileName,
                                                        const QString& toFileName, const QString& condition,
                                                        DeleteDest deleteDest);
    void importLabelsFromDB(const QString& fileName);
    void importTextFieldDataFromDB(const QString& fileName);
    void importInputStylesFromDB(const QString& fileName);
    void mergeThemesFromDB(const QString& fileName);
    void mergeLensesFromDB(const QString& fileName);
    void mergeSnippetsFromDB(const QString& fileName);
    void mergeExistingSnippetGroups();
    void mergeNewSnippetGroups();
    qint64 pkForSnippetGroupNamedFromTableNamed(const QString& groupName, const QString& table);
    void mergeFilenameInputStylesFromDB(const QString& fileName);
    void mergeDataFromDBTableNameKeyFieldName(const QString& fileName, const QString& table, const QString& keyColumn);
    // " `a`, `b`": the main table's columns (without `pk` unless asked).
    enum class WithPk { No, Yes };
    QString backtickedFieldNamesStrWithPkForTableNamed(WithPk withPk, const QString& table);
    // "WHERE w.`key` [NOT] IN (...)" over the main table's key values.
    enum class Exclude { No, Yes };
    QString whereStrToExcludeDataFromKeyFieldFromMergeTableTableNamed(Exclude exclude, const QString& keyColumn,
                                                                      const QString& table);
    // Loads the chosen categories (WorkspaceCategory words) of the file.
    void loadWithUUIDCategoriesOnComplete(const QString& fileName, const QStringList& categories,
                                          const std::function<void()>& onComplete);
    // A new registered workspace file holding the current settings.
    bool createWithNameSourceCreatorName(const QString& name, const QString& source, const QString& creatorName);

    // ---- Shared data file (WorkspacesSharedData.cpp) --------------------------
    // Makes "sharedData.sql" with the settings tables and the chosen
    // productions with all their rows.
    bool createSharedDataForProjectTitlesCreatorName(const QStringList& projectTitles, const QString& creatorName);

    // ---- Shared-project import and merge (WorkspacesMerge*.cpp) ---------------
    // Imports the chosen productions of "sharedData.sql" with everything that
    // belongs to them, replacing local projects of the same identifier, or,
    // with the category word "projects_merge", folding them into the local
    // data. The project data moves in one transaction on the main database:
    // a failure leaves it as it was (and keeps the file for another try).
    // The file is deleted after a successful import.
    SharedProjectImportCounts importSharedProjectsWorkspaceCategories(const QStringList& projectNames,
                                                                      const QStringList& categories);
    void importSharedDataRecordsForTableUUIDfieldWhere(const QString& table, const QString& uuidField,
                                                       const QString& condition);
    // Deletes the main rows the file brings again: by the key column, or by
    // the key expression evaluated on both sides; only rows of the incoming
    // projects.
    void deleteMatchedRecordsFromDatabaseAtPathForTableUUIDfieldMatchFieldStrProjectUUIDs(
        const QString& path, const QString& table, const QString& keyColumn, const QString& matchExpression,
        const QStringList& projectUUIDs);
    void cv_mergeRefreshExistingShotsForProjectUUIDs(const QStringList& projectUUIDs);
    qint64 cv_countMainShotsWhere(const QString& condition);
    void cv_relinkImportedProjectIDsForUUIDs(const QStringList& projectUUIDs);
    void cv_relinkImportedShotIDsForUUIDs(const QStringList& projectUUIDs);
    // The sender's script pages win where both sides page a take differently;
    // holds for the next refresh of existing takes only. Process-wide.
    static void cv_setMergeUsesSenderPages(bool senderPages);
    static bool mergeUsesSenderPages();

    // ---- Shared data file preparation (WorkspacesMergePreparation.cpp) --------
    // These rewrite the attached shared data file only (it is thrown away
    // after the import); aligning scales may switch a local project to a
    // decimal scale.
    void cv_applyMatchResolutionsInAttachedSharedDB();
    void cv_dropFoldedIncomingProjectsRowsForMerge();
    void cv_alignIncomingShootDayScalesInAttachedSharedDBForProjectNames(const QStringList& projectNames);
    void cv_ensureAttachedSharedProjectsHasShootDayScaleColumn();
    QStringList cv_incomingProjectUUIDsForProjectNames(const QStringList& projectNames);
    qint64 cv_incomingShootDayScaleForProjectUUID(const QString& projectUUID);
    bool cv_incomingDaysAreWholeForProjectUUIDScale(const QString& projectUUID, qint64 scale);
    // A factor of 1 or more multiplies the days, a negative one divides them.
    void cv_rescaleIncomingDaysForProjectUUIDFactor(const QString& projectUUID, qint64 factor);
    static const QStringList& cv_sharedDayTablesByProjectUUID();
    void cv_dropDuplicateIncomingBreakdownScenesForProjectUUIDs(const QStringList& projectUUIDs);

    // ---- Match candidates and merge pre-checks (WorkspacesMatching.cpp) -------
    QList<IncomingSharedProject> incomingSharedProjectsMetadata();
    // Best first.
    QList<SharedProjectMatchCandidate> matchCandidatesForIncomingProject(const IncomingSharedProject& incoming);
    static int cv_matchScoreForProductionEpisodePdfVsProductionEpisodePdf(const QString& production,
                                                                          const QString& episode, const QString& pdf,
                                                                          const QString& otherProduction,
                                                                          const QString& otherEpisode,
                                                                          const QString& otherPdf);
    static QString cv_episodeTokenForProductionEpisode(const QString& production, const QString& episode);
    static QStringList cv_coreTokensForProductionEpisodeToken(const QString& production, const QString& episodeToken);
    static QString cv_replaceRegexInWith(const QString& pattern, const QString& text, const QString& replacement);
    QStringList cv_localProjectNamesNeedingDecimalSwitchForSharedProjects(const QStringList& projectNames);
    SharedPagesPreCheck cv_takesWithDifferentPagesForSharedProjects(const QStringList& projectNames);

    // ---- Current registry row --------------------------------------------------
    double createDate() const { return m_createDate; }
    void setCreateDate(double value) { m_createDate = value; }
    QString uuid() const { return m_uuid; }
    void setUuid(const QString& value) { m_uuid = value; }
    QString name() const { return m_name; }
    void setName(const QString& value) { m_name = value; }
    QString source() const { return m_source; }
    void setSource(const QString& value) { m_source = value; }
    QString cvcShareCode() const { return m_cvcShareCode; }
    void setCvcShareCode(const QString& value) { m_cvcShareCode = value; }
    QString creatorName() const { return m_creatorName; }
    void setCreatorName(const QString& value) { m_creatorName = value; }
    // Incoming production name to the local project_uuid it folds into, or
    // "new"; set only for a shared-project merge, never stored.
    QMap<QString, QString> matchResolutionMap() const { return m_matchResolutionMap; }
    void setMatchResolutionMap(const QMap<QString, QString>& value) { m_matchResolutionMap = value; }

    // ---- Companion logs ------------------------------------------------------
    // The distinct non-empty production names of the file, in text order.
    QStringList projectNamesForDatabaseAtPath(const QString& path);
    // The chooser's detail text of one production of the file.
    QString stringWithCountsForShotsAndNotesInProjectNamedForDatabaseAtPath(const QString& projectName,
                                                                          const QString& path);
    // Every production of the file with its detail text, read from one copy.
    QList<ProjectImportChoice> projectImportChoicesForDatabaseAtPath(const QString& path);
    // "25", "29DF" ... of a frame-rate value: the rate text followed by the
    // drop-frame flag as one digit ("29.971"); empty for an empty value.
    static QString fpsStringForRateWithDropSuffix(const QString& rateWithDropDigit);

    // Copies the chosen productions (all named ones for an empty list) with
    // their takes and notes into the main database and relinks them, all or
    // nothing. A missing, unreadable, damaged or incomplete file, a failing
    // statement, or a file whose chosen takes none arrive from, leaves the
    // main database as it was and answers zero counts with the failure set.
    // With replaceLogData every take, note and project of the main database
    // (History::logTableNames) goes in the same transaction, so a refused
    // import keeps them too.
    ProjectImportCounts importProjectsFromDatabaseAtPath(const QStringList& projectNames, const QString& path,
                                                         bool replaceLogData = false);
    // Copies the new rows of one table from the file; the condition starts
    // with "WHERE" or a join and may use the source alias f.
    void importRecordsFromDatabaseAtPathForTableUUIDfieldWhere(const QString& path, const QString& table,
                                                               const QString& uuidField, const QString& condition);
    // The same with the file already attached; ends with the detach.
    void importDataRecordsForTableUUIDfieldWhere(const QString& table, const QString& uuidField,
                                                 const QString& condition);
    // Points `project_id` of the table's rows at the project with their
    // `project_uuid`.
    void updateProjectIDinTableNamed(const QString& table);

    // ---- Helpers of the copies between two databases --------------------------
    // `name` with any backquote doubled.
    static QString quotedIdentifier(const QString& name);
    // The columns of the table in the destination schema that the source
    // schema's table also has, in the destination's order ("main" or
    // "AttachedDB" for either).
    QStringList commonColumnsForTable(const QString& table, const QString& sourceSchema, const QString& destSchema);

    // The settings tables a workspace file carries, in the order they are
    // copied out.
    static const QStringList& settingsTableNames();

    // With the file attached once, runs the steps in one transaction on this
    // connection; every attach and detach in between does nothing. Answers
    // whether the steps committed (false when the file cannot be attached).
    bool inOneTransactionWithAttachedFile(const std::function<bool()>& attach, const std::function<void()>& steps);
    bool inOneTransactionWithFileNamed(const QString& fileName, const std::function<void()>& steps);

private:
    // What a load of categories leaves to other records and the user
    // defaults once the tables of this connection are loaded.
    struct PendingSettingsWork {
        bool catalogueReplaced = false;
        QVariantList composedFields; // rows [field name, style]
    };
    // One shared-project import: its mode, what it counted, and what is
    // left for after its transaction.
    struct SharedProjectImport {
        bool merge = false;
        SharedProjectImportCounts counts;
        PendingSettingsWork pendingSettings;
        QStringList replacedNoteFiles;
    };
    void importSharedProjectsInTransaction(const QStringList& projectNames, SharedProjectImport& import);
    // REPLACE: removes the local projects of those identifiers with their
    // takes, notes and sound channels, and the rows keyed by the
    // identifiers; answers the note files the removed notes named.
    QStringList deleteLocalProjectsWithUUIDs(const QStringList& projectUUIDs);
    void removeNoteFilesNoNoteNames(const QStringList& fileNames);
    void replaceMatchedProjectRowsInPlace(const QStringList& projectUUIDs);
    void copyStopwatchLapsIntoEmptyTable();
    // 0 for a table the main database lacks.
    qint64 countRowsOfMainTable(const QString& table);
    // The condition on the file's slate fields that decides which values a
    // load takes; read through the slate-field and project records.
    QString textFieldValuesCondition();
    void importTextFieldValuesFromDBWhere(const QString& fileName, const QString& condition);
    // A source column as a copy selects it (alias f): project names with
    // plain spaces in place of no-break ones.
    static QString copiedColumnExpression(const QString& table, const QString& column);
    PendingSettingsWork loadSettingsTablesFromDB(const QString& fileName, const QStringList& categories);
    void finishLoadingSettingsFromDB(const QString& fileName, const QStringList& categories,
                                     const PendingSettingsWork& pending);
    // The plain and list input styles of the file's fields, copied; answers
    // the composed file-name fields with their styles.
    QVariantList importInputStyleRowsFromDB(const QString& fileName);

    // One statement per row, all in one transaction; a row's values reach
    // the statement escaped, by column index.
    using RowText = std::function<QString(int)>;
    void updateRowsInOneTransaction(const QVariantList& rows, const std::function<QString(const RowText&)>& statementForRow);
    void copySettingsTablesOutTo(const QString& fileName);
    // Gives the composed file-name fields (rows [field name, style]) the
    // file's style, or composes their value again under the same style.
    void applyComposedFilenameStyles(const QVariantList& fieldsWithStyles);
    // The registry row as statement values, and its INSERT into a table.
    QString sqlForInsertIntoTable(const QString& qualifiedTable);
    void writeRegistryRowIntoAttachedWorkspaceTable();
    bool hasTableInSchema(const QString& table, const QString& schema);
    bool hasColumnInSchema(const QString& table, const QString& column, const QString& schema);
    // Whether a match resolution folds into a local project: a project_uuid
    // this database has.
    bool isFoldingResolution(const QString& localUUID);
    qint64 localShootDayScaleForProjectID(qint64 projectID);
    // Multiplies the local project's shoot days and stores its new scale.
    void convertLocalProjectToShootDayScale(qint64 projectID, qint64 factor, qint64 newScale);
    // In the main database and in the attached file.
    bool hasTableInBothSchemas(const QString& table);
    void copyInputStylesFromAttachedDatabase();
    void mergeExistingSnippetGroupsInAttachedDatabase();
    // Installs "ws.sql" under the name in the data folder; false when the
    // file is not there afterwards.
    bool installTemplateAs(const QString& fileName);

    QStringList projectNamesInAttachedDatabase();
    QString detailTextForProjectNamedInAttachedDatabase(const QString& projectName);
    void importRecordsFromAttachablePath(const QString& path, const QString& table, const QString& uuidField,
                                         const QString& condition);
    // The rows of the attached file's table whose column holds one of the
    // values the query lists; condition() says the same as a statement.
    struct ColumnIn {
        QString column;
        QString valuesQuery;
        QString condition() const { return QStringLiteral("WHERE f.`%1` IN (%2)").arg(column, valuesQuery); }
    };
    // The copy of one table from the attached file, without the detach;
    // answers false and the cause when it copied nothing. A membership, when
    // given, is the condition in a form that can be answered in memory.
    bool copyAttachedRecordsForTableUUIDfieldWhere(const QString& table, const QString& uuidField,
                                                  const QString& condition, QString* cause,
                                                  const ColumnIn* membership = nullptr);
    // The rows of the attached table a copy takes: those the condition (or
    // its membership) chooses, the first of each identifier, and those the
    // guard lets through; the last two are statement clauses that follow
    // the condition.
    struct ChosenRows {
        QString table;
        QString identity;
        QString condition;
        const ColumnIn* membership = nullptr;
        QString firstOfKey;
        QString guard;
    };
    struct RowsLeftOut {
        std::vector<qint64> rowIDs;
        bool answersMembership = false;
    };
    // Runs `insert` (up to its FROM) over the chosen rows of the attached
    // table, chosen before any is added; answers false and the failure when
    // it could not.
    bool copyChosenRowsByRowID(const QString& insert, const ChosenRows& chosen, QString& failure);
    // The rows that are not the first of their identifier, with those the
    // membership (when answered) does not choose, in the file's order;
    // nothing when only the database can tell.
    std::optional<RowsLeftOut> rowsLeftOutOfAttachedTable(const ChosenRows& chosen);
    bool insertLeftOutRowIDs(const QString& table, const std::vector<qint64>& rowIDs, QString& failure);
    // Why the attached companion log lacks what the import needs; empty
    // when it has it.
    QString problemOfAttachedLog(const QString& fileName);
    QString damageOfAttachedLog(const QString& fileName, const QString& firstProblem);
    // The first copied column of the attached table that holds a value longer
    // than the import takes; empty when none does.
    QString overlongColumnOfAttachedTable(const QString& table);
    // Why a table of the attached file could not be copied: a value too long
    // for the import, named by its column, or the cause given.
    QString copyFailure(const QString& fileName, const QString& table, const QString& cause);
    // The chosen productions copied in one transaction, committed only when
    // the check of the file has passed; answers the failure, empty when it
    // committed (or the check alone refused the file).
    QString copyChosenProjectsOfAttachedLogOnceChecked(const QStringList& projectNames, const QString& fileName,
                                                       bool replaceLogData, QueryAlongside& check,
                                                       ProjectImportCounts& counts);
    // Empties the log tables of the main database; the failure, else empty.
    QString deleteLogDataOfMainDatabase(const QString& fileName);
    // The copies and relinks of the import, inside its transaction; answers
    // the failure, empty when every step did its part.
    QString copyChosenProjectsOfAttachedLog(const QString& uuidList, const QString& fileName,
                                            ProjectImportCounts& counts);
    QString relinkProjectIDStatementForTableNamed(const QString& table);
    bool ensureIdentifierIndexes();
    bool relinkShotsAndNotes();

    double m_createDate = 0;
    QString m_uuid;
    QString m_name;
    QString m_source;
    QString m_cvcShareCode;
    QString m_creatorName;
    QMap<QString, QString> m_matchResolutionMap;
};

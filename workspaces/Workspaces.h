#pragma once

// The workspace registry's table class and the gateway for every operation
// that reads a second database file next to the main database: listing the
// productions of a companion log, describing them for the chooser, and
// copying chosen productions with their takes and notes into the main
// database.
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
// The import adds only rows whose identifier (project_uuid, shot_uuid,
// note_uuid) the main database does not hold yet; every link between the
// tables is rebuilt from the identifiers afterwards. It is not one
// transaction: rows copied before an interruption stay, and the next import
// skips them by identifier and relinks them.

#include "VellActiveRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

// What one import added: the growth of the main database's `projects`,
// `shots` and `shotnotes` tables over their copy steps.
struct ProjectImportCounts {
    qint64 project_count = 0;
    qint64 shot_count = 0;
    qint64 notes_count = 0;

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

    Workspaces();
    ~Workspaces() override;

    void wakeFromInit() override;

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

    // ---- Registry lookups that attaching by file name needs -----------------
    qint64 idForWorkspaceUUID(const QString& uuidOrFileName);
    bool isBundleWorkspaceWithID(qint64 workspaceID);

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
    // their takes and notes into the main database and relinks them.
    ProjectImportCounts importProjectsFromDatabaseAtPath(const QStringList& projectNames, const QString& path);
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

private:
    QStringList projectNamesInAttachedDatabase();
    QString detailTextForProjectNamedInAttachedDatabase(const QString& projectName);
    void importRecordsFromAttachablePath(const QString& path, const QString& table, const QString& uuidField,
                                         const QString& condition);
    void ensureIdentifierIndexes();
    void relinkShotsAndNotes();
};

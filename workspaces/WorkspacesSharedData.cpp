// The shared data file: the database one user sends to others to share
// productions, made from the main database.

#include "Workspaces.h"

#include "VellDAO.h"
#include "WorkspaceSettings.h"
#include "WorkspacesSupport.h"

namespace {

// Builds a separate database file holding the chosen productions and the settings tables. The file
// starts from a template, gets a row naming the sender and then its tables, and is filled from
// `main`: projects first, then the tables joined on `project_id`, then notes and sound channels,
// which reach their project through a shot. One list of project keys drives all these copies. The
// sender row is first saved as a registry row, which has to exist until it has been written into
// the file.
const QString kAlias = QLatin1String(Workspaces::kAttachedAlias);

// Tables made in the shared data file, in this order; those the main
// database lacks are skipped.
const QStringList& sharedDataTables()
{
    // Built on the first call, so scriptTables() runs at that point and not during static
    // initialisation.
    static const QStringList tables = QStringList{QStringLiteral("filename_elements"), QStringLiteral("filename_styles"),
                                                  QStringLiteral("historyfields"), QStringLiteral("settings"),
                                                  QStringLiteral("snip_categories"), QStringLiteral("snips"),
                                                  QStringLiteral("textfields"), QStringLiteral("themes"),
                                                  QStringLiteral("projects"), QStringLiteral("shots"),
                                                  QStringLiteral("shotnotes"), QStringLiteral("sound_channels")}
        + WorkspacesSupport::scriptTables() + QStringList{QStringLiteral("script_cameras")};
    return tables;
}

// Tables whose rows belong to a project by `project_id`, in the order they
// are copied.
const QStringList& projectTables()
{
    static const QStringList tables = QStringList{QStringLiteral("shots")} + WorkspacesSupport::scriptTables()
        + QStringList{QStringLiteral("script_cameras")};
    return tables;
}

} // namespace

bool Workspaces::createSharedDataForProjectTitlesCreatorName(const QStringList& projectTitles,
                                                             const QString& creatorName)
{
    const QString fileName = QLatin1String(kSharedDataFileName);
    // Goes before the template is installed, so that a journal or write-ahead log left by an
    // earlier file is not applied to the new one.
    WorkspacesSupport::removeDatabaseFile(VellDAO::defaultPathForDatabase(fileName));
    if (!installTemplateAs(fileName))
        return false;

    // The file's own `workspace` row names the sender; the registry row is
    // only made for it and goes again at the end.
    nuInstance();
    m_name = QStringLiteral("Shared Data");
    m_source = QLatin1String(kSourceLocal);
    m_creatorName = creatorName;
    save();
    // Read after save(), which stores the new row; the removal at the end runs only for a key
    // above 0.
    const qint64 temporaryRow = pk();

    addTablesFromArrayToAttachedDatabaseNamed(sharedDataTables(), fileName);
    // Attached just for the one row and detached again before the copying steps, which take the
    // file by name.
    if (attachDatabaseWithFilename(fileName)) {
        writeRegistryRowIntoAttachedWorkspaceTable();
        detachExternalDatabaseAlias(kAlias);
    }
    copySettingsTablesOutTo(fileName);

    const QString main = myDatabaseName();
    // Turns titles into project keys once; if the titles match projects 3 and 8, the copies below
    // select by those two keys.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `main`.`projects` WHERE `production` IN (%1) GROUP BY "
                                            "`pk` ORDER BY `pk`")
                                 .arg(WorkspacesSupport::literalList(projectTitles)),
                             ResultSingleColumnValues);
    QStringList projectKeys;
    for (const QVariant& value : myDao()->theResults())
        projectKeys << value.toString();
    const QString projectList = WorkspacesSupport::literalList(projectKeys);

    importRecordsForTableFromDBToDBWhereDeleteDest(QStringLiteral("projects"), main, fileName,
                                                   QStringLiteral("WHERE f.`pk` IN (%1)").arg(projectList),
                                                   DeleteDest::No);
    // `f` is the source row and `p` its project. A row without a project gets a NULL `p.pk` from
    // the LEFT JOIN, so the WHERE drops it.
    for (const QString& table : projectTables()) {
        importRecordsForTableFromDBToDBWhereDeleteDest(
            table, main, fileName,
            QStringLiteral("LEFT JOIN `main`.`projects` p on f.project_id=p.pk WHERE p.pk IN (%1)").arg(projectList),
            DeleteDest::No);
    }
    // Notes have no direct link to a project here: a note with `history_id` 40 leads to shot 40,
    // and is copied if that shot's project is in the list.
    importRecordsForTableFromDBToDBWhereDeleteDest(
        QStringLiteral("shotnotes"), main, fileName,
        QStringLiteral("LEFT JOIN `main`.`shots` s on f.history_id=s.pk LEFT JOIN `main`.`projects` p on "
                       "s.project_id=p.pk WHERE p.pk IN (%1)")
            .arg(projectList),
        DeleteDest::No);
    // The same two-step path as for notes, starting from `shot_id`.
    importRecordsForTableFromDBToDBWhereDeleteDest(
        QStringLiteral("sound_channels"), main, fileName,
        QStringLiteral("LEFT JOIN `main`.`shots` s on f.shot_id=s.pk LEFT JOIN `main`.`projects` p on "
                       "s.project_id=p.pk WHERE p.pk IN (%1)")
            .arg(projectList),
        DeleteDest::No);

    auto settings = VellActiveRecord::make<WorkspaceSettings>();
    // A failed load leaves out the preferences but does not make the whole creation fail.
    if (settings->loadDatabaseNamed(fileName))
        settings->savePrefsForContext(QLatin1String(WorkspaceSettings::kContextSharedData));

    if (temporaryRow > 0)
        VellActiveRecord::deleteRecordWithID(temporaryRow);
    return true;
}

// The workspace registry: its rows, the files they name, and the schema
// copy that gives a workspace file the main database's settings tables.

#include "Workspaces.h"

#include "LocalizedStrings.h"
#include "Log.h"
#include "VellDAO.h"
#include "WorkspacesSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Schema name under which a workspace file is attached; SQL that names this schema works only
// between an attach and its detach.
const QString kAlias = QLatin1String(Workspaces::kAttachedAlias);
const QString kSqlEnding = QStringLiteral(".sql");
const QString kFileTable = QStringLiteral("workspace");

// Columns the first layouts of the registry and of a file's `workspace`
// table lacked.
const QList<QStringList> kLaterColumns = {{QStringLiteral("cvcShareCode"), QStringLiteral("varchar(31)")},
                                          {QStringLiteral("creatorName"), QStringLiteral("varchar(63)")}};

// Times are written as "%lf" would, whatever the user's locale.
QString dateText(double seconds)
{
    // Six decimals, so 1700000000.5 becomes "1700000000.500000".
    return QString::number(seconds, 'f', 6);
}

} // namespace

using WorkspacesSupport::withSqlEnding;

// ---------------------------------------------------------------------------
// Workspace file names

bool Workspaces::isWorkspaceUUID(const QString& uuid)
{
    // Static, so the expression is compiled once. It asks for the prefix in lower case, then
    // groups of 8, 4, 4, 4 and 12 hex digits in either case: 36 characters with their hyphens, 42
    // with the prefix.
    static const QRegularExpression pattern(
        QStringLiteral("^ws-cv-[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return pattern.match(uuid).hasMatch();
}

// Gives an empty string for a uuid that doesn't fit the pattern. Callers take that as "no file"
// and so never build a path from an arbitrary registry value.
QString Workspaces::workspaceFileNameForUUID(const QString& uuid)
{
    return isWorkspaceUUID(uuid) ? uuid + kSqlEnding : QString();
}

QString Workspaces::workspaceUUIDForFileName(const QString& fileName)
{
    // The comparison is case-sensitive, so a name ending in ".SQL" is refused.
    if (!fileName.endsWith(kSqlEnding))
        return QString();
    const QString uuid = fileName.chopped(kSqlEnding.size());
    return isWorkspaceUUID(uuid) ? uuid : QString();
}

// ---------------------------------------------------------------------------
// The current row

void Workspaces::loadFieldMembers()
{
    // The row is held in a local list before nuInstance() resets the record. Fields are read by
    // position, so the table's column order matters: pk, createDate, uuid, name, source,
    // cvcShareCode, creatorName. The last two are the ones in kLaterColumns.
    const QVariantList row = currentRow();
    nuInstance();
    setPk(integerAt(row, 0));
    m_createDate = doubleAt(row, 1);
    m_uuid = stringAt(row, 2);
    m_name = stringAt(row, 3);
    m_source = stringAt(row, 4);
    m_cvcShareCode = stringAt(row, 5);
    m_creatorName = stringAt(row, 6);
}

void Workspaces::nuInstance()
{
    VellActiveRecord::nuInstance();
    // Zero marks a date not yet set; sqlForSave() replaces it with the current time.
    m_createDate = 0;
    m_uuid = QString(QLatin1String(""));
    m_name = QString(QLatin1String(""));
    m_source = QString(QLatin1String(""));
    m_cvcShareCode = QString(QLatin1String(""));
    m_creatorName = QString(QLatin1String(""));
}

QString Workspaces::sqlForSave()
{
    // Building the statement also completes the record: a missing uuid or date is stored in the
    // members, not just in the SQL. createWithNameSourceCreatorName() relies on this when it reads
    // m_uuid after save() to name the new file.
    if (m_uuid.isEmpty())
        m_uuid = QLatin1String(kUUIDPrefix) + stringWithNewUUID();
    if (m_createDate == 0)
        m_createDate = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    if (pk() > 0) {
        // All values go in through one arg() call, which fills the markers in a single pass. With
        // chained calls, a workspace named "%7" would itself be taken for a marker.
        return QStringLiteral("UPDATE `%1` SET `createDate` = '%2', `uuid` = '%3', `name` = '%4', `source` = '%5', "
                              "`cvcShareCode` = '%6', `creatorName` = '%7' WHERE `pk` = '%8'")
            .arg(myTableName(), dateText(m_createDate), escape_str(m_uuid), escape_str(m_name), escape_str(m_source),
                 escape_str(m_cvcShareCode), escape_str(m_creatorName), QString::number(pk()));
    }
    return sqlForInsertIntoTable(quotedIdentifier(myTableName()));
}

// Serves both the registry and the `workspace` table inside a file, so the caller passes the table
// already quoted, with its schema if needed. It leaves out `pk`, which lets SQLite number the row,
// and it doesn't fill in a missing uuid or date as sqlForSave() does.
QString Workspaces::sqlForInsertIntoTable(const QString& qualifiedTable)
{
    return QStringLiteral("INSERT INTO %1 (`createDate`, `uuid`, `name`, `source`, `cvcShareCode`, `creatorName`) "
                          "VALUES ('%2', '%3', '%4', '%5', '%6', '%7')")
        .arg(qualifiedTable, dateText(m_createDate), escape_str(m_uuid), escape_str(m_name), escape_str(m_source),
             escape_str(m_cvcShareCode), escape_str(m_creatorName));
}

void Workspaces::save()
{
    // Noted before the query, because it decides afterwards whether the record takes a new key. A
    // failed insert leaves pk at 0, which createWithNameSourceCreatorName() tests; a failed update
    // leaves the existing key alone.
    const bool isNewRow = pk() <= 0;
    if (!doQuery(sqlForSave())) {
        if (isNewRow)
            setPk(0);
        return;
    }
    if (isNewRow)
        setPk(lastInsertID());
}

void Workspaces::writeRegistryRowIntoAttachedWorkspaceTable()
{
    // Needs the file attached under kAlias and the record already saved once, so that the date and
    // uuid written here are the registry's own.
    doQuery(sqlForInsertIntoTable(QStringLiteral("`%1`.`%2`").arg(kAlias, kFileTable)));
}

// ---------------------------------------------------------------------------
// Validation and registration

void Workspaces::validateWorkspaces()
{
    // Brings registry and data folder into line in three steps: rows are checked against files,
    // files without a row are registered, and the default row is added if missing. Bundle rows are
    // left out of the first step because they aren't expected to have a file.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `uuid` FROM `%1` WHERE `source` <> '%2'")
                                 .arg(myTableName(), QLatin1String(kSourceBundle)),
                             ResultSingleColumnValues);
    // Kept in a local list, since the calls inside the loop run queries of their own that replace
    // the DAO's results.
    const QVariantList uuids = myDao()->theResults();
    for (const QVariant& value : uuids) {
        const QString uuid = value.toString();
        const QString fileName = workspaceFileNameForUUID(uuid);
        // A row stays only if its uuid fits the pattern and its file exists; the file's table then
        // gains the later columns. Otherwise the row is deleted.
        if (!fileName.isEmpty() && QFileInfo(VellDAO::defaultPathForDatabase(fileName)).isFile())
            upgradeDatabaseStructureForFilenamed(fileName);
        else
            deleteRecordWithUUID(uuid);
    }

    // Only workspace files lying in the data folder itself count: a name
    // is one of ours or nothing.
    const QStringList entries = QDir(VellDAO::defaultDataFolder())
                                    .entryList({QLatin1String(kUUIDPrefix) + QStringLiteral("*.sql")}, QDir::Files);
    for (const QString& entry : entries) {
        // The wildcard only narrows the listing; this call applies the full pattern, so
        // "ws-cv-old.sql" is passed over. The lookup that follows keeps a file from being
        // registered twice.
        const QString uuid = workspaceUUIDForFileName(entry);
        if (!uuid.isEmpty() && idForWorkspaceUUID(uuid) == 0)
            addRecordForFilename(entry);
    }

    // The default workspace is a bundle row, so the first step above never removes it and this
    // branch runs only when it is absent.
    if (idForWorkspaceUUID(QLatin1String(kDefaultWorkspaceUUID)) == 0) {
        nuInstance();
        m_uuid = QLatin1String(kDefaultWorkspaceUUID);
        m_name = QStringLiteral("Default");
        m_source = QLatin1String(kSourceBundle);
        save();
    }
}

void Workspaces::addRecordForFilename(const QString& fileName)
{
    const QString name = withSqlEnding(fileName);
    const QString uuid = workspaceUUIDForFileName(name);
    if (uuid.isEmpty()) {
        VELL_LOG(QStringLiteral("'%1' is not a workspace file name").arg(fileName));
        return;
    }
    // Has to come before the SELECT below, which names `creatorName`, a column that older files
    // lack. The upgrade attaches and detaches the file itself, so the file is attached afresh
    // afterwards.
    upgradeDatabaseStructureForFilenamed(name);
    if (!attachDatabaseAtPath(VellDAO::defaultPathForDatabase(name)))
        return;
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `createDate`, `name`, `source`, `creatorName` FROM `%1`.`%2` "
                                            "WHERE `uuid` = '%3' LIMIT 1")
                                 .arg(kAlias, kFileTable, escape_str(uuid)),
                             ResultRowsAsArrays);
    // With no matching row, value(0) is an invalid QVariant and the list comes out empty. The row
    // is held here so the file can be detached before the registry is written.
    const QVariantList row = myDao()->theResults().value(0).toList();
    detachExternalDatabaseAlias(kAlias);
    if (row.isEmpty())
        return;
    nuInstance();
    // The uuid comes from the file name, and the query accepted only a row with that same uuid, so
    // a renamed file isn't registered under another workspace's identity. A stored date of 0 would
    // be replaced by the current time in save().
    m_uuid = uuid;
    m_createDate = row.value(0).toDouble();
    m_name = row.value(1).toString();
    m_source = row.value(2).toString();
    m_creatorName = row.value(3).toString();
    save();
}

// ---------------------------------------------------------------------------
// Queries

QList<qint64> Workspaces::workspaceIDsArray()
{
    // Sorted by source, then by name; the creation date settles the order of equal names.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` ORDER BY source, name, createDate").arg(myTableName()),
                             ResultSingleColumnValues);
    QList<qint64> ids;
    for (const QVariant& value : myDao()->theResults())
        ids << value.toLongLong();
    return ids;
}

QStringList Workspaces::pathsForWorkspaceFiles()
{
    // Bundle rows are excluded in the SQL and malformed uuids in the loop. The paths are built
    // from the registry alone, without checking that the files exist.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `uuid` FROM `%1` WHERE `source` <> '%2' ORDER BY `uuid` ASC")
                                 .arg(myTableName(), QLatin1String(kSourceBundle)),
                             ResultSingleColumnValues);
    QStringList paths;
    for (const QVariant& value : myDao()->theResults()) {
        const QString fileName = workspaceFileNameForUUID(value.toString());
        if (!fileName.isEmpty())
            paths << VellDAO::defaultPathForDatabase(fileName);
    }
    return paths;
}

qint64 Workspaces::countEditableWorkspaces()
{
    return countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM `%1` WHERE `source` <> '%2'")
                             .arg(myTableName(), QLatin1String(kSourceBundle)));
}

bool Workspaces::canEditWorkspaceID(qint64 workspaceID)
{
    // Only the row's source decides; countEditableWorkspaces() draws the same line in SQL.
    return !isBundleWorkspaceWithID(workspaceID);
}

bool Workspaces::isBundleWorkspaceWithID(qint64 workspaceID)
{
    return valueFromColumnForRecordWithID(QStringLiteral("source"), workspaceID).toString()
        == QLatin1String(kSourceBundle);
}

QString Workspaces::nameForWorkspaceID(qint64 workspaceID)
{
    // Opening makes this workspace the current row, so fields set on the record before the call
    // are replaced.
    open(workspaceID);
    // The default row is stored with a fixed name, and the user sees the localized text instead.
    if (m_uuid == QLatin1String(kDefaultWorkspaceUUID))
        return NSLocalizedString(QStringLiteral("DefaultSettings"));
    return m_name;
}

QString Workspaces::filenameForWorkspaceID(qint64 workspaceID)
{
    const QString uuid = valueFromColumnForRecordWithID(QStringLiteral("uuid"), workspaceID).toString();
    return uuid.isEmpty() ? QString() : withSqlEnding(uuid);
}

// Empty for an unknown ID and for a workspace whose source isn't the local one, even if that row
// carries a share code.
QString Workspaces::cvcShareCodeForLocallyOwnedWorkspaceWithID(qint64 workspaceID)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `cvcShareCode` FROM `%1` WHERE `pk` = '%2' AND `source` = '%3'")
                                 .arg(myTableName(), QString::number(workspaceID), QLatin1String(kSourceLocal)),
                             ResultSingleColumnValues);
    return myDao()->theResults().value(0).toString();
}

qint64 Workspaces::idForWorkspaceUUID(const QString& uuidOrFileName)
{
    // Accepts a uuid with or without the ending, since the registry stores the bare uuid. The
    // result 0 means "not registered".
    const QString uuid = QString(uuidOrFileName).remove(kSqlEnding);
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `uuid` = '%2' LIMIT 1")
                                 .arg(myTableName(), escape_str(uuid)),
                             ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    return results.size() == 1 ? results.first().toLongLong() : 0;
}

qint64 Workspaces::idForWorkspaceWithShareCode(const QString& shareCode)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `cvcShareCode` = '%2'")
                                 .arg(myTableName(), escape_str(shareCode)),
                             ResultSingleColumnValues);
    return myDao()->theResults().value(0).toLongLong();
}

QString Workspaces::filepath()
{
    // Works on the current row, so a workspace must be opened or created first. Empty when its
    // uuid names no workspace file.
    const QString fileName = workspaceFileNameForUUID(m_uuid);
    return fileName.isEmpty() ? QString(QLatin1String("")) : VellDAO::defaultPathForDatabase(fileName);
}

// ---------------------------------------------------------------------------
// Deletion

void Workspaces::deleteRecordWithID(qint64 workspaceID)
{
    // Zero is what idForWorkspaceUUID() returns for "not found".
    if (workspaceID == 0)
        return;
    // The row must be opened before it is deleted: filepath() takes the uuid from the current row,
    // and the file couldn't be named afterwards.
    open(workspaceID);
    const QString path = filepath();
    if (!path.isEmpty())
        WorkspacesSupport::removeDatabaseFile(path);
    // The class name is needed; an unqualified call would enter this method again without end.
    VellActiveRecord::deleteRecordWithID(workspaceID);
}

void Workspaces::deleteRecordWithUUID(const QString& uuid)
{
    // Removes the row alone and leaves the disk untouched, unlike deleteRecordWithID().
    // validateWorkspaces() uses it for rows that have no usable file.
    doQuery(QStringLiteral("DELETE FROM `%1` WHERE `uuid` = '%2'").arg(myTableName(), escape_str(uuid)));
}

// ---------------------------------------------------------------------------
// A workspace file's own row

void Workspaces::saveCVCshareCodeCreatorNameForWorkspaceNamed(const QString& shareCode, const QString& creatorName,
                                                              const QString& fileName)
{
    if (shareCode.isEmpty() || fileName.isEmpty())
        return;
    const qint64 workspaceID = idForWorkspaceUUID(fileName);
    if (workspaceID == 0)
        return;
    // The registry is updated first and keeps the code even if the file turns out to be absent.
    // Its source is then read back so that the file's own row can be given the same value.
    saveStringToTableFieldForRecordWithID(shareCode, QStringLiteral("cvcShareCode"), workspaceID);
    const QString source = valueFromColumnForRecordWithID(QStringLiteral("source"), workspaceID).toString();

    const QString uuid = QString(fileName).remove(kSqlEnding);
    const QString workspaceFile = workspaceFileNameForUUID(uuid);
    const QString path = VellDAO::defaultPathForDatabase(workspaceFile);
    // Tested before attaching, because SQLite's ATTACH by default creates a database that doesn't
    // exist.
    if (workspaceFile.isEmpty() || !QFileInfo(path).isFile())
        return;
    if (!attachDatabaseAtPath(path))
        return;
    // The UPDATE below names both later columns and would fail on a file that lacks them.
    addFieldsToTableInDatabaseAlias(kLaterColumns, kFileTable, kAlias);
    doQuery(QStringLiteral("UPDATE `%1`.`%2` SET `cvcShareCode` = '%3', `creatorName` = '%4', `source` = '%5' "
                           "WHERE `uuid` = '%6'")
                .arg(kAlias, kFileTable, escape_str(shareCode), escape_str(creatorName), escape_str(source),
                     escape_str(uuid)));
    detachExternalDatabaseAlias(kAlias);
}

void Workspaces::upgradeDatabaseStructureForFilenamed(const QString& fileNameOrUUID)
{
    if (fileNameOrUUID.isEmpty())
        return;
    const QString fileName = withSqlEnding(fileNameOrUUID);
    if (workspaceUUIDForFileName(fileName).isEmpty()) {
        VELL_LOG(QStringLiteral("'%1' is not a workspace file name").arg(fileNameOrUUID));
        return;
    }
    const QString path = VellDAO::defaultPathForDatabase(fileName);
    // The test for the file comes first and stops the attach, which could otherwise create an
    // empty database under that name.
    if (!QFileInfo(path).isFile() || !attachDatabaseAtPath(path))
        return;
    // A file without the table (not a workspace file) stays as it is.
    if (hasTableInSchema(kFileTable, kAlias))
        addFieldsToTableInDatabaseAlias(kLaterColumns, kFileTable, kAlias);
    detachExternalDatabaseAlias(kAlias);
}

bool Workspaces::hasTableInSchema(const QString& table, const QString& schema)
{
    // Each schema has its own `sqlite_master`, so the same query serves the main database and the
    // attached file. The name is compared with =, which respects case.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT COUNT(*) FROM %1.`sqlite_master` WHERE type='table' AND name='%2'")
                                 .arg(quotedIdentifier(schema), escape_str(table)),
                             ResultSingleColumnValues);
    return myDao()->theResults().value(0).toLongLong() > 0;
}

bool Workspaces::hasTableInBothSchemas(const QString& table)
{
    // The file must be attached already, because the second query reads its schema.
    return hasTableInSchema(table, QStringLiteral("main")) && hasTableInSchema(table, kAlias);
}

// ---------------------------------------------------------------------------
// Schema copy into a workspace file

QString Workspaces::statementToCreateTableNamedDatabaseName(const QString& table, const QString& alias)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `sql` FROM `main`.`sqlite_master` WHERE `type` = 'table' AND "
                                            "`name` ='%1'")
                                 .arg(escape_str(table)),
                             ResultSingleColumnValues);
    const QString stored = myDao()->theResults().value(0).toString();
    // Keeps the text from the first parenthesis on: "CREATE TABLE snips (pk INTEGER PRIMARY KEY)"
    // yields "(pk INTEGER PRIMARY KEY)", which goes behind the new qualified name. Types, defaults
    // and keys come along. An unknown table gives empty text, so indexOf() returns -1 and the
    // caller skips the table.
    const qsizetype open = stored.indexOf(QLatin1Char('('));
    if (open < 0)
        return QString();
    // The column list of the main table, after whatever its statement
    // called the table.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 %3")
        .arg(quotedIdentifier(alias), quotedIdentifier(table), stored.mid(open));
}

QStringList Workspaces::statementsToCreateIndexesForTableNamedDatabaseName(const QString& table, const QString& alias)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `sql` FROM `main`.`sqlite_master` WHERE `type` = 'index' AND "
                                            "`tbl_name` = '%1'")
                                 .arg(escape_str(table)),
                             ResultSingleColumnValues);
    QStringList statements;
    for (const QVariant& value : myDao()->theResults()) {
        QString sql = value.toString();
        // SQLite takes the schema on the index name, not on the table after ON. "CREATE INDEX a ON
        // snips(b)" thus becomes "CREATE INDEX IF NOT EXISTS", the quoted alias, ".a ON snips(b)".
        // A unique index doesn't contain the searched text and passes through unchanged.
        sql.replace(QStringLiteral("CREATE INDEX "),
                    QStringLiteral("CREATE INDEX IF NOT EXISTS %1.").arg(quotedIdentifier(alias)));
        statements << sql;
    }
    return statements;
}

void Workspaces::addTablesFromArrayToAttachedDatabaseNamed(const QStringList& tables, const QString& fileName)
{
    // The statements are all collected from the main schema before the file is attached; the alias
    // is only text until they run. Each table precedes its indexes, which can't be created without
    // it.
    QStringList statements;
    for (const QString& table : tables) {
        const QString createTable = statementToCreateTableNamedDatabaseName(table, kAlias);
        if (createTable.isEmpty())
            continue;
        statements << createTable;
        // Automatic indexes have no text, and unique ones are left out.
        for (const QString& index : statementsToCreateIndexesForTableNamedDatabaseName(table, kAlias)) {
            if (index.startsWith(QLatin1String("CREATE INDEX")))
                statements << index;
        }
    }
    if (statements.isEmpty())
        return;
    // A failed attach is accepted while the attachment is locked, because an enclosing operation
    // then holds the file already.
    if (!attachDatabaseWithFilename(fileName) && !isAttachmentLocked())
        return;
    for (const QString& sql : std::as_const(statements))
        doQuery(sql);
    detachExternalDatabaseAlias(kAlias);
}

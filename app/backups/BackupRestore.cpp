#include "BackupRestore.h"

#include "BackupFolder.h"
#include "FileReplacement.h"
#include "LocalizedStrings.h"
#include "Log.h"
#include "PlistFile.h"
#include "Projects.h"
#include "RecordColumns.h"
#include "ShotNotes.h"
#include "Shots.h"
#include "VellDAO.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace BackupRestore {

namespace {

const QString kImportFolderName = QStringLiteral("FCPX Import");

// Only folders and plain files, all the way down.
bool holdsOnlyFilesAndFolders(const QString& path, QString* offending)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !(S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))) {
        *offending = path;
        return false;
    }
    if (!S_ISDIR(info.st_mode))
        return true;
    const QDir folder(path);
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!holdsOnlyFilesAndFolders(folder.filePath(name), offending))
            return false;
    }
    return true;
}

// A table whose rows this application reads by position, in the order
// the record class reads them (`pk` first), and the columns the structure
// upgrade adds at the end of an older one.
struct ReadLayout {
    QString table;
    QStringList columns;
    QStringList later;
};

QStringList firstOfPairs(const QList<QStringList>& pairs)
{
    QStringList names;
    for (const QStringList& pair : pairs)
        names << pair.value(0);
    return names;
}

const QList<ReadLayout>& readLayouts()
{
    static const QList<ReadLayout> layouts{
        {QStringLiteral("shots"), QStringList{QStringLiteral("pk")} + RecordColumns::names(Shots::columns()),
         firstOfPairs(Shots::laterColumnPairs())},
        {QStringLiteral("shotnotes"), QStringList{QStringLiteral("pk")} + ShotNotes::columnNames(),
         firstOfPairs(ShotNotes::laterColumnPairs())},
        {QStringLiteral("projects"), QStringList{QStringLiteral("pk")} + RecordColumns::names(Projects::columns()),
         firstOfPairs(Projects::laterColumnPairs())},
    };
    return layouts;
}

QStringList singleColumn(VellDAO& dao, const QString& sql)
{
    QStringList values;
    if (dao.doQueryAndFetchResultsAs(sql, ResultSingleColumnValues)) {
        for (const QVariant& value : std::as_const(dao.theResults()))
            values << value.toString();
    }
    return values;
}

// Triggers, views and virtual tables of a database, as "trigger “name”":
// what runs or reads by itself when the application writes its tables.
QStringList activeObjects(VellDAO& dao)
{
    return singleColumn(dao, QStringLiteral("SELECT CASE WHEN `type` = 'table' THEN 'virtual table' ELSE `type` END "
                                            "|| ' “' || `name` || '”' FROM `sqlite_master` WHERE `type` IN ('trigger', "
                                            "'view') OR (`type` = 'table' AND `sql` LIKE 'CREATE VIRTUAL TABLE%') "
                                            "ORDER BY `type`, `name`"));
}

// Those of the staged database that the database this application ships
// does not have.
QStringList foreignActiveObjects(VellDAO& staged)
{
    QStringList objects = activeObjects(staged);
    VellDAO shipped;
    if (shipped.openDatabaseInBundle(QString::fromLatin1(VellDAO::kMainDatabaseName))) {
        for (const QString& object : activeObjects(shipped))
            objects.removeAll(object);
        shipped.closeDatabase();
    }
    return objects;
}

struct DatabaseProblem {
    QString key;    // empty when the database is sound and ours
    QString detail; // for the log, or the message's argument
};

DatabaseProblem checkDatabase(const QString& path)
{
    VellDAO dao;
    if (!dao.openOutsideDatabaseAtPath(path))
        return {QStringLiteral("BackupDamagedDatabase"), QStringLiteral("does not open")};
    const auto problem = [&dao](const QString& key, const QString& detail) {
        dao.closeDatabase();
        return DatabaseProblem{key, detail};
    };
    const bool ran = dao.doQueryAndFetchResultsAs(QStringLiteral("PRAGMA integrity_check"), ResultSingleColumnValues);
    const QVariantList findings = dao.theResults();
    if (!ran || findings.size() != 1 || findings.first().toString().compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0) {
        return problem(QStringLiteral("BackupDamagedDatabase"),
                       QStringLiteral("integrity check: %1")
                           .arg(ran && !findings.isEmpty() ? findings.first().toString() : dao.lastErrorMessage()));
    }
    // A trigger would run with every ordinary write of the application (a
    // take deleted whenever a clip is stored), a view or virtual table read
    // what the application believes are its rows.
    if (const QStringList foreign = foreignActiveObjects(dao); !foreign.isEmpty())
        return problem(QStringLiteral("BackupForeignSchema"), foreign.join(QStringLiteral(", ")));
    const QStringList tables = singleColumn(dao, QStringLiteral("SELECT `name` FROM `sqlite_master` WHERE `type` = 'table'"));
    for (const QString& table : requiredTables()) {
        if (!tables.contains(table))
            return problem(QStringLiteral("BackupForeignDatabase"), QStringLiteral("no table '%1'").arg(table));
    }
    for (const ReadLayout& layout : readLayouts()) {
        if (!tables.contains(layout.table))
            continue;
        const QStringList stored =
            singleColumn(dao, QStringLiteral("SELECT `name` FROM pragma_table_info('%1')").arg(layout.table));
        const QString misfit = layoutProblem(stored, layout.columns, layout.later);
        if (!misfit.isEmpty())
            return problem(QStringLiteral("BackupForeignDatabase"), QStringLiteral("table '%1': %2").arg(layout.table, misfit));
    }
    dao.closeDatabase();
    return {};
}

} // namespace

QStringList requiredTables()
{
    return {QStringLiteral("shots"), QStringLiteral("shotnotes")};
}

QString layoutProblem(const QStringList& stored, const QStringList& read, const QStringList& later)
{
    QStringList upgraded = stored;
    for (const QString& column : later) {
        if (!upgraded.contains(column, Qt::CaseInsensitive))
            upgraded << column;
    }
    for (qsizetype i = 0; i < read.size(); ++i) {
        if (i >= upgraded.size())
            return QStringLiteral("no column '%1'").arg(read.at(i));
        if (upgraded.at(i).compare(read.at(i), Qt::CaseInsensitive) != 0)
            return QStringLiteral("column %1 is '%2' where '%3' is read").arg(i).arg(upgraded.at(i), read.at(i));
    }
    return QString();
}

Staged stage(const QString& backupPath, const QString& dataFolder)
{
    Staged staged;
    const auto failed = [&](const QString& key, const QString& detail) {
        staged.problemKey = key;
        staged.detail = detail;
        staged.problem = NSLocalizedString(key);
        if (staged.problem.contains(QLatin1String("%1")))
            staged.problem = staged.problem.arg(detail);
        VELL_LOG(QStringLiteral("backup '%1' is not restored: %2 (%3)").arg(backupPath, key, detail));
        discard(staged);
        staged.folder.clear();
        return staged;
    };

    const QFileInfo backup(backupPath);
    if (backup.isSymLink())
        return failed(QStringLiteral("BackupHasLink"), backupPath);
    if (!backup.isDir())
        return failed(QStringLiteral("BackupNotFolder"), backupPath);
    QString offending;
    if (!holdsOnlyFilesAndFolders(backupPath, &offending))
        return failed(QStringLiteral("BackupHasLink"), offending);

    const QDir source(backupPath);
    QStringList names = source.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    const QString databaseName = QString::fromLatin1(VellDAO::kMainDatabaseName);
    QString settingsName;
    QStringList importNames;
    bool hasDatabase = false;
    for (const QString& name : std::as_const(names)) {
        const QFileInfo item(source.filePath(name));
        const QString extension = item.suffix().toLower();
        if (name == databaseName && item.isFile())
            hasDatabase = true;
        else if (!name.startsWith(QLatin1Char('.')) && extension == QLatin1String("plist") && item.isFile())
            settingsName = name; // the last one counts
        else if (!name.startsWith(QLatin1Char('.')) && (extension == QLatin1String("fcpxml") || extension == QLatin1String("fcpxmld")))
            importNames << name;
        else
            staged.leftOut << name;
    }
    if (!staged.leftOut.isEmpty())
        VELL_LOG(QStringLiteral("backup '%1': left out %2").arg(backupPath, staged.leftOut.join(QStringLiteral(", "))));
    if (!hasDatabase)
        return failed(QStringLiteral("BackupMissingDatabase"), backupPath);

    staged.folder = FileReplacement::siblingPathFor(QDir(dataFolder).filePath(QStringLiteral("Restore")));
    if (!QDir().mkpath(staged.folder))
        return failed(QStringLiteral("BackupUnreadable"), QStringLiteral("no staging folder"));
    const QDir stage(staged.folder);
    staged.databasePath = stage.filePath(databaseName);
    staged.importFolder = stage.filePath(kImportFolderName);

    QString why;
    if (!FileReplacement::copyReplacing(source.filePath(databaseName), staged.databasePath, &why))
        return failed(QStringLiteral("BackupUnreadable"), why);
    if (const DatabaseProblem problem = checkDatabase(staged.databasePath); !problem.key.isEmpty())
        return failed(problem.key, problem.detail);

    if (!settingsName.isEmpty()) {
        PlistFile::Problem problem = PlistFile::Problem::None;
        const QVariant settings = PlistFile::read(source.filePath(settingsName), &problem);
        if (problem == PlistFile::Problem::TooLarge)
            return failed(QStringLiteral("BackupSettingsTooLarge"), settingsName);
        if (problem == PlistFile::Problem::TooDeep)
            return failed(QStringLiteral("BackupSettingsTooDeep"), settingsName);
        if (settings.typeId() != QMetaType::QVariantMap)
            return failed(QStringLiteral("BackupDamagedSettings"), settingsName);
        staged.settings = settings.toMap();
    }

    if (!QDir().mkdir(staged.importFolder))
        return failed(QStringLiteral("BackupUnreadable"), staged.importFolder);
    for (const QString& name : std::as_const(importNames)) {
        if (!FileReplacement::copyReplacing(source.filePath(name), QDir(staged.importFolder).filePath(name), &why))
            return failed(QStringLiteral("BackupUnreadable"), why);
    }
    return staged;
}

bool install(const Staged& staged, const QString& dataFolder, QString* error)
{
    if (!staged.ok() || staged.folder.isEmpty()) {
        *error = QStringLiteral("nothing staged");
        return false;
    }
    const QDir data(dataFolder);
    const QDir stage(staged.folder);
    const QString databaseName = QString::fromLatin1(VellDAO::kMainDatabaseName);
    const QString aside = stage.filePath(QStringLiteral("replaced"));
    if (!QDir().mkpath(aside)) {
        *error = QStringLiteral("no room to set the current data aside");
        return false;
    }
    // The current items, each set aside before its replacement goes in; the
    // database's log and shared memory go with it, so that the restored
    // database never meets the old one's log.
    struct Move {
        QString from;
        QString to;
    };
    QList<Move> done;
    const auto move = [&](const QString& from, const QString& to) {
        if (!QFileInfo::exists(from) && !QFileInfo(from).isSymLink())
            return true;
        if (!QFile::rename(from, to) && !QDir().rename(from, to))
            return false;
        done.append({from, to});
        return true;
    };
    const auto undo = [&](const QString& why) {
        for (auto it = done.crbegin(); it != done.crend(); ++it) {
            if (!QDir().rename(it->to, it->from))
                VELL_LOG(QStringLiteral("'%1' could not be put back from '%2'").arg(it->from, it->to));
        }
        *error = why;
        return false;
    };

    const QString database = data.filePath(databaseName);
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (!move(database + suffix, QDir(aside).filePath(databaseName + suffix)))
            return undo(QStringLiteral("the current database cannot be set aside"));
    }
    if (!move(staged.databasePath, database))
        return undo(QStringLiteral("the restored database cannot be put in place"));
    if (!move(data.filePath(kImportFolderName), QDir(aside).filePath(kImportFolderName)))
        return undo(QStringLiteral("the current \"FCPX Import\" cannot be set aside"));
    if (!move(staged.importFolder, data.filePath(kImportFolderName)))
        return undo(QStringLiteral("the restored \"FCPX Import\" cannot be put in place"));
    FileReplacement::flushToDisk(dataFolder, error);
    error->clear();
    return true;
}

void discard(const Staged& staged)
{
    if (!staged.folder.isEmpty())
        FileReplacement::removeItem(staged.folder);
}

} // namespace BackupRestore

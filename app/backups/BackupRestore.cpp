#include "BackupRestore.h"

#include "BackupFolder.h"
#include "FileReplacement.h"
#include "Log.h"
#include "PlistFile.h"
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

// Empty when the staged database is sound and ours; else the message key.
QString checkDatabase(const QString& path, QString* detail)
{
    VellDAO dao;
    if (!dao.openOutsideDatabaseAtPath(path)) {
        *detail = QStringLiteral("does not open");
        return QStringLiteral("BackupDamagedDatabase");
    }
    const bool ran = dao.doQueryAndFetchResultsAs(QStringLiteral("PRAGMA integrity_check"), ResultSingleColumnValues);
    const QVariantList findings = dao.theResults();
    if (!ran || findings.size() != 1 || findings.first().toString().compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0) {
        dao.closeDatabase();
        *detail = QStringLiteral("integrity check: %1").arg(ran && !findings.isEmpty() ? findings.first().toString() : dao.lastErrorMessage());
        return QStringLiteral("BackupDamagedDatabase");
    }
    dao.doQueryAndFetchResultsAs(QStringLiteral("SELECT `name` FROM `sqlite_master` WHERE `type` = 'table'"), ResultSingleColumnValues);
    QStringList tables;
    for (const QVariant& name : std::as_const(dao.theResults()))
        tables << name.toString();
    dao.closeDatabase();
    for (const QString& table : requiredTables()) {
        if (!tables.contains(table)) {
            *detail = QStringLiteral("no table '%1'").arg(table);
            return QStringLiteral("BackupForeignDatabase");
        }
    }
    return QString();
}

} // namespace

QStringList requiredTables()
{
    return {QStringLiteral("shots"), QStringLiteral("shotnotes")};
}

Staged stage(const QString& backupPath, const QString& dataFolder)
{
    Staged staged;
    const auto failed = [&](const QString& key, const QString& detail) {
        staged.problemKey = key;
        staged.detail = detail;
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
    const QString problem = checkDatabase(staged.databasePath, &why);
    if (!problem.isEmpty())
        return failed(problem, why);

    if (!settingsName.isEmpty()) {
        const QVariant settings = PlistFile::read(source.filePath(settingsName));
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

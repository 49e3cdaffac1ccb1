#include "BackupFolder.h"

#include "FileReplacement.h"
#include "Log.h"
#include "PlistFile.h"
#include "SoftwareUpdateController.h"
#include "VellDAO.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

namespace BackupFolder {

namespace {

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

Connection open(const QString& path, int flags, QString* error)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK) {
        *error = QStringLiteral("'%1' does not open: %2").arg(path, QString::fromUtf8(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)));
        return nullptr;
    }
    sqlite3_busy_timeout(db.get(), VellDAO::kBusyTimeoutMs);
    return db;
}

} // namespace

QStringList tokenKeys()
{
    return {QStringLiteral("cvcToken"), QStringLiteral("cvcTokenExpirationTime")};
}

QStringList machineLocalKeys()
{
    QStringList keys{
        QStringLiteral("watchFolderPath"),
        QStringLiteral("moveToApplicationsFolderAlertSuppress"),
        QStringLiteral("NSInitialToolTipDelay"),
        QStringLiteral("replaceLogDataOnImportCbox"),
        QStringLiteral("cvcHasLoggedIn"),
        QStringLiteral("cvcRememberPassword"),
        QStringLiteral("cvcRevealPassword"),
        QStringLiteral("cvcUserAccount"),
        QStringLiteral("cvcUsername"),
        QStringLiteral("cvcTokenExpirationTime"),
        QStringLiteral("NSNavLastRootDirectory"),
        QStringLiteral("NSNavPanelExpandedSizeForOpenMode"),
        QStringLiteral("NSNavPanelExpandedSizeForSaveMode"),
        QStringLiteral("NSSplitView Subview Frames mainSplitView"),
    };
    keys << SoftwareUpdateController::settingsKeys();
    return keys;
}

QVariantMap filteredSettings(const QVariantMap& domain, Purpose purpose)
{
    QVariantMap filtered = domain;
    for (const QString& key : tokenKeys())
        filtered.remove(key);
    if (purpose == Purpose::Backup) {
        for (const QString& key : machineLocalKeys())
            filtered.remove(key);
    }
    return filtered;
}

bool copyDatabase(const QString& sourcePath, const QString& destPath, QString* error)
{
    Connection source = open(sourcePath, SQLITE_OPEN_READONLY, error);
    if (!source)
        return false;
    Connection dest = open(destPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!dest)
        return false;
    sqlite3_backup* backup = sqlite3_backup_init(dest.get(), "main", source.get(), "main");
    if (backup == nullptr) {
        *error = QStringLiteral("the copy of '%1' cannot start: %2").arg(sourcePath, QString::fromUtf8(sqlite3_errmsg(dest.get())));
        return false;
    }
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        *error = QStringLiteral("the copy of '%1' failed: %2").arg(sourcePath, QString::fromUtf8(sqlite3_errstr(rc)));
        return false;
    }
    // The copy is one file by itself: no log beside it.
    char* message = nullptr;
    if (sqlite3_exec(dest.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, &message) != SQLITE_OK) {
        *error = QStringLiteral("the copy of '%1' cannot be finished: %2").arg(sourcePath, QString::fromUtf8(message ? message : "unknown error"));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool write(const QString& path, const Sources& sources, Purpose purpose, QString* error)
{
    if (path.isEmpty()) {
        *error = QStringLiteral("no path");
        return false;
    }
    const QDir target(path);
    const QString databaseName = QString::fromLatin1(VellDAO::kMainDatabaseName);
    const QString settingsName = QString::fromLatin1(kSettingsFileName);

    QStringList importNames = QDir(sources.fcpxImportFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                        | QDir::NoDotAndDotDot);
    importNames.sort();
    QStringList ours{databaseName, settingsName};
    ours << importNames;

    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("the folder of '%1' cannot be made").arg(path);
        return false;
    }
    const QString staging = FileReplacement::siblingPathFor(path);
    const auto fail = [&](const QString& why) {
        FileReplacement::removeItem(staging);
        *error = why;
        return false;
    };
    if (!QDir().mkdir(staging))
        return fail(QStringLiteral("'%1' cannot be made").arg(staging));
    const QDir stage(staging);

    // Saving into an existing backup keeps its other items.
    const QFileInfo existing(path);
    if (existing.isDir() && !existing.isSymLink()) {
        for (const QString& name : target.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            QString why;
            if (!ours.contains(name) && !FileReplacement::copyReplacing(target.filePath(name), stage.filePath(name), &why))
                return fail(QStringLiteral("'%1' cannot be kept: %2").arg(name, why));
        }
    }

    QString why;
    if (!copyDatabase(sources.databasePath, stage.filePath(databaseName), &why))
        return fail(why);
    for (const QString& name : std::as_const(importNames)) {
        if (!FileReplacement::copyReplacing(QDir(sources.fcpxImportFolder).filePath(name), stage.filePath(name), &why))
            return fail(QStringLiteral("'%1' cannot be copied: %2").arg(name, why));
    }
    if (!PlistFile::write(stage.filePath(settingsName), filteredSettings(sources.settings, purpose)))
        return fail(QStringLiteral("the settings cannot be written"));
    if (!FileReplacement::flushToDisk(staging, &why))
        return fail(why);
    if (!FileReplacement::replaceWithSibling(staging, path, &why))
        return fail(QStringLiteral("the backup cannot take its place: %1").arg(why));
    return true;
}

} // namespace BackupFolder

#pragma once

// Rebuilds a damaged SQLite database from the text dump of the sqlite3
// command-line program. The rebuild goes into a new file beside the damaged
// one; only when the dump was complete, the program ended well and the new
// file passes SQLite's integrity check does it take the damaged file's place.
// The damaged file (with its write-ahead log) goes to the user's trash under
// a name of its own, or beside itself under a unique name where there is no
// trash, so the user can always get it back.
//
// Every connection to the database must be closed while it runs. Runs the
// program as a child process with an argument list (never a shell) and
// waits for it: the caller shows a progress sheet first.

#include <QString>

class DatabaseRepair
{
public:
    // The dump text the tool writes, kept in the data folder while the
    // rebuild reads it.
    static constexpr const char* kDumpFileName = "repaired.sql";
    static constexpr int kRebuildTimeoutMs = 30000;
    static constexpr int kDumpTimeoutMs = 300000;

    struct Outcome {
        bool repaired = false;
        // "DataWasRepaired" or "DataNotRepaired".
        QString messageKey;
        // Where the damaged file went; empty when it stayed in place.
        QString keptDamagedPath;
        // Why it failed, for the log.
        QString failure;
    };

    // The database `fileName` in `dataFolder`, repaired with the program at
    // `toolPath` (the sqlite3 on the PATH when empty).
    DatabaseRepair(const QString& dataFolder, const QString& fileName, const QString& toolPath = QString());

    void setRebuildTimeoutMs(int ms) { m_rebuildTimeoutMs = ms; }

    // The whole repair. Not repaired: the damaged file was moved aside all
    // the same (unless even that failed), so that the program can go on
    // with a fresh database, and nothing of the rebuild is left behind.
    Outcome run();

    // A dump is complete when its last 16 characters, upper-cased, hold
    // "COMMIT;": the program ends a good dump with that statement and one
    // that met errors with "ROLLBACK; -- due to errors".
    static bool isCompleteDump(const QByteArray& dump);

    // The sqlite3 program on the PATH, else "/usr/bin/sqlite3".
    static QString defaultToolPath();

private:
    QString keepDamagedFile(QString* failure);
    QString databasePath() const;

    QString m_dataFolder;
    QString m_fileName;
    QString m_toolPath;
    int m_rebuildTimeoutMs = kRebuildTimeoutMs;
};

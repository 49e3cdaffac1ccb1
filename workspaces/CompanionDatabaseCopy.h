#pragma once

// A private copy of a database file that came from outside (a companion log,
// a downloaded database), made so that reading it can never change the
// original: attaching a file in write-ahead-log mode and detaching it again
// checkpoints the log into the file and removes it, which would rewrite the
// user's file.
//
// The copy lies in a fresh, uniquely named folder inside the data folder,
// under the original's name, together with the file's "-wal", "-shm" and
// "-journal" companions when they exist, so the copy holds every committed
// change of the original. The
// folder and everything in it are removed when the object goes.

#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;

class CompanionDatabaseCopy
{
public:
    explicit CompanionDatabaseCopy(const QString& sourcePath);
    ~CompanionDatabaseCopy();
    CompanionDatabaseCopy(const CompanionDatabaseCopy&) = delete;
    CompanionDatabaseCopy& operator=(const CompanionDatabaseCopy&) = delete;

    // Whether the copy was made; a source that is not a regular file, or
    // that cannot be read, gives none.
    bool isValid() const { return !m_path.isEmpty(); }
    // The copy's path; empty when there is none.
    QString path() const { return m_path; }

    // Removes the copies that a program ended by force left in the data
    // folder. Only one copy of the program runs for a user, so at its start
    // none of them is in use. Answers the folders removed.
    static QStringList removeLeftovers();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
};

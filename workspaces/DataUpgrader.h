#pragma once

// Brings one database file up to date before the application uses it: the
// main database (the empty path; tested at launch, before an open request
// and after a restore) or a companion log the user chose. Each record class
// answers for its own table and owns its own upgrade; the upgrader fixes
// which record objects serve a path, the order of the tests and of the run,
// the move of old preference keys into slate-field rows, the catalogue's
// old key names, and the report.
//
// The test answers whether anything needs upgrading; on YES the record
// objects stay loaded for the run. The run asks every table again, upgrades
// each that needs it in a fixed order, and ends by sending
// "dataUpgradeComplete" with the tested path to its action target. It has
// no failure path of its own: a record class that fails logs and goes on,
// and the report always comes. Main thread only; the run blocks until the
// report has been delivered.
//
// A companion log reaches the upgrader only as the caller's private copy, so
// upgrading in place never touches the file the user chose.

#include "ActionsDelegateHandle.h"

#include <QString>

#include <memory>

class History;
class HistoryFields;
class Projects;
class ShotNotes;
class TextFields;

class DataUpgrader
{
public:
    DataUpgrader();
    ~DataUpgrader();
    DataUpgrader(const DataUpgrader&) = delete;
    DataUpgrader& operator=(const DataUpgrader&) = delete;

    void setActionTarget(ActionsDelegate* target) { m_actionTarget = ActionsDelegateHandle(target); }

    // The empty path means the main database. On NO the record objects are
    // released at once.
    bool needsDataUpgradeForDatabaseFilePath(const QString& path);
    bool needsDataUpgrade() { return needsDataUpgradeForDatabaseFilePath(QString()); }
    // Runs every needed upgrade on the path of the last test, then reports.
    void upgradeAllData();
    void dataUpgradeComplete();

    void loadMyDatabases();
    void unloadMyDatabases();
    // Old settings keys ("rollLabel" ...) into the file's slate-field rows.
    void convertPrefs();
    void convertPrefNamedToLabelForField(const QString& key, const QString& fieldName);
    void convertPrefNamedToTextForField(const QString& key, const QString& fieldName);
    void convertPrefNamedToInputStyleForField(const QString& key, const QString& fieldName);
    // Old catalogue key names, then the catalogue's own upgrade.
    void convertHistoryFields();

    void logElapsedTimeSinceForTaskName(double startTime, const QString& taskName);
    bool isLoggingEnabled() const { return m_isBetaBuild; }
    QString myDatabasePath() const { return m_myDatabasePath; }

    // Whether old-style preferences are waiting to be moved into a file.
    static bool hasOldStylePrefs();

private:
    // A record object the upgrader made itself, or one of the application's
    // live objects it only borrows (the main database by its file name).
    template <class T>
    struct Held {
        std::unique_ptr<T> own;
        T* borrowed = nullptr;
        T* get() const { return own ? own.get() : borrowed; }
        explicit operator bool() const { return get() != nullptr; }
        T* operator->() const { return get(); }
        void reset()
        {
            own.reset();
            borrowed = nullptr;
        }
    };

    ActionsDelegateHandle m_actionTarget;
    QString m_myDatabasePath;
    bool m_isBetaBuild = false;
    Held<Projects> m_myProjects;
    Held<History> m_myHistory;
    Held<HistoryFields> m_myHistoryFields;
    Held<TextFields> m_myTextFields;
    Held<ShotNotes> m_myShotNotes;
};

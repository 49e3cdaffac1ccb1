#pragma once

// Builds companion-app log databases for tests: the tables `projects`,
// `shots` and `shotnotes` with exactly the columns of the application's
// default database (their CREATE statements are read from it), filled with
// the rows a test describes. Links inside the file (`project_id`,
// `mastershot_id`, `history_id`, `notesCount`) are worked out from the
// identifiers, as the companion app keeps them.
//
// Rows that share an identifier (a take logged twice) are all written, each
// with a key of its own; links point at the first.
//
// Times: a take or note is placed on its `day` at its timecode, read at its
// take's frame rate; `dateCreated` and `dateOut` are the local midnight of
// the day plus the timecode's seconds. A test that lines takes up with clips
// sets the day and the timecodes.
//
// twoProductions() is the standard log: a 25 fps production with a
// multi-camera master and timed list notes, a 29.97 drop-frame production,
// a note whose take is not in the file, and names with no-break spaces.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class CompanionLogBuilder
{
public:
    struct Project {
        QString uuid;
        QString production;
        QString project_name;
        QVariantMap more; // further columns by name
    };
    struct Take {
        QString uuid;
        QString project_uuid;
        QString scene;
        QString take;
        QString cam = QStringLiteral("A");
        QString fps = QStringLiteral("25");
        bool dropFrame = false;
        QDate day;
        QString timecodeIn;
        QString timecodeOut;
        QString mastershot_uuid;
        QVariantMap more;
    };
    struct Note {
        QString uuid;
        QString shot_uuid; // may name no take of the file
        QString kind = QStringLiteral("text");
        QString note;
        QDate day;
        QString timecode;
        QString timecodeOut;
        QVariantMap more;
    };

    // How the written file keeps its last changes.
    enum class Journal {
        Rollback,              // everything in the database file itself
        WriteAheadLogUnmerged, // WAL mode, the rows still in the "-wal" file beside it
    };

    // Identifiers and names of the standard log.
    static constexpr const char* kHarbourProjectUUID = "PROJ-HARBOUR-25";
    static constexpr const char* kNightMarketProjectUUID = "PROJ-NIGHTMARKET-2997DF";
    static const QString kHarbourProduction;     // "Harbour" NO-BREAK SPACE "Lights"
    static const QString kHarbourProjectName;    // "Harbour" NARROW NO-BREAK SPACE "Lights Unit" ...
    static const QString kNightMarketProduction; // "Night Market"
    static constexpr const char* kHarbourTake1 = "TAKE-H-12-1";
    static constexpr const char* kHarbourTake2 = "TAKE-H-12-2";
    static constexpr const char* kHarbourMaster = "TAKE-H-MC-14-1";
    static constexpr const char* kHarbourCameraA = "TAKE-H-MC-14-1-A";
    static constexpr const char* kHarbourCameraB = "TAKE-H-MC-14-1-B";
    static constexpr const char* kHarbourListCarrier = "TAKE-H-LIST";
    static constexpr const char* kNightMarketTake1 = "TAKE-N-3-1";
    static constexpr const char* kNightMarketTake2 = "TAKE-N-3-2";
    static constexpr const char* kMissingTake = "TAKE-NOT-IN-FILE";
    static constexpr const char* kNoteOnHarbourTake1 = "NOTE-H-12-1";
    static constexpr const char* kLocationNote = "NOTE-H-LIST-L";
    static constexpr const char* kPeopleNote = "NOTE-H-LIST-P";
    static constexpr const char* kMarkerNote = "NOTE-H-LIST-M";
    static constexpr const char* kNightMarketNote = "NOTE-N-3-2";
    static constexpr const char* kNoteWithoutTake = "NOTE-ORPHAN";

    // The standard log, all on one day (14 March 2026), ready to be changed.
    static CompanionLogBuilder twoProductions();
    static QDate standardDay() { return QDate(2026, 3, 14); }

    Project& addProject(const QString& uuid, const QString& production);
    Take& addTake(const QString& uuid, const QString& projectUUID);
    Note& addNote(const QString& uuid, const QString& shotUUID);

    QList<Project>& projects() { return m_projects; }
    QList<Take>& takes() { return m_takes; }
    QList<Note>& notes() { return m_notes; }
    // The row with that identifier; fails the test when there is none.
    Take& take(const QString& uuid);
    Note& note(const QString& uuid);

    // The file's table lacks the column, or has one the application's lacks.
    void omitColumn(const QString& table, const QString& column);
    void addColumn(const QString& table, const QString& column, const QString& type);
    // The file has no such table at all.
    void omitTable(const QString& table);

    // Overwrites the first page of the table in the written file with bytes
    // that are no page, as a failing disk or an interrupted copy leaves it.
    static bool damageTablePage(const QString& path, const QString& table);

    // Leaves the index holding only the rows for which the condition holds,
    // while the file still declares it an index of every row: a table whose
    // index misses rows, as a failing disk or an interrupted write leaves it.
    static bool dropIndexEntries(const QString& path, const QString& index, const QString& keptWhere);

    // Writes a new file at the path (an existing one is an error); fails the
    // test and answers false when the file cannot be made.
    bool writeTo(const QString& path, Journal journal = Journal::Rollback) const;

    // Seconds since 1970 of the timecode on the day, at the rate.
    static double momentOf(const QDate& day, const QString& timecode, const QString& fps, bool dropFrame);

private:
    struct ColumnChange {
        QString table;
        QString column;
        QString type; // empty: the column is dropped
    };

    const Take* findTake(const QString& uuid) const;
    QList<QVariantMap> projectRows() const;
    QList<QVariantMap> takeRows() const;
    QList<QVariantMap> noteRows() const;

    QList<Project> m_projects;
    QList<Take> m_takes;
    QList<Note> m_notes;
    QList<ColumnChange> m_columnChanges;
    QStringList m_omittedTables;
};

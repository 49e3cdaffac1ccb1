#pragma once

// The project record: one row of `projects` per production of the
// companion app's shot log. A project is `pk` inside one database file,
// `project_uuid` across files and `production` (its name) to the user; takes
// point to it by `project_id` and `project_uuid`.
//
// The save keeps the name clean (no no-break spaces, no blanks at either
// end, the episode folded in with "#", `project_name` its upper case) and
// follows a rename that the folding made into the application's slate field
// "Production" and the current-project setting, but only for a record on
// the main database: a companion file's projects never rename the
// application's current project.

#include "RecordColumns.h"
#include "VellActiveRecord.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <span>

class HeldAnswers;

// Columns 1 to 41 of `projects` in table order. `vividodiListGroups` is the
// stored JSON text; the record works with its dictionary.
struct ProjectRow {
    QString production;
    QString episode;
    QString producer;
    QString clientName;
    QString clientAddress;
    QString clientPhone;
    QString logoFileName;
    QString clapperImageNameTop;
    QString clapperImageNameBot;
    QString slateBackgroundImage;
    QString timeCodeColorName;
    QString fontName;
    QString textColorName;
    QString cameraFormat;
    QString soundRecorderNames;
    QString soundMedia;
    QString soundFileType;
    QString soundSampleRate;
    QString soundBitDepth;
    QString soundToneLevel;
    QString timecodeFontName;
    QString clapperHingeImageName;
    QString copyright;
    QString project_uuid;
    QString historyEmailBCC;
    QString historyEmailAddress;
    QString historyEmailContents;
    bool clapperHingeOnRight = false;
    bool scriptForMultiCam = false;
    QString pdfScriptName;
    QString vividodiListGroups;
    double runningTime = 0;
    QString projectDirector;
    QString scriptBreakdownColors;
    QString project_name;
    QString scriptBreakdownScenePrefix;
    QString scriptBreakdownScannedPdfName;
    double scriptBreakdownScannedPageCount = 0;
    QString projectAbbrev;
    qint64 shootDayScale = 0;
    qint64 scriptFormat = 0;
};

#define PROJECT_FIELD(Type, name, setter)                \
    Type name() const { return m_row.name; }             \
    void setter(const Type& value) { m_row.name = value; }

class Projects : public VellActiveRecord
{
public:
    static constexpr int kColumnCount = 42;
    // Every stored project has at least the columns up to soundToneLevel.
    static constexpr int kOldestColumnCount = 21;

    Projects();
    ~Projects() override;

    static std::span<const RecordColumn<ProjectRow>> columns();
    static QString createTableStatement(const QString& tableName);

    // The group titles of a stored JSON text: only a JSON object counts and
    // only its text values; anything else reads as no title.
    static QVariantMap listGroupsFromJson(const QString& text);
    // The name with the episode folded in ("Show #1" + "2" = "Show #2",
    // "Show" + "12" = "Show #12"); unchanged when either is empty or the
    // name already holds the episode.
    static QString productionWithEpisode(const QString& production, const QString& episode);
    // Without tabs and Unicode space separators at either end (line breaks stay).
    static QString trimmedOfBlanks(const QString& text);

    void wakeFromInit() override;
    void loadFieldMembers() override;
    void nuInstance() override;
    void save() override;
    using VellActiveRecord::saveStringToTableFieldForRecordWithID;
    void saveStringToTableFieldForRecordWithID(const QString& text, const QString& column, qint64 recordID) override;
    void saveStringToTableFieldForRecordWithID(const QString& text, const QString& table, const QString& column,
                                               qint64 recordID) override;

    // ---- Rows held for an export ----
    // An export opens the project of every take it writes: while the rows
    // are held (see HeldAnswers), openWithIntegerID loads them from one read
    // of the table, and a project opened before takes the values it loaded
    // with then (the settings that fill its empty look fields do not change
    // during an export). Holding begins a read snapshot on the connection
    // when none is open, and releasing ends it. Answers whether they are held.
    bool holdRowsForReading();
    void releaseRowsForReading();
    // Hides the base's: a held row is loaded from memory.
    void openWithIntegerID(qint64 pk);

    void openProjectNamed(const QString& name);
    void refreshAppearanceFields();
    // Whether the record works on the application's own database file.
    bool isOnMainDatabase() const;

    // Lookups by name or identifier.
    qint64 idForProjectNamed(const QString& name);
    qint64 idForProjectUUID(const QString& projectUUID);
    QVariant stringForFieldNamedInProjectNamed(const QString& column, const QString& name);
    QVariantList itemsForFieldNameInProjectNamesArray(const QString& column, const QVariantList& names);
    QVariantList uuidsForProjectNamesInArray(const QVariantList& names);
    QVariantList scriptNamesForProjectNamesInArray(const QVariantList& names);
    QVariantList recordsForProjectNamed(const QString& name);

    // Lists and counts.
    QVariantList allTitles();
    QVariantList allIDs();
    qint64 countProjects();
    qint64 countShotsForProjectWithID(qint64 projectID);
    QVariantList titlesForListWhereSortByDirection(const QString& whereClause, const QString& sortKey,
                                                   const QString& direction);
    QVariantList titlesForListWhereSortBy(const QString& whereClause, const QString& sortKey);
    QVariantList titlesForListSortBy(const QString& sortKey);

    // Fields by id, group titles and text statistics.
    QVariantMap vividodiListGroupsDictForProjectID(qint64 projectID);
    void saveVividodiListGroupsDictForProjectID(const QVariantMap& groups, qint64 projectID);
    QString stringFromAllProjectsForFieldName(const QString& column);
    static qint64 countEmailAddressesInString(const QString& text);
    qint64 countEmailAddressesForFieldNameInProjectNamed(const QString& column, const QString& name);
    qint64 countEmailAddressesFromAllProjectsForFieldName(const QString& column);

    // Changes.
    void deleteForProjectID(qint64 projectID);
    void deleteLogosForProjectUUID(const QString& projectUUID);
    void deleteProjectNamed(const QString& name);
    void pdfWasDeletedForScriptName(const QString& scriptName);
    qint64 cv_repointScriptNameToScriptNameForProjectUUIDs(const QString& oldName, const QString& newName,
                                                           const QVariantList& projectUUIDs);
    void syncEpisodeToShotsWithEpisode(const QString& episode);
    QVariantList titlesFromSharedDataSQL();
    qint64 createNewProjectAndReturnID();
    void saveClapperDecorDataInOpenProject();

    // ---- Shoot-day scale (ProjectsShootDayScale.cpp) ----------------------------
    // A project's stored shoot days are its day numbers times its scale, so
    // that at scale 10 the stored 35 is day 3.5. A scale below 10 means whole
    // days (normalised to 1); 10, 100 and 1000 show and read back exactly.
    static qint64 normalizedShootDayScale(qint64 scale);
    // 0 for whole days, else the scale's decimal digits less one.
    static qint64 cv_decimalDigitsForShootDayScale(qint64 scale);
    // "3.5", "3", "-0.5", "3.05": the fraction padded to the decimal places.
    static QString displayStringForShootDayScale(qint64 shootDay, qint64 scale);
    // Reads "3.5" or "3,5"; extra decimals are cut, missing ones count as 0.
    static qint64 shootDayFromDisplayStringScale(const QString& text, qint64 scale);
    // 1 for an id below 1 or a project without a scale.
    qint64 shootDayScaleForProjectID(qint64 projectID);
    qint64 shootDayScaleForProjectNamed(const QString& name);
    QString displayStringForShootDayProjectID(qint64 shootDay, qint64 projectID);
    bool anyProjectUsesScaledShootDays();
    // Multiplies the project's shoot days in every table that holds them and
    // stores the scale, all in one batch: true when the whole-day project was
    // converted; false, with nothing changed, for a project that already has
    // a decimal scale, a scale that means whole days or a failed statement.
    // A table the file lacks is passed over.
    bool convertProjectIDToShootDayScale(qint64 projectID, qint64 scale);
    qint64 scriptFormatForProjectID(qint64 projectID);
    void saveScriptFormatForProjectID(qint64 scriptFormat, qint64 projectID);

    // ---- Production-name analysis (ProjectsNameAnalysis.cpp) ---------------
    // Words are the pieces between blanks (tab, Unicode space separators);
    // an abbreviation has at most 12 letters, digits, "-" or spaces.
    static QStringList significantWordsFromProduction(const QString& production);
    static QString suggestedAbbrevFromProduction(const QString& production);
    static QString sanitizedAbbrev(const QString& text);
    static QString trailingEpisodeDigitsFromProduction(const QString& production);
    static QString productionNameWithoutTrailingEpisode(const QString& production);
    static QString filenameRootForProductionAbbrevUseAbbrev(const QString& production, const QString& abbrev,
                                                             bool useAbbrev);
    static QString titlePrefixForProductionAbbrevEpisodeUseAbbrev(const QString& production, const QString& abbrev,
                                                                   const QString& episode, bool useAbbrev);
    // Both look the project up on the main database.
    static QString titlePrefixForProjectIDUseAbbrev(qint64 projectID, bool useAbbrev);
    static QString titlePrefixForProjectNamedUseAbbrev(const QString& production, bool useAbbrev);

    // ---- Data upgrade (ProjectsUpgrade.cpp) --------------------------------
    // The columns later layouts added, in the order they are added.
    static QList<QStringList> laterColumnPairs();
    // After one upgrade the test answers NO, provided the shot log's upgrade
    // of the same file has named the projects without a name.
    bool needsDataUpgrade() override;
    void upgradeAllData() override;
    // Every project whose name holds a no-break space gets a clean name; a
    // clash with another project's name is settled by take count and a
    // "Name (2)" suffix. Answers the number of projects renamed.
    qint64 cv_healNonBreakingSpaceNames();
    qint64 cv_projectIDNamedExcludingID(const QString& production, qint64 excludedID);
    QString cv_uniqueSuffixedNameForBaseExcludingID(const QString& base, qint64 excludedID);
    void cv_renameProjectIDToUniqueSuffixOfBase(qint64 projectID, const QString& base);
    // Every named project without an abbreviation gets the proposal of its
    // name (stored even when the proposal is empty).
    void populateProjectAbbrevs();

    const ProjectRow& row() const { return m_row; }
    ProjectRow& row() { return m_row; }
    QVariantMap vividodiListGroupsDict() const { return m_vividodiListGroupsDict; }
    void setVividodiListGroupsDict(const QVariantMap& groups) { m_vividodiListGroupsDict = groups; }

    PROJECT_FIELD(QString, production, setProduction)
    PROJECT_FIELD(QString, episode, setEpisode)
    PROJECT_FIELD(QString, producer, setProducer)
    PROJECT_FIELD(QString, clientName, setClientName)
    PROJECT_FIELD(QString, clientAddress, setClientAddress)
    PROJECT_FIELD(QString, clientPhone, setClientPhone)
    PROJECT_FIELD(QString, logoFileName, setLogoFileName)
    PROJECT_FIELD(QString, clapperImageNameTop, setClapperImageNameTop)
    PROJECT_FIELD(QString, clapperImageNameBot, setClapperImageNameBot)
    PROJECT_FIELD(QString, slateBackgroundImage, setSlateBackgroundImage)
    PROJECT_FIELD(QString, timeCodeColorName, setTimeCodeColorName)
    PROJECT_FIELD(QString, fontName, setFontName)
    PROJECT_FIELD(QString, textColorName, setTextColorName)
    PROJECT_FIELD(QString, cameraFormat, setCameraFormat)
    PROJECT_FIELD(QString, soundRecorderNames, setSoundRecorderNames)
    PROJECT_FIELD(QString, soundMedia, setSoundMedia)
    PROJECT_FIELD(QString, soundFileType, setSoundFileType)
    PROJECT_FIELD(QString, soundSampleRate, setSoundSampleRate)
    PROJECT_FIELD(QString, soundBitDepth, setSoundBitDepth)
    PROJECT_FIELD(QString, soundToneLevel, setSoundToneLevel)
    PROJECT_FIELD(QString, timecodeFontName, setTimecodeFontName)
    PROJECT_FIELD(QString, clapperHingeImageName, setClapperHingeImageName)
    PROJECT_FIELD(QString, copyright, setCopyright)
    PROJECT_FIELD(QString, project_uuid, setProject_uuid)
    PROJECT_FIELD(QString, historyEmailBCC, setHistoryEmailBCC)
    PROJECT_FIELD(QString, historyEmailAddress, setHistoryEmailAddress)
    PROJECT_FIELD(QString, historyEmailContents, setHistoryEmailContents)
    PROJECT_FIELD(bool, clapperHingeOnRight, setClapperHingeOnRight)
    PROJECT_FIELD(bool, scriptForMultiCam, setScriptForMultiCam)
    PROJECT_FIELD(QString, pdfScriptName, setPdfScriptName)
    PROJECT_FIELD(double, runningTime, setRunningTime)
    PROJECT_FIELD(QString, projectDirector, setProjectDirector)
    PROJECT_FIELD(QString, scriptBreakdownColors, setScriptBreakdownColors)
    PROJECT_FIELD(QString, project_name, setProject_name)
    PROJECT_FIELD(QString, scriptBreakdownScenePrefix, setScriptBreakdownScenePrefix)
    PROJECT_FIELD(QString, scriptBreakdownScannedPdfName, setScriptBreakdownScannedPdfName)
    PROJECT_FIELD(double, scriptBreakdownScannedPageCount, setScriptBreakdownScannedPageCount)
    PROJECT_FIELD(QString, projectAbbrev, setProjectAbbrev)
    PROJECT_FIELD(qint64, shootDayScale, setShootDayScale)
    PROJECT_FIELD(qint64, scriptFormat, setScriptFormat)

private:
    // Whether a column name from a caller is one of this table's.
    static bool isKnownColumn(const QString& column);
    void followRename(const QString& oldName, const QString& newName);

    ProjectRow m_row;
    QVariantMap m_vividodiListGroupsDict;
    // While the rows are held: each project as it loaded from its row, so
    // that opening it again sets the same values without reading the row.
    struct LoadedProject {
        qint64 pk = 0;
        qint64 userSort = 0;
        ProjectRow row;
        QVariantMap listGroups;
    };
    std::shared_ptr<HeldAnswers> m_held;
    QHash<qint64, LoadedProject> m_heldLoaded;
    bool m_heldSnapshot = false;
};

#undef PROJECT_FIELD

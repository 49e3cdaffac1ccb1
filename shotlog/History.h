#pragma once

// The shot log gateway: the take record through which the rest of the
// application queries and changes the takes, and the owner of what every
// take needs: the project record and the sound-channel record on the same
// database file, and two date formatters.
//
// The application's long-lived instance (myApp()->myHistory()) makes its
// own companions. A further instance made without a path (on the main
// database) shares that instance's companions: the same objects, so a take
// loaded through it also moves the long-lived project record. An instance
// on another file owns companions on that file.
//
// Loading a take opens its project in myProjects; saving a take makes sure
// it has a project ("Untitled" when it names none).
//
// Queries, deletes and upgrades of the takes live in further sources of
// this class, one per concern.

#include "DateFormatter.h"
#include "HistoryTimeMatch.h"
#include "SearchClause.h"
#include "ShotTimingRow.h"
#include "Shots.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class ActionsDelegate;
class DateFormatter;
class Projects;
class SoundChannels;

class History : public Shots
{
public:
    History();
    ~History() override;

    void wakeFromInit() override;
    void loadFieldMembers() override;
    void nuInstance() override;
    void save() override;
    void openUserData() override;
    void closeUserData() override;
    void setDaoActionsDelegate(ActionsDelegate* delegate) override;
    // The takes' answers and the rows of their projects, which every opened
    // take loads.
    bool holdAnswersForReading() override;
    void releaseAnswersForReading() override;

    void configJoinedTableName();
    void loadScriptDeptDatabases();
    void loadScriptNotesDatabase();
    void addFieldsAndIndexes();
    // "`shots` s", so that queries can name columns as s.`column`.
    QString myTableNameAndAlias() const;

    // The take property that holds a slate field's value; empty for none.
    QString historyFieldForTextField(const QString& fieldName);
    bool hasHistoryFieldForTextField(const QString& fieldName);
    void configTextFieldsDict();

    qint64 idForProjectNamed(const QString& name);

    // The takes of the project that a clip's moments select (HistoryTimeMatch.h);
    // no order.
    QList<ShotTimeMatchRow> shotsWithProjectIDClipStartDateTimeClipEndDateTimeToleranceIgnoreEndTime(
        qint64 projectID, double clipStart, double clipEnd, double tolerance, bool ignoreEndTime);
    // Every candidate take of the project with its moments, for matching
    // many clips in memory; nothing when a stored moment is a text. Read
    // from alongsideFile, when named, on a connection of its own.
    std::optional<QList<ShotTimeSpanRow>> timeMatchShotsWithProjectID(qint64 projectID,
                                                                      const QString& alongsideFile = QString());

    Projects* myProjects() const { return m_myProjects.get(); }
    void setMyProjects(std::shared_ptr<Projects> projects) { m_myProjects = std::move(projects); }
    SoundChannels* mySoundChannels() const { return m_mySoundChannels.get(); }
    void setMySoundChannels(std::shared_ptr<SoundChannels> channels) { m_mySoundChannels = std::move(channels); }
    DateFormatter* myDateFormatter() const { return m_myDateFormatter.get(); }
    void setMyDateFormatter(std::shared_ptr<DateFormatter> formatter) { m_myDateFormatter = std::move(formatter); }
    DateFormatter* myShortDateFormatter() const { return m_myShortDateFormatter.get(); }
    void setMyShortDateFormatter(std::shared_ptr<DateFormatter> formatter)
    {
        m_myShortDateFormatter = std::move(formatter);
    }
    QString joinedTableName() const { return m_joinedTableName; }
    void setJoinedTableName(const QString& value) { m_joinedTableName = value; }
    QString production() const { return m_production; }
    void setProduction(const QString& value) { m_production = value; }
    QString timeCodeColorName() const { return m_timeCodeColorName; }
    void setTimeCodeColorName(const QString& value) { m_timeCodeColorName = value; }
    QHash<QString, QString> textFieldsDict() const { return m_textFieldsDict; }
    void setTextFieldsDict(const QHash<QString, QString>& value) { m_textFieldsDict = value; }

    // ---- Take lookups and id lists (HistoryLookups.cpp) --------------------
    // A project name that names no project gives the id 0, which selects
    // only takes without a project. Conditions and orders are SQL texts made
    // by the caller; they never carry outside text.
    qint64 idForLastShotInProject(const QString& projectName);
    qint64 idForLastShotInProjectWithSoundRoll(const QString& projectName, const QString& soundRoll);
    // Skips note-carrier takes and takes without scene and take.
    qint64 idForLastTakeInProject(const QString& projectName);
    qint64 idForLastChildShotWithMasterShotIDCameraLetter(qint64 masterShotID, const QString& cameraLetter);
    qint64 idForNewestShot();
    QString mostRecentProjectName();
    bool openNewestShotInProjectNamed(const QString& projectName);
    // At most one row.
    QList<ShotTimingRow> dateTimeFieldDateForShotID(qint64 shotID);
    double durationsForProjectNamed(const QString& projectName);
    // With the localized "AllProjects" the condition starts with "WHERE",
    // otherwise with "AND".
    QList<qint64> recordsForProjectNamedWhereStrOrderByStr(const QString& projectName, const QString& condition,
                                                           const QString& order);
    QList<qint64> recordsForProjectNamedOrderByStr(const QString& projectName, const QString& order);
    QList<qint64> recordsForProjectNamed(const QString& projectName);
    QList<qint64> recordsForProjectID(qint64 projectID);
    QList<qint64> shotIDsForShootDaysInProject(const QVariantList& shootDays, const QString& projectName);
    // The projects with a take on the calendar day that starts at the moment.
    QList<qint64> projectIDsForDayFromDateDouble(double localMidnight);
    // Earliest first; take id 0 lists the notes of every take.
    QList<qint64> noteRecordsForHistoryIDWhere(qint64 shotID, const QString& condition);
    QList<qint64> noteRecordsForHistoryID(qint64 shotID);
    // Distinct non-blank values, ascending; empty for a name that is no
    // column of the table.
    QVariantList arrayOfUniqueValuesForField(const QString& column);

    // ---- The main window's log list and day list (HistoryMainList.cpp) --------
    // The log list's sort keys (its columns); any other key sorts by the default.
    static constexpr const char* kDefaultLogSortKey = "dateCreated";
    static const QStringList& logListSortKeys();
    static QString usableLogSortKey(const QString& sortKey);
    // The condition that narrows the list to one local day: from the morning
    // to the next local midnight (23 or 25 hours across a clock change);
    // empty for a morning of 0.
    static QString logDayWindowClauseForMorning(double morning);
    // Rows [pk, "shots" or "shotnotes", order value] of the project's takes
    // (never the note carrier "Vividodi") and non-empty notes, in display
    // order. dateRange is a condition written against "n." that the takes'
    // half reads against "s."; "colorName" and "kind" with both halves group
    // takes and notes. Empty with neither half.
    QVariantList getIDsForShotsNotesWithProjectIDDateRangeStrSortByAscending(bool shots, bool notes, qint64 projectID,
                                                                            const QString& dateRange,
                                                                            const QString& sortKey, bool ascending);
    // The day texts of the project's logged moments, earliest first, each once.
    QStringList datesForShotsNotesWithProjectID(bool shots, bool notes, qint64 projectID);

    // ---- Counts (HistoryCounts.cpp) ------------------------------------------
    qint64 countRecordsForProjectNamed(const QString& projectName);
    // A moment above 0 is taken as seconds since 2001.
    qint64 countShotsSinceTime(double moment);
    qint64 countProjectsForShotsSinceTime(double moment);
    qint64 countShotsForDate(const QDateTime& date);
    qint64 countProjects();
    qint64 countSoundRollsForProjectNamed(const QString& projectName);
    qint64 countSoundRolls();
    qint64 countTolvaneNotesForProjectName(const QString& projectName);
    qint64 countNoteFilesUsingHistoryEmailScope() { return 0; }
    qint64 countShotsForShootDayInProject(qint64 shootDay, const QString& projectName);
    qint64 countCamerasForUnitInProject(const QString& unit, const QString& projectName);
    qint64 countRecordersForUnitInProject(const QString& unit, const QString& projectName);
    qint64 countShotsForUnitInProject(const QString& unit, const QString& projectName);
    qint64 countShotsForSoundRollInProject(const QString& soundRoll, const QString& projectName);
    qint64 countShotsCreatedAfterUntil(double from, double until);
    // Camera takes of multi-camera masters are never counted; an id of 0 or
    // below counts every project.
    qint64 countShotsForProjectWithID(qint64 projectID);
    qint64 countShotsForProjectNamed(const QString& projectName);
    qint64 countShotsForMultiCamID(qint64 masterShotID);
    qint64 countAllShots();
    // "Shots: 0003, Notes: 0005"; each take counted once.
    QString stringWithCountsForShotsAndNotesInProjectNamed(const QString& projectName);
    // "Shots: 0003, Notes: 0005": counts with four digits at least, as the
    // production chooser lines them up.
    static QString paddedCount(qint64 count);
    static QString countsTextForShotsAndNotes(qint64 shots, qint64 notes);

    // ---- Small helpers (HistoryLookups.cpp) ------------------------------------
    static QDateTime dateForDateWithHourMinute(const QDateTime& date, int hour, int minute);
    qint64 countFramesForRateStrFromInStrToOutStr(const QString& rate, const QString& in, const QString& out);
    qint64 countFramesForRateStrFromInStr(const QString& rate, const QString& in);
    static qint64 countFramesForRateStrFromStartFramesToEndFrames(const QString& rate, qint64 startFrames,
                                                                  qint64 endFrames);
    static double fpsFromString(const QString& rate);
    static QString concatPrefixSuffixWithDelimiter(const QString& prefix, const QString& suffix,
                                                   const QString& delimiter);
    static QString mapsLinkStringForLocationNameLatitudeLongitude(const QString& name, double latitude,
                                                                  double longitude);
    bool shouldAskToConfirmShootDayForDateStrInProjectNamed(qint64 shootDay, const QString& dayText,
                                                            const QString& projectName);
    void endLegacyShots() {}

    // ---- Texts and report helpers (HistoryTexts.cpp) ---------------------------
    void openProject();
    void openProjectWithID(qint64 projectID);
    void openProjectNamed(const QString& name);
    void openCurrentProject();
    // One to five black stars.
    static QString starsStringWithCount(qint64 count);
    // The empty text for 0; the shared formatter keeps the styles or format
    // set last.
    QString stringFromDateDoubleDateFormatTimeFormat(double seconds, DateFormatter::Style dateStyle,
                                                     DateFormatter::Style timeStyle);
    QString stringFromDateDoubleFormat(double seconds, DateFormatter::Style dateStyle);
    QString dateStrFromDateFormat(double seconds, DateFormatter::Style dateStyle);
    QString timeStrFromDateFormat(double seconds, DateFormatter::Style timeStyle);
    QString stringFromDateDateFormatTimeFormat(double seconds, DateFormatter::Style dateStyle,
                                               DateFormatter::Style timeStyle);
    QString dateStringFromDateDoubleFormatString(double seconds, const QString& format);
    QString unixDateStringFromDateDouble(double seconds);
    QString shortLocalizedDateStrFromDateDouble(double seconds);
    // A file name (not a path) that names nothing yet in the folder.
    static QString uniqueFilenameForPathRootSuffix(const QString& folder, const QString& root, const QString& suffix);
    static QString emailEscapeString(const QString& text);
    static QString emailFormatXMLstr();
    qint64 projectIDforCurrentScope();
    QList<qint64> projectIDsForCurrentScope();
    QString stringForCurrentScopeProjectField(const QString& column);
    QString emailToAddressForCurrentScope();
    QString emailBCCaddrForCurrentScope();
    QString andWhereForEmailScope() { return QString(); }
    static QString andWhereStrForSoundRollScopeStr(const QString& scope);
    QVariantList recordsWithEmptyResolutionForEmailScope();
    QVariantList recordsWithMissingPictureFilenameSuffixForEmailScope();
    void replaceEmptyResolutionInEmailScopeWithResolution(const QString& resolution);
    QString statsStringForShotsLoggedSinceTime(double moment);

    // ---- Take helpers (HistoryTakeHelpers.cpp) -----------------------------------
    bool isMultiCamShotID(qint64 shotID);
    QString camLetterOfMultiCamShotID(qint64 shotID);
    void updateInProgressMultiCamShotsWithTitle(const QString& title);
    void endAllUnSyncedMultiCamShotsWithTime(double moment);
    void endShotForCameraFieldNameTime(const QString& fieldName, double moment);
    void loadCamRowInfoForNewestShotForCameraInUnitInProject(const QString& camera, const QString& unit,
                                                             const QString& projectName);
    void saveAsSoundShotWithID(qint64 shotID);
    qint64 soundShotIDforTakeKeyStrProjectID(const QString& takeKey, qint64 projectID);
    qint64 idForNewestSoundDevicesShot();
    QVariantMap idAndSoundDevicesTakeHandleForNewestShot();
    void cloneChannelsFromShotIDToShotID(qint64 sourceID, qint64 targetID);
    void circleTakeInShotID(bool circled, qint64 shotID);
    void toggleTakeCircleInShotID(qint64 shotID);
    bool isTakeCircledForShotUUID(const QString& shotUUID);
    bool isTakeCircledForDisplaySceneTakeShootDayProjectID(const QString& scene, const QString& take,
                                                           qint64 shootDay, qint64 projectID);
    // The production of the take's project, whatever number of camera rows
    // the take has.
    QString projectNameForShotID(qint64 shotID);
    bool shotExistsWithID(qint64 shotID);
    qint64 idForShotWithPictureFilename(const QString& fileName);
    QStringList unitsForProject(const QString& projectName);
    QList<qint64> shootDaysForProjectSortDirection(const QString& projectName, const QString& direction);
    QStringList soundRollsForProjectSortDirectionShootDay(const QString& projectName, const QString& direction,
                                                          qint64 shootDay);
    QStringList soundRollsForProjectSortDirection(const QString& projectName, const QString& direction);
    static bool hasNonNumericDataInSoundRollsArray(const QStringList& rolls);
    QStringList distinctCamLettersUsingHistoryEmailScope();
    void saveNewShotWithProjectID(qint64 projectID);
    void saveNewShotNoteForShotID(const QString& text, qint64 shotID);
    // Notes, sound channels and camera rows stay with their takes.
    void moveShotsFromProjectIDToProjectID(qint64 sourceID, qint64 targetID);
    qint64 updateREDshotFilenameTimecodeInTimecodeOut(const QString& fileName, const QString& timecodeIn,
                                                      const QString& timecodeOut);
    static QString cleanedStringForTimecodeString(const QString& text);
    // Accepted and ignored: the companion app's live logging has no part here.
    void addNewShotWithID(qint64) {}
    void saveSoundFieldsForShotID(qint64) {}
    void startShotForCameraFieldNameTime(const QString&, double) {}
    void endShotForCameraFieldNameTimeFalseTake(const QString&, double, bool) {}
    void writeToHistoryForCameraField(const QString&) {}
    void updateShotUUIDinRelatedTables() {}
    void searchForTextInFieldReplaceWithTextWhereStr(const QString&, const QString&, const QString&, const QString&) {}

    // ---- Scenes, script pages and set-ups (HistoryScenes.cpp) -------------------
    // Over the script columns of the takes. A set-up is a scene with its
    // prefix (`scriptPrefixScene` then `scene`); a shoot-day list text is read
    // with HistoryQuerySupport::shootDaysFromListText. Rows of several columns
    // come as dictionaries keyed by column name or as arrays, as each says.
    bool hasLoggedShotsForScriptSceneSetupProjectIDShootDay(const QString& sceneRoot, const QString& setup,
                                                            qint64 projectID, qint64 shootDay);
    // Dictionaries, newest first: `pk` alone when circled only, else `pk`,
    // `guiName` ("Scene 12A, Take 3") and `circledTake`; without a scene the
    // ten newest takes. Empty for a name that names no project.
    QVariantList recentTakesForSceneForProjectNamedCircledOnly(const QString& scene, const QString& projectName,
                                                               bool circledOnly);
    // Arrays [scene, take, prefix], newest first, from every project's takes
    // of the shoot day: the name takes no part.
    QVariantList recentScenesAndTakesForProjectNamedShootDayLimit(const QString& projectName, qint64 shootDay,
                                                                  qint64 limit);
    // Arrays [pk, scene, take, prefix, scene root], as the previous.
    QVariantList recentShotIDsForProjectNamedShootDayLimit(const QString& projectName, qint64 shootDay, qint64 limit);
    // By take number.
    QList<qint64> shotIDsForScenePrefixShootDayProjectID(const QString& scene, const QString& prefix, qint64 shootDay,
                                                         qint64 projectID);
    QList<qint64> shotIDsForScenePrefixScriptPageShootDayProjectID(const QString& scene, const QString& prefix,
                                                                   const QString& scriptPage, qint64 shootDay,
                                                                   qint64 projectID);
    // Dictionaries `scene`, `scriptPrefixScene`, `fullScene`, one per set-up of
    // the scene root; the prefix takes no part.
    QVariantList uniqueScenesForScriptScenePrefixShootDayProjectID(const QString& sceneRoot, const QString& prefix,
                                                                   qint64 shootDay, qint64 projectID);
    // Over the takes whose scene row (companion table `script_scenes`) is not
    // left out of the progress report; 0 or no row where that table is missing.
    double createdDoubleForShotAfterCreateDoubleShootDayProjectID(double moment, qint64 shootDay, qint64 projectID);
    void openShotForShootDayAfterCreateDateProjectID(qint64 shootDay, double moment, qint64 projectID);
    double createdDoubleForLastShotOnShootDayProjectID(qint64 shootDay, qint64 projectID);
    QStringList uniqueScriptPagesInProject(const QString& projectName);
    // By the page's number, then its text.
    QStringList uniqueScriptPagesForShootDaysStrInProject(const QString& shootDays, const QString& projectName);
    QList<qint64> uniqueShootDaysForScriptPageStrInProject(const QString& scriptPage, const QString& projectName);
    // Dictionaries `page`, `setupCount`, `takeCount`, by the page's number.
    QVariantList scriptPagesWithCountsForShootDaysStrInProject(const QString& shootDays, const QString& projectName);
    // Dictionaries `scriptPrefixScene`, `scene`, `setup`, `pages` (comma
    // separated), `pageCount`, `takeCount`: the set-ups logged on more than
    // one page. Without days, the whole project.
    QVariantList pageAssignmentInconsistenciesForProjectID(qint64 projectID);
    QVariantList pageAssignmentInconsistenciesForProjectIDShootDaysStr(qint64 projectID, const QString& shootDays);
    // The page most takes of the set-up name, ties to the one with the newest take.
    QString establishedScriptPageForScenePrefixProjectID(const QString& scene, const QString& prefix,
                                                         qint64 projectID);
    void setScriptPageForScenePrefixProjectID(const QString& scriptPage, const QString& scene, const QString& prefix,
                                              qint64 projectID);
    // The companion's scanned-script pages have no counterpart here.
    QVariantList uniquePDFpageNumbersForShootDayInProject(qint64, const QString&) { return {}; }
    void zeroScriptPageNumbersForShootDayProjectID(qint64, qint64) {}
    void updateScriptPageNumberForScriptPageID(qint64, qint64) {}
    // Completed wild-track set-ups (prefix "WT") before the day, or on it.
    qint64 countWildTracksPriorToShootDayInProject(bool before, qint64 shootDay, const QString& projectName);
    // Always 0: the per-set-up count it sums has no data to count here.
    qint64 countSetupsPriorToShootDayInProject(bool before, qint64 shootDay, const QString& projectName);
    qint64 countSetupsForSceneRootSetupPrefixShootDayProjectIDShotIDs(const QString&, const QString&, const QString&,
                                                                      qint64, qint64, const QVariantList&)
    {
        return 0;
    }
    // Each scene (by lower case) counts its camera letters, at least 1.
    qint64 deprecatedCountSetupsPriorToShootDayInProject(bool before, qint64 shootDay, const QString& projectName);

    // ---- Search lists and circle marks (HistorySearch.cpp) ------------------------
    // The shoot day of a search that asks for no shoot day.
    static constexpr qint64 kNoShootDay = -2147483648LL;
    // An ORDER BY list without the keywords, always starting with the
    // production; the production alone for an empty field or direction and
    // for a field that names no take column. Directions read as in
    // HistoryQuerySupport::directionText.
    static QString buildSortStrForFieldSortDirection(const QString& field, const QString& direction);
    // Each non-empty value adds one condition: slate, roll, take and unit
    // equal; the sound roll equal, or one of its comma-separated elements;
    // the scene containing the text (wildcards in it are plain characters);
    // the shoot day equal unless it is kNoShootDay.
    static SearchClause buildWhereClauseFromSlateRollSoundRollSceneTakeUnitShootDay(
        const QString& slate, const QString& roll, const QString& soundRoll, const QString& scene,
        const QString& take, const QString& unit, qint64 shootDay);
    // An empty name or the localized "AllProjects" searches every project
    // with a production and orders by production first.
    QList<qint64> documentsInProjectSearchClauseSortBySortDirection(const QString& projectName,
                                                                    const SearchClause& clause, const QString& field,
                                                                    const QString& direction);
    // One id list per name, in the names' order; no names gives one empty list.
    QList<QList<qint64>> shotsForProjectsInArraySearchClauseSortBySortDirection(const QStringList& projectNames,
                                                                                const SearchClause& clause,
                                                                                const QString& field,
                                                                                const QString& direction);
    // The productions, by name, that have takes under the condition.
    QStringList titlesForProjectSearchClause(const QString& projectName, const SearchClause& clause);
    // A take with several camera rows counts once per camera row.
    qint64 countShotsForProjectInArraySearchClause(const QStringList& projectNames, const SearchClause& clause);
    qint64 countCircledShotsForProjectInArraySearchClause(const QStringList& projectNames,
                                                          const SearchClause& clause);
    void circleTakesForProjectInArraySearchClause(bool circle, const QStringList& projectNames,
                                                  const SearchClause& clause);
    void circleTakesForIDsInArray(bool circle, const QVariantList& shotIDs);

    // ---- Shoot-day replacement in the script tables (HistoryShootDays.cpp) -------
    // Carries the companion's script records of a scene or of a whole shoot
    // day (`script_scenes`, `script_scenes_more`, `script_notes`,
    // `script_shootdays`) from one shoot day of a project to another: moved
    // (the source day loses them) or, with copyOnly, copied. Shoot days are
    // the companion's day numbers, so a take's clock time never decides its
    // day. Each operation changes everything it should or nothing; a table
    // the file lacks is passed over, and carrying a day onto itself changes
    // nothing. An absent optional means "any"; a given one must match.
    qint64 cv_dayReplaceTakesLeftForProjectIDShootDayScriptScenePrefix(qint64 projectID, qint64 shootDay,
                                                                       const std::optional<QString>& scriptScene,
                                                                       const std::optional<QString>& prefix);
    // The number after the first "`project_id` = '" of a condition; 0 for none.
    static qint64 cv_dayReplaceProjectIDFromWhereStr(const QString& condition);
    void cv_dayReplaceCarrySceneRecordsForRootPrefixProjectIDFromShootDayToShootDayCopyOnly(
        const std::optional<QString>& sceneRoot, const std::optional<QString>& prefix, qint64 projectID,
        qint64 fromShootDay, qint64 toShootDay, bool copyOnly);
    void cv_dayReplaceCarrySceneRootPrefixNoteKeyProjectIDFromShootDayToShootDayCopyOnly(
        const std::optional<QString>& sceneRoot, const std::optional<QString>& prefix,
        const std::optional<QString>& noteKey, qint64 projectID, qint64 fromShootDay, qint64 toShootDay,
        bool copyOnly);
    void cv_dayReplaceCarryNoteIDKeyStrKeyValueStrProjectIDToShootDayCopyOnly(qint64 noteID, const QString& keyStr,
                                                                              const QString& keyValueStr,
                                                                              qint64 projectID, qint64 toShootDay,
                                                                              bool copyOnly);
    void cv_dayReplaceMoveDayRecordForProjectIDFromShootDayToShootDay(qint64 projectID, qint64 fromShootDay,
                                                                      qint64 toShootDay);

    // ---- Data upgrade (HistoryUpgrade.cpp) ---------------------------------
    // The test and the repairs that bring a take table of any age up to
    // date in place. After one run the test answers NO.
    bool needsStructureUpgrade();
    bool needsDataUpgrade() override;
    void upgradeAllData() override;
    void stripEEfromFieldNamed(const QString& column);
    void populateUUID();
    // One for every ordered pair of two takes that share a non-empty identity.
    qint64 countDupedShotUUIDs();
    // Every take of a repeated identity loses it; answers the count above.
    qint64 clearDupedShotUUIDs();
    void populateUnit();
    void populateScriptScene();
    void updateAllNoteCounts();
    void updateAllTrackCounts() {}

    // ---- Shot lookups and the note-carrier take (HistoryShotLookups.cpp) -------
    // The note carrier is the project's take whose `cam` is "Vividodi".
    // When no take answers, the current row is reset.
    void loadRecordForSoundFile1SceneTakeWithProjectID(const QString& soundFile1, const QString& scene,
                                                       const QString& take, qint64 projectID);
    qint64 idForRollSceneTakeWithProjectID(const QString& roll, const QString& scene, const QString& take,
                                           qint64 projectID);
    qint64 idForVividodiShotInProject(const QString& projectName);
    bool hasVividodiShotsInShotIDsArray(const QVariantList& shotIDs);
    // The note carrier, or a take with timed notes.
    bool isVividodiShotWithID(qint64 shotID);
    // A note carrier without notes is deleted (true); one with only untimed
    // notes becomes an ordinary take.
    bool deletedInvalidVividodiShotWithID(qint64 shotID);
    // The ids, in order, of the takes that were not deleted as invalid note carriers.
    QVariantList validatedShotIDsForShotIDs(const QVariantList& shotIDs);
    // Rows [pk, production], one per named project. The order is SQL text
    // of the caller's; a condition starts with WHERE.
    QVariantList titlesForListSortBy(const QString& order);
    QVariantList titlesForListWhereSortBy(const QString& condition, const QString& order);
    // Twenty list columns of one take into the current row, without a full load.
    void loadRowDataForHistoryID(qint64 shotID);
    void loadSlateDataFromShotID(qint64) {}
    // The local midnight of the newest take's day; invalid without takes.
    // The localized "All Projects" (or an empty name) asks over all projects.
    QDateTime dateOfMostRecentShot();
    QDateTime dateOfMostRecentShotForProjectNamed(const QString& projectName);
    // The newest take of the project named in the slate field "Production".
    qint64 lastShotID();
    // Takes with a camera row or a script scene that are not flagged yet.
    qint64 countUnflaggedShotsWithScriptData();
    QStringList projectNamesForUnflaggedShotsWithScriptData();
    // Flags them; answers how many there were.
    qint64 flagShotsWithScriptData();
    // Numbers every take's slate 1, 2, 3, ... by start.
    void populateSlateTextField();
    // After NULL durations became 0: the takes of duration 0 that have an end timecode.
    QList<qint64> recordsWithEmptyDuration();

    // ---- Link repair (HistoryLinkRepair.cpp) -----------------------------------
    // Id links from identity links, and identity links from id links, of
    // camera takes, notes, sound channels and camera rows.
    void updateRelatedShotIDs();
    void updateRelatedShotUUIDs();

    // ---- Take, group, day and project deletes (HistoryDeletes.cpp) ----------
    // A take never goes alone: its notes, sound channels and camera rows go
    // with it, and a multi-camera master ("MultiCam") takes its camera takes.
    // Each delete is one batch on this connection: all of it or nothing.
    // Note files (of a group or a project) are removed after the batch has
    // committed, only by one plain name inside the notes folder and only when
    // no remaining note names them. An in-progress setting (takeInProgressID,
    // multiCamShotID) that named a deleted take is reset to 0.
    void deleteRecord() override; // `delete`: the current take
    // The main window's delete of a take row: no compaction.
    void deleteRecordWithID(qint64 pk) override;
    void deleteRecordWithIDVacuum(qint64 pk, bool vacuumAfter) override;
    void deleteShotWithID(qint64 shotID);
    void deleteForMultiCamShotID(qint64 masterShotID);
    // Nothing for project 0 or an empty roll.
    void deleteSoundRollWithProjectID(const QString& soundRoll, qint64 projectID);
    void deleteShootDayWithProjectID(qint64 shootDay, qint64 projectID);
    // Log list rows [pk, "shots" or "shotnotes", ...] in one batch; a note
    // already gone with its take is skipped, and a take that lost notes
    // counts them again. False when nothing was deleted.
    bool deleteLogRows(const QVariantList& rows);
    // A project with its takes, their notes, note files, sound channels and
    // camera rows, and its row; then the file is compacted. A name that
    // names no project deletes nothing.
    void deleteForProjectNamed(const QString& name);
    void deleteForProjectID(qint64 projectID);
    bool deleteForProjectsNamed(const QStringList& names);
    // Every note, take, project, sound channel and camera row; note files stay.
    void deleteAll() override;
    // The tables deleteAll empties, for an import that replaces the log data
    // inside its own transaction; finishDeleteAll() once that has committed.
    static QStringList logTableNames();
    void finishDeleteAll();
    static QString documentsPath();

    // ---- Merges and duplicated projects (HistoryDeletes.cpp) -----------------
    // Moves the takes (with their notes, sound channels and camera rows) of
    // each source project to the target, then deletes each source project
    // that is left without takes, in one batch. Nothing for a target that
    // does not exist.
    bool mergeProjectIDsIntoProjectID(const QList<qint64>& sourceIDs, qint64 targetID);
    // Rows {idOne, idTwo, project_name}: every ordered pair of two projects
    // with the same upper-case name.
    QVariantList dupedProjectNames();
    // Of each group of projects with the same upper-case name one stays: the
    // first with takes, or the last when none has takes. The others are
    // merged into it, so nothing logged is lost.
    void clearDupedProjects();
    // The companion's script tables whose project links follow a merge; none here.
    QStringList scriptTableNamesArray() const { return {}; }

private:
    struct DeleteAftermath;
    bool runDeleteBatch(const std::function<void(DeleteAftermath&)>& statements);
    void finishDelete(const DeleteAftermath& after);
    void deleteTakesStatements(const QList<qint64>& shotIDs, DeleteAftermath& after);
    void deleteShotStatements(qint64 shotID, DeleteAftermath& after);
    void deleteGroupStatements(qint64 masterShotID, DeleteAftermath& after);
    void deleteProjectStatements(qint64 projectID, DeleteAftermath& after);
    QStringList noteFileNamesForShotIDs(const QList<qint64>& shotIDs);

    std::shared_ptr<Projects> m_myProjects;
    std::shared_ptr<SoundChannels> m_mySoundChannels;
    std::shared_ptr<DateFormatter> m_myDateFormatter;
    std::shared_ptr<DateFormatter> m_myShortDateFormatter;
    QString m_joinedTableName;
    QString m_production;
    QString m_timeCodeColorName;
    QHash<QString, QString> m_textFieldsDict;
};

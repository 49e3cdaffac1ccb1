// The gateway's work on single takes and on a project's takes: the
// in-progress takes of a multi-camera set-up, sound-department takes,
// circled takes, value lists, new takes and notes, moving a project's takes
// and the update of a RED camera's take.

#include "History.h"

#include "AppServices.h"
#include "HistoryQuerySupport.h"
#include "LocalizedStrings.h"
#include "Projects.h"
#include "ShotNotes.h"
#include "SoundChannels.h"
#include "TextFields.h"
#include "VellDAO.h"
#include "VellUtils.h"
#include "VividodiPrefs.h"

using namespace HistoryQuerySupport;

namespace {

// The slate-field rows of the cameras A to Z: "MultiCam01" to "MultiCam26".
const QLatin1String kMultiCamRows("`name` GLOB 'MultiCam[0-9][0-9]'");
// A camera's in-progress take is the row's `addl_styles`; these mean none.
const QLatin1String kHasTakeInProgress("IFNULL(`addl_styles`, '') NOT IN ('', '0', 'NULL')");

// Gives 0 when there are no preferences, and 0 is read as "no master take" by the `masterID > 0`
// test in updateInProgressMultiCamShotsWithTitle.
qint64 multiCamShotIDSetting()
{
    VividodiPrefs* prefs = myApp()->prefs();
    return prefs ? prefs->multiCamShotID() : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Multi-camera set-up

bool History::isMultiCamShotID(qint64 shotID)
{
    // The setting is compared first, so the database is asked only when the id is not that of the
    // master take. The second half matches a take that one of the camera rows currently holds.
    return shotID == multiCamShotIDSetting() || !camLetterOfMultiCamShotID(shotID).isEmpty();
}

// Finds the camera row whose `addl_styles` holds this take and returns its label, or an empty text
// when no camera has the take in progress. isMultiCamShotID and saveAsSoundShotWithID both read
// the empty text as "held by no camera".
QString History::camLetterOfMultiCamShotID(qint64 shotID)
{
    // An idle camera row can store '0' in `addl_styles`, so asking for id 0 would match it and
    // return the letter of a free camera.
    if (shotID <= 0)
        return QString();
    return singleAnswer(*this, QStringLiteral("SELECT `label` FROM `textfields` WHERE %1 AND `addl_styles` = '%2'")
                                   .arg(kMultiCamRows, idText(shotID)))
        .toString();
}

// Works in two steps: the master take gets the title only under the conditions below, while the
// takes the cameras have in progress get it regardless of them.
void History::updateInProgressMultiCamShotsWithTitle(const QString& title)
{
    const qint64 masterID = multiCamShotIDSetting();
    if (masterID > 0) {
        const qint64 cameraTakes = countShotsForMultiCamID(masterID);
        const QString masterTitle = valueFromColumnForRecordWithID(QStringLiteral("title"), masterID).toString();
        // A master take that already has a title keeps it once camera takes are counted for it.
        // With two camera takes and the title "Intro", a new title "Finale" leaves the master at
        // "Intro"; with no camera takes, or with an empty title, the master becomes "Finale".
        if (cameraTakes == 0 || masterTitle.isEmpty())
            saveStringToTableFieldForRecordWithID(title, QStringLiteral("title"), masterID);
    }
    // The ids are stored as text in the camera rows, so the cast turns them into numbers to
    // compare with `pk`. The values go in through one arg() call, which fills all places in a
    // single pass: a title that itself contains "%2" is stored as typed and not taken for a
    // placeholder.
    doQuery(QStringLiteral("UPDATE `shots` SET `title` = '%1' WHERE `pk` IN (SELECT CAST(`addl_styles` AS INTEGER) "
                           "FROM `textfields` WHERE %2 AND %3)")
                .arg(escape_str(title), kMultiCamRows, kHasTakeInProgress));
}

void History::endAllUnSyncedMultiCamShotsWithTime(double moment)
{
    // Only rows whose `input_style` is '0' are picked; a camera with another value there, or with
    // NULL, keeps its take running.
    const QStringList names = textList(*this, QStringLiteral("SELECT `name` FROM `textfields` WHERE %1 AND %2 AND "
                                                             "`input_style` = '0'")
                                                  .arg(kMultiCamRows, kHasTakeInProgress));
    // The list of names is complete before the first take is ended, so whatever that does to the
    // camera rows cannot change which cameras the loop visits.
    for (const QString& name : names)
        endShotForCameraFieldNameTimeFalseTake(name, moment, false);
}

// Shorthand for ending a take that is not a false take: the last argument passed on is that flag.
void History::endShotForCameraFieldNameTime(const QString& fieldName, double moment)
{
    endShotForCameraFieldNameTimeFalseTake(fieldName, moment, false);
}

// Copies six values of the newest matching take into this object, where the caller reads them
// through the getters. Other values already in the object are left as they were, so it does not
// hold a full take afterwards and should not be treated as an opened one.
void History::loadCamRowInfoForNewestShotForCameraInUnitInProject(const QString& camera, const QString& unit,
                                                                  const QString& projectName)
{
    // The columns are read by position further down, so their order here and the indexes 0 to 5
    // must change together. Descending creation date with a limit of one makes the first row the
    // newest.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk`, `cameraModel`, `cameraColor`, `cameraOperator`, "
                                            "`soundRecordist`, `soundDeptShot` FROM %1 WHERE `project_id` = '%2' AND "
                                            "`unit` = '%3' AND `cam` = '%4' ORDER BY `dateCreated` DESC LIMIT 1")
                                 .arg(myTableNameAndAlias(), idText(idForProjectNamed(projectName)),
                                      escape_str(unit), escape_str(camera)),
                             ResultRowsAsArrays);
    const QVariantList& results = myDao()->theResults();
    const QVariantList row = results.isEmpty() ? QVariantList() : results.first().toList();
    // With no matching take the six values are reset, otherwise those of an earlier camera would
    // still be shown for this one. The pk of 0 tells the caller that nothing was found.
    if (row.size() < 6) {
        setPk(0);
        setCameraModel(QString());
        setCameraColor(QString());
        setCameraOperator(QString());
        setSoundRecordist(QString());
        setSoundDeptShot(false);
        return;
    }
    setPk(row.at(0).toLongLong());
    setCameraModel(row.at(1).toString());
    setCameraColor(row.at(2).toString());
    setCameraOperator(row.at(3).toString());
    setSoundRecordist(row.at(4).toString());
    setSoundDeptShot(row.at(5).toLongLong() != 0);
    // Must follow the setters above: it reads the flag just set and replaces the model just
    // loaded. A sound take thus shows the translated word for sound in place of a camera model.
    if (soundDeptShot())
        setCameraModel(NSLocalizedString(QStringLiteral("Sound")));
}

// ---------------------------------------------------------------------------
// Sound-department takes

void History::saveAsSoundShotWithID(qint64 shotID)
{
    if (shotID <= 0)
        return;
    // The take is loaded first so that save() below writes back the values this method does not
    // touch, such as scene and take, together with the changed ones.
    openWithIntegerID(shotID);
    setSoundDeptShot(true);
    setPictureRating(0);
    // A reference, not a copy: the loop clears the texts inside this object, and that is what
    // save() then works from.
    ShotRow& take = row();
    // The texts that describe a picture, from camera letter to camera colour. A text missing from
    // this list stays on the take after it has become a sound take.
    for (QString* text : {&take.cam, &take.roll, &take.isoSpeedText, &take.apertureText, &take.shutterSpeedText,
                          &take.whiteBalanceText, &take.lensText, &take.focalLengthText, &take.cameraHeightText,
                          &take.cameraAngleText, &take.distanceToText, &take.filtersText, &take.pictureFilename,
                          &take.resolution, &take.cameraModel, &take.cameraPosition, &take.compression, &take.HDR,
                          &take.sensorFPS, &take.cameraOperator, &take.cameraColor})
        text->clear();
    save();

    // A camera that held this take in progress is free again.
    const QString label = camLetterOfMultiCamShotID(shotID);
    TextFields* fields = myApp()->myTextFields();
    // No camera row holds the take, so there is no camera to free; the take itself has already
    // been saved.
    if (label.isEmpty() || !fields)
        return;
    fields->saveStringToTableFieldForFieldNamed(QStringLiteral("0"), QStringLiteral("multicam_shotid"),
                                                fields->fieldNameForCameraLabel(label));
}

// Sound takes keep their take key in `sceneLocation`, so that is the column compared. The answer
// is 0 when the project has no sound take with this key; a take whose `soundDeptShot` is NULL
// counts as a picture take.
qint64 History::soundShotIDforTakeKeyStrProjectID(const QString& takeKey, qint64 projectID)
{
    return singleAnswer(*this, QStringLiteral("SELECT `pk` FROM %1 WHERE IFNULL(`soundDeptShot`, 0) != 0 AND "
                                              "`project_id` = '%2' AND `sceneLocation` = '%3' LIMIT 1")
                                   .arg(myTableNameAndAlias(), idText(projectID), escape_str(takeKey)))
        .toLongLong();
}

qint64 History::idForNewestSoundDevicesShot()
{
    // Sound takes without a take key are passed over, even if they are newer: with a keyed take
    // followed by one whose `sceneLocation` is empty, the keyed one is returned.
    return singleAnswer(*this, QStringLiteral("SELECT `pk` FROM %1 WHERE IFNULL(`soundDeptShot`, 0) != 0 AND "
                                              "IFNULL(`sceneLocation`, '') != '' ORDER BY `dateCreated` DESC LIMIT 1")
                                   .arg(myTableNameAndAlias()))
        .toLongLong();
}

QVariantMap History::idAndSoundDevicesTakeHandleForNewestShot()
{
    // No filter on `soundDeptShot` here, unlike idForNewestSoundDevicesShot, so the newest take
    // may well be a picture take.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk`, `framing`, `sceneLocation`, `soundFile1` FROM %1 "
                                            "ORDER BY `dateCreated` DESC LIMIT 1")
                                 .arg(myTableNameAndAlias()),
                             ResultRowsAsDictionaries);
    const QVariantList& results = myDao()->theResults();
    // The map's keys are the column names of the query. An empty map means there are no takes.
    return results.isEmpty() ? QVariantMap() : results.first().toMap();
}

void History::cloneChannelsFromShotIDToShotID(qint64 sourceID, qint64 targetID)
{
    if (mySoundChannels())
        mySoundChannels()->cloneChannelsFromShotIDToShotID(sourceID, targetID);
}

// ---------------------------------------------------------------------------
// Circled takes

void History::circleTakeInShotID(bool circled, qint64 shotID)
{
    saveStringToTableFieldForRecordWithID(stringFromBoolean(circled), QStringLiteral("circledTake"), shotID);
}

void History::toggleTakeCircleInShotID(qint64 shotID)
{
    // A take whose column is still NULL reads as 0, so the first toggle circles it.
    const bool circled = valueFromColumnForRecordWithID(QStringLiteral("circledTake"), shotID).toLongLong() != 0;
    circleTakeInShotID(!circled, shotID);
}

bool History::isTakeCircledForShotUUID(const QString& shotUUID)
{
    // An empty id would match takes stored with an empty `shot_uuid` and report one of them.
    if (shotUUID.isEmpty())
        return false;
    return countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM %1 WHERE `shot_uuid` = '%2' AND `circledTake` = 1")
                             .arg(myTableNameAndAlias(), escape_str(shotUUID)))
        > 0;
}

bool History::isTakeCircledForDisplaySceneTakeShootDayProjectID(const QString& scene, const QString& take,
                                                                qint64 shootDay, qint64 projectID)
{
    // Either the scene or the take may be empty, but not both, since that would describe no
    // particular take.
    if (projectID <= 0 || (scene.isEmpty() && take.isEmpty()))
        return false;
    // In SQLite `||` joins texts and binds tighter than `=`, so prefix and scene are glued before
    // the comparison: prefix "B" and scene "12" match the displayed scene "B12". The IFNULL calls
    // are needed because joining with NULL gives NULL, and a take without a prefix would then
    // never match.
    return countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM %1 WHERE `project_id` = '%2' AND `shootDay` = '%3' "
                                        "AND `circledTake` = 1 AND IFNULL(`scriptPrefixScene`, '') || "
                                        "IFNULL(`scene`, '') = '%4' AND `take` = '%5'")
                             .arg(myTableNameAndAlias(), idText(projectID), idText(shootDay), escape_str(scene),
                                  escape_str(take)))
        > 0;
}

// ---------------------------------------------------------------------------
// Lookups and lists

QString History::projectNameForShotID(qint64 shotID)
{
    // Takes and projects only: the camera rows would give a multi-camera
    // take one row per camera, and the export would lose its production.
    return singleAnswer(*this, QStringLiteral("SELECT p.`production` FROM `projects` p JOIN %1 ON "
                                              "s.`project_id` = p.`pk` WHERE s.`pk` = '%2' LIMIT 1")
                                   .arg(myTableNameAndAlias(), idText(shotID)))
        .toString();
}

bool History::shotExistsWithID(qint64 shotID)
{
    // An id of 0 stands for "no take", so it is answered without a query.
    if (shotID == 0)
        return false;
    return countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM %1 WHERE `pk` = '%2'")
                             .arg(myTableNameAndAlias(), idText(shotID)))
        > 0;
}

qint64 History::idForShotWithPictureFilename(const QString& fileName)
{
    // The name must match in full. If several takes carry it, the newest one wins; without a match
    // the result is 0.
    return singleAnswer(*this, QStringLiteral("SELECT `pk` FROM %1 WHERE `pictureFilename` = '%2' "
                                              "ORDER BY `dateCreated` DESC LIMIT 1")
                                   .arg(myTableNameAndAlias(), escape_str(fileName)))
        .toLongLong();
}

QStringList History::unitsForProject(const QString& projectName)
{
    return textList(*this, QStringLiteral("SELECT `unit` FROM %1 WHERE `project_id` = '%2' AND IFNULL(`unit`, '') "
                                          "!= '' GROUP BY `unit` ORDER BY `unit` ASC")
                               .arg(myTableNameAndAlias(), idText(idForProjectNamed(projectName))));
}

QList<qint64> History::shootDaysForProjectSortDirection(const QString& projectName, const QString& direction)
{
    // The direction is part of the SQL itself and cannot be quoted like a value, so the caller's
    // text goes through directionText first. Grouping leaves one entry per shoot day.
    return idList(*this, QStringLiteral("SELECT `shootDay` FROM %1 WHERE `project_id` = '%2' AND "
                                        "IFNULL(`shootDay`, '') != '' GROUP BY `shootDay` ORDER BY `shootDay` %3")
                             .arg(myTableNameAndAlias(), idText(idForProjectNamed(projectName)),
                                  directionText(direction)));
}

// Lists each sound roll once, sorted by number where the rolls allow it and as plain text
// otherwise. The choice needs the rolls themselves, so the list is read once in numeric order and
// a second time only if that order does not suit it.
QStringList History::soundRollsForProjectSortDirectionShootDay(const QString& projectName, const QString& direction,
                                                               qint64 shootDay)
{
    const QString dir = directionText(direction);
    QString condition = QStringLiteral("`project_id` = '%1' AND IFNULL(`sound_roll`, '') != ''")
                            .arg(idText(idForProjectNamed(projectName)));
    // Day 0 means all days, which is how soundRollsForProjectSortDirection asks for the whole
    // project.
    if (shootDay != 0)
        condition += QStringLiteral(" AND `shootDay` = '%1'").arg(idText(shootDay));
    const QString select =
        QStringLiteral("SELECT `sound_roll` FROM %1 WHERE %2 GROUP BY `sound_roll`").arg(myTableNameAndAlias(), condition);
    // Numeric order first ("2" before "10"); rolls with letters sort as text.
    const QStringList rolls =
        textList(*this, QStringLiteral("%1 ORDER BY ABS(`sound_roll`) %2, `sound_roll` %2").arg(select, dir));
    // ABS gives 0 for a roll such as "A7", which would put it ahead of "1" in ascending order.
    // Rolls "1", "2" and "10" stay in that order; add "A7" and the text order "1", "10", "2", "A7"
    // is returned instead.
    if (!hasNonNumericDataInSoundRollsArray(rolls))
        return rolls;
    return textList(*this, QStringLiteral("%1 ORDER BY `sound_roll` %2").arg(select, dir));
}

QStringList History::soundRollsForProjectSortDirection(const QString& projectName, const QString& direction)
{
    return soundRollsForProjectSortDirectionShootDay(projectName, direction, 0);
}

// Tells whether at least one roll would be misplaced by numeric sorting. An empty roll counts as
// such a case, though the roll query above filters those out.
bool History::hasNonNumericDataInSoundRollsArray(const QStringList& rolls)
{
    for (const QString& roll : rolls) {
        // Converting to a number and back accepts plain whole numbers, negative ones included.
        // "007" comes back as "7" and fails here, but passes the first-digit test below.
        if (QString::number(roll.toLongLong()) == roll)
            continue;
        // "MOS" in any case is tolerated, so a single such entry does not turn a numbered list
        // into text order.
        if (roll.compare(QLatin1String("mos"), Qt::CaseInsensitive) == 0)
            continue;
        // A leading digit is enough, as in "12A", because ABS reads the number at the start.
        // isDigit() also accepts digits of other scripts, which SQLite does not read as numbers,
        // hence the limit to ASCII.
        if (!roll.isEmpty() && roll.at(0).isDigit() && roll.at(0).unicode() < 128)
            continue;
        return true;
    }
    return false;
}

// Merges the letters stored on the takes with those of the joined camera rows, because a
// multi-camera take can have letters in its camera rows that its own `cam` lacks. Both queries use
// upper case, so "a" and "A" become one entry.
QStringList History::distinctCamLettersUsingHistoryEmailScope()
{
    QStringList letters = textList(*this, QStringLiteral("SELECT DISTINCT UPPER(s.`cam`) FROM %1 ORDER BY s.`cam`")
                                              .arg(joinedTableName()));
    const QStringList cameraRowLetters =
        textList(*this, QStringLiteral("SELECT DISTINCT UPPER(c.`cam_letter`) FROM %1 ORDER BY c.`cam_letter`")
                            .arg(joinedTableName()));
    for (const QString& letter : cameraRowLetters) {
        if (!letters.contains(letter))
            letters << letter;
    }
    // Letters from the camera rows were added at the end, so the merged list is sorted again;
    // without such rows the order of the first query stands.
    if (!cameraRowLetters.isEmpty())
        VellUtils::sortMutableArray(letters);
    if (!letters.isEmpty() && letters.first().isEmpty())
        letters.removeFirst();
    return letters;
}

// ---------------------------------------------------------------------------
// New rows and moves

void History::saveNewShotWithProjectID(qint64 projectID)
{
    // Without a new row the last insert id would name an older take.
    if (!doQuery(QStringLiteral("INSERT INTO `shots` (`project_id`) VALUES ('%1')").arg(idText(projectID))))
        return;
    // Read straight after the insert, since another insert on the same connection would replace
    // this id.
    const qint64 newID = qint64(lastInsertID());
    if (newID <= 0)
        return;
    // Without a projects gateway the take is still saved with its project id, only its production
    // name stays empty.
    const QString production = myProjects()
        ? myProjects()->valueFromColumnForRecordWithID(QStringLiteral("production"), projectID).toString()
        : QString();
    nuInstance();
    // The object takes over the id of the row just inserted before save() runs, which ties the
    // saved values to that row.
    setPk(newID);
    setProject_id(projectID);
    setProduction(production);
    save();
}

// Stores a text note for a take, signed with the logger's details. Nothing is stored when there is
// no notes gateway.
void History::saveNewShotNoteForShotID(const QString& text, qint64 shotID)
{
    ShotNotes* notes = myApp()->myShotNotes();
    if (!notes)
        return;
    TextFields* fields = myApp()->myTextFields();
    // The list is read by position: department, first name, position, unit. value() returns an
    // empty text beyond the end of a list, so a short or missing list still gives a note, just an
    // unsigned one.
    const QStringList logger = fields ? fields->loggerInfoArray() : QStringList();
    notes->nuInstance();
    notes->setHistory_id(shotID);
    notes->setNote(text);
    notes->setKind(QStringLiteral("text"));
    notes->setDept(logger.value(0));
    notes->setFirstname(logger.value(1));
    notes->setPosition(logger.value(2));
    notes->setUnit(logger.value(3));
    notes->save();
}

// Hands all takes of one project to another in a single statement. Nothing happens when both ids
// are equal or the target is not found.
void History::moveShotsFromProjectIDToProjectID(qint64 sourceID, qint64 targetID)
{
    // Takes moved to a project that does not exist would vanish from every list.
    if (sourceID == targetID || countForQuery(QStringLiteral("SELECT COUNT(`pk`) FROM `projects` WHERE `pk` = '%1'")
                                                  .arg(idText(targetID)))
            != 1)
        return;
    // Id and uuid change in the same statement, so a take cannot end up with the id of one project
    // and the uuid of the other.
    doQuery(QStringLiteral("UPDATE `shots` SET `project_id` = '%1', `project_uuid` = '%2' WHERE `project_id` = '%3'")
                .arg(idText(targetID), escape_str(uuidForProjectID(targetID)), idText(sourceID)));
}

// ---------------------------------------------------------------------------
// RED takes

qint64 History::updateREDshotFilenameTimecodeInTimecodeOut(const QString& fileName, const QString& timecodeIn,
                                                           const QString& timecodeOut)
{
    // The camera names its clips with a nine-character stem the logger typed.
    constexpr qsizetype kStemLength = 9;
    // A shorter name has no full stem to look up. The result 0 means that no take was matched.
    if (fileName.size() < kStemLength)
        return 0;
    // The lookup wants a take whose file name is exactly the stem: "A001_C002_X7.mov" looks for
    // "A001_C002". Once the full name has been stored, that take no longer answers to its stem.
    const qint64 shotID = idForShotWithPictureFilename(fileName.left(kStemLength));
    if (shotID == 0)
        return 0;
    // The camera test sits in the update itself, so a take with the right stem but another
    // camera's serial number keeps its name and timecodes. In LIKE the underscore stands for any
    // one character and ASCII case is ignored.
    doQuery(QStringLiteral("UPDATE `shots` SET `pictureFilename` = '%1', `timecodeIn` = '%2', `timecodeOut` = '%3' "
                           "WHERE `pk` = '%4' AND `cameraSerialNum` LIKE 'red_%'")
                .arg(escape_str(fileName), escape_str(cleanedStringForTimecodeString(timecodeIn)),
                     escape_str(cleanedStringForTimecodeString(timecodeOut)), idText(shotID)));
    // The id says which take has the stem; it is returned whether or not the camera test let the
    // update through.
    return shotID;
}

// Strips everything except ASCII digits, colons and semicolons, then lets the application format
// the rest. A semicolon marks drop-frame timecode: "TC 01:02:03;04" is passed on as "01:02:03;04"
// with the drop-frame flag set, while "01:02:03:04" goes without it.
QString History::cleanedStringForTimecodeString(const QString& text)
{
    QString cleaned;
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(':') || c == QLatin1Char(';'))
            cleaned += c;
    }
    return myApp()->stringFromTimecodeStringWithColonsDropFrame(cleaned, true, text.contains(QLatin1Char(';')));
}

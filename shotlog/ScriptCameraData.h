#pragma once

// The camera-row record: one row of `script_cameras` per take and camera
// letter, with what the companion app logged for that camera of the take
// (roll, framing, subject, lens and exposure texts, the print mark, the
// camera's label and colour). Rows arrive with imported data; the upgrade
// brings older tables up to date and takes each camera's label and colour
// from its MultiCam slate field row.

#include "RecordColumns.h"
#include "VellActiveRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <span>

// Columns 1 to 22 of `script_cameras` in table order.
struct ScriptCameraRow {
    qint64 project_id = 0;
    qint64 shot_id = 0;
    qint64 shootDay = 0;
    QString cam_letter;
    QString cam_roll;
    QString cam_framing;
    QString cam_subject;
    QString project_uuid;
    bool noprint = false;
    QString shot_uuid;
    QString aperture;
    QString cameraAngle;
    QString cameraHeight;
    QString cameraMotion;
    QString distanceTo;
    QString filters;
    QString focalLength;
    QString fps;
    QString shutterSpeed;
    QString camLabel;
    QString colorName;
    QString cam_filename;
};

#define CAMERA_FIELD(Type, name, setter)                 \
    Type name() const { return m_row.name; }             \
    void setter(const Type& value) { m_row.name = value; }

class ScriptCameraData : public VellActiveRecord
{
public:
    static constexpr int kColumnCount = 23;
    // The first layout: pk to cam_subject.
    static constexpr int kOldestColumnCount = 8;

    ScriptCameraData();
    ~ScriptCameraData() override;

    static std::span<const RecordColumn<ScriptCameraRow>> columns();
    static QString createTableStatement(const QString& tableName);
    // The [name, type] pairs that later layouts added (columns 8 to 22).
    static QList<QStringList> laterColumnPairs();
    // A colour text cut or right-padded with "0" to six hexadecimal digits.
    static QString sixDigitColor(const QString& color);

    void wakeFromInit() override;
    void nuInstance() override;
    void loadFieldMembers() override;
    void useProjectIDUUID(qint64 projectID, const QString& projectUUID) override;
    void save() override;
    bool needsDataUpgrade() override;
    void upgradeAllData() override;

    // ---- Row queries (ScriptCameraDataQueries.cpp) ------------------------------
    // Values and lists of values are bound; a list of take or row ids may
    // hold numbers or texts. A shoot-day list text is read with
    // HistoryQuerySupport::shootDaysFromListText. Grouped lists give one row
    // per value, the other columns from a row of the group.

    // Opens the row of the take and letter, or starts an unsaved one that
    // carries them, so that save() inserts it.
    void openForShotIDCameraLetter(qint64 shotID, const QString& cameraLetter);
    // Copies every row of the source take to the target take; nothing for
    // the target 0.
    void cloneCamerasFromShotIDToShotID(qint64 sourceShotID, qint64 targetShotID);
    // Circled is a print: `noprint` 0; otherwise 1.
    void circleTakesForIDsInArray(bool circle, const QVariantList& cameraIDs);
    void deleteForCameraLetterShotIDs(const QString& cameraLetter, const QVariantList& shotIDs);

    qint64 mostRecentIDforCameraLetterProjectID(const QString& cameraLetter, qint64 projectID);
    QString labelForCameraLetterShotID(const QString& cameraLetter, qint64 shotID);
    QString cameraRollForShotIDCameraLetter(qint64 shotID, const QString& cameraLetter);
    bool shouldCircleCameraRollForShotIDCameraLetter(qint64 shotID, const QString& cameraLetter);
    qint64 oldestIDForLabelForCamLetterInShotIDsArray(const QString& cameraLetter, const QVariantList& shotIDs);
    // At least 1.
    qint64 countRecordsForShotIDsArray(const QVariantList& shotIDs);
    qint64 countSetupsForShotIDsArray(const QVariantList& shotIDs);
    // The longest sound roll or camera roll of the script department's takes
    // of those days.
    qint64 lengthOfWidestRollForShootDaysProjectID(const QString& shootDays, qint64 projectID);
    // A script department take with several cameras of which one is no print.
    bool shouldDrawDashedTakeCircleForShotID(qint64 shotID);

    // Dictionaries `pk`, `cam_letter`, `cam_roll`, `cam_framing`,
    // `cam_subject`, `noprint`, `camLabel`, `colorName`, by letter.
    QVariantList dataForShotID(qint64 shotID);
    // Arrays [cam_letter, cam_roll, noprint], by letter.
    QVariantList cameraRowDataForShotID(qint64 shotID);
    QList<qint64> cameraIDsForShotID(qint64 shotID);
    QStringList printLettersForShotID(qint64 shotID);
    QStringList noPrintLettersForShotID(qint64 shotID);
    // The rolls of the day's rows whose `camLabel` is the text.
    QStringList progressDataForShootDayProjectIDCameraLetter(qint64 shootDay, qint64 projectID,
                                                             const QString& cameraLabel);
    // The same without empty rolls.
    QStringList progressDataForShootDayProjectIDCameraLabel(qint64 shootDay, qint64 projectID,
                                                            const QString& cameraLabel);
    QStringList arrayOfRollsForShootDayProjectIDCameraLetter(qint64 shootDay, qint64 projectID,
                                                             const QString& cameraLetter);
    // Dictionaries `camLabel`, `colorName`, one per label.
    QVariantList arrayOfCamLabelsAndColorsForShootDayProjectID(qint64 shootDay, qint64 projectID);
    QList<qint64> arrayOfCameraIDsForShootDayProjectID(qint64 shootDay, qint64 projectID);
    // Letters of the script department's takes of those days whose rows
    // have every description column set.
    QStringList arrayOfCameraLettersForShootDaysProjectID(const QString& shootDays, qint64 projectID);
    QStringList arrayOfCameraLettersForShotIDsArray(const QVariantList& shotIDs);
    // "A-1": letter, "-", label; one per distinct text.
    QStringList arrayOfCamLetterLabelsForShotIDsArray(const QVariantList& shotIDs);
    // Dictionaries `pk`, `info_str` (framing, a space, subject).
    QVariantList dataForFramingOrSubjectShotIDsArrayWithProjectID(const QVariantList& shotIDs, qint64 projectID);

    QString cameraLabelsForShotIDDelimiter(qint64 shotID, const QString& delimiter);
    // "label:value" of each row with a value in the column; empty for a name
    // that is no column of this table.
    QString cameraMetadataForFieldShotIDDelimiter(const QString& column, qint64 shotID, const QString& delimiter);
    // "label: framing subject" of each row with either.
    QString cameraDescriptionForShotIDDelimiter(qint64 shotID, const QString& delimiter);
    QString reportInfoStringForCameraShotIDsArray(const QString&, const QVariantList&) { return QString(); }

    const ScriptCameraRow& row() const { return m_row; }

    CAMERA_FIELD(qint64, project_id, setProject_id)
    CAMERA_FIELD(qint64, shot_id, setShot_id)
    CAMERA_FIELD(qint64, shootDay, setShootDay)
    CAMERA_FIELD(QString, cam_letter, setCam_letter)
    CAMERA_FIELD(QString, cam_roll, setCam_roll)
    CAMERA_FIELD(QString, cam_framing, setCam_framing)
    CAMERA_FIELD(QString, cam_subject, setCam_subject)
    CAMERA_FIELD(QString, project_uuid, setProject_uuid)
    CAMERA_FIELD(bool, noprint, setNoprint)
    CAMERA_FIELD(QString, shot_uuid, setShot_uuid)
    CAMERA_FIELD(QString, aperture, setAperture)
    CAMERA_FIELD(QString, cameraAngle, setCameraAngle)
    CAMERA_FIELD(QString, cameraHeight, setCameraHeight)
    CAMERA_FIELD(QString, cameraMotion, setCameraMotion)
    CAMERA_FIELD(QString, distanceTo, setDistanceTo)
    CAMERA_FIELD(QString, filters, setFilters)
    CAMERA_FIELD(QString, focalLength, setFocalLength)
    CAMERA_FIELD(QString, fps, setFps)
    CAMERA_FIELD(QString, shutterSpeed, setShutterSpeed)
    CAMERA_FIELD(QString, camLabel, setCamLabel)
    CAMERA_FIELD(QString, colorName, setColorName)
    CAMERA_FIELD(QString, cam_filename, setCam_filename)

private:
    // Whether one row answers the condition (a WHERE clause of this table).
    bool hasRowWhere(const QString& condition);
    void relabelCamerasFromMultiCamFields();
    void repairProjectLinks();

    ScriptCameraRow m_row;
};

#undef CAMERA_FIELD

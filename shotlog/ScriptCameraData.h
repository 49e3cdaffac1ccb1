#pragma once

// The camera-row record: one row of `script_cameras` per take and camera
// letter, with what the companion app logged for that camera of the take
// (roll, framing, subject, lens and exposure texts, the print mark, the
// camera's label and colour). Rows arrive with imported data; the upgrade
// brings older tables up to date and takes each camera's label and colour
// from its MultiCam slate field row.

#include "RecordColumns.h"
#include "VellActiveRecord.h"

#include <QString>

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

#pragma once

// The take record: one row of `shots` per take that a logger recorded with
// the companion app. The object is both the gateway to the table and the
// holder of one current take (`pk` 0 means not stored yet).
//
// The column order is the load contract: rows are read by position and
// columns are only ever added at the end, so a row of an older table (at
// least the first 63 columns) loads with reset values for the rest. The
// whole-row save normalises the take first (identities, 2001-based dates,
// duration, placeholder file names, indicator bits, multicam masters).

#include "RecordColumns.h"
#include "VellActiveRecord.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <span>

// The current take's values, columns 1 to 93 of `shots` in table order.
// `data1`..`data6` are the columns Data1..Data6; `scriptDeptShot` is the
// column `sceneCompleted`.
struct ShotRow {
    qint64 project_id = 0;
    QString cdl_id;
    qint64 notesCount = 0;
    qint64 pictureRating = 0;
    qint64 soundRating = 0;
    qint64 soundTrackCount = 4;
    double dateCreated = 0;
    double dateOut = 0;
    double duration = 0;
    double geoLatitude = 0;
    double geoLongitude = 0;
    double geoAccuracy = 0;
    bool circledTake = false;
    bool interiorIndicator = false;
    bool exteriorIndicator = false;
    bool nightIndicator = false;
    bool soundIndicator = false;
    bool dropFrame = false;
    QString timecodeIn;
    QString timecodeOut;
    QString userBits;
    QString fps;
    QString fpsTextOverride;
    QString roll;
    QString scene;
    QString take;
    QString slate;
    QString cam;
    QString episode;
    QString title;
    QString director;
    QString dp;
    QString data1;
    QString data2;
    QString data3;
    QString data4;
    QString data5;
    QString data6;
    QString jammedTimecodeStr;
    QString displayDateText;
    QString geoCountryCode;
    QString geoCountryName;
    QString geoAddress;
    QString geoCity;
    QString geoState;
    QString geoZipcode;
    QString isoSpeedText;
    QString apertureText;
    QString shutterSpeedText;
    QString whiteBalanceText;
    QString lensText;
    QString focalLengthText;
    QString cameraHeightText;
    QString cameraAngleText;
    QString distanceToText;
    QString filtersText;
    QString pictureFilename;
    QString sound_media;
    QString sound_roll;
    QString sound_folder;
    QString soundFile1;
    QString soundFile2;
    QString resolution;
    QString cameraModel;
    QString cameraPosition;
    QString compression;
    QString HDR;
    QString sensorFPS;
    QString unit;
    QString shot_uuid;
    qint64 mastershot_id = 0;
    QString cameraOperator;
    QString cameraColor;
    bool soundDeptShot = false;
    QString soundRecordist;
    QString cameraSerialNum;
    double attitudePitch = 0;
    double attitudeRoll = 0;
    QString project_uuid;
    QString mastershot_uuid;
    qint64 shotIndicators = 0;
    QString framing;
    QString qualityIssue;
    QString sceneLocation;
    bool scriptDeptShot = false;
    qint64 shootDay = 0;
    QString scriptPageID;
    qint64 scriptPageNumber = 0;
    QString scriptScene;
    QString scriptPageStr;
    QString scriptPrefixScene;
    QString gmtInfo;
    bool vfxShot = false;
};

// One getter and one plain setter per take value.
#define SHOT_FIELD(Type, name, setter)                   \
    Type name() const { return m_row.name; }             \
    void setter(const Type& value) { m_row.name = value; }

class Shots : public VellActiveRecord
{
public:
    static constexpr int kColumnCount = 94;
    // The oldest table any companion file brings: up to soundFile2.
    static constexpr int kOldestColumnCount = 63;

    // Bits of shotIndicators.
    enum IndicatorBit : qint64 {
        IndicatorMOS = 0x1,
        IndicatorInterior = 0x2,
        IndicatorExterior = 0x4,
        IndicatorTimeFollowsClock = 0x8,
        IndicatorMorning = 0x10,
        IndicatorNoon = 0x20,
        IndicatorDay = 0x40,
        IndicatorEvening = 0x80,
        IndicatorNight = 0x100,
        IndicatorTimesOfDay = 0x1F0,
    };

    Shots();
    ~Shots() override;

    // Columns 1 to 93 in table order, as statements name them.
    static std::span<const RecordColumn<ShotRow>> columns();
    // The CREATE statement of the table (the main database's default
    // database carries the same text).
    static QString createTableStatement(const QString& tableName);
    // The [name, type] pairs that bring an older table up to the current
    // layout, in table order (columns 63 to 93).
    static QList<QStringList> laterColumnPairs();

    // A scene without spaces and tabs at either end, as it is stored.
    static QString sceneWithoutBlanks(const QString& scene);
    // The time-of-day bit that the local hour of a take's start gives.
    static qint64 timeOfDayBitForHour(int hour);
    // Bits with the time of day worked out when bit 0x8 asks for it.
    static qint64 indicatorsForStart(qint64 indicators, double dateCreated);
    // "<seconds east of GMT>[,DST]" of the system zone at a moment.
    static QString gmtInfoAt(double secondsSince1970);

    void wakeFromInit() override;
    void loadFieldMembers() override;
    void nuInstance() override;
    void save() override;
    QVariant valueFromColumnForRecordWithID(const QString& column, qint64 recordID) override;

    void refreshTimeZoneInfo();
    void clearMultiCamFields();
    void updateNoteCountForID(qint64 shotID);
    qint64 countNotesForShotID(qint64 shotID);
    qint64 countMarkerNotesForShotID(qint64 shotID);

    // ---- Answers held for an export (ShotsHeld.cpp) ----
    // An export asks for the notes and a few values of each matched take.
    // While held (see HeldAnswers), those are answered from one read of the
    // table per question, in the statements' own orders. Answers whether
    // they are held.
    virtual bool holdAnswersForReading();
    virtual void releaseAnswersForReading();
    bool holdsAnswersForReading() const { return m_held != nullptr; }
    // While held: the given columns (places in columns()) of a take's row as
    // opening it would load them, the others reset, without making it the
    // current take (nor opening its project), through one statement compiled
    // once. Nothing when not held, when the take is not found or when the
    // table is not in the current layout: opening the take answers those.
    std::optional<ShotRow> heldRowForShotID(qint64 shotID, const QList<int>& columnPlaces);

    const ShotRow& row() const { return m_row; }
    ShotRow& row() { return m_row; }

    SHOT_FIELD(qint64, project_id, setProject_id)
    SHOT_FIELD(QString, cdl_id, setCdl_id)
    SHOT_FIELD(qint64, notesCount, setNotesCount)
    SHOT_FIELD(qint64, pictureRating, setPictureRating)
    SHOT_FIELD(qint64, soundRating, setSoundRating)
    SHOT_FIELD(qint64, soundTrackCount, setSoundTrackCount)
    SHOT_FIELD(double, dateCreated, setDateCreated)
    SHOT_FIELD(double, dateOut, setDateOut)
    SHOT_FIELD(double, duration, setDuration)
    SHOT_FIELD(double, geoLatitude, setGeoLatitude)
    SHOT_FIELD(double, geoLongitude, setGeoLongitude)
    SHOT_FIELD(double, geoAccuracy, setGeoAccuracy)
    SHOT_FIELD(bool, circledTake, setCircledTake)
    SHOT_FIELD(bool, interiorIndicator, setInteriorIndicator)
    SHOT_FIELD(bool, exteriorIndicator, setExteriorIndicator)
    SHOT_FIELD(bool, nightIndicator, setNightIndicator)
    SHOT_FIELD(bool, soundIndicator, setSoundIndicator)
    SHOT_FIELD(bool, dropFrame, setDropFrame)
    SHOT_FIELD(QString, timecodeIn, setTimecodeIn)
    SHOT_FIELD(QString, timecodeOut, setTimecodeOut)
    SHOT_FIELD(QString, userBits, setUserBits)
    SHOT_FIELD(QString, fps, setFps)
    SHOT_FIELD(QString, fpsTextOverride, setFpsTextOverride)
    SHOT_FIELD(QString, roll, setRoll)
    SHOT_FIELD(QString, scene, setScene)
    SHOT_FIELD(QString, take, setTake)
    SHOT_FIELD(QString, slate, setSlate)
    SHOT_FIELD(QString, cam, setCam)
    SHOT_FIELD(QString, episode, setEpisode)
    SHOT_FIELD(QString, title, setTitle)
    SHOT_FIELD(QString, director, setDirector)
    SHOT_FIELD(QString, dp, setDp)
    SHOT_FIELD(QString, data1, setData1)
    SHOT_FIELD(QString, data2, setData2)
    SHOT_FIELD(QString, data3, setData3)
    SHOT_FIELD(QString, data4, setData4)
    SHOT_FIELD(QString, data5, setData5)
    SHOT_FIELD(QString, data6, setData6)
    SHOT_FIELD(QString, jammedTimecodeStr, setJammedTimecodeStr)
    SHOT_FIELD(QString, displayDateText, setDisplayDateText)
    SHOT_FIELD(QString, geoCountryCode, setGeoCountryCode)
    SHOT_FIELD(QString, geoCountryName, setGeoCountryName)
    SHOT_FIELD(QString, geoAddress, setGeoAddress)
    SHOT_FIELD(QString, geoCity, setGeoCity)
    SHOT_FIELD(QString, geoState, setGeoState)
    SHOT_FIELD(QString, geoZipcode, setGeoZipcode)
    SHOT_FIELD(QString, isoSpeedText, setIsoSpeedText)
    SHOT_FIELD(QString, apertureText, setApertureText)
    SHOT_FIELD(QString, shutterSpeedText, setShutterSpeedText)
    SHOT_FIELD(QString, whiteBalanceText, setWhiteBalanceText)
    SHOT_FIELD(QString, lensText, setLensText)
    SHOT_FIELD(QString, focalLengthText, setFocalLengthText)
    SHOT_FIELD(QString, cameraHeightText, setCameraHeightText)
    SHOT_FIELD(QString, cameraAngleText, setCameraAngleText)
    SHOT_FIELD(QString, distanceToText, setDistanceToText)
    SHOT_FIELD(QString, filtersText, setFiltersText)
    SHOT_FIELD(QString, pictureFilename, setPictureFilename)
    SHOT_FIELD(QString, sound_media, setSound_media)
    SHOT_FIELD(QString, sound_roll, setSound_roll)
    SHOT_FIELD(QString, sound_folder, setSound_folder)
    SHOT_FIELD(QString, soundFile1, setSoundFile1)
    SHOT_FIELD(QString, soundFile2, setSoundFile2)
    SHOT_FIELD(QString, resolution, setResolution)
    SHOT_FIELD(QString, cameraModel, setCameraModel)
    SHOT_FIELD(QString, cameraPosition, setCameraPosition)
    SHOT_FIELD(QString, compression, setCompression)
    SHOT_FIELD(QString, HDR, setHDR)
    SHOT_FIELD(QString, sensorFPS, setSensorFPS)
    SHOT_FIELD(QString, unit, setUnit)
    SHOT_FIELD(QString, shot_uuid, setShot_uuid)
    SHOT_FIELD(qint64, mastershot_id, setMastershot_id)
    SHOT_FIELD(QString, cameraOperator, setCameraOperator)
    SHOT_FIELD(QString, cameraColor, setCameraColor)
    SHOT_FIELD(bool, soundDeptShot, setSoundDeptShot)
    SHOT_FIELD(QString, soundRecordist, setSoundRecordist)
    SHOT_FIELD(QString, cameraSerialNum, setCameraSerialNum)
    SHOT_FIELD(double, attitudePitch, setAttitudePitch)
    SHOT_FIELD(double, attitudeRoll, setAttitudeRoll)
    SHOT_FIELD(QString, project_uuid, setProject_uuid)
    SHOT_FIELD(QString, mastershot_uuid, setMastershot_uuid)
    SHOT_FIELD(qint64, shotIndicators, setShotIndicators)
    SHOT_FIELD(QString, framing, setFraming)
    SHOT_FIELD(QString, qualityIssue, setQualityIssue)
    SHOT_FIELD(QString, sceneLocation, setSceneLocation)
    SHOT_FIELD(bool, scriptDeptShot, setScriptDeptShot)
    SHOT_FIELD(qint64, shootDay, setShootDay)
    SHOT_FIELD(QString, scriptPageID, setScriptPageID)
    SHOT_FIELD(qint64, scriptPageNumber, setScriptPageNumber)
    SHOT_FIELD(QString, scriptScene, setScriptScene)
    SHOT_FIELD(QString, scriptPageStr, setScriptPageStr)
    SHOT_FIELD(QString, scriptPrefixScene, setScriptPrefixScene)
    SHOT_FIELD(QString, gmtInfo, setGmtInfo)
    SHOT_FIELD(bool, vfxShot, setVfxShot)

protected:
    // The take's values made ready for storing (every rule but the zone of a
    // new row); the stored scene is trimmed while the property keeps its own.
    void normaliseForSave();

    // The keys of a take's notes that meet a condition, earliest first, as
    // held; nothing when they are not held (ask the file).
    std::optional<QList<qint64>> heldNoteIDsForShotIDWhere(qint64 shotID, const QString& condition);

    ShotRow m_row;

private:
    struct Held;
    // The held answers while they are good; forgets them when they are not.
    Held* heldAnswers();
    std::optional<qint64> heldMarkerNoteCount(qint64 shotID);
    std::optional<QVariant> heldColumnValue(const QString& column, qint64 recordID);

    std::shared_ptr<Held> m_held;
};

#undef SHOT_FIELD

/*
 * Maps each take between a `shots` table row and the ShotRow held in m_row, and keeps the table's
 * names, types and column order in one place. Loading resets the current take first, then checks
 * the row's length, then fills the members by position through kShotColumns. Static helpers work
 * out values that depend on the scene text, the clock or the time zone, without touching the
 * current take. Questions about a take by key try the answers held for an export first and fall
 * back to a statement against the database. The note counters read `shotnotes`, whose `history_id`
 * carries the take's key.
 */
#include "Shots.h"

#include "LocalTimeCache.h"
#include "VellDAO.h"

#include <QDateTime>

#include <array>

namespace {

// The order here is the table's order after `pk`, which is left out: entry 0 is project_id, column
// 1 of a row. A new column goes at the end here, in kShotDefinitions and in laterColumnPairs, with
// the array size and kColumnCount raised to match; putting one in the middle would shift the
// values read after it. Names may differ from the member, as `sceneCompleted` does from
// scriptDeptShot, or from the schema text in case alone, as `data1` does from `Data1`.
const std::array<RecordColumn<ShotRow>, 93> kShotColumns = {{
    {"project_id", &ShotRow::project_id}, // 1
    {"cdl_id", &ShotRow::cdl_id}, // 2
    {"notesCount", &ShotRow::notesCount}, // 3
    {"pictureRating", &ShotRow::pictureRating}, // 4
    {"soundRating", &ShotRow::soundRating}, // 5
    {"soundTrackCount", &ShotRow::soundTrackCount}, // 6
    {"dateCreated", &ShotRow::dateCreated}, // 7
    {"dateOut", &ShotRow::dateOut}, // 8
    {"duration", &ShotRow::duration}, // 9
    {"geoLatitude", &ShotRow::geoLatitude}, // 10
    {"geoLongitude", &ShotRow::geoLongitude}, // 11
    {"geoAccuracy", &ShotRow::geoAccuracy}, // 12
    {"circledTake", &ShotRow::circledTake}, // 13
    {"interiorIndicator", &ShotRow::interiorIndicator}, // 14
    {"exteriorIndicator", &ShotRow::exteriorIndicator}, // 15
    {"nightIndicator", &ShotRow::nightIndicator}, // 16
    {"soundIndicator", &ShotRow::soundIndicator}, // 17
    {"dropFrame", &ShotRow::dropFrame}, // 18
    {"timecodeIn", &ShotRow::timecodeIn}, // 19
    {"timecodeOut", &ShotRow::timecodeOut}, // 20
    {"userBits", &ShotRow::userBits}, // 21
    {"fps", &ShotRow::fps}, // 22
    {"fpsTextOverride", &ShotRow::fpsTextOverride}, // 23
    {"roll", &ShotRow::roll}, // 24
    {"scene", &ShotRow::scene}, // 25
    {"take", &ShotRow::take}, // 26
    {"slate", &ShotRow::slate}, // 27
    {"cam", &ShotRow::cam}, // 28
    {"episode", &ShotRow::episode}, // 29
    {"title", &ShotRow::title}, // 30
    {"director", &ShotRow::director}, // 31
    {"dp", &ShotRow::dp}, // 32
    {"data1", &ShotRow::data1}, // 33
    {"data2", &ShotRow::data2}, // 34
    {"data3", &ShotRow::data3}, // 35
    {"data4", &ShotRow::data4}, // 36
    {"data5", &ShotRow::data5}, // 37
    {"data6", &ShotRow::data6}, // 38
    {"jammedTimecodeStr", &ShotRow::jammedTimecodeStr}, // 39
    {"displayDateText", &ShotRow::displayDateText}, // 40
    {"geoCountryCode", &ShotRow::geoCountryCode}, // 41
    {"geoCountryName", &ShotRow::geoCountryName}, // 42
    {"geoAddress", &ShotRow::geoAddress}, // 43
    {"geoCity", &ShotRow::geoCity}, // 44
    {"geoState", &ShotRow::geoState}, // 45
    {"geoZipcode", &ShotRow::geoZipcode}, // 46
    {"isoSpeedText", &ShotRow::isoSpeedText}, // 47
    {"apertureText", &ShotRow::apertureText}, // 48
    {"shutterSpeedText", &ShotRow::shutterSpeedText}, // 49
    {"whiteBalanceText", &ShotRow::whiteBalanceText}, // 50
    {"lensText", &ShotRow::lensText}, // 51
    {"focalLengthText", &ShotRow::focalLengthText}, // 52
    {"cameraHeightText", &ShotRow::cameraHeightText}, // 53
    {"cameraAngleText", &ShotRow::cameraAngleText}, // 54
    {"distanceToText", &ShotRow::distanceToText}, // 55
    {"filtersText", &ShotRow::filtersText}, // 56
    {"pictureFilename", &ShotRow::pictureFilename}, // 57
    {"sound_media", &ShotRow::sound_media}, // 58
    {"sound_roll", &ShotRow::sound_roll}, // 59
    {"sound_folder", &ShotRow::sound_folder}, // 60
    {"soundFile1", &ShotRow::soundFile1}, // 61
    {"soundFile2", &ShotRow::soundFile2}, // 62
    {"resolution", &ShotRow::resolution}, // 63
    {"cameraModel", &ShotRow::cameraModel}, // 64
    {"cameraPosition", &ShotRow::cameraPosition}, // 65
    {"compression", &ShotRow::compression}, // 66
    {"HDR", &ShotRow::HDR}, // 67
    {"sensorFPS", &ShotRow::sensorFPS}, // 68
    {"unit", &ShotRow::unit}, // 69
    {"shot_uuid", &ShotRow::shot_uuid}, // 70
    {"mastershot_id", &ShotRow::mastershot_id}, // 71
    {"cameraOperator", &ShotRow::cameraOperator}, // 72
    {"cameraColor", &ShotRow::cameraColor}, // 73
    {"soundDeptShot", &ShotRow::soundDeptShot}, // 74
    {"soundRecordist", &ShotRow::soundRecordist}, // 75
    {"cameraSerialNum", &ShotRow::cameraSerialNum}, // 76
    {"attitudePitch", &ShotRow::attitudePitch, 8, true}, // 77
    {"attitudeRoll", &ShotRow::attitudeRoll, 8, true}, // 78
    {"project_uuid", &ShotRow::project_uuid}, // 79
    {"mastershot_uuid", &ShotRow::mastershot_uuid}, // 80
    {"shotIndicators", &ShotRow::shotIndicators}, // 81
    {"framing", &ShotRow::framing}, // 82
    {"qualityIssue", &ShotRow::qualityIssue}, // 83
    {"sceneLocation", &ShotRow::sceneLocation}, // 84
    {"sceneCompleted", &ShotRow::scriptDeptShot}, // 85
    {"shootDay", &ShotRow::shootDay}, // 86
    {"scriptPageID", &ShotRow::scriptPageID}, // 87
    {"scriptPageNumber", &ShotRow::scriptPageNumber}, // 88
    {"scriptScene", &ShotRow::scriptScene}, // 89
    {"scriptPageStr", &ShotRow::scriptPageStr}, // 90
    {"scriptPrefixScene", &ShotRow::scriptPrefixScene}, // 91
    {"gmtInfo", &ShotRow::gmtInfo}, // 92
    {"vfxShot", &ShotRow::vfxShot}, // 93
}};

// The definitions as the table has always been created; the two spaces are
// part of the stored schema text that companion files carry.
const char* const kShotDefinitions =
    "pk integer PRIMARY KEY AUTOINCREMENT,project_id integer,cdl_id integer,notesCount integer,"
    "pictureRating integer,soundRating integer,soundTrackCount integer,dateCreated double,dateOut double,"
    "duration double,geoLatitude double,geoLongitude double,geoAccuracy double,circledTake boolean,"
    "interiorIndicator boolean,exteriorIndicator boolean,nightIndicator boolean,soundIndicator boolean,"
    "dropFrame boolean,timecodeIn varchar(11),timecodeOut varchar(11),userBits varchar(9),fps varchar(7),"
    "fpsTextOverride varchar(7),roll varchar(7),scene varchar(7),take varchar(7),slate varchar(7),cam varchar(7),"
    "episode varchar(7),title varchar(31),director varchar(127),dp varchar(31),Data1 varchar(63),Data2 varchar(63),"
    "Data3 varchar(63),Data4 varchar(63),Data5 varchar(63),Data6 varchar(63),jammedTimecodeStr varchar(15),"
    "displayDateText varchar(31),geoCountryCode varchar(3),geoCountryName varchar(63),geoAddress varchar(63),"
    "geoCity varchar(31),geoState varchar(11),geoZipcode varchar(11),isoSpeedText varchar(31),"
    "apertureText varchar(31),shutterSpeedText varchar(31),whiteBalanceText varchar(31),lensText varchar(31),"
    "focalLengthText varchar(31),cameraHeightText varchar(31),cameraAngleText varchar(31),"
    "distanceToText varchar(31),filtersText varchar(63),pictureFilename varchar(63),sound_media varchar(15),"
    "sound_roll varchar(15),sound_folder varchar(15),soundFile1 varchar(63),soundFile2 varchar(63),"
    "resolution varchar(13), cameraModel varchar(15), cameraPosition varchar(15),compression varchar(15),"
    "HDR varchar(15),sensorFPS varchar(15),unit varchar(15),shot_uuid varchar(37),mastershot_id integer,"
    "cameraOperator varchar(63),cameraColor varchar(7),soundDeptShot boolean,soundRecordist varchar(63),"
    "cameraSerialNum varchar(31),attitudePitch float,attitudeRoll float,project_uuid varchar(37),"
    "mastershot_uuid varchar(37),shotIndicators integer,framing varchar(3),qualityIssue varchar(5),"
    "sceneLocation varchar(31),sceneCompleted boolean,shootDay integer,scriptPageID varchar(37),"
    "scriptPageNumber integer,scriptScene varchar(7),scriptPageStr varchar(7),scriptPrefixScene varchar(7),"
    "gmtInfo varchar(11),vfxShot boolean";

} // namespace

// Held is still an incomplete type here. The defaults compile all the same because m_held is a
// shared_ptr, which takes its deleter where the object is made; a unique_ptr would need the full
// definition at this point.
Shots::Shots() = default;
Shots::~Shots() = default;

// The span points into a constant array that lives as long as the program, so callers may keep it.
// An index into it is one less than the column's position in a full row, because `pk` is not
// listed.
std::span<const RecordColumn<ShotRow>> Shots::columns()
{
    return kShotColumns;
}

// IF NOT EXISTS leaves an existing table as it is, so running this on an older one adds no
// columns; laterColumnPairs lists what such a table may lack. Both arguments are filled in by one
// arg() call, so a percent sequence inside the table name is not expanded again.
QString Shots::createTableStatement(const QString& tableName)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (%2)").arg(tableName, QLatin1String(kShotDefinitions));
}

// The 31 pairs start right after the 62 columns that follow `pk` in the oldest layout, so they
// cover positions 63 to 93. They must stay in table order: columns added in another order would
// break loading by position.
QList<QStringList> Shots::laterColumnPairs()
{
    // scriptPageID has always been added as varchar(31) where the CREATE
    // text says varchar(37); the engine stores both the same way.
    return {{QStringLiteral("resolution"), QStringLiteral("varchar(13)")},
            {QStringLiteral("cameraModel"), QStringLiteral("varchar(15)")},
            {QStringLiteral("cameraPosition"), QStringLiteral("varchar(15)")},
            {QStringLiteral("compression"), QStringLiteral("varchar(15)")},
            {QStringLiteral("HDR"), QStringLiteral("varchar(15)")},
            {QStringLiteral("sensorFPS"), QStringLiteral("varchar(15)")},
            {QStringLiteral("unit"), QStringLiteral("varchar(15)")},
            {QStringLiteral("shot_uuid"), QStringLiteral("varchar(37)")},
            {QStringLiteral("mastershot_id"), QStringLiteral("integer")},
            {QStringLiteral("cameraOperator"), QStringLiteral("varchar(63)")},
            {QStringLiteral("cameraColor"), QStringLiteral("varchar(7)")},
            {QStringLiteral("soundDeptShot"), QStringLiteral("boolean")},
            {QStringLiteral("soundRecordist"), QStringLiteral("varchar(63)")},
            {QStringLiteral("cameraSerialNum"), QStringLiteral("varchar(31)")},
            {QStringLiteral("attitudePitch"), QStringLiteral("float")},
            {QStringLiteral("attitudeRoll"), QStringLiteral("float")},
            {QStringLiteral("project_uuid"), QStringLiteral("varchar(37)")},
            {QStringLiteral("mastershot_uuid"), QStringLiteral("varchar(37)")},
            {QStringLiteral("shotIndicators"), QStringLiteral("integer")},
            {QStringLiteral("framing"), QStringLiteral("varchar(3)")},
            {QStringLiteral("qualityIssue"), QStringLiteral("varchar(5)")},
            {QStringLiteral("sceneLocation"), QStringLiteral("varchar(31)")},
            {QStringLiteral("sceneCompleted"), QStringLiteral("boolean")},
            {QStringLiteral("shootDay"), QStringLiteral("integer")},
            {QStringLiteral("scriptPageID"), QStringLiteral("varchar(31)")},
            {QStringLiteral("scriptPageNumber"), QStringLiteral("integer")},
            {QStringLiteral("scriptScene"), QStringLiteral("varchar(7)")},
            {QStringLiteral("scriptPageStr"), QStringLiteral("varchar(7)")},
            {QStringLiteral("scriptPrefixScene"), QStringLiteral("varchar(7)")},
            {QStringLiteral("gmtInfo"), QStringLiteral("varchar(11)")},
            {QStringLiteral("vfxShot"), QStringLiteral("boolean")}};
}

// Narrows a window from both ends and copies once. For a scene of space, "12A", tab, start stops
// at 1 and end at 4, giving "12A". Blanks inside the scene stay, and so do line breaks at the
// ends, unlike with QString::trimmed().
QString Shots::sceneWithoutBlanks(const QString& scene)
{
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = scene.size();
    while (start < end && blank(scene.at(start)))
        ++start;
    // The bound is start rather than 0, so a scene made of blanks alone ends with start equal to
    // end and gives an empty text.
    while (end > start && blank(scene.at(end - 1)))
        --end;
    return scene.mid(start, end - start);
}

// The ranges leave no gap: 4 to 11, 12, 13 to 16, 17 to 19, and the rest is night. Exactly one bit
// comes back for any input.
qint64 Shots::timeOfDayBitForHour(int hour)
{
    if (hour >= 4 && hour <= 11)
        return IndicatorMorning;
    if (hour == 12)
        return IndicatorNoon;
    if (hour >= 13 && hour <= 16)
        return IndicatorDay;
    if (hour >= 17 && hour <= 19)
        return IndicatorEvening;
    // Reached for 20 to 23 and for 0 to 3, so the night runs across midnight. The -1 that
    // QTime::hour() gives for an invalid time ends here too.
    return IndicatorNight;
}

// Without IndicatorTimeFollowsClock the bits come back untouched, so a time of day set by hand
// survives. With it, the old time of day is replaced: 0x4A (interior, follows clock, day) for a
// start at 18:30 local time becomes 0x0A after masking, then 0x8A with the evening bit.
qint64 Shots::indicatorsForStart(qint64 indicators, double dateCreated)
{
    if (!(indicators & IndicatorTimeFollowsClock))
        return indicators;
    // The date is taken as seconds since 1970 and turned into local time, so the same take can get
    // another bit on a machine in another zone.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(qint64(dateCreated * 1000.0));
    // The five time-of-day bits are cleared before one is set; otherwise a take whose start moved
    // from morning to evening would carry both.
    return (indicators & ~qint64(IndicatorTimesOfDay)) | timeOfDayBitForHour(start.time().hour());
}

// Takes seconds, while the cache works in whole milliseconds; the cast drops any smaller fraction.
QString Shots::gmtInfoAt(double secondsSince1970)
{
    return LocalTimeCache::gmtInfoAt(qint64(secondsSince1970 * 1000.0));
}

// The table is dealt with before the index, because SQLite can't index a table that doesn't exist
// yet.
void Shots::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    wakeTable(QStringLiteral("shots"), createTableStatement(QStringLiteral("shots")));
    // Matching asks for the takes around each clip's start; without the
    // index every question reads the whole log.
    addIndexToTableForFieldNamed(QStringLiteral("shots"), QStringLiteral("dateCreated"));
}

// Starts a blank take. Assigning a fresh ShotRow brings back the member defaults, including a
// soundTrackCount of 4, so new fields are reset without being named here. jammedTimecodeStr is
// copied out first and put back, so it carries over from the take before.
void Shots::nuInstance()
{
    VellActiveRecord::nuInstance();
    const QString jammed = m_row.jammedTimecodeStr; // only ever loaded
    m_row = ShotRow();
    m_row.jammedTimecodeStr = jammed;
    refreshTimeZoneInfo();
}

// Stamps the zone that holds now, not the one at the take's start. nuInstance calls it after the
// reset, which would otherwise leave gmtInfo empty.
void Shots::refreshTimeZoneInfo()
{
    m_row.gmtInfo = gmtInfoAt(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
}

// The reset has to come before the values are read: done later it would wipe them, and left out,
// columns missing from an older, shorter row would keep the previous take's values.
void Shots::loadFieldMembers()
{
    nuInstance();
    const QVariantList values = currentRow();
    // A row that can't be loaded leaves the blank take from nuInstance in place, and nothing is
    // read from the list. The minimum is 63 values, `pk` included.
    if (!RecordColumns::isLoadable(values, kOldestColumnCount, myTableName()))
        return;
    // The key sits at position 0 and isn't part of columns(), so it is set apart from the other
    // values.
    setPk(integerAt(values, 0));
    RecordColumns::readValues(columns(), m_row, values);
    // heldRowForShotID trims the scene in the same way, so a take reads alike whether it is opened
    // or answered from held rows.
    m_row.scene = sceneWithoutBlanks(m_row.scene);
}

// Acts on the current take in memory and stores nothing itself. The match on cam is exact and
// case-sensitive; for another value the take stays as it is.
void Shots::clearMultiCamFields()
{
    if (m_row.cam != QLatin1String("MultiCam"))
        return;
    // Zero here, not the 4 that a blank take starts with.
    m_row.soundTrackCount = 0;
    m_row.mastershot_id = 0;
    m_row.soundDeptShot = false;
    // The list holds pointers, so that clear() empties the members themselves and not copies. Both
    // halves of the master link go: mastershot_uuid here and mastershot_id above. The take's own
    // shot_uuid, its cam and its project stay.
    for (QString* text : {&m_row.roll,
                          &m_row.isoSpeedText,
                          &m_row.apertureText,
                          &m_row.shutterSpeedText,
                          &m_row.whiteBalanceText,
                          &m_row.lensText,
                          &m_row.focalLengthText,
                          &m_row.cameraHeightText,
                          &m_row.cameraAngleText,
                          &m_row.distanceToText,
                          &m_row.filtersText,
                          &m_row.pictureFilename,
                          &m_row.sound_media,
                          &m_row.sound_roll,
                          &m_row.sound_folder,
                          &m_row.soundFile1,
                          &m_row.soundFile2,
                          &m_row.resolution,
                          &m_row.cameraModel,
                          &m_row.cameraPosition,
                          &m_row.compression,
                          &m_row.HDR,
                          &m_row.sensorFPS,
                          &m_row.cameraOperator,
                          &m_row.cameraColor,
                          &m_row.soundRecordist,
                          &m_row.cameraSerialNum,
                          &m_row.mastershot_uuid})
        text->clear();
}

QVariant Shots::valueFromColumnForRecordWithID(const QString& column, qint64 recordID)
{
    // Callers may use the property name, but the table has no `scriptDeptShot` column. Translating
    // it first lets the held look-up and the statement below use the same stored name.
    const QString stored = column == QLatin1String("scriptDeptShot") ? QStringLiteral("sceneCompleted") : column;
    // The test is whether an answer is held, not what it is, so a held zero or empty value is
    // returned too. Keys below 1 go straight to the base class.
    if (std::optional<QVariant> held = recordID > 0 ? heldColumnValue(stored, recordID) : std::nullopt)
        return *held;
    return VellActiveRecord::valueFromColumnForRecordWithID(stored, recordID);
}

// Brings the stored `notesCount` in line with the notes that exist, writing just when it differs.
// The current take's m_row.notesCount isn't changed, even if it is the same take.
void Shots::updateNoteCountForID(qint64 shotID)
{
    if (shotID == 0)
        return;
    const QString id = QString::number(shotID);
    // Finds the take if its stored count is off: with 2 stored and 3 notes, its key comes back and
    // the update below sets 3. `%1` stands twice, and one arg() call fills both.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `shots` WHERE `pk` = '%1' AND `notesCount` != "
                                            "(SELECT count(pk) from `shotnotes` WHERE `history_id` = '%1')")
                                 .arg(id),
                             ResultSingleColumnValues);
    // No row means that there is nothing to correct or no such take. Stopping here spares a write,
    // and a write also ends the use of held answers.
    if (myDao()->theResults().isEmpty())
        return;
    // Counts again inside the update, so the number stored comes from the notes at that moment and
    // not from the check above.
    doQuery(QStringLiteral("UPDATE `shots` SET `notesCount` = (SELECT COUNT(`pk`) from `shotnotes` "
                                    "WHERE shotnotes.history_id = '%1') WHERE `pk` = '%1'")
                         .arg(id));
}

// Counts each note of the take, with or without a timecode, and always asks the database. Keys
// below 1 belong to no stored take and give 0 without a statement.
qint64 Shots::countNotesForShotID(qint64 shotID)
{
    if (shotID < 1)
        return 0;
    return countForQuery(
        QStringLiteral("SELECT COUNT(`pk`) FROM `shotnotes` WHERE `history_id` = '%1'").arg(shotID));
}

// Notes with timecodes "01:00:00:00", "keywords", an empty text and NULL count as 1: NULL compared
// with `<>` is never true in SQL. heldMarkerNoteCount applies the same condition in its own two
// ways, so a change here must be made there as well, or an export would count differently.
qint64 Shots::countMarkerNotesForShotID(qint64 shotID)
{
    if (shotID < 1)
        return 0;
    // A held count of 0 is an answer and is returned; the statement runs when nothing is held.
    if (const std::optional<qint64> held = heldMarkerNoteCount(shotID))
        return *held;
    // Every note of the take that carries a start timecode: the kind words
    // never stand in the timecode column, so nothing else is left out.
    // Asked once per take of an export: the key is bound, as the quoted text
    // it stood for, so the statement is compiled once.
    doQueryWithValuesAndFetchResultsAs(QStringLiteral("SELECT COUNT(`pk`) FROM `shotnotes` WHERE `history_id` = ? "
                                                      "AND `timecode` <> '' AND `timecode` <> 'keywords' AND `timecode` <> 'mixer' "),
                                       {QString::number(shotID)}, ResultSingleColumnValues);
    const QVariantList& results = myDao()->theResults();
    // COUNT gives exactly one row, so another size means the question wasn't answered, which is
    // reported as 0.
    return results.size() == 1 ? results.first().toLongLong() : 0;
}

/*
 * Ties each member of a camera row to its column in `script_cameras` and takes the record through
 * table creation, reset, load and save. Loading and saving both go through the one column list, so
 * names and values stay in step, while the CREATE text and the list of later columns must be kept
 * in line with it by hand. A load resets the record before it reads. A save looks the take's and
 * the project's identity texts up again from their ids, so those ids must be right before it runs.
 */
#include "ScriptCameraData.h"

#include "VellDAO.h"

#include <array>

namespace {

// The 22 entries and the leading `pk` make up kColumnCount, 23. A new column goes at the end here,
// in the CREATE text and in laterColumnPairs(), because a column added to an existing table lands
// last.
const std::array<RecordColumn<ScriptCameraRow>, 22> kCameraColumns = {{
    {"project_id", &ScriptCameraRow::project_id},     // 1
    {"shot_id", &ScriptCameraRow::shot_id},           // 2
    {"shootDay", &ScriptCameraRow::shootDay},         // 3
    {"cam_letter", &ScriptCameraRow::cam_letter},     // 4
    {"cam_roll", &ScriptCameraRow::cam_roll},         // 5
    {"cam_framing", &ScriptCameraRow::cam_framing},   // 6
    {"cam_subject", &ScriptCameraRow::cam_subject},   // 7
    {"project_uuid", &ScriptCameraRow::project_uuid}, // 8
    {"noprint", &ScriptCameraRow::noprint},           // 9
    {"shot_uuid", &ScriptCameraRow::shot_uuid},       // 10
    {"aperture", &ScriptCameraRow::aperture},         // 11
    {"cameraAngle", &ScriptCameraRow::cameraAngle},   // 12
    {"cameraHeight", &ScriptCameraRow::cameraHeight}, // 13
    {"cameraMotion", &ScriptCameraRow::cameraMotion}, // 14
    {"distanceTo", &ScriptCameraRow::distanceTo},     // 15
    {"filters", &ScriptCameraRow::filters},           // 16
    {"focalLength", &ScriptCameraRow::focalLength},   // 17
    {"fps", &ScriptCameraRow::fps},                   // 18
    {"shutterSpeed", &ScriptCameraRow::shutterSpeed}, // 19
    {"camLabel", &ScriptCameraRow::camLabel},         // 20
    {"colorName", &ScriptCameraRow::colorName},       // 21
    {"cam_filename", &ScriptCameraRow::cam_filename}, // 22
}};

} // namespace

ScriptCameraData::ScriptCameraData() = default;
ScriptCameraData::~ScriptCameraData() = default;

std::span<const RecordColumn<ScriptCameraRow>> ScriptCameraData::columns()
{
    return kCameraColumns;
}

QString ScriptCameraData::createTableStatement(const QString& tableName)
{
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS `%1` (pk integer PRIMARY KEY AUTOINCREMENT, project_id integer, shot_id "
               "integer, shootDay integer, cam_letter varchar(1), cam_roll varchar(5), cam_framing varchar(3), "
               "cam_subject varchar(17), project_uuid varchar(37), noprint boolean, shot_uuid varchar(37), aperture "
               "varchar(31), cameraAngle varchar(31), cameraHeight varchar(31), cameraMotion varchar(15), distanceTo "
               "varchar(31), filters varchar(63), focalLength varchar(31), fps varchar(7), shutterSpeed varchar(31), "
               "camLabel varchar(1), colorName varchar(7), cam_filename varchar(63))")
        .arg(tableName);
}

// Fifteen pairs, which with `pk` and the seven columns of the first layout make the 23 of today.
// They stand in table order, so that an upgraded table ends up with its columns where a new one
// has them.
QList<QStringList> ScriptCameraData::laterColumnPairs()
{
    // The four camera-description columns have always been added as
    // varchar(37); the engine stores them as the CREATE text's widths.
    return {{QStringLiteral("project_uuid"), QStringLiteral("varchar(37)")},
            {QStringLiteral("noprint"), QStringLiteral("boolean")},
            {QStringLiteral("shot_uuid"), QStringLiteral("varchar(37)")},
            {QStringLiteral("aperture"), QStringLiteral("varchar(37)")},
            {QStringLiteral("cameraAngle"), QStringLiteral("varchar(37)")},
            {QStringLiteral("cameraHeight"), QStringLiteral("varchar(37)")},
            {QStringLiteral("cameraMotion"), QStringLiteral("varchar(37)")},
            {QStringLiteral("distanceTo"), QStringLiteral("varchar(31)")},
            {QStringLiteral("filters"), QStringLiteral("varchar(63)")},
            {QStringLiteral("focalLength"), QStringLiteral("varchar(31)")},
            {QStringLiteral("fps"), QStringLiteral("varchar(7)")},
            {QStringLiteral("shutterSpeed"), QStringLiteral("varchar(31)")},
            {QStringLiteral("camLabel"), QStringLiteral("varchar(1)")},
            {QStringLiteral("colorName"), QStringLiteral("varchar(7)")},
            {QStringLiteral("cam_filename"), QStringLiteral("varchar(63)")}};
}

// Only the length is adjusted, the characters are not checked: "FF0" becomes "FF0000", "FF8800CC"
// becomes "FF8800", and an empty text becomes "000000".
QString ScriptCameraData::sixDigitColor(const QString& color)
{
    return color.left(6).leftJustified(6, QLatin1Char('0'));
}

void ScriptCameraData::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    wakeTable(QStringLiteral("script_cameras"), createTableStatement(QStringLiteral("script_cameras")));
    // Indexed here are columns of the first layout only, which a table has even before its
    // upgrade. Indexes on later columns wait for upgradeAllData(), after the columns are added.
    for (const char* column : {"project_id", "shot_id", "shootDay", "cam_letter", "cam_roll"})
        addIndexToTableForFieldNamed(myTableName(), QLatin1String(column));
}

void ScriptCameraData::nuInstance()
{
    VellActiveRecord::nuInstance();
    m_row = ScriptCameraRow();
}

void ScriptCameraData::loadFieldMembers()
{
    // The reset comes first, so that a row turned down below leaves an empty record and not the
    // values of the row loaded before.
    nuInstance();
    const QVariantList values = currentRow();
    // The limit is the first layout's eight columns, not today's 23, so rows of older tables can
    // still be read.
    if (!RecordColumns::isLoadable(values, kOldestColumnCount, myTableName()))
        return;
    setPk(integerAt(values, 0));
    RecordColumns::readValues(columns(), m_row, values);
}

void ScriptCameraData::useProjectIDUUID(qint64 projectID, const QString& projectUUID)
{
    // Changes the members only; save() must follow. For an id above 0 save() replaces the text
    // given here with the one it looks up.
    m_row.project_id = projectID;
    m_row.project_uuid = projectUUID;
}

void ScriptCameraData::save()
{
    // Without a project id there is nothing to look up, so the project text already in the row is
    // kept. The take's text below is looked up in any case, and a value given to setShot_uuid()
    // does not outlast a save.
    if (m_row.project_id > 0)
        m_row.project_uuid = uuidForProjectID(m_row.project_id);
    m_row.shot_uuid = uuidForShotID(m_row.shot_id);
    saveRowValues(RecordColumns::names(columns()), RecordColumns::storedValues(columns(), m_row));
}

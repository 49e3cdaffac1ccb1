/*
 * Sets up the take record's companions and keeps its project in step as takes are loaded and
 * saved. wakeFromInit comes first, because save uses the project record it provides. The other
 * overrides pair a step of the Shots base with the same step on the project record: loading copies
 * the project's fields into this object, nuInstance clears the copies, and save uses them to
 * decide which project the take belongs to. The slate-field lookups stand apart and work from a
 * table built on first use.
 */
#include "History.h"

#include "AppServices.h"
#include "DateFormatter.h"
#include "LocalizedStrings.h"
#include "Projects.h"
#include "SoundChannels.h"
#include "VellDAO.h"

History::History() = default;
History::~History() = default;

// Companions are settled in two stages: first borrowed from the long-lived instance, then made for
// whichever pointer is still null. The base wakes first.
void History::wakeFromInit()
{
    Shots::wakeFromInit();
    if (myDatabasePath().isEmpty()) {
        // This is null or the object itself while the long-lived instance is waking; then nothing
        // is borrowed and the blocks below make the companions.
        History* longLived = myApp()->myHistory();
        if (longLived && longLived != this) {
            m_myProjects = longLived->m_myProjects;
            m_mySoundChannels = longLived->m_mySoundChannels;
            m_myDateFormatter = longLived->m_myDateFormatter;
            m_myShortDateFormatter = longLived->m_myShortDateFormatter;
        }
    }
    if (!m_myProjects) {
        m_myProjects = myDatabasePath().isEmpty() ? VellActiveRecord::make<Projects>()
                                                  : VellActiveRecord::makeWithDatabasePath<Projects>(myDatabasePath());
    }
    if (!m_mySoundChannels) {
        m_mySoundChannels = myDatabasePath().isEmpty()
                                ? VellActiveRecord::make<SoundChannels>()
                                : VellActiveRecord::makeWithDatabasePath<SoundChannels>(myDatabasePath());
        // Done only for a newly made record; a borrowed one keeps the delegate it already has.
        m_mySoundChannels->setDaoActionsDelegate(myApp());
    }
    if (!m_myDateFormatter)
        m_myDateFormatter = std::make_shared<DateFormatter>();
    if (!m_myShortDateFormatter) {
        m_myShortDateFormatter = std::make_shared<DateFormatter>();
        m_myShortDateFormatter->setDateFormat(DateFormatter::dateFormatFromTemplate(QStringLiteral("ddMMyyyy")));
    }
    configJoinedTableName();
    // Diagnostics of the first statement; the access object turns them off again.
    myDao()->setLoggingEnabled(true);
}

// The left joins keep projects without takes and takes without camera rows, with NULL in the
// missing columns. A take with several camera rows repeats: three takes, one of them with two
// camera rows, give four rows, so counts over this join must allow for that.
void History::configJoinedTableName()
{
    m_joinedTableName = QStringLiteral("`projects` p LEFT JOIN `shots` s ON s.project_id=p.pk LEFT JOIN "
                                       "`script_cameras` c ON c.shot_id=s.pk");
}

void History::loadScriptDeptDatabases()
{
    configJoinedTableName();
}

void History::loadScriptNotesDatabase() {}

void History::addFieldsAndIndexes() {}

// Uses the same alias as the joined table name, so a condition on s.`column` fits either.
QString History::myTableNameAndAlias() const
{
    return QStringLiteral("`%1` s").arg(myTableName());
}

void History::openUserData()
{
    Shots::openUserData();
    if (m_myProjects)
        m_myProjects->openUserData();
}

// With shared companions this also closes the project record that the long-lived instance uses.
void History::closeUserData()
{
    Shots::closeUserData();
    if (m_myProjects)
        m_myProjects->closeUserData();
}

void History::setDaoActionsDelegate(ActionsDelegate* delegate)
{
    Shots::setDaoActionsDelegate(delegate);
    if (m_myProjects)
        m_myProjects->setDaoActionsDelegate(delegate);
}

// The result speaks for the takes alone; the project rows are held whatever it says.
// releaseAnswersForReading lets go in the reverse order, takes first.
bool History::holdAnswersForReading()
{
    if (m_myProjects)
        m_myProjects->holdRowsForReading();
    return Shots::holdAnswersForReading();
}

void History::releaseAnswersForReading()
{
    Shots::releaseAnswersForReading();
    if (m_myProjects)
        m_myProjects->releaseRowsForReading();
}

// save reads an empty production as "not chosen yet", so a name left from the previous take would
// decide the project of the new one.
void History::nuInstance()
{
    Shots::nuInstance();
    m_production.clear();
    m_timeCodeColorName.clear();
}

void History::loadFieldMembers()
{
    Shots::loadFieldMembers();
    if (m_row.project_id == 0 || !m_myProjects)
        return;
    // The export reads the take's project fields from myProjects after a load.
    m_myProjects->openWithIntegerID(m_row.project_id);
    m_production = m_myProjects->production();
    m_timeCodeColorName = m_myProjects->timeCodeColorName();
    // The identity is taken from the project record, so the row in memory follows it even where
    // the stored take says otherwise.
    m_row.project_uuid = m_myProjects->project_uuid();
}

// Settles the project before the base writes the row, because the row carries the project's id and
// identity. With project id 5 and no production, project 5 supplies both name and identity. With
// neither, the localized "Untitled" is looked up by name. With both set, the id stands and the
// production is not compared with it.
void History::save()
{
    if (m_production.isEmpty()) {
        if (m_row.project_id != 0) {
            m_myProjects->openWithIntegerID(m_row.project_id);
            m_production = m_myProjects->production();
            m_row.project_uuid = m_myProjects->project_uuid();
        } else {
            m_production = NSLocalizedString(QStringLiteral("Untitled"));
        }
    }
    if (m_row.project_id == 0) {
        m_myProjects->openProjectNamed(m_production);
        // A pk of 0 after the lookup means that no project has this name, so one is saved to
        // obtain the pk copied below.
        if (m_myProjects->pk() == 0)
            m_myProjects->save();
        m_row.project_id = m_myProjects->pk();
        m_row.project_uuid = m_myProjects->project_uuid();
    }
    Shots::save();
}

// Answers 0 without a project record.
qint64 History::idForProjectNamed(const QString& name)
{
    return m_myProjects ? m_myProjects->idForProjectNamed(name) : 0;
}

void History::configTextFieldsDict()
{
    // Builds the table once and leaves a non-empty one set through setTextFieldsDict alone;
    // setting an empty one brings this table back at the next lookup.
    if (!m_textFieldsDict.isEmpty())
        return;
    // Keys are matched with case, and their spelling is not uniform: "cameraoperator" finds
    // cameraOperator, while "CameraOperator" finds nothing. The values name properties of the
    // take, which need not resemble the key, as with "LookID" and cdl_id.
    m_textFieldsDict = {
        {QStringLiteral("Aperture"), QStringLiteral("apertureText")},
        {QStringLiteral("Cam"), QStringLiteral("cam")},
        {QStringLiteral("CameraAngle"), QStringLiteral("cameraAngleText")},
        {QStringLiteral("CameraHeight"), QStringLiteral("cameraHeightText")},
        {QStringLiteral("CameraModel"), QStringLiteral("cameraModel")},
        {QStringLiteral("CameraPosition"), QStringLiteral("cameraPosition")},
        {QStringLiteral("Compression"), QStringLiteral("compression")},
        {QStringLiteral("Data1"), QStringLiteral("data1")},
        {QStringLiteral("Data2"), QStringLiteral("data2")},
        {QStringLiteral("Data3"), QStringLiteral("data3")},
        {QStringLiteral("Data4"), QStringLiteral("data4")},
        {QStringLiteral("Data5"), QStringLiteral("data5")},
        {QStringLiteral("Data6"), QStringLiteral("data6")},
        {QStringLiteral("Date"), QStringLiteral("displayDateText")},
        {QStringLiteral("Director"), QStringLiteral("director")},
        {QStringLiteral("DistanceTo"), QStringLiteral("distanceToText")},
        {QStringLiteral("Dp"), QStringLiteral("dp")},
        {QStringLiteral("Filename"), QStringLiteral("pictureFilename")},
        {QStringLiteral("Filters"), QStringLiteral("filtersText")},
        {QStringLiteral("FocalLength"), QStringLiteral("focalLengthText")},
        {QStringLiteral("Fps"), QStringLiteral("fps")},
        {QStringLiteral("HDR"), QStringLiteral("HDR")},
        {QStringLiteral("ISO_Speed"), QStringLiteral("isoSpeedText")},
        {QStringLiteral("LensText"), QStringLiteral("lensText")},
        {QStringLiteral("LookID"), QStringLiteral("cdl_id")},
        {QStringLiteral("Resolution"), QStringLiteral("resolution")},
        {QStringLiteral("Roll"), QStringLiteral("roll")},
        {QStringLiteral("Scene"), QStringLiteral("scene")},
        {QStringLiteral("SensorFPS"), QStringLiteral("sensorFPS")},
        {QStringLiteral("ShutterSpeed"), QStringLiteral("shutterSpeedText")},
        {QStringLiteral("Slate"), QStringLiteral("slate")},
        {QStringLiteral("SoundFileOne"), QStringLiteral("soundFile1")},
        {QStringLiteral("SoundFileTwo"), QStringLiteral("soundFile2")},
        {QStringLiteral("SoundFolder"), QStringLiteral("sound_folder")},
        {QStringLiteral("SoundRoll"), QStringLiteral("sound_roll")},
        {QStringLiteral("Take"), QStringLiteral("take")},
        {QStringLiteral("Title"), QStringLiteral("title")},
        {QStringLiteral("Unit"), QStringLiteral("unit")},
        {QStringLiteral("UserBits"), QStringLiteral("userBits")},
        {QStringLiteral("WhiteBalance"), QStringLiteral("whiteBalanceText")},
        {QStringLiteral("cameraoperator"), QStringLiteral("cameraOperator")},
        {QStringLiteral("qualityIssue"), QStringLiteral("qualityIssue")},
        {QStringLiteral("scriptPageNumber"), QStringLiteral("scriptPageStr")},
        {QStringLiteral("shootingDay"), QStringLiteral("shootDay")},
        {QStringLiteral("soundRecordist"), QStringLiteral("soundRecordist")},
    };
}

// Fills the table first, so callers need no set-up. An unknown name gives the empty text, which
// hasHistoryFieldForTextField takes as its "no"; an entry with an empty value would therefore
// count as missing.
QString History::historyFieldForTextField(const QString& fieldName)
{
    configTextFieldsDict();
    return m_textFieldsDict.value(fieldName);
}

bool History::hasHistoryFieldForTextField(const QString& fieldName)
{
    return !historyFieldForTextField(fieldName).isEmpty();
}

#include "DataUpgrader.h"

#include "AppServices.h"
#include "History.h"
#include "HistoryFields.h"
#include "Log.h"
#include "Projects.h"
#include "ScriptCameraData.h"
#include "ShotNotes.h"
#include "SoundChannels.h"
#include "TextFields.h"
#include "UserDefaults.h"
#include "VellDAO.h"
#include "VellUtilsVersion.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

struct PrefToField {
    const char* key;
    const char* field;
};

// Settings keys of old versions, each moved into the row of its slate
// field; the passes run labels, then texts, then input styles.
constexpr PrefToField kLabelPrefs[] = {
    {"data1Label", "Data1"}, {"data2Label", "Data2"}, {"data3Label", "Data3"},   {"data4Label", "Data4"},
    {"data5Label", "Data5"}, {"data6Label", "Data6"}, {"slateLabel", "Slate"},   {"rollLabel", "Roll"},
    {"sceneLabel", "Scene"}, {"takeLabel", "Take"},   {"camLabel", "Cam"},       {"fpsLabel", "Fps"},
    {"prodLabel", "Production"}, {"dirLabel", "Director"}, {"dpLabel", "Dp"},    {"dateLabel", "Date"},
    {"shotTitleLabel", "Title"}, {"lookIDLabel", "LookID"},
};
constexpr PrefToField kTextPrefs[] = {
    {"data1Text", "Data1"},
    {"data2Text", "Data2"},
    {"data3Text", "Data3"},
    {"data4Text", "Data4"},
    {"data5Text", "Data5"},
    {"data6Text", "Data6"},
    {"slateText", "Slate"},
    {"rollText", "Roll"},
    {"sceneText", "Scene"},
    {"takeText", "Take"},
    {"cameraText", "Cam"},
    {"productionText", "Production"},
    {"directorText", "Director"},
    {"cameramanText", "Dp"},
    {"shotTitleText", "Title"},
    {"userbits", "UserBits"},
    {"isoSpeedText", "ISO_Speed"},
    {"apertureText", "Aperture"},
    {"shutterSpeedText", "ShutterSpeed"},
    {"whiteBalanceText", "WhiteBalance"},
    {"lensText", "LensText"},
    {"focalLengthText", "FocalLength"},
    {"cameraHeightText", "CameraHeight"},
    {"cameraAngleText", "CameraAngle"},
    {"distanceToText", "DistanceTo"},
    {"filtersText", "Filters"},
};
constexpr PrefToField kInputStylePrefs[] = {
    {"slateInputStyle", "Slate"},
    {"rollInputStyle", "Roll"},
    {"sceneInputStyle", "Scene"},
    {"takeInputStyle", "Take"},
    {"cameraInputStyle", "Cam"},
    {"isoInputStyle", "ISO_Speed"},
    {"shutterSpeedInputStyle", "ShutterSpeed"},
    {"whiteBalanceInputStyle", "WhiteBalance"},
    {"apertureInputStyle", "Aperture"},
    {"focalLengthInputStyle", "FocalLength"},
    {"cameraHeightInputStyle", "CameraHeight"},
    {"cameraAngleInputStyle", "CameraAngle"},
    {"distanceToInputStyle", "DistanceTo"},
};

struct KeyRename {
    const char* from;
    const char* to;
};

// Catalogue keys of old versions; each format takes a context prefix.
constexpr KeyRename kCatalogueRenames[] = {
    {"%1_DataOne", "%1_Data1"},
    {"%1_DataTwo", "%1_Data2"},
    {"%1_DataThree", "%1_Data3"},
    {"%1_DataFour", "%1_Data4"},
    {"%1_DataFive", "%1_Data5"},
    {"%1_DataSix", "%1_Data6"},
    {"%1_ApertureText", "%1_Aperture"},
    {"%1_SlateText", "%1_Slate"},
    {"%1_DateTextField", "%1_Date"},
    {"%1_IsoSpeedText", "%1_ISO_Speed"},
    {"%1_ShutterSpeedText", "%1_ShutterSpeed"},
    {"%1_WhiteBalanceText", "%1_WhiteBalance"},
    {"%1_FocalLengthText", "%1_FocalLength"},
    {"%1_CameraHeightText", "%1_CameraHeight"},
    {"%1_CameraAngleText", "%1_CameraAngle"},
    {"%1_DistanceToText", "%1_DistanceTo"},
    {"%1_FiltersText", "%1_Filters"},
};
constexpr const char* kCatalogueContexts[] = {"h", "i", "o", "y"};

double absoluteTimeNow()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

bool isMainDatabaseFile(const QString& path)
{
    return QFileInfo(path).fileName() == QLatin1String(VellDAO::kMainDatabaseName);
}

// Made on the path with the application as database actions delegate; for
// one test or one run only.
template <class T>
std::unique_ptr<T> shortLivedRecord(const QString& path)
{
    auto record = VellActiveRecord::makeWithDatabasePath<T>(path);
    record->setDaoActionsDelegate(myApp());
    return record;
}

} // namespace

DataUpgrader::DataUpgrader()
    : m_isBetaBuild(VellUtils::isBetaBuild())
{
}

DataUpgrader::~DataUpgrader() = default;

bool DataUpgrader::hasOldStylePrefs()
{
    return !UserDefaults::standardUserDefaults().stringForKey(QStringLiteral("rollLabel")).isEmpty();
}

void DataUpgrader::loadMyDatabases()
{
    {
        // Opening it makes the camera-row table when the file lacks it.
        auto cameras = shortLivedRecord<ScriptCameraData>(m_myDatabasePath);
        VELL_LOG(QStringLiteral("theScriptCameraData exists = '%1'")
                     .arg(cameras ? QStringLiteral("YES") : QStringLiteral("NO")));
    }
    AppServices* app = myApp();
    if (isMainDatabaseFile(m_myDatabasePath)) {
        if (!m_myTextFields)
            m_myTextFields.borrowed = app->myTextFields();
        if (!m_myHistory)
            m_myHistory.borrowed = app->myHistory();
        if (!m_myHistoryFields)
            m_myHistoryFields.borrowed = app->myHistoryFields();
        if (!m_myShotNotes)
            m_myShotNotes.borrowed = app->myShotNotes();
    }
    if (!m_myTextFields)
        m_myTextFields.own = VellActiveRecord::makeWithDatabasePath<TextFields>(m_myDatabasePath);
    if (m_myProjects)
        m_myProjects->setDaoActionsDelegate(app);
    else
        m_myProjects.own = VellActiveRecord::makeWithDatabasePath<Projects>(m_myDatabasePath);
    if (m_myHistory)
        m_myHistory->setDaoActionsDelegate(app);
    else
        m_myHistory.own = VellActiveRecord::makeWithDatabasePath<History>(m_myDatabasePath);
    if (!m_myHistoryFields)
        m_myHistoryFields.own = VellActiveRecord::makeWithDatabasePath<HistoryFields>(m_myDatabasePath);
    if (!m_myShotNotes)
        m_myShotNotes.own = VellActiveRecord::makeWithDatabasePath<ShotNotes>(m_myDatabasePath);
    if (History* live = app->myHistory())
        live->loadScriptDeptDatabases();
}

void DataUpgrader::unloadMyDatabases()
{
    m_myHistory.reset();
    m_myHistoryFields.reset();
    m_myTextFields.reset();
    m_myShotNotes.reset();
    m_myProjects.reset();
}

bool DataUpgrader::needsDataUpgradeForDatabaseFilePath(const QString& path)
{
    m_myDatabasePath = path;
    if (isLoggingEnabled())
        VELL_LOG(QStringLiteral("testing '%1'").arg(path));
    loadMyDatabases();
    const double started = absoluteTimeNow();

    QString answeredBy;
    if (m_myTextFields->needsDataUpgrade())
        answeredBy = QStringLiteral("TextFields");
    else if (hasOldStylePrefs())
        answeredBy = QStringLiteral("old preferences");
    else if (m_myHistoryFields->needsDataUpgrade())
        answeredBy = QStringLiteral("HistoryFields");
    else if (m_myProjects->needsDataUpgrade())
        answeredBy = QStringLiteral("Projects");
    else if (m_myHistory->needsDataUpgrade())
        answeredBy = QStringLiteral("History");
    else if (m_myShotNotes->needsDataUpgrade())
        answeredBy = QStringLiteral("ShotNotes");
    else if (shortLivedRecord<SoundChannels>(path)->needsDataUpgrade())
        answeredBy = QStringLiteral("SoundChannels");
    // Asked whatever the others answered.
    if (shortLivedRecord<ScriptCameraData>(path)->needsDataUpgrade() && answeredBy.isEmpty())
        answeredBy = QStringLiteral("ScriptCameraData");
    const bool needed = !answeredBy.isEmpty();

    if (isLoggingEnabled()) {
        VELL_LOG(QStringLiteral("'%1' needs an upgrade: %2%3")
                     .arg(path, needed ? QStringLiteral("YES, for ") : QStringLiteral("NO"), answeredBy));
    }
    logElapsedTimeSinceForTaskName(started, QStringLiteral("needsDataUpgrade"));
    if (!needed)
        unloadMyDatabases();
    return needed;
}

void DataUpgrader::upgradeAllData()
{
    if (isLoggingEnabled())
        VELL_LOG(QStringLiteral("upgrading '%1'").arg(m_myDatabasePath));
    loadMyDatabases();
    const double runStarted = absoluteTimeNow();
    double started = runStarted;
    const auto stepDone = [&](const char* name) {
        logElapsedTimeSinceForTaskName(started, QString::fromLatin1(name));
        started = absoluteTimeNow();
    };

    if (m_myTextFields->needsDataUpgrade()) {
        m_myTextFields->upgradeAllData();
        stepDone("myTextFields upgradeAllData");
    }
    for (const char* table : {"colorlooks", "lenses", "lensmarks"})
        m_myTextFields->deleteTableNamed(QString::fromLatin1(table));
    if (hasOldStylePrefs()) {
        convertPrefs();
        stepDone("Convert Prefs");
    }
    if (m_myProjects->needsDataUpgrade()) {
        m_myProjects->upgradeAllData();
        stepDone("Projects upgradeAllData");
    }
    if (m_myHistoryFields->needsDataUpgrade()) {
        convertHistoryFields();
        stepDone("convertHistoryFields");
    }
    if (m_myHistory->needsDataUpgrade()) {
        m_myHistory->upgradeAllData();
        stepDone("History upgradeAllData");
    } else {
        m_myHistory->updateAllTrackCounts();
    }
    if (m_myShotNotes->needsDataUpgrade()) {
        m_myShotNotes->upgradeAllData();
        stepDone("ShotNotes upgradeAllData");
    }
    if (auto channels = shortLivedRecord<SoundChannels>(m_myDatabasePath); channels->needsDataUpgrade()) {
        channels->upgradeAllData();
        stepDone("SoundChannels upgradeAllData");
    }
    if (auto cameras = shortLivedRecord<ScriptCameraData>(m_myDatabasePath); cameras->needsDataUpgrade()) {
        cameras->upgradeAllData();
        stepDone("ScriptCameraData upgradeAllData");
    }
    m_myShotNotes->refreshMarkerNumbers();

    const QString production = QStringLiteral("Production");
    if (m_myTextFields->textForFieldNamed(production).isEmpty())
        m_myTextFields->saveTextForFieldNamed(m_myHistory->mostRecentProjectName(), production);
    m_myHistory->vacuum();
    stepDone("vacuum");

    unloadMyDatabases();
    dataUpgradeComplete();
    logElapsedTimeSinceForTaskName(runStarted, QStringLiteral("upgradeAllData"));
}

void DataUpgrader::dataUpgradeComplete()
{
    m_actionTarget.send(QStringLiteral("dataUpgradeComplete"), m_myDatabasePath);
}

void DataUpgrader::convertPrefs()
{
    if (!hasOldStylePrefs())
        return;
    for (const PrefToField& pref : kLabelPrefs)
        convertPrefNamedToLabelForField(QLatin1String(pref.key), QLatin1String(pref.field));
    for (const PrefToField& pref : kTextPrefs)
        convertPrefNamedToTextForField(QLatin1String(pref.key), QLatin1String(pref.field));
    for (const PrefToField& pref : kInputStylePrefs)
        convertPrefNamedToInputStyleForField(QLatin1String(pref.key), QLatin1String(pref.field));
    UserDefaults::standardUserDefaults().synchronize();
}

void DataUpgrader::convertPrefNamedToLabelForField(const QString& key, const QString& fieldName)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    m_myTextFields->saveLabelForFieldNamed(defaults.stringForKey(key), fieldName);
    defaults.removeObjectForKey(key);
}

void DataUpgrader::convertPrefNamedToTextForField(const QString& key, const QString& fieldName)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    m_myTextFields->saveTextForFieldNamed(defaults.stringForKey(key), fieldName);
    defaults.removeObjectForKey(key);
}

void DataUpgrader::convertPrefNamedToInputStyleForField(const QString& key, const QString& fieldName)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    m_myTextFields->saveInputStyleForFieldNamed(defaults.stringForKey(key), fieldName);
    defaults.removeObjectForKey(key);
}

void DataUpgrader::convertHistoryFields()
{
    if (m_myHistoryFields->needsFieldsUpgrade()) {
        for (const char* context : kCatalogueContexts) {
            for (const KeyRename& rename : kCatalogueRenames) {
                m_myHistoryFields->changeFilenameFromTo(QString::fromLatin1(rename.from).arg(QLatin1String(context)),
                                                        QString::fromLatin1(rename.to).arg(QLatin1String(context)));
            }
        }
    }
    m_myHistoryFields->upgradeAllData();
}

void DataUpgrader::logElapsedTimeSinceForTaskName(double startTime, const QString& taskName)
{
    Q_UNUSED(startTime);
    Q_UNUSED(taskName);
}

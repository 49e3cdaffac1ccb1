/*
 * Loads, names and stores the records of the `projects` table. One list of columns serves both
 * directions: loadFieldMembers reads the current row into m_row by it, and save writes m_row back
 * by it. Saving first tidies the production name, folds the episode into it and derives the
 * upper-case `project_name`; when the folding changes a stored project's name, the application's
 * current project follows. For reading many projects, holdRowsForReading lets openWithIntegerID
 * answer from memory until releaseRowsForReading is called or the held answers are no longer
 * current. wakeFromInit has to run before any of this, as it sets up the table.
 */
#include "Projects.h"

#include "AppServices.h"
#include "HeldAnswers.h"
#include "ShotLogSettings.h"
#include "TextFields.h"
#include "VellDAO.h"
#include "VellUtils.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace {

// The numbers are positions in a stored row, where `pk` is 0, so the order here must stay that of
// kProjectDefinitions. Swapping two entries would load one field's value into another. A new
// column goes at the end of both lists, and the array size grows with it, since a size left too
// large would add an empty entry.
const std::array<RecordColumn<ProjectRow>, 41> kProjectColumns = {{
    {"production", &ProjectRow::production}, // 1
    {"episode", &ProjectRow::episode}, // 2
    {"producer", &ProjectRow::producer}, // 3
    {"clientName", &ProjectRow::clientName}, // 4
    {"clientAddress", &ProjectRow::clientAddress}, // 5
    {"clientPhone", &ProjectRow::clientPhone}, // 6
    {"logoFileName", &ProjectRow::logoFileName}, // 7
    {"clapperImageNameTop", &ProjectRow::clapperImageNameTop}, // 8
    {"clapperImageNameBot", &ProjectRow::clapperImageNameBot}, // 9
    {"slateBackgroundImage", &ProjectRow::slateBackgroundImage}, // 10
    {"timeCodeColorName", &ProjectRow::timeCodeColorName}, // 11
    {"fontName", &ProjectRow::fontName}, // 12
    {"textColorName", &ProjectRow::textColorName}, // 13
    {"cameraFormat", &ProjectRow::cameraFormat}, // 14
    {"soundRecorderNames", &ProjectRow::soundRecorderNames}, // 15
    {"soundMedia", &ProjectRow::soundMedia}, // 16
    {"soundFileType", &ProjectRow::soundFileType}, // 17
    {"soundSampleRate", &ProjectRow::soundSampleRate}, // 18
    {"soundBitDepth", &ProjectRow::soundBitDepth}, // 19
    {"soundToneLevel", &ProjectRow::soundToneLevel}, // 20
    {"timecodeFontName", &ProjectRow::timecodeFontName}, // 21
    {"clapperHingeImageName", &ProjectRow::clapperHingeImageName}, // 22
    {"copyright", &ProjectRow::copyright}, // 23
    {"project_uuid", &ProjectRow::project_uuid}, // 24
    {"historyEmailBCC", &ProjectRow::historyEmailBCC}, // 25
    {"historyEmailAddress", &ProjectRow::historyEmailAddress}, // 26
    {"historyEmailContents", &ProjectRow::historyEmailContents}, // 27
    {"clapperHingeOnRight", &ProjectRow::clapperHingeOnRight}, // 28
    {"scriptForMultiCam", &ProjectRow::scriptForMultiCam}, // 29
    {"pdfScriptName", &ProjectRow::pdfScriptName}, // 30
    {"vividodiListGroups", &ProjectRow::vividodiListGroups}, // 31
    {"runningTime", &ProjectRow::runningTime, 4}, // 32
    {"projectDirector", &ProjectRow::projectDirector}, // 33
    {"scriptBreakdownColors", &ProjectRow::scriptBreakdownColors}, // 34
    {"project_name", &ProjectRow::project_name}, // 35
    {"scriptBreakdownScenePrefix", &ProjectRow::scriptBreakdownScenePrefix}, // 36
    {"scriptBreakdownScannedPdfName", &ProjectRow::scriptBreakdownScannedPdfName}, // 37
    {"scriptBreakdownScannedPageCount", &ProjectRow::scriptBreakdownScannedPageCount, 4, true}, // 38
    {"projectAbbrev", &ProjectRow::projectAbbrev}, // 39
    {"shootDayScale", &ProjectRow::shootDayScale}, // 40
    {"scriptFormat", &ProjectRow::scriptFormat}, // 41
}};

// Has an effect only where the table does not exist yet; an existing table keeps the columns it
// has. SQLite does not enforce the varchar lengths, so longer texts are stored whole.
const char* const kProjectDefinitions =
    "pk integer PRIMARY KEY AUTOINCREMENT, production varchar(63), episode varchar(63), producer varchar(63),"
    " clientName varchar(63), clientAddress varchar(63), clientPhone varchar(63), logoFileName varchar(63),"
    " clapperImageNameTop varchar(63), clapperImageNameBot varchar(63), slateBackgroundImage varchar(63),"
    " timeCodeColorName varchar(63), fontName varchar(63), textColorName varchar(31), cameraFormat varchar(15),"
    " soundRecorderNames varchar(63), soundMedia varchar(63), soundFileType varchar(15),"
    " soundSampleRate varchar(15), soundBitDepth varchar(15), soundToneLevel varchar(15),"
    " timecodeFontName varchar(63), clapperHingeImageName varchar(31), copyright varchar(63),"
    " project_uuid varchar(37), historyEmailBCC text, historyEmailAddress text, historyEmailContents text,"
    " clapperHingeOnRight boolean, scriptForMultiCam boolean, pdfScriptName varchar(63), vividodiListGroups text,"
    " runningTime double, projectDirector varchar(127), scriptBreakdownColors varchar(127),"
    " project_name varchar(63), scriptBreakdownScenePrefix varchar(15), scriptBreakdownScannedPdfName varchar(63),"
    " scriptBreakdownScannedPageCount float, projectAbbrev varchar(12), shootDayScale integer, scriptFormat integer";

// The name of the input field in TextFields, with a capital P; the table column is `production`.
const QString kProductionField = QStringLiteral("Production");

} // namespace

Projects::Projects() = default;
Projects::~Projects() = default;

std::span<const RecordColumn<ProjectRow>> Projects::columns()
{
    return kProjectColumns;
}

QString Projects::createTableStatement(const QString& tableName)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (%2)").arg(tableName, QLatin1String(kProjectDefinitions));
}

// `pk` is tested on its own because the column list starts with `production` and leaves the key
// out.
bool Projects::isKnownColumn(const QString& column)
{
    return column == QLatin1String("pk") || RecordColumns::indexOf(columns(), column) >= 0;
}

// Text that is not a JSON object gives an empty map. Within an object, values of other kinds are
// dropped one by one: {"a":"x","b":3} keeps only a.
QVariantMap Projects::listGroupsFromJson(const QString& text)
{
    // The text comes with imported files: anything but an object of texts
    // is ignored rather than trusted.
    QVariantMap groups;
    const QJsonDocument document = QJsonDocument::fromJson(text.trimmed().toUtf8());
    if (!document.isObject())
        return groups;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            groups.insert(it.key(), it.value().toString());
    }
    return groups;
}

// Trims tabs and every character of Unicode's space separator category, which includes the
// no-break space, from both ends. Line breaks are not in that category and stay, unlike with
// QString::trimmed. A text of blanks only comes back empty, because the first loop stops at the
// end and the second has nothing left to do.
QString Projects::trimmedOfBlanks(const QString& text)
{
    auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Puts the episode into the production name as a "#" number. "Show #3" with episode "4" becomes
// "Show #4", since the part after the last "#" is replaced, and "Show" with "4" has the episode
// added with " #".
QString Projects::productionWithEpisode(const QString& production, const QString& episode)
{
    // A name that already contains the episode is left alone, so saving the same project again
    // does not add the number twice. An empty production stays empty and is not turned into a bare
    // number.
    if (episode.isEmpty() || production.isEmpty() || production.endsWith(episode) || production.contains(episode))
        return production;
    const qsizetype hash = production.lastIndexOf(QLatin1Char('#'));
    const QString tail = hash >= 0 ? production.mid(hash + 1) : QString();
    // Only letters and digits after the last "#" count as an old number. In "Show #3 Pilot" the
    // tail holds a space, so it is part of the name and is kept.
    const bool tailIsNumbering =
        !tail.isEmpty() && std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.isLetterOrNumber(); });
    if (tailIsNumbering)
        return production.left(hash) + QLatin1Char('#') + episode;
    return VellUtils::stringByAppendingStringToStrWithSeparator(episode, production, QStringLiteral(" #"));
}

// The table is created before the index on it. The index serves openProjectNamed, which looks
// projects up by `production`.
void Projects::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    wakeTable(QStringLiteral("projects"), createTableStatement(QStringLiteral("projects")));
    addIndexToTableForFieldNamed(myTableName(), QStringLiteral("production"));
}

// Starts a blank record that already carries the stored look settings. The parsed list groups are
// cleared along with the row, because save writes the map and not the text in m_row.
void Projects::nuInstance()
{
    VellActiveRecord::nuInstance();
    m_row = ProjectRow();
    m_vividodiListGroupsDict.clear();
    refreshAppearanceFields();
}

// Starts from a blank record, so a row that cannot be loaded leaves no values of the project
// opened before. The list groups are parsed as soon as the row is read, which keeps the map in
// step with its text.
void Projects::loadFieldMembers()
{
    nuInstance();
    const QVariantList values = currentRow();
    if (!RecordColumns::isLoadable(values, kOldestColumnCount, myTableName()))
        return;
    setPk(integerAt(values, 0));
    RecordColumns::readValues(columns(), m_row, values);
    m_vividodiListGroupsDict = listGroupsFromJson(m_row.vividodiListGroups);
    refreshAppearanceFields();
}

// Fills only the look fields that are empty, so a project's own choice wins over the settings. As
// save calls this as well, the settings of that moment are stored with the project and no longer
// follow later changes.
void Projects::refreshAppearanceFields()
{
    const std::pair<QString*, const char*> lookFields[] = {
        {&m_row.clapperHingeImageName, "clapperHingeImageName"},
        {&m_row.clapperImageNameTop, "clapperImageNameTop"},
        {&m_row.clapperImageNameBot, "clapperImageNameBot"},
        {&m_row.slateBackgroundImage, "slateBackgroundImage"},
        {&m_row.timeCodeColorName, "timeCodeColorName"},
        {&m_row.fontName, "fontName"},
        {&m_row.textColorName, "textColorName"},
    };
    for (const auto& [field, key] : lookFields) {
        if (field->isEmpty())
            *field = ShotLogSettings::storedText(QLatin1String(key));
    }
}

// Any earlier hold is released first, so its snapshot is ended before a new one begins. The result
// tells whether the held answers can be used; if not, openWithIntegerID reads the database as
// usual.
bool Projects::holdRowsForReading()
{
    releaseRowsForReading();
    m_heldSnapshot = beginReadSnapshot();
    m_held = std::make_shared<HeldAnswers>(*this);
    return m_held->isCurrent();
}

// May be called without a hold or twice in a row: the flag ensures that only a snapshot begun by
// holdRowsForReading is ended, and only once.
void Projects::releaseRowsForReading()
{
    m_held.reset();
    m_heldLoaded.clear();
    if (m_heldSnapshot)
        endReadSnapshot();
    m_heldSnapshot = false;
}

// Tries the records already loaded, then the held rows, then the database. A record is remembered
// as it was just after loading, so opening it again under the same hold brings back those values
// and drops unsaved edits.
void Projects::openWithIntegerID(qint64 pk)
{
    if (m_held && m_held->isCurrent()) {
        if (const auto loaded = m_heldLoaded.constFind(pk); loaded != m_heldLoaded.cend()) {
            setPk(loaded->pk);
            setUserSort(loaded->userSort);
            m_row = loaded->row;
            m_vividodiListGroupsDict = loaded->listGroups;
            return;
        }
        if (m_held->open(pk)) {
            m_heldLoaded.insert(pk, {this->pk(), userSort(), m_row, m_vividodiListGroupsDict});
            return;
        }
    }
    // Once the held answers are out of date or cannot give a record, both stores are dropped, and
    // later calls go to the database until rows are held again. The snapshot itself is not ended
    // here; releaseRowsForReading still has to be called.
    m_held.reset();
    m_heldLoaded.clear();
    VellActiveRecord::openWithIntegerID(pk);
}

// An unknown name gives a new, unsaved record that already bears it; History::upgradeAllData tells
// this case by the id 0. The name is compared as given, without the trimming that save applies.
void Projects::openProjectNamed(const QString& name)
{
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `production` = '%2'")
                                 .arg(myTableName(), escape_str(name)),
                             ResultSingleColumnValues);
    const QVariantList ids = myDao()->theResults();
    if (!ids.isEmpty()) {
        open(ids.first().toLongLong());
        return;
    }
    nuInstance();
    m_row.production = name;
}

bool Projects::isOnMainDatabase() const
{
    if (myDatabasePath().isEmpty())
        return myDatabaseName() == QLatin1String(VellDAO::kMainDatabaseName);
    const QString mainPath = VellDAO::defaultPathForDatabase(QLatin1String(VellDAO::kMainDatabaseName));
    const QFileInfo mine(myDatabasePath());
    const QFileInfo main(mainPath);
    // The canonical path resolves symbolic links, so two routes to one file count as the same. Qt
    // gives an empty canonical path for a missing file, which would make two missing files look
    // equal; in that case the absolute paths are compared.
    if (mine.exists() && main.exists())
        return mine.canonicalFilePath() == main.canonicalFilePath();
    return mine.absoluteFilePath() == main.absoluteFilePath();
}

// The order matters: blanks are trimmed before the episode is folded in, and `project_name` is
// taken from the folded name. A record "Show #3" with episode "4" is stored as "Show #4" and "SHOW
// #4". An identity is created only when there is none, so later saves keep it.
void Projects::save()
{
    const qint64 recordID = pk();
    if (m_row.project_uuid.isEmpty())
        m_row.project_uuid = stringWithNewUUID();
    m_row.production = trimmedOfBlanks(VellUtils::stringByReplacingNonBreakingSpacesInString(m_row.production));
    m_row.episode = trimmedOfBlanks(VellUtils::stringByReplacingNonBreakingSpacesInString(m_row.episode));
    const QString nameBeforeFolding = m_row.production;
    m_row.production = productionWithEpisode(m_row.production, m_row.episode);
    m_row.project_name = m_row.production.toUpper();
    // Only a change made by the folding is followed here, since the old name is read from m_row
    // after trimming. A new record has no stored name that anything could refer to.
    if (recordID > 0 && !nameBeforeFolding.isEmpty() && nameBeforeFolding != m_row.production)
        followRename(nameBeforeFolding, m_row.production);
    refreshAppearanceFields();
    // The map is what counts: whatever text m_row held for the list groups is replaced by it.
    m_row.vividodiListGroups = VellUtils::jsonStringForDict(m_vividodiListGroupsDict);
    saveRowValues(RecordColumns::names(columns()), RecordColumns::storedValues(columns(), m_row));
}

// The input field and the setting are checked separately, and each changes only if it still holds
// the old name. Another project being current is therefore not disturbed.
void Projects::followRename(const QString& oldName, const QString& newName)
{
    // A companion file being upgraded or imported has projects of its own
    // names; only the application's own file speaks for its current project.
    if (!isOnMainDatabase())
        return;
    if (TextFields* textFields = myApp()->myTextFields()) {
        if (textFields->textForFieldNamed(kProductionField) == oldName)
            textFields->saveTextForFieldNamed(newName, kProductionField);
    }
    if (ShotLogSettings::currentHistoryProject() == oldName)
        ShotLogSettings::setCurrentHistoryProject(newName);
}

// Writing `production` also writes `project_name`, so the upper-case name cannot fall behind.
// Unlike save, this neither trims the name nor folds in an episode, and m_row is not changed.
void Projects::saveStringToTableFieldForRecordWithID(const QString& text, const QString& column, qint64 recordID)
{
    if (column != QLatin1String("production")) {
        VellActiveRecord::saveStringToTableFieldForRecordWithID(text, column, recordID);
        return;
    }
    const QString name = VellUtils::stringByReplacingNonBreakingSpacesInString(text);
    VellActiveRecord::saveStringToTableFieldForRecordWithID(name, column, recordID);
    VellActiveRecord::saveStringToTableFieldForRecordWithID(name.toUpper(), QStringLiteral("project_name"), recordID);
}

void Projects::saveStringToTableFieldForRecordWithID(const QString& text, const QString& table, const QString& column,
                                                     qint64 recordID)
{
    if (column != QLatin1String("production")) {
        VellActiveRecord::saveStringToTableFieldForRecordWithID(text, table, column, recordID);
        return;
    }
    const QString name = VellUtils::stringByReplacingNonBreakingSpacesInString(text);
    VellActiveRecord::saveStringToTableFieldForRecordWithID(name, table, column, recordID);
    // Another table may have a `production` column without a `project_name`, so the second write
    // is made only for this record's own table.
    if (table == myTableName())
        VellActiveRecord::saveStringToTableFieldForRecordWithID(name.toUpper(), table, QStringLiteral("project_name"),
                                                                recordID);
}

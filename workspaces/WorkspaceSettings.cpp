// The settings table of a workspace file: writing the current settings into
// it and loading chosen categories back.

#include "WorkspaceSettings.h"

#include "Log.h"
#include "UserDefaults.h"
#include "VellDAO.h"
#include "VellUtilsText.h"
#include "Workspaces.h"
#include "WorkspacesSupport.h"

#include <QByteArray>

namespace {

constexpr const char* kTableName = "settings";
const QString kSqlEnding = QStringLiteral(".sql");

// Numbers are written without regard to the user's locale: "%f" gives six
// decimals with a point.
QString decimalText(double value)
{
    // Finer digits are dropped: 1.5 is stored as "1.500000", but 0.0000004 as "0.000000".
    return QString::number(value, 'f', 6);
}

} // namespace

WorkspaceSettings::WorkspaceSettings() = default;
WorkspaceSettings::~WorkspaceSettings() = default;

void WorkspaceSettings::wakeFromInit()
{
    VellActiveRecord::wakeFromInit();
    setMyTableName(QLatin1String(kTableName));
    myDao()->setLoggingEnabled(UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("loggingEnabled")));
}

// Settles the name first, opens the file second and makes the table last. Both name checks come
// before a file is touched. After a false answer the object must not be used for saving or
// loading.
bool WorkspaceSettings::loadDatabaseNamed(const QString& fileName)
{
    if (!WorkspacesSupport::isPlainFileName(fileName)) {
        VELL_LOG(QStringLiteral("'%1' is not a plain file name").arg(fileName));
        return false;
    }
    // Tested on the name as given, because the main database's name is passed on unchanged, while
    // "abc" becomes "abc.sql".
    const bool isMainDatabase = fileName == QLatin1String(VellDAO::kMainDatabaseName);
    const QString name = isMainDatabase ? fileName : WorkspacesSupport::withSqlEnding(fileName);
    // Settings live in workspace files, the shared data file and the
    // default set; no other file of the data folder is opened here.
    if (!isMainDatabase && name != QLatin1String(Workspaces::kSharedDataFileName)
        && name != QLatin1String(Workspaces::kDefaultWorkspaceUUID) + kSqlEnding
        && Workspaces::workspaceUUIDForFileName(name).isEmpty()) {
        VELL_LOG(QStringLiteral("'%1' is no workspace file").arg(fileName));
        return false;
    }
    setMyDatabaseName(name);
    setMyTableName(QLatin1String(kTableName));
    myDao()->setLoggingEnabled(UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("loggingEnabled")));

    bool opened = false;
    if (isMainDatabase) {
        // The main database keeps no settings table: its resource copy opens
        // read-only, so nothing can be written there.
        opened = myDao()->openDatabaseInBundle(name);
    } else {
        // A workspace file may have come from someone else: it is opened with
        // the settings for outside files and never made up empty.
        const QString path = VellDAO::defaultPathForDatabase(name);
        // The install has to precede the open: no empty file is made up, so a copy from the
        // resources must already lie in the data folder.
        myDao()->installDatabase(name);
        setMyDatabasePath(path);
        opened = myDao()->openOutsideDatabaseAtPath(path);
    }
    if (!opened) {
        VELL_LOG(QStringLiteral("could not open '%1'").arg(name));
        return false;
    }
    // This statement's result is the method's result, so a file that opens but can't take the
    // table counts as failed. The columns stand in the order in which loadFieldMembers reads them,
    // positions 0 to 4.
    return doQuery(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (pk integer PRIMARY KEY AUTOINCREMENT, "
                                  "category varchar(31), name varchar(63), type varchar(7), data text)")
                       .arg(myTableName()));
}

// ---------------------------------------------------------------------------
// Rows

void WorkspaceSettings::loadFieldMembers()
{
    // The row is copied before nuInstance clears the object, and the members are filled after it;
    // the other way round the reset would wipe what was just loaded.
    const QVariantList row = currentRow();
    nuInstance();
    setPk(integerAt(row, 0));
    m_category = stringAt(row, 1);
    m_name = stringAt(row, 2);
    m_type = stringAt(row, 3);
    m_data = stringAt(row, 4);
}

// Clears the four texts along with the base class's own state, so that nothing of the previous row
// carries over when one object handles many rows in turn, as in a save or a load.
void WorkspaceSettings::nuInstance()
{
    VellActiveRecord::nuInstance();
    m_category = QString(QLatin1String(""));
    m_name = QString(QLatin1String(""));
    m_type = QString(QLatin1String(""));
    m_data = QString(QLatin1String(""));
}

void WorkspaceSettings::save()
{
    // The IN test in loadSettingsForCategories compares letters exactly, so the stored case
    // matters. "emailTo" is stored as "emailto", and that is the spelling a load has to ask for.
    m_category = m_category.toLower();
    // Texts are escaped on the way; the null spellings ("(null)", "nil" ...)
    // are stored as empty texts.
    saveRowValues({QStringLiteral("category"), QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("data")},
                  {m_category, m_name, m_type, m_data});
}

// The typed save methods hand over here once the value is text. The reset has to come before the
// assignments, and save() last, since it writes what the members hold.
void WorkspaceSettings::saveNewRow(const QString& key, const QString& category, const QString& type,
                                   const QString& data)
{
    nuInstance();
    m_name = key;
    m_category = category;
    m_type = type;
    m_data = data;
    save();
}

void WorkspaceSettings::saveBoolForSettingNameCategoryDefaults(const QString& key, const QString& category,
                                                               const UserDefaults& defaults)
{
    saveNewRow(key, category, QStringLiteral("bool"),
               defaults.boolForKey(key) ? QStringLiteral("1") : QStringLiteral("0"));
}

void WorkspaceSettings::saveIntForSettingNameCategoryDefaults(const QString& key, const QString& category,
                                                              const UserDefaults& defaults)
{
    saveNewRow(key, category, QStringLiteral("int"), QString::number(defaults.integerForKey(key)));
}

void WorkspaceSettings::saveFloatForSettingNameCategoryDefaults(const QString& key, const QString& category,
                                                                const UserDefaults& defaults)
{
    saveNewRow(key, category, QStringLiteral("float"), decimalText(defaults.floatForKey(key)));
}

void WorkspaceSettings::saveDoubleForSettingNameCategoryDefaults(const QString& key, const QString& category,
                                                                 const UserDefaults& defaults)
{
    saveNewRow(key, category, QStringLiteral("double"), decimalText(defaults.doubleForKey(key)));
}

void WorkspaceSettings::saveStringForSettingNameCategoryDefaults(const QString& key, const QString& category,
                                                                 const UserDefaults& defaults)
{
    const QString text = defaults.stringForKey(key);
    // A null text still gets a row, so loading it elsewhere sets an empty text there instead of
    // leaving the old one.
    saveNewRow(key, category, QStringLiteral("str"), text.isNull() ? QString(QLatin1String("")) : text);
}

void WorkspaceSettings::saveDataForSettingNameCategoryDefaults(const QString& key, const QString& category,
                                                               const UserDefaults& defaults)
{
    const QByteArray bytes = defaults.dataForKey(key);
    // With no row for this key, a later load leaves the reader's own value alone, unlike a text
    // key, whose empty row overwrites it.
    if (bytes.isEmpty())
        return;
    // Base64 turns the bytes into plain characters for the text column: 01 02 03 becomes "AQID".
    saveNewRow(key, category, QStringLiteral("data"), QString::fromLatin1(bytes.toBase64()));
}

// ---------------------------------------------------------------------------
// Saving and loading

void WorkspaceSettings::savePrefsForContext(const QString& context)
{
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // Deleting the old rows and writing the new ones share one transaction, so a failed commit
    // can't leave the table emptied or half filled.
    beginTransaction();
    doQuery(QStringLiteral("DELETE FROM `%1`").arg(myTableName()));
    // Each type text in savedSettings has a branch here and a matching one in storeCurrentRowIn. A
    // new type needs both: without the first its keys are silently not written, without the second
    // they are not loaded.
    for (const SavedSetting& setting : savedSettings()) {
        if (setting.type == QLatin1String("bool"))
            saveBoolForSettingNameCategoryDefaults(setting.name, setting.category, defaults);
        else if (setting.type == QLatin1String("int"))
            saveIntForSettingNameCategoryDefaults(setting.name, setting.category, defaults);
        else if (setting.type == QLatin1String("float"))
            saveFloatForSettingNameCategoryDefaults(setting.name, setting.category, defaults);
        else if (setting.type == QLatin1String("double"))
            saveDoubleForSettingNameCategoryDefaults(setting.name, setting.category, defaults);
        else if (setting.type == QLatin1String("str"))
            saveStringForSettingNameCategoryDefaults(setting.name, setting.category, defaults);
        else if (setting.type == QLatin1String("data"))
            saveDataForSettingNameCategoryDefaults(setting.name, setting.category, defaults);
    }
    // This key is not in savedSettings, so a plain workspace file is written without the address;
    // isSavedSettingName still accepts it on loading.
    if (context == QLatin1String(kContextSharedData))
        saveStringForSettingNameCategoryDefaults(QStringLiteral("historyEmailAddress"), QStringLiteral("emailTo"),
                                                 defaults);
    // SQLite refuses VACUUM inside a transaction, so it waits for the commit; it then rebuilds the
    // file without the space of the deleted rows.
    if (endTransaction())
        vacuum();
    else
        VELL_LOG(QStringLiteral("settings of '%1' left as they were").arg(myDatabaseName()));
}

void WorkspaceSettings::loadSettingsForCategories(const QStringList& categories)
{
    // Files of older versions call the appearance settings "appear".
    doQuery(QStringLiteral("UPDATE `%1` SET `category` = 'appearance' WHERE `category` = 'appear'").arg(myTableName()));
    // Comes after the renaming, so even a call without categories brings the old category name up
    // to date.
    if (categories.isEmpty())
        return;

    QVariantList wanted;
    // The copy is needed because remove() changes the string in place: "history_merge" is looked
    // up as "history".
    for (const QString& category : categories)
        wanted << QString(category).remove(QStringLiteral("_merge"));
    // Neither excluded name is in savedSettings, so storeCurrentRowIn would refuse them too;
    // leaving them out here also spares the log a line for each.
    doQueryAndFetchResultsAs(QStringLiteral("SELECT `pk` FROM `%1` WHERE `category` IN (%2) AND `name` NOT IN "
                                            "('stopwatchInNotes', 'zipPassword')")
                                 .arg(myTableName(), quoteDelimitedStringForComponentsInArray(wanted)),
                             ResultSingleColumnValues);
    // The ids are copied out before the loop, because open() then loads one row after another
    // through this same object.
    const QVariantList ids = myDao()->theResults();
    if (ids.isEmpty())
        return;

    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    {
        // The inner block closes the batch before synchronize() runs.
        UserDefaults::Batch batch(defaults);
        for (const QVariant& id : ids) {
            open(id.toLongLong());
            if (pk() == 0)
                continue;
            storeCurrentRowIn(defaults);
        }
    }
    defaults.synchronize();
}

// Turns the row's text back into a typed value, the reverse of the save methods above. A type text
// other than the six below changes nothing.
void WorkspaceSettings::storeCurrentRowIn(UserDefaults& defaults) const
{
    // A file may come from another person: it may set the keys a workspace
    // keeps, and nothing else.
    if (!isSavedSettingName(m_name)) {
        VELL_LOG(QStringLiteral("setting '%1' is not one a workspace keeps; skipped").arg(m_name));
        return;
    }
    if (m_type == QLatin1String("bool")) {
        defaults.setBoolForKey(VellUtils::integerValue(m_data) != 0, m_name);
    } else if (m_type == QLatin1String("int")) {
        defaults.setIntegerForKey(VellUtils::integerValue(m_data), m_name);
    } else if (m_type == QLatin1String("float")) {
        defaults.setFloatForKey(static_cast<float>(VellUtils::doubleValue(m_data)), m_name);
    } else if (m_type == QLatin1String("double")) {
        defaults.setDoubleForKey(VellUtils::doubleValue(m_data), m_name);
    } else if (m_type == QLatin1String("str")) {
        defaults.setObjectForKey(m_data, m_name);
    } else if (m_type == QLatin1String("data")) {
        // Decoding is strict: "AQID" gives three bytes, "AQ*D" gives an error. Empty text decodes
        // without error, hence the second test. Both cases remove the key rather than store
        // damaged or empty data.
        const auto decoded = QByteArray::fromBase64Encoding(m_data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && !m_data.isEmpty())
            defaults.setObjectForKey(decoded.decoded, m_name);
        else
            defaults.removeObjectForKey(m_name);
    }
}

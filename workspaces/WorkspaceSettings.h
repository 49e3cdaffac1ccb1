#pragma once

// A copy of the user's settings inside a workspace file or the shared data
// file: the file's table `settings`, one row per settings key with its type
// and its value as text. It can replace its rows with the current settings
// and load chosen categories of them back into the user defaults.
//
// The rows are written from a fixed list of keys (savedSettings) and only
// keys of that list are ever loaded back: a file that came from someone
// else can change those settings and no others (not the sign-in, the cloud
// service's address or the watch folder).
//
// The table's layout is shared with the companion app's workspace files.
// An object lives for one operation: make it, loadDatabaseNamed, then save
// or load, and let it go.

#include "VellActiveRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

class UserDefaults;

class WorkspaceSettings : public VellActiveRecord
{
public:
    static constexpr const char* kContextWorkspace = "workspace";
    static constexpr const char* kContextSharedData = "sharedData";

    // One key that savePrefsForContext writes, with its category and its
    // type text ("bool", "int", "float", "double", "str", "data").
    struct SavedSetting {
        QString category;
        QString type;
        QString name;
    };
    // The keys of a workspace file, in the order they are written; the
    // shared data file adds `historyEmailAddress` ("str", "emailTo").
    static const QList<SavedSetting>& savedSettings();
    static bool isSavedSettingName(const QString& name);

    WorkspaceSettings();
    ~WorkspaceSettings() override;

    void wakeFromInit() override;
    void loadFieldMembers() override;
    void nuInstance() override;
    void save() override;

    // Opens the file of that name in the data folder (".sql" added when
    // missing; installed from the resource of that name when there is one)
    // and makes the table. The main database's name opens its read-only
    // copy among the resources. Only a plain file name is accepted.
    bool loadDatabaseNamed(const QString& fileName);
    // Replaces the rows with the current settings; "sharedData" also writes
    // the e-mail address. All or nothing.
    void savePrefsForContext(const QString& context);
    // Copies the stored settings of those categories into the user defaults;
    // a category may end in "_merge".
    void loadSettingsForCategories(const QStringList& categories);

    // A new row holding the key's current value, saved at once.
    void saveBoolForSettingNameCategoryDefaults(const QString& key, const QString& category, const UserDefaults& defaults);
    void saveIntForSettingNameCategoryDefaults(const QString& key, const QString& category, const UserDefaults& defaults);
    void saveFloatForSettingNameCategoryDefaults(const QString& key, const QString& category, const UserDefaults& defaults);
    void saveDoubleForSettingNameCategoryDefaults(const QString& key, const QString& category,
                                                  const UserDefaults& defaults);
    void saveStringForSettingNameCategoryDefaults(const QString& key, const QString& category,
                                                  const UserDefaults& defaults);
    // Nothing is written for a key without data.
    void saveDataForSettingNameCategoryDefaults(const QString& key, const QString& category, const UserDefaults& defaults);

    QString category() const { return m_category; }
    void setCategory(const QString& value) { m_category = value; }
    QString name() const { return m_name; }
    void setName(const QString& value) { m_name = value; }
    QString type() const { return m_type; }
    void setType(const QString& value) { m_type = value; }
    QString data() const { return m_data; }
    void setData(const QString& value) { m_data = value; }

private:
    void saveNewRow(const QString& key, const QString& category, const QString& type, const QString& data);
    void storeCurrentRowIn(UserDefaults& defaults) const;

    QString m_category;
    QString m_name;
    QString m_type;
    QString m_data;
};

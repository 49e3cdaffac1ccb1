#pragma once

// The filename styles (table `filename_styles`): named recipes, each of
// category "camera" or "sound", from which a file-name slate field composes
// its value out of the style's elements. A field refers to a style by the
// input style code "F_" and the style's name.
//
// The record owns the element record of the same database; both are kept in
// step on restore and share the ActionsDelegate.
//
// Names are not unique in the table. A look-up by name answers the first
// style of that name (the oldest), and deleting by name deletes every style
// of that name with its elements, so a rebuilt built-in style never piles up
// copies.

#include "VellActiveRecord.h"

#include <QString>
#include <QVariantList>

#include <memory>

class FilenameElements;

class FilenameStyles : public VellActiveRecord
{
public:
    static constexpr const char* kTableName = "filename_styles";
    static QString createTableSql();
    // The built-in sound-folder style, rebuilt by the upgrade when damaged.
    static constexpr const char* kSoundDevicesFolderStyleName = "Sound Devices Folder (T/M/B)";

    FilenameStyles();
    ~FilenameStyles() override;

    void wakeFromInit() override;
    bool needsDataUpgrade() override;
    void upgradeAllData() override;
    void openUserData() override;
    void closeUserData() override;
    void setDaoActionsDelegate(ActionsDelegate* delegate) override;
    void loadFieldMembers() override;
    void nuInstance() override;
    void save() override;

    // A leading "F_" is dropped and the category lower-cased; 0 when no style
    // has that name in that category.
    qint64 idForNameInCategory(const QString& name, const QString& category);
    // Rows [name, readonly] of the category by name; every style for an
    // empty category.
    QVariantList stylesForCategory(const QString& category);
    bool isUniqueNameInCategoryToID(const QString& name, const QString& category, qint64 pk);
    void deleteStyleNamedInCategory(const QString& name, const QString& category);
    void rebuildUserSortsForStyleID(qint64 styleID);
    void rebuildAllUserSorts();

    bool needsFullDataUpgrade();
    bool needsSoundDevicesFolderStyle();
    // Replaces every style and element with the default records; does
    // nothing (and logs) when those cannot be read or hold none.
    bool resetToDefaults();
    void buildSoundDevices6SeriesFolderStyle();

    FilenameElements* myFilenameElements() const { return m_myFilenameElements.get(); }

    QString category() const { return m_category; }
    void setCategory(const QString& v) { m_category = v; }
    QString name() const { return m_name; }
    void setName(const QString& v) { m_name = v; }
    bool readonly() const { return m_readonly; }
    void setReadonly(bool v) { m_readonly = v; }

private:
    std::unique_ptr<FilenameElements> m_myFilenameElements;
    QString m_category;
    QString m_name;
    bool m_readonly = false;
};

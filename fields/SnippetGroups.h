#pragma once

// The snippet groups (table `snip_categories`): named, ordered groups that
// the snippets of `snips` belong to by `category_id`. A group is visible
// unless its `hidden` is 1; the lists shown to users hold visible groups
// only. Group names are compared exactly here (unlike Snippets, which finds
// a group ignoring letter case).

#include "VellActiveRecord.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

class SnippetGroups : public VellActiveRecord
{
public:
    static constexpr const char* kTableName = "snip_categories";
    static QString createTableSql();

    SnippetGroups() = default;

    void wakeFromInit() override;
    void nuInstance() override;
    void loadFieldMembers() override;
    void save() override;

    // ---- Lists and look-ups ----------------------------------------------------------------
    QStringList categoryNames();
    // Rows [pk, name] of the visible groups in list order.
    QVariantList categoryIDsAndNames();
    // The visible groups that hold at least one snippet, in list order.
    QStringList activeCategoryNames();
    // 0 unless exactly one group has the name.
    qint64 idForGroupName(const QString& name);
    // Nothing when the group is missing or has no colour.
    std::optional<QString> hexColorForGroupName(const QString& name);

    // ---- Changes -------------------------------------------------------------------------------
    // One group per non-empty line that no group is named by yet; whether
    // any was added.
    bool addSnippetGroupsFromString(const QString& text);
    // Each named group that is missing here is made and filled with the
    // snippets of the group of that name in the default records.
    void importSnippetsForGroupNamesInArray(const QStringList& names);
    // The visible groups numbered 0, 1, 2 ... by name; hidden ones keep theirs.
    void alphabetizeCategories();
    void deleteRecord() override;
    // The group's snippets stay in `snips`.
    void deleteRecordWithIDVacuum(qint64 pk, bool vacuumAfter) override;
    void deleteAll() override;

    // ---- Upgrade ----------------------------------------------------------------------------------
    bool needsDataUpgrade() override;
    void upgradeAllData() override;

    // ---- The current row ----------------------------------------------------------------------------
    QString name() const { return m_name; }
    void setName(const QString& v) { m_name = v; }
    bool userEdit() const { return m_userEdit; }
    void setUserEdit(bool v) { m_userEdit = v; }
    bool hidden() const { return m_hidden; }
    void setHidden(bool v) { m_hidden = v; }
    QString hexcolor() const { return m_hexcolor; }
    void setHexcolor(const QString& v) { m_hexcolor = v; }

private:
    bool hasGroupNamed(const QString& name);
    // (abbrev, phrase) of the default records' group of that exact name.
    static QList<QStringList> defaultSnippetsOfGroupNamed(const QString& name);

    QString m_name;
    bool m_userEdit = true;
    bool m_hidden = false;
    QString m_hexcolor;
};

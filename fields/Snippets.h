#pragma once

// The snippets (table `snips`): short phrases kept in snippet groups
// (`snip_categories`, see SnippetGroups), each with an optional abbreviation
// that stands for it, a colour and two times. One object is the gateway to
// the table and holds one current snippet.
//
// A group is named by the callers; every operation that takes a group name
// finds the group ignoring letter case (categoryIDforKind), except
// hexColorForGroupKind, which needs the exact name. A name that matches no
// group, or more than one, means group id 0: snippets without a group.
//
// Order texts and column names reach a statement only when they name the
// table's own columns, so a wrong one changes nothing and answers empty.

#include "VellActiveRecord.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class Snippets : public VellActiveRecord
{
public:
    static constexpr const char* kTableName = "snips";
    static QString createTableSql();
    // The columns in table order.
    static const QStringList& columnNames();

    Snippets() = default;

    void wakeFromInit() override;
    void nuInstance() override;
    void loadFieldMembers() override;
    void save() override;

    // ---- Look-ups -------------------------------------------------------------------------
    QString snippetForAbbreviation(const QString& abbreviation);
    // Rows [pk, abbrev, phrase] of the snippets with a phrase, of the group
    // (all groups for an empty name).
    QVariantList snippetsArrayForKindSortBy(const QString& kind, const QString& sortBy);
    QVariantList snippetsArrayForKind(const QString& kind);
    // Rows keyed pk, phrase, hexcolor, preroll, stopafter; in list order.
    QVariantList vividodInippetsArrayForKind(const QString& kind);
    QVariantList dataForFieldNamedKindSortBy(const QString& column, const QString& kind, const QString& sortBy);
    QVariantList idsForKindSortBy(const QString& kind, const QString& sortBy);
    QVariantList snippetPhrasesForKindSortBy(const QString& kind, const QString& sortBy);
    qint64 countSnippetsOfKind(const QString& kind);
    qint64 idForSnippetWithGroupID(const QString& phrase, qint64 groupID);

    // ---- Groups -----------------------------------------------------------------------------
    qint64 categoryIDforKind(const QString& kind);
    QString categoryNameForID(qint64 groupID);
    QStringList categoryNames();
    QString snippetKindStrForIndex(qint64 index);
    QString snippetKindGUIstrForIndex(qint64 index);
    QString snippetKindGUIstrForCatID(qint64 groupID);
    QString snippetKindGUIstrForKind(const QString& kind);
    QString hexColorForGroupKind(const QString& kind);

    // ---- Changes ------------------------------------------------------------------------------
    // One snippet per non-empty line that the group does not hold yet;
    // whether any was added.
    bool addSnippetsFromStringToCategoryNamed(const QString& text, const QString& kind);
    void alphabetizeSnippetsForKind(const QString& kind);
    void alphabetizeSnippetsForKindIndex(qint64 index);
    void saveStringForFieldNamedKind(const QString& text, const QString& column, const QString& kind);
    void deleteRecord() override;
    void deleteRecordWithIDVacuum(qint64 pk, bool vacuumAfter) override;
    void deleteAllOfKind(const QString& kind);
    void deleteAll() override;

    // ---- Upgrade -------------------------------------------------------------------------------
    bool needsDataUpgrade() override;
    // Adds the later columns and fills their empty cells; an empty table is
    // seeded from the default records and takes the user's snippets of the
    // legacy table `snippets`, which is then dropped.
    void upgradeAllData() override;

    // ---- The current row -------------------------------------------------------------------------
    qint64 category_id() const { return m_category_id; }
    void setCategory_id(qint64 v) { m_category_id = v; }
    QString abbrev() const { return m_abbrev; }
    void setAbbrev(const QString& v) { m_abbrev = v; }
    QString phrase() const { return m_phrase; }
    void setPhrase(const QString& v) { m_phrase = v; }
    bool userEdit() const { return m_userEdit; }
    void setUserEdit(bool v) { m_userEdit = v; }
    QString hexcolor() const { return m_hexcolor; }
    void setHexcolor(const QString& v) { m_hexcolor = v; }
    double preroll() const { return m_preroll; }
    void setPreroll(double v) { m_preroll = v; }
    double stopafter() const { return m_stopafter; }
    void setStopafter(double v) { m_stopafter = v; }
    // The group's name, kept with the row for callers; never stored.
    QString kind() const { return m_kind; }
    void setKind(const QString& v) { m_kind = v; }

private:
    // "WHERE `phrase` <> ''" and, for a group name, its group.
    QString phraseConditionForKind(const QString& kind);
    void migrateLegacySnippets();
    void deleteLinksWhere(const QString& condition);

    qint64 m_category_id = 0;
    QString m_abbrev;
    QString m_phrase;
    bool m_userEdit = true;
    QString m_hexcolor;
    double m_preroll = 0;
    double m_stopafter = 0;
    QString m_kind;
};

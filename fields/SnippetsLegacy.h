#pragma once

// The snippet table of older databases (`snippets`, one phrase per row with
// its group's name in `kind`), read only to move the user's own snippets
// into `snips`. This class never creates or changes the table.

#include "VellActiveRecord.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class SnippetsLegacy : public VellActiveRecord
{
public:
    static constexpr const char* kTableName = "snippets";
    // The columns in table order.
    static const QStringList& columnNames();

    SnippetsLegacy() = default;

    void wakeFromInit() override;
    void nuInstance() override;
    void loadFieldMembers() override;

    QVariantList idsOfUserEditedRecords();
    // Rows [pk, abbrev, phrase] of the kind (all kinds for an empty one).
    QVariantList snippetsArrayForKindSortBy(const QString& kind, const QString& sortBy);
    QVariantList snippetsArrayForKind(const QString& kind);
    QVariantList idsForKindSortBy(const QString& kind, const QString& sortBy);

    QString kind() const { return m_kind; }
    void setKind(const QString& v) { m_kind = v; }
    QString abbrev() const { return m_abbrev; }
    void setAbbrev(const QString& v) { m_abbrev = v; }
    QString phrase() const { return m_phrase; }
    void setPhrase(const QString& v) { m_phrase = v; }
    QString lang() const { return m_lang; }
    void setLang(const QString& v) { m_lang = v; }
    bool userEdit() const { return m_userEdit; }
    void setUserEdit(bool v) { m_userEdit = v; }

private:
    QString m_kind;
    QString m_abbrev;
    QString m_phrase;
    QString m_lang;
    bool m_userEdit = true;
};

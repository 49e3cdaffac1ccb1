#pragma once

// The elements of the filename styles (table `filename_elements`): each row
// contributes one piece of a composed file name, in the order of `userSort`
// within its style. Kinds: 0 a text (fixed when readonly), 1 a counter, 2 the
// value of a slate field or date part named by `data`.
//
// A ":" is never stored in an element: composed values join the element
// values with it. The record is a cursor: every open or save replaces its
// current row.

#include "VellActiveRecord.h"

#include <QString>
#include <QVariantList>

class FilenameElements : public VellActiveRecord
{
public:
    static constexpr const char* kTableName = "filename_elements";
    static QString createTableSql();

    enum Kind : qint64 { TextElement = 0, CounterElement = 1, DataFieldElement = 2 };

    FilenameElements() = default;

    void wakeFromInit() override;
    void loadFieldMembers() override;
    void nuInstance() override;
    void save() override;

    // Loads the element of the style at that exact position; the reset
    // values when there is none.
    void openElementAtIndexForStyleID(qint64 position, qint64 styleID);
    QVariantList elementsForStyleID(qint64 styleID);
    QVariantList elementsForEditingWithStyleID(qint64 styleID);
    qint64 nextUserSortForStyleID(qint64 styleID);
    // Brings the style's positions to 0, 1, 2, ... in their current order.
    void rebuildUserSortsForStyleID(qint64 styleID);

    qint64 style_id() const { return m_style_id; }
    void setStyle_id(qint64 v) { m_style_id = v; }
    qint64 kind() const { return m_kind; }
    void setKind(qint64 v) { m_kind = v; }
    qint64 padlength() const { return m_padlength; }
    void setPadlength(qint64 v) { m_padlength = v; }
    QString padstring() const { return m_padstring; }
    void setPadstring(const QString& v) { m_padstring = v; }
    QString data() const { return m_data; }
    void setData(const QString& v) { m_data = v; }
    bool readonly() const { return m_readonly; }
    void setReadonly(bool v) { m_readonly = v; }

private:
    qint64 m_style_id = 0;
    qint64 m_kind = TextElement;
    qint64 m_padlength = 0;
    QString m_padstring = QStringLiteral("0");
    QString m_data;
    bool m_readonly = false;
};

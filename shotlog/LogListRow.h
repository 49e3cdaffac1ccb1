#pragma once

// One row of the main window's log list as the list query answers it: the
// record id, the table it lives in ("shots" for a take, "shotnotes" for a
// note) and the value the list was ordered by.

#include <QString>
#include <QVariant>
#include <QVariantList>

struct LogListRow {
    qint64 pk = 0;
    QString tableName;
    QVariant orderBy;

    bool isShot() const { return tableName == QLatin1String("shots"); }

    // From the row-array shape [pk, tableName, orderBy]; a row that is no
    // array gives pk 0.
    static LogListRow fromVariant(const QVariant& value)
    {
        const QVariantList values = value.toList();
        LogListRow row;
        if (values.isEmpty())
            return row;
        row.pk = values.value(0).toLongLong();
        row.tableName = values.value(1).toString();
        row.orderBy = values.value(2);
        return row;
    }
    QVariant toVariant() const { return QVariantList{pk, tableName, orderBy}; }

    bool operator==(const LogListRow& other) const
    {
        return pk == other.pk && tableName == other.tableName;
    }
};

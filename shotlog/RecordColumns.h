#pragma once

// A table's columns after `pk` described once, so that the row load and the
// row save of a record class walk the same list. Each column names itself
// and the field of the row struct that holds its value; the list is in table
// order, which is the load contract (columns are only ever added at the end).

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <algorithm>
#include <span>
#include <variant>

template <typename Row>
struct RecordColumn {
    using Field = std::variant<qint64 Row::*, double Row::*, bool Row::*, QString Row::*>;

    const char* name; // the column as statements name it
    Field field;
    int decimals = 6;             // doubles: digits written after the point
    bool singlePrecision = false; // declared float: read at single precision

    // value: a QVariant, or anything converting as one does.
    template <typename Value>
    void read(Row& row, const Value& value) const
    {
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(row.*member)>;
                if constexpr (std::is_same_v<T, qint64>) {
                    row.*member = value.toLongLong();
                } else if constexpr (std::is_same_v<T, double>) {
                    row.*member = singlePrecision ? double(value.toFloat()) : value.toDouble();
                } else if constexpr (std::is_same_v<T, bool>) {
                    row.*member = value.toLongLong() != 0;
                } else {
                    row.*member = value.toString();
                }
            },
            field);
    }

    // The value to store: doubles as fixed-point text with the column's
    // decimals (locale-independent), everything else as it is held.
    QVariant stored(const Row& row) const
    {
        return std::visit(
            [&](auto member) -> QVariant {
                using T = std::remove_reference_t<decltype(row.*member)>;
                if constexpr (std::is_same_v<T, double>)
                    return QString::number(row.*member, 'f', decimals);
                else
                    return QVariant::fromValue(row.*member);
            },
            field);
    }
};

namespace RecordColumns {

template <typename Row>
QStringList names(std::span<const RecordColumn<Row>> columns)
{
    QStringList list;
    list.reserve(qsizetype(columns.size()));
    for (const auto& column : columns)
        list << QLatin1String(column.name);
    return list;
}

template <typename Row>
QVariantList storedValues(std::span<const RecordColumn<Row>> columns, const Row& row)
{
    QVariantList list;
    list.reserve(qsizetype(columns.size()));
    for (const auto& column : columns)
        list << column.stored(row);
    return list;
}

// Whether a stored row (value 0 is `pk`) reaches the oldest layout a table
// was ever stored with; a narrower row cannot be read by position, and is
// logged as left unloaded. An empty row (nothing found) is not loadable either.
bool isLoadable(const QVariantList& stored, int oldestColumnCount, const QString& tableName);

// Fills the row from a stored row whose value 0 is `pk`: every column that
// the stored row reaches; the others keep what the row holds.
template <typename Row>
void readValues(std::span<const RecordColumn<Row>> columns, Row& row, const QVariantList& stored)
{
    const qsizetype count = std::min<qsizetype>(qsizetype(columns.size()), stored.size() - 1);
    for (qsizetype i = 0; i < count; ++i)
        columns[size_t(i)].read(row, stored.at(i + 1));
}

// The index of a column in the list; -1 when the table has no such column.
template <typename Row>
qsizetype indexOf(std::span<const RecordColumn<Row>> columns, const QString& name)
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (name == QLatin1String(columns[i].name))
            return qsizetype(i);
    }
    return -1;
}

} // namespace RecordColumns

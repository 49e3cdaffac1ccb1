#include "HeldAnswers.h"

#include "VellActiveRecord.h"

bool HeldAnswers::isCurrent() const
{
    return !m_stamp || m_record.myDao()->readStamp() == m_stamp;
}

std::optional<QVariantList> HeldAnswers::rowsToKeep(const QString& sql)
{
    if (!m_record.doQueryAndFetchResultsAs(sql, ResultRowsAsArrays))
        return std::nullopt;
    QVariantList rows = std::exchange(m_record.myDao()->theResults(), QVariantList());
    // Reads leave the stamp as it was; the first fill sets it.
    const std::optional<VellDAO::ReadStamp> now = m_record.myDao()->readStamp();
    if (!now || (m_stamp && *now != *m_stamp))
        return std::nullopt;
    m_stamp = now;
    return rows;
}

QHash<qint64, QList<qint64>> HeldAnswers::integerListsByFirstColumn(const QVariantList& rows)
{
    return listsByFirstColumn<qint64>(rows, [](const QVariantList& row) { return row.value(1).toLongLong(); });
}

std::optional<QVariant> HeldAnswers::columnValue(const QString& column, qint64 pk)
{
    if (!isCurrent())
        return std::nullopt;
    auto values = m_columns.constFind(column);
    if (values == m_columns.cend()) {
        if (!m_columnNames)
            m_columnNames = m_record.fieldNamesArray();
        if (!m_columnNames->contains(column) || column.contains(QLatin1Char('`')))
            return std::nullopt;
        const std::optional<QVariantList> rows =
            rowsToKeep(QStringLiteral("SELECT `pk`, `%1` FROM `%2`").arg(column, m_record.myTableName()));
        if (!rows)
            return std::nullopt;
        QHash<qint64, QVariant> byKey;
        byKey.reserve(rows->size());
        for (const QVariant& result : *rows) {
            const QVariantList row = result.toList();
            byKey.insert(row.value(0).toLongLong(), row.value(1));
        }
        values = m_columns.insert(column, std::move(byKey));
    }
    const auto value = values->constFind(pk);
    return value == values->cend() ? QVariant(QString(QLatin1String(""))) : *value;
}

bool HeldAnswers::open(qint64 pk)
{
    const auto rowsByKey = [](const QVariantList& rows) {
        QHash<qint64, QVariantList> byKey;
        byKey.reserve(rows.size());
        for (const QVariant& result : rows) {
            const QVariantList row = result.toList();
            if (!row.isEmpty())
                byKey.insert(row.first().toLongLong(), row);
        }
        return byKey;
    };
    const QHash<qint64, QVariantList>* rows =
        answer(m_rows, QStringLiteral("SELECT * FROM `%1`").arg(m_record.myTableName()), rowsByKey);
    if (!rows)
        return false;
    // As the statement would leave them: the row found, or none.
    const auto found = rows->constFind(pk);
    m_record.myDao()->theResults() = found == rows->cend() ? QVariantList() : QVariantList{QVariant(*found)};
    m_record.loadFromResults();
    return true;
}

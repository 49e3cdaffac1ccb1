#include "MainListModel.h"

#include "MainListCells.h"

MainListModel::MainListModel(QList<MainListColumn> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(std::move(columns))
{
}

int MainListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant MainListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return MainListColumns::headerTitle(m_columns.at(section).headerKey);
    case Qt::InitialSortOrderRole:
        // A header clicked for the first time sorts ascending.
        return int(Qt::AscendingOrder);
    default:
        return QVariant();
    }
}

Qt::ItemFlags MainListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

QString MainListModel::cellText(int row, int column) const
{
    return data(index(row, column), Qt::DisplayRole).toString();
}

QVariant MainListModel::fontFor(int column) const
{
    if (column < 0 || column >= m_columns.size() || !m_columns.at(column).monospacedDigits)
        return QVariant();
    static const QFont font = MainListCells::monospacedDigitsFont();
    return font;
}

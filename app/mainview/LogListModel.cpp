#include "LogListModel.h"

#include "MainListRowReader.h"

#include <QPixmap>

using namespace MainListCells;
using namespace MainListColumns;

namespace {

QPixmap swatchImage(const QColor& color)
{
    QPixmap image(16, 16);
    image.fill(color);
    return image;
}

} // namespace

LogListModel::LogListModel(QObject* parent)
    : MainListModel(logColumns(), parent)
{
}

void LogListModel::setRows(std::vector<LogListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_cache.reset(m_rows.size());
    endResetModel();
}

void LogListModel::reloadAllRows()
{
    m_cache.forget();
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int LogListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

LogCellValues LogListModel::valuesAt(int row) const
{
    if (row < 0 || size_t(row) >= m_rows.size() || m_rows[size_t(row)].pk < 1)
        return LogCellValues();
    return m_cache.at(size_t(row), [this](size_t first, size_t count) {
        return MainListRowReader::readLogRows(m_rows, first, count);
    });
}

QVariant LogListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const int column = index.column();
    if (role == Qt::FontRole)
        return fontFor(column);
    if (role == RecordIDRole)
        return m_rows[size_t(index.row())].pk;
    if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != SwatchColorRole)
        return QVariant();

    const LogCellValues row = valuesAt(index.row());
    if (!row.exists)
        return QVariant();
    if (column == LogHue) {
        const std::optional<QColor> color = row.isShot ? std::nullopt : swatchColor(row.colorName);
        if (!color)
            return QVariant();
        if (role == SwatchColorRole)
            return *color;
        if (role == Qt::DecorationRole)
            return swatchImage(*color);
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
    case LogKind:
        return logKindText(row);
    case LogLoggedContent:
        return loggedContentText(row.content);
    case LogDates:
        return datesText(row.dateCreated, row.dateOut);
    case LogStartingTC:
        return logTimecodeText(row.timecodeIn, row.dropFrame);
    case LogEndingTC:
        return logTimecodeText(row.timecodeOut, row.dropFrame);
    case LogFPS:
        return logFpsText(row.fps, row.dropFrame);
    case LogMatch:
        return logMatchText(row);
    default:
        return QVariant();
    }
}

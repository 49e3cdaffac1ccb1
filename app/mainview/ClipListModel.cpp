#include "ClipListModel.h"

#include "ClipKindIcons.h"
#include "MainListRowReader.h"

using namespace MainListCells;
using namespace MainListColumns;

ClipListModel::ClipListModel(QObject* parent)
    : MainListModel(clipColumns(), parent)
{
}

void ClipListModel::setClipIDs(std::vector<qint64> clipIDs)
{
    beginResetModel();
    m_clipIDs = std::move(clipIDs);
    m_selectedRows.clear();
    m_cache.reset(m_clipIDs.size());
    endResetModel();
}

void ClipListModel::reloadAllRows()
{
    m_cache.forget();
    if (!m_clipIDs.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ClipListModel::setSelectedRows(const QSet<int>& rows)
{
    m_selectedRows = rows;
    if (!m_clipIDs.empty())
        emit dataChanged(index(0, ClipKind), index(rowCount() - 1, ClipKind), {Qt::DecorationRole, IconNameRole});
}

int ClipListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_clipIDs.size());
}

ClipCellValues ClipListModel::valuesAt(int row) const
{
    if (row < 0 || size_t(row) >= m_clipIDs.size() || m_clipIDs[size_t(row)] < 1)
        return ClipCellValues();
    return m_cache.at(size_t(row), [this](size_t first, size_t count) {
        return MainListRowReader::readClipRows(m_clipIDs, first, count);
    });
}

QVariant ClipListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const int column = index.column();
    if (role == Qt::FontRole)
        return fontFor(column);
    if (role == RecordIDRole)
        return m_clipIDs[size_t(index.row())];
    if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != Qt::ToolTipRole && role != IconNameRole)
        return QVariant();

    const ClipCellValues clip = valuesAt(index.row());
    if (!clip.exists)
        return QVariant();
    if (column == ClipKind) {
        const QString icon = clipKindIconName(clip.multicamType, clip.isAudioClip, m_selectedRows.contains(index.row()));
        if (role == IconNameRole)
            return icon;
        if (role == Qt::DecorationRole)
            return ClipKindIcons::imageNamed(icon);
        return QVariant();
    }
    if (role == Qt::ToolTipRole)
        return column == ClipMediaFilename ? QVariant(clip.name) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (column) {
    case ClipMediaFilename:
        return clip.mediaFilename;
    case ClipDate:
        return clipDateText(clip.matchDate);
    case ClipStartingTC:
        return clipTimecodeText(clip.startTC, clip.fps, clip.dropFrame);
    case ClipEndingTC:
        return clipTimecodeText(clip.endTC, clip.fps, clip.dropFrame);
    case ClipFPS:
        return clipFpsText(clip.fps, clip.dropFrame);
    case ClipMatch:
        return QString::number(clip.matchCount);
    default:
        return QVariant();
    }
}

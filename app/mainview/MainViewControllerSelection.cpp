// What the editing commands ask of the two lists' selections, the enabling
// of the clip date and timecode buttons, and Select All / Select None.

#include "MainViewController.h"

#include "AppServices.h"
#include "ClipListModel.h"
#include "Clips.h"
#include "LogListModel.h"
#include "TouchBarIdentifiers.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

QList<int> MainViewController::selectedRows(QTableView* table) const
{
    QList<int> rows;
    if (!table || !table->selectionModel())
        return rows;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MainViewController::enableOrDisableClipsDateBtn()
{
    const bool clipSelected =
        m_outlets.clipsTableView->isEnabled() && !selectedRows(m_outlets.clipsTableView).isEmpty();
    m_outlets.clipsDateBtn->setEnabled(clipSelected);
    m_outlets.clipsTimecodeBtn->setEnabled(clipSelected && hasSelectedVideoClips());
    // The strip's timecode button asks for no video clip.
    enableTouchBarBtnWithIdentifier(clipSelected, TouchBarIdentifiers::identifier(QStringLiteral(".main.timecode")));
    enableTouchBarBtnWithIdentifier(clipSelected, TouchBarIdentifiers::identifier(QStringLiteral(".main.date")));
}

QVariantList MainViewController::arrayOfSelectedClipIDs() const
{
    QVariantList ids;
    if (!m_clipsModel)
        return ids;
    const std::vector<qint64>& clipIDs = m_clipsModel->clipIDs();
    for (int row : selectedRows(m_outlets.clipsTableView)) {
        if (row >= 0 && size_t(row) < clipIDs.size())
            ids << clipIDs[size_t(row)];
    }
    return ids;
}

QVariantList MainViewController::selectedClipsIdsForActionNamed(const QString& queryName) const
{
    const QVariantList selected = arrayOfSelectedClipIDs();
    Clips* clips = myApp()->myClips();
    if (selected.isEmpty() || !clips)
        return {};
    if (queryName == QLatin1String("idsForPictureClipIDsInArray"))
        return clips->idsForPictureClipIDsInArray(selected);
    if (queryName == QLatin1String("idsForDateRevertableClipIDsInArray"))
        return clips->idsForDateRevertableClipIDsInArray(selected);
    if (queryName == QLatin1String("idsForTCRevertableClipIDsInArray"))
        return clips->idsForTCRevertableClipIDsInArray(selected);
    return {};
}

bool MainViewController::hasSelectedVideoClips() const
{
    return !selectedClipsIdsForActionNamed(QStringLiteral("idsForPictureClipIDsInArray")).isEmpty();
}

bool MainViewController::hasSelectedDateRevertableClips() const
{
    return !selectedClipsIdsForActionNamed(QStringLiteral("idsForDateRevertableClipIDsInArray")).isEmpty();
}

bool MainViewController::hasSelectedTCRevertableClips() const
{
    return !selectedClipsIdsForActionNamed(QStringLiteral("idsForTCRevertableClipIDsInArray")).isEmpty();
}

qint64 MainViewController::idForSelectedSingleShot() const
{
    if (!m_logsModel)
        return 0;
    const QList<int> rows = selectedRows(m_outlets.logsTableView);
    if (rows.size() != 1)
        return 0;
    const std::vector<LogListRow>& logRows = m_logsModel->rows();
    const int row = rows.first();
    if (row < 0 || size_t(row) >= logRows.size() || !logRows[size_t(row)].isShot())
        return 0;
    return logRows[size_t(row)].pk;
}

QList<int> MainViewController::clipsTableIndexSetForClipIDsInArray(const QVariantList& clipIDs) const
{
    QList<int> rows;
    if (!m_clipsModel)
        return rows;
    QSet<qint64> wanted;
    for (const QVariant& id : clipIDs)
        wanted.insert(id.toLongLong());
    const std::vector<qint64>& listed = m_clipsModel->clipIDs();
    for (size_t row = 0; row < listed.size(); ++row) {
        if (wanted.contains(listed[row]))
            rows << int(row);
    }
    return rows;
}

void MainViewController::selectClipRows(const QList<int>& rows)
{
    QTableView* table = m_outlets.clipsTableView;
    if (!table->selectionModel())
        return;
    QItemSelection selection;
    for (int row : rows) {
        if (row >= 0 && row < m_clipsModel->rowCount())
            selection.select(m_clipsModel->index(row, 0), m_clipsModel->index(row, m_clipsModel->columnCount() - 1));
    }
    table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void MainViewController::deselectAllClipRows()
{
    if (m_outlets.clipsTableView->selectionModel())
        m_outlets.clipsTableView->selectionModel()->clearSelection();
}

QTableView* MainViewController::tableViewWithFocus() const
{
    QWidget* focus = QApplication::focusWidget();
    for (QTableView* table : {m_outlets.logsTableView, m_outlets.clipsTableView}) {
        if (focus && (focus == table || table->isAncestorOf(focus)))
            return table;
    }
    return nullptr;
}

void MainViewController::selectAll()
{
    QTableView* table = tableViewWithFocus();
    if (table && table->model() && table->model()->rowCount() > 0)
        table->selectAll();
}

void MainViewController::selectNone()
{
    QTableView* table = tableViewWithFocus();
    if (table && table->model() && table->model()->rowCount() > 0)
        table->clearSelection();
}

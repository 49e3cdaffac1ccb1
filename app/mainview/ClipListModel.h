#pragma once

// The clip list: the clips of `clipIDsArray`, in its order, with the
// columns Kind, Media file name, Date, Starting and Ending TC, FPS and
// Match. The kind image of a selected row is the white one, so the view
// tells the model its selection.

#include "MainListCells.h"
#include "MainListModel.h"

#include <QSet>

class ClipListModel : public MainListModel
{
    Q_OBJECT

public:
    explicit ClipListModel(QObject* parent = nullptr);

    void setClipIDs(std::vector<qint64> clipIDs);
    const std::vector<qint64>& clipIDs() const { return m_clipIDs; }
    void reloadAllRows() override;
    // The rows drawn as selected; the kind images of every row are redrawn.
    void setSelectedRows(const QSet<int>& rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    MainListCells::ClipCellValues valuesAt(int row) const;

private:
    std::vector<qint64> m_clipIDs;
    QSet<int> m_selectedRows;
    mutable RowBlockCache<MainListCells::ClipCellValues> m_cache;
};

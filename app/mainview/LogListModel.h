#pragma once

// The log list: the takes and notes of `logIDsArray`, in its order, with
// the columns Hue, Kind, Logged content, Dates, Starting and Ending TC, FPS
// and Match.

#include "LogListRow.h"
#include "MainListCells.h"
#include "MainListModel.h"

class LogListModel : public MainListModel
{
    Q_OBJECT

public:
    explicit LogListModel(QObject* parent = nullptr);

    // Replaces the rows and forgets every value read.
    void setRows(std::vector<LogListRow> rows);
    const std::vector<LogListRow>& rows() const { return m_rows; }
    void reloadAllRows() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The stored values behind a row; `exists` false outside the list.
    MainListCells::LogCellValues valuesAt(int row) const;

private:
    std::vector<LogListRow> m_rows;
    mutable RowBlockCache<MainListCells::LogCellValues> m_cache;
};

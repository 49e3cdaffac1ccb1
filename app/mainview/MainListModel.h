#pragma once

// What the log and clip list models share: their columns and headers, the
// roles beyond the text, and the cache of the rows' stored values.
//
// Cells show the stored values: a model reads the values of a block of rows
// when a cell of the block is first asked for and keeps them until the list
// is reloaded (every change to the data reloads its list, and a reload or
// reloadAllRows() forgets everything read), so a table of 20,000 rows reads
// only the blocks on screen.

#include "MainListColumns.h"

#include <QAbstractTableModel>

#include <algorithm>
#include <vector>

class MainListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        SwatchColorRole = Qt::UserRole + 1, // the note's colour (a QColor), when it shows a swatch
        IconNameRole,                       // the clip kind image's name
        RecordIDRole,                       // the row's record id
    };

    MainListModel(QList<MainListColumn> columns, QObject* parent = nullptr);

    const QList<MainListColumn>& columns() const { return m_columns; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text of a cell, as the table shows it; empty outside the list.
    QString cellText(int row, int column) const;
    // Every cell reads its stored values again.
    virtual void reloadAllRows() = 0;

protected:
    QVariant fontFor(int column) const;

private:
    QList<MainListColumn> m_columns;
};

// The values of a list's rows, read a block at a time.
template <typename Values>
class RowBlockCache
{
public:
    static constexpr size_t kBlockSize = 100;

    void reset(size_t rowCount)
    {
        m_values.assign(rowCount, Values());
        m_loaded.assign((rowCount + kBlockSize - 1) / kBlockSize, false);
    }
    void forget() { std::fill(m_loaded.begin(), m_loaded.end(), false); }

    // `read(first, count)` answers the values of rows [first, first + count).
    template <typename Reader>
    const Values& at(size_t row, Reader read)
    {
        const size_t block = row / kBlockSize;
        if (!m_loaded[block]) {
            const size_t first = block * kBlockSize;
            const std::vector<Values> values = read(first, kBlockSize);
            std::copy_n(values.begin(), std::min(values.size(), m_values.size() - first), m_values.begin() + first);
            m_loaded[block] = true;
        }
        return m_values[row];
    }

private:
    std::vector<Values> m_values;
    std::vector<bool> m_loaded;
};

// The two tables: their columns and sort headers, header clicks, selection
// changes, the clip list's double click, and handing the reloaded rows to
// the models.

#include "MainViewController.h"

#include "AppServices.h"
#include "ClipListModel.h"
#include "LogListModel.h"
#include "MainListCells.h"
#include "VividodiPrefs.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSet>
#include <QTableView>

namespace {

struct SortSettings {
    QString keyName;
    QString ascendingName;
    QString firstUseKey;
    const QList<MainListColumn>* columns;
};

// The direction key is the key's name with "Key" replaced by "Ascending".
SortSettings sortSettingsFor(bool logTable)
{
    const QString keyName = logTable ? QStringLiteral("logsSortKey") : QStringLiteral("clipsSortKey");
    QString ascendingName = keyName;
    ascendingName.replace(QLatin1String("Key"), QLatin1String("Ascending"));
    return {keyName, ascendingName,
            logTable ? MainListColumns::kLogFirstUseSortKey : MainListColumns::kClipFirstUseSortKey,
            logTable ? &MainListColumns::logColumns() : &MainListColumns::clipColumns()};
}

// Column widths a first look needs; the user may resize them.
const QList<int> kLogColumnWidths = {40, 110, 320, 150, 100, 100, 60, 60};
const QList<int> kClipColumnWidths = {44, 320, 90, 100, 100, 60, 60};

// The records selected before a reload are selected again after it, found
// by their keys, wherever the new order puts them: a list sorted again by
// an edit keeps the edited rows, not the rows now at their old places. The
// first of them becomes the current row, and moved rows are brought into
// view.
template <typename Key>
void reselectRecords(QTableView* table, const std::vector<Key>& before, const std::vector<Key>& after,
                     const QList<int>& rowsBefore)
{
    QAbstractItemModel* model = table->model();
    if (rowsBefore.isEmpty() || !model || !table->selectionModel())
        return;
    QSet<Key> wanted;
    for (int row : rowsBefore) {
        if (row >= 0 && size_t(row) < before.size())
            wanted.insert(before[size_t(row)]);
    }
    QList<int> rows;
    for (size_t row = 0; row < after.size(); ++row) {
        if (wanted.contains(after[row]))
            rows << int(row);
    }
    if (rows.isEmpty())
        return;
    QItemSelection selection;
    for (int row : rows)
        selection.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
    table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    const QModelIndex first = model->index(rows.first(), 0);
    table->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    if (rows != rowsBefore)
        table->scrollTo(first, QAbstractItemView::EnsureVisible);
}

using LogRecordKey = QPair<bool, qint64>;

std::vector<LogRecordKey> logRecordKeys(const std::vector<LogListRow>& rows)
{
    std::vector<LogRecordKey> keys;
    keys.reserve(rows.size());
    for (const LogListRow& row : rows)
        keys.emplace_back(row.isShot(), row.pk);
    return keys;
}

} // namespace

void MainViewController::configTableViewColumnsWithTitlesArraySortArray(QTableView* table,
                                                                        const QStringList& headerKeys,
                                                                        const QStringList& sortKeys)
{
    const bool logTable = table == m_outlets.logsTableView;
    const SortSettings settings = sortSettingsFor(logTable);
    VividodiPrefs* prefs = myApp()->prefs();
    QString storedKey = prefs ? prefs->stringForKey(settings.keyName) : QString();
    bool ascending = prefs ? prefs->booleanForKey(settings.ascendingName) : true;
    // A key that names no column (an older or damaged setting) falls back
    // to the first-use sort, as an empty one does.
    if (MainListColumns::usableSortKey(*settings.columns, storedKey, QString()).isEmpty()) {
        storedKey = settings.firstUseKey;
        ascending = true;
        if (prefs) {
            prefs->setStringForKey(storedKey, settings.keyName);
            prefs->setBooleanForKey(true, settings.ascendingName);
        }
    }

    QHeaderView* header = table->horizontalHeader();
    const QList<int>& widths = logTable ? kLogColumnWidths : kClipColumnWidths;
    const int columns = std::min<int>(headerKeys.size(), table->model() ? table->model()->columnCount() : 0);
    for (int column = 0; column < columns && column < sortKeys.size(); ++column) {
        if (column < widths.size())
            header->resizeSection(column, widths.at(column));
        if (sortKeys.at(column) == storedKey) {
            const QSignalBlocker quiet(header);
            header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        }
    }
    header->setStretchLastSection(false);
    header->setSectionResizeMode(logTable ? int(MainListColumns::LogLoggedContent) : int(MainListColumns::ClipMediaFilename),
                                 QHeaderView::Stretch);
}

void MainViewController::connectTables()
{
    for (QTableView* table : {m_outlets.logsTableView, m_outlets.clipsTableView}) {
        QHeaderView* header = table->horizontalHeader();
        // A click moves the indicator (a new column starts ascending, the same
        // column flips) and announces it; indicators set from code are quiet.
        connect(header, &QHeaderView::sortIndicatorChanged, this, [this, table](int section, Qt::SortOrder order) {
            const QList<MainListColumn>& columns =
                table == m_outlets.logsTableView ? MainListColumns::logColumns() : MainListColumns::clipColumns();
            if (section >= 0 && section < columns.size())
                tableViewSortDescriptorsDidChange(table, columns.at(section).sortKey, order == Qt::AscendingOrder);
        });
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, table] { tableViewSelectionDidChange(table); });
    }
    connect(m_outlets.clipsTableView, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { doubleClickForClipRow(index); });
}

int MainViewController::numberOfRowsInTableView(QTableView* table) const
{
    if (table == m_outlets.logsTableView && m_logsModel)
        return m_logsModel->rowCount();
    if (table == m_outlets.clipsTableView && m_clipsModel)
        return m_clipsModel->rowCount();
    return 0;
}

void MainViewController::tableViewSortDescriptorsDidChange(QTableView* table, const QString& sortKey, bool ascending)
{
    const bool logTable = table == m_outlets.logsTableView;
    if (!logTable && table != m_outlets.clipsTableView)
        return;
    const SortSettings settings = sortSettingsFor(logTable);
    if (VividodiPrefs* prefs = myApp()->prefs()) {
        prefs->setStringForKey(sortKey, settings.keyName);
        prefs->setBooleanForKey(ascending, settings.ascendingName);
    }
    const int column = int(MainListColumns::sortKeys(*settings.columns).indexOf(sortKey));
    if (column >= 0) {
        QHeaderView* header = table->horizontalHeader();
        const QSignalBlocker quiet(header);
        header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    // The rows are the same, so the matches stand.
    if (logTable)
        reloadLogsData();
    else
        reloadClipsData();
    reloadAllRowsForTableView(table);
}

void MainViewController::tableViewSelectionDidChange(QTableView* table)
{
    if (table == m_outlets.clipsTableView) {
        const QList<int> rows = selectedRows(table);
        m_clipsModel->setSelectedRows(QSet<int>(rows.begin(), rows.end()));
        enableOrDisableClipsDateBtn();
    } else if (table == m_outlets.logsTableView) {
        enableOrDisableLogsFrameRateBtn();
    }
}

void MainViewController::reloadAllRowsForTableView(QTableView* table)
{
    if (table == m_outlets.logsTableView && m_logsModel)
        m_logsModel->reloadAllRows();
    else if (table == m_outlets.clipsTableView && m_clipsModel)
        m_clipsModel->reloadAllRows();
}

void MainViewController::applyLogIDs(const QVariantList& rows)
{
    myApp()->setLogIDsArray(rows);
    std::vector<LogListRow> list;
    list.reserve(size_t(rows.size()));
    for (const QVariant& row : rows)
        list.push_back(LogListRow::fromVariant(row));
    const QList<int> selected = selectedRows(m_outlets.logsTableView);
    const std::vector<LogRecordKey> before = selected.isEmpty() ? std::vector<LogRecordKey>()
                                                                : logRecordKeys(m_logsModel->rows());
    m_logsModel->setRows(std::move(list));
    reselectRecords(m_outlets.logsTableView, before, logRecordKeys(m_logsModel->rows()), selected);
}

void MainViewController::applyClipIDs(const QVariantList& ids)
{
    myApp()->setClipIDsArray(ids);
    std::vector<qint64> list;
    list.reserve(size_t(ids.size()));
    for (const QVariant& id : ids)
        list.push_back(id.toLongLong());
    const QList<int> selected = selectedRows(m_outlets.clipsTableView);
    const std::vector<qint64> before = selected.isEmpty() ? std::vector<qint64>() : m_clipsModel->clipIDs();
    m_clipsModel->setClipIDs(std::move(list));
    reselectRecords(m_outlets.clipsTableView, before, m_clipsModel->clipIDs(), selected);
}

QFont MainViewController::monospacedDigitsFont()
{
    return MainListCells::monospacedDigitsFont();
}

QFont MainViewController::monospacedDigitsFontOfSize(int size)
{
    return MainListCells::monospacedDigitsFontOfSize(size);
}

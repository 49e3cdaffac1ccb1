#pragma once

// How the rows of both lists are drawn: a selected row is filled with the
// selection blue while its window is the active one (grey otherwise, darker
// grey in dark mode), one pixel short of its height so a gap stays between
// selected rows, and its cells draw light text on it. In dark mode the rows
// alternate between two dark greys (odd rows 20/255, even rows 36/255);
// in light mode they keep the palette's background.

#include <QColor>
#include <QStyledItemDelegate>

class QAbstractItemView;

class VellNSTableRowView : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit VellNSTableRowView(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The colour a selected row is filled with.
    static QColor selectionColor(bool windowIsKey, bool darkMode);
    // The background of a row in dark mode (by its index from 0).
    static QColor darkRowBackground(int row);
    // Light text on a selected row or in dark mode.
    static bool interiorBackgroundIsEmphasized(bool selected, bool darkMode) { return selected || darkMode; }

    // The settings "systemDarkMode" (then the desktop's appearance) and "darkMode".
    static bool isDarkMode();
    static bool isSysDarkMode();

    // Gives the table its row backgrounds for the current appearance.
    static void applyRowBackgrounds(QAbstractItemView* table);

    void drawSelectionInRect(QPainter* painter, const QRect& rect, bool windowIsKey) const;
};

/*
 * Colours table rows in two ways: paint fills selected cells itself and leaves the others to Qt,
 * while applyRowBackgrounds sets the stripes through the table's palette. Selection colours are
 * looked up at each paint, but the palette is only set on a call, so a change of mode needs
 * applyRowBackgrounds again.
 */
#include "VellNSTableRowView.h"

#include "AppServices.h"
#include "Appearance.h"

#include <QAbstractItemView>
#include <QPainter>

VellNSTableRowView::VellNSTableRowView(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QColor VellNSTableRowView::selectionColor(bool windowIsKey, bool darkMode)
{
    if (windowIsKey)
        return QColor(17, 102, 254);
    return darkMode ? QColor(102, 102, 102) : QColor(179, 179, 179);
}

QColor VellNSTableRowView::darkRowBackground(int row)
{
    return row % 2 == 1 ? QColor(20, 20, 20) : QColor(36, 36, 36);
}

bool VellNSTableRowView::isDarkMode()
{
    return myApp()->isDarkMode();
}

bool VellNSTableRowView::isSysDarkMode()
{
    return Appearance::isSystemDark();
}

void VellNSTableRowView::applyRowBackgrounds(QAbstractItemView* table)
{
    const bool dark = isDarkMode();
    table->setAlternatingRowColors(dark);
    if (!dark) {
        // An empty palette removes dark colours set earlier, so the table inherits its colours
        // again.
        table->setPalette(QPalette());
        return;
    }
    QPalette palette = table->palette();
    palette.setColor(QPalette::Base, darkRowBackground(0));
    palette.setColor(QPalette::AlternateBase, darkRowBackground(1));
    table->setPalette(palette);
}

void VellNSTableRowView::drawSelectionInRect(QPainter* painter, const QRect& rect, bool windowIsKey) const
{
    QRect fill = rect;
    // One pixel stays unfilled as a line between selected rows: a height of 22 fills 21. A zero
    // height stays zero.
    fill.setHeight(qMax(0, rect.height() - 1));
    painter->fillRect(fill, selectionColor(windowIsKey, isDarkMode()));
}

void VellNSTableRowView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (!selected) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    drawSelectionInRect(painter, option.rect, option.state.testFlag(QStyle::State_Active));
    QStyleOptionViewItem plain = option;
    // With the flag left on, Qt would paint its own highlight over the fill. Clearing it also
    // loses the selected text colour, so that is set by hand.
    plain.state.setFlag(QStyle::State_Selected, false);
    const QColor text = interiorBackgroundIsEmphasized(true, isDarkMode()) ? QColor(Qt::white) : option.palette.color(QPalette::Text);
    plain.palette.setColor(QPalette::Text, text);
    plain.palette.setColor(QPalette::WindowText, text);
    QStyledItemDelegate::paint(painter, plain, index);
}

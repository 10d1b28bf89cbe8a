/*
 * Sets up the two-column property lists and finds where a cell editor goes. SetUpPropertyColumns
 * fixes the look and column widths once. EditorCellRect first scrolls so that the cell is in view,
 * then measures it.
 */
#include "analyzer/ui/properties/property_columns.h"

#include "analyzer/common/string_table.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>

namespace analyzer {

namespace {

constexpr int kStrProperty = 232;
constexpr int kStrValue = 233;
constexpr int kColumnWidth = 180;

}  // namespace

void SetUpPropertyColumns(QTreeWidget& list)
{
    list.setRootIsDecorated(false);
    list.setUniformRowHeights(true);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.setFont(QApplication::font());
    list.setColumnCount(2);
    list.setHeaderLabels(
        {QString::fromStdString(LoadResString(kStrProperty)), QString::fromStdString(LoadResString(kStrValue))});
    // Both columns start 180 pixels wide and the last one does not stretch, so a point at x < 180
    // falls in the caption column and a point from 180 to 359 falls in the value column.
    list.header()->resizeSection(0, kColumnWidth);
    list.header()->resizeSection(1, kColumnWidth);
    list.header()->setStretchLastSection(false);
}

// Scrolls before measuring, because visualItemRect and sectionViewportPosition report positions in
// the viewport as it is now.
QRect EditorCellRect(QTreeWidget& list, QTreeWidgetItem& item, int column)
{
    list.scrollToItem(&item);
    const int left = list.header()->sectionViewportPosition(column);
    if (left < 0)
        list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->value() + left);
    QRect cell = list.visualItemRect(&item);
    cell.setLeft(list.header()->sectionViewportPosition(column));
    cell.setWidth(list.header()->sectionSize(column));
    // Clips the editor at the viewport's right edge. With a 300-pixel viewport, a column at 200
    // that is 180 wide would end at 379, so it is cut to end at 299.
    if (cell.right() > list.viewport()->width() - 1)
        cell.setRight(list.viewport()->width() - 1);
    return cell;
}

}  // namespace analyzer

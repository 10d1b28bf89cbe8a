#include "platform/vcl/string_grid.h"

#include <QHeaderView>

#include <algorithm>

namespace platform::vcl {

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(5, 5, parent)
{
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < rowCount(); ++row)
        StyleRow(row);
    ShowTitles();
}

void TStringGrid::ShowTitles()
{
    const bool titles = fixedRows_ > 0;
    horizontalHeader()->setVisible(titles);
    if (rowCount() > 0)
        setRowHidden(0, titles);
    for (int column = 0; column < columnCount(); ++column) {
        QTableWidgetItem* header = horizontalHeaderItem(column);
        if (header == nullptr) {
            header = new QTableWidgetItem;
            setHorizontalHeaderItem(column, header);
        }
        header->setText(titles ? Cells(column, 0) : QString());
    }
}

QString TStringGrid::Cells(int column, int row) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell == nullptr ? QString() : cell->text();
}

void TStringGrid::SetCell(int column, int row, const QString& text)
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return;
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr) {
        setItem(row, column, new QTableWidgetItem(text));
        StyleRow(row);
    } else {
        cell->setText(text);
    }
    if (row == 0 && fixedRows_ > 0) {
        if (QTableWidgetItem* header = horizontalHeaderItem(column))
            header->setText(text);
        else
            setHorizontalHeaderItem(column, new QTableWidgetItem(text));
    }
}

void TStringGrid::SetRowCount(int rows)
{
    const int old = rowCount();
    // A grid always keeps one scrolling row below its titles.
    setRowCount(std::max(rows, fixedRows_ + 1));
    for (int row = old; row < rowCount(); ++row)
        StyleRow(row);
}

void TStringGrid::SetColCount(int columns)
{
    // A row selected across the whole grid stays so when columns are added:
    // grids are cleared and their row 1 selected before their titles give
    // them their columns.
    const int old = columnCount();
    QList<QTableWidgetSelectionRange> whole;
    for (const QTableWidgetSelectionRange& range : selectedRanges())
        if (old > 0 && range.leftColumn() == 0 && range.rightColumn() == old - 1)
            whole.push_back(range);
    setColumnCount(std::max(columns, 1));
    if (columnCount() > old)
        for (const QTableWidgetSelectionRange& range : whole)
            setRangeSelected(QTableWidgetSelectionRange(range.topRow(), old, range.bottomRow(), columnCount() - 1),
                             true);
    for (int row = 0; row < rowCount(); ++row)
        StyleRow(row);
    ShowTitles();
}

void TStringGrid::SetFixedRows(int rows)
{
    fixedRows_ = std::clamp(rows, 0, std::max(rowCount() - 1, 0));
    for (int row = 0; row < rowCount(); ++row)
        StyleRow(row);
    ShowTitles();
}

int TStringGrid::TopRow() const
{
    const int first = rowAt(0);
    return std::max(first < 0 ? 0 : first, fixedRows_);
}

void TStringGrid::SetTopRow(int row)
{
    row = std::clamp(row, fixedRows_, rowCount() - 1);
    if (QTableWidgetItem* cell = item(row, 0))
        scrollToItem(cell, QAbstractItemView::PositionAtTop);
    else
        scrollTo(model()->index(row, 0), QAbstractItemView::PositionAtTop);
}

void TStringGrid::StyleRow(int row)
{
    const bool fixed = row < fixedRows_;
    for (int column = 0; column < columnCount(); ++column) {
        QTableWidgetItem* cell = item(row, column);
        if (cell == nullptr) {
            cell = new QTableWidgetItem;
            setItem(row, column, cell);
        }
        cell->setFlags(fixed ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        cell->setBackground(fixed ? palette().button() : palette().base());
    }
}

}  // namespace platform::vcl

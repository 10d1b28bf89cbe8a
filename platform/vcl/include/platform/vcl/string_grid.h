#pragma once
// A grid of texts addressed as Cells(column, row), both from 0. The first
// FixedRows rows are the grid's titles: drawn apart and never selected.
// Changing RowCount keeps the cells of the rows that remain; new cells are
// empty. TopRow is the first scrolling row in view.
#include <QTableWidget>

namespace platform::vcl {

class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);

    QString Cells(int column, int row) const;
    void SetCell(int column, int row, const QString& text);

    int RowCount() const { return rowCount(); }
    void SetRowCount(int rows);
    int ColCount() const { return columnCount(); }
    // A row selected across every column stays selected across the new ones.
    void SetColCount(int columns);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int rows);

    int TopRow() const;
    void SetTopRow(int row);

private:
    void StyleRow(int row);

    int fixedRows_ = 1;
};

}  // namespace platform::vcl

#pragma once
// A grid of texts addressed as Cells(column, row), both from 0. The first
// FixedRows rows are the grid's titles: drawn apart, never selected and never
// scrolled away (the first of them is drawn as the column header). Changing
// RowCount keeps the cells of the rows that remain; new cells are empty.
// TopRow is the first scrolling row in view.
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
    // The title row drawn as the header, or as a row when there is none.
    void ShowTitles();

    int fixedRows_ = 1;
};

}  // namespace platform::vcl

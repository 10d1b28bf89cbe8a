#pragma once
// A grid of texts addressed as Cells(column, row), both from 0. The first
// FixedRows rows are the grid's titles: drawn apart, never selected and never
// scrolled away (the first of them is drawn as the column header). Changing
// RowCount keeps the cells of the rows that remain; new cells are empty.
// TopRow is the first scrolling row in view.
//
// The texts live in the grid's own model, a row's cells packed into one
// string, and only once one of them holds text: a history grid of 10,000 rows
// or a card list of 20,000 slots costs little more than its texts.
#include <QTableView>
#include <QStringList>
#include <QTableWidgetSelectionRange>

#include <memory>
#include <vector>

namespace platform::vcl {

class StringGridModel;

class TStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    QString Cells(int column, int row) const;
    void SetCell(int column, int row, const QString& text);
    // Rows first, first + 1, ... get the texts of rows, each row whole (its
    // cells past those given are emptied); the grid grows to hold them. The
    // view hears of all of them at once, not row by row.
    void SetRows(int first, const std::vector<QStringList>& rows);

    int RowCount() const;
    void SetRowCount(int rows);
    int ColCount() const;
    // A row selected across every column stays selected across the new ones.
    void SetColCount(int columns);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int rows);

    int TopRow() const;
    void SetTopRow(int row);

    // The table's ways, as the windows use them.
    int rowCount() const { return RowCount(); }
    int columnCount() const { return ColCount(); }
    int currentRow() const;
    void setCurrentCell(int row, int column);
    void setRangeSelected(const QTableWidgetSelectionRange& range, bool select);
    bool IsSelected(int row, int column) const;
    // Whether the user can select the cell (not in a title row).
    bool IsSelectable(int row, int column) const;

signals:
    void cellClicked(int row, int column);
    void cellDoubleClicked(int row, int column);
    void currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);

private:
    // The title row drawn as the header, or as a row when there is none.
    void ShowTitles();

    std::unique_ptr<StringGridModel> model_;
    int fixedRows_ = 1;
};

}  // namespace platform::vcl

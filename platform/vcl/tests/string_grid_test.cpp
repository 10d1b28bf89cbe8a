/*
 * Checks the string grid through its public calls. It covers cells kept across size changes, rows
 * given whole in one change, long texts and their neighbours in a packed row, title rows, and
 * selections widened along with the columns.
 */
#include "platform/vcl/string_grid.h"

#include <gtest/gtest.h>

namespace {

using platform::vcl::TStringGrid;

TEST(TStringGrid, CellsSurviveRowCountChangesAndStayInBounds)
{
    TStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(4);
    // Row 0 is the title row, and it still holds text.
    grid.SetCell(0, 0, "Bico");
    grid.SetCell(2, 3, "12,50");
    // Column 3 of a 3-column grid and row 9 of a 4-row grid are both ignored.
    grid.SetCell(3, 1, "outside");
    grid.SetCell(0, 9, "outside");

    EXPECT_EQ(grid.Cells(0, 0), "Bico");
    EXPECT_EQ(grid.Cells(2, 3), "12,50");
    EXPECT_EQ(grid.Cells(3, 1), "");

    grid.SetRowCount(10);
    EXPECT_EQ(grid.Cells(2, 3), "12,50");
    EXPECT_EQ(grid.Cells(2, 9), "");
    grid.SetRowCount(3);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cells(0, 0), "Bico");
    // With one title row, asking for no rows leaves the title row and one scrolling row.
    grid.SetRowCount(0);
    EXPECT_EQ(grid.RowCount(), 2) << "one scrolling row stays below the titles";
}

// Rows given whole, over rows that held text and past the grid's end; the
// view hears of the rows it had as one change and of the new ones as one
// insertion.
TEST(TStringGrid, RowsGivenWholeReplaceTheirCellsAndGrowTheGridInOneChange)
{
    TStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(4);
    for (int row = 1; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            grid.SetCell(column, row, "antes");
    int mudancas = 0, insercoes = 0;
    // Counts the model's signals, to check that SetRows sends one change and one insertion.
    QObject::connect(grid.model(), &QAbstractItemModel::dataChanged, [&] { ++mudancas; });
    QObject::connect(grid.model(), &QAbstractItemModel::rowsInserted, [&] { ++insercoes; });

    // Longer than 65535 characters, so its length needs the high half of the prefix.
    const QString longa(70000, QChar('y'));
    // Rows 2 to 6 are given. Rows 2 and 3 existed and rows 4 to 6 are new, so the grid grows from
    // 4 to 7 rows.
    grid.SetRows(2, {{"a", "b", "c", "past the columns"}, {"d"}, {"", "", ""}, {longa, "", "f"}, {}});
    struct Caso {
        int row;
        const char* cells[3];
    } casos[] = {
        {1, {"antes", "antes", "antes"}},   // before the first row given
        {2, {"a", "b", "c"}},               // texts past the columns left out
        {3, {"d", "", ""}},                 // cells past those given emptied
        {4, {"", "", ""}},                  // a new row of empty texts
        {6, {"", "", ""}},                  // a new row given no texts
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.row);
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(grid.Cells(column, caso.row), caso.cells[column]);
    }
    EXPECT_EQ(grid.Cells(0, 5), longa);
    EXPECT_EQ(grid.Cells(2, 5), "f");
    EXPECT_EQ(grid.RowCount(), 7);
    EXPECT_EQ(mudancas, 1);
    EXPECT_EQ(insercoes, 1);

    // Past the end with a gap: rows 7 and 8 come in empty, in the same insertion as row 9.
    grid.SetRows(9, {{"g"}});
    EXPECT_EQ(grid.RowCount(), 10);
    EXPECT_EQ(grid.Cells(0, 8), "") << "the rows up to the first given are added empty";
    EXPECT_EQ(grid.Cells(0, 9), "g");
}

TEST(TStringGrid, EachCellKeepsItsTextWhileItsNeighboursChange)
{
    TStringGrid grid;
    grid.SetColCount(4);
    grid.SetRowCount(3);
    const QString longa(70000, QChar('x'));
    // Each write repacks row 1, so these check that cells before, after and between the changed
    // one keep their texts.
    grid.SetCell(3, 1, QString::fromUtf8("7 - Funcionário Nível 1"));
    grid.SetCell(1, 1, longa);
    grid.SetCell(0, 1, "000001");
    EXPECT_EQ(grid.Cells(2, 1), "") << "an empty cell between texts";
    grid.SetCell(1, 1, "0000000011112222");
    grid.SetCell(2, 2, longa);
    EXPECT_EQ(grid.Cells(0, 1), "000001");
    EXPECT_EQ(grid.Cells(1, 1), "0000000011112222");
    EXPECT_EQ(grid.Cells(3, 1), QString::fromUtf8("7 - Funcionário Nível 1"));
    EXPECT_EQ(grid.Cells(2, 2), longa);
    EXPECT_EQ(grid.Cells(3, 2), "");

    // Shrinking to 2 columns cuts the rows to 2 cells, and widening again does not bring the cut
    // texts back.
    grid.SetColCount(2);
    grid.SetColCount(4);
    EXPECT_EQ(grid.Cells(1, 1), "0000000011112222") << "the columns that stay keep their texts";
    EXPECT_EQ(grid.Cells(3, 1), "") << "a column removed comes back empty";
    // Emptying every cell stores the row as nothing. Writing column 2 afterwards fills columns 0
    // and 1 with empty cells.
    for (int column = 0; column < 4; ++column)
        grid.SetCell(column, 1, QString());
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(grid.Cells(column, 1), "") << column;
    grid.SetCell(2, 1, "again");
    EXPECT_EQ(grid.Cells(2, 1), "again");
    EXPECT_EQ(grid.Cells(1, 1), "");
}

TEST(TStringGrid, FixedRowsAreNotSelectableAndTopRowStartsBelowThem)
{
    TStringGrid grid;
    grid.SetRowCount(50);
    grid.SetFixedRows(1);
    grid.SetCell(1, 0, "title");
    EXPECT_FALSE(grid.IsSelectable(0, 1));
    EXPECT_TRUE(grid.IsSelectable(1, 1));
    EXPECT_EQ(grid.TopRow(), 1);
    // Clamped to the first row below the titles.
    grid.SetTopRow(-4);
    EXPECT_EQ(grid.TopRow(), 1);
}

}  // namespace

namespace {

TEST(TStringGrid, ARowSelectedAcrossTheGridStaysSoWhenColumnsAreAdded)
{
    TStringGrid grid;
    grid.SetRowCount(4);
    // The grid starts with 5 columns, so row 1 is selected whole and row 3 only in columns 0 and
    // 1.
    grid.setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, grid.ColCount() - 1), true);
    grid.setRangeSelected(QTableWidgetSelectionRange(3, 0, 3, 1), true);  // part of a row
    // Row 1 is extended to all 10 columns, while row 3 keeps just its first two.
    grid.SetColCount(10);
    for (int column = 0; column < 10; ++column) {
        EXPECT_TRUE(grid.IsSelected(1, column)) << column;
        EXPECT_EQ(grid.IsSelected(3, column), column < 2) << column;
    }
}

}  // namespace

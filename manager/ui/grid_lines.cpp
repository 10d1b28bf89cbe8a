#include "grid_lines.h"

#include <QHeaderView>

#include <algorithm>

namespace dvq::ui {

namespace {

constexpr const char* kTag = "Tag";

int LinhasVisiveis(const platform::vcl::TStringGrid& grid)
{
    const int altura = grid.rowCount() > 0 ? grid.rowHeight(0) : kAlturaLinha;
    return grid.height() / (altura > 0 ? altura : kAlturaLinha);
}

}  // namespace

int GridTag(const platform::vcl::TStringGrid& grid) { return grid.property(kTag).toInt(); }

void SetGridTag(platform::vcl::TStringGrid& grid, int tag) { grid.setProperty(kTag, tag); }

void LimpaGrade(platform::vcl::TStringGrid& grid)
{
    grid.verticalHeader()->setDefaultSectionSize(kAlturaLinha);
    grid.SetRowCount(std::max(grid.height() / kAlturaLinha, grid.FixedRows() + 1));
    if (grid.ColCount() > 0)
        grid.setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, grid.ColCount() - 1), true);
    grid.SetTopRow(1);
    SetGridTag(grid, 1);
    for (int row = 0; row < grid.RowCount(); ++row)
        for (int column = 0; column < grid.ColCount(); ++column)
            grid.SetCell(column, row, QString());
    grid.repaint();
}

void AdicionaLinha(const QString& linha, platform::vcl::TStringGrid& grid)
{
    const int visiveis = LinhasVisiveis(grid);
    if (grid.RowCount() < visiveis)
        grid.SetRowCount(std::max(visiveis - 1, grid.FixedRows() + 1));
    int linhaGrade = GridTag(grid);
    if (linhaGrade < grid.FixedRows())
        linhaGrade = grid.FixedRows();
    if (linhaGrade >= grid.RowCount())
        grid.SetRowCount(linhaGrade + 1);

    QStringList campos = linha.split(';');
    campos.removeLast();
    for (int coluna = 0; coluna < campos.size() && coluna < grid.ColCount(); ++coluna)
        if (!campos[coluna].isEmpty())
            grid.SetCell(coluna, linhaGrade, campos[coluna]);

    grid.selectRow(linhaGrade);
    if (linhaGrade >= visiveis - 1)
        grid.SetTopRow(std::max(grid.FixedRows(), grid.RowCount() - visiveis + 2));
    SetGridTag(grid, linhaGrade + 1);
}

}  // namespace dvq::ui

#include "grid_lines.h"

#include <QEvent>
#include <QHeaderView>

#include <algorithm>

#include <malloc.h>

namespace dvq::ui {

namespace {

constexpr const char* kTag = "Tag";
constexpr const char* kLinhasPelaAltura = "LinhasPelaAltura";

// A grid is cleared when its window is made, before any layout has given it
// its height: its rows follow the height it gets, a row per 20 pixels, and
// never drop below that as it grows.
class LinhasPelaAltura final : public QObject {
public:
    explicit LinhasPelaAltura(platform::vcl::TStringGrid& grid) : QObject(&grid), grid_(grid)
    {
        grid.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &grid_ && event->type() == QEvent::Resize) {
            const int linhas = grid_.height() / kAlturaLinha;
            if (grid_.RowCount() < linhas)
                grid_.SetRowCount(linhas);
        }
        return false;
    }

private:
    platform::vcl::TStringGrid& grid_;
};

int LinhasVisiveis(const platform::vcl::TStringGrid& grid)
{
    // The titles are the grid's header: a data row gives the height.
    const int altura = grid.rowCount() > 1 ? grid.rowHeight(1) : kAlturaLinha;
    return grid.height() / (altura > 0 ? altura : kAlturaLinha);
}

}  // namespace

int GridTag(const platform::vcl::TStringGrid& grid) { return grid.property(kTag).toInt(); }

void SetGridTag(platform::vcl::TStringGrid& grid, int tag) { grid.setProperty(kTag, tag); }

void LimpaGrade(platform::vcl::TStringGrid& grid)
{
    if (!grid.property(kLinhasPelaAltura).toBool()) {
        grid.setProperty(kLinhasPelaAltura, true);
        new LinhasPelaAltura(grid);
    }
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
    DevolveMemoriaLivre();
}

void DevolveMemoriaLivre() { ::malloc_trim(0); }

namespace {

// A short grid first gets the rows that fit; the row for the next line.
int ProximaLinha(platform::vcl::TStringGrid& grid, int visiveis)
{
    if (grid.RowCount() < visiveis)
        grid.SetRowCount(std::max(visiveis - 1, grid.FixedRows() + 1));
    return std::max(GridTag(grid), grid.FixedRows());
}

// The row just added is selected and kept in view; the tag moves past it.
void MostraLinha(platform::vcl::TStringGrid& grid, int linhaGrade, int visiveis)
{
    grid.selectRow(linhaGrade);
    if (linhaGrade >= visiveis - 1)
        grid.SetTopRow(std::max(grid.FixedRows(), grid.RowCount() - visiveis + 2));
    SetGridTag(grid, linhaGrade + 1);
}

}  // namespace

void AdicionaLinha(const QString& linha, platform::vcl::TStringGrid& grid)
{
    const int visiveis = LinhasVisiveis(grid);
    const int linhaGrade = ProximaLinha(grid, visiveis);
    if (linhaGrade >= grid.RowCount())
        grid.SetRowCount(linhaGrade + 1);

    QStringList campos = linha.split(';');
    campos.removeLast();
    for (int coluna = 0; coluna < campos.size() && coluna < grid.ColCount(); ++coluna)
        if (!campos[coluna].isEmpty())
            grid.SetCell(coluna, linhaGrade, campos[coluna]);
    MostraLinha(grid, linhaGrade, visiveis);
}

void AdicionaLinhas(const std::vector<QStringList>& linhas, platform::vcl::TStringGrid& grid)
{
    if (linhas.empty())
        return;
    const int visiveis = LinhasVisiveis(grid);
    const int primeira = ProximaLinha(grid, visiveis);
    grid.SetRows(primeira, linhas);
    MostraLinha(grid, primeira + int(linhas.size()) - 1, visiveis);
}

}  // namespace dvq::ui

#pragma once
// The grid line operation shared by the live, history, event and card grids:
// a ";"-separated line becomes the grid's next row. The row to fill is the
// grid's tag (1 after clearing).
#include "platform/vcl/string_grid.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace dvq::ui {

inline constexpr int kAlturaLinha = 20;

int GridTag(const platform::vcl::TStringGrid& grid);
void SetGridTag(platform::vcl::TStringGrid& grid, int tag);

// Selects row 1, gives the rows the default height, as many rows as fit,
// shows row 1 first, tag := 1 and empties every cell. The memory of the rows
// that went is given back to the system.
void LimpaGrade(platform::vcl::TStringGrid& grid);

// Gives the heap's free pages back to the system: a cleared grid or list of
// tens of thousands of rows leaves its memory free but still held by the
// process otherwise.
void DevolveMemoriaLivre();

// Field i of line goes to column i of the tag's row; the text after the last
// ";" is dropped and an empty field leaves its cell as it was. The grid grows
// by one row when the tag has run past its rows, and scrolls so that the new
// row stays in view.
void AdicionaLinha(const QString& linha, platform::vcl::TStringGrid& grid);

// The rows as the grid's next rows, each row's cells given whole: the grid
// ends placed, grown, selected and scrolled as after AdicionaLinha of each
// row in turn, and its view hears of them at once.
void AdicionaLinhas(const std::vector<QStringList>& linhas, platform::vcl::TStringGrid& grid);

}  // namespace dvq::ui

#pragma once
// Where the cells of a data view's row go, in character cells of the display
// font (cell width w, line height h), and what a point of the view hits.
// Plain arithmetic, so the numbers can be checked without a window.
//
//   cells 0-7          the address of the row's first byte
//   9 + 3i .. 11 + 3i  byte i as " %2.2X"        hexadecimal, both
//   10 + i             byte i as one glyph       ASCII
//   3B + 11 + i        byte i as one glyph       both (B bytes per row)
#include "analyzer/common/data_attr.h"
#include "analyzer/common/data_format.h"

#include <cstdint>

namespace analyzer {

struct CellMetrics {
    int width = 8;    // w, pixels
    int height = 16;  // h, pixels
};

// Floor division, for points left of or above the view's origin.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b);

// The bytes that fit one row of an automatic view. The scroll bar's width is
// taken off when the rows are taller than the client area; never below 0.
int AutomaticBytesPerRow(int format, int clientWidth, int clientHeight, int scrollBarWidth, std::int64_t rowCount,
                         CellMetrics cells);
// The width of a row in cells.
std::int64_t RowWidthCells(int format, int bytesPerRow);
// The cell of byte column's leading space in the hexadecimal half.
std::int64_t HexCell(std::int64_t column);
// The cell of byte column's glyph in the ASCII half.
std::int64_t AsciiCell(int format, int bytesPerRow, std::int64_t column);
// The caret's cell: before the byte's glyph in the ASCII half, on the
// leading space of its hexadecimal cell otherwise.
std::int64_t CaretCell(int format, int bytesPerRow, std::int64_t column, bool asciiHalf);

struct Hit {
    std::int64_t row = 0;
    std::int64_t column = 0;  // may lie outside the row; the caret normalises it
    bool asciiHalf = false;   // the half the caret goes to (both format)
};
// The gap nearest to a point given in content pixels (client point plus the
// scroll position).
Hit HitTest(int format, int bytesPerRow, CellMetrics cells, std::int64_t x, std::int64_t y);

// The address of a byte as drawn: "0x%6.6LX" or "%8.8Lu", cut to 8
// characters.
void FormatAddress(char (&text)[8], std::int64_t index, bool hexadecimal);

// Which colour setting a byte's text takes.
enum class TextColour { Sent, Received, Info };
TextColour CellTextColour(DataAttr attribute);

}  // namespace analyzer

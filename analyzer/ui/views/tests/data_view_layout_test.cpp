#include "analyzer/ui/views/data_view_layout.h"

#include <gtest/gtest.h>

#include <string>

using namespace analyzer;

namespace {
constexpr CellMetrics kCells{8, 16};
}

TEST(DataViewLayout, BytesPerRowOfAnAutomaticView)
{
    const struct {
        int format; int width; int height; std::int64_t rows; int bytes;
    } cases[] = {
        // 1000 pixels of cells 8 wide: 125 cells.
        {FORMAT_HEX, 1000, 400, 1, 38},
        {FORMAT_HEX_ASCII, 1000, 400, 1, 28},
        {FORMAT_ASCII, 1000, 400, 1, 115},
        // Rows taller than the window: the 16-pixel scroll bar is taken off
        // (123 cells).
        {FORMAT_HEX, 1000, 400, 26, 38},
        {FORMAT_HEX_ASCII, 1000, 400, 26, 28},
        {FORMAT_ASCII, 1000, 400, 26, 113},
        // Exactly as tall as the window: no scroll bar.
        {FORMAT_ASCII, 1000, 400, 25, 115},
        // Too narrow for one byte.
        {FORMAT_HEX, 80, 400, 1, 0},
        {FORMAT_HEX_ASCII, 8 * 14, 400, 1, 0},
        {FORMAT_HEX_ASCII, 8 * 15, 400, 1, 1},
        {FORMAT_ASCII, 0, 0, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutomaticBytesPerRow(c.format, c.width, c.height, 16, c.rows, kCells), c.bytes)
            << c.format << ' ' << c.width << ' ' << c.rows;
}

TEST(DataViewLayout, CellPositionsAndRowWidths)
{
    // Byte 0 of a 16-byte row in both halves: its digits at 80, its glyph
    // at (48 + 11) * 8.
    EXPECT_EQ((HexCell(0) + 1) * kCells.width, 80);
    EXPECT_EQ(AsciiCell(FORMAT_HEX_ASCII, 16, 0) * kCells.width, 472);
    EXPECT_EQ(AsciiCell(FORMAT_ASCII, 16, 0), 10);
    EXPECT_EQ(AsciiCell(FORMAT_ASCII, 16, 5), 15);
    EXPECT_EQ(HexCell(15), 54);

    const struct {
        int format; int bytes; std::int64_t cells;
    } widths[] = {
        {FORMAT_ASCII, 16, 26}, {FORMAT_HEX, 16, 57}, {FORMAT_HEX_ASCII, 16, 75},
        {FORMAT_ASCII, 0, 10},  {FORMAT_HEX, 0, 9},   {FORMAT_HEX_ASCII, 0, 11},
    };
    for (const auto& w : widths)
        EXPECT_EQ(RowWidthCells(w.format, w.bytes), w.cells) << w.format << ' ' << w.bytes;

    // The caret stands on the leading space of a hexadecimal cell and
    // before an ASCII glyph.
    EXPECT_EQ(CaretCell(FORMAT_HEX, 16, 2, false), 15);
    EXPECT_EQ(CaretCell(FORMAT_HEX_ASCII, 16, 2, false), 15);
    EXPECT_EQ(CaretCell(FORMAT_HEX_ASCII, 16, 2, true), 61);
    EXPECT_EQ(CaretCell(FORMAT_ASCII, 16, 2, true), 12);
    EXPECT_EQ(CaretCell(FORMAT_ASCII, 16, 2, false), 12);
}

TEST(DataViewLayout, HitTestFindsTheNearestGap)
{
    const struct {
        int format; std::int64_t x; std::int64_t y; std::int64_t row; std::int64_t column; bool ascii;
    } cases[] = {
        // Hexadecimal: left of the bytes is column 0; a byte's cell
        // splits between its own gap and the next one.
        {FORMAT_HEX, 0, 0, 0, 0, false},
        {FORMAT_HEX, 80, 0, 0, 0, false},
        {FORMAT_HEX, 83, 0, 0, 0, false},
        {FORMAT_HEX, 84, 0, 0, 1, false},
        {FORMAT_HEX, 8 * 12 + 4, 33, 2, 1, false},
        // ASCII.
        {FORMAT_ASCII, 80, 0, 0, 0, true},
        {FORMAT_ASCII, 83, 0, 0, 0, true},
        {FORMAT_ASCII, 84, 0, 0, 1, true},
        {FORMAT_ASCII, 8 * 15 + 1, 16, 1, 5, true},
        // Both, B = 16: the hexadecimal rule between 9w and (3B + 11)w ...
        {FORMAT_HEX_ASCII, 80, 0, 0, 0, false},
        {FORMAT_HEX_ASCII, 8 * 58, 0, 0, 16, false},
        // ... the ASCII rule at and right of it, and left of 9w: the
        // address of row 5 gives a negative column on row 5.
        {FORMAT_HEX_ASCII, 8 * 59, 0, 0, 0, true},
        {FORMAT_HEX_ASCII, 8 * 62 + 5, 0, 0, 4, true},
        {FORMAT_HEX_ASCII, 8, 5 * 16 + 3, 5, -58, true},
        // Points above and left of the view.
        {FORMAT_HEX, -5, -1, -1, 0, false},
    };
    for (const auto& c : cases) {
        const Hit hit = HitTest(c.format, 16, kCells, c.x, c.y);
        EXPECT_EQ(hit.row, c.row) << c.format << ' ' << c.x << ',' << c.y;
        EXPECT_EQ(hit.column, c.column) << c.format << ' ' << c.x << ',' << c.y;
        EXPECT_EQ(hit.asciiHalf, c.ascii) << c.format << ' ' << c.x << ',' << c.y;
    }
}

TEST(DataViewLayout, AddressesAreCutToEightCharacters)
{
    const struct {
        std::int64_t index; bool hex; const char* text;
    } cases[] = {
        {0, true, "0x000000"},        {0x1A2B, true, "0x001A2B"},  {0xFFFFFF, true, "0xFFFFFF"},
        {0x1000000, true, "0x100000"}, {0x7FFFFFFF, true, "0x7FFFFF"},
        {0, false, "00000000"},       {1234, false, "00001234"},   {99999999, false, "99999999"},
        {100000000, false, "10000000"}, {2147483647, false, "21474836"},
    };
    for (const auto& c : cases) {
        char text[8];
        FormatAddress(text, c.index, c.hex);
        EXPECT_EQ(std::string(text, 8), c.text) << c.index;
    }
}

TEST(DataViewLayout, TextColourByAttribute)
{
    const struct {
        DataAttr attribute; TextColour colour;
    } cases[] = {
        {0x00, TextColour::Received}, {0x01, TextColour::Sent},     {0x08, TextColour::Received},
        {0x09, TextColour::Sent},     {0x02, TextColour::Info},     {0x03, TextColour::Info},
        // Information text with the direction colour.
        {0x06, TextColour::Received}, {0x07, TextColour::Sent},
        // Events are information whatever else is set.
        {0x12, TextColour::Info},     {0x13, TextColour::Info},     {0x16, TextColour::Info},
        {0x17, TextColour::Info},     {0x1F, TextColour::Info},
        // The event bit alone is no event.
        {0x10, TextColour::Received}, {0x11, TextColour::Sent},
        {0x0E, TextColour::Received}, {0x0F, TextColour::Sent},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellTextColour(c.attribute), c.colour) << int(c.attribute);
}

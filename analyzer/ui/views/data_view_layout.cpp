/*
 * Geometry of the data view, measured in character cells. A row begins with the address cells; hex
 * bytes take three cells each and ASCII bytes one, and in the combined format the ASCII part
 * starts at cell 3 * bytesPerRow + 11. These functions turn a client width into bytes per row, a
 * byte column into a cell, and a pixel point back into a row, a column and a half. They use floor
 * division, so negative coordinates round down instead of toward zero.
 */
#include "analyzer/ui/views/data_view_layout.h"


namespace analyzer {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    // Example: -7 / 2 gives q = -3 with a remainder and signs that differ, so the result is -4. b
    // must not be 0.
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

int AutomaticBytesPerRow(int format, int clientWidth, int clientHeight, int scrollBarWidth, std::int64_t rowCount,
                         CellMetrics cells)
{
    if (cells.width <= 0)
        return 0;
    int width = clientWidth;
    // The scroll bar's width is taken off only when the rows are taller than the client area.
    if (rowCount * cells.height > clientHeight)
        width -= scrollBarWidth;
    const int columns = width / cells.width;
    int bytes = 0;
    switch (format) {
    case FORMAT_ASCII:
        bytes = columns - 10;
        break;
    case FORMAT_HEX:
        // Example: 57 columns give (57 - 9) / 3 = 16 hex bytes.
        bytes = (columns - 9) / 3;
        break;
    default:
        // The combined format takes four cells per byte plus 11. Example: 75 columns give (75 -
        // 11) / 4 = 16 bytes.
        bytes = (columns - 11) / 4;
        break;
    }
    // A window too narrow for even the address cells gives 0, never a negative count.
    return bytes < 0 ? 0 : bytes;
}

std::int64_t RowWidthCells(int format, int bytesPerRow)
{
    const std::int64_t b = bytesPerRow;
    switch (format) {
    case FORMAT_ASCII:
        return b + 10;
    case FORMAT_HEX:
        // Equals 9 + 3 * b, the same count that HexCell uses.
        return (b + 3) * 3;
    default:
        return 4 * b + 11;
    }
}

std::int64_t HexCell(std::int64_t column)
{
    return 9 + 3 * column;
}

std::int64_t AsciiCell(int format, int bytesPerRow, std::int64_t column)
{
    if (format == FORMAT_ASCII)
        return 10 + column;
    return 3 * static_cast<std::int64_t>(bytesPerRow) + 11 + column;
}

std::int64_t CaretCell(int format, int bytesPerRow, std::int64_t column, bool asciiHalf)
{
    if (format == FORMAT_ASCII)
        return column + 10;
    if (format == FORMAT_HEX_ASCII && asciiHalf)
        return AsciiCell(format, bytesPerRow, column);
    return HexCell(column);
}

Hit HitTest(int format, int bytesPerRow, CellMetrics cells, std::int64_t x, std::int64_t y)
{
    const std::int64_t w = cells.width > 0 ? cells.width : 1;
    Hit hit;
    hit.row = FloorDiv(y, cells.height > 0 ? cells.height : 1);
    // ⌊(x + w/2) / w⌋ and ⌊(x + 1.5w) / w⌋ in whole numbers.
    const std::int64_t nearestCell = FloorDiv(2 * x + w, 2 * w);
    const auto hexColumn = [&] { return (FloorDiv(2 * x + 3 * w, 2 * w) - 9) / 3; };
    switch (format) {
    case FORMAT_ASCII:
        hit.asciiHalf = true;
        // Points on or left of the address cells clamp to column 0.
        hit.column = x > 10 * w ? nearestCell - 10 : 0;
        break;
    case FORMAT_HEX:
        hit.column = x > 10 * w ? hexColumn() : 0;
        break;
    default:
        // In the combined format, only points between the address and the ASCII start fall in the
        // hex half; everything else is taken as ASCII.
        if (x > 9 * w && x < (3 * static_cast<std::int64_t>(bytesPerRow) + 11) * w) {
            hit.column = hexColumn();
        } else {
            hit.column = nearestCell - 3 * static_cast<std::int64_t>(bytesPerRow) - 11;
            hit.asciiHalf = true;
        }
        break;
    }
    return hit;
}

void FormatAddress(char (&text)[8], std::int64_t index, bool hexadecimal)
{
    // Drawn for every row on screen: digits by hand, not through printf.
    const unsigned long long value = static_cast<unsigned long long>(index);
    const unsigned base = hexadecimal ? 16 : 10;
    const int minimum = hexadecimal ? 6 : 8;
    char digits[24];
    int count = 0;
    // Runs until the value is used up and at least the minimum number of digits exist. Example:
    // index 26 in hex gives the digits A, 1, 0, 0, 0, 0, written out as "0x00001A".
    for (unsigned long long v = value; v != 0 || count < minimum; v /= base)
        digits[count++] = "0123456789ABCDEF"[v % base];
    // The most significant digits come first; what does not fit is cut.
    int at = 0;
    if (hexadecimal) {
        text[at++] = '0';
        text[at++] = 'x';
    }
    // Fills all eight characters and writes no terminating zero.
    while (at < 8)
        text[at++] = digits[--count];
}

TextColour CellTextColour(DataAttr attribute)
{
    // Event bytes are always drawn as info. Other info bytes are drawn as info unless they ask for
    // their direction's colour.
    if (IsEventByte(attribute))
        return TextColour::Info;
    if ((attribute & ATTR_INFO) && !(attribute & ATTR_DIR_COLOUR))
        return TextColour::Info;
    return (attribute & ATTR_SENT) ? TextColour::Sent : TextColour::Received;
}

}  // namespace analyzer

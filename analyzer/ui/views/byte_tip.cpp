/*
 * Turns a point in a data view into a byte cell, and builds the tooltip text for one byte of a
 * capture. Hit testing counts whole character cells: ten for the address, then three per byte in
 * hex and one per byte in ASCII. The tooltip always holds the byte's own details, and adds
 * absolute, relative and delta times only for bytes whose time is not 0.
 */
#include "analyzer/ui/views/byte_tip.h"

#include "analyzer/common/text_functions.h"
#include "analyzer/common/timestamp.h"
#include "analyzer/document/comm_data.h"

namespace analyzer {

namespace {

// Times of 0 are bytes that came without one (typed or pasted bytes).
bool TimeOf(const CCommData& store, std::int32_t index, Timestamp& time)
{
    return store.GetTime(index, time) && time != 0;
}

}  // namespace

std::optional<ByteCell> HitTestByte(int format, int bytesPerRow, CellMetrics cells, std::int64_t x, std::int64_t y)
{
    const std::int64_t w = cells.width > 0 ? cells.width : 1;
    const std::int64_t h = cells.height > 0 ? cells.height : 1;
    // Points on or left of the ten address cells, and points above the top, hit no byte.
    if (x <= 10 * w || y < 0)
        return std::nullopt;
    ByteCell cell;
    cell.row = y / h;
    // Example: with 16 bytes per row the ASCII part starts at cell 59.
    const std::int64_t asciiStart = 3 * static_cast<std::int64_t>(bytesPerRow) + 11;
    // The hex branch rounds to the nearest cell first. Example: with w = 8 and x = 104, (108 / 8)
    // = 13, 13 - 10 = 3, and 3 / 3 = byte column 1.
    if (format == FORMAT_ASCII)
        cell.column = x / w - 10;
    else if (format == FORMAT_HEX || x < asciiStart * w)
        cell.column = ((x + w / 2) / w - 10) / 3;
    else
        cell.column = x / w - asciiStart;
    return cell;
}

std::string ByteTipText(const CCommData& store, std::int32_t index, int dataAddressFormat)
{
    std::uint8_t byte = 0;
    DataAttr attribute = 0;
    if (!store.GetByte(index, byte, attribute))
        return {};
    std::string text = FormatByteInfo(static_cast<std::uint64_t>(index), byte, attribute, dataAddressFormat);
    Timestamp time = 0;
    if (!TimeOf(store, index, time))
        return text;
    text += "\nAbs time:   " + FormatTimestamp(time);
    Timestamp relative = 0;
    store.GetRelativeTime(index, relative);
    text += "\nRel time:   " + FormatTimestamp(relative);
    Timestamp before = 0;
    // A delta is shown only when the previous byte also has a time; it is the difference of the
    // two relative times.
    if (index > 0 && TimeOf(store, index - 1, before)) {
        Timestamp relativeBefore = 0;
        store.GetRelativeTime(index - 1, relativeBefore);
        text += "\nDelta time: " + FormatTimestamp(relative - relativeBefore);
    }
    return text;
}

}  // namespace analyzer

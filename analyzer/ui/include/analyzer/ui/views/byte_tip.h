#pragma once
// The tool tip of a data view's byte: its value or event name and, when the
// store keeps times, its absolute time, its time from the store's time zero
// and the time since the byte before it. The text is built only when the
// pointer comes to another byte.
#include "analyzer/ui/views/data_view_layout.h"

#include <cstdint>
#include <optional>
#include <string>

namespace analyzer {

class CCommData;

// The byte whose cells hold a content point, as (row, column), or none left
// of the hexadecimal or ASCII cells. The column may lie past the row's end;
// the store says whether a byte is there.
struct ByteCell {
    std::int64_t row = 0;
    std::int64_t column = 0;
};
std::optional<ByteCell> HitTestByte(int format, int bytesPerRow, CellMetrics cells, std::int64_t x, std::int64_t y);

// The tip's lines for the byte at index, joined by line feeds.
// dataAddressFormat is the option "Data address format".
std::string ByteTipText(const CCommData& store, std::int32_t index, int dataAddressFormat);

}  // namespace analyzer

#pragma once
// The attribute byte that every captured byte carries: in the store, the
// capture file, the clipboard and the decoder plug-ins' arrays.
#include <cstdint>

namespace analyzer {

using DataAttr = std::uint8_t;

inline constexpr DataAttr ATTR_SENT = 0x01;        // sent by the observed side; clear = received
inline constexpr DataAttr ATTR_INFO = 0x02;        // information text
inline constexpr DataAttr ATTR_DIR_COLOUR = 0x04;  // with ATTR_INFO: draw in the direction colour
inline constexpr DataAttr ATTR_NEW_ROW = 0x08;     // starts a row under "When data direction change"
inline constexpr DataAttr ATTR_EVENT = 0x10;       // with ATTR_INFO: the byte is an EventCode

// An event byte has both bits set (0x12).
inline constexpr DataAttr ATTR_EVENT_BYTE = ATTR_INFO | ATTR_EVENT;

// The bytes after the first of a block keep the direction and kind bits
// only: the colour and new-row marks belong to the block's first byte.
inline constexpr DataAttr kFollowingByteMask = static_cast<DataAttr>(~(ATTR_DIR_COLOUR | ATTR_NEW_ROW));

inline constexpr bool IsEventByte(DataAttr attr)
{
    return (attr & ATTR_EVENT_BYTE) == ATTR_EVENT_BYTE;
}

}  // namespace analyzer

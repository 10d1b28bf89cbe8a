#pragma once
// The private hex-data block of the clipboard and of drags, little-endian:
//
//   offset 0      4 bytes   count n (uint32)
//   offset 4      n bytes   the data bytes
//   offset 4 + n  n bytes   their DataAttr bytes, in the same order
//
// The data views write all three parts; other writers (the checksum copy,
// the send tree's drags, other programs) may stop after the data bytes.
// And the text that travels with it.
#include "analyzer/common/data_attr.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace analyzer {

// Count, data and attributes; attributes may be null, then none are written
// and the block ends after the data.
std::string BuildHexDataBlock(const std::uint8_t* data, const DataAttr* attributes, std::int32_t count);

// What a block read from outside holds. The pointers point into the block.
struct HexDataView {
    const std::uint8_t* data = nullptr;
    // Null when the block does not carry all n attribute bytes.
    const DataAttr* attributes = nullptr;
    std::int32_t count = 0;
};

// Checks a block against its own size before anything of it is read: a
// block shorter than its count, a count that does not fit a signed 32-bit
// length, or a block shorter than the count itself is refused whole (false,
// out untouched). Attributes are offered only when all of them are there.
bool ReadHexDataBlock(const void* block, std::size_t size, HexDataView& out);

// The clipboard text of bytes: with hexadecimal true each byte as two
// upper-case digits and a space, else the bytes themselves with every zero
// byte made 0x01 (a zero would end the text); both end in one line feed.
std::string BytesToClipboardText(const std::uint8_t* data, std::int32_t count, bool hexadecimal);

}  // namespace analyzer

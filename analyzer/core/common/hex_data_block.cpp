/*
 * Packs bytes with their attribute bytes into the block laid out in the header, reads such a block
 * back as pointers into it, and renders bytes as clipboard text. A block built with null
 * attributes ends after the data, so for any nonzero count the reader reports its attributes as
 * null.
 */
#include "analyzer/common/hex_data_block.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace analyzer {
namespace {

// "00 " to "FF " for every byte, so that a large copy costs no call a byte.
constexpr std::array<std::array<char, 3>, 256> kHexTriples = [] {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<std::array<char, 3>, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[static_cast<std::size_t>(b)] = {digits[b >> 4], digits[b & 15], ' '};
    return table;
}();

}  // namespace

std::string BuildHexDataBlock(const std::uint8_t* data, const DataAttr* attributes, std::int32_t count)
{
    // A negative count is treated as zero, which gives a four-byte block holding the count 0.
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    std::string block(4 + n + (attributes ? n : 0), '\0');
    const auto u = static_cast<std::uint32_t>(n);
    // The count is stored little-endian: 300 (0x12C) becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        block[static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
    if (n > 0) {
        std::memcpy(block.data() + 4, data, n);
        if (attributes)
            std::memcpy(block.data() + 4 + n, attributes, n);
    }
    return block;
}

bool ReadHexDataBlock(const void* block, std::size_t size, HexDataView& out)
{
    if (!block || size < 4)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    const std::uint32_t count = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
                                | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    // A count with the top bit set is negative to whoever reads it signed.
    if (count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    const std::size_t room = size - 4;
    if (count > room)
        return false;
    out.data = bytes + 4;
    out.count = static_cast<std::int32_t>(count);
    // With a count of 3, a 10-byte block offers attributes and a 9-byte block does not.
    out.attributes = room - count >= count ? bytes + 4 + count : nullptr;
    return true;
}

std::string BytesToClipboardText(const std::uint8_t* data, std::int32_t count, bool hexadecimal)
{
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    std::string text;
    if (hexadecimal) {
        text.resize(3 * n + 1);
        char* out = text.data();
        // Each byte takes one three-character triple, so the output is 3n characters plus the one
        // spare slot from the resize.
        for (std::size_t i = 0; i < n; ++i, out += 3)
            std::memcpy(out, kHexTriples[data[i]].data(), 3);
    } else {
        text.assign(reinterpret_cast<const char*>(data), n);
        std::replace(text.begin(), text.end(), '\0', '\x01');
        text.push_back('\0');
    }
    // The spare slot here, or the pushed terminator in the other branch, becomes the final line
    // feed; zero bytes give just a line feed.
    text.back() = '\n';
    return text;
}

}  // namespace analyzer

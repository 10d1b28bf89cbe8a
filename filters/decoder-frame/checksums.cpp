#include "decoder_frame/checksums.h"

#include <array>

namespace decoders {
namespace {

constexpr std::array<uint16_t, 256> MakeCrcTable()
{
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t v = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 1) ? uint16_t((v >> 1) ^ 0xA001) : uint16_t(v >> 1);
        table[i] = v;
    }
    return table;
}

constexpr auto kCrcTable = MakeCrcTable();

}  // namespace

uint16_t ModbusCrc16(const uint8_t* data, size_t count)
{
    uint16_t v = 0xFFFF;
    for (size_t i = 0; i < count; ++i)
        v = uint16_t(kCrcTable[(v ^ data[i]) & 0xFF] ^ (v >> 8));
    return v;
}

uint16_t InternetChecksum(const uint8_t* data, size_t count)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < count; i += 2)
        sum += uint32_t(data[i] << 8 | data[i + 1]);
    if (count % 2)
        sum += uint32_t(data[count - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(sum);
}

}  // namespace decoders

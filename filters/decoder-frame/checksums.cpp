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

// kSliced[k][i]: what byte i followed by k zero bytes does to a zero CRC.
// The CRC is linear, so eight bytes go in with eight independent lookups
// instead of a chain of eight.
constexpr auto kSliced = [] {
    std::array<std::array<uint16_t, 256>, 8> sliced{};
    sliced[0] = kCrcTable;
    for (size_t k = 1; k < 8; ++k)
        for (size_t i = 0; i < 256; ++i)
            sliced[k][i] = uint16_t((sliced[k - 1][i] >> 8) ^ kCrcTable[sliced[k - 1][i] & 0xFF]);
    return sliced;
}();

}  // namespace

uint16_t ModbusCrc16(const uint8_t* data, size_t count)
{
    return ModbusCrc16Update(0xFFFF, data, count);
}

uint16_t ModbusCrc16Update(uint16_t crc, const uint8_t* data, size_t count)
{
    uint16_t v = crc;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const uint8_t* b = data + i;
        const unsigned x = v ^ unsigned(b[0] | b[1] << 8);
        v = uint16_t(kSliced[7][x & 0xFF] ^ kSliced[6][x >> 8] ^ kSliced[5][b[2]] ^ kSliced[4][b[3]] ^
                     kSliced[3][b[4]] ^ kSliced[2][b[5]] ^ kSliced[1][b[6]] ^ kSliced[0][b[7]]);
    }
    for (; i < count; ++i)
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

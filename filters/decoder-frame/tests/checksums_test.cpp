#include <gtest/gtest.h>

#include <vector>

#include "decoder_frame/checksums.h"
#include "decoder_testing.h"

namespace decoders {
namespace {

using testing::Hex;

TEST(ModbusCrc16, KnownFrames)
{
    struct Case {
        const char* bytes;
        uint16_t crc;
    } cases[] = {
        {"", 0xFFFF},
        {"01 03 00 00 00 0A", 0xCDC5},  // on the wire: C5 CD
        {"01 83 02", 0xF1C0},
        {"31 32 33 34 35 36 37 38 39", 0x4B37},  // the CRC's usual check value
    };
    for (const auto& c : cases) {
        const auto b = Hex(c.bytes);
        EXPECT_EQ(ModbusCrc16(b.data(), b.size()), c.crc) << c.bytes;
    }
}

// Bit by bit, as the CRC is defined: the table-driven one must agree for
// every length, whatever part of it goes eight bytes at a time.
uint16_t CrcBitByBit(const uint8_t* data, size_t count)
{
    uint16_t v = 0xFFFF;
    for (size_t i = 0; i < count; ++i) {
        v ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 1) ? uint16_t((v >> 1) ^ 0xA001) : uint16_t(v >> 1);
    }
    return v;
}

TEST(ModbusCrc16, AgreesWithTheDefinitionForEveryLength)
{
    std::vector<uint8_t> data(300);
    uint32_t state = 1;
    for (auto& b : data) {
        state = state * 1103515245u + 12345u;
        b = uint8_t(state >> 16);
    }
    for (size_t count = 0; count <= data.size(); ++count)
        ASSERT_EQ(ModbusCrc16(data.data(), count), CrcBitByBit(data.data(), count)) << count;
}

TEST(InternetChecksum, ValidHeaderSumsToAllOnes)
{
    // An IPv4 header with its checksum (B1 E6) in place.
    const auto header = Hex("45 00 00 73 00 00 40 00 40 11 B8 61 C0 A8 00 01 C0 A8 00 C7");
    EXPECT_EQ(InternetChecksum(header.data(), header.size()), 0xFFFF);
    auto zeroed = header;
    zeroed[10] = zeroed[11] = 0;
    EXPECT_EQ(uint16_t(~InternetChecksum(zeroed.data(), zeroed.size())), 0xB861);
    const auto odd = Hex("01");
    EXPECT_EQ(InternetChecksum(odd.data(), odd.size()), 0x0100);
}

}  // namespace
}  // namespace decoders

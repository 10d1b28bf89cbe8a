#include <gtest/gtest.h>

#include <string>

#include "decoder_frame/text_builder.h"

namespace decoders {
namespace {

TEST(TextBuilder, NumbersOfEveryWidth)
{
    for (const unsigned value : {0u, 7u, 10u, 99u, 100u, 999u, 1000u, 9999u, 10000u, 65535u, 100000u, 1234567u,
                                 99999999u, 100000000u, 4294967295u}) {
        TextBuilder<32> text;
        text << "n=" << value << ";";
        EXPECT_EQ(text.view(), "n=" + std::to_string(value) + ";");
    }
}

TEST(TextBuilder, Addresses)
{
    struct Case {
        uint8_t bytes[4];
        const char* text;
    } cases[] = {{{0, 0, 0, 0}, "0.0.0.0"}, {{255, 255, 255, 255}, "255.255.255.255"}, {{10, 100, 1, 9}, "10.100.1.9"}};
    for (const auto& c : cases) {
        TextBuilder<64> text;
        text << "[";
        text.address(c.bytes) << "]";
        EXPECT_EQ(text.view(), std::string("[") + c.text + "]");
    }
}

// Near the end of its room an address or a number is written only as far
// as it fits, and never past the room.
TEST(TextBuilder, CutsOffWhatDoesNotFit)
{
    const uint8_t address[] = {192, 168, 100, 200};
    TextBuilder<20> text;
    text << "abcdefgh";
    text.address(address) << 12345u;
    EXPECT_EQ(text.view(), "abcdefgh192.168.100.");
    TextBuilder<4> small;
    small << 123u << 45u << "xyz";
    EXPECT_EQ(small.view(), "123x");
}

}  // namespace
}  // namespace decoders

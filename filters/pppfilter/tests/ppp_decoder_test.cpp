#include <gtest/gtest.h>

#include "decoder_testing.h"
#include "ppp_decoder.h"
#include "ppp_names.h"
#include "ppp_test_frames.h"

namespace decoders {
namespace {

using testing::Bytes;
using testing::CompressedTcpBody;
using testing::Concat;
using testing::Hex;
using testing::PppFrame;
using testing::TcpPacket;
using testing::UncompressedTcpBody;

struct Case {
    const char* name;
    std::vector<uint8_t> input;
    uint32_t level;
    std::string text;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PppFrames : public ::testing::TestWithParam<Case> {};

TEST_P(PppFrames, DecodeToTheirTexts)
{
    PppDecoder decoder;
    const auto r = testing::Decode(decoder, GetParam().input, GetParam().level);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text, GetParam().text);
}

const auto kLcp = Hex("7E FF 03 C0 21 01 01 00 04 AA BB 7E");
const std::string kLcpData = Bytes(Hex("01 01 00 04"));

TcpPacket First()
{
    TcpPacket p;
    p.data = "abcd";
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Ppp, PppFrames,
    ::testing::Values(
        Case{"Lcp", kLcp, 2,
             "* PPP Uncompressed frame, protocol:49185 (Link Control Protocol)" + kLcpData + "* PPP End"},
        Case{"LcpLevel1", kLcp, 1, "* PPP Uncomp," + kLcpData + "* PPP End"},
        Case{"LcpLevel3", kLcp, 3,
             "* PPP Uncompressed frame, length:4 protocol:49185 (Link Control Protocol)" + kLcpData + "* PPP End"},
        Case{"Level0OnlyStrips", kLcp, 0, kLcpData},
        Case{"CompressedFieldsAndName", Hex("7E 21 45 00 11 22 AA BB 7E"), 2,
             "* PPP Compressed frame, protocol:33 (IP ver 4)" + Bytes(Hex("45 00 11 22")) + "* PPP End"},
        Case{"CallbackName", Hex("7E C0 29 01 02 03 AA BB 7E"), 2,
             "* PPP Compressed frame, protocol:49193 (CallBack Control Protocol (CBCP))" + Bytes(Hex("01 02 03")) +
                 "* PPP End"},
        Case{"DoubleFlagIsNoStart", Concat({Hex("7E"), kLcp}), 0, Bytes(Hex("7E")) + kLcpData},
        // Most peers send one flag between frames: it closes one and opens the next.
        Case{"FramesShareOneFlag",
             Concat({kLcp, Hex("21 45 00 11 22 AA BB 7E"), Hex("FF 03 C0 21 7D 5E 7D 5D 01 AA BB 7E")}), 1,
             "* PPP Uncomp," + kLcpData + "* PPP End* PPP Comp," + Bytes(Hex("45 00 11 22")) +
                 "* PPP End* PPP Uncomp," + Bytes(Hex("7E 7D 01")) + "* PPP End"},
        Case{"SharedFlagOpeningNoFrameIsNotCopied", Concat({kLcp, Hex("01 02 7E")}), 0,
             kLcpData + Bytes(Hex("01 02 7E"))},
        Case{"ClosingFlagBeforeTheLastByte", Concat({kLcp, Hex("00")}), 0, kLcpData + Bytes(Hex("00"))},
        Case{"SixCollectedBytesAreNoFrame", Hex("7E FF 03 C0 21 AA BB 7E"), 0,
             Bytes(Hex("7E FF 03 C0 21 AA BB 7E"))},
        Case{"EscapedFlag", Hex("7E FF 03 C0 21 7D 5E 7D 5D 01 AA BB 7E"), 0, Bytes(Hex("7E 7D 01"))},
        Case{"UnclosedAtTheEnd", Hex("7E FF 03 C0 21 01 01 00"), 0, Bytes(Hex("7E FF 03 C0 21 01 01 00"))},
        Case{"EscapeAtTheEnd", Hex("7E FF 03 C0 21 01 01 00 7D"), 0, Bytes(Hex("7E FF 03 C0 21 01 01 00 7D"))},
        Case{"FlagAtTheEnd", Hex("00 7E"), 0, Bytes(Hex("00 7E"))},
        Case{"Multilink", Hex("7E 00 3D 80 00 01 02 00 21 45 AA BB 7E"), 3,
             "* PPP Compressed frame, length:7 protocol:61 (Multi-Link) (IP ver 4) seq num:258 BE" + Bytes(Hex("45")) +
                 "* PPP End"},
        // A fragment whose inner protocol has no name gets no fragment details.
        Case{"MultilinkUnnamedInnerProtocol", Hex("7E 00 3D 80 00 01 02 00 00 45 AA BB 7E"), 3,
             "* PPP Compressed frame, length:7 protocol:61 (Multi-Link)" + Bytes(Hex("45")) + "* PPP End"},
        Case{"MultilinkHeaderTruncated", Hex("7E 00 3D 40 00 01 02 AA BB 7E"), 2,
             "* PPP Compressed frame, protocol:61 (Multi-Link)" + Bytes(Hex("40 00 01 02")) + "* PPP End"},
        Case{"UncompressedTcpSavesAndRestoresTheProtocol", PppFrame(UncompressedTcpBody(First(), 3)), 0,
             Bytes(First().bytes())},
        // The compressed header stops after its change mask: the slot
        // number names no known connection, and no header is made up.
        Case{"CompressedWithUnknownSlot", PppFrame(CompressedTcpBody(Hex("40 10 BE EF"), "x")), 1,
             "* PPP Uncomp," + Bytes(Hex("10 BE EF")) + "x* PPP End"},
        Case{"CompressedHeaderTruncated",
             Concat({PppFrame(UncompressedTcpBody(First(), 3)), PppFrame(CompressedTcpBody(Hex("48 03 BE"), ""))}), 0,
             Bytes(First().bytes()) + Bytes(Hex("48 03 BE"))}),
    [](const auto& info) { return info.param.name; });

// After a compressed packet names a slot that is not in use, packets
// without a connection number are passed through until one names a known
// connection.
TEST(PppDecoder, TossedPacketsUntilAKnownConnectionIsNamed)
{
    PppDecoder decoder;
    TcpPacket next = First();
    next.id = 2;
    next.seq += 4;
    next.data = "ef";
    const auto input = Concat({
        PppFrame(UncompressedTcpBody(First(), 3)),
        PppFrame(CompressedTcpBody(Hex("40 10 BE EF"), "A")),  // slot 16: toss
        PppFrame(CompressedTcpBody(Hex("0F BE EF"), "B")),     // no C: still tossed
        PppFrame(CompressedTcpBody(Hex("4F 03 BE EF"), "ef")), // slot 3 again
    });
    const auto r = testing::Decode(decoder, input, 0);
    EXPECT_EQ(r.text, Bytes(First().bytes()) + Bytes(Hex("10 BE EF")) + "A" + Bytes(Hex("BE EF")) + "B" +
                          Bytes(next.bytes()));
}

// Mask 0x0F after an uncompressed packet: the sequence number grows by the
// last packet's data length; no delta bytes follow.
TEST(PppDecoder, OneWayDataSpecialCase)
{
    PppDecoder decoder;
    TcpPacket next = First();
    next.id = 2;
    next.seq += 4;
    next.tcpChecksum = 0x1234;
    next.data = "zz";
    const auto r = testing::Decode(decoder,
                                   Concat({PppFrame(UncompressedTcpBody(First(), 3)),
                                           PppFrame(CompressedTcpBody(Hex("0F 12 34"), "zz"))}),
                                   0);
    EXPECT_EQ(r.text, Bytes(First().bytes()) + Bytes(next.bytes()));
}

TEST(PppDecoder, EachRunStartsWithFreeSlots)
{
    PppDecoder decoder;
    testing::Decode(decoder, PppFrame(UncompressedTcpBody(First(), 3)), 0);
    const auto r = testing::Decode(decoder, PppFrame(CompressedTcpBody(Hex("0F 12 34"), "zz")), 0);
    // The compressed header is read against an empty slot 0: no header.
    EXPECT_EQ(r.text, "zz");

    // Nor does a run inherit the previous run's toss.
    testing::Decode(decoder, PppFrame(CompressedTcpBody(Hex("40 10 BE EF"), "A")), 0);
    EXPECT_EQ(testing::Decode(decoder, PppFrame(CompressedTcpBody(Hex("0F 12 34"), "zz")), 0).text, "zz");
}

TEST(PppDecoder, FrameLimit)
{
    for (const size_t collected : {size_t{2047}, size_t{2048}}) {
        std::vector<uint8_t> input{0x7E, 0xFF, 0x03, 0xC0, 0x21};
        input.resize(1 + collected, 0x55);
        input.push_back(0x7E);
        PppDecoder decoder;
        const auto r = testing::Decode(decoder, input, 0);
        const bool frame = collected == 2047;
        EXPECT_EQ(r.text.size(), frame ? collected - 6 : input.size()) << collected;
    }
}

// The line takes the direction of the frame byte it starts at, its closing
// line that of the first check byte.
TEST(PppDecoder, LineAttributes)
{
    PppDecoder decoder;
    std::vector<uint8_t> attrs(kLcp.size(), 0x00);
    attrs[5] = 0x09;   // first byte after the protocol field
    attrs[9] = 0x01;   // first check byte
    const auto r = testing::Decode(decoder, kLcp, 1, 0, attrs);
    const std::string line = "* PPP Uncomp,";
    ASSERT_EQ(r.text, line + kLcpData + "* PPP End");
    EXPECT_EQ(r.attrs[0], 0x0F);
    EXPECT_EQ(r.attrs[1], 0x03);
    EXPECT_EQ(r.attrs[line.size()], 0x09);
    EXPECT_EQ(r.attrs[line.size() + 4], 0x0F);
}

TEST(PppNames, IndexAgreesWithTheTable)
{
    EXPECT_TRUE(testing::FindsWhatASearchFromTheEndFinds(kPppProtocols, PppProtocolNames, 0xFFFF));
}

}  // namespace
}  // namespace decoders

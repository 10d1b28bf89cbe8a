/*
 * Table tests drive IpDecoder with packets built by helpers that fill in a valid header checksum,
 * and compare the decoded text at info levels 0 to 3. Further tests check line attributes, the
 * attribute of short segments, and the name tables.
 */
#include <gtest/gtest.h>

#include "decoder_frame/checksums.h"
#include "decoder_testing.h"
#include "ip_decoder.h"
#include "ip_names.h"

namespace decoders {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::Hex;

// An IPv4 packet from 10.0.0.1 to 192.168.1.20 with a correct header checksum.
std::vector<uint8_t> Ip(uint8_t protocol, const std::vector<uint8_t>& payload, uint16_t id = 0x1234,
                        uint8_t ttl = 64)
{
    const size_t length = 20 + payload.size();
    // The header has version and length byte 0x45, the total length, the id, the don't-fragment
    // flag, the TTL, the protocol, a zeroed checksum and the two addresses.
    std::vector<uint8_t> p{0x45, 0, uint8_t(length >> 8), uint8_t(length), uint8_t(id >> 8), uint8_t(id),
                           0x40, 0, ttl, protocol, 0, 0, 10, 0, 0, 1, 192, 168, 1, 20};
    // The checksum is computed with its field zero, then complemented and stored big-endian, so
    // the decoder's sum over the finished header passes its check.
    const uint16_t sum = uint16_t(~InternetChecksum(p.data(), p.size()));
    p[10] = uint8_t(sum >> 8);
    p[11] = uint8_t(sum);
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

std::vector<uint8_t> Tcp(uint16_t from, uint16_t to, uint8_t flags, const std::string& data)
{
    // Byte 0x50 sets a data offset of 5 words, a 20-byte header; 0x20 starts the window field.
    std::vector<uint8_t> t{uint8_t(from >> 8), uint8_t(from), uint8_t(to >> 8), uint8_t(to), 0, 0, 0, 1, 0, 0, 0, 0,
                           0x50, flags, 0x20, 0, 0, 0, 0, 0};
    t.insert(t.end(), data.begin(), data.end());
    return t;
}

std::vector<uint8_t> Udp(uint16_t from, uint16_t to, const std::string& data)
{
    // The UDP length includes the 8-byte header; the checksum is left at zero.
    const size_t length = 8 + data.size();
    std::vector<uint8_t> u{uint8_t(from >> 8), uint8_t(from), uint8_t(to >> 8), uint8_t(to),
                           uint8_t(length >> 8), uint8_t(length), 0, 0};
    u.insert(u.end(), data.begin(), data.end());
    return u;
}

struct Case {
    const char* name;
    std::vector<uint8_t> input;
    uint32_t level;
    std::string text;
};

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class IpPackets : public ::testing::TestWithParam<Case> {};

TEST_P(IpPackets, DecodeToTheirTexts)
{
    IpDecoder decoder;
    const auto r = testing::Decode(decoder, GetParam().input, GetParam().level);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text, GetParam().text);
}

// Flags 0x18 are ACK and PSH. The total length is 20 + 20 + 2 = 42, and the default id 0x1234
// prints as 4660.
const auto kTelnet = Ip(6, Tcp(1025, 23, 0x18, "hi"));
const std::string kIp1 = "* IP  10.0.0.1 -> 192.168.1.20 protocol:6";
const std::string kIp2 = "* IP  10.0.0.1 -> 192.168.1.20 length:42 protocol:6 (TCP)";

std::vector<uint8_t> WithBadChecksum(std::vector<uint8_t> p)
{
    // Flipping one checksum bit fails the header check, so every byte is copied as it is.
    p[11] ^= 1;
    return p;
}

// 40 bytes of segment whose data offset claims a 60-byte header.
std::vector<uint8_t> OverlongHeader()
{
    auto t = Tcp(1, 2, 0, std::string(20, 'x'));
    // 0xF0 sets a data offset of 15 words, or 60 bytes, which is more than the 40-byte segment, so
    // it is copied raw.
    t[12] = 0xF0;
    return t;
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> p)
{
    // The total length then points one byte past the input, so no packet is recognised.
    p.pop_back();
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Ip, IpPackets,
    ::testing::Values(
        Case{"Level0KeepsOnlyData", kTelnet, 0, "hi"},
        Case{"Level1HasNoTcpLines", kTelnet, 1, kIp1 + "hi* IP  End"},
        Case{"Level2NamesThePort", kTelnet, 2, kIp2 + "* TCP 1025 -> 23 (Telnet)hi* TCP End* IP  End"},
        Case{"Level3", kTelnet, 3,
             "* IP  10.0.0.1 -> 192.168.1.20 ver:4 Id:4660 TTL:64 length:42 protocol:6 (TCP)"
             "* TCP 1025 -> 23 (Telnet) Header length:20 Flags: ACK PSH"
             "hi* TCP End* IP  End"},
        Case{"AllFlagsInOrder", Ip(6, Tcp(80, 1025, 0x3F, "")), 3,
             "* IP  10.0.0.1 -> 192.168.1.20 ver:4 Id:4660 TTL:64 length:40 protocol:6 (TCP)"
             "* TCP 80 (www-http) -> 1025 Header length:20 Flags: URG ACK PSH RST SYN FIN"
             "* TCP End* IP  End"},
        Case{"WrongChecksumCopiesAndGoesOn", Concat({Hex("00"), WithBadChecksum(kTelnet)}), 1,
             Bytes(Concat({Hex("00"), WithBadChecksum(kTelnet)}))},
        Case{"LengthPastTheEnd", Truncated(kTelnet), 2, Bytes(Truncated(kTelnet))},
        Case{"HeaderLongerThanTheSegment", Ip(6, OverlongHeader()), 0, Bytes(OverlongHeader())},
        Case{"Udp", Ip(17, Udp(5000, 53, "q")), 3,
             "* IP  10.0.0.1 -> 192.168.1.20 ver:4 Id:4660 TTL:64 length:29 protocol:17 (UDP)"
             "* UDP 5000 -> 53 (DNS) length:9q* TCP End* IP  End"},
        Case{"UdpLevel1WithoutNames", Ip(17, Udp(5000, 53, "q")), 1,
             "* IP  10.0.0.1 -> 192.168.1.20 protocol:17* UDP 5000 -> 53q* TCP End* IP  End"},
        // A header-only datagram: its first byte is copied and the rest of
        // the packet is looked at again.
        Case{"UdpHeaderOnly", Ip(17, Udp(0x4142, 0x4344, "")), 1,
             "* IP  10.0.0.1 -> 192.168.1.20 protocol:17" + Bytes(Hex("41")) + "* IP  End" +
                 Bytes(Hex("42 43 44 00 08 00 00"))},
        Case{"EmptyUdpPayloadAtTheEnd", Ip(17, {}), 1, "* IP  10.0.0.1 -> 192.168.1.20 protocol:17* IP  End"},
        Case{"EmptyUdpPayloadBeforeAPacket", Concat({Ip(17, {}), kTelnet}), 1,
             "* IP  10.0.0.1 -> 192.168.1.20 protocol:17* IP  End" + kIp1 + "hi* IP  End"},
        Case{"OtherProtocolCopied", Ip(1, Hex("08 00 F7 FF")), 2,
             "* IP  10.0.0.1 -> 192.168.1.20 length:24 protocol:1 (ICMP)" + Bytes(Hex("08 00 F7 FF")) + "* IP  End"},
        Case{"ShortInput", Hex("45 00 00"), 1, Bytes(Hex("45 00 00"))}),
    [](const auto& info) { return info.param.name; });

// Lines carry the direction of the byte they describe; a closing line at the
// very end of the input takes the direction of the last byte.
TEST(IpDecoder, LineAttributesFollowTheDirection)
{
    IpDecoder decoder;
    const auto packet = Ip(1, Hex("AA"));
    std::vector<uint8_t> attrs(packet.size(), 0x01);
    // The first byte has direction bit 0, so the opening line gets attribute 0x0E, while the line
    // after the last byte takes that byte's 0x01 and becomes 0x0F.
    attrs[0] = 0x08;
    const auto r = testing::Decode(decoder, packet, 1, 0, attrs);
    const std::string first = "* IP  10.0.0.1 -> 192.168.1.20 protocol:1";
    ASSERT_EQ(r.text, first + "\xAA* IP  End");
    EXPECT_EQ(r.attrs[0], 0x0E);
    // The later characters of a line carry a different attribute from the first, here 0x02 after
    // 0x0E and 0x03 after 0x0F.
    EXPECT_EQ(r.attrs[1], 0x02);
    EXPECT_EQ(r.attrs[first.size()], 0x01);
    EXPECT_EQ(r.attrs[first.size() + 1], 0x0F);
    EXPECT_EQ(r.attrs.back(), 0x03);
}

TEST(IpDecoder, ShortSegmentCarriesInformationAttribute)
{
    IpDecoder decoder;
    // Three bytes are too short for a TCP header, so they are copied with kAttrInfo instead of the
    // input's 0x01.
    const auto r = testing::Decode(decoder, Ip(6, Hex("01 02 03")), 0, 0x01);
    ASSERT_EQ(r.text, Bytes(Hex("01 02 03")));
    EXPECT_EQ(r.attrs, (std::vector<uint8_t>{0x02, 0x02, 0x02}));
}

TEST(IpNames, IndexesAgreeWithTheTables)
{
    // The lookups must agree with a search from the end of each table for every protocol number up
    // to 0x1FF and every port.
    EXPECT_TRUE(testing::FindsWhatASearchFromTheEndFinds(kIpProtocols, IpProtocolNames, 0x1FF));
    EXPECT_TRUE(testing::FindsWhatASearchFromTheEndFinds(kServicePorts, ServicePortNames, 0xFFFF));
}

}  // namespace
}  // namespace decoders

// Packets of one TCP connection are compressed here the way a sending peer
// compresses them, framed, and decoded: the PPP decoder must give back the
// original packets byte for byte, and the IP decoder must accept every
// rebuilt header's checksum.
#include <gtest/gtest.h>

#include "decoder_testing.h"
#include "ip_decoder.h"
#include "ppp_decoder.h"
#include "ppp_test_frames.h"

namespace decoders {
namespace {

using testing::PppFrame;
using testing::TcpPacket;

// Encodes a delta the way Reader::delta reads it: 1 to 255 as one byte, and anything else as 0 and
// then 16 bits, so 300 becomes 00 01 2C; bits above 16 are lost.
void PutDelta(std::vector<uint8_t>& out, uint32_t delta)
{
    if (delta >= 1 && delta <= 255) {
        out.push_back(uint8_t(delta));
    } else {
        out.push_back(0);
        out.push_back(uint8_t(delta >> 8));
        out.push_back(uint8_t(delta));
    }
}

// A sender's compressor for one connection in one slot.
std::vector<uint8_t> Compress(const TcpPacket& last, const TcpPacket& now, bool nameSlot, uint8_t slot)
{
    std::vector<uint8_t> deltas;
    uint8_t mask = 0;
    if (now.flags & 0x20) {
        mask |= 0x01;
        PutDelta(deltas, now.urgent);
    }
    // The window delta is taken modulo 65536, which matches the decoder's 16-bit addition, so a
    // shrinking window comes back right too.
    if (now.window != last.window) {
        mask |= 0x02;
        PutDelta(deltas, uint16_t(now.window - last.window));
    }
    if (now.ack != last.ack) {
        mask |= 0x04;
        PutDelta(deltas, now.ack - last.ack);
    }
    if (now.seq != last.seq) {
        mask |= 0x08;
        PutDelta(deltas, now.seq - last.seq);
    }
    const uint32_t lastData = uint32_t(last.data.size());
    // When the only change is a sequence delta equal to the last packet's data length, mask 0x0F
    // carries no deltas: after "hello" a sequence delta of 5 gives 0x0F. When acknowledgement and
    // sequence both grow by that length, 0x0B is sent instead.
    if (mask == 0x08 && now.seq - last.seq == lastData) {
        mask = 0x0F;
        deltas.clear();
    } else if (mask == 0x0C && now.seq - last.seq == lastData && now.ack - last.ack == lastData) {
        mask = 0x0B;
        deltas.clear();
    }
    if (uint16_t(now.id - last.id) != 1) {
        mask |= 0x20;
        PutDelta(deltas, uint16_t(now.id - last.id));
    }
    if (now.flags & 0x08)
        mask |= 0x10;
    // The C bit and the slot byte come right after the mask, ahead of the two checksum bytes.
    std::vector<uint8_t> header{uint8_t(nameSlot ? mask | 0x40 : mask)};
    if (nameSlot)
        header.push_back(slot);
    header.push_back(uint8_t(now.tcpChecksum >> 8));
    header.push_back(uint8_t(now.tcpChecksum));
    header.insert(header.end(), deltas.begin(), deltas.end());
    return header;
}

TEST(VjRoundTrip, RebuiltHeadersMatchTheOriginalsAndPassTheChecksumTest)
{
    std::vector<TcpPacket> packets;
    TcpPacket p;
    p.data = "hello";
    packets.push_back(p);
    auto next = [&](auto change) {
        TcpPacket n = packets.back();
        n.seq += uint32_t(n.data.size());
        n.id += 1;
        n.flags = 0x10;
        change(n);
        // The TCP checksum changes with every packet, so its two bytes in each header are really
        // checked.
        n.tcpChecksum = uint16_t(n.tcpChecksum * 31 + 7);
        packets.push_back(n);
    };
    next([](TcpPacket& n) { n.data = "one way"; });                        // 0x0F
    next([](TcpPacket& n) { n.ack += 7; n.data = "echo"; });               // plain A, S
    next([](TcpPacket& n) { n.ack += 4; n.data = "x"; });                  // 0x0B
    // A window delta of 300 takes the three-byte form, and the 0x08 flag sets the push bit.
    next([](TcpPacket& n) { n.window += 300; n.flags = 0x18; n.data = "pushed"; });
    // The sequence delta is 60006, which still fits in 16 bits.
    next([](TcpPacket& n) { n.id += 40; n.seq += 60000; n.data = "jump"; });
    // The 0x20 flag sets the U bit, and the urgent pointer is sent as delta 3.
    next([](TcpPacket& n) { n.flags = 0x30; n.urgent = 3; n.data = "urgent"; });
    // All 300 bytes are 0x7E and each is escaped in the frame, so the decoder has to collect the
    // frame instead of reading it in place.
    next([](TcpPacket& n) { n.ack += 1; n.data = std::string(300, '\x7E'); });

    std::vector<uint8_t> framed, expected, data;
    for (size_t i = 0; i < packets.size(); ++i) {
        const auto original = packets[i].bytes();
        expected.insert(expected.end(), original.begin(), original.end());
        data.insert(data.end(), packets[i].data.begin(), packets[i].data.end());
        // The first packet, sent uncompressed in slot 5, saves the headers that every later packet
        // is rebuilt from.
        const auto body = i == 0 ? testing::UncompressedTcpBody(packets[0], 5)
                                 : testing::CompressedTcpBody(Compress(packets[i - 1], packets[i], i == 1, 5),
                                                              packets[i].data);
        const auto frame = PppFrame(body);
        framed.insert(framed.end(), frame.begin(), frame.end());
    }

    PppDecoder ppp;
    const auto unframed = testing::Decode(ppp, framed, 0);
    ASSERT_TRUE(unframed.ok);
    EXPECT_EQ(unframed.text, testing::Bytes(expected));

    IpDecoder ip;
    const auto decoded = testing::Decode(ip, {unframed.text.begin(), unframed.text.end()}, 0);
    EXPECT_EQ(decoded.text, testing::Bytes(data));
}

}  // namespace
}  // namespace decoders

#pragma once
// Builders of PPP frames and TCP/IP packets for the PPP decoder's tests.
#include <cstdint>
#include <string>
#include <vector>

#include "decoder_frame/checksums.h"

namespace decoders::testing {

// 7E, the body with 7E and 7D escaped, two check bytes, 7E.
inline std::vector<uint8_t> PppFrame(const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> f{0x7E};
    auto put = [&](uint8_t b) {
        if (b == 0x7E || b == 0x7D) {
            f.push_back(0x7D);
            f.push_back(b ^ 0x20);
        } else {
            f.push_back(b);
        }
    };
    for (uint8_t b : body)
        put(b);
    put(0x12);
    put(0x34);
    f.push_back(0x7E);
    return f;
}

struct TcpPacket {
    uint16_t id = 1;
    uint32_t seq = 1000, ack = 5000;
    uint16_t window = 0x2000, urgent = 0, tcpChecksum = 0xBEEF;
    uint8_t flags = 0x10;
    std::string data;

    // IPv4 and TCP headers without options, with a correct header checksum.
    std::vector<uint8_t> bytes() const
    {
        const size_t total = 40 + data.size();
        std::vector<uint8_t> p{0x45, 0, uint8_t(total >> 8), uint8_t(total), uint8_t(id >> 8), uint8_t(id),
                               0x40, 0, 64, 6, 0, 0, 10, 0, 0, 1, 10, 0, 0, 2,
                               0x04, 0x01, 0x00, 0x17,
                               uint8_t(seq >> 24), uint8_t(seq >> 16), uint8_t(seq >> 8), uint8_t(seq),
                               uint8_t(ack >> 24), uint8_t(ack >> 16), uint8_t(ack >> 8), uint8_t(ack),
                               0x50, flags, uint8_t(window >> 8), uint8_t(window),
                               uint8_t(tcpChecksum >> 8), uint8_t(tcpChecksum), uint8_t(urgent >> 8), uint8_t(urgent)};
        const uint16_t sum = uint16_t(~InternetChecksum(p.data(), 20));
        p[10] = uint8_t(sum >> 8);
        p[11] = uint8_t(sum);
        p.insert(p.end(), data.begin(), data.end());
        return p;
    }
};

// Protocol 0x002F: the packet with its protocol byte replaced by the slot.
inline std::vector<uint8_t> UncompressedTcpBody(const TcpPacket& packet, uint8_t slot)
{
    auto p = packet.bytes();
    p[9] = slot;
    std::vector<uint8_t> body{0xFF, 0x03, 0x00, 0x2F};
    body.reserve(body.size() + p.size());
    body.insert(body.end(), p.begin(), p.end());
    return body;
}

// Protocol 0x002D: a compressed header given as bytes, then the data.
inline std::vector<uint8_t> CompressedTcpBody(const std::vector<uint8_t>& header, const std::string& data)
{
    std::vector<uint8_t> body{0xFF, 0x03, 0x00, 0x2D};
    body.reserve(body.size() + header.size() + data.size());
    body.insert(body.end(), header.begin(), header.end());
    body.insert(body.end(), data.begin(), data.end());
    return body;
}

}  // namespace decoders::testing

#pragma once
// Traffic as a Modbus TCP master polls a slave, in the forms the decoders
// meet it: the Modbus TCP frames alone, the IPv4 packets that carry them, the
// same packets in PPP frames on a serial line, and the same functions as
// Modbus RTU frames. Each poll cycle reads holding registers (FC 3) and coils
// (FC 1), writes one register (FC 6) and several registers (FC 16); every
// packet is 52 to 70 bytes long, as on a real link.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace decoders::bench {

using Bytes = std::vector<uint8_t>;

// One unit on the wire and the direction it travelled in.
struct Packet {
    Bytes bytes;
    bool sent;  // from the master
};

struct Traffic {
    std::vector<Packet> modbusTcp;  // MBAP header and function, no TCP/IP
    std::vector<Packet> ip;         // the same in IPv4/TCP packets
    std::vector<Packet> pppFrames;  // the IP packets in HDLC-like framing, flags and escapes included
    std::vector<Packet> pppPcap;    // the same PPP frames as a capture file holds them: unescaped, no flags or FCS
    std::vector<Packet> modbusRtu;  // the same functions with a station byte and CRC
};

// packets request/response pairs' worth of traffic, the same for every seed.
Traffic MakeTraffic(size_t packets, uint32_t seed = 1);

// The captured bytes and attributes of a list of units, back to back, as the
// analyzer stores them: the direction bit on every byte, a new row at each
// unit's first byte.
struct Capture {
    Bytes data;
    Bytes attrs;
};
Capture Captured(const std::vector<Packet>& packets);

}  // namespace decoders::bench

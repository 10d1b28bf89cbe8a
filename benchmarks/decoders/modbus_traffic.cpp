/*
 * Builds synthetic Modbus traffic in four encapsulations from one sequence of request and response
 * PDUs, and flattens a packet list into a capture of bytes and attributes. MakeTraffic draws PDUs
 * for function codes 3, 1, 6 and 16 from a seeded xorshift generator and hands each pair to
 * Link::exchange. Link appends every PDU as a Modbus TCP ADU, an IPv4/TCP packet, a PPP body
 * without flags or FCS, a byte-stuffed PPP frame and an RTU frame. Link keeps the transaction
 * number and each side's IP id and TCP sequence across calls, so the order of exchanges fixes
 * those fields.
 */
#include "modbus_traffic.h"

#include "decoder_frame/checksums.h"

namespace decoders::bench {
namespace {

constexpr uint32_t kMaster = 0x0A000164;  // 10.0.1.100
constexpr uint32_t kSlave = 0x0A00010A;   // 10.0.1.10
constexpr uint16_t kModbusPort = 502;

void Put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void Put32(Bytes& b, uint32_t v)
{
    Put16(b, uint16_t(v >> 16));
    Put16(b, uint16_t(v));
}

// A small deterministic generator: register values and addresses vary as
// live process data does, so numbers of every width are formatted.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    // A 32-bit xorshift with shifts 13, 17 and 5; a state of zero would stay zero and return only
    // zeros.
    uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // n must be nonzero; below(3) gives 0 to 2, which MakeTraffic turns into units 1 to 3.
    uint16_t below(uint32_t n) { return uint16_t(next() % n); }

private:
    uint32_t state_;
};

// The RFC 1662 frame check sequence of the bytes between the flags.
uint16_t Fcs16(const Bytes& b)
{
    // A reflected CRC-16 with polynomial 0x8408, started at 0xFFFF and complemented at the end;
    // send() appends it low byte first.
    uint16_t fcs = 0xFFFF;
    for (uint8_t byte : b) {
        fcs ^= byte;
        for (int i = 0; i < 8; ++i)
            fcs = (fcs & 1) ? uint16_t((fcs >> 1) ^ 0x8408) : uint16_t(fcs >> 1);
    }
    return uint16_t(~fcs);
}

class Link {
public:
    explicit Link(Traffic& t) : t_(t) {}

    // One Modbus function part (PDU) each way, as the master and the slave
    // exchange them, in all four forms.
    void exchange(uint8_t unit, const Bytes& request, const Bytes& response)
    {
        send(unit, request, true);
        send(unit, response, false);
        ++transaction_;
    }

private:
    void send(uint8_t unit, const Bytes& pdu, bool fromMaster)
    {
        // The transaction number counts up; a master keeps it small enough
        // that the header's first byte stays 0 or 1.
        Bytes adu;
        // The mask wraps the number after 511, so the high byte stays 0 or 1.
        Put16(adu, uint16_t(transaction_ & 0x1FF));
        Put16(adu, 0);
        // The length counts the unit byte plus the PDU: the 5-byte FC 3 request gives 6.
        Put16(adu, uint16_t(pdu.size() + 1));
        adu.push_back(unit);
        adu.insert(adu.end(), pdu.begin(), pdu.end());
        t_.modbusTcp.push_back({adu, fromMaster});

        const Bytes packet = ipPacket(adu, fromMaster);
        t_.ip.push_back({packet, fromMaster});

        // Address 0xFF, control 0x03, protocol 0x0021 for IPv4. pppPcap takes this body before the
        // FCS is added.
        Bytes body{0xFF, 0x03, 0x00, 0x21};
        body.insert(body.end(), packet.begin(), packet.end());
        t_.pppPcap.push_back({body, fromMaster});
        const uint16_t fcs = Fcs16(body);
        body.push_back(uint8_t(fcs));
        body.push_back(uint8_t(fcs >> 8));
        Bytes frame{0x7E};
        for (uint8_t b : body) {
            // The FCS bytes are stuffed too, since they are appended before this loop; an escaped
            // 0x7E goes out as 0x7D 0x5E.
            if (b == 0x7E || b == 0x7D) {
                frame.push_back(0x7D);
                b ^= 0x20;
            }
            frame.push_back(b);
        }
        frame.push_back(0x7E);
        t_.pppFrames.push_back({frame, fromMaster});

        Bytes rtu{unit};
        rtu.insert(rtu.end(), pdu.begin(), pdu.end());
        // The RTU CRC covers the unit and PDU and goes out low byte first.
        const uint16_t crc = ModbusCrc16(rtu.data(), rtu.size());
        rtu.push_back(uint8_t(crc));
        rtu.push_back(uint8_t(crc >> 8));
        t_.modbusRtu.push_back({rtu, fromMaster});
    }

    Bytes ipPacket(const Bytes& data, bool fromMaster)
    {
        Side& from = fromMaster ? master_ : slave_;
        const Side& to = fromMaster ? slave_ : master_;
        // 20 bytes of IP header and 20 of TCP header: the 12-byte FC 3 request ADU gives 52, as
        // the sizes in MakeTraffic say.
        const size_t total = 40 + data.size();
        Bytes p{0x45, 0};
        Put16(p, uint16_t(total));
        Put16(p, from.id++);
        Put16(p, 0x4000);  // don't fragment
        p.push_back(fromMaster ? 128 : 64);
        p.push_back(6);
        Put16(p, 0);
        Put32(p, fromMaster ? kMaster : kSlave);
        Put32(p, fromMaster ? kSlave : kMaster);
        // The checksum field is still zero when the 20 header bytes are summed, then the result is
        // stored at bytes 10 and 11.
        const uint16_t headerSum = uint16_t(~InternetChecksum(p.data(), 20));
        p[10] = uint8_t(headerSum >> 8);
        p[11] = uint8_t(headerSum);

        Put16(p, fromMaster ? from.port : kModbusPort);
        Put16(p, fromMaster ? kModbusPort : to.port);
        // Sequence is the sender's, acknowledgement the receiver's; advancing the sender's
        // afterwards makes the next reply acknowledge this data.
        Put32(p, from.sequence);
        Put32(p, to.sequence);
        // A data offset of 5 words, a 20-byte TCP header.
        p.push_back(0x50);
        p.push_back(0x18);  // PSH, ACK
        Put16(p, fromMaster ? 64240 : 8192);
        Put16(p, 0);
        Put16(p, 0);
        p.insert(p.end(), data.begin(), data.end());
        from.sequence += uint32_t(data.size());

        // The TCP checksum over the pseudo-header, the header and the data.
        Bytes pseudo(p.begin() + 12, p.begin() + 20);
        pseudo.push_back(0);
        pseudo.push_back(6);
        // The TCP length leaves out the 20-byte IP header.
        Put16(pseudo, uint16_t(total - 20));
        pseudo.insert(pseudo.end(), p.begin() + 20, p.end());
        const uint16_t tcpSum = uint16_t(~InternetChecksum(pseudo.data(), pseudo.size()));
        // TCP checksum sits at offset 16 of the TCP header, after 20 IP bytes.
        p[36] = uint8_t(tcpSum >> 8);
        p[37] = uint8_t(tcpSum);
        return p;
    }

    struct Side {
        uint16_t port;
        uint16_t id;
        uint32_t sequence;
    };

    Traffic& t_;
    uint32_t transaction_ = 1;
    Side master_{49733, 0x3A10, 0x1C2D3E4F};
    Side slave_{kModbusPort, 0x0100, 0x00FA1234};
};

}  // namespace

Traffic MakeTraffic(size_t packets, uint32_t seed)
{
    Traffic t;
    Random random(seed);
    Link link(t);
    // Each round adds eight packets, so the count is tested only every eight: 30000 is reached
    // exactly, 10 would give 16.
    while (t.ip.size() < packets) {
        const auto unit = uint8_t(1 + random.below(3));

        // FC 3: ten holding registers (request 52, response 69 bytes).
        const uint16_t registers = uint16_t(random.below(200) * 10);
        Bytes readRequest{0x03};
        Put16(readRequest, registers);
        Put16(readRequest, 10);
        Bytes readResponse{0x03, 20};
        for (int i = 0; i < 10; ++i)
            Put16(readResponse, i % 3 == 0 ? random.below(65536) : random.below(1000));
        link.exchange(unit, readRequest, readResponse);

        // FC 1: 32 coils (52 and 53 bytes).
        Bytes coilsRequest{0x01};
        Put16(coilsRequest, uint16_t(random.below(64) * 32));
        Put16(coilsRequest, 32);
        Bytes coilsResponse{0x01, 4};
        Put32(coilsResponse, random.next());
        link.exchange(unit, coilsRequest, coilsResponse);

        // FC 6: one set point, echoed (52 and 52 bytes).
        Bytes writeOne{0x06};
        Put16(writeOne, uint16_t(4000 + random.below(100)));
        Put16(writeOne, random.below(10000));
        // FC 6 answers by echoing the request, so one buffer serves both.
        link.exchange(unit, writeOne, writeOne);

        // FC 16: eight registers (69 and 52 bytes).
        const uint16_t block = uint16_t(5000 + random.below(50) * 8);
        Bytes writeMany{0x10};
        Put16(writeMany, block);
        Put16(writeMany, 8);
        // The byte count: eight registers of two bytes.
        writeMany.push_back(16);
        for (int i = 0; i < 8; ++i)
            Put16(writeMany, random.below(i < 4 ? 100 : 65536));
        Bytes written{0x10};
        Put16(written, block);
        Put16(written, 8);
        link.exchange(unit, writeMany, written);
    }
    return t;
}

Capture Captured(const std::vector<Packet>& packets)
{
    Capture c;
    size_t size = 0;
    for (const auto& p : packets)
        size += p.bytes.size();
    // Reserving the total lets the inserts below run without reallocating.
    c.data.reserve(size);
    c.attrs.reserve(size);
    for (const auto& p : packets) {
        const uint8_t direction = p.sent ? 0x01 : 0x00;
        c.data.insert(c.data.end(), p.bytes.begin(), p.bytes.end());
        // Bit 0 marks the master's bytes and 0x08 the first byte of each packet: a sent 3-byte
        // packet gets 0x09, 0x01, 0x01.
        c.attrs.push_back(uint8_t(direction | 0x08));
        c.attrs.insert(c.attrs.end(), p.bytes.size() - 1, direction);
    }
    return c;
}

}  // namespace decoders::bench

// A packet as the decoder reads it:
//
//   45 00 00 3C   version 4, 5 header words; total length 60
//   1C 46 40 00   identification; flags and fragment offset
//   40 06 B1 E6   TTL 64; protocol 6 (TCP); header checksum
//   AC 10 0A 63   source address 172.16.10.99
//   AC 10 0A 0C   destination address 172.16.10.12
//   ...           TCP or UDP header, then the data
//
// Lines carry only the direction of the byte they describe; the rest of
// their attribute marks them as information text.
#include "ip_decoder.h"

#include <cstdio>
#include <string>

#include "decoder_frame/checksums.h"
#include "ip_names.h"

namespace decoders {
namespace {

constexpr size_t kIpHeader = 20;
constexpr size_t kUdpHeader = 8;
constexpr uint8_t kProtocolTcp = 6;
constexpr uint8_t kProtocolUdp = 17;

template <class... Args>
std::string Format(const char* format, Args... args)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

std::string Named(const char* name) { return name ? std::string(" (") + name + ")" : std::string(); }

std::string PortText(uint16_t port, bool withName)
{
    return Format("%u", unsigned(port)) + (withName ? Named(NameOf(ServicePortNames, port)) : "");
}

class PacketStep {
public:
    PacketStep(const DecoderInput& in, uint32_t level, FilterOutput& out) : in_(in), level_(level), out_(out) {}

    // The attribute of a line about the byte at i; a line after the last byte
    // of the input takes the direction of that last byte.
    uint8_t lineAttr(size_t i) const
    {
        if (!in_.has(i))
            i = in_.count - 1;
        return uint8_t((in_.attrs[i] & 0x01) | 0x0E);
    }
    void line(const std::string& text, size_t about) { out_.AppendOutputText(text, lineAttr(about)); }
    void copy(size_t from, size_t count) { out_.AppendOutput(in_.data + from, in_.attrs + from, count); }

    // Returns where the next step starts.
    size_t packet(size_t p, size_t length)
    {
        const uint8_t* h = in_.data + p;
        const uint8_t protocol = h[9];
        if (level_ >= 1) {
            std::string text = Format("* IP  %u.%u.%u.%u -> %u.%u.%u.%u ", h[12], h[13], h[14], h[15],
                                      h[16], h[17], h[18], h[19]);
            if (level_ >= 3)
                text += Format("ver:%u Id:%u TTL:%u ", unsigned(h[0] >> 4), unsigned(in_.be16(p + 4)),
                               unsigned(h[8]));
            if (level_ >= 2)
                text += Format("length:%u ", unsigned(length));
            text += Format("protocol:%u", unsigned(protocol));
            if (level_ >= 2)
                text += Named(NameOf(IpProtocolNames, protocol));
            line(text, p);
        }
        const size_t q = p + kIpHeader;
        const size_t payload = length - kIpHeader;
        size_t next = p + length;
        if (protocol == kProtocolTcp)
            tcp(q, payload);
        else if (protocol == kProtocolUdp)
            next = udp(q, payload, next);
        else
            copy(q, payload);
        if (level_ >= 1)
            line("* IP  End", p + length);
        return next;
    }

private:
    void tcp(size_t q, size_t payload)
    {
        const size_t headerLength = payload > 13 ? size_t(in_.data[q + 12] >> 4) * 4 : 0;
        if (payload <= 13 || payload < headerLength) {
            for (size_t i = 0; i < payload; ++i)
                out_.AppendOutput(in_.data[q + i], kAttrInfo);
            return;
        }
        if (level_ >= 2) {
            std::string text = "* TCP " + PortText(in_.be16(q), true) + " -> " + PortText(in_.be16(q + 2), true);
            if (level_ >= 3) {
                text += Format(" Header length:%u Flags:", unsigned(headerLength));
                static constexpr struct {
                    uint8_t bit;
                    const char* name;
                } kFlags[] = {{0x20, " URG"}, {0x10, " ACK"}, {0x08, " PSH"},
                              {0x04, " RST"}, {0x02, " SYN"}, {0x01, " FIN"}};
                for (const auto& f : kFlags)
                    if (in_.data[q + 13] & f.bit)
                        text += f.name;
            }
            line(text, q);
        }
        copy(q + headerLength, payload - headerLength);
        if (level_ >= 2)
            line("* TCP End", q + payload);
    }

    // A datagram too short for a header and data leaves the rest of the
    // packet to be looked at again byte by byte.
    size_t udp(size_t q, size_t payload, size_t afterPacket)
    {
        if (payload <= kUdpHeader) {
            // With no payload at all the byte at q is the next packet's
            // first, which must stay free to start that packet.
            if (payload == 0)
                return afterPacket;
            copy(q, 1);
            return q + 1;
        }
        if (level_ >= 1) {
            const bool names = level_ >= 2;
            std::string text = "* UDP " + PortText(in_.be16(q), names) + " -> " + PortText(in_.be16(q + 2), names);
            if (level_ >= 3)
                text += Format(" length:%u", unsigned(in_.be16(q + 4)));
            line(text, q);
        }
        copy(q + kUdpHeader, payload - kUdpHeader);
        if (level_ >= 1)
            line("* TCP End", q);
        return afterPacket;
    }

    const DecoderInput& in_;
    uint32_t level_;
    FilterOutput& out_;
};

}  // namespace

size_t IpDecoder::step(const DecoderInput& in, size_t p, uint32_t infoLevel, FilterOutput& out)
{
    if (in.has(p, 4) && in.data[p] == 0x45) {
        const size_t length = in.be16(p + 2);
        if (length >= kIpHeader && in.has(p, length)) {
            const uint16_t sum = InternetChecksum(in.data + p, kIpHeader);
            if (sum == 0xFFFF || sum == 0)
                return PacketStep(in, infoLevel, out).packet(p, length);
        }
    }
    out.AppendOutput(in.data[p], in.attrs[p]);
    return p + 1;
}

}  // namespace decoders

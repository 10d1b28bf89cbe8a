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

#include "decoder_frame/byte_search.h"
#include "decoder_frame/checksums.h"
#include "decoder_frame/text_builder.h"
#include "ip_names.h"

namespace decoders {
namespace {

constexpr size_t kIpHeader = 20;
constexpr size_t kUdpHeader = 8;
constexpr uint8_t kProtocolTcp = 6;
constexpr uint8_t kProtocolUdp = 17;

// Long enough for the longest line: two addresses or ports with their names
// and every field and flag.
using Line = TextBuilder<256>;

void Named(Line& line, std::string_view name)
{
    if (!name.empty())
        line << " (" << name << ")";
}

void Port(Line& line, uint16_t port, bool withName)
{
    line << unsigned(port);
    if (withName)
        Named(line, kServicePorts.find(port));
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
    void line(std::string_view text, size_t about) { out_.AppendOutputText(text, lineAttr(about)); }
    void copy(size_t from, size_t count) { out_.AppendOutput(in_.data + from, in_.attrs + from, count); }

    // Returns where the next step starts.
    size_t packet(size_t p, size_t length)
    {
        const uint8_t* h = in_.data + p;
        const uint8_t protocol = h[9];
        if (level_ >= 1) {
            Line text;
            text << "* IP  ";
            text.address(h + 12) << " -> ";
            text.address(h + 16) << " ";
            if (level_ >= 3)
                text << "ver:" << unsigned(h[0] >> 4) << " Id:" << unsigned(in_.be16(p + 4)) << " TTL:"
                     << unsigned(h[8]) << " ";
            if (level_ >= 2)
                text << "length:" << unsigned(length) << " ";
            text << "protocol:" << unsigned(protocol);
            if (level_ >= 2)
                Named(text, kIpProtocols.find(protocol));
            line(text.view(), p);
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
            out_.AppendOutput(in_.data + q, kAttrInfo, payload);
            return;
        }
        if (level_ >= 2) {
            Line text;
            text << "* TCP ";
            Port(text, in_.be16(q), true);
            text << " -> ";
            Port(text, in_.be16(q + 2), true);
            if (level_ >= 3) {
                text << " Header length:" << unsigned(headerLength) << " Flags:";
                static constexpr struct {
                    uint8_t bit;
                    std::string_view name;
                } kFlags[] = {{0x20, " URG"}, {0x10, " ACK"}, {0x08, " PSH"},
                              {0x04, " RST"}, {0x02, " SYN"}, {0x01, " FIN"}};
                for (const auto& f : kFlags)
                    if (in_.data[q + 13] & f.bit)
                        text << f.name;
            }
            line(text.view(), q);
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
            Line text;
            text << "* UDP ";
            Port(text, in_.be16(q), names);
            text << " -> ";
            Port(text, in_.be16(q + 2), names);
            if (level_ >= 3)
                text << " length:" << unsigned(in_.be16(q + 4));
            line(text.view(), q);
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

// Every packet starts with 0x45 (version 4, no options).
size_t IpDecoder::nextCandidate(const DecoderInput& in, size_t p, size_t limit) const
{
    return size_t(FindByte(in.data + p, in.data + limit, 0x45) - in.data);
}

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

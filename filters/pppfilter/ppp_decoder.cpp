// A frame as the decoder reads it:
//
//   7E           flag
//   FF 03        address and control (absent when compressed)
//   00 21        protocol, one byte when it is odd (compressed)
//   ...          information; 7D escapes the next byte, XOR 0x20
//   xx xx        frame check sequence, dropped unverified
//   7E           flag
#include "ppp_decoder.h"

#include <cstring>

#include "decoder_frame/byte_search.h"
#include "decoder_frame/checksums.h"
#include "decoder_frame/text_builder.h"
#include "ppp_names.h"

namespace decoders {
namespace {

constexpr uint8_t kFlag = 0x7E;
constexpr uint8_t kEscape = 0x7D;
constexpr uint32_t kMultilink = 0x003D;
constexpr uint32_t kCompressedTcp = 0x002D;
constexpr uint32_t kUncompressedTcp = 0x002F;
constexpr uint8_t kTcpPsh = 0x08;
constexpr uint8_t kTcpUrg = 0x20;

// Change mask bits of a compressed TCP/IP header.
constexpr uint8_t kNewU = 0x01, kNewW = 0x02, kNewA = 0x04, kNewS = 0x08, kPush = 0x10,
                  kNewI = 0x20, kNewC = 0x40;
// Two masks that cannot occur as plain changes stand for the common cases
// that carry no deltas: echoed interactive traffic and one-way data.
constexpr uint8_t kSpecialMask = 0x0F, kSpecialEcho = 0x0B, kSpecialData = 0x0F;

uint16_t Be16(const uint8_t* b) { return uint16_t(b[0] << 8 | b[1]); }
uint32_t Be32(const uint8_t* b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }
void Put16(uint8_t* b, uint16_t v)
{
    b[0] = uint8_t(v >> 8);
    b[1] = uint8_t(v);
}
void Put32(uint8_t* b, uint32_t v)
{
    Put16(b, uint16_t(v >> 16));
    Put16(b + 2, uint16_t(v));
}

// Frames are unframed a run at a time, up to the next flag or escape.
const uint8_t* FindFlagOrEscape(const uint8_t* p, const uint8_t* end)
{
    return FindEither(p, end, kFlag, kEscape);
}

// Reads the compressed header's fields without ever passing the frame's end.
class Reader {
public:
    Reader(const uint8_t* data, size_t pos, size_t end) : data_(data), pos_(pos), end_(end) {}
    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    uint8_t byte()
    {
        if (pos_ >= end_) {
            ok_ = false;
            return 0;
        }
        return data_[pos_++];
    }
    uint16_t word()
    {
        const uint16_t high = byte();
        return uint16_t(high << 8 | byte());
    }
    // A delta: one byte 1 to 255, or 0 followed by 16 bits.
    uint16_t delta()
    {
        const uint8_t b = byte();
        return b != 0 ? b : word();
    }

private:
    const uint8_t* data_;
    size_t pos_, end_;
    bool ok_ = true;
};

}  // namespace

void PppDecoder::Connection::load(const uint8_t* h)
{
    versionAndLength = h[0];
    typeOfService = h[1];
    totalLength = Be16(h + 2);
    identification = Be16(h + 4);
    fragment = Be16(h + 6);
    timeToLive = h[8];
    protocol = h[9];
    headerChecksum = Be16(h + 10);
    source = Be32(h + 12);
    destination = Be32(h + 16);
    const uint8_t* t = h + 20;
    sourcePort = Be16(t);
    destinationPort = Be16(t + 2);
    sequence = Be32(t + 4);
    acknowledgement = Be32(t + 8);
    dataOffset = t[12] >> 4;
    flags = t[13] & 0x3F;
    window = Be16(t + 14);
    tcpChecksum = Be16(t + 16);
    urgentPointer = Be16(t + 18);
}

void PppDecoder::Connection::store(uint8_t* h) const
{
    h[0] = versionAndLength;
    h[1] = typeOfService;
    Put16(h + 2, totalLength);
    Put16(h + 4, identification);
    Put16(h + 6, fragment);
    h[8] = timeToLive;
    h[9] = protocol;
    Put16(h + 10, headerChecksum);
    Put32(h + 12, source);
    Put32(h + 16, destination);
    uint8_t* t = h + 20;
    Put16(t, sourcePort);
    Put16(t + 2, destinationPort);
    Put32(t + 4, sequence);
    Put32(t + 8, acknowledgement);
    t[12] = uint8_t(dataOffset << 4);
    t[13] = flags;
    Put16(t + 14, window);
    Put16(t + 16, tcpChecksum);
    Put16(t + 18, urgentPointer);
}

void PppDecoder::reset()
{
    slots_ = {};
    current_ = 0;
    // A toss left by the previous capture would make the same bytes decode
    // differently depending on what was decoded before.
    toss_ = false;
    closingFlag_ = SIZE_MAX;
}

// A frame starts at a flag.
size_t PppDecoder::nextCandidate(const DecoderInput& in, size_t p, size_t limit) const
{
    return size_t(FindByte(in.data + p, in.data + limit, kFlag) - in.data);
}

size_t PppDecoder::step(const DecoderInput& in, size_t p, uint32_t infoLevel, FilterOutput& out)
{
    const bool closedAFrame = p == closingFlag_;
    closingFlag_ = SIZE_MAX;
    if (in.has(p, 3) && in.data[p] == kFlag && in.data[p + 1] != kFlag) {
        const uint8_t* end = in.data + in.count;
        size_t i = size_t(FindFlagOrEscape(in.data + p + 1, end) - in.data);
        // Most frames hold no escape: they are decoded where they lie.
        if (i < in.count && in.data[i] == kFlag) {
            const size_t collected = i - (p + 1);
            if (collected <= kFrameLimit - 1 && collected > 6) {
                decode({in.data + p + 1, in.attrs + p + 1, collected - 2}, infoLevel, out);
                closingFlag_ = i;
                return i;
            }
        } else {
            Frame& f = frame_;
            size_t collected = 0;
            i = p + 1;
            bool closed = false, overlong = false;
            while (i < in.count) {
                // The bytes up to the next flag or escape go over in one piece.
                const size_t run = size_t(FindFlagOrEscape(in.data + i, end) - in.data);
                const size_t room = kFrameLimit - 1 - collected;
                const size_t n = run - i < room ? run - i : room;
                std::memcpy(f.data.data() + collected, in.data + i, n);
                std::memcpy(f.attrs.data() + collected, in.attrs + i, n);
                collected += n;
                i += n;
                if (i < run) {
                    overlong = true;
                    break;
                }
                if (i == in.count)
                    break;
                if (in.data[i] == kFlag) {
                    closed = true;
                    break;
                }
                // An escape: the byte after it, whatever it is, XOR 0x20.
                if (i + 1 >= in.count)
                    break;
                if (collected == kFrameLimit - 1) {
                    overlong = true;
                    break;
                }
                ++i;
                f.data[collected] = in.data[i] ^ 0x20;
                f.attrs[collected] = in.attrs[i];
                ++collected;
                ++i;
            }
            if (closed && !overlong && collected > 6) {
                decode({f.data.data(), f.attrs.data(), collected - 2}, infoLevel, out);
                closingFlag_ = i;
                return i;
            }
        }
    }
    if (!closedAFrame)
        out.AppendOutput(in.data[p], in.attrs[p]);
    return p + 1;
}

bool PppDecoder::decompress(const FrameView& f, size_t& pos)
{
    Reader r(f.data, pos, f.length);
    const uint8_t mask = r.byte();
    const size_t afterMask = r.pos();
    if (!r.ok())
        return false;

    size_t slot = current_;
    if (mask & kNewC) {
        slot = r.byte();
        if (!r.ok())
            return false;
        if (slot >= kSlots || !slots_[slot].inUse) {
            // Until a packet names a connection we know, deltas would be
            // applied to the wrong headers.
            toss_ = true;
            pos = afterMask;
            return false;
        }
    } else if (toss_) {
        pos = afterMask;
        return false;
    }

    Connection c = slots_[slot];
    c.tcpChecksum = r.word();
    c.flags = (mask & kPush) ? uint8_t(c.flags | kTcpPsh) : uint8_t(c.flags & ~kTcpPsh);
    const uint32_t lastData = uint32_t(c.totalLength) - kHeaders;
    switch (mask & kSpecialMask) {
    case kSpecialEcho:
        c.sequence += lastData;
        c.acknowledgement += lastData;
        break;
    case kSpecialData:
        c.sequence += lastData;
        break;
    default:
        if (mask & kNewU) {
            c.flags |= kTcpUrg;
            c.urgentPointer = r.delta();
        } else {
            c.flags &= uint8_t(~kTcpUrg);
        }
        if (mask & kNewW)
            c.window = uint16_t(c.window + r.delta());
        if (mask & kNewA)
            c.acknowledgement += r.delta();
        if (mask & kNewS)
            c.sequence += r.delta();
        break;
    }
    c.identification = uint16_t(c.identification + ((mask & kNewI) ? r.delta() : 1));
    if (!r.ok())
        return false;  // the header runs past the frame: nothing is changed

    c.totalLength = uint16_t(f.length - r.pos() + kHeaders);
    uint8_t headers[kHeaders];
    c.headerChecksum = 0;
    c.store(headers);
    c.headerChecksum = uint16_t(~InternetChecksum(headers, 20));
    slots_[slot] = c;
    current_ = slot;
    if (mask & kNewC)
        toss_ = false;
    pos = r.pos();
    return true;
}

void PppDecoder::decode(FrameView f, uint32_t level, FilterOutput& out)
{
    const size_t length = f.length;
    size_t pos = 0;
    const bool addressAndControl = f.data[0] == 0xFF && f.data[1] == 0x03;
    if (addressAndControl)
        pos = 2;
    uint32_t protocol = f.data[pos];
    if (protocol & 1) {
        pos += 1;
    } else {
        protocol = uint32_t(f.data[pos] << 8 | f.data[pos + 1]);
        pos += 2;
    }
    const size_t protocolEnd = pos;

    bool multilink = false, beginning = false;
    uint32_t sequence = 0, inner = 0;
    if (protocol == kMultilink && length - pos >= 6) {
        multilink = true;
        beginning = f.data[pos] & 0x80;
        sequence = uint32_t(f.data[pos + 1]) << 16 | uint32_t(f.data[pos + 2]) << 8 | f.data[pos + 3];
        inner = uint32_t(f.data[pos + 4] << 8 | f.data[pos + 5]);
        pos += 6;
    }

    // Only a header rebuilt or saved by this very frame goes out: a stale
    // one in front of a packet that was not rebuilt would forge a packet.
    bool withHeaders = false;
    if (protocol == kUncompressedTcp && length - pos > 9 && f.data[pos + 9] < kSlots) {
        current_ = f.data[pos + 9];
        // The slot number stood in the protocol field, and is put back in
        // a copy of the frame: the input is the host's.
        if (f.data != frame_.data.data()) {
            std::memcpy(frame_.data.data(), f.data, f.length + 2);
            std::memcpy(frame_.attrs.data(), f.attrs, f.length + 2);
            f = {frame_.data.data(), frame_.attrs.data(), f.length};
        }
        frame_.data[pos + 9] = 6;
        if (length - pos >= kHeaders) {
            slots_[current_].load(&f.data[pos]);
            slots_[current_].inUse = true;
            pos += kHeaders;
            withHeaders = true;
        }
    } else if (protocol == kCompressedTcp) {
        withHeaders = decompress(f, pos);
    }

    if (level >= 1) {
        TextBuilder<256> line;
        line << "* PPP";
        if (level == 1)
            line << (addressAndControl ? " Uncomp," : " Comp,");
        else
            line << (addressAndControl ? " Uncompressed frame," : " Compressed frame,");
        if (level >= 3)
            line << " length:" << unsigned(length - protocolEnd);
        if (level >= 2) {
            line << " protocol:" << unsigned(protocol);
            if (const std::string_view name = kPppProtocols.find(protocol); !name.empty())
                line << " (" << name << ")";
            // Only a first fragment carries the inner protocol; on the others
            // these bytes are data, and no fragment details are shown.
            const std::string_view innerName = multilink ? kPppProtocols.find(inner) : std::string_view();
            if (!innerName.empty()) {
                line << " (" << innerName << ")";
                line << " seq num:" << unsigned(sequence);
                if (beginning)
                    line << " BE";
            }
        }
        out.AppendOutputText(line.view(), uint8_t((f.attrs[pos] & kAttrSent) | 0x0E));
    }
    if (withHeaders && slots_[current_].inUse) {
        uint8_t headers[kHeaders];
        slots_[current_].store(headers);
        out.AppendOutput(headers, f.attrs[pos], kHeaders);
    }
    out.AppendOutput(f.data + pos, f.attrs + pos, length - pos);
    if (level >= 1)
        out.AppendOutputText("* PPP End", uint8_t((f.attrs[length] & kAttrSent) | 0x0E));
}

}  // namespace decoders

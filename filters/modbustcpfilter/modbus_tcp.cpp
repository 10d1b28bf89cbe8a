#include "modbus_tcp.h"

#include "decoder_frame/byte_search.h"

namespace decoders {

// A frame never starts on information text that an earlier decoder wrote
// (its attribute has the information bit); any transaction number may.
bool ModbusTcpFraming::mayStart(const DecoderInput& in, size_t p) const
{
    return in.has(p, 4) && (in.attrs[p] & kAttrInfo) == 0 && in.data[p + 2] == 0 && in.data[p + 3] == 0;
}

// Text between frames holds no zero bytes, and a header has two at offsets
// 2 and 3: only where one is found is the rest tested.
size_t ModbusTcpFraming::nextCandidate(const DecoderInput& in, size_t p, size_t limit) const
{
    while (p < limit && in.has(p + 7)) {
        const size_t end = limit + 2 < in.count ? limit + 2 : in.count;
        const size_t zero = size_t(FindByte(in.data + p + 2, in.data + end, 0) - in.data);
        if (zero == end)
            break;
        const size_t q = zero - 2;
        if (mayStart(in, q) && in.has(q + 7) && modbus::FindFunction(in.data[q + 7] & 0x7F) != nullptr)
            return q;
        p = q + 1;
    }
    return limit;
}

// The header's length field counts the bytes after it: a frame is taken
// only where it agrees with the layout, so that bytes that merely look like
// a header (two zero bytes, a known function code) are never decoded.
// Where the function code alone cannot tell a request from its response,
// this is what does:
// - read exception status: 2 for the request (unit, function), 3 for the
//   response (plus the status byte);
// - read requests and responses, write multiple coils or registers: a
//   request repeated without an answer, or a response followed by the next
//   frame, would otherwise pass for the other layout.
bool ModbusTcpFraming::accepts(const DecoderInput& in, size_t p, size_t length, modbus::FrameKind,
                               bool) const
{
    return in.be16(p + 4) == length - 6;
}

}  // namespace decoders

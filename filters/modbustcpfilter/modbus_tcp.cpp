#include "modbus_tcp.h"

#include "decoder_frame/byte_search.h"

namespace decoders {

// The first byte's bit 1 must be clear: a transaction number's high byte
// is small in practice, and this keeps text from looking like headers.
bool ModbusTcpFraming::mayStart(const DecoderInput& in, size_t p) const
{
    return in.has(p, 4) && (in.data[p] & 0x02) == 0 && in.data[p + 2] == 0 && in.data[p + 3] == 0;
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

// Where the function code alone cannot tell a request from its response,
// the header's length field (the bytes after it) does:
// - read exception status: 2 for the request (unit, function), 3 for the
//   response (plus the status byte);
// - write multiple coils or registers: a response followed by the next frame
//   would otherwise pass for a request whose byte count is that frame's
//   first byte.
bool ModbusTcpFraming::accepts(const DecoderInput& in, size_t p, size_t length, modbus::FrameKind kind,
                               bool responseExpected) const
{
    const uint16_t lengthField = in.be16(p + 4);
    const bool statusResponse = responseExpected && in.has(p, 9) && lengthField == 3;
    switch (kind) {
    case modbus::FrameKind::ExceptionStatusRequest:
        return !statusResponse;
    case modbus::FrameKind::ExceptionStatusResponse:
        return statusResponse;
    case modbus::FrameKind::WriteMultipleRequest:
        return lengthField == length - 6;
    default:
        return true;
    }
}

}  // namespace decoders

#include "modbus_tcp.h"

namespace decoders {

// The first byte's bit 1 must be clear: a transaction number's high byte
// is small in practice, and this keeps text from looking like headers.
bool ModbusTcpFraming::mayStart(const DecoderInput& in, size_t p) const
{
    return in.has(p, 4) && (in.data[p] & 0x02) == 0 && in.data[p + 2] == 0 && in.data[p + 3] == 0;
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

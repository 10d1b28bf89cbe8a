#include "modbus_tcp.h"

namespace decoders {

// The first byte's bit 1 must be clear: a transaction number's high byte
// is small in practice, and this keeps text from looking like headers.
bool ModbusTcpFraming::mayStart(const DecoderInput& in, size_t p) const
{
    return in.has(p, 4) && (in.data[p] & 0x02) == 0 && in.data[p + 2] == 0 && in.data[p + 3] == 0;
}

// Read exception status has no request data, so its request and response
// differ only in length. The header's length field tells them apart: 2 for
// the request (unit, function), 3 for the response (plus the status byte).
bool ModbusTcpFraming::accepts(const DecoderInput& in, size_t p, size_t, ModbusFrame kind,
                               bool responseExpected) const
{
    const bool statusResponse = responseExpected && in.has(p, 9) && in.be16(p + 4) == 3;
    if (kind == ModbusFrame::ExceptionStatusRequest)
        return !statusResponse;
    if (kind == ModbusFrame::ExceptionStatusResponse)
        return statusResponse;
    return true;
}

}  // namespace decoders

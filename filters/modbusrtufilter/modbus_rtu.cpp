/*
 * Finds candidate RTU frames by the function byte that follows a station byte, with its 0x80
 * exception bit masked off. A candidate is kept only when its last two bytes hold the CRC of the
 * rest, low byte first.
 */
#include "modbus/modbus_rtu.h"

#include "decoder_frame/checksums.h"

namespace decoders {

size_t ModbusRtuFraming::nextCandidate(const DecoderInput& in, size_t p, size_t limit) const
{
    for (; p < limit && in.has(p + 1); ++p)
        if (modbus::FindFunction(in.data[p + 1] & 0x7F) != nullptr)
            return p;
    // No start was found before limit, so limit itself is returned.
    return limit;
}

bool ModbusRtuFraming::accepts(const DecoderInput& in, size_t p, size_t length, modbus::FrameKind, bool) const
{
    const uint16_t crc = ModbusCrc16(in.data + p, length - 2);
    return in.data[p + length - 2] == (crc & 0xFF) && in.data[p + length - 1] == (crc >> 8);
}

}  // namespace decoders

#pragma once
// Modbus RTU: station byte, function, data, CRC-16 low byte first. A frame is
// recognised only by a matching CRC.
#include "modbus/modbus_decoder.h"

namespace decoders {

class ModbusRtuFraming final : public ModbusFraming {
public:
    size_t headerLength() const override { return 1; }
    size_t trailerLength() const override { return 2; }
    size_t unitOffset() const override { return 0; }
    std::string_view unitLabel() const override { return "station"; }
    bool mayStart(const DecoderInput&, size_t) const override { return true; }
    size_t nextCandidate(const DecoderInput& in, size_t p, size_t limit) const override;
    bool accepts(const DecoderInput& in, size_t p, size_t length, modbus::FrameKind kind,
                 bool responseExpected) const override;
};

// The protocol of the "Modbus RTU" plug-in.
class ModbusRtuDecoder : public ModbusDecoder {
public:
    ModbusRtuDecoder() : ModbusDecoder(Framing()) {}

private:
    // The framing holds nothing, so one serves every decoder, and it exists
    // before the decoder asks it for its constants.
    static const ModbusRtuFraming& Framing()
    {
        static const ModbusRtuFraming framing;
        return framing;
    }
};

}  // namespace decoders

#pragma once
// Modbus TCP: a 7-byte header (transaction, protocol identifier 0, length,
// unit) before the function, no checksum. Frames are recognised by that
// pattern, the function code and their length.
#include "modbus/modbus_decoder.h"

namespace decoders {

class ModbusTcpFraming final : public ModbusFraming {
public:
    size_t headerLength() const override { return 7; }
    size_t trailerLength() const override { return 0; }
    size_t unitOffset() const override { return 6; }
    std::string_view unitLabel() const override { return "Unit ID"; }
    bool mayStart(const DecoderInput& in, size_t p) const override;
    size_t nextCandidate(const DecoderInput& in, size_t p, size_t limit) const override;
    bool accepts(const DecoderInput& in, size_t p, size_t length, modbus::FrameKind kind,
                 bool responseExpected) const override;
};

// The protocol of the "Modbus TCP" plug-in.
class ModbusTcpDecoder : public ModbusDecoder {
public:
    ModbusTcpDecoder() : ModbusDecoder(Framing()) {}

private:
    // The framing holds nothing, so one serves every decoder, and it exists
    // before the decoder asks it for its constants.
    static const ModbusTcpFraming& Framing()
    {
        static const ModbusTcpFraming framing;
        return framing;
    }
};

}  // namespace decoders

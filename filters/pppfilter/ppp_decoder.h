#pragma once
// PPP in HDLC-like framing: frames between 0x7E flags with 0x7D escapes are
// unframed and stripped of address, control, protocol and check fields, and
// Van Jacobson compressed TCP/IP headers are rebuilt, so that an IP decoder
// in a later slot sees whole IPv4 and TCP headers.
#include <array>
#include <cstdint>

#include "decoder_frame/decoder.h"

namespace decoders {

class PppDecoder : public Decoder {
public:
    void reset() override;
    size_t nextCandidate(const DecoderInput& in, size_t p, size_t limit) const override;
    size_t step(const DecoderInput& in, size_t p, uint32_t infoLevel, FilterOutput& out) override;

    // One connection's saved IPv4 and TCP headers (no options).
    struct Connection {
        uint8_t versionAndLength = 0, typeOfService = 0;
        uint16_t totalLength = 0, identification = 0, fragment = 0;
        uint8_t timeToLive = 0, protocol = 0;
        uint16_t headerChecksum = 0;
        uint32_t source = 0, destination = 0;
        uint16_t sourcePort = 0, destinationPort = 0;
        uint32_t sequence = 0, acknowledgement = 0;
        uint8_t dataOffset = 0, flags = 0;
        uint16_t window = 0, tcpChecksum = 0, urgentPointer = 0;
        bool inUse = false;

        void load(const uint8_t* headers);
        void store(uint8_t* headers) const;
    };
    static constexpr size_t kSlots = 16;
    static constexpr size_t kHeaders = 40;

private:
    static constexpr size_t kFrameLimit = 2048;

    // A frame's bytes without the flags, the escapes and the two check
    // bytes: in the input itself when it holds no escape, else collected.
    struct FrameView {
        const uint8_t* data;
        const uint8_t* attrs;
        size_t length;
    };
    struct Frame {
        std::array<uint8_t, kFrameLimit> data{};
        std::array<uint8_t, kFrameLimit> attrs{};
    };

    void decode(FrameView frame, uint32_t infoLevel, FilterOutput& out);
    bool decompress(const FrameView& frame, size_t& pos);

    std::array<Connection, kSlots> slots_{};
    size_t current_ = 0;
    bool toss_ = false;
    // The flag that closed the last frame: it may open the next one too
    // (frames that share one flag), else it is passed over, not copied.
    size_t closingFlag_ = SIZE_MAX;
    Frame frame_;
};

}  // namespace decoders

#pragma once
// IPv4 packets with a 20-byte header, and the TCP and UDP they carry: the
// headers are checked and dropped, the transported data kept, and the info
// level chooses how much of the headers is described.
#include "decoder_frame/decoder.h"

namespace decoders {

class IpDecoder : public Decoder {
public:
    void reset() override {}
    size_t nextCandidate(const DecoderInput& in, size_t p, size_t limit) const override;
    size_t step(const DecoderInput& in, size_t p, uint32_t infoLevel, FilterOutput& out) override;
};

}  // namespace decoders

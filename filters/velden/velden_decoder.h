#pragma once
// The link between the Velden panel programming software and an operator
// panel: control frames and command frames become one descriptive line each
// (with the parameter fields that matter); every other byte is kept.
#include "decoder_frame/decoder.h"

namespace decoders {

class VeldenDecoder : public Decoder {
public:
    void reset() override {}
    size_t nextCandidate(const DecoderInput& in, size_t p, size_t limit) const override;
    size_t step(const DecoderInput& in, size_t p, uint32_t infoLevel, FilterOutput& out) override;
};

}  // namespace decoders

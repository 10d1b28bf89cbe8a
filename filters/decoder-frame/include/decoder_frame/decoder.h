#pragma once
// One protocol of a decoder plug-in and the run that drives it over the
// input. The run is shared by every decoder; a protocol only says, at each
// position, whether a unit of its protocol starts there.
#include <cstddef>
#include <cstdint>

#include "decoder_frame/filter_output.h"
#include "trz_filter.h"

namespace decoders {

// The host's input for one run. Every read goes through here or is tested
// against count first: captured data ends wherever the capture ended.
struct DecoderInput {
    const uint8_t* data = nullptr;
    const uint8_t* attrs = nullptr;
    size_t count = 0;

    bool has(size_t i) const { return i < count; }
    // Whether the n bytes from i lie inside the input.
    bool has(size_t i, size_t n) const { return i <= count && n <= count - i; }
    uint16_t be16(size_t i) const { return uint16_t(data[i] << 8 | data[i + 1]); }
};

class Decoder {
public:
    virtual ~Decoder() = default;
    // Forgets what an earlier run left: each run starts in the initial state.
    virtual void reset() = 0;
    // The first position in [p, limit) at which a unit of the protocol may
    // start, or limit. The run copies the bytes before it as they are,
    // which is what step would do with each of them, in one go.
    virtual size_t nextCandidate(const DecoderInput&, size_t p, size_t) const { return p; }
    // Looks at position p (< in.count), appends what it decodes or the byte
    // at p, and returns where the next step starts (> p; past the end ends
    // the run).
    virtual size_t step(const DecoderInput& in, size_t p, uint32_t infoLevel, FilterOutput& out) = 0;
};

// The run skeleton: false at once when a callback is missing; otherwise
// clears the output, steps through the input reporting progress, and ends
// with "* Aborted" (abortedAttr) when the user cancels, which still counts as
// success. False as well when the output could not grow.
//
// The host shows position x 1000 / total and answers a step whose value it
// already shows with true at once, so the run asks it only where that value
// changes: as often as the display moves, not once per byte.
bool RunDecoder(Decoder& decoder, const DecoderInput& in, uint32_t infoLevel,
                const DecoderCallbacks& progress, uint8_t abortedAttr, FilterOutput& out);

}  // namespace decoders

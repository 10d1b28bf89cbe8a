#pragma once
// One libFuzzer entry for every decoder: the first input byte picks the info
// level and whether the run is cancelled part-way, the rest is the capture,
// with attributes taken from the bytes themselves so that every attribute
// value occurs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "decoder_frame/decoder.h"

namespace decoders::fuzz {

inline size_t g_cancelAt = 0;
inline size_t g_steps = 0;

inline void Start(uint32_t) { g_steps = 0; }
inline TrzBool Step(uint32_t) { return ++g_steps != g_cancelAt; }
inline void End() {}

inline int Run(Decoder& decoder, uint8_t abortedAttr, const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    const uint32_t level = control & 0x03;
    g_cancelAt = (control & 0x80) ? (control >> 2 & 0x1F) + 1 : 0;
    const uint8_t* bytes = data + 1;
    const size_t count = size - 1;
    std::vector<uint8_t> attrs(count);
    for (size_t i = 0; i < count; ++i)
        attrs[i] = uint8_t(bytes[i] * 31 + i);
    // Exactly the input's own buffers, so reading one byte past them is seen.
    std::vector<uint8_t> copy(bytes, bytes + count);
    FilterOutput out;
    RunDecoder(decoder, {copy.data(), attrs.data(), count}, level, {Start, Step, End}, abortedAttr, out);
    return 0;
}

}  // namespace decoders::fuzz

#define TRZ_DECODER_FUZZER(DecoderType, abortedAttr)                                \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)         \
    {                                                                                \
        static DecoderType decoder;                                                  \
        return decoders::fuzz::Run(decoder, abortedAttr, data, size);                \
    }

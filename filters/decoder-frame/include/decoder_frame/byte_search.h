#pragma once
// Finding the next byte that may start a unit, sixteen bytes to a test where
// the processor allows it. Gaps between units are short, so these are
// inline: a library call would cost more than the search.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace decoders {

// The first byte in [p, end) equal to a or b, or end.
inline const uint8_t* FindEither(const uint8_t* p, const uint8_t* end, uint8_t a, uint8_t b)
{
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(char(a)), vb = _mm_set1_epi8(char(b));
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int found = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, va), _mm_cmpeq_epi8(bytes, vb)));
        if (found != 0)
            return p + __builtin_ctz(unsigned(found));
    }
#endif
    for (; p < end; ++p)
        if (*p == a || *p == b)
            return p;
    return end;
}

// The first byte in [p, end) equal to value, or end.
inline const uint8_t* FindByte(const uint8_t* p, const uint8_t* end, uint8_t value)
{
    return FindEither(p, end, value, value);
}

}  // namespace decoders

#pragma once
// Runs a protocol in-process through the shared run skeleton and gives the
// output as text and attributes, for tables of frames and the texts they give.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decoder_frame/decoder.h"
#include "decoder_frame/named_numbers.h"

namespace decoders::testing {

// "01 03 0a" or "01030A" to bytes; anything not a hex digit separates.
std::vector<uint8_t> Hex(std::string_view text);
std::string Bytes(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts);

struct Decoded {
    bool ok = false;
    std::string text;            // the output bytes
    std::vector<uint8_t> attrs;  // their attributes
    size_t steps = 0;            // ProgressStep calls
};

// attrs empty: every input byte gets attr. cancelAtStep > 0: the step of
// that number (1-based) answers false.
Decoded Decode(Decoder& decoder, const std::vector<uint8_t>& data, uint32_t infoLevel = 0,
               uint8_t attr = 0, std::vector<uint8_t> attrs = {}, size_t cancelAtStep = 0,
               uint8_t abortedAttr = 0x0A);

// The index finds, for every number up to last, the name that searching the
// table from its last row towards its first finds.
template <size_t N>
::testing::AssertionResult FindsWhatASearchFromTheEndFinds(const NameIndex<N>& index,
                                                           const NamedNumber (&table)[N], uint32_t last)
{
    for (uint32_t number = 0; number <= last; ++number) {
        std::string_view expected;
        for (size_t row = N; row-- > 0;)
            if (table[row].number == number) {
                expected = table[row].name;
                break;
            }
        if (index.find(number) != expected)
            return ::testing::AssertionFailure() << number << ": \"" << index.find(number) << "\", not \""
                                                 << expected << "\"";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace decoders::testing

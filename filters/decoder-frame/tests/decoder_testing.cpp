/*
 * Helpers that turn hex text into test bytes and run a decoder in-process through RunDecoder, with
 * progress callbacks that count steps. Decode resets the file-level step count and cancel point
 * before each run, so one run must end before the next starts.
 */
#include "decoder_testing.h"

#include <cctype>

namespace decoders::testing {
namespace {

size_t g_steps = 0;
size_t g_cancelAt = 0;

void Start(uint32_t) {}
TrzBool Step(uint32_t)
{
    ++g_steps;
    // Only the g_cancelAt-th call answers false, and zero never cancels: with cancelAt 1 the first
    // call raises g_steps to 1 and returns false.
    return g_cancelAt == 0 || g_steps != g_cancelAt;
}
void End() {}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

std::vector<uint8_t> Hex(std::string_view text)
{
    std::vector<uint8_t> out;
    // high holds a pending high nibble, -1 for none; a separator drops a lone digit, so "1 23"
    // traces as high=1, reset, high=2, then pushes 0x23, and a trailing odd digit is lost.
    int high = -1;
    for (char c : text) {
        const int v = HexValue(c);
        if (v < 0) {
            high = -1;
            continue;
        }
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

std::string Bytes(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Decoded Decode(Decoder& decoder, const std::vector<uint8_t>& data, uint32_t infoLevel, uint8_t attr,
               std::vector<uint8_t> attrs, size_t cancelAtStep, uint8_t abortedAttr)
{
    if (attrs.empty())
        attrs.assign(data.size(), attr);
    g_steps = 0;
    g_cancelAt = cancelAtStep;
    FilterOutput out;
    Decoded result;
    result.ok = RunDecoder(decoder, {data.data(), attrs.data(), data.size()}, infoLevel,
                           {Start, Step, End}, abortedAttr, out);
    // With no output the text and attributes stay empty, and the copies never read from an output
    // buffer that was not allocated.
    if (out.size() > 0) {
        result.text.assign(reinterpret_cast<const char*>(out.data()), out.size());
        result.attrs.assign(out.attrs(), out.attrs() + out.size());
    }
    result.steps = g_steps;
    return result;
}

}  // namespace decoders::testing

// The four entry points of every decoder plug-in. State is per library: the
// callbacks of the current run and the output that the host reads.
#include <cstring>

#include "decoder_frame/decoder.h"
#include "decoder_frame/plugin.h"
#include "trz_filter.h"

namespace {

DecoderCallbacks g_progress = {nullptr, nullptr, nullptr};
// Freed with the library, so the host must copy before it unloads.
decoders::FilterOutput g_output;

}  // namespace

extern "C" {

uint32_t GetInterfaceVersion(void) { return FILTER_INTERFACE_VERSION; }

uint32_t GetUIName(char* name)
{
    const char* text = decoders::ThisPlugin().uiName;
    const size_t size = std::strlen(text) + 1;
    std::memcpy(name, text, size);
    return static_cast<uint32_t>(size);
}

TrzBool SetCallbackProgressAddr(ProgressStartFn start, ProgressStepFn step, ProgressEndFn end)
{
    g_progress = {start, step, end};
    return start != nullptr && step != nullptr && end != nullptr;
}

TrzBool Filter(const uint8_t* data, const uint8_t* attrs, int32_t count, uint8_t** outData,
               uint8_t** outAttrs, int32_t* outCount, uint32_t infoLevel)
{
    if (count < 0 || (count > 0 && (data == nullptr || attrs == nullptr)) || outData == nullptr ||
        outAttrs == nullptr || outCount == nullptr)
        return false;
    // Nothing thrown may cross into the host.
    try {
        const auto& plugin = decoders::ThisPlugin();
        const decoders::DecoderInput in{data, attrs, static_cast<size_t>(count)};
        if (!decoders::RunDecoder(plugin.decoder(), in, infoLevel, g_progress, plugin.abortedAttr,
                                  g_output))
            return false;
    } catch (...) {
        return false;
    }
    *outData = g_output.data();
    *outAttrs = g_output.attrs();
    *outCount = static_cast<int32_t>(g_output.size());
    return true;
}

}  // extern "C"

#include "decoder_frame/decoder.h"

#include <algorithm>

namespace decoders {

bool RunDecoder(Decoder& decoder, const DecoderInput& in, uint32_t infoLevel,
                const DecoderCallbacks& progress, uint8_t abortedAttr, FilterOutput& out)
{
    if (progress.ProgressStart == nullptr || progress.ProgressStep == nullptr || progress.ProgressEnd == nullptr)
        return false;
    out.clear();
    decoder.reset();
    progress.ProgressStart(static_cast<uint32_t>(in.count));

    size_t p = 0;
    while (p < in.count) {
        // A step always moves on, so a protocol slip cannot hang the run.
        const size_t next = std::max(decoder.step(in, p, infoLevel, out), p + 1);
        if (out.failed()) {
            progress.ProgressEnd();
            return false;
        }
        if (!progress.ProgressStep(static_cast<uint32_t>(std::min(next, in.count)))) {
            progress.ProgressEnd();
            out.AppendOutputText("* Aborted", abortedAttr);
            return !out.failed();
        }
        p = next;
    }
    progress.ProgressEnd();
    return true;
}

}  // namespace decoders

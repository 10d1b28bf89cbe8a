#include "decoder_frame/decoder.h"

#include <algorithm>

namespace decoders {

bool RunDecoder(Decoder& decoder, const DecoderInput& in, uint32_t infoLevel,
                const ProgressCallbacks& progress, uint8_t abortedAttr, FilterOutput& out)
{
    if (progress.start == nullptr || progress.step == nullptr || progress.end == nullptr)
        return false;
    out.clear();
    decoder.reset();
    progress.start(static_cast<uint32_t>(in.count));

    size_t p = 0;
    while (p < in.count) {
        // A step always moves on, so a protocol slip cannot hang the run.
        const size_t next = std::max(decoder.step(in, p, infoLevel, out), p + 1);
        if (out.failed()) {
            progress.end();
            return false;
        }
        if (!progress.step(static_cast<uint32_t>(std::min(next, in.count)))) {
            progress.end();
            out.appendText("* Aborted", abortedAttr);
            return !out.failed();
        }
        p = next;
    }
    progress.end();
    return true;
}

}  // namespace decoders

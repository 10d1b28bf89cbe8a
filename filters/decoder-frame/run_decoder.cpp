#include "decoder_frame/decoder.h"

#include <algorithm>

namespace decoders {
namespace {

// The value the host's display shows for a position, and the first position
// at which it shows another.
class ShownProgress {
public:
    explicit ShownProgress(size_t total) : total_(total == 0 ? 1 : total) { advance(0); }
    size_t nextChange() const { return nextChange_; }
    void advance(size_t position)
    {
        const uint64_t value = uint64_t(position) * 1000 / total_;
        // The smallest position whose value is above this one's.
        nextChange_ = size_t(((value + 1) * total_ + 999) / 1000);
    }

private:
    uint64_t total_;
    size_t nextChange_ = 0;
};

}  // namespace

bool RunDecoder(Decoder& decoder, const DecoderInput& in, uint32_t infoLevel,
                const DecoderCallbacks& progress, uint8_t abortedAttr, FilterOutput& out)
{
    if (progress.ProgressStart == nullptr || progress.ProgressStep == nullptr || progress.ProgressEnd == nullptr)
        return false;
    out.clear();
    // Decoded text makes an output up to four or five times its input.
    out.expect(4 * in.count);
    decoder.reset();
    progress.ProgressStart(static_cast<uint32_t>(in.count));

    ShownProgress shown(in.count);
    size_t p = 0;
    while (p < in.count) {
        // Plain bytes are copied up to the next display change at most, so
        // that a cancel there cuts the output where a step per byte would.
        size_t next = decoder.nextCandidate(in, p, std::min(shown.nextChange(), in.count));
        if (next > p)
            out.AppendOutput(in.data + p, in.attrs + p, next - p);
        else
            // A step always moves on, so a protocol slip cannot hang the run.
            next = std::max(decoder.step(in, p, infoLevel, out), p + 1);
        if (out.failed()) {
            progress.ProgressEnd();
            return false;
        }
        if (next >= shown.nextChange()) {
            const size_t position = std::min(next, in.count);
            shown.advance(position);
            if (!progress.ProgressStep(static_cast<uint32_t>(position))) {
                progress.ProgressEnd();
                out.AppendOutputText("* Aborted", abortedAttr);
                return !out.failed();
            }
        }
        p = next;
    }
    progress.ProgressEnd();
    return true;
}

}  // namespace decoders

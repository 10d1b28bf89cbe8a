// Frames as the decoder reads them:
//
//   15 "0176" 03        negative acknowledgement (06 "0167" 03 ack,
//                       04 "0165" 03 end of transmission)
//   02 ...... "VQ" ...  command frame: STX, the two command letters at
//                       offsets 7 and 8, parameters from offset 12 as fields
//                       each ended by LF, then ETX (03)
//
// Offsets 1 to 6 and 9 to 11 carry nothing the decoder shows. Some commands
// mark their parameters further with ENQ (05) and BEL (07); a driver image
// ends with 02 FF FF FF.
#include "velden_decoder.h"

#include <array>
#include <cstring>
#include <string_view>

#include "decoder_frame/text_builder.h"

namespace decoders {
namespace {

constexpr uint8_t kStx = 0x02, kEtx = 0x03, kEnq = 0x05, kBel = 0x07, kLf = 0x0A;

enum class Kind {
    Fixed,          // next step at p + 15
    AfterEtx15,     // next step after the first ETX from p + 15
    AfterEtx12,     // next step after the first ETX from p + 12
    Baudrate,
    Version,
    DriverVersion,
    DownloadDriver,
    DriverConfig,
    Block,
    TextLibrary,
};

struct Command {
    char letters[3];
    std::string_view line;
    Kind kind;
};

// Tested in this order; the first whose letters match decides.
constexpr Command kCommands[] = {
    {"TF", "Switch to Transfer (TF)", Kind::Fixed},
    {"RU", "Switch to Run (RU)", Kind::Fixed},
    // The baud rate goes between the two halves.
    {"BS", "Set baudrate to ", Kind::Baudrate},
    {"VQ", "Request version (VQ)", Kind::Version},
    {"VS", "Send version (VS)", Kind::Version},
    {"DD", "Request driver version (DD)", Kind::AfterEtx15},
    {"DR", "Driver version (DR)", Kind::DriverVersion},
    {"PM", "Prepare new project (PM)", Kind::Fixed},
    {"DS", "Select driver (DS)", Kind::AfterEtx15},
    {"DL", "Download driver (DL): ", Kind::DownloadDriver},
    {"DC", "Driver config (DC): ", Kind::DriverConfig},
    {"SN", "Setup (SN): ", Kind::AfterEtx12},
    {"SY", "Symbol (SY): ", Kind::AfterEtx12},
    {"MC", "Macro (MC): ", Kind::AfterEtx12},
    {"EX", "Expansion cards (EX): ", Kind::AfterEtx12},
    {"NC", "Connections (NC): ", Kind::AfterEtx12},
    {"NS", "Services (NS): ", Kind::AfterEtx12},
    {"TX", "Block (TX): ", Kind::Block},
    {"AG", "Alarm groups (AG): ", Kind::AfterEtx12},
    {"FK", "Function keys (FK): ", Kind::AfterEtx12},
    {"AO", "Alarms (AO): ", Kind::AfterEtx12},
    {"LD", "Leds (LD): ", Kind::AfterEtx12},
    // The passwords themselves are never shown.
    {"PW", "Passwords (PW): ", Kind::AfterEtx12},
    {"TL", "Text library (TL): ", Kind::TextLibrary},
    {"UC", "Unicode character (UC)", Kind::AfterEtx15},
    {"MO", "Modem (MO)", Kind::AfterEtx15},
    {"RS", "Recipe setup (RS)", Kind::AfterEtx15},
};

// The first byte of every frame the decoder knows.
constexpr auto kFrameStart = [] {
    std::array<bool, 256> start{};
    start[0x15] = start[0x06] = start[0x04] = start[kStx] = true;
    return start;
}();

bool IsControlFrame(const DecoderInput& in, size_t p, uint8_t control, const char* digits)
{
    return in.has(p, 6) && in.data[p] == control && std::memcmp(in.data + p + 1, digits, 4) == 0 &&
           in.data[p + 5] == kEtx;
}

// One parameter field: [begin, end) up to its LF. A field that runs to the
// end of the input has no LF; then next lies past the end, which ends the run.
struct Field {
    size_t begin, end, next;
    bool complete;
};

class CommandStep {
public:
    CommandStep(const DecoderInput& in, size_t p, FilterOutput& out) : in_(in), p_(p), a_(in.attrs[p]), out_(out) {}

    size_t end() const { return in_.count + 1; }

    size_t find(size_t from, uint8_t byte) const
    {
        if (from >= in_.count)
            return in_.count;
        const void* found = std::memchr(in_.data + from, byte, in_.count - from);
        return found != nullptr ? size_t(static_cast<const uint8_t*>(found) - in_.data) : in_.count;
    }
    // The position after the first ETX at or after k; past the end when none.
    size_t afterEtx(size_t k) const
    {
        const size_t x = find(k, kEtx);
        return x < in_.count ? x + 1 : end();
    }
    Field field(size_t q) const
    {
        if (q >= in_.count)
            return {in_.count, in_.count, end(), false};
        const size_t lf = find(q, kLf);
        if (lf == in_.count)
            return {q, lf, end(), false};
        return {q, lf, lf + 1, true};
    }
    // The attribute of the byte at i, or the frame's own at the end.
    uint8_t attr(size_t i) const { return i < in_.count ? in_.attrs[i] : a_; }
    // An unsigned decimal number at q, when one starts there.
    bool number(size_t q, unsigned& value) const
    {
        value = 0;
        size_t i = q;
        for (; i < in_.count && in_.data[i] >= '0' && in_.data[i] <= '9'; ++i)
            value = value * 10 + unsigned(in_.data[i] - '0');
        return i > q;
    }

    void line(std::string_view text) { out_.AppendOutputText(text, a_); }
    void text(std::string_view text, uint8_t attr) { out_.AppendOutputText(text, attr); }
    void copy(size_t from, size_t to)
    {
        if (from < to)
            out_.AppendOutput(in_.data + from, in_.attrs + from, to - from);
    }

    size_t run(const Command& c)
    {
        const size_t p = p_;
        switch (c.kind) {
        case Kind::Fixed:
            line(c.line);
            return p + 15;
        case Kind::AfterEtx15:
            line(c.line);
            return afterEtx(p + 15);
        case Kind::AfterEtx12:
            line(c.line);
            return afterEtx(p + 12);
        case Kind::Baudrate: {
            unsigned baud = 0;
            number(p + 12, baud);
            TextBuilder<64> text;
            text << c.line << baud << " baud (BS)";
            line(text.view());
            return afterEtx(p + 15);
        }
        case Kind::Version: {
            line(c.line);
            const size_t x = find(p + 12, kEtx);
            // The last three bytes before ETX are the frame's check characters.
            if (p + 15 < x) {
                text(": ", attr(p + 12));
                copy(p + 12, x - 3);
            }
            return x + 1;
        }
        case Kind::DriverVersion:
            return driverVersion(c);
        case Kind::DownloadDriver:
            return downloadDriver(c);
        case Kind::DriverConfig:
            return driverConfig(c);
        case Kind::Block:
            return block(c);
        case Kind::TextLibrary:
            return textLibrary(c);
        }
        return p + 1;
    }

private:
    size_t driverVersion(const Command& c)
    {
        line(c.line);
        const size_t x = find(p_ + 12, kEtx);
        if (!(p_ + 18 < x))
            return x + 1;
        text(": ", attr(p_ + 12));
        const Field f1 = field(p_ + 12), f2 = field(f1.next), f3 = field(f2.next);
        copy(f3.begin, f3.end);
        if (!f3.complete)
            return end();
        const Field f4 = field(f3.next);
        text(" v", attr(f4.begin));
        copy(f4.begin, f4.end);
        if (!f4.complete)
            return end();
        const Field f5 = field(f4.next);
        text(".", attr(f5.begin));
        copy(f5.begin, f5.end);
        if (!f5.complete)
            return end();
        const Field f6 = field(f5.next);
        text(".", attr(f6.begin));
        copy(f6.begin, f6.end);
        return f6.complete ? afterEtx(f6.next) : end();
    }

    // The driver image follows the frame; its end sequence is answered by
    // the panel, whose acknowledgement is shown in its place.
    size_t downloadDriver(const Command& c)
    {
        line(c.line);
        const Field f1 = field(p_ + 12), f2 = field(f1.next);
        copy(f2.begin, f2.end);
        if (!f2.complete)
            return end();
        const Field f3 = field(f2.next);
        text(" v", attr(f3.begin));
        copy(f3.begin, f3.end);
        if (!f3.complete)
            return end();
        const size_t etx = find(f3.next, kEtx);
        if (etx == in_.count)
            return end();
        for (size_t s = etx + 1; in_.has(s, 4); ++s) {
            if (in_.data[s] == kStx && in_.data[s + 1] == 0xFF && in_.data[s + 2] == 0xFF && in_.data[s + 3] == 0xFF) {
                text("Ack", in_.has(s + 8) ? in_.attrs[s + 8] : in_.attrs[s]);
                return s + 11;
            }
        }
        // No image end follows: decoding goes on after the frame.
        return etx + 1;
    }

    size_t driverConfig(const Command& c)
    {
        line(c.line);
        const size_t enq = find(p_ + 12, kEnq);
        if (enq == in_.count)
            return end();
        size_t q = enq + 1;
        while (q < in_.count && in_.data[q] != kBel) {
            size_t e = q;
            while (e < in_.count && in_.data[e] != kLf && in_.data[e] != kBel)
                ++e;
            copy(q, e);
            if (e == in_.count)
                return end();
            if (in_.data[e] == kBel) {
                q = e;
                break;
            }
            text(" ", in_.attrs[e]);
            q = e + 1;
        }
        return q < in_.count ? afterEtx(q + 1) : end();
    }

    size_t block(const Command& c)
    {
        line(c.line);
        unsigned value = 0;
        if (!number(p_ + 12, value))
            return afterEtx(p_ + 12);
        TextBuilder<16> number;
        number << value << " ";
        text(number.view(), attr(p_ + 12));
        const Field f1 = field(p_ + 12);
        if (!f1.complete)
            return end();
        const Field f2 = field(f1.next);
        copy(f2.begin, f2.end);
        return f2.complete ? afterEtx(f2.end) : end();
    }

    size_t textLibrary(const Command& c)
    {
        line(c.line);
        const Field f1 = field(p_ + 12);
        copy(f1.begin, f1.end);
        if (!f1.complete)
            return end();
        text(" ", attr(f1.end));
        const Field f2 = field(f1.next);
        if (!f2.complete)
            return end();
        const Field f3 = field(f2.next);
        copy(f3.begin, f3.end);
        if (!f3.complete)
            return end();
        const size_t bel = find(f3.next, kBel);
        return bel < in_.count ? afterEtx(bel + 1) : end();
    }

    const DecoderInput& in_;
    size_t p_;
    uint8_t a_;
    FilterOutput& out_;
};

}  // namespace

size_t VeldenDecoder::nextCandidate(const DecoderInput& in, size_t p, size_t limit) const
{
    while (p < limit && !kFrameStart[in.data[p]])
        ++p;
    return p;
}

size_t VeldenDecoder::step(const DecoderInput& in, size_t p, uint32_t, FilterOutput& out)
{
    if (IsControlFrame(in, p, 0x15, "0176")) {
        out.AppendOutputText("********* NACK *********", in.attrs[p]);
        p += 6;
        // An acknowledgement often follows at once; it belongs to this step.
        if (p >= in.count)
            return p;
    }
    if (IsControlFrame(in, p, 0x06, "0167")) {
        out.AppendOutputText("Ack", in.attrs[p]);
        return p + 6;
    }
    if (IsControlFrame(in, p, 0x04, "0165")) {
        out.AppendOutputText("End of transmission", in.attrs[p]);
        return p + 6;
    }
    if (in.has(p, 15) && in.data[p] == kStx) {
        for (const auto& c : kCommands)
            if (in.data[p + 7] == uint8_t(c.letters[0]) && in.data[p + 8] == uint8_t(c.letters[1]))
                return CommandStep(in, p, out).run(c);
    }
    out.AppendOutput(in.data[p], in.attrs[p]);
    return p + 1;
}

}  // namespace decoders

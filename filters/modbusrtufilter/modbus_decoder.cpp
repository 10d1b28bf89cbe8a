// Modbus frames found by the function table's layouts. The frame, on RTU:
//
//   01        station
//   03        function: read holding registers
//   00 00     first address
//   00 0A     count
//   C5 CD     CRC, low byte first
//
// and on TCP the same function behind a 7-byte header (transaction,
// protocol 0, length, unit) with no CRC.
#include "modbus/modbus_decoder.h"

namespace decoders {

// One decoding step over a candidate frame at p.
class ModbusStep {
public:
    ModbusStep(ModbusDecoder& decoder, const DecoderInput& in, size_t p, FilterOutput& out)
        : decoder_(decoder), in_(in), p_(p), pdu_(p + decoder.headerLength_), text_(out, in.attrs[p])
    {
    }

    uint8_t functionCode() const { return in_.data[pdu_]; }

    // Shows the frame of that layout at p and gives its whole length, or
    // gives 0 when there is none.
    size_t take(const modbus::Handler& handler, std::string_view name)
    {
        size_t pduLength = handler.length;
        if (handler.countAt != 0) {
            if (!in_.has(pdu_, size_t(handler.countAt) + 1))
                return 0;
            pduLength += in_.data[pdu_ + handler.countAt];
        }
        const size_t length = decoder_.headerLength_ + pduLength + decoder_.trailerLength_;
        if (!in_.has(p_, length) ||
            !decoder_.framing_.accepts(in_, p_, length, handler.kind, decoder_.responseExpected_))
            return 0;
        const modbus::Message message{name, decoder_.unitLabel_, in_.data[p_ + decoder_.unitOffset_],
                                      in_.data + pdu_, pduLength};
        // The texts of most frames end in a blank; those that end in a
        // value ("data: ON", "OK") would run into the next frame's name.
        FilterOutput& out = text_.output();
        if (decoder_.textEnd_ == out.size() && out.size() > 0 && out.data()[out.size() - 1] != ' ')
            out.AppendOutput(' ', out.attrs()[out.size() - 1] & kAttrFollowingMask);
        handler.show(message, text_);
        decoder_.textEnd_ = out.size();
        return length;
    }

private:
    ModbusDecoder& decoder_;
    const DecoderInput& in_;
    size_t p_, pdu_;
    ModbusOutputText text_;
};

// One text for all pieces, then the attribute of each piece's first
// character: what a text per piece gives.
void ModbusOutputText::pieces(const modbus::PieceText& text)
{
    const std::string_view all = text.text();
    const size_t at = out_.size();
    out_.AppendOutputText(all, attr_);
    if (out_.size() != at + all.size())
        return;
    uint8_t* attrs = out_.attrs() + at;
    for (const uint16_t start : text.starts())
        if (start < all.size())
            attrs[start] = attr_;
}

void ModbusExceptionText(uint8_t code, uint8_t attr, FilterOutput& out)
{
    ModbusOutputText text(out, attr);
    modbus::ShowException(code, text);
}

size_t ModbusDecoder::step(const DecoderInput& in, size_t p, uint32_t, FilterOutput& out)
{
    const auto copy = [&] {
        out.AppendOutput(in.data[p], in.attrs[p]);
        return p + 1;
    };
    if (!framing_.mayStart(in, p) || !in.has(p + headerLength_))
        return copy();

    ModbusStep s(*this, in, p, out);
    const uint8_t fc = s.functionCode();
    const modbus::Function* function = modbus::FindFunction(fc & 0x7F);
    if (function == nullptr)
        return copy();
    const bool byExpectation = function->pairing == modbus::Pairing::ByExpectation;
    size_t length = 0;

    if (fc & 0x80) {
        // An exception answers the request before it: a request comes next.
        // One that comes while a request is expected answers a request
        // the capture did not hold; its layout alone tells it.
        if ((length = s.take(modbus::kExceptionResponse, function->name))) {
            responseExpected_ = false;
            return p + length;
        }
        return copy();
    }
    switch (function->pairing) {
    case modbus::Pairing::ByExpectation: {
        // The expected layout first; then the other, so that a request left
        // unanswered (a silent slave, the master's retry) or an answer to a
        // request the capture did not hold still decodes. Either way the
        // frame leaves the expectation as its own kind does.
        const modbus::Handler& expected = responseExpected_ ? function->response : function->request;
        const modbus::Handler& other = responseExpected_ ? function->request : function->response;
        if ((length = s.take(expected, function->name))) {
            responseExpected_ = !responseExpected_;
            return p + length;
        }
        if ((length = s.take(other, function->name)))
            return p + length;
        break;
    }
    case modbus::Pairing::Echo:
        if ((length = s.take(function->request, function->name)))
            return p + length;
        break;
    case modbus::Pairing::ByLayout: {
        // The expected layout first here too.
        const bool responseFirst = responseExpected_;
        const modbus::Handler& first = responseFirst ? function->response : function->request;
        const modbus::Handler& second = responseFirst ? function->request : function->response;
        if ((length = s.take(first, function->name))) {
            responseExpected_ = !responseFirst;
            return p + length;
        }
        if ((length = s.take(second, function->name))) {
            responseExpected_ = responseFirst;
            return p + length;
        }
        break;
    }
    }
    return copy();
}

}  // namespace decoders

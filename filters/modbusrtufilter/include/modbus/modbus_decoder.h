#pragma once
// The Modbus function decoder that the RTU and TCP plug-ins share. Frames are
// told apart by function code, length and (for RTU) their CRC; whether a
// request or a response comes next is tracked, because a read request and its
// response share a function code but not a layout. The functions, their
// layouts and texts are the rows of the Modbus function table.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "decoder_frame/decoder.h"
#include "modbus_functions/function_table.h"

namespace decoders {

// How the function (PDU) is wrapped on one transport.
class ModbusFraming {
public:
    virtual ~ModbusFraming() = default;
    // Bytes before the function code, and after the function's data.
    virtual size_t headerLength() const = 0;
    virtual size_t trailerLength() const = 0;
    // Offset of the station or unit byte from the frame's first byte.
    virtual size_t unitOffset() const = 0;
    // "station" or "Unit ID".
    virtual std::string_view unitLabel() const = 0;
    // Whether a frame may start at p at all; tested before the function code.
    virtual bool mayStart(const DecoderInput& in, size_t p) const = 0;
    // The first position in [p, limit) where a frame may start: mayStart
    // holds and a known function code (or an exception to one) follows the
    // header. limit when there is none.
    virtual size_t nextCandidate(const DecoderInput& in, size_t p, size_t limit) const = 0;
    // Whether the length bytes at p (already known to lie inside the input)
    // form a frame of that kind.
    virtual bool accepts(const DecoderInput& in, size_t p, size_t length, modbus::FrameKind kind,
                         bool responseExpected) const = 0;
};

class ModbusDecoder : public Decoder {
public:
    explicit ModbusDecoder(const ModbusFraming& framing)
        : framing_(framing), headerLength_(framing.headerLength()), trailerLength_(framing.trailerLength()),
          unitOffset_(framing.unitOffset()), unitLabel_(framing.unitLabel())
    {
    }
    void reset() override
    {
        responseExpected_ = false;
        textEnd_ = kNoText;
    }
    size_t nextCandidate(const DecoderInput& in, size_t p, size_t limit) const override
    {
        return framing_.nextCandidate(in, p, limit);
    }
    size_t step(const DecoderInput& in, size_t p, uint32_t infoLevel, FilterOutput& out) override;

private:
    friend class ModbusStep;

    const ModbusFraming& framing_;
    // The framing's constants, asked once rather than for every frame.
    size_t headerLength_, trailerLength_, unitOffset_;
    std::string_view unitLabel_;
    bool responseExpected_ = false;
    // Where the last frame's text ended in the output: a frame's text that
    // follows it there is kept apart from it by a blank.
    static constexpr size_t kNoText = SIZE_MAX;
    size_t textEnd_ = kNoText;
};

// The function table's texts in the decoder output: each piece a text of its
// own, starting with the frame's attribute.
class ModbusOutputText final : public modbus::TextSink {
public:
    ModbusOutputText(FilterOutput& out, uint8_t attr) : out_(out), attr_(attr) {}
    void piece(std::string_view text) override { out_.AppendOutputText(text, attr_); }
    void pieces(const modbus::PieceText& text) override;
    FilterOutput& output() const { return out_; }

private:
    FilterOutput& out_;
    uint8_t attr_;
};

// Appends "Exception: " and the text of the exception code, both with attr.
void ModbusExceptionText(uint8_t code, uint8_t attr, FilterOutput& out);

}  // namespace decoders

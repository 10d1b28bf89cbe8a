#pragma once
// The Modbus functions the analyzer knows, one row per function code: its
// name, and for its request and its response the layout of the function part
// and the handler that turns it into text. The decoders find frames with the
// layouts; anything that shows Modbus traffic (a decoder, a simulated slave)
// shows it with the handlers, so a function reads the same everywhere.
//
// The function part (PDU) is the function code and what follows it, without
// the station or unit byte and without the checksum. 16-bit fields are high
// byte first.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "decoder_frame/text_builder.h"

namespace modbus {

// What kind of frame a layout describes, for the transport's own checks
// (Modbus TCP uses its header's length field to tell some of them apart).
enum class FrameKind {
    ReadRequest,
    ReadResponse,
    Exception,
    WriteSingle,
    ExceptionStatusRequest,
    ExceptionStatusResponse,
    WriteMultipleRequest,
    WriteMultipleResponse,
};

// One frame's text: its pieces back to back, and where each piece starts.
// Pieces are built in place, one after the other; an empty piece is none.
class PieceText {
public:
    // The longest text a frame can give: a 255-byte payload of discrete
    // inputs, at 19 characters a byte, with room to spare.
    static constexpr size_t kCapacity = 6144;

    // Starts the next piece; what follows belongs to it.
    PieceText& piece()
    {
        if (pieces_ < kCapacity && (pieces_ == 0 || starts_[pieces_ - 1] != text_.size()))
            starts_[pieces_++] = uint16_t(text_.size());
        return *this;
    }
    // Pieces of one character each, one for every character of chars.
    PieceText& singles(std::string_view chars)
    {
        if (chars.empty())
            return *this;
        piece();
        const size_t first = text_.size();
        text_ << chars;
        for (size_t i = first + 1; i < text_.size() && pieces_ < kCapacity; ++i)
            starts_[pieces_++] = uint16_t(i);
        return *this;
    }
    PieceText& operator<<(std::string_view text)
    {
        text_ << text;
        return *this;
    }
    PieceText& operator<<(unsigned value)
    {
        text_ << value;
        return *this;
    }

    std::string_view text() const { return text_.view(); }
    // The offset of each piece's first character, ascending; the last may
    // equal the text's size when that piece stayed empty.
    std::span<const uint16_t> starts() const { return {starts_, pieces_}; }

private:
    decoders::TextBuilder<kCapacity> text_;
    uint16_t starts_[kCapacity];
    size_t pieces_ = 0;
};

// Receives a function's text, piece by piece. Where a piece starts matters:
// a piece may start a row, so pieces are never joined or split.
class TextSink {
public:
    virtual ~TextSink() = default;
    virtual void piece(std::string_view text) = 0;
    // A frame's pieces at once; a sink that can take them together says so.
    virtual void pieces(const PieceText& text);
};

// One frame's function part, complete, and the unit it was sent to or from.
struct Message {
    std::string_view name;       // the function's name, which a request's text starts with
    std::string_view unitLabel;  // "station" or "Unit ID"
    uint8_t unit = 0;
    const uint8_t* pdu = nullptr;  // the function code first
    size_t size = 0;               // bytes at pdu

    uint16_t be16(size_t i) const { return uint16_t(pdu[i] << 8 | pdu[i + 1]); }
};

// The layout and the text of one direction of a function.
struct Handler {
    FrameKind kind;
    // Bytes of the function part; with a byte count, the bytes up to and
    // including the count, which the counted data then follow.
    uint8_t length;
    // Offset of the byte count in the function part, or 0 for a fixed length.
    uint8_t countAt;
    void (*show)(const Message& message, TextSink& out);
};

// How a response is told from its request.
enum class Pairing {
    // A read: the request and its response share the code but not the
    // layout. Only the one expected next is looked for, and an exception
    // only when a response is expected.
    ByExpectation,
    // The response repeats the request: either is taken in either state and
    // leaves the expectation as it was.
    Echo,
    // The request, then the response, are looked for in either state; their
    // layouts tell them apart.
    ByLayout,
};

struct Function {
    uint8_t code;
    std::string_view name;
    Pairing pairing;
    Handler request;
    Handler response;
};

// Every known function, by ascending code.
std::span<const Function> Functions();

// The function of that code, or nullptr. Exception codes (0x80 set) have none.
const Function* FindFunction(uint8_t code);

// An exception response: the function code with 0x80 set and the exception
// code.
extern const Handler kExceptionResponse;

// The text of an exception code, as "ILLEGAL DATA ADDRESS (0x02) ", or empty
// for a code that has none.
std::string_view ExceptionName(uint8_t code);

// "Exception: ", then the code's text or, for a code without one, the code
// in decimal and a blank: two pieces.
void ShowException(uint8_t code, TextSink& out);

}  // namespace modbus

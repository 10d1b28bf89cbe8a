// Modbus functions and their texts. A function part, for example a write of
// two registers:
//
//   10        function: write multiple registers
//   00 01     first address
//   00 02     count
//   04        byte count
//   00 0A     first register
//   01 02     second register
//
// shows as "Write multiple registers (FC 16) station: 17 ", "address: 1
// count: 2 ", " data: ", "10 ", "258 "; its response (10 00 01 00 02) as "OK".
#include "modbus_functions/function_table.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace modbus {
namespace {

void ShowUnitAddressCount(const Message& m, TextSink& out);
void ShowCoils(const Message& m, TextSink& out);
void ShowDiscretes(const Message& m, TextSink& out);
void ShowRegisters(const Message& m, TextSink& out);
void ShowWriteCoil(const Message& m, TextSink& out);
void ShowWriteRegister(const Message& m, TextSink& out);
void ShowUnit(const Message& m, TextSink& out);
void ShowStatus(const Message& m, TextSink& out);
void ShowForceCoils(const Message& m, TextSink& out);
void ShowWriteRegisters(const Message& m, TextSink& out);
void ShowOk(const Message& m, TextSink& out);
void ShowExceptionResponse(const Message& m, TextSink& out);

// Request: address (2), count (2). Response: byte count n, n data bytes.
constexpr Handler kReadRequest{FrameKind::ReadRequest, 5, 0, ShowUnitAddressCount};
constexpr Handler kRegistersResponse{FrameKind::ReadResponse, 2, 1, ShowRegisters};
// Address (2), value (2); the response echoes the request.
constexpr Handler kWriteCoil{FrameKind::WriteSingle, 5, 0, ShowWriteCoil};
constexpr Handler kWriteRegister{FrameKind::WriteSingle, 5, 0, ShowWriteRegister};
// Request: address (2), count (2), byte count n, n data bytes. Response:
// address (2), count (2).
constexpr Handler kWriteMultipleResponse{FrameKind::WriteMultipleResponse, 5, 0, ShowOk};

// Names are completed by the transport's unit label. Their spelling, "FC1"
// beside "FC 2", is the one the analyzer has always shown.
constexpr Function kFunctions[] = {
    {1, "Read Coils (FC1) ", Pairing::ByExpectation, kReadRequest,
     {FrameKind::ReadResponse, 2, 1, ShowCoils}},
    {2, "Read input discretes (FC 2) ", Pairing::ByExpectation, kReadRequest,
     {FrameKind::ReadResponse, 2, 1, ShowDiscretes}},
    {3, "Read multiple registers (FC3) ", Pairing::ByExpectation, kReadRequest, kRegistersResponse},
    {4, "Read input registers (FC 4) ", Pairing::ByExpectation, kReadRequest, kRegistersResponse},
    {5, "Write coil (FC 5) ", Pairing::Echo, kWriteCoil, kWriteCoil},
    {6, "Write single register (FC 6) ", Pairing::Echo, kWriteRegister, kWriteRegister},
    // Request: nothing after the code. Response: the status byte.
    {7, "Read exception status (FC 7) ", Pairing::ByLayout, {FrameKind::ExceptionStatusRequest, 1, 0, ShowUnit},
     {FrameKind::ExceptionStatusResponse, 2, 0, ShowStatus}},
    {15, "Force multiple coils (FC 15) ", Pairing::ByLayout,
     {FrameKind::WriteMultipleRequest, 6, 5, ShowForceCoils}, kWriteMultipleResponse},
    {16, "Write multiple registers (FC 16) ", Pairing::ByLayout,
     {FrameKind::WriteMultipleRequest, 6, 5, ShowWriteRegisters}, kWriteMultipleResponse},
};

struct ExceptionText {
    uint8_t code;
    std::string_view text;
};

// Four of these are spelled with a lower-case "l" for "I", as the analyzer
// has always shown them.
constexpr ExceptionText kExceptionTexts[] = {
    {1, "ILLEGAL FUNCTlON (0x01) "},
    {2, "ILLEGAL DATA ADDRESS (0x02) "},
    {3, "ILLEGAL DATA VALUE (0x03) "},
    {4, "ILLEGAL RESPONSE LENGTH (0x04) "},
    {5, "ACKNOWLEDGE (0x05) "},
    {6, "SLAVE DEVlCE BUSY (0x06) "},
    {7, "NEGATlVE ACKNOWLEDGE (0x07) "},
    {8, "MEMORY PARlTY ERROR (0x08) "},
    {10, "GATEWAY PATH UNAVAILABLE (0x0A) "},
    {11, "GATEWAY TARGET DEVICE FAILED TO RESPOND (0x0B) "},
};

// Row + 1 of each function code below 0x80, 0 for none: a decoder looks a
// code up at every position it tries.
constexpr auto kRowOfCode = [] {
    std::array<uint8_t, 0x80> rows{};
    for (size_t i = 0; i < std::size(kFunctions); ++i)
        rows[kFunctions[i].code] = uint8_t(i + 1);
    return rows;
}();

static_assert(std::is_sorted(std::begin(kFunctions), std::end(kFunctions),
                             [](const Function& a, const Function& b) { return a.code < b.code; }));

// A blank, then each data byte's eight bits as digits, least significant
// first.
constexpr auto kBlankAndBits = [] {
    std::array<std::array<char, 9>, 256> bits{};
    for (size_t byte = 0; byte < 256; ++byte) {
        bits[byte][0] = ' ';
        for (size_t bit = 0; bit < 8; ++bit)
            bits[byte][1 + bit] = (byte >> bit & 1) ? '1' : '0';
    }
    return bits;
}();

constexpr std::string_view kBlankAndBit[] = {" 0", " 1"};
constexpr std::string_view kBitAndBlank[] = {"0 ", "1 "};

void Unit(const Message& m, PieceText& text)
{
    text.piece() << m.name << m.unitLabel << ": " << unsigned(m.unit) << " ";
}

void AddressCount(const Message& m, PieceText& text)
{
    text.piece() << "address: " << unsigned(m.be16(1)) << " count: " << unsigned(m.be16(3)) << " ";
}

// The data bytes after the byte count at offset at: as many as the count
// says, and never more than the message holds.
size_t CountedBytes(const Message& m, size_t at)
{
    return m.size > at ? std::min<size_t>(m.pdu[at], m.size - at - 1) : 0;
}

void ShowUnitAddressCount(const Message& m, TextSink& out)
{
    PieceText text;
    Unit(m, text);
    AddressCount(m, text);
    out.pieces(text);
}

// Every digit of a coil is a piece of its own, and so is the blank before
// each byte.
void ShowCoils(const Message& m, TextSink& out)
{
    PieceText text;
    text.piece() << "Data:";
    const size_t n = CountedBytes(m, 1);
    for (size_t i = 0; i < n; ++i) {
        const auto& bits = kBlankAndBits[m.pdu[2 + i]];
        text.singles({bits.data(), bits.size()});
    }
    out.pieces(text);
}

void ShowDiscretes(const Message& m, TextSink& out)
{
    PieceText text;
    text.piece() << "Data: ";
    const size_t n = CountedBytes(m, 1);
    for (size_t i = 0; i < n; ++i) {
        for (int bit = 0; bit < 8; ++bit)
            text.piece() << kBitAndBlank[m.pdu[2 + i] >> bit & 1];
        text.piece() << "   ";
    }
    out.pieces(text);
}

// Registers from offset first, n data bytes; an odd last byte is no register.
void RegisterValues(const Message& m, size_t first, size_t n, PieceText& text)
{
    for (size_t i = 0; i + 1 < n; i += 2)
        text.piece() << unsigned(m.be16(first + i)) << " ";
}

void ShowRegisters(const Message& m, TextSink& out)
{
    PieceText text;
    text.piece() << "Data: ";
    RegisterValues(m, 2, CountedBytes(m, 1), text);
    out.pieces(text);
}

void ShowWriteCoil(const Message& m, TextSink& out)
{
    PieceText text;
    Unit(m, text);
    const uint8_t high = m.pdu[3];
    const std::string_view state = high == 0xFF ? "ON" : high == 0x00 ? "OFF" : "ERROR";
    text.piece() << "address: " << unsigned(m.be16(1)) << " data: " << state;
    out.pieces(text);
}

void ShowWriteRegister(const Message& m, TextSink& out)
{
    PieceText text;
    Unit(m, text);
    text.piece() << "address: " << unsigned(m.be16(1)) << " data: " << unsigned(m.be16(3));
    out.pieces(text);
}

void ShowUnit(const Message& m, TextSink& out)
{
    PieceText text;
    Unit(m, text);
    out.pieces(text);
}

void ShowStatus(const Message& m, TextSink& out)
{
    PieceText text;
    text.piece() << "Data: " << unsigned(m.pdu[1]) << " ";
    out.pieces(text);
}

void ShowForceCoils(const Message& m, TextSink& out)
{
    PieceText text;
    Unit(m, text);
    AddressCount(m, text);
    text.piece() << " data: ";
    // The coil count says how many bits are meant; the byte count how many
    // were sent. Show what both allow.
    const size_t coils = std::min<size_t>(m.be16(3), CountedBytes(m, 5) * 8);
    for (size_t i = 0; i < coils; ++i)
        text.singles(kBlankAndBit[m.pdu[6 + i / 8] >> (i % 8) & 1]);
    out.pieces(text);
}

void ShowWriteRegisters(const Message& m, TextSink& out)
{
    PieceText text;
    Unit(m, text);
    AddressCount(m, text);
    text.piece() << " data: ";
    RegisterValues(m, 6, CountedBytes(m, 5), text);
    out.pieces(text);
}

void ShowOk(const Message&, TextSink& out) { out.piece("OK"); }

void ShowExceptionResponse(const Message& m, TextSink& out) { ShowException(m.pdu[1], out); }

}  // namespace

constexpr Handler kExceptionResponse{FrameKind::Exception, 2, 0, ShowExceptionResponse};

std::span<const Function> Functions() { return kFunctions; }

const Function* FindFunction(uint8_t code)
{
    if (code >= kRowOfCode.size() || kRowOfCode[code] == 0)
        return nullptr;
    return &kFunctions[kRowOfCode[code] - 1];
}

std::string_view ExceptionName(uint8_t code)
{
    for (const auto& e : kExceptionTexts)
        if (e.code == code)
            return e.text;
    return {};
}

void ShowException(uint8_t code, TextSink& out)
{
    PieceText text;
    text.piece() << "Exception: ";
    const std::string_view name = ExceptionName(code);
    if (!name.empty())
        text.piece() << name;
    else
        text.piece() << unsigned(code) << " ";
    out.pieces(text);
}

void TextSink::pieces(const PieceText& text)
{
    const std::string_view all = text.text();
    const auto starts = text.starts();
    for (size_t i = 0; i < starts.size() && starts[i] < all.size(); ++i) {
        const size_t end = i + 1 < starts.size() ? starts[i + 1] : all.size();
        piece(all.substr(starts[i], end - starts[i]));
    }
}

}  // namespace modbus

// Modbus functions as the decoders show them. The frame, on RTU:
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

#include <algorithm>
#include <cstdio>
#include <string>

namespace decoders {
namespace {

struct ExceptionName {
    uint8_t code;
    const char* text;
};

// Four of these are spelled with a lower-case "l" for "I", as the analyzer
// has always shown them.
constexpr ExceptionName kExceptionNames[] = {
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

// Function names, completed by the transport's unit label.
const char* FunctionName(uint8_t fc)
{
    switch (fc) {
    case 1: return "Read Coils (FC1) ";
    case 2: return "Read input discretes (FC 2) ";
    case 3: return "Read multiple registers (FC3) ";
    case 4: return "Read input registers (FC 4) ";
    case 5: return "Write coil (FC 5) ";
    case 6: return "Write single register (FC 6) ";
    case 7: return "Read exception status (FC 7) ";
    case 15: return "Force multiple coils (FC 15) ";
    case 16: return "Write multiple registers (FC 16) ";
    }
    return "";
}

template <class... Args>
std::string Format(const char* format, Args... args)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// One decoding step over a candidate frame at p.
class Step {
public:
    Step(const ModbusFraming& framing, const DecoderInput& in, size_t p, bool responseExpected,
         FilterOutput& out)
        : framing_(framing), in_(in), p_(p), pdu_(p + framing.headerLength()),
          responseExpected_(responseExpected), attr_(in.attrs[p]), out_(out)
    {
    }

    bool hasPdu(size_t n) const { return in_.has(pdu_, n); }
    uint8_t pdu(size_t i) const { return in_.data[pdu_ + i]; }
    uint16_t pdu16(size_t i) const { return in_.be16(pdu_ + i); }

    // The whole frame's length when a frame of that kind with a function
    // part of pduLength bytes lies at p, else 0.
    size_t frame(size_t pduLength, ModbusFrame kind) const
    {
        const size_t length = framing_.headerLength() + pduLength + framing_.trailerLength();
        if (!in_.has(p_, length) || !framing_.accepts(in_, p_, length, kind, responseExpected_))
            return 0;
        return length;
    }

    void text(const std::string& s) { out_.AppendOutputText(s, attr_); }
    void unitLine(uint8_t fc)
    {
        text(std::string(FunctionName(fc)) + framing_.unitLabel() +
             Format(": %u ", unsigned(in_.data[p_ + framing_.unitOffset()])));
    }
    void addressCount() { text(Format("address: %u count: %u ", unsigned(pdu16(1)), unsigned(pdu16(3)))); }
    void exception() { ModbusExceptionText(pdu(1), attr_, out_); }

private:
    const ModbusFraming& framing_;
    const DecoderInput& in_;
    size_t p_, pdu_;
    bool responseExpected_;
    uint8_t attr_;
    FilterOutput& out_;
};

}  // namespace

void ModbusExceptionText(uint8_t code, uint8_t attr, FilterOutput& out)
{
    out.AppendOutputText("Exception: ", attr);
    for (const auto& e : kExceptionNames) {
        if (e.code == code) {
            out.AppendOutputText(e.text, attr);
            return;
        }
    }
    out.AppendOutputText(Format("%u ", unsigned(code)), attr);
}

size_t ModbusDecoder::step(const DecoderInput& in, size_t p, uint32_t, FilterOutput& out)
{
    const auto copy = [&] {
        out.AppendOutput(in.data[p], in.attrs[p]);
        return p + 1;
    };
    if (!framing_.mayStart(in, p) || !in.has(p + framing_.headerLength()))
        return copy();

    Step s(framing_, in, p, responseExpected_, out);
    const uint8_t fc = s.pdu(0);
    size_t length = 0;

    // An exception answers the request before it: a request comes next.
    const auto tryException = [&](uint8_t code) {
        if (fc != code || !(length = s.frame(2, ModbusFrame::Exception)))
            return false;
        s.exception();
        responseExpected_ = false;
        return true;
    };

    if (!responseExpected_) {
        if (fc >= 1 && fc <= 4 && (length = s.frame(5, ModbusFrame::ReadRequest))) {
            s.unitLine(fc);
            s.addressCount();
            responseExpected_ = true;
            return p + length;
        }
    } else {
        if (fc >= 1 && fc <= 4 && s.hasPdu(2) && (length = s.frame(2 + s.pdu(1), ModbusFrame::ReadResponse))) {
            const size_t n = s.pdu(1);
            if (fc == 1) {
                s.text("Data:");
                for (size_t i = 0; i < n; ++i) {
                    s.text(" ");
                    for (int bit = 0; bit < 8; ++bit)
                        s.text(Format("%u", unsigned(s.pdu(2 + i) >> bit & 1)));
                }
            } else if (fc == 2) {
                s.text("Data: ");
                for (size_t i = 0; i < n; ++i) {
                    for (int bit = 0; bit < 8; ++bit)
                        s.text(Format("%u ", unsigned(s.pdu(2 + i) >> bit & 1)));
                    s.text("   ");
                }
            } else {
                s.text("Data: ");
                for (size_t i = 0; i + 1 < n; i += 2)
                    s.text(Format("%u ", unsigned(s.pdu16(2 + i))));
            }
            responseExpected_ = false;
            return p + length;
        }
        for (uint8_t code = 0x81; code <= 0x84; ++code)
            if (tryException(code))
                return p + length;
    }

    if (fc == 5 && (length = s.frame(5, ModbusFrame::WriteSingle))) {
        s.unitLine(fc);
        const uint8_t high = s.pdu(3);
        const char* state = high == 0xFF ? "ON" : high == 0x00 ? "OFF" : "ERROR";
        s.text(Format("address: %u data: %s", unsigned(s.pdu16(1)), state));
        return p + length;
    }
    if (tryException(0x85))
        return p + length;
    if (fc == 6 && (length = s.frame(5, ModbusFrame::WriteSingle))) {
        s.unitLine(fc);
        s.text(Format("address: %u data: %u", unsigned(s.pdu16(1)), unsigned(s.pdu16(3))));
        return p + length;
    }
    if (tryException(0x86))
        return p + length;
    if (fc == 7 && (length = s.frame(1, ModbusFrame::ExceptionStatusRequest))) {
        s.unitLine(fc);
        responseExpected_ = true;
        return p + length;
    }
    if (fc == 7 && (length = s.frame(2, ModbusFrame::ExceptionStatusResponse))) {
        s.text(Format("Data: %u ", unsigned(s.pdu(1))));
        responseExpected_ = false;
        return p + length;
    }
    if (tryException(0x87))
        return p + length;

    for (const uint8_t multiple : {uint8_t(15), uint8_t(16)}) {
        if (fc == multiple && s.hasPdu(6) &&
            (length = s.frame(6 + s.pdu(5), ModbusFrame::WriteMultipleRequest))) {
            const size_t n = s.pdu(5);
            s.unitLine(fc);
            s.addressCount();
            s.text(" data: ");
            if (fc == 15) {
                // The coil count says how many bits are meant; the byte count
                // how many were sent. Show what both allow.
                const size_t coils = std::min<size_t>(s.pdu16(3), n * 8);
                for (size_t i = 0; i < coils; ++i) {
                    s.text(" ");
                    s.text(Format("%u", unsigned(s.pdu(6 + i / 8) >> (i % 8) & 1)));
                }
            } else {
                for (size_t i = 0; i + 1 < n; i += 2)
                    s.text(Format("%u ", unsigned(s.pdu16(6 + i))));
            }
            responseExpected_ = true;
            return p + length;
        }
        if (fc == multiple && (length = s.frame(5, ModbusFrame::WriteMultipleResponse))) {
            s.text("OK");
            responseExpected_ = false;
            return p + length;
        }
        if (tryException(uint8_t(multiple | 0x80)))
            return p + length;
    }
    return copy();
}

}  // namespace decoders

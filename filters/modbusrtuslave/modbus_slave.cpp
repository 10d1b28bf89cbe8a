/*
 * Runs a Modbus RTU slave inside an inline filter. OnReceive feeds each byte to Take, which drops
 * a partial frame after a pause longer than kFrameGap, and CompleteFrame tells from the function
 * code when the buffer holds a whole request. Accept checks the CRC and the station, lets Execute
 * update the coil and register arrays and build reply_, then appends the reply's CRC and sends it.
 * Station 0 requests are executed but never answered. Display goes through the shared function
 * table's request and response handlers.
 */
#include "modbus_slave.h"

#include "decoder_frame/checksums.h"
#include "modbus_functions/function_table.h"

#include <algorithm>
#include <cstring>

namespace modbus_slave {

using inline_frame::kAttrError;
using inline_frame::kAttrReceived;
using inline_frame::kAttrSent;
using inline_frame::kShowDecoded;
using inline_frame::kShowRaw;

namespace {

constexpr uint8_t kReadCoils = 1;
constexpr uint8_t kReadRegisters = 3;
constexpr uint8_t kWriteCoil = 5;
constexpr uint8_t kWriteRegister = 6;
constexpr uint8_t kDiagnostics = 8;
constexpr uint8_t kWriteCoils = 15;
constexpr uint8_t kWriteRegisters = 16;
constexpr uint8_t kReportSlaveId = 17;

constexpr uint8_t kIllegalDataAddress = 2;
constexpr uint8_t kIllegalDataValue = 3;

// Big-endian: bytes 00 0A give 10.
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// These requests are 8 bytes: station, function, two 16-bit fields and the CRC.
bool FixedLength(uint8_t function)
{
    switch (function) {
    case kReadCoils:
    case kReadRegisters:
    case kWriteCoil:
    case kWriteRegister:
    case kDiagnostics:
    case kReportSlaveId:
        return true;
    default:
        return false;
    }
}

// Requests that a broadcast cannot carry: they exist only to be answered.
bool AnswerOnly(uint8_t function)
{
    return function == kReadCoils || function == kReadRegisters || function == kDiagnostics ||
           function == kReportSlaveId;
}

// Each text piece a row of its own, as the decoder shows them.
class ShowPieces final : public modbus::TextSink {
public:
    ShowPieces(inline_frame::InlineFilterApp& app, uint32_t attribute) : app_(app), attribute_(attribute) {}
    // Each piece is shown as bytes, with the attribute given at construction.
    void piece(std::string_view text) override
    {
        app_.Show(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), attribute_);
    }

private:
    inline_frame::InlineFilterApp& app_;
    uint32_t attribute_;
};

void ShowFunctionPart(inline_frame::InlineFilterApp& app, const modbus::Handler& handler, const uint8_t* frame,
                      size_t length, uint32_t attribute)
{
    // Masking 0x80 lets an exception reply still find its function's name.
    const modbus::Function* function = modbus::FindFunction(frame[1] & 0x7F);
    ShowPieces out(app, attribute);
    // The handler gets the frame from the function byte on; length - 3 leaves out the station byte
    // and the two CRC bytes.
    handler.show({function ? function->name : std::string_view(), "station", frame[0], frame + 1, length - 3}, out);
}

}  // namespace

// One coil and one register for each 16-bit address, all starting at zero, so an address plus
// quantity below kMemorySize indexes them directly.
ModbusSlaveApp::ModbusSlaveApp(const platform::Clock& clock)
    : InlineFilterApp("Modbus RTU Slave", clock), registers_(kMemorySize), coils_(kMemorySize)
{
}

ModbusSlaveApp::~ModbusSlaveApp() { Exit(); }

void ModbusSlaveApp::OnReceive(std::span<const uint8_t> bytes)
{
    if (showData == kShowRaw)
        Show(bytes, kAttrReceived);
    // One timestamp for the whole chunk, so bytes that arrive together never look separated by a
    // gap.
    const auto now = clock().Now();
    for (const uint8_t byte : bytes)
        Take(byte, now);
}

void ModbusSlaveApp::Take(uint8_t byte, platform::Clock::Tick now)
{
    // The check comes before storing, so a byte that follows a pause starts a new frame. The reset
    // counts as invalid only if bytes were waiting.
    if (lastByte_ && now - *lastByte_ > kFrameGap && length_ > 0) {
        // Whatever lay there at the pause was never answered.
        length_ = 0;
        ++counters.invalid;
    }
    lastByte_ = now;
    // Bytes past the buffer's 300 are dropped.
    if (length_ < buffer_.size())
        buffer_[length_++] = byte;
    // Checked after every byte, so a request is answered as soon as its last byte arrives, without
    // waiting for the gap.
    if (const auto length = CompleteFrame())
        Accept(*length);
}

std::optional<size_t> ModbusSlaveApp::CompleteFrame() const
{
    if (length_ < 2)
        return std::nullopt;
    const uint8_t function = buffer_[1];
    // A broadcast read is never completed: its bytes stay until a pause clears them and count as
    // invalid.
    if (buffer_[0] == 0 && AnswerOnly(function))
        return std::nullopt;
    // Report slave identity as masters send it: station, 17 and the CRC.
    // The eight-byte form of older masters is still taken when its bytes
    // 2 and 3 are not that CRC.
    if (function == kReportSlaveId && length_ == 4) {
        // Four bytes whose last two are the CRC of station and function form the short
        // report-identity request.
        const uint16_t crc = decoders::ModbusCrc16(buffer_.data(), 2);
        if (buffer_[2] == (crc & 0xFF) && buffer_[3] == (crc >> 8))
            return 4;
    }
    size_t length = 0;
    if (FixedLength(function))
        length = 8;
    else if (function == kWriteCoils || function == kWriteRegisters)
        length = length_ < 8 ? 8 : size_t(buffer_[6]) + 9;
    else
        return std::nullopt;
    // Equality is tested after each byte, so the length is matched exactly once. Unknown functions
    // never complete and wait for the gap.
    return length_ == length ? std::optional(length) : std::nullopt;
}

void ModbusSlaveApp::Accept(size_t length)
{
    const uint8_t* frame = buffer_.data();
    const uint16_t crc = decoders::ModbusCrc16(frame, length - 2);
    if (frame[length - 2] != (crc & 0xFF) || frame[length - 1] != (crc >> 8)) {
        // Each refusal empties the buffer so that the next byte starts a new frame.
        Show("Invalid checksum!", kAttrError);
        length_ = 0;
        return;
    }
    const bool broadcast = frame[0] == 0;
    if (!broadcast && frame[0] != stationId) {
        Show("Invalid station number!", kAttrError);
        length_ = 0;
        return;
    }
    // Counts every frame that passed the CRC and station checks, broadcasts included.
    ++counters.requests;
    if (showData == kShowDecoded)
        ShowRequest(frame, length);
    // Execute reads the request from buffer_ and writes into the separate reply_, so clearing
    // length_ afterwards loses nothing.
    const size_t replyLength = Execute(frame);
    length_ = 0;
    // Unsupported functions give length 0 and get no reply at all, not even an exception.
    if (broadcast || replyLength == 0)
        return;
    // Execute leaves the last two bytes of the reply for this CRC.
    const uint16_t replyCrc = decoders::ModbusCrc16(reply_.data(), replyLength - 2);
    reply_[replyLength - 2] = uint8_t(replyCrc & 0xFF);
    reply_[replyLength - 1] = uint8_t(replyCrc >> 8);
    Send(std::span(reply_.data(), replyLength));
    ShowReply(replyLength);
    // Counts bytes sent, not replies.
    counters.sent += uint32_t(replyLength);
}

size_t ModbusSlaveApp::Exception(uint8_t code)
{
    // The function byte copied from the request gets its high bit set, so 03 becomes 83. The reply
    // is station, function, code and CRC, 5 bytes.
    reply_[1] |= 0x80;
    reply_[2] = code;
    return 5;
}

size_t ModbusSlaveApp::Execute(const uint8_t* request)
{
    const uint8_t function = request[1];
    const uint16_t a = Be16(request + 2);
    const uint16_t q = Be16(request + 4);
    // Summed in size_t so it cannot wrap: a = 65530 with q = 10 gives 65540, past the end.
    const bool pastEnd = size_t(a) + q > kMemorySize;
    // Every reply starts with the station and the function; write replies repeat the request's first six bytes.
    std::memcpy(reply_.data(), request, 6);
    switch (function) {
    case kReadCoils: {
        // The quantity is checked before the address, so q = 0 gets an illegal value even at a bad
        // address.
        if (q == 0 || q > kMaxReadCoils)
            return Exception(kIllegalDataValue);
        if (pastEnd)
            return Exception(kIllegalDataAddress);
        // Ten coils need 2 bytes. The bytes are zeroed first because the bits are ORed into them.
        const size_t count = (q + 7) / 8;
        reply_[2] = uint8_t(count);
        std::fill_n(reply_.begin() + 3, count, 0);
        for (size_t k = 0; k < q; ++k)
            reply_[3 + k / 8] |= uint8_t(coils_[a + k] << (k % 8));
        // 3 header bytes, then the data, then 2 CRC bytes: q = 10 gives 7.
        return 3 + count + 2;
    }
    case kReadRegisters: {
        if (q == 0 || q > kMaxReadRegisters)
            return Exception(kIllegalDataValue);
        if (pastEnd)
            return Exception(kIllegalDataAddress);
        // q is at most 125, so 2q fits in the byte.
        reply_[2] = uint8_t(2 * q);
        for (size_t k = 0; k < q; ++k) {
            reply_[3 + 2 * k] = uint8_t(registers_[a + k] >> 8);
            reply_[4 + 2 * k] = uint8_t(registers_[a + k]);
        }
        return 3 + 2 * size_t(q) + 2;
    }
    case kWriteCoil:
        // Only ON (FF 00) and OFF (00 00) are values of a coil.
        if (q != 0xFF00 && q != 0x0000)
            return Exception(kIllegalDataValue);
        // a is a 16-bit address and indexes the arrays directly. The reply is the 8-byte echo
        // already copied.
        coils_[a] = q == 0xFF00 ? 1 : 0;
        return 8;
    case kWriteRegister:
        registers_[a] = q;
        return 8;
    case kDiagnostics:
        // Only sub-function 0 is answered, by echoing the request.
        return a == 0 ? 8 : Exception(kIllegalDataValue);
    case kWriteCoils: {
        // A quantity the byte count does not carry is refused whole.
        const size_t n = request[6];
        // For q = 10 the byte count must be 2. Count 32 with a byte count of 1 is refused.
        if (q == 0 || q > kMaxWriteCoils || n != (size_t(q) + 7) / 8)
            return Exception(kIllegalDataValue);
        if (pastEnd)
            return Exception(kIllegalDataAddress);
        for (size_t k = 0; k < q; ++k)
            coils_[a + k] = request[7 + k / 8] >> (k % 8) & 1;
        return 8;
    }
    case kWriteRegisters: {
        const size_t n = request[6];
        // For q = 2 the byte count must be 4.
        if (q == 0 || q > kMaxWriteRegisters || n != 2 * size_t(q))
            return Exception(kIllegalDataValue);
        if (pastEnd)
            return Exception(kIllegalDataAddress);
        for (size_t k = 0; k < q; ++k)
            registers_[a + k] = Be16(request + 7 + 2 * k);
        return 8;
    }
    case kReportSlaveId:
        reply_[2] = 2;
        reply_[3] = 0x85;
        reply_[4] = 0xFF;
        // 3 header bytes, 2 data bytes and 2 CRC bytes.
        return 7;
    default:
        return 0;
    }
}

void ModbusSlaveApp::ShowRequest(const uint8_t* request, size_t length)
{
    const modbus::Function* function = modbus::FindFunction(request[1]);
    // Diagnostics, report identity and functions missing from the table are not shown.
    if (function == nullptr || request[1] == kDiagnostics || request[1] == kReportSlaveId)
        return;
    ShowFunctionPart(*this, function->request, request, length, kAttrReceived);
}

void ModbusSlaveApp::ShowReply(size_t length)
{
    if (showData == kShowRaw) {
        Show(std::span(reply_.data(), length), kAttrSent);
        return;
    }
    if (showData != kShowDecoded)
        return;
    // The exception bit is masked so that exceptions to functions 8 and 17 are hidden as well.
    const uint8_t function = reply_[1] & 0x7F;
    if (function == kDiagnostics || function == kReportSlaveId)
        return;
    // An exception reply is shown by its code alone.
    if (reply_[1] & 0x80) {
        ShowPieces out(*this, kAttrSent);
        modbus::ShowException(reply_[2], out);
        return;
    }
    if (const modbus::Function* row = modbus::FindFunction(function))
        ShowFunctionPart(*this, row->response, reply_.data(), length, kAttrSent);
}

}  // namespace modbus_slave

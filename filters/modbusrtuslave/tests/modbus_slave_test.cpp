/*
 * Drives a Modbus RTU slave through its receive path with a hand-advanced clock, then checks the
 * frames it sends back and the text it shows. The slave reports through two plain function
 * callbacks. These record into the fixture's HostSide via g_host, so g_host must be set before
 * Init and cleared only after the slave is gone. Tests feed bytes with Receive, which first
 * advances the clock past the gap that ends a frame, or call the slave's Receive directly to
 * control the spacing. Ask wraps a request in its checksum and returns the single reply with its
 * checksum verified and removed.
 */
#include "modbus_slave.h"

#include "decoder_frame/checksums.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace modbus_slave;
using Bytes = std::vector<uint8_t>;

namespace {

// One call to the show callback: its text and the attribute passed with it; the defaulted == lets
// expected and recorded lists be compared whole.
struct Shown {
    std::string text;
    uint32_t attribute;
    bool operator==(const Shown&) const = default;
};

struct HostSide {
    std::vector<Bytes> sent;
    std::vector<Shown> shown;
};
// The callbacks are bare function pointers with no context argument, so they reach the fixture's
// HostSide through this pointer.
HostSide* g_host = nullptr;

TrzBool HostSend(const uint8_t* data, uint32_t length)
{
    g_host->sent.emplace_back(data, data + length);
    return 1;
}

// The last two arguments are ignored; the text is taken as exactly length bytes, so zero bytes
// inside it are kept.
TrzBool HostShow(const uint8_t* data, uint32_t length, uint32_t attribute, uint32_t, uint32_t)
{
    g_host->shown.push_back({std::string(reinterpret_cast<const char*>(data), length), attribute});
    return 1;
}

// Appends the CRC low byte first, then high byte; Ask reuses this to check a reply by rebuilding
// it from all but its last two bytes.
Bytes WithCrc(Bytes frame)
{
    const uint16_t crc = decoders::ModbusCrc16(frame.data(), frame.size());
    frame.push_back(uint8_t(crc & 0xFF));
    frame.push_back(uint8_t(crc >> 8));
    return frame;
}

class ModbusSlaveTest : public ::testing::Test {
protected:
    // Time moves only when a test advances it, so the gaps that split frames are exact.
    platform::ManualClock clock;
    HostSide host;
    InlineFilterCallbacks callbacks{&HostSend, &HostShow};
    std::unique_ptr<ModbusSlaveApp> slave;

    void SetUp() override
    {
        // Set before the slave exists, so no callback can find it null.
        g_host = &host;
        slave = std::make_unique<ModbusSlaveApp>(clock);
        slave->Init(nullptr, &callbacks);
        // Tests start with nothing decoded on show, yet checksum and station errors still reach
        // HostShow in this mode, as FramesNotToAnswer expects.
        slave->showData = inline_frame::kShowNothing;
    }
    void TearDown() override
    {
        slave.reset();
        g_host = nullptr;
    }
    // The bytes arrive after a pause, so each request starts afresh.
    void Receive(const Bytes& bytes)
    {
        // 51 ms is the smallest whole step past the 50 ms gap that FramesAreCutByPausesNotByBlocks
        // shows still joins pieces into one frame.
        clock.Advance(std::chrono::milliseconds(51));
        slave->Receive(bytes.data(), uint32_t(bytes.size()));
    }
    // The reply to one request, without its checksum (which is checked).
    Bytes Ask(const Bytes& request)
    {
        host.sent.clear();
        Receive(WithCrc(request));
        // No reply, as for another station or a broadcast, comes back as an empty vector, which
        // the unanswered cases compare against.
        if (host.sent.empty())
            return {};
        EXPECT_EQ(host.sent.size(), 1u);
        Bytes reply = host.sent.front();
        EXPECT_EQ(WithCrc(Bytes(reply.begin(), reply.end() - 2)), reply);
        reply.resize(reply.size() - 2);
        return reply;
    }
};

TEST_F(ModbusSlaveTest, EachFunctionAndItsExceptions)
{
    struct Case {
        const char* what;
        Bytes request, reply;
    } cases[] = {
        {"read two registers", {1, 3, 0, 0, 0, 2}, {1, 3, 4, 0, 0, 0, 0}},
        {"write a register", {1, 6, 0, 5, 0x12, 0x34}, {1, 6, 0, 5, 0x12, 0x34}},
        {"read it back", {1, 3, 0, 5, 0, 1}, {1, 3, 2, 0x12, 0x34}},
        {"write a coil on", {1, 5, 0, 9, 0xFF, 0}, {1, 5, 0, 9, 0xFF, 0}},
        {"read ten coils", {1, 1, 0, 2, 0, 10}, {1, 1, 2, 0x80, 0}},
        {"write ten coils", {1, 15, 0, 16, 0, 10, 2, 0xFF, 0x03}, {1, 15, 0, 16, 0, 10}},
        {"read them back", {1, 1, 0, 16, 0, 11}, {1, 1, 2, 0xFF, 0x03}},
        {"write two registers", {1, 16, 0, 100, 0, 2, 4, 0, 10, 1, 2}, {1, 16, 0, 100, 0, 2}},
        {"read them back", {1, 3, 0, 100, 0, 2}, {1, 3, 4, 0, 10, 1, 2}},
        {"diagnostics echo", {1, 8, 0, 0, 0xA5, 0x37}, {1, 8, 0, 0, 0xA5, 0x37}},
        {"diagnostics other sub-function", {1, 8, 0, 1, 0, 0}, {1, 0x88, 3}},
        {"report slave id", {1, 17, 0, 0, 0, 0}, {1, 17, 2, 0x85, 0xFF}},
        {"read past the end", {1, 3, 0xFF, 0xFF, 0, 2}, {1, 0x83, 2}},
        {"read the very last register", {1, 3, 0xFF, 0xFF, 0, 1}, {1, 3, 2, 0, 0}},
        {"coils past the end", {1, 1, 0xFF, 0xF0, 0, 17}, {1, 0x81, 2}},
        {"too many registers", {1, 3, 0, 0, 0, 126}, {1, 0x83, 3}},
        {"too many coils", {1, 1, 0, 0, 0x07, 0xD1}, {1, 0x81, 3}},
        {"register writes past the end", {1, 16, 0xFF, 0xFF, 0, 2, 4, 0, 1, 0, 2}, {1, 0x90, 2}},
        {"byte count short of the quantity", {1, 16, 0, 200, 0, 3, 4, 0, 7, 0, 8}, {1, 0x90, 3}},
        {"coil byte count short", {1, 15, 0, 200, 0, 9, 1, 0xFF}, {1, 0x8F, 3}},
        // Quantities and values a Modbus slave refuses: exception 3.
        {"read no registers", {1, 3, 0, 0, 0, 0}, {1, 0x83, 3}},
        {"read no coils", {1, 1, 0, 0, 0, 0}, {1, 0x81, 3}},
        {"write no coils", {1, 15, 0, 200, 0, 0, 0}, {1, 0x8F, 3}},
        {"write no registers", {1, 16, 0, 200, 0, 0, 0}, {1, 0x90, 3}},
        {"write 124 registers", [] {
             // 124 registers need 248 data bytes; the byte count agrees, so only the quantity is
             // refused.
             Bytes r{1, 16, 0, 200, 0, 124, 248};
             r.resize(r.size() + 248, 1);
             return r;
         }(), {1, 0x90, 3}},
        {"write 1969 coils", [] {
             // 0x07B1 is 1969 coils, which take 247 bytes, one coil more than the 1968 a later
             // case writes.
             Bytes r{1, 15, 0, 200, 0x07, 0xB1, 247};
             r.resize(r.size() + 247, 0xFF);
             return r;
         }(), {1, 0x8F, 3}},
        {"a coil value neither ON nor OFF", {1, 5, 0, 200, 0x12, 0x34}, {1, 0x85, 3}},
        {"a coil value with only its high byte ON", {1, 5, 0, 200, 0xFF, 0x01}, {1, 0x85, 3}},
        {"a coil switched on", {1, 5, 0, 201, 0xFF, 0}, {1, 5, 0, 201, 0xFF, 0}},
        {"and off again", {1, 5, 0, 201, 0, 0}, {1, 5, 0, 201, 0, 0}},
        {"reads off", {1, 1, 0, 201, 0, 1}, {1, 1, 1, 0}},
        {"123 registers are written", [] {
             // Writes 123 registers from 0x012C, which is 300; setting the last byte to 9 makes
             // register 300 + 122 hold 9, as checked after the loop.
             Bytes r{1, 16, 0x01, 0x2C, 0, 123, 246};
             r.resize(r.size() + 246, 0);
             r.back() = 9;
             return r;
         }(), {1, 16, 0x01, 0x2C, 0, 123}},
        {"1968 coils are written", [] {
             Bytes r{1, 15, 0x10, 0, 0x07, 0xB0, 246};
             r.resize(r.size() + 246, 0);
             return r;
         }(), {1, 15, 0x10, 0, 0x07, 0xB0}},
    };
    // Cases run in order against one slave, so later reads see earlier writes. With coil 9
    // switched on, reading ten coils from 2 gives 0x80, because bit 7 of the first byte is coil 2
    // + 7. Ten coils written from 16 as 0xFF 0x03 read back as the same bytes for eleven coils,
    // since coil 26 was never set. An exception reply carries the function code plus 0x80: code 2
    // for a range past 65535, code 3 for a refused quantity or value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Ask(c.request), c.reply);
    }
    // Refused writes changed nothing.
    EXPECT_EQ(slave->holding(200), 0);
    EXPECT_EQ(slave->coil(200), 0);
    // Coil 201 was switched on and then off, so 0 shows that the off write took effect.
    EXPECT_EQ(slave->coil(201), 0);
    EXPECT_EQ(slave->holding(300 + 122), 9);
    // Every case counts as a request, including those answered with an exception.
    EXPECT_EQ(slave->counters.requests, uint32_t(std::size(cases)));
    EXPECT_EQ(slave->counters.invalid, 0u);
}

TEST_F(ModbusSlaveTest, ReportSlaveIdentityInBothForms)
{
    // The standard request is four bytes: station, 17, CRC.
    EXPECT_EQ(Ask({1, 17}), (Bytes{1, 17, 2, 0x85, 0xFF}));
    // Pieces of it, close together, are still one request.
    host.sent.clear();
    // Built once so that its four bytes can be fed in two calls with no clock step between them;
    // the 100 ms step first ends any earlier frame.
    const Bytes request = WithCrc({1, 17});
    clock.Advance(std::chrono::milliseconds(100));
    slave->Receive(request.data(), 3);
    slave->Receive(request.data() + 3, 1);
    EXPECT_EQ(host.sent.size(), 1u);
    // Older masters' eight-byte form.
    EXPECT_EQ(Ask({1, 17, 0, 0, 0, 0}), (Bytes{1, 17, 2, 0x85, 0xFF}));
    // Another station's is not ours, and a broadcast is never answered.
    EXPECT_TRUE(Ask({2, 17}).empty());
    EXPECT_TRUE(Ask({0, 17}).empty());
    // Only the three requests from station 1 count; the other station's request and the broadcast
    // do not.
    EXPECT_EQ(slave->counters.requests, 3u);
}

TEST_F(ModbusSlaveTest, FramesNotToAnswer)
{
    Bytes badCrc = WithCrc({1, 3, 0, 0, 0, 2});
    // Flipping the lowest bit of the last byte, the CRC's high byte, spoils the checksum and
    // nothing else.
    badCrc.back() ^= 1;
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<Shown> shown;
    } cases[] = {
        {"bad checksum", badCrc, {{"Invalid checksum!", 2}}},
        {"another station", WithCrc({2, 3, 0, 0, 0, 2}), {{"Invalid station number!", 2}}},
        {"an unknown function", WithCrc({1, 4, 0, 0, 0, 2}), {}},
        {"a read broadcast", WithCrc({0, 3, 0, 0, 0, 2}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.shown.clear();
        Receive(c.bytes);
        EXPECT_TRUE(host.sent.empty());
        EXPECT_EQ(host.shown, c.shown);
    }
    // None of the four counts as a request, not even the well-formed broadcast.
    EXPECT_EQ(slave->counters.requests, 0u);
    // The two left lying in the buffer count as invalid at the next pause.
    Receive(WithCrc({1, 3, 0, 0, 0, 1}));
    EXPECT_EQ(slave->counters.invalid, 2u);
    EXPECT_EQ(host.sent.size(), 1u);
}

TEST_F(ModbusSlaveTest, ABroadcastWriteIsExecutedAndNotAnswered)
{
    Receive(WithCrc({0, 6, 0, 7, 0xBE, 0xEF}));
    Receive(WithCrc({0, 16, 0, 8, 0, 1, 2, 0x12, 0x34}));
    EXPECT_TRUE(host.sent.empty());
    // Both broadcast writes changed registers and count as requests, though no reply went out.
    EXPECT_EQ(slave->holding(7), 0xBEEF);
    EXPECT_EQ(slave->holding(8), 0x1234);
    EXPECT_EQ(slave->counters.requests, 2u);
}

TEST_F(ModbusSlaveTest, FramesAreCutByPausesNotByBlocks)
{
    const Bytes first = WithCrc({1, 3, 0, 0, 0, 1}), second = WithCrc({1, 6, 0, 1, 0, 9});
    // Back to back in one block: each answered once complete.
    Bytes both = first;
    // The two eight-byte frames arrive in a single call, and each still gets its own reply.
    both.insert(both.end(), second.begin(), second.end());
    Receive(both);
    EXPECT_EQ(host.sent.size(), 2u);
    // One request in pieces, close together, is one frame.
    host.sent.clear();
    clock.Advance(std::chrono::milliseconds(100));
    slave->Receive(first.data(), 3);
    clock.Advance(std::chrono::milliseconds(50));
    // Three bytes and then five make the eight-byte request; a 50 ms gap between them still joins
    // them.
    slave->Receive(first.data() + 3, 5);
    EXPECT_EQ(host.sent.size(), 1u);
    // A pause longer than 50 ms inside it drops the start.
    host.sent.clear();
    clock.Advance(std::chrono::milliseconds(100));
    slave->Receive(first.data(), 3);
    clock.Advance(std::chrono::milliseconds(51));
    slave->Receive(first.data() + 3, 5);
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(slave->counters.invalid, 1u);
}

TEST_F(ModbusSlaveTest, ABufferFullOfNoiseNeverOverruns)
{
    // 1000 bytes of 0x04 hold no valid frame; the slave must send nothing and must keep accepting
    // afterwards.
    Bytes noise(1000, 0x04);
    Receive(noise);
    EXPECT_TRUE(host.sent.empty());
    Receive(WithCrc({1, 3, 0, 0, 0, 1}));
    EXPECT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(slave->counters.invalid, 1u);
    // received counts every byte: 1000 of noise plus the request's eight; the noise as a whole
    // counts as one invalid frame.
    EXPECT_EQ(slave->counters.received, 1008u);
}

TEST_F(ModbusSlaveTest, WhatTheDocumentShows)
{
    struct Case {
        uint32_t showData;
        Bytes request;
        std::vector<Shown> shown;
    } cases[] = {
        {inline_frame::kShowRaw, {1, 6, 0, 1, 0, 2}, {}},
        {inline_frame::kShowDecoded,
         {1, 6, 0, 1, 0, 2},
         {{"Write single register (FC 6) station: 1 ", 0},
          {"address: 1 data: 2", 0},
          {"Write single register (FC 6) station: 1 ", 1},
          {"address: 1 data: 2", 1}}},
        {inline_frame::kShowDecoded,
         {1, 3, 0, 1, 0, 1},
         {{"Read multiple registers (FC3) station: 1 ", 0}, {"address: 1 count: 1 ", 0}, {"Data: ", 1}, {"2 ", 1}}},
        {inline_frame::kShowDecoded,
         {1, 3, 0xFF, 0xFF, 0, 2},
         {{"Read multiple registers (FC3) station: 1 ", 0},
          {"address: 65535 count: 2 ", 0},
          {"Exception: ", 1},
          {"ILLEGAL DATA ADDRESS (0x02) ", 1}}},
        {inline_frame::kShowDecoded, {1, 17, 0, 0, 0, 0}, {}},
        {inline_frame::kShowNothing, {1, 3, 0, 1, 0, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showData);
        // Cases share one slave, so the read of register 1 shows 2 only because the case before
        // wrote it.
        slave->showData = c.showData;
        host.shown.clear();
        host.sent.clear();
        const Bytes request = WithCrc(c.request);
        Receive(request);
        ASSERT_EQ(host.sent.size(), 1u);
        std::vector<Shown> expected = c.shown;
        // Raw mode expects the request bytes with attribute 0 and the reply as actually sent, CRC
        // included, with attribute 1. In decoded mode, the write's echo repeats the request text,
        // and the report slave id exchange shows nothing though it is answered.
        if (c.showData == inline_frame::kShowRaw) {
            const auto text = [](const Bytes& b) { return std::string(b.begin(), b.end()); };
            expected = {{text(request), 0}, {text(host.sent[0]), 1}};
        }
        EXPECT_EQ(host.shown, expected);
    }
}

}  // namespace

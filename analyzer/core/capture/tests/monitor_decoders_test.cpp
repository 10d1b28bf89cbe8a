/*
 * Tests the serial-port monitor decoders by feeding them byte buffers built by hand. Trz writes
 * TrzMon records (32-bit type, 32-bit length, data). Trq writes TrqMon records (type byte, 64-bit
 * counter as two 32-bit halves, payload). The buffers go to DecodeTrzMonRecords,
 * DecodeTrqMonRecords or DecodeTrqMonPairRecords, and RecordingSink collects each item they add
 * and each error line. The cases cover the three Monitor forms (data only, event codes, event
 * texts) and the MonitorLineStates that suppress repeated line states across calls. They also
 * cover timestamps, direction in the paired form, and records that are cut off or too long.
 */
#include "analyzer/capture/monitor_decoders.h"

#include "analyzer/common/event_code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace analyzer;
using namespace trzmon;

namespace {

// One item the decoder handed to the sink; the defaulted == lets EXPECT_EQ compare whole item
// vectors.
struct Item {
    std::string bytes;
    DataAttr attr;
    Timestamp time;
    bool operator==(const Item&) const = default;
};

// Printable bytes are written as they are and all others as an escape, so a failing comparison
// prints readable items.
std::ostream& operator<<(std::ostream& os, const Item& item)
{
    os << "{";
    for (unsigned char c : item.bytes)
        os << (c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\x" + std::to_string(c));
    return os << ", 0x" << std::hex << int(item.attr) << std::dec << ", " << item.time << "}";
}

// An event given as a single code byte, as the event-codes Monitor form delivers it.
Item Code(std::uint8_t code, Timestamp time = 0)
{
    return {std::string(1, static_cast<char>(code)), ATTR_EVENT_BYTE, time};
}
// Event lines default to kEventTextAttr; tests that expect another attribute pass it in.
Item Text(const char* text, DataAttr attr = kEventTextAttr, Timestamp time = 0)
{
    return {text, attr, time};
}
Item Data(const std::string& bytes, DataAttr attr, Timestamp time = 0)
{
    return {bytes, attr, time};
}

class RecordingSink final : public MonitorItemSink {
public:
    // Accepts items until room reaches 0, then returns false; the decoders take false as a full
    // document.
    bool AddMonitorRecord(const std::uint8_t* bytes, DataAttr attribute, std::uint32_t timeLow,
                          std::uint32_t timeHigh, std::uint32_t length) override
    {
        if (room == 0)
            return false;
        --room;
        // A length of 0 means the bytes are NUL-terminated text measured with strlen, which is why
        // an empty data record must not reach the sink.
        if (length == 0)
            length = static_cast<std::uint32_t>(std::strlen(reinterpret_cast<const char*>(bytes)));
        items.push_back({std::string(reinterpret_cast<const char*>(bytes), length), attribute,
                         TimestampFromHalves(timeLow, timeHigh)});
        return true;
    }
    void PostBufferFull() override { ++bufferFull; }
    void ReportError(const std::string& text) override { errors.push_back(text); }

    std::vector<Item> items;
    std::vector<std::string> errors;
    int bufferFull = 0;
    // SIZE_MAX leaves the room unlimited; a test lowers it to make the document fill up.
    std::size_t room = SIZE_MAX;
};

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Writes low byte first. For example, 19200 (0x4B00) becomes 00 4B 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A MonitorRecord: type, length, data.
std::vector<std::uint8_t>& Trz(std::vector<std::uint8_t>& out, std::int32_t type, const std::string& data = {})
{
    // Header of 8 bytes, so a TX record holding "ab" takes 10 bytes in all.
    PutU32(out, static_cast<std::uint32_t>(type));
    PutU32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::string U32Bytes(std::uint32_t v)
{
    std::vector<std::uint8_t> b;
    PutU32(b, v);
    return {b.begin(), b.end()};
}

// A TrqMonRecord: type byte with the port bit, counter, payload.
std::vector<std::uint8_t>& Trq(std::vector<std::uint8_t>& out, std::uint8_t typeByte, const std::string& payload = {},
                               std::uint64_t counter = 0)
{
    // The header is 9 bytes (the type byte plus two 4-byte counter halves). An RX record with one
    // byte of payload is therefore 10 bytes long.
    out.push_back(typeByte);
    PutU32(out, static_cast<std::uint32_t>(counter));
    PutU32(out, static_cast<std::uint32_t>(counter >> 32));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// The port name appears in every event text and error line the tests expect.
MonitorDecodeSettings Settings(int monitor)
{
    MonitorDecodeSettings s;
    s.monitor = monitor;
    s.portName = "COM3";
    return s;
}

std::vector<Item> DecodeTrz(int monitor, const std::vector<std::uint8_t>& buffer, RecordingSink& sink)
{
    // The sink stays with the caller, so the test can also look at its errors after taking the
    // items.
    DecodeTrzMonRecords(Settings(monitor), sink, buffer.data(), buffer.size());
    return sink.items;
}

}  // namespace

TEST(TrzMonDecoder, MonitorFormsAroundOneDataRecord)
{
    std::vector<std::uint8_t> buffer;
    // One opened, data, closed sequence is decoded in each Monitor form, and only the events
    // change shape.
    Trz(buffer, MONREC_PORT_OPENED);
    Trz(buffer, MONREC_TX_DATA, "abc");
    Trz(buffer, MONREC_PORT_CLOSED);
    struct Case {
        int monitor;
        std::vector<Item> items;
    };
    const Case cases[] = {
        {MONITOR_DATA_ONLY, {Data("abc", ATTR_SENT)}},
        {MONITOR_DATA_AND_EVENTS, {Code(EVT_PORT_OPENED), Data("abc", ATTR_SENT), Code(EVT_PORT_CLOSED)}},
        {MONITOR_EVENT_TEXTS,
         {Text("* Port COM3 opened", 0x0F), Data("abc", ATTR_SENT), Text("* Port COM3 closed", 0x0F)}},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        EXPECT_EQ(DecodeTrz(c.monitor, buffer, sink), c.items) << "Monitor " << c.monitor;
        EXPECT_TRUE(sink.errors.empty());
    }
}

TEST(TrzMonDecoder, EachRecordTypeAsCodeAndText)
{
    struct Case {
        std::int32_t type;
        std::string data;
        std::vector<Item> codes;
        std::vector<Item> texts;
    };
    // Port parameters are three bytes: stop bits (0 → "1", 1 → "1,5", 2 → "2"), parity (0 None, 1
    // Odd, 2 Even, 3 Mark, 4 Space, otherwise ERROR) and data bits. They print as parity, data
    // bits, stop bits, so 00 02 08 reads "Even, 8, 1". A baud rate of only 2 bytes, or parameters
    // of only 2 bytes, still gives the code but no text.
    const Case cases[] = {
        {MONREC_RX_DATA, "xy", {Data("xy", 0)}, {Data("xy", 0)}},
        {MONREC_BAUDRATE_SET, U32Bytes(19200), {Code(EVT_BAUDRATE_SET)}, {Text("* Baudrate 19200")}},
        {MONREC_BAUDRATE_SET, "\x01\x02", {Code(EVT_BAUDRATE_SET)}, {}},
        {MONREC_PORT_PARAMETERS_SET, std::string("\x00\x02\x08", 3), {Code(EVT_PORT_PARAMETERS_SET)},
         {Text("* Even, 8, 1")}},
        {MONREC_PORT_PARAMETERS_SET, std::string("\x01\x00\x07", 3), {Code(EVT_PORT_PARAMETERS_SET)},
         {Text("* None, 7, 1,5")}},
        {MONREC_PORT_PARAMETERS_SET, std::string("\x02\x07\x05", 3), {Code(EVT_PORT_PARAMETERS_SET)},
         {Text("* ERROR, 5, 2")}},
        {MONREC_PORT_PARAMETERS_SET, std::string("\x00\x03\x08", 3), {Code(EVT_PORT_PARAMETERS_SET)},
         {Text("* Mark, 8, 1")}},
        {MONREC_PORT_PARAMETERS_SET, std::string("\x00\x04\x07", 3), {Code(EVT_PORT_PARAMETERS_SET)},
         {Text("* Space, 7, 1")}},
        {MONREC_PORT_PARAMETERS_SET, std::string("\x00\x00", 2), {Code(EVT_PORT_PARAMETERS_SET)}, {}},
        {MONREC_BREAK_SET, "", {Code(EVT_BREAK_SET)}, {Text("* Break sent")}},
        {MONREC_DTR_SET, "", {Code(EVT_DTR_SET)}, {Text("* DTR set")}},
        {MONREC_DTR_CLEAR, "", {Code(EVT_DTR_RESET)}, {Text("* DTR clear")}},
        {MONREC_RTS_SET, "", {Code(EVT_RTS_SET)}, {Text("* RTS set")}},
        {MONREC_RTS_CLEAR, "", {Code(EVT_RTS_RESET)}, {Text("* RTS clear")}},
        {MONREC_XOFF_SET, "", {Code(EVT_XOFF_SET)}, {Text("* XOFF sent")}},
        {MONREC_XON_SET, "", {Code(EVT_XON_SET)}, {Text("* XON sent")}},
        // Types the driver never writes are skipped by their length.
        {5, "zz", {}, {}},
        {15, "", {}, {}},
        {-1, "q", {}, {}},
        // An empty data record makes no item (a length of 0 would be read as
        // a text).
        {MONREC_RX_DATA, "", {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buffer;
        Trz(buffer, c.type, c.data);
        // The trailing "!" record proves the decoder skipped exactly the record's length and
        // stayed aligned.
        Trz(buffer, MONREC_RX_DATA, "!");  // the next record stays in step
        auto codes = c.codes;
        codes.push_back(Data("!", 0));
        auto texts = c.texts;
        texts.push_back(Data("!", 0));
        RecordingSink one, two;
        // The same buffer goes through both event forms with separate sinks, so neither run sees
        // the other's items.
        EXPECT_EQ(DecodeTrz(MONITOR_DATA_AND_EVENTS, buffer, one), codes) << "type " << c.type;
        EXPECT_EQ(DecodeTrz(MONITOR_EVENT_TEXTS, buffer, two), texts) << "type " << c.type;
        EXPECT_TRUE(one.errors.empty() && two.errors.empty());
    }
}

// The host tells that the device behind the port went away, or that bytes
// recorded as sent did not go out: one line in the Status/Errors list
// whatever the "Monitor" form, no item.
TEST(TrzMonDecoder, PortErrorsAndUnsentBytesGiveAnErrorLine)
{
    // Builds the two 32-bit words of an unsent-bytes record: a status shown in hex, then the count
    // of bytes that did not go out.
    const auto pair = [](std::uint32_t a, std::uint32_t b) { return U32Bytes(a) + U32Bytes(b); };
    const struct {
        MonitorRecordType type;
        std::string data;
        const char* line;
    } cases[] = {
        {MONREC_PORT_ERROR, U32Bytes(0xC000000E),
         "Error    -   Port COM3: its device is gone (0xC000000E); the program using it was hung up and its data no "
         "longer reaches the line."},
        {MONREC_TX_UNSENT, pair(0xC0000185, 2),
         "Error    -   Port COM3: a write failed (0xC0000185); its last 2 bytes shown as sent did not go out."},
        {MONREC_TX_UNSENT, pair(0, 1),
         "Error    -   Port COM3: the port took only part of a write; its last 1 bytes shown as sent did not go out."},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buffer;
        Trz(buffer, MONREC_TX_DATA, "ab");
        Trz(buffer, c.type, c.data);
        Trz(buffer, MONREC_PORT_CLOSED);
        for (int monitor : {MONITOR_DATA_ONLY, MONITOR_DATA_AND_EVENTS, MONITOR_EVENT_TEXTS}) {
            RecordingSink sink;
            const auto items = DecodeTrz(monitor, buffer, sink);
            // The data record before the error still arrives as an item, and the error itself adds
            // only the error line.
            EXPECT_EQ(items.front(), Data("ab", ATTR_SENT)) << monitor;
            ASSERT_EQ(sink.errors.size(), 1u) << monitor;
            EXPECT_EQ(sink.errors[0], c.line);
        }
    }
}

// The driver dropped records for want of room: one line in the Status/Errors
// list says how much, whatever the "Monitor" form; the data around the gap
// stays as it came.
TEST(TrzMonDecoder, RecordsTheDriverDroppedGiveAnErrorLineWithTheirCount)
{
    struct Case {
        std::uint32_t bytes, records;
        const char* line;
    };
    const Case cases[] = {
        {4096, 0, "Error    -   Port COM3: the monitor's buffer was full; 4096 bytes of data were not captured."},
        {70000, 1, "Error    -   Port COM3: the monitor's buffer was full; 70000 bytes of data and 1 event were not "
                   "captured."},
        {0, 3, "Error    -   Port COM3: the monitor's buffer was full; 0 bytes of data and 3 events were not captured."},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> buffer;
        Trz(buffer, MONREC_TX_DATA, "ab");
        // Data-lost records carry two words: the bytes lost and the records lost. The event clause
        // is left out when the record count is 0 and is singular for 1.
        Trz(buffer, MONREC_DATA_LOST, U32Bytes(c.bytes) + U32Bytes(c.records));
        Trz(buffer, MONREC_TX_DATA, "cd");
        for (int monitor : {MONITOR_DATA_ONLY, MONITOR_EVENT_TEXTS}) {
            RecordingSink sink;
            // Only "ab" and "cd" arrive, so the loss record adds no item in these forms.
            EXPECT_EQ(DecodeTrz(monitor, buffer, sink), (std::vector<Item>{Data("ab", ATTR_SENT), Data("cd", ATTR_SENT)}));
            EXPECT_EQ(sink.errors, std::vector<std::string>{c.line});
        }
    }
}

TEST(TrzMonDecoder, RecordReachingPastTheReadDropsTheRestWithOneLine)
{
    struct Case {
        const char* name;
        std::size_t keep;  // bytes of the damaged record left in the buffer
        std::uint32_t length;
    };
    const Case cases[] = {
        {"length past the end", 20, 100},
        {"length near 2^32", 20, 0xFFFFFFF8u},
        {"header cut", 5, 3},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buffer;
        Trz(buffer, MONREC_RX_DATA, "ok");
        // The damaged record starts at offset 10 (an 8-byte header plus "ok"), which is the "byte
        // 10 of" the error line must name.
        const std::size_t damaged = buffer.size();
        Trz(buffer, MONREC_TX_DATA, std::string(30, 'x'));
        // The record's length field (bytes 4 to 7 of its header) is overwritten low byte first.
        buffer[damaged + 4] = static_cast<std::uint8_t>(c.length);
        buffer[damaged + 5] = static_cast<std::uint8_t>(c.length >> 8);
        buffer[damaged + 6] = static_cast<std::uint8_t>(c.length >> 16);
        buffer[damaged + 7] = static_cast<std::uint8_t>(c.length >> 24);
        // With 20 bytes kept, the header and 12 data bytes remain, so a length of 100 reaches past
        // the end. Near 2^32, adding the length to the position could wrap, and the case checks it
        // still counts as past the end. Keeping only 5 bytes cuts the 8-byte header itself.
        buffer.resize(damaged + c.keep);
        RecordingSink sink;
        // Only the record before the damage arrives; nothing after it is decoded.
        EXPECT_EQ(DecodeTrz(MONITOR_DATA_AND_EVENTS, buffer, sink), std::vector<Item>{Data("ok", 0)}) << c.name;
        ASSERT_EQ(sink.errors.size(), 1u) << c.name;
        EXPECT_NE(sink.errors[0].find("byte 10 of"), std::string::npos) << sink.errors[0];
    }
}

TEST(TrzMonDecoder, FullDocumentAsksForTheNoticeOnceAndStops)
{
    std::vector<std::uint8_t> buffer;
    for (int i = 0; i < 5; ++i)
        Trz(buffer, MONREC_RX_DATA, "d");
    RecordingSink sink;
    // With room for 2 items, the third add fails. bufferFull must then be 1, not 3, so the decoder
    // stops at the first refusal instead of retrying each remaining record.
    sink.room = 2;
    DecodeTrz(MONITOR_DATA_ONLY, buffer, sink);
    EXPECT_EQ(sink.items.size(), 2u);
    EXPECT_EQ(sink.bufferFull, 1);
}

TEST(TrqMonDecoder, EachRecordTypeAsCodeAndText)
{
    struct Case {
        std::uint8_t type;
        std::string payload;
        std::vector<Item> codes;
        std::vector<Item> texts;
    };
    // Unlike TrzMon, a baud rate of 0xFFFFFFFF prints as -1, read as signed. Parity 7 prints as
    // "Strange" rather than "ERROR", and break clear has a record of its own.
    const Case cases[] = {
        {TRQREC_PORT_OPENED, "", {Code(EVT_PORT_OPENED)}, {Text("* Port COM3 opened")}},
        {TRQREC_RX_BYTE, "r", {Data("r", 0)}, {Data("r", 0)}},
        {TRQREC_TX_BYTE, "t", {Data("t", ATTR_SENT)}, {Data("t", ATTR_SENT)}},
        {TRQREC_PORT_CLOSED, "", {Code(EVT_PORT_CLOSED)}, {Text("* Port COM3 closed")}},
        {TRQREC_BAUDRATE_SET, U32Bytes(115200), {Code(EVT_BAUDRATE_SET)}, {Text("* Baudrate 115200")}},
        {TRQREC_BAUDRATE_SET, U32Bytes(0xFFFFFFFFu), {Code(EVT_BAUDRATE_SET)}, {Text("* Baudrate -1")}},
        {TRQREC_PORT_PARAMETERS_SET, std::string("\x00\x01\x08", 3), {Code(EVT_PORT_PARAMETERS_SET)},
         {Text("* Odd, 8, 1")}},
        {TRQREC_PORT_PARAMETERS_SET, std::string("\x02\x07\x08", 3), {Code(EVT_PORT_PARAMETERS_SET)},
         {Text("* Strange, 8, 2")}},
        {TRQREC_PORT_PARAMETERS_SET, std::string("\x00\x03\x08", 3), {Code(EVT_PORT_PARAMETERS_SET)},
         {Text("* Mark, 8, 1")}},
        {TRQREC_PORT_PARAMETERS_SET, std::string("\x00\x04\x07", 3), {Code(EVT_PORT_PARAMETERS_SET)},
         {Text("* Space, 7, 1")}},
        {TRQREC_BREAK_SET, "", {Code(EVT_BREAK_SET)}, {Text("* Break set")}},
        {TRQREC_BREAK_CLEAR, "", {Code(EVT_BREAK_RESET)}, {Text("* Break cleared")}},
        {TRQREC_DTR_SET, "", {Code(EVT_DTR_SET)}, {Text("* DTR set")}},
        {TRQREC_DTR_CLEAR, "", {Code(EVT_DTR_RESET)}, {Text("* DTR clear")}},
        {TRQREC_RTS_SET, "", {Code(EVT_RTS_SET)}, {Text("* RTS set")}},
        {TRQREC_RTS_CLEAR, "", {Code(EVT_RTS_RESET)}, {Text("* RTS clear")}},
        {TRQREC_CTS_SET, "", {Code(EVT_CTS_SET)}, {Text("* CTS set")}},
        {TRQREC_CTS_CLEAR, "", {Code(EVT_CTS_RESET)}, {Text("* CTS clear")}},
        {TRQREC_DSR_SET, "", {Code(EVT_DSR_SET)}, {Text("* DSR set")}},
        {TRQREC_DSR_CLEAR, "", {Code(EVT_DSR_RESET)}, {Text("* DSR clear")}},
        {TRQREC_RI_SET, "", {Code(EVT_RI_SET)}, {Text("* RI set")}},
        {TRQREC_RI_CLEAR, "", {Code(EVT_RI_RESET)}, {Text("* RI clear")}},
        {TRQREC_DCD_SET, "", {Code(EVT_DCD_SET)}, {Text("* DCD set")}},
        {TRQREC_DCD_CLEAR, "", {Code(EVT_DCD_RESET)}, {Text("* DCD clear")}},
        // Without a meaning here, or unknown: skipped as nine bytes.
        {5, "", {}, {}},
        {14, "", {}, {}},
        {15, "", {}, {}},
        {0, "", {}, {}},
        {24, "", {}, {}},
        {30, "", {}, {}},
        {127, "", {}, {}},
        {0x80 | 24, "", {}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buffer;
        Trq(buffer, c.type, c.payload);
        Trq(buffer, TRQREC_RX_BYTE, "!");
        auto codes = c.codes;
        codes.push_back(Data("!", 0));
        auto texts = c.texts;
        texts.push_back(Data("!", 0));
        for (int monitor : {MONITOR_DATA_AND_EVENTS, MONITOR_EVENT_TEXTS}) {
            // Fresh line states for each run, so a SET in one monitor form is not taken as a
            // repeat from the other.
            MonitorLineStates lines;
            RecordingSink sink;
            DecodeTrqMonRecords(Settings(monitor), lines, sink, buffer.data(), buffer.size());
            EXPECT_EQ(sink.items, monitor == MONITOR_EVENT_TEXTS ? texts : codes) << "type " << int(c.type);
            EXPECT_TRUE(sink.errors.empty());
        }
    }
}

TEST(TrqMonDecoder, RepeatedLineStatesShowOnceAndTheStateKeepsWithDataOnly)
{
    std::vector<std::uint8_t> buffer;
    Trq(buffer, TRQREC_DTR_SET);
    Trq(buffer, TRQREC_DTR_SET);
    Trq(buffer, TRQREC_DTR_CLEAR);
    Trq(buffer, TRQREC_DTR_CLEAR);
    MonitorLineStates lines;
    RecordingSink sink;
    DecodeTrqMonRecords(Settings(MONITOR_DATA_AND_EVENTS), lines, sink, buffer.data(), buffer.size());
    // The repeated DTR set and clear records are dropped, because each matches the state already
    // held.
    EXPECT_EQ(sink.items, (std::vector<Item>{Code(EVT_DTR_SET), Code(EVT_DTR_RESET)}));
    EXPECT_EQ(lines.state[LINE_DTR], 0);

    // "Data only" shows nothing but still follows the line, so a later read
    // with events shows only a change.
    std::vector<std::uint8_t> set;
    Trq(set, TRQREC_RTS_SET);
    // The data-only form adds no item but still records RTS as set in lines.
    DecodeTrqMonRecords(Settings(MONITOR_DATA_ONLY), lines, sink, set.data(), set.size());
    EXPECT_EQ(lines.state[LINE_RTS], 1);
    // RTS is already 1, so this run adds nothing and the count stays at the two DTR items.
    DecodeTrqMonRecords(Settings(MONITOR_DATA_AND_EVENTS), lines, sink, set.data(), set.size());
    EXPECT_EQ(sink.items.size(), 2u);
    // Reset forgets every line state, so the same RTS set shows again.
    lines.Reset();
    DecodeTrqMonRecords(Settings(MONITOR_DATA_AND_EVENTS), lines, sink, set.data(), set.size());
    EXPECT_EQ(sink.items.back(), Code(EVT_RTS_SET));
}

TEST(TrqMonDecoder, ACutRecordEndsTheBufferWithOneLine)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> tail;
        const char* error;
    };
    // cutPayload is a baud record with 2 of its 4 payload bytes: 9 + 2 = 11 bytes. After the
    // 10-byte first record that makes 21 bytes, cut at byte 10. cutHeader keeps 4 of a record's 10
    // bytes: 10 + 4 = 14.
    std::vector<std::uint8_t> cutPayload, cutHeader;
    Trq(cutPayload, TRQREC_BAUDRATE_SET, "\x01\x02");
    Trq(cutHeader, TRQREC_RX_BYTE, "x");
    cutHeader.resize(4);
    const Case cases[] = {
        {"payload cut", cutPayload, "cut off at byte 10 of 21"},
        {"header cut", cutHeader, "cut off at byte 10 of 14"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buffer;
        Trq(buffer, TRQREC_RX_BYTE, "a");
        buffer.insert(buffer.end(), c.tail.begin(), c.tail.end());
        // Both TrqMon decoders must report the cut the same way and still deliver the whole record
        // before it.
        for (bool pair : {false, true}) {
            MonitorLineStates lines;
            RecordingSink sink;
            if (pair)
                DecodeTrqMonPairRecords(Settings(1), lines, sink, buffer.data(), buffer.size());
            else
                DecodeTrqMonRecords(Settings(1), lines, sink, buffer.data(), buffer.size());
            EXPECT_EQ(sink.items.size(), 1u) << c.name;
            ASSERT_EQ(sink.errors.size(), 1u) << c.name;
            EXPECT_NE(sink.errors[0].find(c.error), std::string::npos) << sink.errors[0];
        }
    }
}

TEST(TrqMonDecoder, TimestampsOnlyWhenSwitchedOn)
{
    std::vector<std::uint8_t> buffer;
    // With tscRate at 3e9 ticks per second, times come out in microseconds: 3e9 gives 1,000,000
    // and 4.5e9 gives 1,500,000. 2^62 ticks give 1,537,228,672,809,129 µs after truncation.
    // Multiplying 2^62 by 1e6 first would exceed 64 bits, so that value demands a conversion that
    // keeps the full result.
    Trq(buffer, TRQREC_PORT_OPENED, "", 3000000000u);
    Trq(buffer, TRQREC_RX_BYTE, "a", 4500000000u);
    Trq(buffer, TRQREC_DSR_SET, "", std::uint64_t{1} << 62);
    MonitorDecodeSettings settings = Settings(MONITOR_DATA_AND_EVENTS);
    settings.tscRate = 3000000000u;
    // clockBase is added to every converted time, hence the - 1000 on each expected value.
    settings.clockBase = -1000;
    for (bool on : {false, true}) {
        settings.timestamps = on;
        for (bool pair : {false, true}) {
            MonitorLineStates lines;
            RecordingSink sink;
            if (pair)
                DecodeTrqMonPairRecords(settings, lines, sink, buffer.data(), buffer.size());
            else
                DecodeTrqMonRecords(settings, lines, sink, buffer.data(), buffer.size());
            std::vector<Timestamp> times;
            for (const auto& item : sink.items)
                times.push_back(item.time);
            const std::vector<Timestamp> expected =
                !on ? std::vector<Timestamp>(times.size(), 0)
                : pair ? std::vector<Timestamp>{1500000 - 1000, 1537228672809129 - 1000}
                       : std::vector<Timestamp>{1000000 - 1000, 1500000 - 1000, 1537228672809129 - 1000};
            EXPECT_EQ(times, expected) << "on " << on << " pair " << pair;
        }
    }
}

TEST(TrqMonPairDecoder, PortBitAndSwapGiveTheDirection)
{
    struct Case {
        bool portBit;
        bool swap;
        DataAttr attr;
    };
    // The port bit marks received data and its absence sent data, and portSwap turns both around.
    const Case cases[] = {
        {true, false, 0},
        {false, false, ATTR_SENT},
        {true, true, ATTR_SENT},
        {false, true, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buffer;
        Trq(buffer, static_cast<std::uint8_t>(TRQREC_RX_BYTE | (c.portBit ? kTrqMonPortBit : 0)), "z");
        MonitorDecodeSettings settings = Settings(MONITOR_DATA_ONLY);
        settings.portSwap = c.swap;
        MonitorLineStates lines;
        RecordingSink sink;
        DecodeTrqMonPairRecords(settings, lines, sink, buffer.data(), buffer.size());
        EXPECT_EQ(sink.items, std::vector<Item>{Data("z", c.attr)}) << c.portBit << c.swap;
    }
}

TEST(TrqMonPairDecoder, LineRecordsNameTheSideTheyCameFrom)
{
    struct Case {
        std::uint8_t type;
        bool side;
        Item code;
        const char* text;
    };
    // A record from the port-bit side keeps its own line name. From the other side the same record
    // names the line that side drives: CTS becomes RTS, DSR becomes DTR, and DCD becomes RI. Texts
    // use kPairEventTextAttr.
    const Case cases[] = {
        {TRQREC_CTS_SET, true, Code(EVT_CTS_SET), "* CTS set"},
        {TRQREC_CTS_CLEAR, true, Code(EVT_CTS_RESET), "* CTS clear"},
        {TRQREC_CTS_SET, false, Code(EVT_RTS_SET), "* RTS set"},
        {TRQREC_CTS_CLEAR, false, Code(EVT_RTS_RESET), "* RTS clear"},
        {TRQREC_DSR_SET, true, Code(EVT_DSR_SET), "* DSR set"},
        {TRQREC_DSR_CLEAR, true, Code(EVT_DSR_RESET), "* DSR clear"},
        {TRQREC_DSR_SET, false, Code(EVT_DTR_SET), "* DTR set"},
        {TRQREC_DSR_CLEAR, false, Code(EVT_DTR_RESET), "* DTR clear"},
        {TRQREC_DCD_SET, true, Code(EVT_DCD_SET), "* DCD set"},
        {TRQREC_DCD_CLEAR, true, Code(EVT_DCD_RESET), "* DCD clear"},
        {TRQREC_DCD_SET, false, Code(EVT_RI_SET), "* RI set"},
        {TRQREC_DCD_CLEAR, false, Code(EVT_RI_RESET), "* RI clear"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> buffer;
        Trq(buffer, static_cast<std::uint8_t>(c.type | (c.side ? kTrqMonPortBit : 0)));
        for (int monitor : {MONITOR_DATA_AND_EVENTS, MONITOR_EVENT_TEXTS}) {
            MonitorLineStates lines;
            RecordingSink sink;
            DecodeTrqMonPairRecords(Settings(monitor), lines, sink, buffer.data(), buffer.size());
            const Item expected = monitor == MONITOR_EVENT_TEXTS ? Text(c.text, kPairEventTextAttr) : c.code;
            EXPECT_EQ(sink.items, std::vector<Item>{expected}) << int(c.type) << " side " << c.side;
        }
    }
}

TEST(TrqMonPairDecoder, SkipsWhatOnlyTheInternalMonitorShowsAndSharesOneStatePerLine)
{
    // Of these nine records, the paired decoder delivers only the DSR set from side 1 and the byte
    // received there. Open, TX byte, baud, parameters, break and DTR produce nothing.
    std::vector<std::uint8_t> buffer;
    Trq(buffer, TRQREC_PORT_OPENED);
    Trq(buffer, TRQREC_TX_BYTE, "t");
    Trq(buffer, TRQREC_BAUDRATE_SET, U32Bytes(9600));
    Trq(buffer, TRQREC_PORT_PARAMETERS_SET, "abc");
    Trq(buffer, TRQREC_BREAK_SET);
    Trq(buffer, TRQREC_DTR_SET);
    Trq(buffer, TRQREC_DSR_SET | kTrqMonPortBit);  // DSR seen on side 1
    Trq(buffer, TRQREC_DSR_SET);                   // the same word: not shown again
    Trq(buffer, TRQREC_RX_BYTE | kTrqMonPortBit, "r");
    MonitorLineStates lines;
    RecordingSink sink;
    DecodeTrqMonPairRecords(Settings(MONITOR_DATA_AND_EVENTS), lines, sink, buffer.data(), buffer.size());
    EXPECT_EQ(sink.items, (std::vector<Item>{Code(EVT_DSR_SET), Data("r", 0)}));
    EXPECT_TRUE(sink.errors.empty());
}

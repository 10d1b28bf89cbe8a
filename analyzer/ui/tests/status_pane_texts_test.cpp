// The status panes' texts: the connection type, its state, the port or
// address, the caret and selection of the focused data view, and the delta
// time of the information bar.
#include "analyzer/capture/capture_options.h"
#include "analyzer/document/comm_data.h"
#include "analyzer/options/options.h"
#include "analyzer/ui/frame/status_pane_texts.h"

#include <gtest/gtest.h>

#include "../../core/document/tests/fixed_store_options.h"

namespace analyzer {
namespace {

// Types 0 to 4 each have a name; 5 and -1 give nullopt rather than an empty string.
TEST(StatusPaneTexts, TheTypePaneNamesEachType)
{
    const struct {
        int type;
        std::optional<std::string> text;
    } cases[] = {
        {0, "Serial, Send/Recieve"},   {1, "Ethernet, Send/Recieve"},  {2, "Serial monitor"},
        {3, "Serial internal monitor"}, {4, "Serial external monitor"}, {5, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionTypePaneText(c.type), c.text) << c.type;
}

// For Ethernet with protocol 1, the pane reads Open or Closed. With protocol 0, it reads
// Disconnected when not connected, "Listening..." with no clients, and otherwise the client count,
// singular for one and plural from two. Serial and monitor types that are connected also read
// "Listening...".
TEST(StatusPaneTexts, TheStatePaneByTypeAndConnection)
{
    const struct {
        int type, protocol;
        bool connected;
        std::size_t clients;
        const char* text;
    } cases[] = {
        {TYPE_ETHERNET, 1, true, 0, "Open"},
        {TYPE_ETHERNET, 1, false, 0, "Closed"},
        {TYPE_ETHERNET, 0, false, 0, "Disconnected"},
        {TYPE_ETHERNET, 0, true, 0, "Listening..."},
        {TYPE_ETHERNET, 0, true, 1, "1 client"},
        {TYPE_ETHERNET, 0, true, 2, "2 clients"},
        {TYPE_SERIAL, 1, true, 0, "Listening..."},
        {TYPE_SERIAL, 0, false, 0, "Disconnected"},
        {TYPE_MONITOR, 0, true, 0, "Listening..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionStatePaneText(c.type, c.protocol, c.connected, c.clients), c.text)
            << c.type << " " << c.protocol << " " << c.connected << " " << c.clients;
}

// Serial shows port:speed:parity:data:stop, with "None" reduced to "N". Ethernet shows the
// protocol with "/IP", then address:remote port. The monitor and internal monitor show only the
// first port. The external monitor shows both ports, then the line settings. An unknown type such
// as 9 gives an empty text.
TEST(StatusPaneTexts, ThePortPaneByType)
{
    COptions options{OptionsEnvironment{}};
    options.SetValueText(OPTION_PORT, "COM1");
    options.SetValueText(OPTION_PORT2, "COM2");
    options.SetValueText(OPTION_SPEED, "9600");
    options.SetValueText(OPTION_PARITY, "None");
    options.SetValueText(OPTION_DATA_BITS, "8");
    options.SetValueText(OPTION_STOP_BITS, "1");
    options.SetValueText(OPTION_PROTOCOL, "TCP");
    options.SetValueText(OPTION_IP_ADDRESS, "127.0.0.1");
    options.SetValueText(OPTION_REMOTE_PORT_NUMBER, "80");
    const struct {
        int type;
        const char* text;
    } cases[] = {
        {TYPE_SERIAL, "COM1:9600:N:8:1"},
        {TYPE_ETHERNET, "TCP/IP 127.0.0.1:80"},
        {TYPE_MONITOR, "COM1"},
        {TYPE_INTERNAL_MONITOR, "COM1"},
        {TYPE_EXTERNAL_MONITOR, "COM1:COM2:9600:N:8:1"},
        {9, ""},
    };
    for (const auto& c : cases) {
        options.SetValue(OPTION_TYPE, c.type);
        EXPECT_EQ(PortPaneText(options), c.text) << c.type;
    }
    options.SetValue(OPTION_TYPE, TYPE_SERIAL);
    // The serial text has five colon-separated pieces, and the speed and parity pieces are at
    // indices 1 and 2, matching "COM1:9600:N:8:1".
    const std::vector<PortPanePiece> pieces = PortPanePieces(options);
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[1].option, OPTION_SPEED);
    EXPECT_EQ(pieces[2].option, OPTION_PARITY);
}

// A caret shows its place over the size: 300 is 0x12C and 1000 is 0x3E8 in hex mode. With no row
// value, the pane reads 0 over 0 even though the size is 5. A selection shows its length in either
// order: 30 - 4 = 26, which is 0x1A. The checksum bytes, if any, follow as two-digit uppercase hex
// separated by spaces.
TEST(StatusPaneTexts, TheCaretPaneShowsThePlaceOrTheSelection)
{
    const struct {
        const char* what;
        CaretPaneInput in;
        const char* text;
    } cases[] = {
        {"caret, hex", {true, 288, 12, 300, 300, 1000, {}}, "Byte 0x12C / 0x3E8"},
        {"caret, decimal", {false, 288, 12, 300, 300, 1000, {}}, "Byte 300 / 1000"},
        {"caret row outside, hex", {true, std::nullopt, 0, 0, 0, 5, {}}, "Byte 0x0 / 0x0"},
        {"caret row outside, decimal", {false, std::nullopt, 0, 0, 0, 5, {}}, "Byte 0 / 0"},
        {"selection, one-byte sum", {true, 0, 0, 4, 30, 1000, {0x5C}}, "0x1A byte, ch = 5C"},
        {"selection backwards, decimal", {false, 0, 0, 30, 4, 1000, {0x05}}, "26 byte, ch = 05"},
        {"selection, two-byte sum", {true, 0, 0, 0, 2, 10, {0x01, 0xAB}}, "0x2 byte, ch = 01 AB"},
        {"selection, nothing computed", {true, 0, 0, 0, 2, 10, {}}, "0x2 byte"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaretPaneText(c.in), c.text) << c.what;
}

TEST(StatusPaneTexts, TheDeltaTimeSpansTheSelectionOrStepsFromTheByteBefore)
{
    FixedStoreOptions rows;
    CCommData store(false, rows);
    // Bytes at 1000, 1500, 4000 and 4100 microseconds.
    for (const Timestamp t : {1000, 1500, 4000, 4100}) {
        const std::uint8_t byte = 0x41;
        store.AddByte(byte, 0, TimestampLow(t), TimestampHigh(t));
    }
    // Byte times are 1000, 1500, 4000 and 4100, and hi is exclusive. Selection 1..3 spans bytes 1
    // and 2: 4000 - 1500 = 2500. Selection 0..4 gives 4100 - 1000 = 3100. An empty or one-byte
    // selection steps from the byte before the caret: caret 2 gives 4000 - 1500 = 2500, and caret
    // 1 gives 500. Caret 0 has no byte before it, and caret 5 is past the end, so both give
    // nullopt.
    const struct {
        const char* what;
        std::int64_t lo, hi, caret;
        std::optional<std::int64_t> delta;
    } cases[] = {
        {"two bytes selected", 1, 3, 3, 2500},
        {"all four", 0, 4, 4, 3100},
        {"caret on byte 2", 2, 2, 2, 2500},
        {"one byte selected: from the byte before the caret", 1, 2, 2, 2500},
        {"caret on byte 1", 1, 1, 1, 500},
        {"caret on byte 0", 0, 0, 0, std::nullopt},
        {"caret past the end", 5, 5, 5, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeltaTime(store, c.lo, c.hi, c.caret), c.delta) << c.what;

    CCommData untimed(false, rows);
    const std::uint8_t bytes[] = {1, 2, 3};
    // These bytes are added with both time parts zero, and even a two-byte span then yields
    // nullopt.
    untimed.AddBytes(bytes, 0, 3, 0, 0);
    EXPECT_EQ(DeltaTime(untimed, 0, 2, 2), std::nullopt) << "a store without times";
}

}  // namespace
}  // namespace analyzer

// The built decoder plug-ins, loaded from the program's filters folder the
// way the analyzer loads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "decoder_frame/checksums.h"
#include "analyzer/plugins/decoder_progress.h"
#include "analyzer/plugins/decoder_run.h"
#include "analyzer/plugins/decoder_store_run.h"
#include "analyzer/plugins/filter_library.h"
#include "trz_filter.h"

namespace trz::plugins {
namespace {

// The five built decoder libraries that the export and entry-point tests each check in turn.
const char* const kFiles[] = {"Velden.so", "pppfilter.so", "modbusrtufilter.so", "ipfilter.so",
                              "modbustcpfilter.so"};

// Joins the program folder and "filters/" as the analyzer does, so the tests load the same files.
std::string PluginPath(const std::string& file) { return std::string(TRZ_PROGRAM_DIR) + "/filters/" + file; }

TEST(DecoderPlugins, AreListedByTheirNames)
{
    const auto catalog = ScanFilterPlugins(TRZ_PROGRAM_DIR);
    // Exact order: "None" first, then the user-interface names in alphabetical order.
    EXPECT_EQ(catalog.decoderNames,
              (std::vector<std::string>{"None", "Modbus RTU", "Modbus TCP", "PPP", "TCP/UDP/IP", "Velden"}));
}

TEST(DecoderPlugins, ExportOnlyTheirEntryPoints)
{
    const std::set<std::string> expected{"Filter", "GetInterfaceVersion", "GetUIName", "SetCallbackProgressAddr"};
    for (const char* file : kFiles) {
        // Lists only the symbols each library defines for dynamic linking; comparing with an exact
        // set makes any extra export fail as well as a missing one.
        const std::string command = "nm -D --defined-only '" + PluginPath(file) + "'";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::set<std::string> names;
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) {
            char address[64], type[8], name[256];
            // The widths stop one short of each buffer to leave room for the terminating zero;
            // lines without three fields are skipped.
            if (std::sscanf(line, "%63s %7s %255s", address, type, name) == 3)
                names.insert(name);
        }
        // Zero means nm ran and exited normally; otherwise an empty set could pass for a wrong
        // reason.
        EXPECT_EQ(pclose(pipe), 0) << file;
        EXPECT_EQ(names, expected) << file;
    }
}

TEST(DecoderPlugins, EntryPointsAnswerAsTheHostExpects)
{
    for (const char* file : kFiles) {
        FilterLibrary library(PluginPath(file));
        ASSERT_TRUE(library.loaded()) << file;
        // 4 with bit 15 clear marks a decoder, not an inline filter.
        EXPECT_EQ(library.symbol<decltype(&GetInterfaceVersion)>("GetInterfaceVersion")(), 4u);
        char name[FILTER_UI_NAME_SIZE] = {};
        const uint32_t written = library.symbol<decltype(&GetUIName)>("GetUIName")(name);
        // The count includes the terminating zero, hence strlen plus one.
        EXPECT_EQ(written, std::strlen(name) + 1) << file;

        const auto setCallbacks = library.symbol<decltype(&SetCallbackProgressAddr)>("SetCallbackProgressAddr");
        const auto filter = library.symbol<decltype(&Filter)>("Filter");
        uint8_t* outData = nullptr;
        uint8_t* outAttrs = nullptr;
        int32_t outCount = -1;
        // Without all three progress functions a run does not start.
        EXPECT_FALSE(setCallbacks(ProgressStart, nullptr, ProgressEnd));
        EXPECT_FALSE(filter(nullptr, nullptr, 0, &outData, &outAttrs, &outCount, 0));
        // Still -1 shows that a refused run writes none of the outputs.
        EXPECT_EQ(outCount, -1);

        EXPECT_TRUE(setCallbacks(ProgressStart, ProgressStep, ProgressEnd));
        EXPECT_TRUE(filter(nullptr, nullptr, 0, &outData, &outAttrs, &outCount, 0)) << file;
        // With all three functions set, an empty input succeeds with an empty output.
        EXPECT_EQ(outCount, 0);
        const uint8_t byte = 'q', attr = 1;
        // A negative count is refused.
        EXPECT_FALSE(filter(&byte, &attr, -1, &outData, &outAttrs, &outCount, 0)) << file;
        // A single byte at info level 0 comes back unchanged with its attribute.
        ASSERT_TRUE(filter(&byte, &attr, 1, &outData, &outAttrs, &outCount, 0)) << file;
        ASSERT_EQ(outCount, 1);
        EXPECT_EQ(outData[0], 'q');
        EXPECT_EQ(outAttrs[0], 1);
    }
}

// A Modbus TCP request in a TCP segment in an IP packet in a PPP frame.
std::vector<uint8_t> Capture()
{
    const std::vector<uint8_t> modbus{0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
    // The header bytes count 20 plus 20 before the payload, so the length byte is 40 + 12 = 52.
    std::vector<uint8_t> ip{0x45, 0, 0, uint8_t(40 + modbus.size()), 0, 7, 0x40, 0, 64, 6, 0, 0,
                            127, 0, 0, 1, 127, 0, 0, 1,
                            0xC0, 0x01, 0x01, 0xF6, 0, 0, 0, 1, 0, 0, 0, 1, 0x50, 0x18, 0x10, 0, 0, 0, 0, 0};
    // Summed over the first 20 bytes while bytes 10 and 11 are still zero, then stored high byte
    // first.
    const uint16_t sum = uint16_t(~decoders::InternetChecksum(ip.data(), 20));
    ip[10] = uint8_t(sum >> 8);
    ip[11] = uint8_t(sum);
    ip.insert(ip.end(), modbus.begin(), modbus.end());
    std::vector<uint8_t> frame{0x7E, 0xFF, 0x03, 0x00, 0x21};
    // Byte stuffing: 0x7E or 0x7D in the payload becomes 0x7D followed by the byte xor 0x20, so
    // 0x7E becomes 0x7D 0x5E and cannot be taken for a flag.
    for (uint8_t b : ip) {
        if (b == 0x7E || b == 0x7D) {
            frame.push_back(0x7D);
            b ^= 0x20;
        }
        frame.push_back(b);
    }
    frame.insert(frame.end(), {0x11, 0x22, 0x7E});
    return frame;
}

TEST(DecoderPlugins, ChainUnwrapsLayerByLayer)
{
    const auto catalog = ScanFilterPlugins(TRZ_PROGRAM_DIR);
    const auto data = Capture();
    const std::vector<uint8_t> attrs(data.size(), 0x01);
    NoProgress progress;
    // Each decoder's output is the next one's input; the fourth slot is empty.
    const auto r = RunFilters(catalog, TRZ_PROGRAM_DIR, {"PPP", "TCP/UDP/IP", "Modbus TCP", "None"}, data, attrs, 0, 0,
                              0, "capture", progress);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()),
              "Read multiple registers (FC3) Unit ID: 1 address: 0 count: 10 ");
    // The caption is the document name followed by " + Name " for each decoder that ran.
    EXPECT_EQ(r.caption, "capture + PPP  + TCP/UDP/IP  + Modbus TCP ");
}

// A display on which Esc is always held and every cancel is confirmed, so the first step the
// decoder reports cancels the run.
struct YesToCancel : ProgressDisplay {
    void open() override {}
    void setValue(int) override {}
    void close() override {}
    bool escapeHeld() override { return true; }
    bool confirmCancel() override { return true; }
};

TEST(DecoderPlugins, CancelEndsWithAbortedAndStillSucceeds)
{
    YesToCancel display;
    DisplayedProgress progress(display);
    const auto catalog = ScanFilterPlugins(TRZ_PROGRAM_DIR);
    const std::vector<uint8_t> data{'a', 'b', 'c'}, attrs{1, 1, 1};
    const auto r =
        RunFilters(catalog, TRZ_PROGRAM_DIR, {"Velden", "None", "None", "None"}, data, attrs, 0, 0, 0, "", progress);
    // Cancelling is not a failure: the decoder's partial output becomes the result.
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), "a* Aborted");
    EXPECT_EQ(r.attrs[1], 0x0A);
}

}  // namespace
}  // namespace trz::plugins

namespace trz::plugins {
namespace {

// Rows end at width bytes or where the direction changes, whichever comes first.
struct RowsByDirection : analyzer::StoreOptions {
    analyzer::RowRules GetRowRules() const override { return {width, analyzer::BREAK_DIRECTION_CHANGE, 13}; }
    int32_t GetMaxDocumentSize() const override { return 1000000; }
    int width = 10;
};

// Modbus RTU polls decoded into a document whose rows break where the
// direction changes: each decoded frame starts a row, and where that falls
// at the end of a full row, one row starts there, so no row is empty and
// every row's address is its first byte's, whatever the width.
TEST(DecoderPlugins, DecodedFramesStartOneRowEachAtTheirFirstByte)
{
    // CRC-16 with start 0xFFFF and reflected polynomial 0xA001, appended low byte first as Modbus
    // RTU frames carry it.
    const auto withCrc = [](std::vector<uint8_t> frame) {
        uint16_t crc = 0xFFFF;
        for (const uint8_t byte : frame) {
            crc ^= byte;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
        }
        frame.push_back(uint8_t(crc & 0xFF));
        frame.push_back(uint8_t(crc >> 8));
        return frame;
    };
    // Byte count 0x14 matches the 20 data bytes that follow.
    std::vector<uint8_t> answer{0x01, 0x03, 0x14};
    for (uint8_t i = 0; i < 20; ++i)
        answer.push_back(i);
    const std::vector<uint8_t> request = withCrc({0x01, 0x03, 0x00, 0x00, 0x00, 0x0A});
    answer = withCrc(answer);

    const auto catalog = ScanFilterPlugins(TRZ_PROGRAM_DIR);
    NoProgress progress;
    RowsByDirection rows;
    analyzer::CCommData capture(false, rows);
    for (int poll = 0; poll < 4; ++poll) {
        // Requests carry ATTR_SENT and answers attribute 0, so the direction changes at every
        // frame: eight frames over four polls.
        capture.AddBytes(request.data(), analyzer::ATTR_SENT, int32_t(request.size()), 0, 0);
        capture.AddBytes(answer.data(), 0, int32_t(answer.size()), 0, 0);
    }
    // Widths 1 to 40 make a frame's start fall both inside a row and right after a full row.
    for (int width = 1; width <= 40; ++width) {
        SCOPED_TRACE(testing::Message() << width << " bytes per row");
        rows.width = width;
        analyzer::CCommData decoded(true, rows);
        ASSERT_TRUE(RunFilters(catalog, TRZ_PROGRAM_DIR, {"Modbus RTU", "None", "None", "None"}, capture, decoded, 0,
                               0, 1, "capture", progress)
                        .ok);
        ASSERT_GT(decoded.GetCount(), 0);
        for (int32_t row = 0; row < decoded.GetRowCount(); ++row)
            ASSERT_GT(decoded.GetRowLength(row), 0) << "row " << row << " of " << decoded.GetRowCount();
        // Rows built while decoding and rows rebuilt from scratch must both be free of empty rows.
        decoded.RebuildRows();
        for (int32_t row = 0; row < decoded.GetRowCount(); ++row)
            ASSERT_GT(decoded.GetRowLength(row), 0) << "row " << row << " rebuilt";
    }
}

// Named twice (by a hand-edited settings file), a plug-in runs once: a second
// call would free the output it is handed as input.
TEST(DecoderPlugins, OnePlugInInTwoSlotsRunsOnce)
{
    const auto catalog = ScanFilterPlugins(TRZ_PROGRAM_DIR);
    // 3000 bytes pass through Velden unchanged; the caption naming it once shows the second slot
    // did not run.
    const std::vector<uint8_t> data(3000, 'k'), attrs(3000, 0);
    NoProgress progress;
    const auto r =
        RunFilters(catalog, TRZ_PROGRAM_DIR, {"Velden", "Velden", "None", "None"}, data, attrs, 0, 0, 0, "", progress);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.data, data);
    EXPECT_EQ(r.caption, " + Velden ");
}

}  // namespace
}  // namespace trz::plugins

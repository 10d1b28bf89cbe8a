// The twelve checksums: the worked examples, the empty range's start values,
// ranges of a store that reach past its end, and agreement with a reference
// written apart from this code over inputs of every size class.
#include "analyzer/document/checksum.h"

#include "analyzer/document/comm_data.h"
#include "fixed_store_options.h"
#include "testing/command_output.h"
#include "testing/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace analyzer {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Formats the result's first length bytes as uppercase hex pairs joined by '-'. So {0xC5, 0xCD}
// gives "C5-CD", and a zero-length result gives the empty string that the out-of-table types
// expect.
std::string Hex(const ChecksumResult& result)
{
    std::string text;
    char pair[4];
    for (int i = 0; i < result.length; ++i) {
        std::snprintf(pair, sizeof pair, "%s%02X", i ? "-" : "", result.bytes[static_cast<std::size_t>(i)]);
        text += pair;
    }
    return text;
}

// One table row: type indexes the checksum table and expected is the result in Hex form.
struct Case {
    const char* name;
    Bytes bytes;
    int type;
    const char* expected;
};

TEST(Checksum, WorkedExamplesAndStartValues)
{
    // Its 16-bit CRC is C5 CD low byte first and CD C5 the other way round, and the 8-bit CRC is
    // expected to come to C5 as well.
    const Bytes modbusRead{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
    // The 0xFF pair sums to 0x1FE, so SUM8 keeps FE and SUM16 is 01FE in either byte order. The
    // negated forms are 0x100 - 0xFE = 0x02 and 0x10000 - 0x1FE = 0xFE02. The LRC of 0x12 and 0x34
    // is expected as 0x26, their exclusive or, widened to 0x0026. Empty inputs give each type's
    // start value.
    const Case cases[] = {
        {"empty SUM8", {}, CHECKSUM_SUM8, "00"},
        {"empty SUM16 LE", {}, CHECKSUM_SUM16_LE, "00-00"},
        {"empty SUM8 neg", {}, CHECKSUM_SUM8_NEG, "00"},
        {"empty SUM16 neg BE", {}, CHECKSUM_SUM16_NEG_BE, "00-00"},
        {"empty CRC8", {}, CHECKSUM_CRC8, "FF"},
        {"empty CRC16 LE", {}, CHECKSUM_CRC16_LE, "FF-FF"},
        {"empty CRC16 BE", {}, CHECKSUM_CRC16_BE, "FF-FF"},
        {"empty LRC8", {}, CHECKSUM_LRC8, "00"},
        {"empty LRC16 BE", {}, CHECKSUM_LRC16_BE, "00-00"},
        {"modbus CRC16 LE", modbusRead, CHECKSUM_CRC16_LE, "C5-CD"},
        {"modbus CRC16 BE", modbusRead, CHECKSUM_CRC16_BE, "CD-C5"},
        {"modbus CRC8", modbusRead, CHECKSUM_CRC8, "C5"},
        {"FF FF SUM8", {0xFF, 0xFF}, CHECKSUM_SUM8, "FE"},
        {"FF FF SUM16 LE", {0xFF, 0xFF}, CHECKSUM_SUM16_LE, "FE-01"},
        {"FF FF SUM16 BE", {0xFF, 0xFF}, CHECKSUM_SUM16_BE, "01-FE"},
        {"FF FF SUM8 neg", {0xFF, 0xFF}, CHECKSUM_SUM8_NEG, "02"},
        {"FF FF SUM16 neg LE", {0xFF, 0xFF}, CHECKSUM_SUM16_NEG_LE, "02-FE"},
        {"FF FF SUM16 neg BE", {0xFF, 0xFF}, CHECKSUM_SUM16_NEG_BE, "FE-02"},
        {"12 34 LRC8", {0x12, 0x34}, CHECKSUM_LRC8, "26"},
        {"12 34 LRC16 LE", {0x12, 0x34}, CHECKSUM_LRC16_LE, "26-00"},
        {"12 34 LRC16 BE", {0x12, 0x34}, CHECKSUM_LRC16_BE, "00-26"},
        {"index below the table", {0x12}, -1, ""},
        {"index past the table", {0x12}, kChecksumTypes, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(ComputeChecksum(c.type, c.bytes.data(), c.bytes.size())), c.expected) << c.name;
}

// Feeding the bytes in pieces of odd sizes gives what one piece gives: the
// word-wise sums and the sliced CRC must carry their state across pieces.
TEST(Checksum, PiecesGiveTheWholeResult)
{
    // The fixed seed below makes the 5000 bytes the same on every run.
    Bytes data(5000);
    std::mt19937 random(7);
    for (auto& b : data)
        b = static_cast<std::uint8_t>(random());
    for (int type = 0; type < kChecksumTypes; ++type) {
        ChecksumAccumulator pieces(type);
        // Piece sizes run 1, 4, 13, 40, 24, 73, 26 and on, always between 1 and 97, so pieces
        // start at many offsets. The last piece is cut to what remains.
        for (std::size_t at = 0, step = 1; at < data.size(); at += step, step = step * 3 % 97 + 1)
            pieces.Add(data.data() + at, std::min(step, data.size() - at));
        EXPECT_EQ(Hex(pieces.Result()), Hex(ComputeChecksum(type, data.data(), data.size()))) << type;
    }
}

TEST(Checksum, StoreRangeSkipsWhatLiesOutside)
{
    FixedStoreOptions options;
    CCommData store(false, options);
    const Bytes bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
    // The Modbus request again, as one block, so the whole range gives C5-CD.
    ASSERT_TRUE(store.AddBytes(bytes.data(), 0x02, static_cast<std::int32_t>(bytes.size()), 0, 0));
    // first and end form a half-open range clipped to the store's six bytes: a start below 0
    // counts from 0, and an end past 6 stops there. An empty, reversed or outside range checks no
    // bytes and gives the CRC's start value FF-FF.
    struct Range {
        const char* name;
        std::int32_t first, end;
        const char* expected;
    } ranges[] = {
        {"whole store", 0, 6, "C5-CD"},
        {"end past the store", 0, 1000, "C5-CD"},
        {"start before the store", -5, 6, "C5-CD"},
        {"empty range", 3, 3, "FF-FF"},
        {"range past the end", 10, 20, "FF-FF"},
        {"reversed range", 5, 2, "FF-FF"},
    };
    for (const Range& r : ranges)
        EXPECT_EQ(Hex(ComputeChecksum(CHECKSUM_CRC16_LE, store, r.first, r.end)), r.expected) << r.name;
}

TEST(Checksum, AgreesWithTheReferenceImplementation)
{
    std::mt19937 random(1);
    const auto randomBytes = [&](std::size_t n) {
        Bytes b(n);
        for (auto& x : b)
            x = static_cast<std::uint8_t>(random());
        return b;
    };
    struct Input {
        const char* name;
        Bytes bytes;
    };
    // An empty input, a single byte, all-ones data, lengths around a word and 1 << 20 bytes of
    // random data.
    const std::vector<Input> inputs = {
        {"empty", {}},
        {"one byte", {0xA5}},
        {"all ones", Bytes(257, 0xFF)},
        {"odd length", randomBytes(13)},
        {"one more than a word", randomBytes(9)},
        {"1 MB", randomBytes(1 << 20)},
    };
    testing_support::TempDir dir;
    // All inputs go to the reference script in one run, one path each in this order, and it must
    // print one line per input.
    std::string command = "/usr/bin/python3 " CHECKSUM_REFERENCE_SCRIPT;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string path = dir.file("input" + std::to_string(i));
        testing_support::writeFile(path, std::string(inputs[i].bytes.begin(), inputs[i].bytes.end()));
        command += " " + path;
    }
    std::istringstream lines(testing_support::CommandOutput(command));
    for (const Input& input : inputs) {
        std::string expected;
        // A missing line stops the test, since every later line would be paired with the wrong
        // input.
        ASSERT_TRUE(std::getline(lines, expected)) << "the reference gave no line for " << input.name;
        std::string ours;
        for (int type = 0; type < kChecksumTypes; ++type)
            ours += (type ? " " : "") + Hex(ComputeChecksum(type, input.bytes.data(), input.bytes.size()));
        EXPECT_EQ(ours, expected) << input.name;
    }
}

}  // namespace
}  // namespace analyzer

/*
 * Checks the select parser and record store directly: which start inputs pass, the byte layout of
 * data records, that Take hands out whole records only, and that records over the limit are
 * dropped until a read makes room.
 */
#include <gtest/gtest.h>

#include "trqmon_recorder.h"

#include <vector>

namespace {

using trqmon::Recorder;

TEST(TrqMonPortSelect, AcceptsOnlyTwoIndexesAndZeroPadding)
{
    struct Case {
        std::vector<std::uint8_t> input;
        bool ok;
    } cases[] = {
        {{1, 1, 0, 0}, true},  {{3, 7, 0, 0}, true},     {{0, 1, 0, 0}, false}, {{1, 0, 0, 0}, false},
        {{1, 1, 1, 0}, false}, {{1, 1, 0, 0, 0}, false}, {{1, 1, 0}, false},    {{}, false},
    };
    for (const auto& c : cases) {
        trqmon::PortSelect select;
        EXPECT_EQ(trqmon::ParsePortSelect(c.input.data(), c.input.size(), select), c.ok) << c.input.size();
        if (c.ok) {
            EXPECT_EQ(select.first, c.input[0]);
            EXPECT_EQ(select.second, c.input[1]);
        }
    }
}

TEST(TrqMonRecorder, StampsBytesWithPortBitAndLittleEndianCounter)
{
    Recorder recorder(1024);
    const std::uint8_t bytes[] = {0x41, 0x42};
    // The counter is written least significant byte first, after the type 0x82 that carries the
    // port bit.
    recorder.AddBytes(true, 0x0102030405060708ull, bytes, 2);
    std::uint8_t out[64];
    ASSERT_EQ(recorder.Take(out, sizeof out), 20u);
    const std::uint8_t first[] = {0x82, 8, 7, 6, 5, 4, 3, 2, 1, 0x41};
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 10), std::vector<std::uint8_t>(first, first + 10));
    EXPECT_EQ(out[10], 0x82);
    EXPECT_EQ(out[19], 0x42);
    EXPECT_EQ(recorder.size(), 0u);
}

// A read hands out whole records only, whatever their payloads, and the rest
// waits for the next read in order.
TEST(TrqMonRecorder, TakeNeverCutsARecord)
{
    Recorder recorder(1024);
    const std::uint8_t baud[] = {0x80, 0x25, 0, 0};
    recorder.Add(10, false, 1, nullptr, 0);  // 9 bytes
    recorder.Add(6, false, 2, baud, 4);      // 13 bytes
    const std::uint8_t byte = 0x55;
    recorder.AddBytes(false, 3, &byte, 1);  // 10 bytes
    std::uint8_t out[64];
    // The records are 9, 13 and 10 bytes, so room 8 fits none, 21 fits only the first since 9 plus
    // 13 is 22, and 22 fits only the 13-byte one.
    EXPECT_EQ(recorder.Take(out, 8), 0u);
    EXPECT_EQ(recorder.Take(out, 21), 9u);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(recorder.Take(out, 22), 13u);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[9], 0x80);
    EXPECT_EQ(recorder.Take(out, 64), 10u);
    EXPECT_EQ(out[9], 0x55);
}

TEST(TrqMonRecorder, DropsWhatDoesNotFitTheLimitUntilARead)
{
    // With limit 25, three bytes leave room for two 10-byte records; the 9-byte record would make
    // 29 and is dropped; after taking 10, adding it gives 19.
    Recorder recorder(25);
    const std::uint8_t bytes[] = {1, 2, 3};
    recorder.AddBytes(false, 0, bytes, 3);
    EXPECT_EQ(recorder.size(), 20u);
    recorder.Add(10, false, 0, nullptr, 0);
    EXPECT_EQ(recorder.size(), 20u);
    std::uint8_t out[64];
    EXPECT_EQ(recorder.Take(out, 10), 10u);
    recorder.Add(10, false, 0, nullptr, 0);
    EXPECT_EQ(recorder.size(), 19u);
    EXPECT_EQ(recorder.Take(out, sizeof out), 19u);
    // The record taken first held byte 1, so what remains starts with byte 2's record.
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[9], 2);
    EXPECT_EQ(out[10], 10);
}

}  // namespace

/*
 * Tests of FilterOutput's growth, limits and attributes through its public appends. Capacity
 * starts at zero, becomes 2000 on the first append and then doubles, while a constructor argument
 * caps it. Once an append does not fit, the output is marked failed and takes nothing more.
 * AppendOutputText gives its attribute only to a text's first byte; the attribute of the remaining
 * bytes depends on the first one, as each case lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "decoder_frame/filter_output.h"

namespace decoders {
namespace {

// appends is how many single-byte appends to make; capacity is what the output should report
// afterwards.
struct GrowthCase {
    size_t appends;
    size_t capacity;
};

class FilterOutputGrowth : public ::testing::TestWithParam<GrowthCase> {};

// Doubling from 2000: 2000, 4000, ..., 64000, 128000, 256000, 512000.
TEST_P(FilterOutputGrowth, CapacityAfterAppends)
{
    FilterOutput out;
    // The byte is the index's low eight bits and the attribute its next eight, so index 1000
    // (0x3E8) gives 0xE8 and 3; checking every 997th index samples many different low bytes.
    for (size_t i = 0; i < GetParam().appends; ++i)
        out.AppendOutput(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8));
    EXPECT_EQ(out.capacity(), GetParam().capacity);
    ASSERT_EQ(out.size(), GetParam().appends);
    for (size_t i = 0; i < out.size(); i += 997) {
        ASSERT_EQ(out.data()[i], static_cast<uint8_t>(i)) << i;
        ASSERT_EQ(out.attrs()[i], static_cast<uint8_t>(i >> 8)) << i;
    }
}

// 1999 and 2000 both fit the first 2000 bytes, 2001 doubles to 4000, and 64000 is 2000 doubled
// five times, so one byte more gives 128000.
INSTANTIATE_TEST_SUITE_P(Frame, FilterOutputGrowth,
                         ::testing::Values(GrowthCase{0, 0}, GrowthCase{1, 2000},
                                           GrowthCase{1999, 2000}, GrowthCase{2000, 2000},
                                           GrowthCase{2001, 4000}, GrowthCase{64000, 64000},
                                           GrowthCase{64001, 128000},
                                           GrowthCase{128001, 256000},
                                           GrowthCase{256001, 512000}));

TEST(FilterOutput, TextLineMarksOnlyItsFirstByte)
{
    FilterOutput out;
    out.AppendOutputText("Ack", 0x0F);
    // An empty text adds no bytes and leaves the attributes already written unchanged.
    out.AppendOutputText("", 0x0F);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), 3), "Ack");
    EXPECT_EQ(out.attrs()[0], 0x0F);
    EXPECT_EQ(out.attrs()[1], 0x03);
    EXPECT_EQ(out.attrs()[2], 0x03);
}

// Growth that cannot happen fails the output instead of writing past it.
TEST(FilterOutput, GrowthPastTheLimitFailsAndKeepsWhatFits)
{
    // Doubling 2000 would pass the 2500 limit; the expectations show that growth stops exactly at
    // the limit, the 2501st append fails, and the 99 appends after it add nothing.
    FilterOutput out(2500);
    for (int i = 0; i < 2600; ++i)
        out.AppendOutput('a', 0);
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(out.size(), 2500u);
    EXPECT_EQ(out.capacity(), 2500u);
}

// A bulk append larger than a doubling grows as far as it needs at once.
TEST(FilterOutput, BulkAppendsKeepBytesAndAttributes)
{
    FilterOutput out;
    std::vector<uint8_t> data(10000), attrs(10000);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = uint8_t(i);
        attrs[i] = uint8_t(i * 7);
    }
    out.AppendOutput('<', 0x09);
    // 10001 bytes pass 4000 and 8000, so a single growth reaches 16000.
    out.AppendOutput(data.data(), attrs.data(), data.size());
    // This overload repeats its single attribute for every byte copied.
    out.AppendOutput(data.data(), uint8_t(0x21), 3);
    ASSERT_EQ(out.size(), 10004u);
    EXPECT_EQ(out.capacity(), 16000u);
    EXPECT_EQ(out.data()[0], '<');
    EXPECT_EQ(out.attrs()[0], 0x09);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), out.data() + 1));
    EXPECT_TRUE(std::equal(attrs.begin(), attrs.end(), out.attrs() + 1));
    EXPECT_EQ(std::vector<uint8_t>(out.data() + 10001, out.data() + 10004), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(std::vector<uint8_t>(out.attrs() + 10001, out.attrs() + 10004), (std::vector<uint8_t>{0x21, 0x21, 0x21}));
}

// Short appends take their own copying path for each size up to 64 bytes:
// every size, each kind of append, at an offset that is not aligned.
TEST(FilterOutput, AppendsOfEverySmallSize)
{
    std::vector<uint8_t> data(100), attrs(100);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = uint8_t('A' + i % 50);
        attrs[i] = uint8_t(0x80 | i);
    }
    // Sizes run past 64 so that the longer copy path is also used, and the leading '<' puts each
    // block at an odd offset; each pass yields 3n+2 bytes.
    for (size_t n = 0; n <= 70; ++n) {
        SCOPED_TRACE(n);
        FilterOutput out;
        out.AppendOutput('<', 0x0F);
        out.AppendOutput(data.data(), attrs.data(), n);
        out.AppendOutput(data.data() + 1, uint8_t(0x21), n);
        out.AppendOutputText({reinterpret_cast<const char*>(data.data() + 2), n}, 0x0D);
        out.AppendOutput('>', 0x0F);
        ASSERT_EQ(out.size(), 3 * n + 2);
        std::vector<uint8_t> expectedData{'<'}, expectedAttrs{0x0F};
        expectedData.insert(expectedData.end(), data.begin(), data.begin() + long(n));
        expectedAttrs.insert(expectedAttrs.end(), attrs.begin(), attrs.begin() + long(n));
        expectedData.insert(expectedData.end(), data.begin() + 1, data.begin() + 1 + long(n));
        expectedAttrs.insert(expectedAttrs.end(), n, 0x21);
        expectedData.insert(expectedData.end(), data.begin() + 2, data.begin() + 2 + long(n));
        for (size_t i = 0; i < n; ++i)
            expectedAttrs.push_back(i == 0 ? 0x0D : 0x01);
        expectedData.push_back('>');
        expectedAttrs.push_back(0x0F);
        EXPECT_EQ(std::vector<uint8_t>(out.data(), out.data() + out.size()), expectedData);
        EXPECT_EQ(std::vector<uint8_t>(out.attrs(), out.attrs() + out.size()), expectedAttrs);
    }
}

// Once an append does not fit, nothing more is taken, not even what would
// fit in the room left.
TEST(FilterOutput, BulkAppendPastTheLimitFailsTheOutput)
{
    FilterOutput out(2500);
    const std::vector<uint8_t> block(1000, 'b');
    out.AppendOutput(block.data(), block.data(), block.size());
    out.AppendOutput(block.data(), block.data(), block.size());
    EXPECT_FALSE(out.failed());
    // Capacity is 2000 after two blocks; a third block would need 3000 against the 2500 limit, so
    // the whole block is refused.
    out.AppendOutput(block.data(), block.data(), block.size());
    EXPECT_TRUE(out.failed());
    out.AppendOutput('x', 0);
    out.AppendOutputText("y", 0);
    EXPECT_EQ(out.size(), 2000u);
}

// Room set aside beforehand changes neither the capacity nor what is kept.
TEST(FilterOutput, ExpectedSizeLeavesTheCapacityAlone)
{
    FilterOutput out;
    // The expected size does not allocate, and later appends still double from 2000 until 512000
    // holds 300000.
    out.expect(5000000);
    EXPECT_EQ(out.capacity(), 0u);
    for (size_t i = 0; i < 300000; ++i)
        out.AppendOutput(uint8_t(i), uint8_t(i >> 8));
    EXPECT_EQ(out.capacity(), 512000u);
    for (size_t i = 0; i < out.size(); i += 997) {
        ASSERT_EQ(out.data()[i], uint8_t(i));
        ASSERT_EQ(out.attrs()[i], uint8_t(i >> 8));
    }
}

TEST(FilterOutput, ClearReleasesEverything)
{
    FilterOutput out;
    out.AppendOutput(1, 1);
    // clear also resets the failed flag, so a cleared output can be used again.
    out.clear();
    EXPECT_EQ(out.size(), 0u);
    EXPECT_EQ(out.capacity(), 0u);
    EXPECT_EQ(out.data(), nullptr);
    EXPECT_FALSE(out.failed());
}

}  // namespace
}  // namespace decoders

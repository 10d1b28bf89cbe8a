#include <gtest/gtest.h>

#include <vector>

#include "decoder_frame/decoder.h"
#include "decoder_testing.h"

namespace decoders {
namespace {

// Copies every byte, and turns "AB" into one line, so a step can emit more
// than one byte and skip more than one.
class PairDecoder : public Decoder {
public:
    void reset() override { ++resets; }
    size_t step(const DecoderInput& in, size_t p, uint32_t, FilterOutput& out) override
    {
        if (in.has(p, 2) && in.data[p] == 'A' && in.data[p + 1] == 'B') {
            out.AppendOutputText("<pair>", in.attrs[p]);
            return p + 2;
        }
        out.AppendOutput(in.data[p], in.attrs[p]);
        return p + 1;
    }
    int resets = 0;
};

// Turns every byte into a long line, to overrun a small output.
class WordyDecoder : public Decoder {
public:
    void reset() override {}
    size_t step(const DecoderInput&, size_t p, uint32_t, FilterOutput& out) override
    {
        out.AppendOutputText(std::string(1000, 'w'), 0);
        return p + 1;
    }
};

struct Recorded {
    std::vector<uint32_t> starts, steps;
    int ends = 0;
};
Recorded g_recorded;
void RecStart(uint32_t total) { g_recorded.starts.push_back(total); }
TrzBool RecStep(uint32_t pos)
{
    g_recorded.steps.push_back(pos);
    return true;
}
void RecEnd() { ++g_recorded.ends; }

TEST(RunDecoder, EmptyInputStartsAndEndsProgressAndSucceeds)
{
    g_recorded = {};
    PairDecoder decoder;
    FilterOutput out;
    EXPECT_TRUE(RunDecoder(decoder, {nullptr, nullptr, 0}, 0, {RecStart, RecStep, RecEnd}, 0x0A, out));
    EXPECT_EQ(g_recorded.starts, std::vector<uint32_t>{0});
    EXPECT_TRUE(g_recorded.steps.empty());
    EXPECT_EQ(g_recorded.ends, 1);
    EXPECT_EQ(out.size(), 0u);
}

TEST(RunDecoder, ReportsEachNextPositionAndResetsTheProtocol)
{
    g_recorded = {};
    PairDecoder decoder;
    FilterOutput out;
    const std::vector<uint8_t> data{'x', 'A', 'B', 'y'}, attrs{1, 0, 0, 1};
    ASSERT_TRUE(RunDecoder(decoder, {data.data(), attrs.data(), 4}, 0, {RecStart, RecStep, RecEnd},
                           0x0A, out));
    EXPECT_EQ(g_recorded.steps, (std::vector<uint32_t>{1, 3, 4}));
    EXPECT_EQ(decoder.resets, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()), out.size()), "x<pair>y");
}

TEST(RunDecoder, MissingCallbackFailsWithoutTouchingTheOutput)
{
    PairDecoder decoder;
    FilterOutput out;
    out.AppendOutput('k', 0);
    const std::vector<uint8_t> data{'x'};
    const DecoderCallbacks incomplete[] = {{nullptr, RecStep, RecEnd},
                                            {RecStart, nullptr, RecEnd},
                                            {RecStart, RecStep, nullptr}};
    for (const auto& cb : incomplete) {
        EXPECT_FALSE(RunDecoder(decoder, {data.data(), data.data(), 1}, 0, cb, 0x0A, out));
        EXPECT_EQ(out.size(), 1u);
    }
}


class RunDecoderCancel : public ::testing::TestWithParam<uint8_t> {};

// The cancelled run still succeeds: the partial output is the document.
TEST_P(RunDecoderCancel, CancelAtFirstStepKeepsThatStepAndAddsAborted)
{
    PairDecoder decoder;
    const auto r = testing::Decode(decoder, {'A', 'B', 'c', 'd'}, 0, 0x09, {}, 1, GetParam());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text, "<pair>* Aborted");
    ASSERT_EQ(r.attrs.size(), 15u);
    EXPECT_EQ(r.attrs[6], GetParam());
    for (size_t i = 7; i < r.attrs.size(); ++i)
        EXPECT_EQ(r.attrs[i], 0x02) << i;
}

INSTANTIATE_TEST_SUITE_P(Frame, RunDecoderCancel, ::testing::Values(uint8_t{0x0A}, uint8_t{0x0E}));

}  // namespace
}  // namespace decoders

namespace decoders {
namespace {

TEST(RunDecoder, OutputThatCannotGrowFailsTheRun)
{
    g_recorded = {};
    WordyDecoder decoder;
    FilterOutput out(2500);
    const std::vector<uint8_t> data(10, 'x');
    EXPECT_FALSE(RunDecoder(decoder, {data.data(), data.data(), data.size()}, 0, {RecStart, RecStep, RecEnd}, 0x0A, out));
    EXPECT_EQ(g_recorded.ends, 1);
    EXPECT_LE(g_recorded.steps.size(), 3u);
}

}  // namespace
}  // namespace decoders

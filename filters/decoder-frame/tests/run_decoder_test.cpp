#include <gtest/gtest.h>

#include <algorithm>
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

// PairDecoder that says where a pair may start, so that the bytes in
// between are copied in runs.
class SkippingPairDecoder : public PairDecoder {
public:
    size_t nextCandidate(const DecoderInput& in, size_t p, size_t limit) const override
    {
        while (p < limit && in.data[p] != 'A')
            ++p;
        return p;
    }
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


// The host redraws, and can be cancelled, only where position x 1000 / total
// changes; the run asks it there and nowhere else, and copies plain bytes in
// runs that end where it asks.
TEST(RunDecoder, AsksTheHostWhereItsDisplayMoves)
{
    struct Case {
        size_t count;
        std::vector<uint32_t> steps;
    } cases[] = {
        {3, {1, 2, 3}},
        {1000, {}},  // every position moves the display
        {2500, {}},  // the display moves at 3, 5, 8, 10, ...
    };
    cases[1].steps.resize(1000);
    for (uint32_t i = 0; i < 1000; ++i)
        cases[1].steps[i] = i + 1;
    for (uint32_t value = 1; value <= 1000; ++value)
        cases[2].steps.push_back((value * 2500 + 999) / 1000);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        g_recorded = {};
        SkippingPairDecoder decoder;
        FilterOutput out;
        const std::vector<uint8_t> data(c.count, 'x');
        ASSERT_TRUE(RunDecoder(decoder, {data.data(), data.data(), data.size()}, 0, {RecStart, RecStep, RecEnd},
                               0x0A, out));
        EXPECT_EQ(g_recorded.steps, c.steps);
        EXPECT_EQ(out.size(), c.count);
    }
}

// The host as specified: it answers false (the user cancelled) at the
// cancelAt-th change of its display.
size_t g_total = 1, g_shown = 0, g_changes = 0, g_cancelAt = 0;
void HostStart(uint32_t total)
{
    g_total = total == 0 ? 1 : total;
    g_shown = g_changes = 0;
}
TrzBool HostStep(uint32_t position)
{
    const size_t value = size_t(uint64_t(position) * 1000 / g_total);
    if (value == g_shown)
        return true;
    g_shown = value;
    return ++g_changes != g_cancelAt;
}
void HostEnd() {}

// A cancel cuts the output where asking after every byte would have cut it.
TEST(RunDecoder, CopiedRunsCancelWhereSingleStepsWould)
{
    std::vector<uint8_t> data;
    for (size_t i = 0; i < 3000; ++i)
        data.push_back(i % 97 == 5 ? 'A' : i % 97 == 6 ? 'B' : 'x');
    for (size_t cancelAt : {1, 2, 3, 500, 999, 1000}) {
        SCOPED_TRACE(cancelAt);
        g_cancelAt = cancelAt;
        PairDecoder stepping;
        SkippingPairDecoder skipping;
        FilterOutput byStep, bySkip;
        ASSERT_TRUE(RunDecoder(stepping, {data.data(), data.data(), data.size()}, 0, {HostStart, HostStep, HostEnd},
                               0x0A, byStep));
        ASSERT_TRUE(RunDecoder(skipping, {data.data(), data.data(), data.size()}, 0, {HostStart, HostStep, HostEnd},
                               0x0A, bySkip));
        ASSERT_EQ(byStep.size(), bySkip.size());
        EXPECT_TRUE(std::equal(byStep.data(), byStep.data() + byStep.size(), bySkip.data()));
        EXPECT_TRUE(std::equal(byStep.attrs(), byStep.attrs() + byStep.size(), bySkip.attrs()));
    }
    g_cancelAt = 0;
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

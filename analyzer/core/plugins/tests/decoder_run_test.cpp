/*
 * Drives RunFilters with the fake plug-ins of FAKE_PROGRAM_DIR over four bytes with their
 * attributes, checking the result flag, output, attributes, caption, error text and unusable
 * names. The fixture scans the catalog once per test and runs without progress display. The
 * expected outputs show that Alpha appends 'a' and the info level digit, each with attribute 2,
 * after its input, and Beta does the same with 'b'.
 */
#include <gtest/gtest.h>

#include "analyzer/plugins/decoder_run.h"

namespace trz::plugins {
namespace {

using Slots = std::array<std::string, kDecoderSlots>;

class DecoderRun : public ::testing::Test {
protected:
    // By default the whole data is selected, at info level 2.
    DecoderRunResult run(const Slots& slots, uint32_t start = 0, uint32_t end = 0, uint32_t level = 2)
    {
        return RunFilters(catalog_, FAKE_PROGRAM_DIR, slots, data_, attrs_, start, end, level, "doc", progress_);
    }
    static std::string Text(const DecoderRunResult& r) { return {r.data.begin(), r.data.end()}; }

    FilterCatalog catalog_ = ScanFilterPlugins(FAKE_PROGRAM_DIR);
    NoProgress progress_;
    std::vector<uint8_t> data_{'x', 'y', 'z', 'w'};
    std::vector<uint8_t> attrs_{1, 0, 8, 1};
};

TEST_F(DecoderRun, AllSlotsNoneRunsNothing)
{
    // With no decoder chosen the run fails, the caption stays the document name and no name is
    // reported unusable.
    const auto r = run({"None", "None", "None", "None"});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.data.empty());
    EXPECT_EQ(r.caption, "doc");
    EXPECT_FALSE(r.anyFilter);
    EXPECT_TRUE(r.unusable.empty()) << "nothing was chosen";
}

TEST_F(DecoderRun, AChosenDecoderThatDoesNotLoadIsNamed)
{
    // A copy of the catalog gets a listed name whose file cannot load, which is then reported by
    // name.
    FilterCatalog catalog = catalog_;
    catalog.decoderNames.push_back("Gone");
    catalog.decoderPaths.push_back("filters/gone.so");
    const auto r =
        RunFilters(catalog, FAKE_PROGRAM_DIR, {"Gone", "None", "None", "None"}, data_, attrs_, 0, 0, 2, "doc", progress_);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.anyFilter);
    EXPECT_EQ(r.unusable, std::vector<std::string>{"Gone"});
}

struct ChainCase {
    const char* name;
    Slots slots;
    bool ok;
    std::string output;
    std::string caption;
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class DecoderChain : public DecoderRun, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(DecoderChain, LastCalledFilterDecides)
{
    const auto& c = GetParam();
    const auto r = run(c.slots);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(Text(r), c.output);
    EXPECT_EQ(r.caption, c.caption);
    EXPECT_TRUE(r.error.empty());
}

// Names missing from the decoder list, such as Gone and Inline here, leave their slot empty; a
// failure before a success is passed over, but a failure after one empties the result.
INSTANTIATE_TEST_SUITE_P(
    Host, DecoderChain,
    ::testing::Values(
        ChainCase{"OnlySlotThree", {"None", "None", "Alpha", "None"}, true, "xyzwa2", "doc + Alpha "},
        ChainCase{"TwoSlotsChain", {"Alpha", "Beta", "None", "None"}, true, "xyzwa2b2", "doc + Alpha  + Beta "},
        // An earlier success does not make a document when the last one called fails.
        ChainCase{"LastFails", {"Alpha", "Failing", "None", "None"}, false, "", "doc + Alpha "},
        ChainCase{"FailureIsPassedOver", {"Failing", "Alpha", "None", "None"}, true, "xyzwa2", "doc + Alpha "},
        ChainCase{"UnlistedNameLeavesTheSlotEmpty", {"Gone", "Beta", "Inline", "None"}, true, "xyzwb2",
                  "doc + Beta "},
        ChainCase{"OnePlugInTwiceRunsOnce", {"Alpha", "Alpha", "None", "None"}, true, "xyzwa2", "doc + Alpha "},
        ChainCase{"FirstOfEqualNames", {"Twin", "None", "None", "None"}, true, "xyzw12", "doc + Twin "}),
    [](const auto& info) { return info.param.name; });

TEST_F(DecoderRun, ThrowingFilterEndsTheRunWithItsSlotNumber)
{
    // Slots count from 1: Thrower in the second slot gives "filter 2", and nothing from Alpha
    // survives.
    const auto r = run({"Alpha", "Thrower", "Beta", "None"});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.data.empty());
    EXPECT_EQ(r.error, "Unexpexted error in filter 2!");
}

TEST_F(DecoderRun, RangeAndAttributes)
{
    struct {
        uint32_t start, end;
        std::string text;
        std::vector<uint8_t> attrs;
    } cases[] = {
        {1, 3, "yza0", {0, 8, 2, 2}},
        {2, 2, "xyzwa0", {1, 0, 8, 1, 2, 2}},  // an empty selection means everything
        {3, 9, "wa0", {1, 2, 2}},              // an end past the data stops at the data
    };
    for (const auto& c : cases) {
        const auto r = run({"Alpha", "None", "None", "None"}, c.start, c.end, 0);
        EXPECT_EQ(Text(r), c.text) << c.start << "-" << c.end;
        EXPECT_EQ(r.attrs, c.attrs) << c.start << "-" << c.end;
    }
}

}  // namespace
}  // namespace trz::plugins

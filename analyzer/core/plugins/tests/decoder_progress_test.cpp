#include <gtest/gtest.h>

#include "analyzer/plugins/decoder_progress.h"
#include "analyzer/plugins/decoder_run.h"

namespace trz::plugins {
namespace {

class FakeDisplay : public ProgressDisplay {
public:
    void open() override { ++opened; }
    void setValue(int value) override { values.push_back(value); }
    void close() override { ++closed; }
    bool escapeHeld() override { return escape; }
    bool confirmCancel() override
    {
        ++asked;
        return yes;
    }

    bool escape = false, yes = false;
    int opened = 0, closed = 0, asked = 0;
    std::vector<int> values;
};

TEST(DecoderProgress, ScalesToAThousandAndRedrawsOnlyOnChange)
{
    FakeDisplay display;
    ActiveProgress active(display);
    ProgressStart(3000);
    EXPECT_TRUE(ProgressStep(1));     // 0: unchanged
    EXPECT_TRUE(ProgressStep(3));     // 1
    EXPECT_TRUE(ProgressStep(4));     // 1: unchanged
    EXPECT_TRUE(ProgressStep(3000));  // 1000
    ProgressEnd();
    EXPECT_EQ(display.values, (std::vector<int>{0, 1, 1000}));
    EXPECT_EQ(display.opened, 1);
    EXPECT_EQ(display.closed, 1);
}

TEST(DecoderProgress, ZeroTotalCountsAsOneAndLargePositionsDoNotOverflow)
{
    FakeDisplay display;
    ActiveProgress active(display);
    ProgressStart(0);
    EXPECT_TRUE(ProgressStep(1));
    ProgressStart(0xFFFFFFFF);
    EXPECT_TRUE(ProgressStep(0xFFFFFFFF));
    EXPECT_EQ(display.values, (std::vector<int>{0, 1000, 0, 1000}));
}

TEST(DecoderProgress, EscapeAsksAndYesCancels)
{
    struct {
        bool escape, yes, answer;
        int asked;
    } cases[] = {{false, true, true, 0}, {true, false, true, 1}, {true, true, false, 1}};
    for (const auto& c : cases) {
        FakeDisplay display;
        display.escape = c.escape;
        display.yes = c.yes;
        ActiveProgress active(display);
        ProgressStart(10);
        EXPECT_EQ(ProgressStep(5) != 0, c.answer);
        EXPECT_EQ(display.asked, c.asked);
    }
}

// A cancelled decoder still succeeds; its partial output is the result.
TEST(DecoderProgress, CancelledRunKeepsThePartialOutput)
{
    FakeDisplay display;
    display.escape = display.yes = true;
    ActiveProgress active(display);
    const std::vector<uint8_t> data{'a', 'b', 'c'}, attrs{0, 0, 0};
    const auto catalog = ScanFilterPlugins(FAKE_PROGRAM_DIR);
    const auto r = RunFilters(catalog, FAKE_PROGRAM_DIR, {"Stepper", "None", "None", "None"}, data, attrs, 0, 0, 0, "");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), "a!");
}

}  // namespace
}  // namespace trz::plugins

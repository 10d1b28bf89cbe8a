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

// What every Progress promises the file load and save and the decoders:
// while the user does not cancel, every step goes on, whatever the total (0
// included) and however far the position runs, and a run may follow a run.
TEST(ProgressContract, WithoutACancelEveryStepGoesOn)
{
    FakeDisplay display;
    DisplayedProgress displayed(display);
    NoProgress none;
    const struct {
        const char* name;
        Progress& progress;
    } implementations[] = {{"NoProgress", none}, {"DisplayedProgress", displayed}};
    const uint32_t totals[] = {0, 1, 3, 0xFFFFFFFF};
    const uint32_t positions[] = {0, 1, 2, 3, 4, 0x7FFFFFFF, 0xFFFFFFFF};
    for (const auto& implementation : implementations) {
        for (const uint32_t total : totals) {
            implementation.progress.Start(total);
            for (const uint32_t position : positions)
                EXPECT_TRUE(implementation.progress.Step(position))
                    << implementation.name << " total " << total << " position " << position;
            implementation.progress.End();
        }
    }
    EXPECT_EQ(display.opened, display.closed);
}

TEST(DecoderProgress, ScalesToAThousandAndRedrawsOnlyOnChange)
{
    FakeDisplay display;
    DisplayedProgress progress(display);
    progress.Start(3000);
    EXPECT_TRUE(progress.Step(1));     // 0: unchanged
    EXPECT_TRUE(progress.Step(3));     // 1
    EXPECT_TRUE(progress.Step(4));     // 1: unchanged
    EXPECT_TRUE(progress.Step(3000));  // 1000
    progress.End();
    EXPECT_EQ(display.values, (std::vector<int>{0, 1, 1000}));
    EXPECT_EQ(display.opened, 1);
    EXPECT_EQ(display.closed, 1);
}

TEST(DecoderProgress, ZeroTotalCountsAsOneAndLargePositionsDoNotOverflow)
{
    FakeDisplay display;
    DisplayedProgress progress(display);
    progress.Start(0);
    EXPECT_TRUE(progress.Step(1));
    progress.Start(0xFFFFFFFF);
    EXPECT_TRUE(progress.Step(0xFFFFFFFF));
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
        DisplayedProgress progress(display);
        progress.Start(10);
        EXPECT_EQ(progress.Step(5), c.answer);
        EXPECT_EQ(display.asked, c.asked);
    }
}

// "No" said while Esc is still down (the key that said it): the run goes on
// without asking at each step, until Esc has been let go and held again. A
// new run asks at once.
TEST(DecoderProgress, AfterNoTheRunAsksAgainOnlyWhenEscIsHeldAnew)
{
    FakeDisplay display;
    DisplayedProgress progress(display);
    progress.Start(10);
    const struct {
        uint32_t position;
        bool escape;
        int asked;
    } steps[] = {{1, true, 1}, {2, true, 1}, {3, true, 1}, {4, false, 1}, {5, true, 2}, {6, true, 2}, {7, false, 2}};
    for (const auto& step : steps) {
        display.escape = step.escape;
        EXPECT_TRUE(progress.Step(step.position)) << step.position;
        EXPECT_EQ(display.asked, step.asked) << step.position;
    }
    display.escape = true;
    progress.Start(10);
    EXPECT_TRUE(progress.Step(1));
    EXPECT_EQ(display.asked, 3) << "a new run";
}

// A cancelled decoder still succeeds; its partial output is the result.
TEST(DecoderProgress, CancelledRunKeepsThePartialOutput)
{
    FakeDisplay display;
    display.escape = display.yes = true;
    DisplayedProgress progress(display);
    const std::vector<uint8_t> data{'a', 'b', 'c'}, attrs{0, 0, 0};
    const auto catalog = ScanFilterPlugins(FAKE_PROGRAM_DIR);
    const auto r =
        RunFilters(catalog, FAKE_PROGRAM_DIR, {"Stepper", "None", "None", "None"}, data, attrs, 0, 0, 0, "", progress);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), "a!");
    EXPECT_EQ(display.opened, 1);
    EXPECT_EQ(display.closed, 1);
}

// The plug-ins' functions drive the progress of the run that binds them, the
// innermost when runs nest, and nothing once it ends.
TEST(DecoderProgress, TheCallbacksDriveTheBoundProgressOnly)
{
    FakeDisplay outer, inner;
    inner.escape = inner.yes = true;
    DisplayedProgress outerProgress(outer), innerProgress(inner);
    {
        const ProgressBinding outerBinding(outerProgress);
        {
            const ProgressBinding innerBinding(innerProgress);
            ProgressStart(10);
            EXPECT_FALSE(ProgressStep(5));
            ProgressEnd();
        }
        ProgressStart(10);
        EXPECT_TRUE(ProgressStep(5));
    }
    ProgressStart(10);
    EXPECT_TRUE(ProgressStep(5)) << "unbound: nothing shown, never cancelled";
    ProgressEnd();
    EXPECT_EQ(inner.values, (std::vector<int>{0, 500}));
    EXPECT_EQ(inner.closed, 1);
    EXPECT_EQ(outer.values, (std::vector<int>{0, 500}));
    EXPECT_EQ(outer.opened, 1);
    EXPECT_EQ(outer.closed, 0);
}

}  // namespace
}  // namespace trz::plugins
